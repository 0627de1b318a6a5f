// The user manager and its login check: every outstanding check confirms or removes
// only its own session, the refusals before the store is asked, the lock-out with its
// saturating count, the administrator rule over user and role edits, password rules,
// history and expiry, the administrator auto-unlock, and the account file's chains
// across clearing reloads.
#include <functional>
#include "kest/user/UserLog.hpp"
#include "manager_fixture.hpp"
#include "zr/sim/fault.h"

using namespace kest::User;
using usertest::code;
using usertest::Result;

namespace {

// Adds nothing to ManagerCore but a suite name. The tests share a pattern: start() seeds the store
// and makes the manager, calls are made with the handle of a session, pump() lets password checks
// and store edits finish, and then the results are read. In a Result, state 1 means completed, 2
// failed and 3 aborted.
class ManagerTest : public usertest::ManagerCore {};

uint32_t authCalls() { return zr_user_calls("ZrUserAuthenticatePassword"); }

TEST_F(ManagerTest, TwoChecksInFlightEachSettleTheirOwnSession) {
  start();
  Login wrong, right;
  manager_->loginUser("op", "bad12", &wrong.handle, &wrong.result);
  manager_->loginUser("op2", "abc12", &right.handle, &right.result);
  // A session is entered when loginUser is called, before the password is known to be right; the
  // outcome then confirms it or removes it.
  EXPECT_EQ(manager_->sessionCount(), 2u) << "both checks outstanding";
  pump();
  EXPECT_EQ(wrong.result.status, code(0xC0926000u));
  EXPECT_EQ(right.result.state, 1);
  EXPECT_EQ(account("op").loginFails(), 1u);
  EXPECT_EQ(account("op2").loginFails(), 0u);
  EXPECT_EQ(manager_->logoutUser(wrong.handle), code(0xC092600Du)) << "the wrong password's session is gone";
  EXPECT_EQ(manager_->logoutUser(right.handle), 0);

  // The same with the order of the outcomes reversed by the checks' order.
  manager_->loginUser("op2", "abc12", &right.handle, &right.result);
  // Now the success is reported before the failure, and the later removal must leave the session
  // that is already confirmed.
  manager_->loginUser("op", "bad12", &wrong.handle, &wrong.result);
  pump();
  EXPECT_EQ(right.result.state, 1);
  EXPECT_EQ(wrong.result.status, code(0xC0926000u));
  EXPECT_EQ(manager_->sessionCount(), 1u);
  EXPECT_EQ(manager_->logoutUser(right.handle), 0);
}

TEST_F(ManagerTest, CreationsInFlightEachNameTheirOwnCreator) {
  start("LoginAttempts : UDINT = 3\nPasswordAlpha : BOOL = FALSE\n");
  ASSERT_EQ(zr_user_seed_user("boss", "Boss1"), 0);
  ASSERT_EQ(zr_user_seed_assign("boss", "Admins"), 0);
  // boss was seeded after start(), so the manager has to read users and roles from the store again
  // before boss can log in.
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  uint32_t root = loggedIn("root", "Root1"), boss = loggedIn("boss", "Boss1");
  Result a, b;
  manager_->addUser(root, "amy", "amy12", "", "", {"Operators"}, &a);
  manager_->addUser(boss, "ben", "ben12", "", "", {"Operators"}, &b);
  recorder_->clear();
  pump();
  ASSERT_EQ(a.state, 1) << std::hex << a.status;
  ASSERT_EQ(b.state, 1) << std::hex << b.status;
  auto added = recorder_->where("act", "4");
  ASSERT_EQ(added.size(), 2u);
  for (auto& e : added) EXPECT_EQ(e["op"], e["usr"] == "amy" ? "root" : "boss") << e["usr"];
}

// Refusals made before the name is looked up: nothing counted, the store not asked.
TEST_F(ManagerTest, EmptyAndOverlongInputsAreRefusedFirst) {
  start();
  uint32_t root = loggedIn("root", "Root1");
  uint32_t op = loggedIn("op", "abc12");
  const std::string longName(129, 'n');
  const uint32_t calls = authCalls();
  // The 129 characters of longName are over the limit for names, passwords and roles. A row reads
  // its status right after the call and without a pump, as its Result is gone when the lambda
  // returns; the refusal therefore has to be reported within the call. The unknown name with an
  // empty password shows the order: the empty password is found first.
  struct Case {
    const char* what;
    std::function<int32_t()> run;
    uint32_t expected;
  } cases[] = {
      {"login empty", [&] { Result r; manager_->loginUser("op", "", nullptr, &r); return r.status; }, 0xC0926018u},
      {"login unknown empty", [&] { Result r; manager_->loginUser("nobody", "", nullptr, &r); return r.status; },
       0xC0926018u},
      {"try empty", [&] { Result r; manager_->tryLoginUser("op", "", &r); return r.status; }, 0xC0926018u},
      {"change empty", [&] { return manager_->changePassword(op, ""); }, 0xC0926018u},
      {"login long name", [&] { Result r; manager_->loginUser(longName, "abc12", nullptr, &r); return r.status; },
       0xC0926020u},
      {"login long password",
       [&] { Result r; manager_->loginUser("op", longName, nullptr, &r); return r.status; }, 0xC0926021u},
      {"try long name", [&] { Result r; manager_->tryLoginUser(longName, "abc12", &r); return r.status; },
       0xC0926020u},
      {"change long", [&] { return manager_->changePassword(op, longName); }, 0xC0926021u},
      {"add long name", [&] { Result r; manager_->addUser(root, longName, "abc12", "", "", {}, &r); return r.status; },
       0xC0926020u},
      {"add long password", [&] { Result r; manager_->addUser(root, "x", longName, "", "", {}, &r); return r.status; },
       0xC0926021u},
      {"add long role", [&] { Result r; manager_->addUser(root, "x", "abc12", "", "", {longName}, &r); return r.status; },
       0xC092601Fu},
      {"role long", [&] { Result r; manager_->addRole(root, longName, 1, false, {}, &r); return r.status; },
       0xC092601Fu},
      {"edit long name", [&] { return manager_->changeUserData(root, longName, "", "", "", {}); }, 0xC0926020u},
      {"edit long password", [&] { return manager_->changeUserData(root, "op", longName, "", "", {}); }, 0xC0926021u},
  };
  for (auto& c : cases) EXPECT_EQ(c.run(), code(c.expected)) << c.what;
  // Pumped before counting, so a check that was posted after all would show in the store's calls.
  pump();
  EXPECT_EQ(authCalls(), calls) << "the store was not asked";
  EXPECT_EQ(account("op").loginFails(), 0u);
  EXPECT_EQ(manager_->sessionCount(), 2u);
}

TEST_F(ManagerTest, ThreeFailuresThenTheFourthLocksWithoutAskingTheStore) {
  start();
  for (int i = 0; i < 3; ++i) {
    Login l;
    login(l, "op", "bad12");
    EXPECT_EQ(l.result.status, code(0xC0926000u)) << i;
  }
  // The limit of 3 is reached but the record is still open; the lock is set by the next login,
  // which is refused even with the right password.
  EXPECT_FALSE(account("op").isLocked());
  EXPECT_EQ(account("op").loginFails(), 3u);
  const uint32_t calls = authCalls();
  Login l;
  login(l, "op", "abc12");
  EXPECT_EQ(l.result.status, code(0xC0926008u));
  EXPECT_EQ(authCalls(), calls);
  EXPECT_TRUE(account("op").isLocked());
  EXPECT_EQ(manager_->sessionCount(), 0u);
  auto locked = recorder_->where("act", "8");
  ASSERT_EQ(locked.size(), 1u);
  EXPECT_EQ(locked[0]["op"], "");
  EXPECT_EQ(locked[0]["usr"], "op");
}

TEST_F(ManagerTest, ABurstOfChecksAsksTheStoreAtMostLoginAttemptsTimes) {
  start();
  ASSERT_EQ(manager_->maxFailedLogins(), 3u);
  const uint32_t calls = authCalls();
  Login burst[8];
  for (Login& l : burst) manager_->loginUser("op", "bad12", &l.handle, &l.result);
  // Checks in flight count towards the limit of 3 as if they had failed. Logins 0 to 2 take the
  // three places, and 3 to 7 are refused before the pump. If finished checks alone were counted,
  // more than three passwords could reach the store before the first failure was known.
  for (int i = 3; i < 8; ++i) EXPECT_EQ(burst[i].result.status, code(0xC0926008u)) << i << ": refused at once";
  pump();
  EXPECT_EQ(authCalls() - calls, 3u) << "three checks reached the store";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(burst[i].result.status, code(0xC0926000u)) << i;
  EXPECT_EQ(account("op").loginFails(), 3u);
  EXPECT_EQ(manager_->sessionCount(), 0u);
  Login next;
  login(next, "op", "abc12");
  EXPECT_EQ(next.result.status, code(0xC0926008u));
  EXPECT_TRUE(account("op").isLocked());
  EXPECT_EQ(authCalls() - calls, 3u);

}

TEST_F(ManagerTest, ADeliberateLockOfAnAdministratorLastsUntilItIsLifted) {
  // root and boss are both administrators of level 100, so EditSameLevel is needed for root to
  // lock boss.
  start("AdminUnlockTime : DINT = 60\nEditSameLevel : BOOL = TRUE\n");
  ASSERT_EQ(zr_user_seed_user("boss", "Boss1"), 0);
  ASSERT_EQ(zr_user_seed_assign("boss", "Admins"), 0);
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  const uint32_t root = loggedIn("root", "Root1");
  ASSERT_EQ(manager_->lockUser(root, "boss"), 0);
  advanceSeconds(100000);
  EXPECT_TRUE(account("boss").isLocked()) << "no automatic unlock";
  ASSERT_EQ(manager_->initUserRoles(false), 0);  // as after a restart
  advanceSeconds(100000);
  EXPECT_TRUE(account("boss").isLocked()) << "not after a reload either";
  ASSERT_EQ(manager_->unlockUser(loggedIn("root", "Root1"), "boss"), 0);
  EXPECT_FALSE(account("boss").isLocked());
  // Locks the record directly and not through lockUser. This is the kind of lock that
  // AdminUnlockTime lifts after 60 s, while the one set by root outlasted 100000 s twice.
  account("boss").lock();  // a lock-out of failed logins still unlocks itself
  advanceSeconds(60);
  EXPECT_FALSE(account("boss").isLocked());
}

// Without a section "Mgr" the manager still locks out after three failures, and over
// 255 failures the count stays at 255 (LoginAttempts 300 reads as 255).
TEST_F(ManagerTest, LockOutHoldsWithoutMgrAndPastTwoHundredFiftyFive) {
  // nullptr makes start() leave the section out, so the manager runs on its built-in rules: three
  // failures, a name of one character is enough, and a password of five letters is long enough but
  // lacks a digit.
  start(nullptr);
  EXPECT_EQ(manager_->maxFailedLogins(), 3u);
  EXPECT_TRUE(manager_->checkUserNameOk("a"));
  EXPECT_FALSE(manager_->checkUserNameOk(""));
  EXPECT_EQ(manager_->checkPasswordStrength("abcde"), kest::IUserManagerService::CRITERIA_ALPHA);
  for (int i = 0; i < 3; ++i) {
    Login l;
    login(l, "op", "bad12");
  }
  Login l;
  login(l, "op", "abc12");
  EXPECT_EQ(l.result.status, code(0xC0926008u));
}

TEST_F(ManagerTest, FailedLoginsSaturateAtTwoHundredFiftyFive) {
  start("LoginAttempts : UDINT = 300\nPasswordAlpha : BOOL = TRUE\n");
  // The 300 is cut to 255, the largest count that eight bits hold. One step more would wrap to 0
  // and open the account to another 255 attempts, so the count has to stop there.
  EXPECT_EQ(manager_->maxFailedLogins(), 255u);
  for (int i = 0; i < 255; ++i) {
    Login l;
    login(l, "op", "bad12");
    ASSERT_EQ(l.result.status, code(0xC0926000u)) << i;
  }
  EXPECT_EQ(account("op").loginFails(), 255u);
  Login l;
  login(l, "op", "abc12");
  EXPECT_EQ(l.result.status, code(0xC0926008u)) << "the count did not wrap to 0";
}

TEST_F(ManagerTest, RefusedChecksLeaveNoSession) {
  start("LoginAttempts : UDINT = 0\n");
  EXPECT_EQ(manager_->logoutUser(loggedIn("op", "abc12")), 0);
  pump();
  for (int i = 0; i < 5; ++i) {
    Login l;
    // Makes the post of the password check fail, and is armed anew in each turn. LoginAttempts 0
    // sets no limit, so the refusal is no lock-out. Five turns are as many as there can be
    // sessions: were one left behind each time, the login after the loop would be refused.
    zr_fault_arm("com.post", 1);
    login(l, "op", "abc12");
    EXPECT_EQ(l.result.state, 2) << i;
  }
  zr_fault_clear_all();
  EXPECT_EQ(manager_->sessionCount(), 0u);
  loggedIn("op", "abc12");
}

// A user whose password checks the test settles by hand.
class HeldUser : public IUser {
 public:
  explicit HeldUser(const char* name) : name_(name) {}
  bool isActive() const override { return true; }
  bool isAdmin() const override { return false; }
  int32_t userLevel() const override { return 1; }
  llvm::StringRef identifier() const override { return name_; }
  llvm::StringRef name() const override { return ""; }
  llvm::StringRef preferences() const override { return ""; }
  kest::IUserManagerService::UserRightEnum userRights(uint32_t) const override { return {}; }
  llvm::StringRef role(uint32_t) const override { return ""; }
  DataPair additionalData(uint32_t) const override { return {}; }
  bool isDefault() const override { return false; }
  // Keeps the result instead of answering, so the check stays in flight until the test calls
  // completed() or aborted() on it. The manager has to keep that result alive until then.
  void checkPassword(llvm::StringRef, kest::IAsyncResult* r) override { pending.push_back(r); }
  kest::Status changePassword(llvm::StringRef) override { return 0; }
  void getActPasswordKey(PasswordKey& k) const override { k = PasswordKey{}; }
  void getPasswordKey(llvm::StringRef, PasswordKey& k) const override { k = PasswordKey{}; }
  bool changePreferences(llvm::StringRef) override { return false; }
  bool changeName(llvm::StringRef) override { return false; }
  bool changeAdditionalData(uint32_t, const DataPair&) override { return false; }
  bool hasRole(const Role*) const override { return false; }
  void addRole(const LockPointer<Role>&) override {}
  bool removeRole(const LockPointer<Role>&) override { return false; }
  bool defineRoles(RoleList) override { return false; }
  void deactivate() override {}
  void remove() override {}
  // Counts but frees nothing at 0: the object is a member of HeldFactory and lives as long as the
  // factory does.
  int32_t acquire() override { return ++count_; }
  int32_t release() override { return --count_; }
  std::vector<kest::IAsyncResult*> pending;

