// Logins and a signature with the background and the event delivery on host threads:
// two login services in two registries log two users in while a signature check is in
// flight and lock events arrive; each outcome reaches its own caller and session, and
// the login state is read whole from this thread meanwhile.
#include <atomic>
#include <deque>
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/user/LoginService.hpp"
#include "kest/user/Signature/Signature.hpp"
#include "manager_fixture.hpp"

using namespace kest::User;
using usertest::Result;

namespace {

// A result written by the background thread and read by the test.
class AtomicResult : public kest::IAsyncResult {
 public:
  bool started() override { return true; }
  bool completed() override { state.store(1); return true; }
  bool failed(int32_t s) override { status.store(s); state.store(2); return true; }
  bool aborted() override { state.store(3); return true; }
  std::atomic<int> state{0};
  std::atomic<int32_t> status{0};
};

class ThreadedLogin : public usertest::ManagerCore {
 protected:
  void TearDown() override {
    zr_com_wait_idle(60000);
    zr_com_set_threaded(FALSE);
    ManagerCore::TearDown();
  }
  // The results handed to the services: they outlive the test body, so that a check
  // failing before every outcome arrived leaves the background nothing dead to call.
  AtomicResult& result() { return results_.emplace_back(); }
  std::deque<AtomicResult> results_;
};


TEST_F(ThreadedLogin, EachOutcomeReachesItsOwnCallerAndSession) {
  ASSERT_EQ(zr_user_seed_user("op3", "abc12"), 0);
  start((std::string(usertest::kScenarioRules) + "SignAttempts : UDINT = 3\n").c_str());
  ASSERT_EQ(zr_config_load_text("[L1/ESign]\nUserLevel : DINT = 50\n"), 0);
  Result r;
  uint32_t root = 0;
  manager_->loginUser("root", "Root1", &root, &r);
  pump();
  ASSERT_EQ(r.state, 1);
  Tavik::Pointer<kest::IRegistry> l1 = makeRegistry("L1", false), l2 = makeRegistry("L2", false);
  Tavik::Pointer<kest::IUserManagerService> mgr(manager_);
  Tavik::Pointer<LoginService> s1(new LoginService(mgr)), s2(new LoginService(mgr));
  Tavik::Pointer<Signature> sign(new Signature(mgr));
  ASSERT_GE(l1->registerService(Tavik::Pointer<kest::IService>(s1.get()), nullptr), 0);
  ASSERT_GE(l2->registerService(Tavik::Pointer<kest::IService>(s2.get()), nullptr), 0);
  ASSERT_GE(l1->registerService(Tavik::Pointer<kest::IService>(sign.get()), nullptr), 0);
  ASSERT_EQ(sign->attachConfiguration("L1"), 0);
  pump();

  zr_com_set_threaded(TRUE);
  for (int round = 0; round < 20; ++round) {
    AtomicResult &a = result(), &b = result(), &c = result();
    sign->sign("root", "Root1", "", 1, &c);
    s1->loginUser("op", "abc12", &a);
    s2->loginUser("op2", "abc12", &b);
    EXPECT_EQ(manager_->lockUser(root, "op3"), 0);
    EXPECT_EQ(manager_->unlockUser(root, "op3"), 0);
    // Until all three outcomes are in, however long the background takes to run them.
    while (a.state.load() == 0 || b.state.load() == 0 || c.state.load() == 0) {
      std::string u1 = s1->actUser(), u2 = s2->actUser();
      ASSERT_TRUE(u1.empty() || u1 == "op") << u1;
      ASSERT_TRUE(u2.empty() || u2 == "op2") << u2;
      zr_com_wait_idle(1);
    }
    ASSERT_EQ(a.state.load(), 1) << std::hex << a.status.load();
    ASSERT_EQ(b.state.load(), 1) << std::hex << b.status.load();
    ASSERT_EQ(c.state.load(), 1) << std::hex << c.status.load();
    EXPECT_STREQ(s1->actUser(), "op");
    EXPECT_STREQ(s2->actUser(), "op2");
    EXPECT_NE(s1->actUserHandle(), s2->actUserHandle());
    EXPECT_EQ(sign->state(), 1);
    EXPECT_EQ(s1->logoutUser(), 0) << "its own session at the manager";
    EXPECT_EQ(s2->logoutUser(), 0);
  }
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(manager_->sessionCount(), 1u) << "root's only";
  sign->detachConfiguration();
  l1->unregisterService(Tavik::Pointer<kest::IService>(sign.get()));
  l1->unregisterService(Tavik::Pointer<kest::IService>(s1.get()));
  l2->unregisterService(Tavik::Pointer<kest::IService>(s2.get()));
}

}  // namespace
