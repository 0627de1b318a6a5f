// KsWardenManagerUI through the loaded module, beside a KsWardenLogin on the same link,
// cycle by cycle as an HMI drives it: the block's start-up statuses, the paged user
// list, the lock outputs for the logged-in user, the user and role dialogs and
// questions with their audit events, export and import, and a copied instance.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include "screen_fields.hpp"
#include "kest/user/UserLoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "warden_fixture.hpp"

namespace wardentest {
namespace {

// Fixture with one manager screen block (b_) and one login block (l_) on the same link_. Tests act
// as the HMI by writing fields of *ui_, run a cycle and read the answers from the same structure.
// Neither block is enabled by SetUp, so a test can change UISetup or UIConnect before it calls
// startLogin() and startScreen().
class ManagerScreenBlock : public WardenModule {
 protected:
  void SetUp() override {
    WardenModule::SetUp();
    screen_ = sym<void (*)(KsWardenManagerUI_typ*)>("KsWardenManagerUI");
    ASSERT_NE(screen_, nullptr);
    // The structure is created without initial values, so the memset is what gives the block
    // zeroed request flags, texts and indices at its first call. b_ keeps the bare pointer from
    // UIConnect, and the memory lasts through TearDown, where the block is still being called.
    ui_.reset(new KsWardenMgrUIConnectType);
    std::memset(ui_.get(), 0, sizeof *ui_);
    b_.KsLink = &link_;
    b_.UIConnect = ui_.get();
    managerSetup(b_.UISetup);
    initLogin(l_, &link_);
  }
  void TearDown() override {
    b_.Enable = 0;
    l_.fb.Enable = 0;
    // Disabling takes several calls: Internal[0] stays nonzero while an instance still holds
    // something, so both blocks are called until it is 0, and the module is torn down after that.
    // The limit of 30 keeps a block that never lets go from hanging the run.
    for (int i = 0; i < 30 && (b_.Internal[0] != 0 || l_.fb.Internal[0] != 0); ++i) cycle();
    WardenModule::TearDown();
  }
  using WardenModule::cycle;
  // Hides the overloads of the base class, so the using declaration above is what keeps cycle(l_)
  // callable. The login block runs before the screen, and is left out while it is disabled and
  // holds nothing; that lets a test see the screen without any login block.
  void cycle() {
    if (l_.fb.Enable || l_.fb.Internal[0] != 0) e_.login(&l_.fb);
    screen_(&b_);
    pump();
  }
  void cycles(int n) {
    for (int i = 0; i < n; ++i) cycle();
  }
  void startLogin() {
    enable(l_);
    // A failed ASSERT in a helper like this one leaves the helper, not the test, which goes on
    // with its next line.
    ASSERT_TRUE(l_.fb.Active) << std::hex << l_.fb.StatusID;
  }
  // Can be used again after stopScreen(), with other sizes in UISetup. Active has to come within
  // 10 cycles; the two cycles after it give the screen time to settle before the test reads it.
  void startScreen() {
    b_.Enable = 1;
    for (int i = 0; i < 10 && !b_.Active; ++i) cycle();
    ASSERT_TRUE(b_.Active) << std::hex << b_.StatusID;
    cycles(2);
  }
  // Needs startLogin() first. The two cycles at the end let the screen take over the new session,
  // so that its lock outputs belong to this user when the test goes on.
  void loginAs(const std::u16string& user, const std::u16string& password) {
    loginAndRelease(l_, user, password);
    ASSERT_EQ(l_.fb.StatusID, 0) << std::hex << l_.fb.StatusID;
    cycles(2);
  }
  // Unlike TearDown this leaves the login block enabled, so the screen can be started again at
  // once.
  void stopScreen() {
    b_.Enable = 0;
    for (int i = 0; i < 30 && b_.Internal[0] != 0; ++i) cycle();
  }
  // The row of the user list that shows `name`, -1 when none.
  int userRow(const std::u16string& name) const {
    // Searches the rows of the page shown, not the whole user base: a user on another page gives
    // -1 as well. Rows beyond the page are blank, so an empty name would match one of them.
    for (int i = 0; i < 20; ++i)
      if (text(ui_->User.List.UserNames[i]) == name) return i;
    return -1;
  }
  int roleRow(const std::u16string& name) const {
    // Row 0 is the blank row above the roles, so a real role is found at 1 or higher and an empty
    // name gives 0.
    for (int i = 0; i < 10; ++i)
      if (text(ui_->Role.List.Names[i]) == name) return i;
    return -1;
  }
  // Selects the user's row and cycles until its details are shown.
  void selectUser(const std::u16string& name) {
    const int row = userRow(name);
    // Has to stop here on -1, because the cast below would turn it into a large unsigned index.
    ASSERT_GE(row, 0) << "no row shows the user";
    ui_->User.List.SelectedIndex = static_cast<UINT>(row);
    cycles(2);
    ASSERT_EQ(text(ui_->User.Info.UserName), name);
  }
  // Answers the open question or error in the message box with Confirm.
  void confirmBox() {
    // Confirm is up for exactly one cycle and taken back here, so that a box opened later is not
    // answered by a leftover flag.
    ui_->MessageBox.Confirm = 1;
    cycle();
    ui_->MessageBox.Confirm = 0;
  }
  // Cycles while the machine executes.
  void settle() {
    // Returns on any status other than EXECUTE, be it idle, an error or an open dialog, and also
    // after 10 cycles without a result. It reports nothing itself, so the caller has to check
    // Status afterwards.
    for (int i = 0; i < 10 && ui_->Status == ksWARDEN_UI_STATUS_EXECUTE; ++i) cycle();
  }
  // Counts the audit events with one action code. The tests expect "4" for a user added, "5"
  // deleted, "6" locked, "7" unlocked, "9" for a changed password, "12" for a role added and "13"
  // for one deleted. Where earlier steps could have left events, they compare the count before and
  // after.
  size_t actions(const std::string& act) const {
    size_t n = 0;
    for (auto& e : userEvents())
      if (e["act"] == act) ++n;
    return n;
  }

