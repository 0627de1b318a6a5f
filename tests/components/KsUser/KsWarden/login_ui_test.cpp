// KsWardenLoginUI through the loaded module, beside a KsWardenLogin on the same link:
// the block's start-up statuses, a login and logout through UIConnect, which requests
// are taken, the change-password dialog after a login that must change its password,
// a copied instance starting afresh, and the answers of the services reaching a
// controller that went (the counted receivers; the sanitizer build shows a freed one).
#include <cstring>
#include <string>
#include <vector>
#include "kest/Service.hpp"
#include "kest/user/UserLoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "screen_fields.hpp"
#include "warden_fixture.hpp"

namespace wardentest {
namespace {

class LoginScreenBlock : public ScreenModule<KsWardenLoginUI_typ, KsWardenLoginUIConnectType> {
 protected:
  LoginScreenBlock() : ScreenModule("KsWardenLoginUI") {}
  const char* extraConfig() override {
    return "[WardenMgmt/Users]\nUser#1/id : STRING = op\nUser#1/lang : STRING = de\nUser#1/unit : STRING = SI\n"
           "User#2/id : STRING = root\nUser#2/lang : STRING = abcdefghijklmnopqrstuvwxy\n";
  }
  void SetUp() override {
    ScreenModule::SetUp();
    initLogin(lb_, &link_);
  }
  void TearDown() override {
    b_.Enable = 0;
    lb_.fb.Enable = 0;
    for (int i = 0; i < 30 && (b_.Internal[0] != 0 || lb_.fb.Internal[0] != 0); ++i) cycle();
    WardenModule::TearDown();
  }
  // One cycle of the application: the login block, the screen, then the background.
  void cycle() {
    call();
    pump();
  }
  // The blocks' calls of one cycle without the background.
  void call() {
    e_.login(&lb_.fb);
    screen_(&b_);
  }
  void startLoginBlock() {
    lb_.fb.Enable = 1;
    for (int i = 0; i < 10 && !lb_.fb.Active; ++i) cycle();
    ASSERT_TRUE(lb_.fb.Active) << std::hex << lb_.fb.StatusID;
  }
  void startScreen() {
    b_.Enable = 1;
    for (int i = 0; i < 10 && !b_.Active; ++i) cycle();
    ASSERT_TRUE(b_.Active) << std::hex << b_.StatusID;
  }
  void start() {
    startLoginBlock();
    startScreen();
  }
  // Login through the screen; cycles until the machine is out of its executing state.
  void login(const std::u16string& user, const std::u16string& password) {
    put(ui_.Login.UserName, user);
    put(ui_.Login.Password, password);
    ui_.Login.Login = 1;
    for (int i = 0; i < 10; ++i) {
      cycle();
      if (ui_.Status != ksWARDEN_UI_STATUS_EXECUTE) break;
    }
  }
  void acknowledge() {
    ui_.MessageBox.Confirm = 1;
    cycle();
  }
  void logout() {
    ui_.Login.Logout = 1;
    cycle();
  }

  LoginBlock lb_;
};

TEST_F(LoginScreenBlock, StartUpAndLoginServiceStatuses) {
  b_.UIConnect = nullptr;
  b_.Enable = 1;
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0xC0927016u) << "the start fails without UIConnect";
  EXPECT_TRUE(b_.Error);
  EXPECT_FALSE(b_.Active);
  b_.Enable = 0;
  for (int i = 0; i < 5; ++i) cycle();
  b_.UIConnect = &ui_;
  b_.Enable = 1;
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0x40927022u) << "waits for a login block";
  EXPECT_FALSE(b_.Active);
  EXPECT_FALSE(b_.Error);
  startLoginBlock();
  for (int i = 0; i < 5 && !b_.Active; ++i) cycle();
  EXPECT_TRUE(b_.Active);
  EXPECT_EQ(b_.StatusID, 0);
  EXPECT_EQ(ui_.MessageBox.LayerStatus, 1u);
  EXPECT_EQ(ui_.ChangePassword.Dialog.LayerStatus, 1u);
  EXPECT_EQ(ui_.UserLevel, -1);

