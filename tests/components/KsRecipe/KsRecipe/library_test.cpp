// The recipe library's start and stop through the loader: the parameter factory
// published at the communication service, the twelve display rules of the recipe
// configuration in order, a start without configuration service, a start whose watch
// of the variable-name service is refused, the factory gone after the unload, and the
// public header's status values.
#include "kest/platform/IService.hpp"
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

// Replaces the fixture's SetUp with its first half, so each test can change the platform before it
// calls start() itself. Everything the library does at boot then happens under the conditions that
// the test has arranged. TearDown is the inherited one and also works when no block was made, as
// an empty list counts as idle.
class LibraryStart : public RecipeModule {
 protected:
  void SetUp() override { prepare(); }
  // Looks the factory up by name and kind. The pointer is a local, so the check keeps no hold on
  // the factory after it returns.
  static bool factoryPublished() {
    Tavik::Pointer<KV::IAbstractService> f;
    zrtest::com()->findService(f, "kest.Recipe.ParameterFactory", KV::kServiceKind);
    return static_cast<bool>(f);
  }
};

TEST_F(LibraryStart, PublishesTheParameterFactoryAndTheDisplayRulesInOrder) {
  start();
  EXPECT_TRUE(factoryPublished());
  struct Rule {
    const char *pattern, *match, *value;
  };
  // Grouped by setting, then Xml before Csv, then match "0" before "1". Index 7, for example, is 4
  // + 2 + 1: the second setting (AutoSave), Csv, match "1", hence "Time".
  const Rule rules[] = {
      {"ksrecipexml/kest.Recipe.Xml/Auditing/Type", "0", "None"},
      {"ksrecipexml/kest.Recipe.Xml/Auditing/Type", "1", "KsAudit"},
      {"ksrecipecsv/kest.Recipe.Csv/Auditing/Type", "0", "None"},
      {"ksrecipecsv/kest.Recipe.Csv/Auditing/Type", "1", "KsAudit"},
      {"ksrecipexml/kest.Recipe.Xml/AutoSave/Type", "0", "Standard"},
      {"ksrecipexml/kest.Recipe.Xml/AutoSave/Type", "1", "Time"},
      {"ksrecipecsv/kest.Recipe.Csv/AutoSave/Type", "0", "Standard"},
      {"ksrecipecsv/kest.Recipe.Csv/AutoSave/Type", "1", "Time"},
      {"ksrecipexml/kest.Recipe.Xml/Signature/Type", "0", "Disabled"},
      {"ksrecipexml/kest.Recipe.Xml/Signature/Type", "1", "Required"},
      {"ksrecipecsv/kest.Recipe.Csv/Signature/Type", "0", "Disabled"},
      {"ksrecipecsv/kest.Recipe.Csv/Signature/Type", "1", "Required"},
  };
  // Stops the test on a wrong count, since the loop below reads exactly twelve entries.
  ASSERT_EQ(zr_config_rule_count(), 12u);
  for (uint32_t i = 0; i < 12; ++i) {
    const char *pattern, *match, *relative, *value;
    // Must hold before the comparisons, because the four pointers have no value until the call
    // fills them.
    ASSERT_TRUE(zr_config_rule_get(i, &pattern, &match, &relative, &value));
    EXPECT_STREQ(pattern, rules[i].pattern) << i;
    EXPECT_STREQ(match, rules[i].match) << i;
    EXPECT_STREQ(relative, "") << i;
    EXPECT_STREQ(value, rules[i].value) << i;
  }
}

TEST_F(LibraryStart, WithoutConfigurationServiceAddsNoRulesAndRegistersVariables) {
  // Has to come before start(), which is when the rules are added. The assertion proves that there
  // was a service to withdraw.
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Config"));
  start();
  EXPECT_EQ(zr_config_rule_count(), 0u);
  EXPECT_TRUE(factoryPublished());
  RegPar& b = regPar("main:speed");
  b->Enable = 1;
  // The first call only posts the activation and the pump after it runs the job, so the second
  // call is the earliest that can show Active.
  cycle(2);
  EXPECT_TRUE(b->Active);
  EXPECT_EQ(b->StatusID, 0);
}

TEST_F(LibraryStart, ARefusedWatchOfTheNameServiceLeavesNoFactoryAndRegistrationsFail) {
  // Armed before start() so that the refusal meets the watch made while the library boots.
  zr_fault_arm("com.watch", 1);
  start();
  EXPECT_FALSE(factoryPublished());
  EXPECT_EQ(zr_config_rule_count(), 12u) << "the rules are added all the same";
  RegPar& plain = regPar("main:speed");
  RegParSync& confirming = sync("main:temp");
  plain->Enable = confirming->Enable = 1;
  cycle(3);
  // The two blocks have different types, but both StatusID fields have the same type, so pointers
  // to them fit in one list.
  for (auto* b : {&plain.fb.StatusID, &confirming.fb.StatusID}) EXPECT_EQ(*b, ksRECIPE_ERR_ACTIVATION);
  EXPECT_TRUE(plain->Error && confirming->Error);
  EXPECT_FALSE(plain->Active || confirming->Active);
  // The child's name is the registry's name, a dot and the variable's name with ':' turned into
  // '_': "main:speed" under "Line1" gives "Line1.main_speed".
  EXPECT_EQ(child(line1_, "Line1.main_speed"), nullptr) << "the failed activation leaves no child registry";
}