  void (*screen_)(KsWardenManagerUI_typ*) = nullptr;
  std::unique_ptr<KsWardenMgrUIConnectType> ui_;
  KsWardenManagerUI_typ b_{};
  LoginBlock l_;
};

TEST_F(ManagerScreenBlock, StartUpAndLoginStatuses) {
  // Both the interface structure and a running login block are absent here, and the missing
  // structure is what gets reported. With the structure in place, the same lack of a login block
  // gives the waiting status instead.
  b_.UIConnect = nullptr;
  b_.Enable = 1;
  cycles(5);
  EXPECT_EQ(b_.StatusID, ksWARDEN_ERR_MISSING_UICONNECT);
  EXPECT_TRUE(b_.Error);
  EXPECT_FALSE(b_.Active);
  b_.Enable = 0;
  cycles(5);
  b_.UIConnect = ui_.get();
  b_.Enable = 1;
  cycles(5);
  EXPECT_EQ(b_.StatusID, ksWARDEN_INF_WAIT_LOGIN_FB);
  EXPECT_FALSE(b_.Active);
  startLogin();
  // Enable has been on since the waiting phase; the block becomes active without a new rising edge
  // once the login block runs.
  for (int i = 0; i < 5 && !b_.Active; ++i) cycle();
  ASSERT_TRUE(b_.Active);
  EXPECT_EQ(b_.StatusID, 0);
  bool connected = false;  // the faceplate of this instance, under its registry's name
  // Looks through the recorded faceplate calls for connects whose argument is the address of b_.
  // There is no break, so with several matches the last one decides.
  for (uint32_t i = 0; i < zr_faceplate_count(); ++i) {
    zr_faceplate_call call;
    if (zr_faceplate_get(i, &call) && call.kind == ZR_FACEPLATE_CONNECT && call.argument == zrtest::wordOf(&b_))
      connected = std::string(call.a) == "Line1.ManagerUI" && call.status >= 0;
  }
  EXPECT_TRUE(connected);
  // MaxSelection is the last zero-based row, so the two users op and root give 1. The role lists
  // have a blank row 0, which puts Admins at row 1 and Operators at row 2, and the role selection
  // starts at row 1. A user's Roles hold the same positions, where 0 stands for no role.
  EXPECT_EQ(ui_->User.List.MaxSelection, 1u);
  EXPECT_EQ(text(ui_->User.List.UserNames[0]), u"op");
  EXPECT_EQ(text(ui_->User.List.UserNames[1]), u"root");
  EXPECT_EQ(text(ui_->Role.List.Names[0]), u"");
  EXPECT_EQ(text(ui_->Role.List.Names[1]), u"Admins");
  EXPECT_EQ(text(ui_->Role.SelectList.Names[2]), u"Operators");
  EXPECT_EQ(ui_->Role.List.SelectedIndex, 1u);
  EXPECT_EQ(text(ui_->Role.Info.Name), u"Admins");
  EXPECT_EQ(ui_->Role.Info.Level, 100);
  EXPECT_EQ(text(ui_->User.Info.UserName), u"op");
  EXPECT_EQ(ui_->User.Info.Roles[0], 2u) << "Operators, entry 1 of RoleInfo";

  // The login service goes from the link's registry (as when its block goes):
  // 0xC0927019 until one is there again, then the requests made meanwhile are dropped.
  Tavik::Pointer<KV::IAbstractService> found;
  line1_->find(found, "Login", 0);
  ASSERT_TRUE(found);
  // This pointer holds the service while it is out of the registry, so that the very same object
  // can be registered again below.
  Tavik::Pointer<kest::IService> login(static_cast<kest::IService*>(found.get()));
  ASSERT_EQ(line1_->unregisterService(login), 0);
  pump();
  cycle();
  EXPECT_EQ(b_.StatusID, ksWARDEN_ERR_MISSING_LOGIN);
  EXPECT_TRUE(b_.Error);
  // Set while no login service is there. Had either request been kept, Status would be WAIT_DLG
  // after the service returns, with a delete question or the create dialog open.
  ui_->User.Remove = 1;
  ui_->User.Create.ShowDialog = 1;
  cycle();
  ASSERT_EQ(line1_->registerService(login, nullptr), 0);
  cycles(2);
  EXPECT_EQ(b_.StatusID, 0);
  EXPECT_FALSE(ui_->User.Remove);
  EXPECT_FALSE(ui_->User.Create.ShowDialog);
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);

  // The pointer is looked at in every call, not just at the start: taking it away shows in the
  // next cycle, and putting it back clears the error without touching Enable.
  b_.UIConnect = nullptr;
  cycle();
  EXPECT_EQ(b_.StatusID, ksWARDEN_ERR_MISSING_UICONNECT);
  b_.UIConnect = ui_.get();
  cycle();
  EXPECT_EQ(b_.StatusID, 0);
}

class ThirtyUsers : public ManagerScreenBlock {
 protected:
  // Adds 28 users to op and root, which makes 30. In sorted order op is at position 0, root at 1
  // and user number n at n + 1, so u07 is at 8. The zero-padded numbers keep the sorted order
  // equal to the counting order.
  void seed() override {
    for (int i = 1; i <= 28; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "u%02d", i);
      ASSERT_EQ(zr_user_seed_user(name, "abc12"), 0);
      ASSERT_EQ(zr_user_seed_assign(name, "Operators"), 0);
    }
    // R11 to R20 join Admins and Operators: 12 roles, more than the 9 rows the role list can show
    // below its blank row.
    for (int i = 1; i <= 10; ++i) ASSERT_EQ(zr_user_seed_role(("R" + std::to_string(i + 10)).c_str()), 0);
  }
};