  b_.UIConnect = nullptr;
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0xC0927016u);
  b_.UIConnect = &ui_;
  cycle();
  EXPECT_EQ(b_.StatusID, 0);

  // The login service goes from the link's registry: the screen reports it and drops
  // requests made meanwhile; a login service registered again is bound with a fresh
  // controller.
  Tavik::Pointer<KV::IAbstractService> found;
  line1_->find(found, "Login", 0);
  ASSERT_TRUE(found);
  Tavik::Pointer<kest::IService> service(static_cast<kest::IService*>(found.get()));
  found.reset();
  ASSERT_EQ(line1_->unregisterService(service), 0);
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0xC0927019u);
  EXPECT_TRUE(b_.Error);
  EXPECT_TRUE(b_.Active);
  ui_.Login.Logout = 1;
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0xC0927019u);
  ASSERT_GE(line1_->registerService(service, nullptr), 0);
  service.reset();
  cycle();
  EXPECT_EQ(b_.StatusID, 0);
  EXPECT_EQ(ui_.Login.Logout, 0) << "the request made while no login service was there is dropped";
  EXPECT_EQ(ui_.MessageBox.ErrorNumber, 0u);
  login(u"op", u"abc12");
  EXPECT_TRUE(ui_.LoggedIn) << "the new login service is the one used";
}

TEST_F(LoginScreenBlock, LoginAndLogoutThroughTheScreen) {
  start();
  put(ui_.Login.UserName, u"op");
  put(ui_.Login.Password, u"abc12");
  ui_.Login.Login = 1;
  call();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_EXECUTE);
  EXPECT_EQ(ui_.Login.Login, 0);
  EXPECT_EQ(get(ui_.Login.Password), u"") << "the password field is cleared as soon as it is read";
  EXPECT_EQ(get(ui_.Login.UserName), u"op");
  pump();
  cycle();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_TRUE(ui_.LoggedIn);
  EXPECT_EQ(get(ui_.CurrentUser), u"op");
  EXPECT_EQ(ui_.UserLevel, 10);
  EXPECT_STREQ(ui_.Language, "de");
  EXPECT_STREQ(ui_.DisplayUnit, "SI");
  EXPECT_EQ(get(ui_.Login.UserName), u"") << "a successful login clears the name";
  EXPECT_EQ(e_.level(&link_), 10) << "the login is the login block's";
  EXPECT_EQ(text(lb_.fb.CurrentUser), u"op");

  logout();
  pump();
  std::vector<std::string> acts;
  for (auto& e : userEvents()) acts.push_back(e["act"]);
  EXPECT_EQ(acts, (std::vector<std::string>{"1", "2"})) << "logged in, logged out";
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_FALSE(ui_.LoggedIn);
  EXPECT_EQ(get(ui_.CurrentUser), u"");
  EXPECT_EQ(ui_.UserLevel, -1);
  EXPECT_STREQ(ui_.Language, "de") << "kept after the logout";
  EXPECT_STREQ(ui_.DisplayUnit, "SI");
  cycle();
  EXPECT_EQ(text(lb_.fb.CurrentUser), u"");

  logout();  // nobody logged in
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_.MessageBox.ErrorNumber, 28685u);
  acknowledge();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(b_.StatusID, 0) << "a command's failure is the message box's, not StatusID's";
}

// The login service as the link's registry holds it, counted for the caller.
Tavik::Pointer<kest::IUserLoginService> loginOf(kest::IRegistry* registry) {
  Tavik::Pointer<KV::IAbstractService> found;
  registry->find(found, "Login", 0);
  if (!found) return Tavik::Pointer<kest::IUserLoginService>();
  return Tavik::Pointer<kest::IUserLoginService>(static_cast<kest::IUserLoginService*>(found.get()));
}

