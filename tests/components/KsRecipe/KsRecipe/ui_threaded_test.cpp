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

  // Calls the screen until `ready`: a state the other threads bring about in their own
  // time, so no count of calls bounds it (the test's timeout ends a hang).
  auto callUntil = [&](const std::function<bool()>& ready) {
    for (;;) {
      entry(&fb);
      if (ready()) return true;
      std::this_thread::yield();
    }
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
  // The recipe block's own save may hold the core, and a command then ends in an error:
  // `prepare` and the command again until its effect is there.
  auto commandUntil = [&](BOOL& trigger, const std::function<void()>& prepare, const std::function<bool()>& done) {
    while (!done()) {
      prepare();
      if (!command(trigger)) return false;
    }
    return true;
  };
  auto missing = [&](const std::string& name) { return readFile(name.c_str()) == "<missing>"; };

  ASSERT_TRUE(callUntil([&] { return fb.Active != 0; }));
  constexpr int kFiles = 12;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%02d", i);
    ASSERT_TRUE(commandUntil(
        ui->New.Create, [&] { std::snprintf(ui->New.FileName, sizeof ui->New.FileName, "%s", name); },
        [&] { return !missing(std::string(name) + ".csv"); }));
    ui->Recipe.List.SelectedIndex = static_cast<UINT>(i % 10);
    ui->Recipe.List.StepDown = 1;
  }
  // A refresh that the save refused leaves the old list: refresh until all twelve are in it.
  ASSERT_TRUE(commandUntil(ui->Recipe.Refresh, [] {}, [&] { return ui->Recipe.List.MaxSelection == 9; }))
      << ui->Recipe.List.MaxSelection << " errors " << errors << " status " << fb.StatusID;
  for (UINT row = 0; row < 10; ++row) {
    ui->Recipe.List.SelectedIndex = row;
    entry(&fb);
  }
  ASSERT_TRUE(commandUntil(
      ui->Recipe.Rename,
      [&] {
        ui->Recipe.List.SelectedIndex = 0;
        std::snprintf(ui->Recipe.NewFileName, sizeof ui->Recipe.NewFileName, "tz");
      },
      [&] { return !missing("tz.csv"); }));
  ASSERT_TRUE(commandUntil(
      ui->Recipe.Delete, [&] { ui->Recipe.List.SelectedIndex = 0; }, [&] { return missing("t01.csv"); }));

  fb.Enable = 0;
  ASSERT_TRUE(callUntil([&] { return fb.Internal[0] == 0 && fb.Internal[1] == 0; }));
  while (saves.load() == 0) std::this_thread::yield();  // the recipe task's first save ends
  done = true;
  recipeTask.join();
  EXPECT_TRUE(zr_com_wait_idle(60000));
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