TEST_F(ThirtyUsers, PagesOfTenWithAScrollWindowOfOne) {
  b_.UISetup.UserListSize = 10;
  startLogin();
  startScreen();
  KsWardenMgrUIUserListType& list = ui_->User.List;
  // The range is a percentage counted from the bottom, with 100 at the top of the list. For 30
  // users, a page of 10 and offset 0, the start is 100 * (30 - 0 - 10) / 30 = 66.67 and the end
  // 100 * (30 - 0) / 30 = 100.
  EXPECT_NEAR(list.RangeStart, 66.67, 0.01);
  EXPECT_NEAR(list.RangeEnd, 100.0, 0.01);
  EXPECT_EQ(list.MaxSelection, 9u);
  EXPECT_EQ(text(list.UserNames[9]), u"u08");
  EXPECT_EQ(text(list.UserNames[10]), u"") << "beyond the page";

  list.SelectedIndex = 8;
  cycles(2);
  EXPECT_EQ(text(ui_->User.Info.UserName), u"u07");
  // A page moves by 8 and not by 10, so the last two rows of the old page, u07 and u08, are the
  // first two of the new one. The selection stays on row 8, which is now position 16, that is u15.
  list.PageDown = 1;
  cycles(2);
  EXPECT_FALSE(list.PageDown);
  EXPECT_EQ(text(list.UserNames[0]), u"u07") << "the offset moved by 8";
  EXPECT_EQ(list.SelectedIndex, 8u);
  EXPECT_EQ(text(ui_->User.Info.UserName), u"u15");
  // The offset goes from 8 to 16 and then to 20 instead of 24, because 30 users less a page of 10
  // leave 20 as the last offset. The third PageDown finds it there and changes nothing.
  for (int i = 0; i < 3; ++i) {
    list.PageDown = 1;
    cycles(2);
  }
  EXPECT_EQ(text(list.UserNames[0]), u"u19") << "the last page";
  EXPECT_NEAR(list.RangeStart, 0.0, 0.01);
  EXPECT_NEAR(list.RangeEnd, 33.33, 0.01);

  // StepDown on the last row of the last page changes nothing.
  list.SelectedIndex = 9;
  cycles(2);
  list.StepDown = 1;
  cycles(2);
  EXPECT_EQ(list.SelectedIndex, 9u);
  EXPECT_EQ(text(list.UserNames[9]), u"u28");

  // A user added elsewhere: the list is read again while the screen idles.
  ASSERT_EQ(zr_user_external_create_user("zz"), 0);
  cycles(3);
  EXPECT_EQ(text(list.UserNames[9]), u"u28");
  // The offset stays at 20 while the count grows to 31, so 11 users lie from the top row to the
  // end: 100 * 11 / 31 = 35.48. One more offset is now possible, and StepDown on row 9 uses it to
  // bring zz, at position 30, into view.
  EXPECT_NEAR(list.RangeEnd, 100.0 * 11 / 31, 0.01);
  list.StepDown = 1;
  cycles(2);
  EXPECT_EQ(text(list.UserNames[9]), u"zz");
}

TEST_F(ThirtyUsers, PageSizesAreLimited) {
  startLogin();
  // Sizes asked for, then rows expected. Users 0 and 25 lie outside 1 to 20 and become 20; roles 0
  // and 10 lie outside 1 to 9 and become 9; 5 and 3 are taken as they are. With 30 users and 12
  // roles the setup is what limits the rows, not the data.
  struct Case {
    UINT users;
    UINT roles;
    UINT userRows;
    UINT roleRows;
  } cases[] = {{0, 0, 20, 9}, {25, 10, 20, 9}, {5, 3, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.users);
    b_.UISetup.UserListSize = c.users;
    b_.UISetup.RoleListSize = c.roles;
    startScreen();
    EXPECT_EQ(ui_->User.List.MaxSelection + 1, c.userRows);
    EXPECT_EQ(b_.UISetup.UserListSize, c.userRows) << "written back when outside 1 to 20";
    EXPECT_EQ(b_.UISetup.RoleListSize, c.roles) << "never written back";
    EXPECT_EQ(ui_->Role.List.MaxSelection, c.roleRows) << "the rows below the blank one";
    stopScreen();
  }
}