// A session changed by another party (not through this screen) between two cycles shows
// in the screen's very next call.
TEST_F(LoginScreenBlock, SessionChangedByAnotherPartyShowsInTheNextCall) {
  struct Ends final : kest::IAsyncResult {
    bool started() override { return true; }
    bool completed() override { return ++ends, true; }
    bool failed(int32_t) override { return ++ends, true; }
    bool aborted() override { return ++ends, true; }
    int ends = 0;
  };
  struct Case {
    const char* what;
    void (*change)(kest::IUserLoginService&);
    std::u16string user;
    bool loggedIn;
  };
  const Case cases[] = {
      {"logged out", [](kest::IUserLoginService& s) { EXPECT_EQ(s.logoutUser(), 0); }, u"", false},
      {"another user logged in",
       [](kest::IUserLoginService& s) {
         Ends ends;
         s.loginUser("root", "Root1", &ends);
         pump();
         EXPECT_EQ(ends.ends, 1);
       },
       u"root", true},
  };
  start();
  for (const Case& c : cases) {
    login(u"op", u"abc12");
    ASSERT_TRUE(ui_.LoggedIn) << c.what;
    ASSERT_EQ(get(ui_.CurrentUser), u"op");
    for (int i = 0; i < 3; ++i) cycle();  // idle cycles
    Tavik::Pointer<kest::IUserLoginService> service = loginOf(line1_);
    ASSERT_TRUE(service);
    c.change(*service);
    EXPECT_EQ(service->actUserHandle() != 0, c.loggedIn) << c.what;
    service.reset();
    screen_(&b_);
    EXPECT_EQ(ui_.LoggedIn != 0, c.loggedIn) << c.what;
    EXPECT_EQ(get(ui_.CurrentUser), c.user) << c.what;
    EXPECT_EQ(ui_.UserLevel, c.loggedIn ? e_.level(&link_) : -1) << c.what;
    EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE) << c.what;
    cycle();
  }
}

// The login block stops while the screen holds its login service: the screen shows the
// service gone in its next call, as it did while it held the service by a weak
// reference, and that call lets the service go, which destroys it (its destruction
// closes the session the screen's login opened at the user manager).
TEST_F(LoginScreenBlock, ServiceRemovedWhileTheScreenHoldsItIsFreedByTheScreen) {
  start();
  login(u"op", u"abc12");
  ASSERT_TRUE(ui_.LoggedIn);
  Tavik::Pointer<kest::IUserManagerService> manager = zrtest::findAs<kest::IUserManagerService>("kest.User");
  ASSERT_TRUE(manager);
  uint32_t session = 0;
  {
    Tavik::Pointer<kest::IUserLoginService> service = loginOf(line1_);
    ASSERT_TRUE(service);
    session = service->actUserHandle();
  }
  ASSERT_NE(session, 0u);
  cycle();
  EXPECT_EQ(b_.StatusID, 0);
  disable(lb_);  // the screen is not called meanwhile
  ASSERT_EQ(lb_.fb.Internal[0], 0u);
  EXPECT_FALSE(loginOf(line1_)) << "the registry let the service go";
  screen_(&b_);
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0xC0927019u);
  EXPECT_TRUE(b_.Error);
  EXPECT_TRUE(b_.Active);
  EXPECT_EQ(manager->logoutUser(session), static_cast<int32_t>(0xC092600Du))
      << "the service was destroyed and closed its session";
  pump();
  // A login block started again is bound afresh.
  enable(lb_);
  for (int i = 0; i < 5 && b_.StatusID != 0; ++i) cycle();
  EXPECT_EQ(b_.StatusID, 0);
  login(u"op", u"abc12");
  EXPECT_TRUE(ui_.LoggedIn);
}

// A failed login shows one message, whether the name or the password was wrong, and
// clears only the password.
TEST_F(LoginScreenBlock, FailedLoginsShowOneMessage) {
  start();
  struct Case {
    const char16_t* user;
    const char16_t* password;
    const char* auditAction;
  } cases[] = {{u"op", u"wrong", "11"}, {u"ghost", u"abc12", "10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user, c.user + std::char_traits<char16_t>::length(c.user)));
    const size_t before = userEvents().size();
    login(c.user, c.password);
    pump();
    auto events = userEvents();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back()["act"], c.auditAction) << "only the audit tells the two apart";
    EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_ERROR);
    EXPECT_EQ(ui_.MessageBox.Type, ksWARDEN_MSG_ERROR);
    EXPECT_EQ(ui_.MessageBox.ErrorNumber, 28672u);
    EXPECT_EQ(ui_.DefaultLayerStatus & 2u, 2u);
    EXPECT_EQ(get(ui_.Login.UserName), c.user);
    EXPECT_EQ(get(ui_.Login.Password), u"");
    acknowledge();
    EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
    EXPECT_EQ(ui_.MessageBox.LayerStatus & 1u, 1u);
    EXPECT_EQ(ui_.DefaultLayerStatus & 2u, 0u);
    EXPECT_FALSE(ui_.LoggedIn);
  }
}

