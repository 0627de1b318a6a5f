// Asynchronous operations: an idle-time process runs its work in the background and
// its status ends the record (a refused post fails it), and a relay passes the inner
// operation's end on once when polled, giving back the library reference it took.
#include "kest/KsRecipe/AsyncOperation.hpp"
#include "kest/Library.hpp"
#include "recipe_fixture.hpp"

namespace recipetest {
namespace {

using Result = Internal::AsyncResultImpl;

struct Work : IdleTimeProcessBase {
  kest::Status answer = 0;
  int runs = 0;
  kest::Status onIdle() override { return ++runs, answer; }
};

int32_t libraryReferences() {
  kest::ILibraryService* library = kest::KsLibrary::getHandle();
  library->acquire();
  return library->release();
}

TEST(AsyncOperation, IdleTimeWorkEndsTheRecordWithItsStatus) {
  resetPlatform();
  struct Case { int32_t answer; bool refuse; Result::State state; int32_t status; };
  const Case cases[] = {{0, false, Result::Completed, 0},
                        {static_cast<int32_t>(0xC0928002u), false, Result::Failed, static_cast<int32_t>(0xC0928002u)},
                        {0, true, Result::Failed, ZR_COM_ERR_REFUSED}};
  for (const Case& c : cases) {
    Work work;
    work.answer = c.answer;
    Result r;
    if (c.refuse) zr_fault_arm("com.enqueue", 1);
    work.start(&r);
    zr_com_pump_all(10);
    EXPECT_EQ(r.state(), c.state);
    EXPECT_EQ(static_cast<int32_t>(r.status()), c.status);
    EXPECT_EQ(work.runs, c.refuse ? 0 : 1);
  }
}

TEST(AsyncOperation, ARelayPassesTheEndOnOnceAndGivesItsReferenceBack) {
  resetPlatform();
  ASSERT_EQ(kest::KsLibrary::init(1, "KsRecipeTest"), 0);
  const int32_t before = libraryReferences();
  Work inner;
  inner.answer = static_cast<int32_t>(0x80928007u);  // a warning: negative, so it fails the record
  RelayAsyncOperation relay(&inner);
  Result caller;
  kest::KsLibrary::incrementReferenceCount();  // the caller's own, given back by its record
  relay.start(&caller);
  EXPECT_EQ(caller.state(), Result::Running);
  relay.update();
  EXPECT_EQ(caller.state(), Result::Running);  // nothing yet
  zr_com_pump_all(10);
  relay.update();
  EXPECT_EQ(caller.state(), Result::Failed);
  EXPECT_EQ(static_cast<uint32_t>(caller.status()), 0x80928007u);
  caller.setIdle();
  relay.update();  // once only
  EXPECT_EQ(caller.state(), Result::Idle);
  EXPECT_EQ(libraryReferences(), before);
  kest::KsLibrary::exit(1);
}

}  // namespace
}  // namespace recipetest