// The lock outputs follow the user logged in at the login block.
TEST_F(ManagerScreenBlock, LockOutputsFollowTheLogin) {
  startLogin();
  startScreen();
  // The first case logs nobody in and expects the same locks as for op, whose rights are not
  // enough for managing users. Root may give Operators, row 2, to a user but not edit Admins,
  // since a role has to be below the level of the one who edits it.
  struct Case {
    const char16_t* user;
    const char16_t* password;
    BOOL locked;
    USINT operatorsOption;
  } cases[] = {{nullptr, nullptr, 1, 1}, {u"op", u"abc12", 1, 1}, {u"root", u"Root1", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user != nullptr ? "logged in" : "nobody");
    if (c.user != nullptr) loginAs(c.user, c.password);
    cycles(2);
    EXPECT_EQ(ui_->User.Create.Lock, c.locked);
    EXPECT_EQ(ui_->Role.Create.Lock, c.locked);
    EXPECT_EQ(ui_->User.Edit.Lock, c.locked) << "op is below root's level";
    EXPECT_EQ(ui_->Role.Edit.Lock, 1) << "Admins is at root's own level";
    // Row 0, the blank entry for no role, can be chosen whoever is logged in, while rows 3 to 9,
    // which have no role behind them, are disabled for everyone.
    EXPECT_EQ(ui_->User.Create.Dialog.RoleOption[0], 0);
    EXPECT_EQ(ui_->User.Create.Dialog.RoleOption[2], c.operatorsOption);
    EXPECT_EQ(ui_->User.Edit.Dialog.RoleOption[2], c.operatorsOption);
    for (int k = 3; k < 10; ++k) EXPECT_EQ(ui_->User.Create.Dialog.RoleOption[k], 1) << k;
    if (c.user != nullptr) {
      // The overload with l_ drives the login block on its own. Logout gets one call with the flag
      // up and one with it down, so the next case starts with nobody logged in.
      l_.fb.Logout = 1;
      cycle(l_);
      l_.fb.Logout = 0;
      cycle(l_);
    }
  }
}

// A login service reported to the screen and unregistered before the screen's next call
// is not bound: the screen keeps waiting for a login block, and binds the service once
// it is registered (and reported) again.
TEST_F(ManagerScreenBlock, AServiceThatWentBeforeTheBindIsNotBound) {
  startLogin();
  b_.Enable = 1;
  // The screen and the pump are called directly, here and in the loop below, because cycle() would
  // run the login block too. Nothing but the unregistering may happen between the listener's
  // report and the screen's next call.
  screen_(&b_);
  pump();  // the screen's component is made; its listener reports the login service
  Tavik::Pointer<KV::IAbstractService> found;
  line1_->find(found, "Login", 0);
  ASSERT_TRUE(found);
  Tavik::Pointer<kest::IService> service(static_cast<kest::IService*>(found.get()));
  found.reset();
  ASSERT_EQ(line1_->unregisterService(service), 0);
  for (int i = 0; i < 3; ++i) {
    screen_(&b_);
    pump();
  }
  EXPECT_FALSE(b_.Active);
  EXPECT_EQ(b_.StatusID, ksWARDEN_INF_WAIT_LOGIN_FB);
  ASSERT_GE(line1_->registerService(service, nullptr), 0);
  // The test needed its own pointer to bring the service back; once registered again, it gives
  // that up before the screen binds the service.
  service.reset();
  for (int i = 0; i < 3 && !b_.Active; ++i) cycle();
  EXPECT_TRUE(b_.Active);
  EXPECT_EQ(b_.StatusID, 0);
}

// What another party changes between two cycles (the users at the user manager, the
// session at the login service) shows in the screen's very next call.
TEST_F(ManagerScreenBlock, ChangesByAnotherPartyShowInTheNextCall) {
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  cycles(2);
  // These starting values have to hold first, otherwise the locked flag and the lock outputs
  // checked below would prove nothing about the change.
  ASSERT_EQ(ui_->User.Create.Lock, 0);
  ASSERT_EQ(text(ui_->User.List.UserNames[0]), u"op");
  ASSERT_EQ(text(ui_->User.Info.UserName), u"op") << "the selected user";
  ASSERT_FALSE(ui_->User.Info.Locked);
  Tavik::Pointer<KV::IAbstractService> found;
  line1_->find(found, "Login", 0);
  ASSERT_TRUE(found);
  // A bare pointer that borrows the object held by found, so it must not be used after
  // found.reset() below.
  auto* login = static_cast<kest::IUserLoginService*>(found.get());
  Tavik::Pointer<kest::IUserManagerService> manager = zrtest::findAs<kest::IUserManagerService>("kest.User");
  ASSERT_TRUE(manager);
  // The lock is made with the handle of the logged-in user, so this works only after root's login
  // above.
  ASSERT_EQ(manager->lockUser(login->actUserHandle(), "op"), 0);
  // One single call of the screen, without pump() or the login block before the check, so the new
  // state must have been fetched within this call.
  screen_(&b_);
  EXPECT_TRUE(ui_->User.Info.Locked) << "op locked shows in the next call";
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(login->logoutUser(), 0);
  found.reset();
  screen_(&b_);
  EXPECT_EQ(ui_->User.Create.Lock, 1) << "the logout shows in the next call";
  EXPECT_EQ(ui_->Role.Create.Lock, 1);
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
}