 private:
  std::string name_;
  int32_t count_ = 1;
};

// A factory with one fixed user, handed to the manager through the callback during initialize. The
// create calls do nothing and leave their IAsyncResult without an end, so a test with this factory
// cannot wait for a creation.
class HeldFactory : public IUserFactory {
 public:
  kest::Status initialize(const Tavik::Pointer<kest::IService>&, IManagerCallback* callback) override {
    return callback->onUser(LockPointer<IUser>(&user));
  }
  void createUser(const Tavik::Pointer<kest::IService>&, llvm::StringRef, llvm::StringRef, llvm::StringRef,
                  llvm::StringRef, RoleList, llvm::ArrayRef<DataPair>, IManagerCallback*,
                  kest::IAsyncResult*) override {}
  void createRole(const Tavik::Pointer<kest::IService>&, llvm::StringRef, int32_t, bool, llvm::ArrayRef<Role::Right>,
                  IManagerCallback*, kest::IAsyncResult*) override {}
  kest::Status removeRole(const LockPointer<Role>&) override { return 0; }
  HeldUser user{"held"};
};

TEST_F(ManagerTest, AbortedChecksRemoveTheirSessionAndLeaveTheAccount) {
  HeldFactory held;
  // No failure limit: five checks of one user may be in flight.
  ASSERT_EQ(zr_config_load_text("[WardenMgmt/Mgr]\nLoginAttempts : UDINT = 0\n"), 0);
  // start() is not used here, as it would make a manager with the fixture's own factory. The steps
  // needed from it, the rules and an emptied account file, are done by hand before the manager is
  // constructed.
  ASSERT_GE(RemDataMgr::instance().initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  ASSERT_EQ(RemDataMgr::instance().clear(), 0);
  {
    Manager m(held, "WardenMgmt", "UsrMgmt.bin");
    m.acquire();
    Result r[6];
    uint32_t h[6] = {};
    for (int i = 0; i < 5; ++i) m.loginUser("held", "pw123", &h[i], &r[i]);
    ASSERT_EQ(held.user.pending.size(), 5u);
    // Five sessions are the limit, and checks still in flight use them up.
    m.loginUser("held", "pw123", &h[5], &r[5]);
    EXPECT_EQ(r[5].status, code(0xC092600Au)) << "five checks hold five entries";
    // An abort is neither success nor failure: the session goes, the caller hears state 3, and the
    // failure count stays 0.
    for (auto* p : held.user.pending) p->aborted();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r[i].state, 3) << i;
    EXPECT_EQ(m.sessionCount(), 0u) << "five abandoned logins no longer block every login";
    EXPECT_EQ(m.getAccount("held")->loginFails(), 0u);
    // The kept results have ended and must not be called again; after the clear, pending[0]
    // belongs to the new login.
    held.user.pending.clear();
    m.loginUser("held", "pw123", &h[0], &r[0]);
    ASSERT_EQ(held.user.pending.size(), 1u);
    held.user.pending[0]->completed();
    EXPECT_EQ(r[0].state, 1);
    EXPECT_EQ(m.logoutUser(h[0]), 0);
    m.release();
  }
  pump();
}

TEST_F(ManagerTest, HandlesStartAt4661AndSessionsAreLimitedToFive) {
  start();
  uint32_t handles[5];
  for (int i = 0; i < 5; ++i) handles[i] = loggedIn(i % 2 ? "op" : "op2", "abc12");
  EXPECT_EQ(handles[0], 4661u);
  EXPECT_EQ(handles[4], 4665u);
  Login sixth;
  login(sixth, "root", "Root1");
  EXPECT_EQ(sixth.result.status, code(0xC092600Au));
  EXPECT_EQ(manager_->logoutUser(handles[2]), 0);
  // The refused sixth login took no number, and the freed 4663 is not handed out again: after 4665
  // comes 4666. An old handle thus cannot name the session of somebody else.
  EXPECT_EQ(loggedIn("root", "Root1"), 4666u) << "handles are never reused";
  EXPECT_EQ(manager_->logoutUser(handles[2]), code(0xC092600Du));
}

TEST_F(ManagerTest, AdministratorRuleOverUserEdits) {
  start("EditSameLevel : BOOL = FALSE\nNoDelete : BOOL = FALSE\nPasswordAlpha : BOOL = FALSE\n");
  ASSERT_EQ(zr_user_seed_user("peer", "Peer1"), 0);
  ASSERT_EQ(zr_user_seed_assign("peer", "Admins"), 0);
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  uint32_t root = loggedIn("root", "Root1");
  uint32_t op = loggedIn("op", "abc12");
  // The calls run while the array is filled, top to bottom, and the loop below just compares. Both
  // sessions are open by then, which is why op, though below root, cannot be removed. root has
  // level 100, and with EditSameLevel off an equal level is refused as well: for the user peer,
  // for handing out Admins and for raising Operators to 100.
  struct Case {
    const char* what;
    int32_t got;
    uint32_t expected;
  } cases[] = {
      {"same level", manager_->lockUser(root, "peer"), 0xC0926005u},
      {"not an administrator", manager_->lockUser(op, "op2"), 0xC092600Bu},
      {"no session", manager_->lockUser(1, "op2"), 0xC0926004u},
      {"unknown user", manager_->lockUser(root, "nobody"), 0xC0926001u},
      {"logged-in user", manager_->removeUser(root, "op"), 0xC0926015u},
      {"unknown role", manager_->changeUserData(root, "op2", "", "", "", {"Nobody"}), 0xC0926006u},
      {"role of own level", manager_->changeUserData(root, "op2", "", "", "", {"Admins"}), 0xC0926005u},
      {"role level above own", manager_->changeRoleData(root, "Operators", 100, false, {}), 0xC0926005u},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, code(c.expected)) << c.what;
  EXPECT_FALSE(manager_->canEditUser(root, "peer"));
  EXPECT_TRUE(manager_->canEditUser(root, "op2"));
  EXPECT_EQ(manager_->removeUser(root, "op2"), 0);
  EXPECT_FALSE(manager_->getUser("op2")) << "deleted without NoDelete";
  // The manager forgets op2 at once, but the store is looked at after the pump, when the deletion
  // has run in the background.
  pump();
  EXPECT_FALSE(zr_user_exists("op2"));
}

TEST_F(ManagerTest, EditSameLevelAndNoDelete) {
  start("EditSameLevel : BOOL = TRUE\nNoDelete : BOOL = TRUE\n");
  ASSERT_EQ(zr_user_seed_user("peer", "Peer1"), 0);
  ASSERT_EQ(zr_user_seed_assign("peer", "Admins"), 0);
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  uint32_t root = loggedIn("root", "Root1");
  EXPECT_EQ(manager_->lockUser(root, "peer"), 0);
  EXPECT_EQ(manager_->changeUserData(root, "op2", "", "", "", {"Admins"}), 0);
  // With NoDelete the call still returns 0, but the user stays in the manager as inactive, and a
  // login gets the status of an unknown name, 0xC0926001.
  EXPECT_EQ(manager_->removeUser(root, "op"), 0);
  ASSERT_TRUE(manager_->getUser("op")) << "NoDelete only deactivates";
  EXPECT_FALSE(manager_->getUser("op")->isActive());
  Login l;
  login(l, "op", "abc12");
  EXPECT_EQ(l.result.status, code(0xC0926001u));
}

// Writes one letter per callback, so the order of the calls can be compared as a string. The
// values are copied within onUser, so the tests can read them after the query has ended.
struct Collect : kest::IUserManagerService::IUserQuery {
  void onStart() override { calls += "s"; }
  bool onUser(kest::IUserManagerService::IUserInfo& u, kest::IUserManagerService::IUserData& d) override {
    calls += "u";
    name = u.identifier().str();
    level = u.userLevel();
    expired = d.pwdExpired();
    return true;
  }
  void onEnd() override { calls += "e"; }
  std::string calls, name;
  int32_t level = 0;
  bool expired = false;
};

TEST_F(ManagerTest, UserInfoOfAnUnknownNameCallsOnlyOnEnd) {
  start();
  Collect c;
  EXPECT_EQ(manager_->getUserInfo("nobody", c), code(0xC0926001u));
  // No onStart comes before this onEnd, so a query must cope with an end alone and not rely in
  // onEnd on what its onStart sets up.
  EXPECT_EQ(c.calls, "e");
  Collect k;
  EXPECT_EQ(manager_->getUserInfo("op", k), 0);
  EXPECT_EQ(k.calls, "sue");
  EXPECT_EQ(k.level, 10);
}

TEST_F(ManagerTest, PasswordStrengthCases) {
  start("PasswordLength : UDINT = 5\nPasswordAlpha : BOOL = TRUE\nPasswordCase : BOOL = TRUE\n"
        "PasswordSpecial : BOOL = TRUE\n");
  using P = kest::IUserManagerService;
  // The criteria are tested in the order length, digit, case, special, and the first one not met
  // is returned: abcd1 lacks both a capital and a special character and reads as CASE. The Chinese
  // character has no case and makes up for the missing capital. In the last row the two bytes of a
  // cut-off sequence count as one character each, so the length is 2 + 3 = 5 and passes.
  struct Case {
    const char* password;
    P::PasswordCriteriaEnum expected;
  } cases[] = {
      {"abcd", P::CRITERIA_LENGTH},      {"abcde", P::CRITERIA_ALPHA},     {"abcd1", P::CRITERIA_CASE},
      {"abCd1", P::CRITERIA_SPECIAL},    {"abCd1!", P::CRITERIA_NONE},     {"\xC3\xA9" "bcd1!", P::CRITERIA_CASE},
      {"\xE4\xB8\xAD" "1!ab", P::CRITERIA_NONE}, {"\xE4\xB8" "1Ab", P::CRITERIA_NONE},
  };
  for (auto& c : cases) EXPECT_EQ(manager_->checkPasswordStrength(c.password), c.expected) << c.password;
  // Default rules ask for letters and digits but not for case or special characters, as abcd1
  // shows by passing.
  ManagerRules alphaOnly;
  alphaOnly.passwordLength = 5;
  EXPECT_EQ(checkPasswordStrength(alphaOnly, "abcde"), P::CRITERIA_ALPHA);
  EXPECT_EQ(checkPasswordStrength(alphaOnly, "abcd"), P::CRITERIA_LENGTH);
  EXPECT_EQ(checkPasswordStrength(alphaOnly, "abcd1"), P::CRITERIA_NONE);
}

// Byte runs that only look like UTF-8 (over-long forms, surrogates, values past
// U+10FFFF) are single bytes, so they cannot stand in for a letter the rules ask for.
TEST(PasswordStrength, MalformedSequencesAreBytesNotLetters) {
  using P = kest::IUserManagerService;
  ManagerRules caseOnly;
  // Length 0 and no digit rule leave case as the one thing that can fail. E0 81 81 would decode to
  // 0x41, a capital A, and satisfy the rule; as three single bytes it does not. The two
  // well-formed sequences at the end have no case and do stand in for the missing capital.
  caseOnly.passwordLength = 0;
  caseOnly.passwordAlpha = false;
  caseOnly.passwordCase = true;
  struct Case {
    const char* password;
    P::PasswordCriteriaEnum expected;
  } cases[] = {
      {"ab\xE0\x81\x81", P::CRITERIA_CASE},          // over-long 'A' in three bytes
      {"ab\xF0\x80\x81\x81", P::CRITERIA_CASE},      // over-long 'A' in four bytes
      {"ab\xED\xA0\x80", P::CRITERIA_CASE},          // surrogate U+D800
      {"ab\xF4\x90\x80\x80", P::CRITERIA_CASE},      // past U+10FFFF
      {"ab\xF0\x9F\x98\x80", P::CRITERIA_NONE},      // U+1F600
      {"ab\xE0\xA0\x80", P::CRITERIA_NONE},          // U+0800, the first three-byte value
  };
  for (auto& c : cases) EXPECT_EQ(checkPasswordStrength(caseOnly, c.password), c.expected) << c.password;
}

TEST_F(ManagerTest, PasswordChangeRequiredUntilChanged) {
  start("PasswordChangeReq : BOOL = TRUE\nPasswordAlpha : BOOL = TRUE\n");
  Login admin;
  login(admin, "root", "Root1");
  EXPECT_EQ(admin.result.status, code(0x80926012u)) << "a record never changed requires a change";
  uint32_t root = admin.handle;
  Result early;
  manager_->addUser(root, "newbie", "new12", "", "", {"Operators"}, &early);
  EXPECT_EQ(early.status, code(0xC0926009u));
  ASSERT_EQ(manager_->changePassword(root, "Root2"), 0);
  Result made;
  manager_->addUser(root, "newbie", "new12", "", "", {"Operators"}, &made);
  pump();
  ASSERT_EQ(made.state, 1) << std::hex << made.status;
  Login first;
  login(first, "newbie", "new12");
  EXPECT_EQ(first.result.status, code(0x80926012u));
  // newbie is no administrator either. The pending change is tested first, so its status comes
  // back and not 0xC092600B.
  EXPECT_EQ(manager_->lockUser(first.handle, "op"), code(0xC0926009u)) << "an administrator rule test sees it";
  EXPECT_EQ(manager_->changePassword(first.handle, "fresh1"), 0);
  EXPECT_EQ(manager_->logoutUser(first.handle), 0);
  Login second;
  login(second, "newbie", "fresh1");
  EXPECT_EQ(second.result.state, 1) << std::hex << second.result.status;
}

TEST_F(ManagerTest, PasswordHistoryAcrossAReload) {
  start("PasswordHistory : UDINT = 1\n");
  uint32_t op = loggedIn("op", "abc12");
  EXPECT_EQ(manager_->changePassword(op, "new12"), 0);
  EXPECT_EQ(manager_->changePassword(op, "new12"), code(0xC0926028u)) << "the current password";
  EXPECT_EQ(manager_->changePassword(op, "abc12"), 0) << "depth 1 keeps only the current one";
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  EXPECT_EQ(manager_->changePassword(op, "abc12"), 0) << "after a reload the newest key is all zero";
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  // The new depth goes into the configuration, and readMgrConfig_ brings it into the running
  // manager. Depth 2 then refuses abc12, which depth 1 had accepted a moment before.
  ASSERT_EQ(zr_config_load_text("[WardenMgmt/Mgr]\nPasswordHistory : UDINT = 2\n"), 0);
  ASSERT_EQ(manager_->readMgrConfig_(), 0);
  EXPECT_EQ(manager_->changePassword(op, "abc12"), code(0xC0926028u));
}

// Reloads that clear the account file while an account is still held (as a password
// check in flight holds it): the store keeps the one chain that account writes to, no
// other, and lets it go with the account; a check in flight across the reload ends
// writing into its forgotten record, which is still there.
TEST_F(ManagerTest, ReloadsThatClearTheAccountsKeepOnlyTheChainStillHeld) {
  start();
  {
    LockPointer<UserAccount> held = manager_->getAccount("op");
    ASSERT_TRUE(held);
    // The first clear retires the chain that held still writes to. The 49 after it replace chains
    // that nobody holds, and these must go at once: the count stays at 1 and does not grow to 50.
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(manager_->initUserRoles(true), 0);
      pump();
      ASSERT_EQ(RemDataMgr::instance().retiredChains(), 1u) << i;
    }
    held->failedLogin();
  }
  EXPECT_EQ(RemDataMgr::instance().retiredChains(), 0u) << "the last holder let go";
  Login inFlight;
  manager_->loginUser("op", "wrong", &inFlight.handle, &inFlight.result);
  ASSERT_EQ(manager_->initUserRoles(true), 0);
  pump();
  EXPECT_EQ(inFlight.result.state, 2) << "the check ended (its failure counted on the old record)";
  EXPECT_EQ(RemDataMgr::instance().retiredChains(), 0u);
  EXPECT_EQ(account("op").loginFails(), 0u) << "the cleared file starts the account anew";
  EXPECT_NE(loggedIn("op", "abc12"), 0u);
}