// Of several requests in one cycle only the first in the order Login, Logout,
// ShowDialog is carried out; one made while a command is current is dropped. Every
// flag is cleared.
TEST_F(LoginScreenBlock, WhichRequestsAreTaken) {
  start();
  put(ui_.Login.UserName, u"op");
  put(ui_.Login.Password, u"abc12");
  ui_.Login.Login = 1;
  ui_.Login.Logout = 1;
  ui_.ChangePassword.ShowDialog = 1;
  cycle();
  EXPECT_EQ(ui_.Login.Logout, 0);
  EXPECT_EQ(ui_.ChangePassword.ShowDialog, 0);
  cycle();
  EXPECT_TRUE(ui_.LoggedIn) << "the login was carried out, the logout not";
  EXPECT_EQ(ui_.ChangePassword.Dialog.LayerStatus & 1u, 1u) << "the dialog stays closed";

  logout();
  put(ui_.Login.UserName, u"op");
  put(ui_.Login.Password, u"abc12");
  ui_.Login.Login = 1;
  call();  // the login is being checked
  ASSERT_EQ(ui_.Status, ksWARDEN_UI_STATUS_EXECUTE);
  ui_.Login.Logout = 1;
  call();
  EXPECT_EQ(ui_.Login.Logout, 0);
  pump();
  cycle();
  cycle();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_TRUE(ui_.LoggedIn) << "the logout made during the check was dropped";
}

TEST_F(LoginScreenBlock, ALongLanguageIsCutToItsField) {
  start();
  login(u"root", u"Root1");
  EXPECT_TRUE(ui_.LoggedIn);
  EXPECT_STREQ(ui_.Language, "abcdefghijklmnopqrst");
  EXPECT_EQ(ui_.UserLevel, 100);
}

// A login service of the link's ancestors reported while one is bound changes nothing.
TEST_F(LoginScreenBlock, ASecondLoginServiceIsIgnored) {
  struct Other final : kest::ServiceBase<kest::IUserLoginService> {
    Other() : ServiceBase("Login") {}
    int32_t loginUser(const char*, const char*, kest::IAsyncResult* r) override {
      ++logins;
      if (r != nullptr) r->failed(-1);
      return 0;
    }
    int32_t changePassword(const char*) override { return 0; }
    int32_t forceUser(const char*, uint32_t, int32_t*) override { return 0; }
    int32_t logoutUser() override { return 0; }
    int32_t actUserLevel() override { return 77; }
    uint32_t actUserRight(uint32_t) override { return 0; }
    const char* actUser() override { return "other"; }
    const char* actPreferences() override { return ""; }
    uint32_t actUserHandle() override { return 5; }
    bool actAdmin() override { return false; }
    bool hasRole(const char*) override { return false; }
    int logins = 0;
  } other;
  other.acquire();
  start();
  kest::IRegistry* root = GetServiceRegistry();
  ASSERT_GE(root->registerService(Tavik::Pointer<kest::IService>(&other), nullptr), 0);
  cycle();
  login(u"op", u"abc12");
  EXPECT_EQ(get(ui_.CurrentUser), u"op");
  EXPECT_EQ(other.logins, 0);
  root->unregisterService(Tavik::Pointer<kest::IService>(&other));
}

class LoginScreenPasswordChange : public LoginScreenBlock {
  const char* extraConfig() override { return "[WardenMgmt/Mgr]\nPasswordChangeReq : BOOL = TRUE\n"; }

 protected:
  void fill(const std::u16string& old, const std::u16string& proposed, const std::u16string& confirmation) {
    put(ui_.ChangePassword.Dialog.OldPassword, old);
    put(ui_.ChangePassword.Dialog.NewPassword, proposed);
    put(ui_.ChangePassword.Dialog.ConfirmPassword, confirmation);
  }
  // Confirm, then cycles until the machine is out of its executing state.
  void confirm() {
    ui_.ChangePassword.Dialog.Confirm = 1;
    for (int i = 0; i < 10; ++i) {
      cycle();
      if (ui_.Status != ksWARDEN_UI_STATUS_EXECUTE) break;
    }
  }
  void expectFields(const std::u16string& old, const std::u16string& proposed, const std::u16string& confirmation) {
    EXPECT_EQ(get(ui_.ChangePassword.Dialog.OldPassword), old);
    EXPECT_EQ(get(ui_.ChangePassword.Dialog.NewPassword), proposed);
    EXPECT_EQ(get(ui_.ChangePassword.Dialog.ConfirmPassword), confirmation);
  }
};

