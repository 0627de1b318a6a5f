// The recipe screen in the application's task while the recipe block saves in a task of
// its own and the background runs on its own thread: creates, refreshes, selection
// changes with header previews, renames and deletes, one after the other. Every command
// ends, the list ends as it should, and once the screen is disabled and recycled the
// library's references are back where they started (the sanitizer build checks memory).
#include <atomic>
#include <cstdio>
#include <thread>
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

class ThreadedScreen : public RecipeModule {
 protected:
  int32_t libraryReferences() {
    Tavik::Pointer<KV::IAbstractService> library;
    zrtest::com()->findService(library, "KsRecipe", KV::kServiceKind);
    if (!library) return -1;
    library->acquire();
    return library->release();
  }
};

TEST_F(ThreadedScreen, CommandsAndPreviewsWhileTheRecipeBlockSaves) {
  Csv& file = csv();
  RegPar& plain = regPar("main:speed");
  file->Enable = plain->Enable = 1;
  cycle(3);
  ASSERT_TRUE(file->Active && plain->Active);
  const int32_t before = libraryReferences();

  void (*entry)(KsRecipeUI_typ*) = sym<void (*)(KsRecipeUI_typ*)>("KsRecipeUI");
  ASSERT_NE(entry, nullptr);
  KsRecipeUI_typ fb{};
  auto ui = std::make_unique<KsRecipeUIConnectType>();
  fb.KsLink = &link_;
  fb.UISetup.RecipeListSize = 10;
  fb.UISetup.RecipeListScrollWindow = 2;
  fb.UISetup.AutoLoadHeader = 1;
  fb.UIConnect = ui.get();
  std::snprintf(ui->Recipe.Filter, sizeof ui->Recipe.Filter, "t*.csv");
  fb.Enable = 1;

  zr_com_set_threaded(TRUE);
  std::atomic<bool> done{false};
  std::atomic<int> saves{0};
  struct Join {
    std::atomic<bool>& done;
    std::thread& t;
    ~Join() {
      done = true;
      if (t.joinable()) t.join();
    }
  };
  std::thread recipeTask;
  Join join{done, recipeTask};
  recipeTask = std::thread([&] {
    int step = 0, pause = 0;
    while (!done.load()) {
      file.call();
      plain.call();
      if (step == 0 && ++pause % 500 == 0) file->Save = 1, step = 1;
      else if (step == 1 && !file->CommandBusy && (file->CommandDone || file->Error)) {
        ++saves;
        file->Save = 0;
        file->ErrorReset = 1;
        step = 2;
      } else if (step == 2) {
        file->ErrorReset = 0;
        step = 0;
      }
      std::this_thread::yield();
    }
  });

  auto callUntil = [&](const std::function<bool()>& ready) {
    for (long spin = 0; spin < 2000000; ++spin) {
      entry(&fb);
      if (ready()) return true;
      std::this_thread::yield();
    }
    return false;
  };
  // Sets a command BOOL and calls the screen until the command has ended.
  int errors = 0;
  auto command = [&](BOOL& trigger) {
    trigger = 1;
    const bool ended = callUntil([&] {
      return !trigger && (ui->Status == ksRECIPE_UI_STATUS_IDLE || ui->Status == ksRECIPE_UI_STATUS_ERROR);
    });
    errors += ui->Status == ksRECIPE_UI_STATUS_ERROR;
    if (ui->Status == ksRECIPE_UI_STATUS_ERROR) {
      fb.ErrorReset = 1;
      entry(&fb);
      fb.ErrorReset = 0;
    }
    return ended;
  };

  ASSERT_TRUE(callUntil([&] { return fb.Active != 0; }));
  constexpr int kFiles = 12;
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(ui->New.FileName, sizeof ui->New.FileName, "t%02d", i);
    // The recipe block's own save may hold the core: try again until the file is there.
    for (int attempt = 0; attempt < 500 && readFile((std::string(ui->New.FileName) + ".csv").c_str()) == "<missing>";
         ++attempt)
      ASSERT_TRUE(command(ui->New.Create));
    ui->Recipe.List.SelectedIndex = static_cast<UINT>(i % 10);
    ui->Recipe.List.StepDown = 1;
  }
  ASSERT_TRUE(command(ui->Recipe.Refresh));
  ASSERT_TRUE(callUntil([&] { return ui->Recipe.List.MaxSelection == 9; }))
      << ui->Recipe.List.MaxSelection << " errors " << errors << " status " << fb.StatusID;
  for (UINT row = 0; row < 10; ++row) {
    ui->Recipe.List.SelectedIndex = row;
    entry(&fb);
  }
  ui->Recipe.List.SelectedIndex = 0;
  std::snprintf(ui->Recipe.NewFileName, sizeof ui->Recipe.NewFileName, "tz");
  ASSERT_TRUE(command(ui->Recipe.Rename));
  ui->Recipe.List.SelectedIndex = 0;
  ASSERT_TRUE(command(ui->Recipe.Delete));

  fb.Enable = 0;
  ASSERT_TRUE(callUntil([&] { return fb.Internal[0] == 0 && fb.Internal[1] == 0; }));
  for (long spin = 0; spin < 20000000 && saves.load() == 0; ++spin) std::this_thread::yield();
  done = true;
  recipeTask.join();
  EXPECT_TRUE(zr_com_wait_idle(10000));
  zr_com_set_threaded(FALSE);
  cycle(2);

  EXPECT_GT(saves.load(), 0);
  EXPECT_EQ(readFile("t00.csv"), "<missing>");
  EXPECT_NE(readFile("tz.csv"), "<missing>");
  EXPECT_EQ(readFile("t01.csv"), "<missing>") << "deleted";
  EXPECT_EQ(libraryReferences(), before);
}

}  // namespace
}  // namespace recipeblocks
