// A recipe saved, changed and loaded back through the loaded library: a CSV block on
// "Line1" with one plain and one confirming registration block, the save handshake,
// the warning outcome, the reload of the values and the header, and a bad LoadType.
// Also the two faults of the blocks' interplay: a refusal hidden behind the CSV
// block's latched outcome, and a save left waiting by a confirming block that was
// disabled before it confirmed.
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

class Scenario : public RecipeModule {
 protected:
  void SetUp() override {
    RecipeModule::SetUp();
    std::snprintf(file_.header.Name, sizeof file_.header.Name, "Batch7");
    file_->Enable = 1;
    plain_->Enable = 1;
    confirming_->Enable = 1;
    cycle(2);
  }
  // A rising Save, the confirmation, and the cycles until the save ends.
  void saveConfirmed() {
    file_->Save = 1;
    cycle();
    ASSERT_TRUE(confirming_->SaveNotification);
    confirming_->ConfirmSave = 1;
    for (int i = 0; i < 10 && file_->CommandBusy; ++i) cycle();
    confirming_->ConfirmSave = 0;
  }
  void pulse(BOOL KsRecipeCsv_typ::*input) {
    file_.fb.*input = 1;
    cycle(3);
    file_.fb.*input = 0;
    cycle();
  }

  Csv& file_ = csv();
  RegPar& plain_ = regPar("main:speed");
  RegParSync& confirming_ = sync("main:temp");
};

TEST_F(Scenario, SavesWithTheHandshakeAndLoadsTheValuesBack) {
  ASSERT_TRUE(file_->Active && plain_->Active && confirming_->Active);
  EXPECT_NE(child(line1_, "Line1.main_speed"), nullptr);
  EXPECT_NE(child(line1_, "Line1.main_temp"), nullptr);

  file_->Save = 1;
  cycle();
  EXPECT_TRUE(file_->CommandBusy);
  EXPECT_FALSE(file_->CommandDone);
  EXPECT_TRUE(confirming_->SaveNotification) << "raised in the sync block's call after the save started";
  EXPECT_EQ(file_->Info.PendingSync, 1u);
  confirming_->ConfirmSave = 1;
  for (int i = 0; i < 10 && file_->CommandBusy; ++i) cycle();
  EXPECT_FALSE(confirming_->SaveNotification);
  EXPECT_TRUE(file_->CommandDone);
  EXPECT_FALSE(file_->Error);
  EXPECT_EQ(file_->StatusID, ksRECIPE_WRN_SAVE_WITH_WARN) << "one provider confirms, one needs no confirmation";
  EXPECT_EQ(file_->StatusID, -2137882618);
  const std::string saved = readFile("r1.csv");
  EXPECT_NE(saved.find("Batch7"), std::string::npos) << saved;
  EXPECT_NE(saved.find("main:speed"), std::string::npos) << saved;
  EXPECT_NE(saved.find("main:temp"), std::string::npos) << saved;

  file_->Save = 0;
  pulse(&KsRecipeCsv_typ::ErrorReset);
  EXPECT_EQ(file_->StatusID, 0);
  EXPECT_FALSE(file_->CommandDone);

  speed_ = 1.0f;
  temp_ = 1;
  std::snprintf(file_.header.Name, sizeof file_.header.Name, "changed");
  file_->LoadType = ksRECIPE_CSV_LOAD_ALL;
  file_->Load = 1;
  for (int i = 0; i < 10 && !file_->CommandDone; ++i) cycle();
  EXPECT_TRUE(file_->CommandDone);
  EXPECT_EQ(file_->StatusID, 0);
  EXPECT_EQ(speed_, 12.5f);
  EXPECT_EQ(temp_, 80);
  EXPECT_STREQ(file_->Info.LastLoadedRecipe, "r1.csv");
  EXPECT_STREQ(file_.header.Name, "Batch7");
  file_->Load = 0;
  cycle();

  file_->LoadType = static_cast<KsRecipeCsvLoadEnum>(5);
  file_->Load = 1;
  cycle();
  file_->Load = 0;
  cycle(3);
  EXPECT_EQ(file_->StatusID, ksRECIPE_ERR_INVALID_LOAD_TYPE);
  EXPECT_EQ(file_->StatusID, -1064140785);
  EXPECT_TRUE(file_->Error);
  EXPECT_EQ(file_->Info.Diag.StatusID.Code, 0x800F);
  pulse(&KsRecipeCsv_typ::ErrorReset);
  EXPECT_EQ(file_->StatusID, 0);
  EXPECT_FALSE(file_->Error);
}