TEST_F(LoginScreenPasswordChange, AWarnedLoginLeadsThroughTheChangeDialog) {
  start();
  login(u"op", u"abc12");
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_.MessageBox.ErrorNumber, 28690u);
  EXPECT_TRUE(ui_.LoggedIn);
  EXPECT_EQ(ui_.UserLevel, -1) << "no level until the password is changed";
  EXPECT_EQ(get(ui_.Login.UserName), u"op") << "only a success (status 0 or above) clears the name";
  acknowledge();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(ui_.ChangePassword.Dialog.LayerStatus & 1u, 0u);
  EXPECT_EQ(ui_.DefaultLayerStatus & 2u, 2u);

  // While the dialog is open each cycle rates the proposed password.
  struct Rating {
    const char16_t* proposed;
    const char16_t* confirmation;
    KsWardenUIPasswordCriteriaEnum criteria;
    UINT newOk, confirmOk;
  } ratings[] = {
      {u"ab1", u"ab1", ksWARDEN_PASSWORD_CRIT_LENGTH, 0, 0},
      {u"abcdef", u"abcdef", ksWARDEN_PASSWORD_CRIT_ALPHA, 0, 0},
      {u"xyz99", u"xyz98", ksWARDEN_PASSWORD_CRIT_NONE, 1, 0},
      {u"xyz99", u"xyz99", ksWARDEN_PASSWORD_CRIT_NONE, 1, 1},
  };
  for (const Rating& r : ratings) {
    fill(u"abc12", r.proposed, r.confirmation);
    cycle();
    EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_WAIT_DLG);
    EXPECT_EQ(ui_.ChangePassword.Dialog.CriteriaNotMet, r.criteria) << std::string(r.proposed, r.proposed + 5);
    EXPECT_EQ(ui_.ChangePassword.Dialog.NewPasswordOk, r.newOk);
    EXPECT_EQ(ui_.ChangePassword.Dialog.ConfirmPasswordOk, r.confirmOk);
  }

  // Refusals: which message, whether the fields are emptied; the dialog opens again.
  struct Refusal {
    const char* what;
    const char16_t *old, *proposed, *confirmation;
    UINT shown;
    bool emptied;
  } refusals[] = {
      {"a wrong old password", u"wrong", u"xyz99", u"xyz99", 28672, false},
      {"new unlike confirmation", u"abc12", u"xyz99", u"xyz98", 28698, true},
      {"new equal to old", u"abc12", u"abc12", u"abc12", 28687, true},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    fill(r.old, r.proposed, r.confirmation);
    confirm();
    EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_ERROR);
    EXPECT_EQ(ui_.MessageBox.ErrorNumber, r.shown);
    if (r.emptied)
      expectFields(u"", u"", u"");
    else
      expectFields(r.old, r.proposed, r.confirmation);
    acknowledge();
    EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_WAIT_DLG) << "the dialog opens again";
    EXPECT_EQ(ui_.ChangePassword.Dialog.LayerStatus & 1u, 0u);
  }

  fill(u"abc12", u"xyz99", u"xyz99");
  confirm();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  expectFields(u"", u"", u"");
  EXPECT_EQ(ui_.ChangePassword.Dialog.LayerStatus & 1u, 1u);
  EXPECT_EQ(ui_.DefaultLayerStatus & 2u, 0u);
  EXPECT_TRUE(zr_user_password_is("op", "xyz99"));
  pump();
  EXPECT_EQ(userEvents().back()["act"], "9") << "the change leaves its audit event";
  EXPECT_EQ(ui_.UserLevel, 10) << "the level once the password is changed";

  logout();
  login(u"op", u"xyz99");
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE) << "the next login has no warning";
  EXPECT_TRUE(ui_.LoggedIn);
}

