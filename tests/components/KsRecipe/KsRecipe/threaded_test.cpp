// The recipe block and a confirming registration block in two tasks of their own
// (host threads), with the background on its own thread: 200 saves, each announced to
// the sync block and confirmed by it while update requests reach it from the other
// side. Every save ends, none waits for nothing, and the library's references come
// back to where they started (the sanitizer build checks memory and locks' use).
#include <atomic>
#include <cstdio>
#include <thread>
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

class Threaded : public RecipeModule {
 protected:
  // The library service's count, read by taking and giving back one reference.
  int32_t libraryReferences() {
    Tavik::Pointer<KV::IAbstractService> library;
    zrtest::com()->findService(library, "KsRecipe", KV::kServiceKind);
    EXPECT_TRUE(library);
    if (!library) return -1;
    library->acquire();
    return library->release();
  }
};

TEST_F(Threaded, TwoHundredConfirmedSavesWhileUpdatesComeIn) {
  Csv& file = csv();
  RegParSync& confirming = sync("main:temp");
  RegPar& plain = regPar("main:speed");
  file->Enable = confirming->Enable = plain->Enable = 1;
  cycle(3);
  ASSERT_TRUE(file->Active && confirming->Active && plain->Active);
  const int32_t before = libraryReferences();
  Tavik::Pointer<kest::KsRecipe::IRecipeCore> held(this->core());  // kept while the tasks run
  ASSERT_TRUE(held);
  kest::KsRecipe::IRecipeCore* core = held.get();

  constexpr int kSaves = 200;
  std::atomic<bool> done{false};
  int ended = 0, failed = 0, confirmations = 0, updates = 0;
  int32_t lastFailure = 0;
  zr_com_set_threaded(TRUE);
  std::thread syncTask([&] {
    uint32_t n = 0;
    while (!done.load()) {
      confirming.call();
      plain.call();
      const bool raised = confirming->SaveNotification != 0;
      confirmations += raised && !confirming->ConfirmSave;
      confirming->ConfirmSave = raised ? 1 : 0;
      updates += confirming->UpdateNotification;
      if (++n % 7 == 0) core->requestUpdate();
      std::this_thread::yield();
    }
  });
  // The recipe task: Save, wait for the end, count it, acknowledge with ErrorReset
  // (the CSV block keeps a warning outcome until then), again.
  int step = 0;
  for (long spin = 0; spin < 20000000 && ended < kSaves; ++spin) {
    file.call();
    switch (step) {
      case 0:
        file->Save = 1;
        step = 1;
        break;
      case 1:
        if (file->CommandBusy || !(file->CommandDone || file->Error)) break;
        ++ended;
        if (file->Error) {
          ++failed;
          lastFailure = file->StatusID;
        }
        file->Save = 0;
        file->ErrorReset = 1;
        step = 2;
        break;
      default:
        file->ErrorReset = 0;
        step = 0;
        break;
    }
    std::this_thread::yield();
  }
  done = true;
  syncTask.join();
  EXPECT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);

  EXPECT_EQ(ended, kSaves);
  EXPECT_EQ(failed, 0) << std::hex << lastFailure;
  EXPECT_GE(confirmations, kSaves);
  EXPECT_GT(updates, 0);
  held.reset();
  cycle(2);
  EXPECT_EQ(libraryReferences(), before);
}

// The recipe task: one command of the file block until its end (cycle by cycle, the job
// on the background thread); true when it ended without error.
bool runCommand(Csv& file, BOOL KsRecipeCsv_typ::*command) {
  file.fb.*command = 1;
  bool ended = false;
  for (long spin = 0; spin < 20000000 && !ended; ++spin) {
    file.call();
    ended = !file->CommandBusy && (file->CommandDone || file->Error);
    std::this_thread::yield();
  }
  const bool ok = ended && !file->Error;
  file.fb.*command = 0;
  file.call();
  return ok;
}

// Loads of a file with a header while the block's task cycles and the load jobs run on
// the background thread: after each load the block shows the file's header (the job
// reads it into the load's own record, which the block takes over in its task once the
// job has ended).
TEST_F(Threaded, LoadsOnTheBackgroundThreadBringTheFilesHeader) {
  Csv& file = csv();
  file->Enable = 1;
  cycle(3);
  ASSERT_TRUE(file->Active);
  std::snprintf(file.header.Name, sizeof file.header.Name, "Batch7");
  std::snprintf(file.header.Version, sizeof file.header.Version, "V2");
  zr_com_set_threaded(TRUE);
  ASSERT_TRUE(runCommand(file, &KsRecipeCsv_typ::Save)) << std::hex << file->StatusID;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    file.header.Name[0] = file.header.Version[0] = '\0';  // each load shows its own
    ASSERT_TRUE(runCommand(file, &KsRecipeCsv_typ::Load)) << std::hex << file->StatusID;
    EXPECT_STREQ(file.header.Name, "Batch7");
    EXPECT_STREQ(file.header.Version, "V2");
  }
  EXPECT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
}

}  // namespace
}  // namespace recipeblocks