// The factory is a service of this load of the library: the unload takes it out of
// the communication service, so no object of the unloaded module stays registered.
TEST_F(LibraryStart, TheUnloadTakesTheFactoryOut) {
  start();
  // Without this, the check after the unload would also pass if the factory had never been
  // published.
  ASSERT_TRUE(factoryPublished());
  // No block may be active here: TearDown would keep calling it through an entry of the unloaded
  // module.
  zr_loader_shutdown();
  EXPECT_FALSE(factoryPublished());
}

TEST(KsRecipeHeader, StatusValues) {
  const struct {
    int32_t value;
    // The top two bits are the severity and the low 16 bits the code: 0xC0928005 gives severity 3
    // and code 0x8005, 0x80928006 gives 2 and 0x8006.
    uint32_t word;
  } values[] = {
      {ksRECIPE_NO_ERROR, 0},
      {ksRECIPE_ERR_ACTIVATION, 0xC0910001u},
      {ksRECIPE_ERR_KSLINK_NULL, 0xC0910002u},
      {ksRECIPE_ERR_KSLINK_INVALID, 0xC0910003u},
      {ksRECIPE_ERR_KSLINK_CHANGED, 0xC0910004u},
      {ksRECIPE_ERR_KSLINK_CORRUPT, 0xC0910005u},
      {ksRECIPE_ERR_KSLINK_IN_USE, 0xC0910006u},
      {ksRECIPE_ERR_CONFIG_INVALID, 0xC091000Du},
      {ksRECIPE_ERR_SAVE_DATA, 0xC0928001u},
      {ksRECIPE_ERR_LOAD_DATA, 0xC0928002u},
      {ksRECIPE_ERR_INVALID_FILE_DEV, 0xC0928003u},
      {ksRECIPE_ERR_INVALID_FILE_NAME, 0xC0928004u},
      {ksRECIPE_ERR_CMD_IN_PROGRESS, 0xC0928005u},
      {ksRECIPE_WRN_SAVE_WITH_WARN, 0x80928006u},
      {ksRECIPE_WRN_LOAD_WITH_WARN, 0x80928007u},
      {ksRECIPE_ERR_SAVE_WITH_ERRORS, 0xC0928008u},
      {ksRECIPE_ERR_LOAD_WITH_ERRORS, 0xC0928009u},
      {ksRECIPE_ERR_MISSING_RECIPE, 0xC092800Au},
      {ksRECIPE_ERR_MISSING_KSFILE, 0xC092800Bu},
      {ksRECIPE_ERR_INVALID_SORT_ORDER, 0xC092800Cu},
      {ksRECIPE_WRN_MISSING_UICONNECT, 0x8092800Du},
      {ksRECIPE_ERR_INVALID_PV_NAME, 0xC092800Eu},
      {ksRECIPE_ERR_INVALID_LOAD_TYPE, 0xC092800Fu},
      {ksRECIPE_ERR_LISTING_FILES, 0xC0928010u},
      {ksRECIPE_ERR_PV_NAME_NULL, 0xC0928011u},
      {ksRECIPE_WRN_NO_PV_REGISTERED, 0x80928012u},
      {ksRECIPE_ERR_SYNC_SAVE_ACTIVE, 0xC0928013u},
      {ksRECIPE_ERR_DELETING_FILE, 0xC0928014u},
      {ksRECIPE_WRN_EMPTY_RECIPE, 0x80928015u},
      {ksRECIPE_INF_WAIT_RECIPE_FB, 0x40928016u},
      {ksRECIPE_ERR_RENAMING_FILE, 0xC0928017u},
      {ksRECIPE_WRN_NO_PV_FOUND, 0x80928018u},
      {ksRECIPE_WRN_LIST_SIZE, 0x80928019u},
  };
  // Compared as unsigned words, since a status with the top bit set is negative as int32_t.
  for (const auto& v : values) EXPECT_EQ(static_cast<uint32_t>(v.value), v.word) << std::hex << v.word;
  EXPECT_EQ(ksCOM_SEV_ERROR, 3);
  EXPECT_EQ(ksRECIPE_CSV_LOAD_HEADER, 1);
  EXPECT_EQ(ksRECIPE_XML_LOAD_HEADER, 1);
}

}  // namespace
}  // namespace recipeblocks