// After a save that ended with a warning, the CSV block keeps that outcome latched
// until ErrorReset; a command refused at once in that time shows its own failure
// instead of the old CommandDone, and keeps it until ErrorReset.
TEST_F(Scenario, ARefusalReplacesTheLatchedOutcome) {
  struct Case {
    const char* what;
    std::function<void(Csv&)> arrange;
    BOOL KsRecipeCsv_typ::*input;
    int32_t status;
  };
  const Case cases[] = {
      {"bad LoadType", [](Csv& b) { b->LoadType = static_cast<KsRecipeCsvLoadEnum>(5); }, &KsRecipeCsv_typ::Load,
       ksRECIPE_ERR_INVALID_LOAD_TYPE},
      {"no device", [](Csv& b) { b->DeviceName = nullptr; }, &KsRecipeCsv_typ::Save, ksRECIPE_ERR_INVALID_FILE_DEV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saveConfirmed();
    file_->Save = 0;
    cycle();
    ASSERT_TRUE(file_->CommandDone);
    ASSERT_EQ(file_->StatusID, ksRECIPE_WRN_SAVE_WITH_WARN);
    c.arrange(file_);
    cycle();
    file_.fb.*c.input = 1;
    cycle();
    EXPECT_FALSE(file_->CommandDone) << "the refusal is no success";
    EXPECT_EQ(file_->StatusID, c.status);
    EXPECT_TRUE(file_->Error);
    file_.fb.*c.input = 0;
    cycle(2);
    EXPECT_EQ(file_->StatusID, c.status) << "kept after the input fell";
    pulse(&KsRecipeCsv_typ::ErrorReset);
    EXPECT_EQ(file_->StatusID, 0);
    EXPECT_FALSE(file_->CommandDone);
    file_->LoadType = ksRECIPE_CSV_LOAD_ALL;
    file_->DeviceName = file_.device;
    cycle();
  }
}

// A confirming block disabled while it shows SaveNotification never confirms: the
// save's wait for confirmations runs out, the recipe block reports 0xC0928013, and
// the next save runs.
TEST_F(Scenario, ASaveLeftWaitingByADisabledBlockEndsAndTheNextRuns) {
  file_->Save = 1;
  cycle();
  ASSERT_TRUE(confirming_->SaveNotification);
  confirming_->Enable = 0;
  cycle(3);
  EXPECT_FALSE(confirming_->SaveNotification);
  EXPECT_FALSE(confirming_->Active);
  EXPECT_TRUE(file_->CommandBusy);
  zr_clock_advance_us(61ull * 1000ull * 1000ull);
  cycle(2);
  EXPECT_FALSE(file_->CommandBusy);
  EXPECT_EQ(file_->StatusID, ksRECIPE_ERR_SYNC_SAVE_ACTIVE);
  EXPECT_TRUE(file_->Error);
  EXPECT_EQ(readFile("r1.csv"), "<missing>");

  file_->Save = 0;
  pulse(&KsRecipeCsv_typ::ErrorReset);
  file_->Save = 1;
  for (int i = 0; i < 10 && !file_->CommandDone; ++i) cycle();
  EXPECT_TRUE(file_->CommandDone);
  EXPECT_FALSE(file_->Error);
  EXPECT_NE(readFile("r1.csv").find("main:speed"), std::string::npos);
}

}  // namespace
}  // namespace recipeblocks
