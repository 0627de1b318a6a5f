// The user store binding with the background context on its own thread: user jobs
// posted from one thread, role jobs from another, and the change hook fired by another
// party from a third. No job slot may be lost and every result must be answered once.
#include <atomic>
#include <thread>
#include "user_fixture.hpp"
#include "zr/sim/user.h"

using namespace kest::User;

namespace {

class Threaded : public usertest::UserCore {
 protected:
  void TearDown() override {
    zr_com_wait_idle(60000);
    zr_com_set_threaded(FALSE);
    UrsUserFactory::setCallback(nullptr);
    UserCore::TearDown();
  }
};

struct CountingReload : kest::IFunction {
  std::atomic<int> runs{0};
  int32_t execute() override { return ++runs; }
};

TEST_F(Threaded, JobsFromTwoThreadsAndTheHookFromAThird) {
  constexpr int kJobs = 40;
  ASSERT_EQ(zr_user_seed_user("bob", "Pw123"), 0);
  LockPointer<UrsUser> bob(new UrsUser(Tavik::Pointer<kest::IService>(), "bob", {}));
  CountingReload reload;
  UrsUserFactory::setCallback(&reload);
  std::vector<usertest::Result> checks(kJobs), roles(kJobs);
  zr_com_set_threaded(TRUE);

  std::thread users([&] {
    for (int i = 0; i < kJobs; ++i) bob->checkPassword(i % 2 ? "Pw123" : "nope", &checks[i]);
  });
  std::thread makers([&] {
    for (int i = 0; i < kJobs; ++i)
      factory_->createRole({}, "Role" + std::to_string(i), i, false, {}, nullptr, &roles[i]);
  });
  std::thread other([&] {
    for (int i = 0; i < kJobs; ++i) zr_user_external_create_user(("ext" + std::to_string(i)).c_str());
  });
  users.join();
  makers.join();
  other.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));

  for (int i = 0; i < kJobs; ++i) {
    EXPECT_EQ(checks[i].ends, 1) << i;
    EXPECT_EQ(checks[i].state, i % 2 ? 1 : 2) << i;
    EXPECT_EQ(roles[i].ends, 1) << i;
    EXPECT_EQ(roles[i].state, 1) << i;
  }
  EXPECT_EQ(zr_user_role_count(), static_cast<uint32_t>(kJobs));
  EXPECT_EQ(UrsUser::userPool().busyCount(), 0u);
  EXPECT_EQ(UrsUserFactory::rolePool().busyCount(), 0u);
  // A change by another party while the library's own store call runs is not told
  // apart from the library's own; once the library is idle, the next one is noticed.
  int before = reload.runs.load();
  EXPECT_LE(before, kJobs);
  std::thread last([] { zr_user_external_create_user("late"); });
  last.join();
  EXPECT_EQ(reload.runs.load(), before + 1);
}

}  // namespace
