// "kest.Com.Config" at its limits: a tree nested far deeper than any stack frame
// budget is dumped, exported, visited, copied into a staged accessor and released without
// recursion, its dump grows linearly with the depth; and every name the service
// accepts survives the fixture text's write, read and write unchanged.
#include <cstring>
#include <string>
#include "kest/platform/IConfigService.hpp"
#include "support.hpp"

using namespace comtest;

namespace {

std::string dump() { return configDump(); }

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Counts what an export writes and how deep it goes.
struct ExportDepth : kest::IDataWriter {
  size_t depth = 0, deepest = 0, elements = 0, properties = 0;
  std::string lastValue;
  int32_t beginElement(const char* n) override {
    ++elements;
    if (std::strcmp(n, "Property") == 0) ++properties;
    if (++depth > deepest) deepest = depth;
    return 0;
  }
  int32_t endElement() override { --depth; return 0; }
  int32_t addAttribute(const char* n, const char* v) override {
    if (std::strcmp(n, "Value") == 0) lastValue = v;
    return 0;
  }
  int32_t addAttributeInt(const char*, int32_t) override { return 0; }
  int32_t addAttributeUint(const char*, uint32_t) override { return 0; }
};

class ComConfigLimits : public ConfigServiceFixture {};

// Deep enough to overflow the stack of a normal build many times over when any of
// these walks recursed.
constexpr size_t kDepth = 200000;

TEST_F(ComConfigLimits, DeepTreeIsDumpedExportedVisitedCopiedAndReleasedWithoutRecursion) {
  const std::string deepLine = repeat("g/", kDepth) + "p : INT = 1\n";
  const std::string text = "[Deep/S]\n" + deepLine;
  ASSERT_EQ(zr_config_load_text(text.c_str()), 0);
  EXPECT_EQ(dump(), text) << "one line for the property, none for the groups that hold it";

  ExportDepth w;
  ASSERT_EQ(cfg->exportConfiguration("Deep", w), 0);
  EXPECT_EQ(w.deepest, kDepth + 3) << "element, section, the groups, the property";
  EXPECT_EQ(w.depth, 0u) << "every element ended";
  EXPECT_EQ(w.properties, 1u);
  EXPECT_EQ(w.lastValue, "1");

  struct Visit final : kest::IConfigVisitor {
    size_t depth = 0, deepest = 0, properties = 0;
    bool enterGroup(const char*) override {
      if (++depth > deepest) deepest = depth;
      return true;
    }
    bool leaveGroup() override {
      --depth;
      return true;
    }
    bool property(kest::IConfigProperty& p) override {
      properties += std::strcmp(p.name(), "p") == 0 ? 1 : 0;
      return true;
    }
  } visit;
  kest::IConfigReader* r = cfg->openForReading("Deep", "S", 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->visit(visit), 0);
  cfg->closeSection(r);
  EXPECT_EQ(visit.deepest, kDepth);
  EXPECT_EQ(visit.depth, 0u) << "every group entered is left";
  EXPECT_EQ(visit.properties, 1u);

  // Entering the stored section stages a copy of it; the commit replaces (and so
  // releases) the stored tree.
  kest::IComponentConfigAccessor* a = cfg->openComponent("Deep");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->enter("S"), 0);
  ASSERT_EQ(a->writeInt("q", kest::IConfigReader::INT, 2), 0);
  ASSERT_EQ(a->leave(), 0);
  ASSERT_EQ(cfg->closeComponent(a, true), 0);
  EXPECT_EQ(dump(), text + "q : INT = 2\n") << "the copy holds the whole depth";

  // A staged copy dropped without commit, and the stored tree at reset, go as well.
  a = cfg->openComponent("Deep");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->enter("S"), 0);
  ASSERT_EQ(cfg->closeComponent(a, false), 0);
  zr_platform_reset();
  EXPECT_EQ(dump(), "");
}

TEST_F(ComConfigLimits, DumpGrowsLinearlyWithTheDepth) {
  // Nested groups alone: one line, for the innermost (empty) group; none for the
  // groups that hold it.
  auto sizeAt = [](size_t depth) {
    zr_platform_reset();
    std::string text = "[D/S]\n" + repeat("g/", depth) + "\n";
    zr_config_load_text(text.c_str());
    return zr_config_dump_text(nullptr, 0);
  };
  const uint32_t small = sizeAt(1000), large = sizeAt(100000);
  EXPECT_EQ(small, 6u + 2u * 1000u + 1u);
  EXPECT_EQ(large, 6u + 2u * 100000u + 1u);
}

TEST_F(ComConfigLimits, EveryAcceptedNameSurvivesWriteReadWrite) {
  const char* const names[] = {"#g", "[g", "@g", "g#", "a:b", "a=b", " lead", "trail ", "in side",
                               "back\\slash", "line\nbreak", "tab\tname", "cr\rname", "\x7f" "del",
                               "Alarm[12]", "x]", "\\x41", "\xc3\xa4"};
  for (const char* name : names) {
    SCOPED_TRACE(testing::PrintToString(std::string(name)));
    zr_platform_reset();
    cfg = findAs<kest::IConfigService>("kest.Com.Config");
    ASSERT_TRUE(cfg);
    ASSERT_EQ(cfg->createConfiguration(name, name), 0);
    ASSERT_EQ(cfg->createSection(name, name), 0);
    kest::IConfigAccessor* w = cfg->openForWriting(name, name, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->setProperty(name, "v\r\n\t\\\x01\x7f end ", kest::IConfigReader::STRING), 0);
    ASSERT_EQ(w->createGroup(name), 0);
    ASSERT_EQ(w->setProperty(name, "inner", kest::IConfigReader::INT), 0);
    ASSERT_EQ(w->createGroup(name), 0);  // an empty group inside
    w->leaveGroup();
    w->leaveGroup();
    ASSERT_TRUE(cfg->closeSection(w));

    const std::string written = dump();
    zr_platform_reset();
    ASSERT_EQ(zr_config_load_text(written.c_str()), 0) << written;
    EXPECT_EQ(dump(), written);
    EXPECT_STREQ(zr_config_type(name), name);
    cfg = findAs<kest::IConfigService>("kest.Com.Config");
    kest::IConfigReader* r = cfg->openForReading(name, name, 0);
    ASSERT_NE(r, nullptr) << written;
    EXPECT_STREQ(r->property(name).getText("?"), "v\r\n\t\\\x01\x7f end ");
    ASSERT_EQ(r->enterGroup(name), 0) << written;
    EXPECT_STREQ(r->property(name).getText("?"), "inner");
    EXPECT_EQ(r->enterGroup(name), 0);
    r->leaveGroup();
    r->leaveGroup();
    cfg->closeSection(r);
  }
}

TEST_F(ComConfigLimits, ValuesWithControlBytesSurviveWriteReadWrite) {
  // Escapes in the fixture text give any byte, a NUL among them: the text written
  // back escapes each of them again, so it reads back into the same values.
  const char* const lines[] = {"v : STRING = a\\x00b\n", "v : STRING = \\x01\\x1F\\x7F\\x0D\n",
                               "v : STRING = \\x0Dend\\x0D\n", "v : STRING =  two  blanks  \n"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    zr_platform_reset();
    ASSERT_EQ(zr_config_load_text((std::string("[A/S]\n") + line).c_str()), 0);
    const std::string written = dump();
    zr_platform_reset();
    ASSERT_EQ(zr_config_load_text(written.c_str()), 0) << written;
    EXPECT_EQ(dump(), written);
    EXPECT_EQ(written, std::string("[A/S]\n") + line);
  }
}

}  // namespace
