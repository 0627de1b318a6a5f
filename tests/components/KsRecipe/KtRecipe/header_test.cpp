// The header pseudo-parameter: written only with the write-header flag, read back
// into the header with each property's type checked, and counted on every read.
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "recipe_fixture.hpp"

namespace recipetest {
namespace {

// SetUp fills header_ with known values before each test. HeaderParameter works on the HeaderInfo
// it is given, so a test sees the outcome of a read directly in that record.
class Header : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlatform();
    header_.setRecipeName("Mix");
    header_.setDescription("Blue");
    header_.setVersion("2");
    header_.setCreatedDateTime(1000);
  }
  HeaderInfo header_;
};

// The return value of write says whether a parameter counts as written, not whether anything was
// emitted. It is false in both halves of this test, so the recorded calls are what tell the two
// apart.
TEST_F(Header, WrittenOnlyWithTheWriteHeaderFlagAndNeverCountedAsWritten) {
  HeaderParameter p(header_);
  EXPECT_STREQ(p.name(), "KsRecipe.Header");
  RecordingWriter w;
  VoidStatusListener quiet;
  StorageContext without("r.csv", "", false);
  EXPECT_FALSE(p.write(without, quiet, &w));
  EXPECT_TRUE(w.calls.empty());
  StorageContext with("r.csv", "", true);
  EXPECT_FALSE(p.write(with, quiet, &w));
  EXPECT_EQ(w.calls, V({"beginParameter(\"KsRecipe.Header\", \"HeaderData\")",
                        "addNamedString(\"Name\", \"STRING\", \"Mix\")",
                        "addNamedString(\"Description\", \"STRING\", \"Blue\")",
                        "addNamedString(\"Version\", \"STRING\", \"2\")",
                        "addNamedUInt32(\"Created\", \"UDINT\", 1000)", "endParameter"}));
}

TEST_F(Header, ReadFillsMatchingPropertiesAndReportsTheRest) {
  HeaderInfo loaded;
  HeaderParameter p(loaded);
  ListReader file;
  // Names match by exact case, so "name" does not overwrite the "Mix" from "Name". "Created"
  // arrives as STRING where UDINT is expected and is the one entry that gets logged. "Description"
  // has the right type but refuses every conversion, and "Other" matches no property; both pass
  // without an event.
  file.values = {FileValue::ofText("Name", "STRING", "Mix"), FileValue::ofText("name", "STRING", "lower"),
                 FileValue::ofText("Version", "STRING", "3"), FileValue::ofText("Created", "STRING", "77"),
                 FileValue("Description", "STRING"), FileValue::ofText("Other", "STRING", "x")};
  StorageContext load("r.csv", "", false);
  LoggingStatusListener listener("load");
  EXPECT_FALSE(p.read(load, listener, &file));
  EXPECT_EQ(file.traversedTypes, std::vector<std::string>({"HeaderData"}));
  EXPECT_EQ(loaded.name, "Mix");
  EXPECT_EQ(loaded.version, "3");
  EXPECT_EQ(loaded.description, "");  // a value that does not convert leaves the field
  EXPECT_EQ(loaded.created, 0u);
  EXPECT_EQ(loaded.previewCount, 1u);
  const std::vector<Logged> events = logged();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, 0x809008B7u);
  // The text arguments come in the order property, expected type, type found in the file.
  EXPECT_EQ(events[0].texts, std::vector<std::string>({"Created", "UDINT", "STRING"}));

  // The visitor is driven directly here because ListReader never calls visitFailed. Clearing the
  // log first keeps the type mismatch above out of the count.
  zr_diag_clear();
  HeaderParameterVisitor visitor(load, listener, loaded);
  visitor.visitFailed("Line: 4", static_cast<long>(0x8090089Au));
  ASSERT_EQ(logged().size(), 1u);
  EXPECT_EQ(logged()[0].status, 0x809008B8u);
  EXPECT_EQ(logged()[0].texts, std::vector<std::string>({"Line: 4", "r.csv"}));
  // This is the listener the read used, and it now holds the status of the failure just visited.
  EXPECT_EQ(static_cast<uint32_t>(listener.keptStatus), 0x809008B8u);

  ListReader empty;  // a file without a header leaves it empty, and the read still counts
  EXPECT_FALSE(HeaderParameter(header_).read(load, listener, &empty));
  // The read does not clear the record first, so the name set in SetUp survives a file that offers
  // no values.
  EXPECT_EQ(header_.name, "Mix");
  EXPECT_EQ(header_.previewCount, 1u);
}

}  // namespace
}  // namespace recipetest
