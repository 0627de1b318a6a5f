// The storage context's category rule, the status listeners' kept outcome and where
// they log, and the recipe configuration read from a section.
#include "com_access.hpp"
#include "kest/Config.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/KsRecipe/RecipeConfiguration.hpp"
#include "kest/KsRecipe/StatusListener.hpp"
#include "kest/KsRecipe/StorageContext.hpp"
#include "recipe_fixture.hpp"

namespace recipetest {
namespace {

// Drives three helpers directly, without a recipe core behind them: contexts are asked about
// categories, listeners are sent events whose traces are read back from the simulated log, and
// configuration text is loaded into the platform and read through a ConfigReader. The listener and
// configuration tests begin with resetPlatform(), on which their event counts and default values
// rely. In the fixture, read() carries section text all the way to a new RecipeConfiguration.
TEST(Context, CategoriesMatchExactlyOrAll) {
  const StorageContext all("f", nullptr, true), a("f", "A", true);
  EXPECT_TRUE(all.includesCategory("B"));
  EXPECT_TRUE(all.includesCategory(nullptr));
  EXPECT_TRUE(a.includesCategory("A"));
  EXPECT_FALSE(a.includesCategory("a"));
  EXPECT_FALSE(a.includesCategory("AB"));
  // A null category matches the context made without a category; once category A is set, null is
  // no match rather than a wildcard.
  EXPECT_FALSE(a.includesCategory(nullptr));
  EXPECT_STREQ(StorageContext(nullptr, nullptr, false).fileName, "");
}

TEST(Listener, AnErrorOnceKeptStaysAndEventsGoToTheRegistryOrTheSource) {
  resetPlatform();
  LoggingStatusListener l("KsRecipe");
  l.event(0x809008A4).send();
  // Of the two statuses the second is the one logged and kept. The warnings 0x809008A4 before it
  // and 0x809008A5 after it do not end up in keptStatus, since an error (0xC...) outranks a
  // warning (0x8...).
  l.event(0xC0000003, 0xC09008BB).send();
  l.event(0x809008A5).send();
  EXPECT_EQ(static_cast<uint32_t>(l.keptStatus), 0xC09008BBu);
  std::vector<Logged> events = logged();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].status, 0xC09008BBu);
  EXPECT_EQ(events[1].source, "KsRecipe");

  auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<kest::IRegistry> registry;
  factory->create(registry, "Line1.Recipe", 1);
  LoggingStatusListener own("KsRecipe");
  own.registry = registry;
  own.event(0x80900898).send();
  events = logged();
  // The log runs on from the first listener: its 3 events plus this one make 4, so the new event
  // has index 3.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3].source, "Line1.Recipe");  // on behalf of the registry

  VoidStatusListener quiet;
  EXPECT_TRUE(quiet.event(0xC09008BB).empty());
  EXPECT_EQ(logged().size(), 4u);
}

class Configuration : public ::testing::Test {
 protected:
  void SetUp() override { resetPlatform(); }
  RecipeConfiguration read(const char* fixture) {
    EXPECT_EQ(zr_config_load_text(fixture), 0);
    kest::ConfigReader r("Line1", "kest.Recipe.Csv");
    RecipeConfiguration c;
    EXPECT_NE(r.reader(), nullptr);
    // EXPECT_NE does not leave the function, and the ASSERT forms cannot be used in one that
    // returns a value, so a null reader is guarded against here before it is dereferenced.
    if (r.reader()) {
      EXPECT_EQ(c.readFrom(*r.reader()), 0);
    }
    return c;
  }
};

TEST_F(Configuration, DefaultsOfAnEmptySectionAndOfOneNeverRead) {
  const RecipeConfiguration unread;
  EXPECT_TRUE(unread.autoExtension);
  EXPECT_TRUE(unread.startImmediately);
  const RecipeConfiguration c = read("[Line1/kest.Recipe.Csv]\n");
  EXPECT_EQ(c.autoSaveType, RecipeConfiguration::Standard);
  EXPECT_EQ(c.autoSaveInterval, 0u);
  EXPECT_FALSE(c.encryption);
  EXPECT_EQ(c.passPhrase, "");
  EXPECT_FALSE(c.auditing);
  EXPECT_TRUE(c.autoExtension);
  EXPECT_FALSE(c.signature);
  EXPECT_EQ(c.signaturePassPhrase, "");
}

TEST_F(Configuration, EveryKeyIsRead) {
  const RecipeConfiguration c = read(
      "[Line1/kest.Recipe.Csv]\n"
      "AutoSave/Type : DINT = 1\nAutoSave/StartImmediately : BOOL = FALSE\n"
      "Encryption : BOOL = TRUE\nPassPhrase : STRING = secret\n"
      "Auditing/Type : DINT = 1\nAutoExtension : BOOL = FALSE\n"
      "Signature/Type : DINT = 1\nSignature/PassPhrase : STRING = sign\n");
  EXPECT_EQ(c.autoSaveType, RecipeConfiguration::Time);
  EXPECT_EQ(c.autoSaveInterval, 3600u);  // the default of a read interval
  EXPECT_FALSE(c.startImmediately);
  EXPECT_TRUE(c.encryption);
  EXPECT_EQ(c.passPhrase, "secret");
  EXPECT_TRUE(c.auditing);
  EXPECT_FALSE(c.autoExtension);
  EXPECT_TRUE(c.signature);
  EXPECT_EQ(c.signaturePassPhrase, "sign");
}

TEST_F(Configuration, AnUnknownTypeKeepsTheSettingAndOnlyTypeOneReadsItsKeys) {
  ASSERT_EQ(zr_config_load_text("[Line1/kest.Recipe.Csv]\n"
                                "AutoSave/Type : DINT = 2\nAutoSave/Interval : UDINT = 60\n"
                                "Auditing/Type : DINT = 2\n"
                                "Signature/Type : DINT = 2\nSignature/PassPhrase : STRING = other\n"),
            0);
  kest::ConfigReader r("Line1", "kest.Recipe.Csv");
  ASSERT_NE(r.reader(), nullptr);
  // Filled by hand rather than through read(), which returns a new object. The presets differ from
  // the defaults, so a setting left alone can be told from one that was reset.
  RecipeConfiguration c;
  c.auditing = true;
  c.signature = true;
  c.signaturePassPhrase = "kept";
  c.readFrom(*r.reader());
  EXPECT_TRUE(c.auditing);
  EXPECT_TRUE(c.signature);
  EXPECT_EQ(c.signaturePassPhrase, "kept");
  EXPECT_EQ(c.autoSaveType, RecipeConfiguration::Standard);
  // Interval = 60 stands in the section but is not taken, because type 2 is not Time and the
  // interval is read for that type alone.
  EXPECT_EQ(c.autoSaveInterval, 0u);
}

}  // namespace
}  // namespace recipetest