TEST_F(ManagerScreenBlock, AddUserThroughTheDialog) {
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  KsWardenMgrUICreateDlgType& d = ui_->User.Create.Dialog;
  EXPECT_EQ(d.LayerStatus, 1u);
  d.Roles[0] = 12;  // a position left from an earlier role list
  ui_->User.Create.ShowDialog = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_FALSE(ui_->User.Create.ShowDialog);
  // Bit 0 of a LayerStatus is set while the layer is hidden, so it clears when the dialog opens.
  // Bit 1 of DefaultLayerStatus is set for as long as a dialog lies over the screen.
  EXPECT_EQ(d.LayerStatus & 1u, 0u);
  EXPECT_EQ(ui_->DefaultLayerStatus & 2u, 2u);
  EXPECT_EQ(d.Roles[0], 0u) << "cleared when the dialog opens";

  put(d.UserName, u"anna");
  put(d.FullName, u"Anna Ärger");
  put(d.NewPassword, u"abc123");
  put(d.ConfirmPassword, u"abc124");
  put(d.Language, "de");
  put(d.DisplayUnit, "SI");
  put(d.AdditionalData[0].Key, u"shift");
  put(d.AdditionalData[0].Value, u"night");
  d.Roles[0] = 2;  // Operators
  // No Confirm yet: the password and name marks are worked out in each cycle while the operator
  // types. abc123 meets the criteria, but abc124 does not match it, so just the confirmation is
  // marked as wrong.
  cycle();
  EXPECT_EQ(d.CriteriaNotMet, ksWARDEN_PASSWORD_CRIT_NONE);
  EXPECT_EQ(d.NewPasswordOk, 1u);
  EXPECT_EQ(d.ConfirmPasswordOk, 0u);
  EXPECT_EQ(d.UserNameOk, 1u);
  put(d.NewPassword, u"ab");
  cycle();
  EXPECT_EQ(d.CriteriaNotMet, ksWARDEN_PASSWORD_CRIT_LENGTH);
  EXPECT_EQ(d.NewPasswordOk, 0u);
  put(d.NewPassword, u"abc123");

  d.Confirm = 1;
  cycle();
  // The mismatch is found in the call that sees Confirm, without an EXECUTE phase, so no settle()
  // is needed. Just the confirmation is emptied; the other entries are there again when the box is
  // closed.
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_->MessageBox.ErrorNumber, 28698u);
  EXPECT_EQ(text(d.ConfirmPassword), u"");
  confirmBox();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG) << "the dialog opens again";
  EXPECT_EQ(text(d.UserName), u"anna");
  EXPECT_EQ(text(d.NewPassword), u"abc123");

  const size_t added = actions("4");
  put(d.ConfirmPassword, u"abc123");
  d.Confirm = 1;
  cycle();
  // Checked before settle() on purpose: the password has to leave the dialog in the very call that
  // hands it over, not when the command ends.
  EXPECT_EQ(text(d.NewPassword), u"") << "emptied once sent";
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(text(d.UserName), u"");
  EXPECT_EQ(text(d.FullName), u"");
  EXPECT_EQ(d.Language[0], 0);
  EXPECT_EQ(text(d.AdditionalData[0].Key), u"");
  EXPECT_TRUE(zr_user_exists("anna"));
  EXPECT_TRUE(zr_user_has_role("anna", "Operators"));
  EXPECT_TRUE(zr_user_password_is("anna", "abc123"));
  EXPECT_EQ(text(ui_->User.List.UserNames[0]), u"anna") << "the list was read again";
  EXPECT_EQ(actions("4"), added + 1);
  selectUser(u"anna");
  EXPECT_EQ(text(ui_->User.Info.FullName), u"Anna Ärger");
  EXPECT_STREQ(ui_->User.Info.Language, "de");
  EXPECT_STREQ(ui_->User.Info.DisplayUnit, "SI");
  EXPECT_EQ(text(ui_->User.Info.AdditionalData[0].Value), u"night");
  EXPECT_EQ(ui_->User.Info.Roles[0], 2u);
  EXPECT_EQ(ui_->User.Info.RemainingAttempts, 3);

  // A name the manager refuses: its error, the dialog again.
  ui_->User.Create.ShowDialog = 1;
  cycle();
  put(d.UserName, u"anna");
  put(d.NewPassword, u"abc123");
  put(d.ConfirmPassword, u"abc123");
  d.Confirm = 1;
  cycle();
  // The manager is the one to find the duplicate name, so this error may come after an EXECUTE
  // phase. Cancel in the error box leads back to the dialog just as Confirm does; leaving the
  // dialog takes its own Cancel.
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_->MessageBox.ErrorNumber, 0x7002u) << "user exists";
  ui_->MessageBox.Cancel = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  d.Cancel = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(text(d.UserName), u"") << "cancel empties the dialog";
}