// The new password's key takes far longer than a cycle: the cycles only start the
// change and wait for it, the background context makes it.
TEST_F(LoginScreenPasswordChange, TheChangeRunsInTheBackgroundWhileTheCyclesWait) {
  start();
  login(u"op", u"abc12");
  acknowledge();
  fill(u"abc12", u"xyz99", u"xyz99");
  const uint32_t checks = zr_user_calls("ZrUserAuthenticatePassword");
  ui_.ChangePassword.Dialog.Confirm = 1;
  for (int i = 0; i < 10 && zr_user_calls("ZrUserAuthenticatePassword") == checks; ++i) cycle();
  ASSERT_GT(zr_user_calls("ZrUserAuthenticatePassword"), checks) << "the old password was checked";
  for (int i = 0; i < 5; ++i) call();
  EXPECT_GT(zr_com_pending_jobs(), 0u);
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_EXECUTE) << "cycles without the background wait";
  EXPECT_FALSE(zr_user_password_is("op", "xyz99")) << "nothing changed within a cycle";
  confirm();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_TRUE(zr_user_password_is("op", "xyz99"));
}

TEST_F(LoginScreenPasswordChange, CancelClosesTheDialogAndKeepsThePassword) {
  start();
  login(u"op", u"abc12");
  ui_.MessageBox.Cancel = 1;
  cycle();
  ASSERT_EQ(ui_.Status, ksWARDEN_UI_STATUS_WAIT_DLG) << "Cancel on the warning opens the dialog too";
  fill(u"abc12", u"xyz99", u"xyz99");
  ui_.ChangePassword.Dialog.Confirm = 1;
  ui_.ChangePassword.Dialog.Cancel = 1;
  cycle();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(ui_.ChangePassword.Dialog.LayerStatus & 1u, 1u);
  EXPECT_TRUE(zr_user_password_is("op", "abc12"));
  // ShowDialog opens it again, with the texts as they stand.
  ui_.ChangePassword.ShowDialog = 1;
  cycle();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(ui_.ChangePassword.ShowDialog, 0);
  expectFields(u"abc12", u"xyz99", u"xyz99");
  ui_.ChangePassword.Dialog.Cancel = 1;
  cycle();
}

// The screen's controller goes (here: UIConnect moved to another structure) while the
// login service or the user manager still works on its request: their answers reach
// the counted receivers, not freed memory, and the new controller starts idle.
TEST_F(LoginScreenPasswordChange, AnswersAfterTheControllerWentReachNothingFreed) {
  start();
  KsWardenLoginUIConnectType other;
  std::memset(&other, 0, sizeof other);
  put(ui_.Login.UserName, u"op");
  put(ui_.Login.Password, u"abc12");
  ui_.Login.Login = 1;
  call();
  ASSERT_EQ(ui_.Status, ksWARDEN_UI_STATUS_EXECUTE);
  b_.UIConnect = &other;
  call();  // a new controller; the login is still being checked
  pump();
  cycle();
  EXPECT_EQ(other.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_TRUE(other.LoggedIn) << "the login happened at the login block";

  // The old password check of a change in flight.
  other.ChangePassword.ShowDialog = 1;
  cycle();
  ASSERT_EQ(other.Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  put(other.ChangePassword.Dialog.OldPassword, u"abc12");
  put(other.ChangePassword.Dialog.NewPassword, u"xyz99");
  put(other.ChangePassword.Dialog.ConfirmPassword, u"xyz99");
  other.ChangePassword.Dialog.Confirm = 1;
  call();
  ASSERT_EQ(other.Status, ksWARDEN_UI_STATUS_EXECUTE);
  b_.UIConnect = &ui_;
  call();
  pump();
  cycle();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_TRUE(zr_user_password_is("op", "abc12")) << "the change itself was not carried out";
}

TEST_F(LoginScreenBlock, CopiedInstanceStartsAfresh) {
  start();
  KsWardenLoginUI_typ copy;
  restartCopy(b_, copy, screen_, [&] { e_.login(&lb_.fb); });
  put(ui_.Login.UserName, u"op");
  put(ui_.Login.Password, u"abc12");
  ui_.Login.Login = 1;
  for (int i = 0; i < 5; ++i) {
    e_.login(&lb_.fb);
    screen_(&copy);
    pump();
  }
  EXPECT_TRUE(ui_.LoggedIn) << "the copy works on the same UIConnect";
  stopScreen(copy, screen_);
}

}  // namespace
}  // namespace wardentest
