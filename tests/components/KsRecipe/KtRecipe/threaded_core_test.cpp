// Two recipe cores of one registry tree save, load and preview while the background
// and event contexts run on their own threads and the registering block confirms its
// saves from a thread of its own: every request ends, and every library reference the
// engine takes for its jobs comes back (the sanitizer build checks the rest).
#include <atomic>
#include <thread>
#include "core_fixture.hpp"
#include "kest/Library.hpp"

namespace recipetest {
namespace {

int32_t libraryReferences() {
  kest::ILibraryService* library = kest::KsLibrary::getHandle();
  library->acquire();
  return library->release();
}

// Confirms the block's pending save over and over until it goes out of scope.
struct Confirmer {
  explicit Confirmer(kest::IParameterService* service)
      : thread([this, service] {
          while (running.load()) {
            service->confirmSave();
            std::this_thread::yield();
          }
        }) {}
  ~Confirmer() {
    running = false;
    thread.join();
  }
  std::atomic<bool> running{true};
  std::thread thread;
};

using ThreadedCores = CoreFixture;

TEST_F(ThreadedCores, SavesLoadsAndPreviewsOfTwoCoresWithConfirmationsFromAnotherThread) {
  ASSERT_EQ(kest::KsLibrary::init(1, "KsRecipeTest"), 0);
  const int32_t before = libraryReferences();
  TestInfo secondInfo;
  CsvRecipeCore* second = &secondCore(secondInfo);
  block_.confirms = true;
  core();

  int finished = 0;
  {
    Confirmer confirmer(service_);
    zr_com_set_threaded(TRUE);
    for (int round = 0; round < 20; ++round) {
      Result save, load, preview, otherSave;
      HeaderInfo header;
      for (int i = 0; i < 4; ++i) kest::KsLibrary::incrementReferenceCount();  // as the blocks do for a command
      ASSERT_EQ(core().writeAsync(&save, "a"), 0);
      ASSERT_EQ(second->readAsync(&load, "a", ReadScope::WholeRecipe), 0);
      ASSERT_EQ(core().previewAsync(&preview, "a.csv", header), 0);
      bool started = false;
      auto done = [&] { return save.isFinished() && load.isFinished() && preview.isFinished() && otherSave.isFinished(); };
      for (long spin = 0; spin < 50000000 && !done(); ++spin) {
        core().cyclic("");
        second->cyclic("");
        if (!started && load.isFinished()) started = second->writeAsync(&otherSave, "b") == 0;
        std::this_thread::yield();
      }
      ASSERT_TRUE(done()) << round;
      while (core().busy() || second->busy()) {
        core().cyclic("");
        second->cyclic("");
      }
      finished += save.state() == Result::Completed;
      ASSERT_TRUE(zr_com_wait_idle(60000));
  }
  zr_com_set_threaded(FALSE);
  }
  EXPECT_GT(finished, 0);
  EXPECT_EQ(libraryReferences(), before);

  dropCore();
  kest::KsLibrary::exit(1);
}

}  // namespace
}  // namespace recipetest
