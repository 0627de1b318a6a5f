// KsWardenLogin through the loaded module: the command edges of Login and Logout, the
// outcomes shown (errors, the password-change warning, the logout without a user), the
// block that finds "Login" taken, a second block on the link, and the automatic-logout
// time with LifeSign.
#include "kest/Service.hpp"
#include "kest/user/UserLoginService.hpp"
#include "warden_fixture.hpp"
#include "zr/sim/clock.h"

namespace wardentest {
namespace {

// The tests play the application: they set inputs of a login block, call it and check its outputs.
// call() runs the block without the background, so a login it starts stays pending until pump() or
// cycle() lets the background answer; that split is what places an edge before, during or after
// the check of the password. Derived fixtures only add configuration text. The last two tests use
// the module fixture directly, because they need blocks of their own that are refused.
class LoginBlockTest : public WardenModule {
 protected:
  void SetUp() override {
    // The base goes first because it provides the module and the link that the block is
    // initialised with. TearDown runs the other way round and disables the block while the module
    // is still there.
    WardenModule::SetUp();
    initLogin(b_, &link_);
    enable(b_);
    ASSERT_TRUE(b_.fb.Active);
  }
  void TearDown() override {
    disable(b_);
    WardenModule::TearDown();
  }
  // One cycle without the background.
  void call() { e_.login(&b_.fb); }
  LoginBlock b_;
};

TEST_F(LoginBlockTest, LoginHeldForOneCycleStaysDoneUntilTheNextEdge) {
  b_.set(u"op", u"abc12");
  b_.fb.Login = 1;
  call();
  b_.fb.Login = 0;
  call();  // the falling edge while pending is not acted on
  EXPECT_TRUE(b_.fb.CommandBusy);
  pump();
  for (int i = 0; i < 4; ++i) cycle(b_);
  EXPECT_TRUE(b_.fb.CommandDone);
  EXPECT_FALSE(b_.fb.CommandBusy);
  EXPECT_EQ(b_.fb.CurrentLevel, 10);
  // Login is already low and its falling edge has passed, so no edge is left to clear CommandDone;
  // only ErrorReset can do it here.
  b_.fb.ErrorReset = 1;
  cycle(b_);
  EXPECT_FALSE(b_.fb.CommandDone) << "ErrorReset clears a done command";
}

TEST_F(LoginBlockTest, EdgesOfOneCycle) {
  struct Case {
    const char* what;
    bool logoutWithLogin;  // Logout rises in the same cycle as Login
    bool logoutWhilePending;
  } cases[] = {{"Login and Logout together: only the login", true, false},
               {"Logout while the login is pending: ignored", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b_.set(u"op", u"abc12");
    b_.fb.Login = 1;
    b_.fb.Logout = c.logoutWithLogin ? 1 : 0;
    call();
    if (c.logoutWhilePending) {
      // Logout stays high through the five cycles that follow. The user is still logged in after
      // them, so the ignored edge is not remembered and carried out later.
      b_.fb.Logout = 1;
      call();
    }
    for (int i = 0; i < 5; ++i) cycle(b_);
    EXPECT_TRUE(b_.fb.CommandDone);
    EXPECT_EQ(text(b_.fb.CurrentUser), u"op");
    // Both inputs have to be seen low for one cycle, otherwise raising Logout next would be no new
    // edge.
    b_.fb.Login = 0;
    b_.fb.Logout = 0;
    cycle(b_);
    b_.fb.Logout = 1;  // leaves nobody logged in for the next case
    cycle(b_);
    b_.fb.Logout = 0;
    cycle(b_);
    EXPECT_EQ(text(b_.fb.CurrentUser), u"");
  }
}

TEST_F(LoginBlockTest, ReloginOfTheSameUserIsAnsweredAndResetByTheFallingEdgeAtOnce) {
  loginAndRelease(b_, u"op", u"abc12");
  b_.fb.Login = 1;
  call();
  EXPECT_TRUE(b_.fb.CommandBusy);
  // The answer is ready now, but the block has not been called since. Lowering Login at this point
  // makes the result and the falling edge meet in one call, unlike the first test, where Login
  // fell while the check was still pending.
  pump();
  b_.fb.Login = 0;
  call();  // the result is taken and the falling edge resets the command in this cycle
  EXPECT_FALSE(b_.fb.CommandBusy);
  EXPECT_FALSE(b_.fb.CommandDone);
  EXPECT_EQ(b_.fb.StatusID, 0);
  EXPECT_EQ(text(b_.fb.CurrentUser), u"op");
}

TEST_F(LoginBlockTest, RefusalsShowThePublicCode) {
  struct Case {
    const char* what;
    const char16_t* user;
    const char16_t* password;
    std::string auditAction;
  } cases[] = {{"wrong password", u"op", u"wrong1", "11"}, {"unknown user", u"nobody", u"abc12", "10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is taken first because events of the earlier case are still in the list; each
    // refusal must add exactly one.
    const size_t before = userEvents().size();
    login(b_, c.user, c.password);
    EXPECT_EQ(b_.fb.StatusID, ksWARDEN_ERR_PASSWORD_INCORRECT);
    EXPECT_TRUE(b_.fb.Error);
    EXPECT_FALSE(b_.fb.CommandDone);
    EXPECT_EQ(b_.fb.Info.Diag.StatusID.ID, ksWARDEN_ERR_PASSWORD_INCORRECT);
    EXPECT_EQ(b_.fb.Info.Diag.StatusID.Severity, ksCOM_SEV_ERROR);
    pump();
    auto events = userEvents();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back()["act"], c.auditAction) << "the audit tells the two apart";
    cycle(b_);
    EXPECT_EQ(b_.fb.StatusID, 0) << "cleared when Login falls";
  }
  // Both logins above were refused, so nobody is logged in and the rising edge of Logout is
  // answered with an error.
  b_.fb.Logout = 1;
  cycle(b_);
  EXPECT_EQ(b_.fb.StatusID, ksWARDEN_ERR_NOT_LOGGED_IN);
  EXPECT_TRUE(b_.fb.Error);
  b_.fb.Logout = 0;
  cycle(b_);
}

TEST_F(LoginBlockTest, NameLongerThanTheOutputIsShownCutToFiftyCharacters) {
  // 51 characters is the shortest name that is cut: the output shows 50. The login itself works
  // with the full name.
  const std::string name(51, 'n');
  ASSERT_EQ(zr_user_seed_user(name.c_str(), "abc12"), 0);
  ASSERT_EQ(zr_user_seed_assign(name.c_str(), "Operators"), 0);
  ASSERT_EQ(zr_user_external_create_user("reload"), 0);  // the hook loads the new user
  login(b_, std::u16string(51, u'n'), u"abc12");
  ASSERT_EQ(b_.fb.StatusID, 0);
  EXPECT_EQ(text(b_.fb.CurrentUser), std::u16string(50, u'n'));
}

class AutoLogout : public LoginBlockTest {
  const char* extraConfig() override { return "[Line1/Login]\nAutoLogout : DINT = 10\n"; }
};

TEST_F(AutoLogout, LifeSignRestartsTheAutomaticLogoutTime) {
  loginAndRelease(b_, u"op", u"abc12");
  ASSERT_EQ(b_.fb.CurrentLevel, 10);
  // Six of the ten seconds pass, which leaves at most 4000 ms. The lower bound of 3000 allows up
  // to a second of simulated time for the cycles themselves.
  zr_clock_advance_us(6000000);
  cycle(b_);
  EXPECT_GT(b_.fb.Info.AutoLogoutRemain, 3000);
  EXPECT_LE(b_.fb.Info.AutoLogoutRemain, 4000);
  // The changed value is what counts as a sign of life. The next cycle shows the full 10 s again,
  // 10000 ms, and the 11 s that follow exceed it.
  b_.fb.LifeSign++;
  cycle(b_);
  EXPECT_EQ(b_.fb.Info.AutoLogoutRemain, 10000);
  zr_clock_advance_us(11000000);
  cycle(b_);
  EXPECT_EQ(text(b_.fb.CurrentUser), u"") << "logged out after ten quiet seconds";
  EXPECT_EQ(b_.fb.CurrentLevel, 0);
}

class PasswordChange : public LoginBlockTest {
  const char* extraConfig() override { return "[WardenMgmt/Mgr]\nPasswordChangeReq : BOOL = TRUE\n"; }
};

TEST_F(PasswordChange, LoginWithAPendingPasswordChangeIsDoneWithTheWarning) {
  login(b_, u"op", u"abc12");
  EXPECT_EQ(b_.fb.StatusID, ksWARDEN_WRN_PASSWORD_CHANGE_REQ);
  EXPECT_TRUE(b_.fb.CommandDone);
  // A warning leaves Error clear and the command done, so the application has to read StatusID to
  // notice it. The missing level and the denied rights show that the login is not usable yet.
  EXPECT_FALSE(b_.fb.Error);
  EXPECT_EQ(b_.fb.Info.Diag.StatusID.Severity, ksCOM_SEV_WARNING);
  EXPECT_EQ(b_.fb.Info.Diag.StatusID.Code, 0x7012);
  EXPECT_EQ(b_.fb.CurrentLevel, -1) << "no level until the password is changed";
  EXPECT_EQ(b_.fb.AccessRights[0], ksWARDEN_ACCESS_NONE);
}

// A service of that name in the registry already.
class Occupant final : public kest::ServiceBase<kest::IService> {
 public:
  Occupant() : ServiceBase("Login") {}
};

TEST_F(WardenModule, BlockWhoseRegistryHoldsALoginServiceEndsInError) {
  Occupant occupant;
  occupant.acquire();
  kest::IRegistry* r = makeRegistry("Taken");
  // The name has to be taken before the block is enabled, because the block registers its own
  // service while starting.
  ASSERT_GE(r->registerService(Tavik::Pointer<kest::IService>(&occupant), nullptr), 0);
  KsComIdentType link = zrtest::linkTo(r);
  LoginBlock b;
  initLogin(b, &link);
  enable(b);
  EXPECT_FALSE(b.fb.Active);
  EXPECT_TRUE(b.fb.Error);
  EXPECT_EQ(b.fb.StatusID, ksWARDEN_ERR_LOGIN_INST_EXISTS);
  EXPECT_EQ(zrtest::diagRecords(ksWARDEN_ERR_LOGIN_INST_EXISTS).size(), 1u);
  Tavik::Pointer<KV::IAbstractService> found;
  r->find(found, "Login", 0);
  // The cast yields the address of the same base that found points to, so the two pointers can be
  // compared. An empty result is accepted too.
  EXPECT_TRUE(!found || found.get() == static_cast<KV::IAbstractService*>(&occupant))
      << "no second login service remains";
  // The reference is dropped and the service unregistered before the stack object goes out of
  // scope.
  found.reset();
  disable(b);
  r->unregisterService(Tavik::Pointer<kest::IService>(&occupant));
}

TEST_F(WardenModule, SecondLoginBlockOnTheLinkIsRefusedAndTheFirstKeepsItsLogin) {
  LoginBlock first, second;
  initLogin(first, &link_);
  initLogin(second, &link_);
  // The order of the two calls decides which block gets the link: the one enabled first keeps it,
  // and the level read through the link below is that block's.
  enable(first);
  enable(second);
  EXPECT_TRUE(first.fb.Active);
  EXPECT_FALSE(second.fb.Active);
  EXPECT_TRUE(second.fb.Error);
  EXPECT_EQ(second.fb.StatusID, ksWARDEN_ERR_KSLINK_IN_USE) << "the link's registry is taken by the first";
  login(first, u"op", u"abc12");
  EXPECT_EQ(e_.level(&link_), 10);
  disable(second);
  disable(first);
}

}  // namespace
}  // namespace wardentest
