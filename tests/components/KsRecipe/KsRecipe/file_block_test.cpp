// The commands of the recipe-file blocks, for both formats: Save and Load rising
// together, a Save of one call, a save without device, a device name changed in
// letter case only, a block without Header, a loaded name longer than Header.Name,
// a second recipe block on one link, and what a user sees of a command's outcome.
#include "recipe_module_fixture.hpp"
#include "zr/sim/alarm.h"

namespace recipeblocks {
namespace {

template <class B>
class FileBlocks : public RecipeModule {
 protected:
  static constexpr bool kCsv = std::is_same<B, Csv>::value;
  static constexpr const char* kFile = kCsv ? "r1.csv" : "r1.xml";

  B& make() {
    if constexpr (kCsv) return csv();
    else return xml();
  }
  // The block with both variables registered, active.
  B& active() {
    B& b = make();
    regPar("main:speed")->Enable = 1;
    regPar("main:temp")->Enable = 1;
    b->Enable = 1;
    cycle(2);
    EXPECT_TRUE(b->Active);
    return b;
  }
  // Raises the input and cycles until the command has ended (busy no more).
  void run(B& b, BOOL* input, int cycles = 10) {
    *input = 1;
    cycle();
    for (int i = 0; i < cycles && b->CommandBusy; ++i) cycle();
  }
  void fall(B& b, BOOL* input) {
    *input = 0;
    cycle();
    (void)b;
  }
  static bool alarmSet(uint32_t number) {
    zr_alarm_call c;
    for (uint32_t i = 0; zr_alarm_basic_get(i, &c); ++i)
      if (c.kind == ZR_ALARM_SET && c.number == number) return true;
    return false;
  }
};

using Formats = ::testing::Types<Csv, Xml>;
TYPED_TEST_SUITE(FileBlocks, Formats);

TYPED_TEST(FileBlocks, SaveAndLoadRisingTogetherRunTheSaveFirst) {
  auto& b = this->active();
  b->Save = b->Load = 1;
  this->cycle();
  EXPECT_TRUE(b->CommandBusy);
  this->cycle(6);
  EXPECT_NE(this->readFile(this->kFile), "<missing>");
  if (this->kCsv) {
    EXPECT_STREQ(b->Info.LastLoadedRecipe, this->kFile) << "CSV: the load starts once the save has ended";
  } else {
    EXPECT_STREQ(b->Info.LastLoadedRecipe, "") << "XML: the load waits while Save stays TRUE";
    b->Save = 0;
    this->cycle(6);
    EXPECT_STREQ(b->Info.LastLoadedRecipe, this->kFile);
  }
}

TYPED_TEST(FileBlocks, ASaveOfOneCallRunsToItsEndAndShowsDoneForOneCycle) {
  auto& b = this->active();
  b->Save = 1;
  this->cycle();
  b->Save = 0;
  int done = 0;
  for (int i = 0; i < 10; ++i) {
    this->cycle();
    done += b->CommandDone;
  }
  EXPECT_EQ(done, 1);
  EXPECT_NE(this->readFile(this->kFile), "<missing>");
  EXPECT_FALSE(b->Error);
}

TYPED_TEST(FileBlocks, ASaveWithoutDeviceIsRefusedAndRaisesSaveFailed) {
  zr_alarm_basic_register(TRUE);
  auto& b = this->make();
  b->DeviceName = nullptr;
  b->Enable = 1;
  this->cycle(2);
  this->run(b, &b->Save);
  EXPECT_EQ(b->StatusID, ksRECIPE_ERR_INVALID_FILE_DEV);
  EXPECT_TRUE(b->Error);
  EXPECT_FALSE(b->CommandDone);
  EXPECT_TRUE(this->alarmSet(0)) << "SaveFailed";
}

TYPED_TEST(FileBlocks, TheDeviceGoesToTheCoreUnlessOnlyItsLetterCaseChanged) {
  auto& b = this->make();
  b->Enable = 1;
  this->cycle(2);
  ASSERT_NE(this->core(), nullptr);
  const struct {
    const char* name;
    const char* core;
  } steps[] = {{"user", "USER"}, {"OTHER", "OTHER"}, {"other", "OTHER"}, {nullptr, ""}, {"USER", "USER"}};
  for (const auto& s : steps) {
    if (s.name != nullptr) std::snprintf(b.device, sizeof b.device, "%s", s.name);
    b->DeviceName = s.name != nullptr ? b.device : nullptr;
    this->cycle();
    EXPECT_EQ(this->core()->fileDevice(), s.core) << (s.name ? s.name : "(address 0)");
  }
}

TYPED_TEST(FileBlocks, WithoutHeaderTheLoadStillLoadsTheVariables) {
  auto& b = this->active();
  b->Header = nullptr;
  this->run(b, &b->Save);
  this->fall(b, &b->Save);
  EXPECT_FALSE(b->Error) << b->StatusID;
  this->speed_ = 0.0f;
  this->temp_ = 0;
  this->run(b, &b->Load);
  EXPECT_TRUE(b->CommandDone);
  EXPECT_EQ(this->speed_, 12.5f);
  EXPECT_EQ(this->temp_, 80);
  EXPECT_STREQ(b->Info.LastLoadedRecipe, this->kFile);
  EXPECT_STREQ(b.header.Name, "");
}

TYPED_TEST(FileBlocks, ALoadedNameLongerThanTheHeaderFieldIsCut) {
  auto& b = this->active();
  std::snprintf(b.header.Name, sizeof b.header.Name, "Batch7");
  this->run(b, &b->Save);
  this->fall(b, &b->Save);
  std::string text = this->readFile(this->kFile);
  const size_t at = text.find("Batch7");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 6, std::string(150, 'N'));
  this->writeFile(this->kFile, text);
  b->LoadType = static_cast<decltype(b->LoadType)>(1);  // the header only
  this->run(b, &b->Load);
  EXPECT_TRUE(b->CommandDone) << b->StatusID;
  EXPECT_EQ(std::string(b.header.Name), std::string(100, 'N'));
}

TYPED_TEST(FileBlocks, ASecondRecipeBlockOnTheLinkIsRefused) {
  auto& first = this->make();
  first->Enable = 1;
  this->cycle(2);
  ASSERT_TRUE(first->Active);
  for (bool csv : {true, false}) {
    SCOPED_TRACE(csv ? "CSV" : "XML");
    int32_t* status;
    BOOL* error;
    if (csv) {
      Csv& second = this->csv();
      second->Enable = 1;
      status = &second->StatusID;
      error = &second->Error;
    } else {
      Xml& second = this->xml();
      second->Enable = 1;
      status = &second->StatusID;
      error = &second->Error;
    }
    this->cycle(2);
    EXPECT_EQ(*status, ksRECIPE_ERR_KSLINK_IN_USE);
    EXPECT_TRUE(*error);
  }
  EXPECT_TRUE(first->Active);
}

// Busy, done and status of a command's outcome as the two formats show them.
TYPED_TEST(FileBlocks, WhatAUserSees) {
  auto& b = this->make();  // no variable registered: a save ends with a warning
  b->Enable = 1;
  this->cycle(2);

  // Running: busy, not done, no status.
  b->Save = 1;
  b.call();
  EXPECT_TRUE(b->CommandBusy);
  EXPECT_FALSE(b->CommandDone);
  EXPECT_EQ(b->StatusID, 0);
  this->cycle(6);

  // Ended with a warning: done, the warning shown, no error.
  EXPECT_FALSE(b->CommandBusy);
  EXPECT_TRUE(b->CommandDone);
  EXPECT_EQ(b->StatusID, ksRECIPE_WRN_NO_PV_REGISTERED);
  EXPECT_FALSE(b->Error);
  this->fall(b, &b->Save);
  this->cycle();
  if (this->kCsv) {
    EXPECT_TRUE(b->CommandDone) << "CSV: kept until ErrorReset";
    EXPECT_EQ(b->StatusID, ksRECIPE_WRN_NO_PV_REGISTERED);
    this->run(b, &b->ErrorReset);
    this->fall(b, &b->ErrorReset);
  }
  EXPECT_FALSE(b->CommandDone);
  EXPECT_EQ(b->StatusID, 0);

  // Completed with the input still TRUE, then released afterwards.
  this->regPar("main:speed")->Enable = 1;
  this->cycle(2);
  this->run(b, &b->Save);
  EXPECT_TRUE(b->CommandDone);
  EXPECT_EQ(b->StatusID, 0);
  this->cycle(2);
  EXPECT_TRUE(b->CommandDone) << "while the input stays TRUE";
  this->fall(b, &b->Save);
  EXPECT_FALSE(b->CommandDone) << "from the release";

  // Failed with an error (no such file), input TRUE, then released.
  std::snprintf(b.file, sizeof b.file, "nofile");
  this->run(b, &b->Load);
  EXPECT_FALSE(b->CommandDone);
  EXPECT_TRUE(b->Error);
  const int32_t failure = b->StatusID;
  EXPECT_LT(failure, 0);
  this->fall(b, &b->Load);
  this->cycle();
  if (this->kCsv) {
    EXPECT_EQ(b->StatusID, failure) << "CSV: kept until ErrorReset";
    this->run(b, &b->ErrorReset);
    this->fall(b, &b->ErrorReset);
  }
  EXPECT_EQ(b->StatusID, 0);
  EXPECT_FALSE(b->Error);

  // An update request: done in the same call, never busy, done while the input stays.
  b->UpdateNotification = 1;
  b.call();
  EXPECT_FALSE(b->CommandBusy);
  EXPECT_TRUE(b->CommandDone);
  this->cycle(2);
  EXPECT_TRUE(b->CommandDone);
  this->fall(b, &b->UpdateNotification);
  EXPECT_FALSE(b->CommandDone);
}

}  // namespace
}  // namespace recipeblocks