TEST_F(ManagerTest, AdministratorAutoUnlock) {
  struct Case {
    const char* rules;
    const char* user;
    uint32_t wait;
    bool unlocked;
  } cases[] = {
      {"AdminUnlockTime : DINT = 60\n", "root", 59, false},
      {"AdminUnlockTime : DINT = 60\n", "root", 60, true},
      {"AdminUnlockTime : DINT = 0\n", "root", 100000, false},
      {"AdminUnlockTime : DINT = 60\n", "op", 100000, false},
  };
  // The waits of 59 and 60 s lie on both sides of the limit. An AdminUnlockTime of 0 switches the
  // unlock off, and op, who is no administrator, stays locked in spite of the 60. TearDown and
  // SetUp give each row a new manager.
  for (auto& c : cases) {
    TearDown();
    SetUp();
    start(c.rules);
    account(c.user).lock();
    advanceSeconds(c.wait);
    EXPECT_EQ(account(c.user).isLocked(), !c.unlocked) << c.rules << c.user << c.wait;
  }
}

// A locked record loaded at start has no lock time: its unlock time starts at the first
// test, never at once.
TEST_F(ManagerTest, AdministratorLockedBeforeARestartWaitsAgain) {
  start("AdminUnlockTime : DINT = 60\n");
  account("root").lock();
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  // More than a check: this first test starts the 60 s. Without it the time would begin at the
  // next call, 59 s later, and the last line would still find the account locked.
  EXPECT_TRUE(account("root").isLocked());
  advanceSeconds(59);
  EXPECT_TRUE(account("root").isLocked());
  advanceSeconds(1);
  EXPECT_FALSE(account("root").isLocked());
}

TEST_F(ManagerTest, UserExpirationLocksAStayedAwayUserButNotAfterTheClockWentBack) {
  start("UserExpirationTime : DINT = 100\n");
  loggedIn("op", "abc12");
  advanceSeconds(90);
  loggedIn("op", "abc12");
  // Counted from the first login, op logs in at 0 s and 90 s, and then the clock is set back to
  // 10. The last login now lies 80 s ahead, which must not pass for a long absence. This login is
  // recorded at 10, so at 111 the gap is 101, over the limit of 100; measured from 90 it would be
  // 21 and op would get in.
  zr_clock_set_us(zr_clock_now_us() - 80u * 1000000u);
  loggedIn("op", "abc12");
  advanceSeconds(101);
  Login l;
  login(l, "op", "abc12");
  EXPECT_EQ(l.result.status, code(0xC0926008u));
  advanceSeconds(1000);
  loggedIn("root", "Root1");
}

}  // namespace