TEST_F(ManagerScreenBlock, EditLockAndDeleteUsers) {
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  selectUser(u"op");
  KsWardenMgrUICreateDlgType& d = ui_->User.Edit.Dialog;
  // Opening the edit dialog must fill it from the selected user and empty the password fields. A
  // leftover here would otherwise be taken for a new password.
  put(d.NewPassword, u"stale1");
  ui_->User.Edit.ShowDialog = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(text(d.UserName), u"op");
  EXPECT_EQ(d.Roles[0], 2u);
  EXPECT_EQ(text(d.NewPassword), u"");
  put(d.FullName, u"Operator One");
  d.Confirm = 1;
  cycle();
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(text(ui_->User.Info.FullName), u"Operator One");
  EXPECT_TRUE(zr_user_password_is("op", "abc12")) << "an empty new password keeps the old one";
  EXPECT_EQ(actions("9"), 0u) << "a data change leaves no audit event";

  // A new password must be confirmed; a confirmed one is the user's from then on.
  ui_->User.Edit.ShowDialog = 1;
  cycle();
  put(d.NewPassword, u"xyz789");
  put(d.ConfirmPassword, u"xyz780");
  d.Confirm = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_->MessageBox.ErrorNumber, 28698u);
  confirmBox();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG) << "the dialog again";
  EXPECT_EQ(text(d.NewPassword), u"xyz789") << "what the operator entered stays";
  put(d.ConfirmPassword, u"xyz789");
  d.Confirm = 1;
  cycle();
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE) << ui_->MessageBox.ErrorNumber;
  EXPECT_TRUE(zr_user_password_is("op", "xyz789"));
  EXPECT_EQ(actions("9"), 1u);
  EXPECT_EQ(text(d.NewPassword), u"") << "a password handed over leaves the dialog";
  EXPECT_EQ(text(d.ConfirmPassword), u"");

  const size_t locks = actions("6"), unlocks = actions("7");
  ui_->User.Lock = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(ui_->MessageBox.Type, ksWARDEN_MSG_CONFIRM_LOCK);
  confirmBox();
  settle();
  EXPECT_TRUE(ui_->User.Info.Locked);
  // The same request flag serves both directions; the state of the selected user decides which
  // question is asked, and so whether the answer locks or unlocks.
  ui_->User.Lock = 1;
  cycle();
  EXPECT_EQ(ui_->MessageBox.Type, ksWARDEN_MSG_CONFIRM_UNLOCK) << "a locked user is asked to be unlocked";
  confirmBox();
  settle();
  EXPECT_FALSE(ui_->User.Info.Locked);
  EXPECT_EQ(actions("6"), locks + 1);
  EXPECT_EQ(actions("7"), unlocks + 1);

  // A question cancelled: nothing happens.
  ui_->User.Remove = 1;
  cycle();
  EXPECT_EQ(ui_->MessageBox.Type, ksWARDEN_MSG_CONFIRM_DELETE);
  ui_->MessageBox.Cancel = 1;
  cycle();
  ui_->MessageBox.Cancel = 0;
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_TRUE(zr_user_exists("op"));
  // NoDelete: the deleted user stays, shown as inactive.
  const size_t deletes = actions("5");
  ui_->User.Remove = 1;
  cycle();
  confirmBox();
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  // The row is still in the list and is marked with option 1, while root keeps 0. The delete event
  // is written although the user's record remains.
  EXPECT_EQ(ui_->User.List.UserOptions[userRow(u"op")], 1);
  EXPECT_EQ(ui_->User.List.UserOptions[userRow(u"root")], 0);
  EXPECT_EQ(actions("5"), deletes + 1);
}

TEST_F(ManagerScreenBlock, AddEditAndDeleteRoles) {
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  KsWardenMgrUIRoleCreateDlgType& c = ui_->Role.Create.Dialog;
  put(c.Name, u"stale");
  ui_->Role.Create.ShowDialog = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(text(c.Name), u"");
  // Root's level is 100, and a new role has to stay below it, hence 99 as the highest level the
  // dialog offers.
  EXPECT_EQ(c.LevelLimit, 99);
  EXPECT_EQ(c.AccessRightsLimit[0], ksWARDEN_ACCESS_FULL);
  put(c.Name, u"Shift");
  c.Level = 20;
  c.AccessRights[0] = ksWARDEN_ACCESS_VIEW;
  c.AccessRights[1] = static_cast<KsWardenAccessRightEnum>(7);  // sent as 0
  const size_t added = actions("12");
  c.Confirm = 1;
  cycle();
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_TRUE(zr_user_role_exists("Shift"));
  EXPECT_EQ(actions("12"), added + 1);
  const int row = roleRow(u"Shift");
  ASSERT_GE(row, 1);
  EXPECT_EQ(text(ui_->Role.SelectList.Names[row]), u"Shift");
  // Selecting the new role matters for the steps below as well: the edit dialog and the delete
  // question act on the selected role.
  ui_->Role.List.SelectedIndex = static_cast<UINT>(row);
  cycles(2);
  EXPECT_EQ(text(ui_->Role.Info.Name), u"Shift");
  EXPECT_EQ(ui_->Role.Info.Level, 20);
  EXPECT_EQ(ui_->Role.Info.AccessRights[0], ksWARDEN_ACCESS_VIEW);
  EXPECT_EQ(ui_->Role.Info.AccessRights[1], ksWARDEN_ACCESS_UNDEFINED);

  // Editing: the dialog's name changes nothing, the level does; no audit event.
  const size_t events = userEvents().size();
  KsWardenMgrUIRoleDlgType& e = ui_->Role.Edit.Dialog;
  ui_->Role.Edit.ShowDialog = 1;
  cycle();
  EXPECT_EQ(text(e.Name), u"Shift");
  EXPECT_EQ(e.Level, 20);
  put(e.Name, u"Other");
  e.Level = 30;
  e.Confirm = 1;
  cycle();
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(text(ui_->Role.Info.Name), u"Shift");
  EXPECT_EQ(ui_->Role.Info.Level, 30);
  EXPECT_FALSE(zr_user_role_exists("Other"));
  EXPECT_EQ(userEvents().size(), events);

  // An index beyond the role table: 28691, then the dialog again as it was left.
  ui_->Role.Edit.ShowDialog = 1;
  cycle();
  // The dialog's Index, not its Name, tells which role is meant. After the error the dialog keeps
  // 40 and 35 and is not filled again from the role, whose level is still 30.
  e.Index = 40;
  e.Level = 35;
  e.Confirm = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_->MessageBox.ErrorNumber, 28691u);
  confirmBox();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(e.Index, 40u);
  EXPECT_EQ(e.Level, 35);
  e.Cancel = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(ui_->Role.Info.Level, 30) << "a cancelled dialog changes nothing";

  const size_t deleted = actions("13");
  ui_->Role.Remove = 1;
  cycle();
  EXPECT_EQ(ui_->MessageBox.Type, ksWARDEN_MSG_CONFIRM_ROLE_DELETE);
  confirmBox();
  settle();
  EXPECT_FALSE(zr_user_role_exists("Shift"));
  EXPECT_EQ(roleRow(u"Shift"), -1);
  EXPECT_EQ(actions("13"), deleted + 1);

  // The blank row above the roles names no role.
  ui_->Role.List.SelectedIndex = 0;
  // Choosing the row is enough to raise the error, without any request flag, and Info is emptied.
  // The box has to be answered before the screen is idle again.
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_->MessageBox.ErrorNumber, 28678u);
  EXPECT_EQ(text(ui_->Role.Info.Name), u"");
  confirmBox();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
}

