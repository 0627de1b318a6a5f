// The login service of a login block over the user manager: the lock-out scenario with
// its audit events and the alarm "UserLocked", the automatic logout, the re-login of
// the logged-in user, unknown names reported as wrong passwords, a service destroyed
// with its check in flight, lock events and the pending password change.
#include <functional>
#include "kest/ComLookup.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/user/LoginService.hpp"
#include "manager_fixture.hpp"
#include "kest/user/UserEvent.hpp"
#include "zr/sim/alarm.h"
#include "zr/sim/com.h"

using namespace kest::User;
using usertest::code;
using usertest::Result;

namespace {

// Puts a LoginService on top of the user manager, registered in a registry Line1 under the main
// one; its failed logins are reported with that name. A test calls startLogin first, then login or
// the service itself. Outcomes arrive in the background, so they are read after pump().
class LoginTest : public usertest::ManagerCore {
 protected:
  void SetUp() override {
    ManagerCore::SetUp();
    line_ = makeRegistry("Line1", true);
  }
  // The service goes first, since it was given the manager that ManagerCore::TearDown deletes. A
  // test may call this by hand, followed by SetUp, to begin again from a fresh state.
  void TearDown() override {
    dropService();
    line_.reset();
    ManagerCore::TearDown();
  }
  // The manager, then a login service registered in "Line1".
  void startLogin(const char* rules = usertest::kScenarioRules, const char* autoLogout = "0") {
    start(rules);
    // Loaded before makeService, so AutoLogout is in the configuration when the service is
    // constructed and registered. start() has to run earlier still, because it makes the manager
    // the service is given.
    ASSERT_EQ(zr_config_load_text((std::string("[Line1/Login]\nAutoLogout : DINT = ") + autoLogout + "\n").c_str()),
              0);
    makeService();
  }
  void makeService() {
    service_ = new LoginService(Tavik::Pointer<kest::IUserManagerService>(manager_));
    service_->acquire();
    ASSERT_GE(line_->registerService(Tavik::Pointer<kest::IService>(service_), nullptr), 0);
  }
  void dropService() {
    // Repeated calls do nothing, as service_ is cleared at the end; TearDown relies on that after
    // tests that dropped the service themselves.
    if (service_ == nullptr) return;
    line_->unregisterService(Tavik::Pointer<kest::IService>(service_));
    service_->release();
    service_->remove();
    service_ = nullptr;
  }
  // Logs in through the service and pumps until the outcome is there. The outcome goes into the
  // local r, so the pump has to come before the return. A login must report its end once, whether
  // it succeeds or is refused.
  int32_t login(const char* name, const char* password) {
    Result r;
    service_->loginUser(name, password, &r);
    pump();
    EXPECT_EQ(r.ends, 1) << name;
    return r.status;
  }
  // root logs in at the manager (changing the password it must change) and locks op.
  void lockOpAsRoot() {
    // Goes to the manager directly, so the service under test keeps op as its user until the lock
    // event reaches it. Root's session is left open, which is why one session remains afterwards.
    Result rootLogin;
    uint32_t root = 0;
    manager_->loginUser("root", "Root1", &root, &rootLogin);
    pump();
    ASSERT_EQ(manager_->changePassword(root, "Root22"), 0);
    EXPECT_EQ(manager_->lockUser(root, "op"), 0);
    pump();
  }
  std::vector<zr_alarm_call> alarmCalls() {
    std::vector<zr_alarm_call> out(zr_alarm_basic_count());
    for (uint32_t i = 0; i < out.size(); ++i) zr_alarm_basic_get(i, &out[i]);
    return out;
  }

