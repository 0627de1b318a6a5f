// The registration blocks: the child registry named after the variable, update
// requests merged into one pulse, the save handshake of the confirming block (held
// ConfirmSave, disabled before the notification shows), and the activation failures
// of a missing, an unknown and a repeated variable name.
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

using Registration = RecipeModule;

TEST_F(Registration, UpdateRequestsAreMergedIntoOnePulse) {
  Csv& file = csv();
  RegPar& plain = regPar("main:speed");
  RegParSync& confirming = sync("main:temp");
  file->Enable = plain->Enable = confirming->Enable = 1;
  cycle(2);
  ASSERT_NE(core(), nullptr);
  const BOOL* outputs[] = {&plain->UpdateNotification, &confirming->UpdateNotification};

  // Two requests between two calls: one pulse.
  core()->requestUpdate();
  core()->requestUpdate();
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    plain.call();
    confirming.call();
    seen.push_back(*outputs[0] + 2 * *outputs[1]);
    if (i == 0) core()->requestUpdate();  // while raised: merged
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 0, 0}));

  // Through the recipe block's UpdateNotification.
  file->UpdateNotification = 1;
  cycle();
  EXPECT_TRUE(plain->UpdateNotification && confirming->UpdateNotification);
  cycle();
  EXPECT_FALSE(plain->UpdateNotification || confirming->UpdateNotification);
}

TEST_F(Registration, AConfirmSaveHeldTrueNeverConfirms) {
  Csv& file = csv();
  RegParSync& confirming = sync("main:temp");
  file->Enable = confirming->Enable = 1;
  confirming->ConfirmSave = 1;
  cycle(2);
  file->Save = 1;
  cycle(5);
  EXPECT_TRUE(confirming->SaveNotification);
  EXPECT_TRUE(file->CommandBusy);
  EXPECT_EQ(file->Info.PendingSync, 1u);
  confirming->ConfirmSave = 0;
  cycle();
  confirming->ConfirmSave = 1;
  for (int i = 0; i < 10 && file->CommandBusy; ++i) cycle();
  EXPECT_FALSE(confirming->SaveNotification);
  EXPECT_TRUE(file->CommandDone);
  EXPECT_FALSE(file->Error);
}

// Disabled between the save's start and its next call: the shutdown confirms at once.
TEST_F(Registration, ABlockDisabledBeforeItShowsTheNotificationConfirmsAtOnce) {
  Csv& file = csv();
  RegPar& plain = regPar("main:speed");
  RegParSync& confirming = sync("main:temp");
  file->Enable = plain->Enable = confirming->Enable = 1;
  cycle(2);
  file->Save = 1;
  file.call();
  confirming->Enable = 0;
  cycle();
  EXPECT_FALSE(confirming->SaveNotification);
  for (int i = 0; i < 10 && file->CommandBusy; ++i) cycle();
  EXPECT_TRUE(file->CommandDone);
  EXPECT_FALSE(file->Error) << file->StatusID;
  EXPECT_NE(readFile("r1.csv").find("main:speed"), std::string::npos);
}

TEST_F(Registration, AnActiveBlockOwnsTheChildRegistryNamedAfterItsVariable) {
  RegParSync& b = sync("main:temp");
  b->Enable = 1;
  cycle(2);
  EXPECT_TRUE(b->Active);
  EXPECT_EQ(b->StatusID, 0);
  EXPECT_NE(child(line1_, "Line1.main_temp"), nullptr);
  b->Enable = 0;
  cycle(3);
  EXPECT_FALSE(b->Active);
  EXPECT_EQ(child(line1_, "Line1.main_temp"), nullptr) << "the recycling takes it away";
}

TEST_F(Registration, ActivationFailures) {
  regPar("main:speed")->Enable = 1;
  cycle(2);
  struct Case {
    const char* name;  // null: PVName address 0
    int32_t status;
  };
  const Case cases[] = {
      {nullptr, ksRECIPE_ERR_PV_NAME_NULL},
      {"main:nothing", ksRECIPE_ERR_INVALID_PV_NAME},
      {"main:speed", ksRECIPE_ERR_ACTIVATION},  // the child registry's name is taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(address 0)");
    for (bool confirming : {false, true}) {
      int32_t* status;
      BOOL* error;
      if (confirming) {
        RegParSync& b = sync(c.name ? c.name : "");
        if (c.name == nullptr) b->PVName = nullptr;
        b->Enable = 1;
        status = &b->StatusID;
        error = &b->Error;
      } else {
        RegPar& b = regPar(c.name ? c.name : "");
        if (c.name == nullptr) b->PVName = nullptr;
        b->Enable = 1;
        status = &b->StatusID;
        error = &b->Error;
      }
      cycle(3);
      EXPECT_EQ(*status, c.status) << confirming;
      EXPECT_TRUE(*error);
    }
  }
  EXPECT_EQ(child(line1_, "Line1.main_nothing"), nullptr) << "a failed activation removes its child registry";
}

// A ConfirmSave that rises after the block's parameter service has gone: 0xC092800A,
// cleared by a rising ErrorReset.
TEST_F(Registration, AConfirmationWithoutParameterServiceReportsTheMissingRecipe) {
  Csv& file = csv();
  RegParSync& confirming = sync("main:temp");
  file->Enable = confirming->Enable = 1;
  cycle(2);
  file->Save = 1;
  cycle();
  ASSERT_TRUE(confirming->SaveNotification);
  kest::IRegistry* own = child(line1_, "Line1.main_temp");
  ASSERT_NE(own, nullptr);
  Tavik::Pointer<KV::IAbstractService> service;
  own->find(service, "kest.Recipe.ParameterService", KV::kServiceKind);
  ASSERT_TRUE(service);
  auto* parameters = static_cast<kest::IService*>(service.get());
  service.reset();
  ASSERT_EQ(own->unregisterService(Tavik::Pointer<kest::IService>(parameters)), 0);
  parameters->remove();  // nobody holds it any more
  confirming->ConfirmSave = 1;
  cycle();
  EXPECT_EQ(confirming->StatusID, ksRECIPE_ERR_MISSING_RECIPE);
  EXPECT_TRUE(confirming->Error);
  EXPECT_FALSE(confirming->SaveNotification);
  confirming->ErrorReset = 1;
  cycle();
  EXPECT_EQ(confirming->StatusID, 0);
  zr_clock_advance_us(61ull * 1000ull * 1000ull);  // the save stops waiting
  cycle(2);
}

}  // namespace
}  // namespace recipeblocks