TEST_F(ManagerScreenBlock, TwoRequestsInOneCycleRunOneAfterTheOther) {
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  ui_->User.Remove = 1;
  ui_->Role.Remove = 1;
  cycle();
  EXPECT_EQ(ui_->MessageBox.Type, ksWARDEN_MSG_CONFIRM_DELETE);
  EXPECT_TRUE(ui_->Role.Remove) << "waits while a command is current";
  ui_->MessageBox.Cancel = 1;
  cycle();
  // Cancel must be down before the next cycle, because that cycle opens the role question and
  // would find the old answer still set.
  ui_->MessageBox.Cancel = 0;
  cycle();
  EXPECT_EQ(ui_->MessageBox.Type, ksWARDEN_MSG_CONFIRM_ROLE_DELETE);
  EXPECT_FALSE(ui_->Role.Remove);
  ui_->MessageBox.Cancel = 1;
  cycle();
}

// A WSTRING field that the HMI filled to its last unit, without a zero unit: the text
// ends with the field, not in the field behind it.
TEST_F(ManagerScreenBlock, TextFieldsAreReadWithinTheirLength) {
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  KsWardenMgrUICreateDlgType& d = ui_->User.Create.Dialog;
  ui_->User.Create.ShowDialog = 1;
  cycle();
  // Fills every unit of the array, the one for the closing zero included, so nothing in the field
  // marks the end of the text.
  for (auto& unit : d.UserName) unit = u'n';
  put(d.FullName, u"FULL");
  put(d.NewPassword, u"abc123");
  put(d.ConfirmPassword, u"abc123");
  d.Confirm = 1;
  cycle();
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE) << ui_->MessageBox.ErrorNumber;
  EXPECT_TRUE(zr_user_exists(std::string(50, 'n').c_str())) << "50 units, the field's length";
  // The name that would result from reading on past the field: its 51 units followed by the text
  // of FullName.
  EXPECT_FALSE(zr_user_exists((std::string(51, 'n') + "FULL").c_str()));
}

TEST_F(ManagerScreenBlock, CopiedInstanceRunsOnceAsDisabledThenStartsAgain) {
  startLogin();
  startScreen();
  // A plain copy of the structure takes over the internal words of b_ too. Wiping the original
  // leaves one structure with that state, as when a PLC variable is moved to another address.
  KsWardenManagerUI_typ copy = b_;
  std::memset(&b_, 0, sizeof b_);
  screen_(&copy);
  EXPECT_FALSE(copy.Active);
  EXPECT_EQ(copy.Enable, 1);
  for (int i = 0; i < 20 && !copy.Active; ++i) {
    // The login block is called directly, since cycle() would call the screen with the wiped b_
    // and not with the copy.
    e_.login(&l_.fb);
    screen_(&copy);
    pump();
  }
  EXPECT_TRUE(copy.Active);
  copy.Enable = 0;
  // TearDown looks after b_ and not after this local copy, so the copy has to be disabled and run
  // down before the test returns.
  for (int i = 0; i < 30 && copy.Internal[2] != 0; ++i) {
    screen_(&copy);
    pump();
  }
  EXPECT_EQ(copy.Internal[2], 0u);
}


// Export and import over the device "HD" on a folder of the test; the export service
// asks about existing users and roles (import mode overwrite).
class ManagerScreenFiles : public ManagerScreenBlock {
 protected:
  // Value 2 is the overwrite mode for users and roles. With NoDelete off, a deleted user really
  // disappears, which the paging test at the end relies on.
  const char* extraConfig() override {
    return "[WardenMgmt/Mgr]\nImportUser : UDINT = 2\nImportRole : UDINT = 2\nNoDelete : BOOL = FALSE\n";
  }
  void SetUp() override {
    ManagerScreenBlock::SetUp();
    ASSERT_EQ(zr_file_device_set("HD", dir_.c_str()), 0u);
  }
  bool exists(const std::string& name) const {
    std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "r");
    if (f != nullptr) std::fclose(f);
    return f != nullptr;
  }
  void touch(const std::string& name) const {
    std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // The name is given without an extension; the file appears with .usr added. Needs a logged-in
  // user with the right to export.
  void exportTo(const std::string& name) {
    ui_->Export.ShowDialog = 1;
    cycle();
    ASSERT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG);
    EXPECT_EQ(ui_->Export.Dialog.LayerStatus & 1u, 0u);
    put(ui_->Export.Dialog.FileName, name);
    ui_->Export.Dialog.Confirm = 1;
    cycle();
    settle();
    ASSERT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE) << ui_->MessageBox.ErrorNumber;
  }
  // Import.ShowDialog: the listing, then the import dialog open over it.
  void openImport() {
    // Other than for the export, the files are listed before the dialog opens, so settle() has to
    // come before the check for WAIT_DLG.
    ui_->Import.ShowDialog = 1;
    cycle();
    settle();
    ASSERT_EQ(ui_->Status, ksWARDEN_UI_STATUS_WAIT_DLG);
    EXPECT_EQ(ui_->Import.Dialog.LayerStatus & 1u, 0u);
  }
};