  Tavik::Pointer<kest::IRegistry> line_;
  LoginService* service_ = nullptr;
};

TEST_F(LoginTest, LockOutUnlockAndAutomaticLogoutScenario) {
  ASSERT_TRUE(zr_alarm_basic_register(TRUE));
  startLogin(usertest::kScenarioRules, "600");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(login("op", "bad"), code(0xC0926000u)) << i;
  auto failed = recorder_->where("act", "11");
  ASSERT_EQ(failed.size(), 3u);
  for (auto& e : failed) {
    EXPECT_EQ(e.keys(), (std::vector<std::string>{"desc", "op", "map", "usr", "act"}));
    EXPECT_EQ(e["desc"], "Failed Login (Password)");
    EXPECT_EQ(e["op"], "op");
    EXPECT_EQ(e["usr"], "");
    EXPECT_EQ(e["map"], "Line1");
  }
  // Three failures reach the limit of 3 but do not lock yet. The next attempt finds the count at
  // the limit and locks the record, although its password is the right one.
  EXPECT_EQ(account("op").loginFails(), 3u);
  EXPECT_FALSE(account("op").recordLocked());

  const uint32_t calls = zr_user_calls("ZrUserAuthenticatePassword");
  EXPECT_EQ(login("op", "abc12"), code(0xC0926008u));
  EXPECT_EQ(zr_user_calls("ZrUserAuthenticatePassword"), calls) << "no store call";
  auto locked = recorder_->where("act", "8");
  ASSERT_EQ(locked.size(), 1u);
  EXPECT_EQ(locked[0]["op"], "");
  EXPECT_EQ(locked[0]["usr"], "op");
  EXPECT_EQ(locked[0]["map"], "") << "sent by the manager";
  int sets = 0, resets = 0;
  for (auto& c : alarmCalls()) {
    sets += c.kind == ZR_ALARM_SET;
    resets += c.kind == ZR_ALARM_RESET;
    if (c.kind == ZR_ALARM_SET) {
      EXPECT_EQ(c.number, 0u);
    }
  }
  EXPECT_EQ(sets, 1) << "raised once";
  EXPECT_EQ(resets, 1) << "as a discrete alarm";

  EXPECT_EQ(login("root", "Root1"), 0);
  // The refused fourth attempt used up a handle too: 4661 to 4663 went to the wrong passwords,
  // 4664 to the refusal and 4665 to root.
  EXPECT_EQ(service_->actUserHandle(), 4665u) << "op's attempts took 4661-4664";
  EXPECT_EQ(manager_->unlockUser(4665, "op"), 0);
  pump();
  ASSERT_EQ(recorder_->where("act", "7").size(), 1u);
  EXPECT_EQ(recorder_->where("act", "7")[0]["op"], "root");
  EXPECT_EQ(login("op", "abc12"), 0);
  EXPECT_EQ(service_->actUserHandle(), 4666u);
  EXPECT_EQ(account("op").loginFails(), 0u);
  EXPECT_EQ(recorder_->where("act", "2").size(), 1u) << "root was logged out first";
  EXPECT_EQ(service_->actUserLevel(), 10);
  EXPECT_STREQ(service_->actUser(), "op");
  EXPECT_TRUE(service_->hasRole("Operators"));
  EXPECT_EQ(service_->actUserRight(0), kest::IUserManagerService::RIGHT_VIEW);

  EXPECT_TRUE(service_->cyclic(false)) << "the login changed the outputs";
  // The 600 s are 600000 ms. After 599999 ms the user is still in, and the 1 ms left reads as 1 in
  // remainingTime, not as 0; the next millisecond logs out.
  zr_clock_advance_us(599999u * 1000u);
  EXPECT_FALSE(service_->cyclic(false));
  EXPECT_EQ(service_->remainingTime(), 1);
  zr_clock_advance_us(1000u);
  EXPECT_TRUE(service_->cyclic(false));
  EXPECT_FALSE(service_->cyclic(false)) << "once";
  EXPECT_STREQ(service_->actUser(), "");
  pump();
  auto autoOut = recorder_->where("act", "3");
  ASSERT_EQ(autoOut.size(), 1u);
  EXPECT_EQ(autoOut[0]["op"], "op");
  EXPECT_EQ(manager_->sessionCount(), 0u);
}

TEST_F(LoginTest, ActivityRestartsTheAutomaticLogoutAndZeroSwitchesItOff) {
  struct Case {
    const char* autoLogout;
    bool activityAt300;
    uint32_t at;
    bool loggedOut;
  } cases[] = {{"600", false, 600, true}, {"600", true, 600, false}, {"600", true, 900, true},
               {"0", false, 100000, false}};
  for (auto& c : cases) {
    // gtest has already called SetUp once, so a round first clears the state before it; the
    // regular TearDown after the test clears the last round.
    TearDown();
    SetUp();
    startLogin(usertest::kScenarioRules, c.autoLogout);
    ASSERT_EQ(login("op", "abc12"), 0);
    service_->cyclic(false);
    zr_clock_advance_us(300000u * 1000u);
    service_->cyclic(c.activityAt300);
    // The times in the table run from the login, and 300 s have passed. Activity at 300 restarts
    // the 600 s, so the user is still in at 600 and out at 900. The last row steps 99700 s, or
    // 99700000000 us, which needs the 64-bit cast.
    zr_clock_advance_us(uint64_t(c.at - 300) * 1000000u);
    service_->cyclic(false);
    EXPECT_EQ(service_->actUser()[0] == '\0', c.loggedOut) << c.autoLogout << " " << c.at;
    if (std::string(c.autoLogout) == "0") {
      EXPECT_EQ(service_->remainingTime(), 0);
    }
  }
}

TEST_F(LoginTest, ReLoginOfTheLoggedInUserChecksThePassword) {
  startLogin();
  ASSERT_EQ(login("op", "abc12"), 0);
  const uint32_t handle = service_->actUserHandle();
  // op is already in, so a wrong password must not cost the running session, though it counts as a
  // failure; the right one then sets the count back to 0.
  EXPECT_EQ(login("op", "wrong"), code(0xC0926000u));
  EXPECT_STREQ(service_->actUser(), "op") << "the session stays";
  EXPECT_EQ(service_->actUserHandle(), handle);
  EXPECT_EQ(account("op").loginFails(), 1u) << "counted as usual";
  EXPECT_EQ(login("op", "abc12"), 0);
  EXPECT_EQ(manager_->sessionCount(), 1u) << "no second session";
  EXPECT_EQ(account("op").loginFails(), 0u);
}

TEST_F(LoginTest, AnUnknownNameReadsAsAWrongPasswordAfterItsAuditEvent) {
  startLogin();
  // The status is the one of a wrong password, so the caller cannot tell that the name does not
  // exist. The audit event can: act 10 with the name in usr, in place of act 11.
  EXPECT_EQ(login("ghost", "abc12"), code(0xC0926000u));
  auto name = recorder_->where("act", "10");
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(name[0]["desc"], "Failed Login (Name)");
  EXPECT_EQ(name[0]["op"], "");
  EXPECT_EQ(name[0]["usr"], "ghost");
  EXPECT_TRUE(recorder_->where("act", "11").empty());
}

TEST_F(LoginTest, ADestroyedServiceLetsItsCheckGo) {
  startLogin();
  Result r;
  // Without a pump the check is still in flight when the service goes. The abort is reported
  // within dropService; the background outcome that follows must not reach r again, yet it still
  // settles the account and the session.
  service_->loginUser("op", "abc12", &r);
  EXPECT_TRUE(service_->busy());
  dropService();
  EXPECT_EQ(r.state, 3) << "the caller hears the end: aborted";
  pump();
  EXPECT_EQ(r.ends, 1) << "and nothing after it";
  EXPECT_EQ(account("op").firstLogin() != 0, true) << "the outcome updated the account";
  EXPECT_EQ(manager_->sessionCount(), 0u) << "the session it opened is logged out";

  makeService();
  service_->loginUser("op", "wrong", &r);
  dropService();
  pump();
  EXPECT_EQ(account("op").loginFails(), 1u);
  EXPECT_EQ(manager_->sessionCount(), 0u);
}

// A second login while one is in flight: the first caller hears that its login
// aborted, the second gets the outcome.
TEST_F(LoginTest, ALoginInFlightLetGoByTheNextReportsItsAbort) {
  startLogin();
  Result first, second;
  service_->loginUser("op", "abc12", &first);
  service_->loginUser("root", "Root1", &second);
  EXPECT_EQ(first.state, 3);
  pump();
  EXPECT_EQ(first.ends, 1);
  EXPECT_EQ(second.ends, 1);
  EXPECT_STREQ(service_->actUser(), "root");
}

TEST_F(LoginTest, WithoutAUserManagerLoginsAndPasswordChangesAreRefused) {
  startLogin();
  dropService();
  service_ = new LoginService(Tavik::Pointer<kest::IUserManagerService>());
  service_->acquire();
  ASSERT_GE(line_->registerService(Tavik::Pointer<kest::IService>(service_), nullptr), 0);
  // Cleared after the setup, so the two checks at the end see just what the calls below leave
  // behind.
  recorder_->clear();
  zr_diag_clear();
  Result r;
  EXPECT_EQ(service_->loginUser("op", "abc12", &r), code(0xC09003E8u));
  pump();
  EXPECT_EQ(r.ends, 1);
  EXPECT_EQ(r.state, 2);
  EXPECT_EQ(r.status, code(0xC09003E8u));
  EXPECT_EQ(service_->changePassword("xyz99"), code(0xC09003E8u));
  EXPECT_EQ(service_->logoutUser(), code(0xC092600Du)) << "nobody is logged in";
  service_->cyclic(false);
  EXPECT_EQ(service_->actUserLevel(), 0);
  EXPECT_EQ(zr_diag_count(), 0u) << "nothing logged";
  EXPECT_TRUE(recorder_->records().empty()) << "no user event";
  dropService();
}

TEST_F(LoginTest, LockEventsLogTheUserOutAndOtherLoginsLogOutFirst) {
  startLogin("LoginAttempts : UDINT = 3\nPasswordAlpha : BOOL = TRUE\n");
  ASSERT_EQ(login("op", "abc12"), 0);
  ASSERT_EQ(manager_->logoutUser(0), code(0xC092600Du));
  lockOpAsRoot();
  EXPECT_STREQ(service_->actUser(), "") << "event 6 logged op out";
  EXPECT_EQ(recorder_->where("act", "2").size(), 1u);
  EXPECT_EQ(service_->logoutUser(), code(0xC092600Du));
  pump();
  EXPECT_EQ(recorder_->where("act", "2").size(), 1u) << "nothing sent";
}

TEST_F(LoginTest, AServiceLetGoByTheLastHolderOnItsLogoutEventIsNotTouchedAgain) {
  startLogin("LoginAttempts : UDINT = 3\nPasswordAlpha : BOOL = TRUE\n");
  ASSERT_EQ(login("op", "abc12"), 0);
  // A holder that lets the service go when it learns of the logout, in the delivery.
  struct LastHolder : kest::IEventSubscriber {
    std::function<void()> drop;
    void executeEvent(kest::Event& e) override {
      if (!e.isOfType(UserEvent::kType) || static_cast<UserEvent&>(e).action() != UserEvent::LOGGED_OUT) return;
      if (drop) drop();
      drop = nullptr;
    }
  } holder;
  holder.drop = [this] { dropService(); };
  auto events = kest::Internal::findComService<kest::IEventService>("kest.Com.Event");
  ASSERT_TRUE(events);
  events->subscribe(&holder);
  // Delivers events inside the call that posts them, so dropService runs while the service is
  // still in the middle of its own logout; after posting the event it must not use its members
  // again.
  zr_com_set_deliver_at_post(1);
  lockOpAsRoot();
  zr_com_set_deliver_at_post(0);
  // holder is a local object, so it has to be unsubscribed before the test returns.
  events->unsubscribe(&holder);
  EXPECT_EQ(service_, nullptr) << "the lock event logged op out and the holder let the service go";
  EXPECT_EQ(manager_->sessionCount(), 1u) << "only root's session is left";
}

TEST_F(LoginTest, APendingPasswordChangeHidesLevelAndRights) {
  startLogin("PasswordChangeReq : BOOL = TRUE\nPasswordAlpha : BOOL = TRUE\n");
  // A warning and not a failure: op is logged in, but until the password is changed the level
  // reads -1 and the 20 rights asked for read 1. The change brings level 10 and the view right
  // back without a new login.
  EXPECT_EQ(login("op", "abc12"), code(0x80926012u));
  EXPECT_EQ(service_->actUserLevel(), -1);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(service_->actUserRight(i), 1u) << i;
  EXPECT_EQ(login("op", "abc12"), code(0x80926012u)) << "the re-login keeps the warning";
  EXPECT_EQ(service_->changePassword("xyz34"), 0);
  EXPECT_EQ(service_->actUserLevel(), 10);
  EXPECT_EQ(service_->actUserRight(0), kest::IUserManagerService::RIGHT_VIEW);
}

// A caller that goes while its login is in flight (a disabled login block) makes the
// service forget its result first: the outcome still logs the user in, and reaches the
// forgotten result no more.
TEST_F(LoginTest, AForgottenCallerGetsNoOutcome) {
  startLogin();
  Result gone;
  service_->loginUser("op", "abc12", &gone);
  // Has to come before the pump, which would otherwise deliver the outcome into gone.
  service_->forgetCaller(&gone);
  pump();
  EXPECT_EQ(gone.ends, 0);
  EXPECT_STREQ(service_->actUser(), "op");
  Result other;
  service_->forgetCaller(&other);  // another caller's result: nothing to forget
  EXPECT_EQ(login("op", "abc12"), 0);
}

}  // namespace