TEST_F(ManagerScreenFiles, ExportListAndImportWithoutQuestions) {
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  exportTo("users");
  EXPECT_TRUE(exists("users.usr"));
  // With the exported users.usr this makes seven .usr files, and notes.txt has to be filtered out.
  // In sorted order users.usr is the seventh and falls outside the five rows shown, so the import
  // below has to name it in FileName.
  for (const char* f : {"a1.usr", "a2.usr", "a3.usr", "a4.usr", "a5.usr", "a6.usr", "notes.txt"}) touch(f);

  openImport();
  const KsWardenMgrUIImportListType& list = ui_->Import.Dialog.List;
  EXPECT_STREQ(list.FileNames[0], "a1.usr");
  EXPECT_STREQ(list.FileNames[4], "a5.usr") << "7 matching files, 5 shown";
  EXPECT_EQ(list.MaxSelection, 4u);
  EXPECT_EQ(list.SelectedIndex, 0u);
  EXPECT_TRUE(ui_->Import.Dialog.Users);
  EXPECT_TRUE(ui_->Import.Dialog.Roles);

  // No confirmation asked for: the import starts in the call that sees Confirm.
  put(ui_->Import.Dialog.FileName, "users.usr");
  ui_->Import.Dialog.Confirm = 1;
  cycle();
  EXPECT_EQ(ui_->Import.ConfirmDialog.LayerStatus & 1u, 1u) << "no question";
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE) << ui_->MessageBox.ErrorNumber;

  // A selection beyond the list: 28702.
  openImport();
  // Row 6 would be the seventh matching file, but just the rows 0 to 4 exist in the list. Closing
  // this error leads to idle and not back to the dialog, unlike in the user and role dialogs.
  ui_->Import.Dialog.List.SelectedIndex = 6;
  ui_->Import.Dialog.Confirm = 1;
  cycle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_->MessageBox.ErrorNumber, 28702u);
  confirmBox();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE);
}

TEST_F(ManagerScreenFiles, ImportAsksAboutExistingRolesAndUsers) {
  b_.UISetup.Confirmation.OverwriteRole = 1;
  b_.UISetup.Confirmation.OverwriteUser = 1;
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  exportTo("users");
  openImport();
  put(ui_->Import.Dialog.FileName, "users.usr");
  ui_->Import.Dialog.Confirm = 1;
  cycle();
  settle();
  KsWardenMgrUIImportConfirmType& q = ui_->Import.ConfirmDialog;
  ASSERT_EQ(q.LayerStatus & 1u, 0u) << "a question";
  EXPECT_EQ(q.Type, ksWARDEN_CONFIRM_ROLE);
  // The file holds Admins, Operators, root and op, and all four exist already. Roles are asked
  // about first, then users, and the number counts the conflicts of the current kind that are
  // still open, this one included: 2, then 1, then 2 again for the users.
  EXPECT_EQ(q.NumberOfConflicts, 2u);
  EXPECT_EQ(text(q.Name), u"Admins");
  q.Confirm = 1;  // overwrite Admins
  cycle();
  EXPECT_EQ(q.Type, ksWARDEN_CONFIRM_ROLE);
  EXPECT_EQ(q.NumberOfConflicts, 1u);
  EXPECT_EQ(text(q.Name), u"Operators");
  q.Cancel = 1;  // skip Operators; the users next
  cycle();
  EXPECT_EQ(q.Type, ksWARDEN_CONFIRM_USER);
  EXPECT_EQ(q.NumberOfConflicts, 2u);
  EXPECT_EQ(text(q.Name), u"root") << "in the order of the file";
  // Together with Cancel this answers for root and op at once, so the question layer closes in the
  // same call.
  q.ApplyForAll = 1;
  q.Cancel = 1;  // skip every remaining user
  cycle();
  EXPECT_EQ(q.LayerStatus & 1u, 1u) << "no question left";
  settle();
  EXPECT_EQ(ui_->Status, ksWARDEN_UI_STATUS_IDLE) << ui_->MessageBox.ErrorNumber;
  EXPECT_EQ(ui_->DefaultLayerStatus & 2u, 0u);
}

// NoDelete off: deleting the last user of the last page pulls the page back.
TEST_F(ManagerScreenFiles, DeletingTheLastUserOfTheLastPage) {
  for (const char* u : {"u1", "u2", "u3"}) ASSERT_EQ(zr_user_external_create_user(u), 0);
  b_.UISetup.UserListSize = 2;
  startLogin();
  startScreen();
  loginAs(u"root", u"Root1");
  KsWardenMgrUIUserListType& list = ui_->User.List;
  // Five users, op, root, u1, u2 and u3, on pages of two. StepDown scrolls when the last row is
  // selected, so row 1 is chosen each time and the offset goes 1, 2, 3, which shows u2 and u3.
  for (int i = 0; i < 3; ++i) {
    list.SelectedIndex = 1;
    list.StepDown = 1;
    cycles(2);
  }
  ASSERT_EQ(text(list.UserNames[1]), u"u3") << "the last page";
  ASSERT_EQ(text(list.UserNames[0]), u"u2");
  selectUser(u"u3");
  ui_->User.Remove = 1;
  cycle();
  confirmBox();
  settle();
  cycles(2);
  EXPECT_FALSE(zr_user_exists("u3"));
  // Four users are left, so the last offset is 4 - 2 = 2 and the old offset 3 is no longer valid.
  // The page shows positions 2 and 3, and the selection stays on row 1, now u2.
  EXPECT_EQ(text(list.UserNames[0]), u"u1") << "the offset pulled back";
  EXPECT_EQ(text(list.UserNames[1]), u"u2");
  EXPECT_EQ(list.SelectedIndex, 1u);
  EXPECT_EQ(list.MaxSelection, 1u);
}

}  // namespace
}  // namespace wardentest
