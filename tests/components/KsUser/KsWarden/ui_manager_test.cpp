// The user-manager screen's pieces on the static twin of the library: the pager's pass
// over a table of lists and buttons, the password fields' comparison, and commands
// deleted while a service still works on their request (a scripted user manager and
// export service, the platform's file manager), whose late answers must reach nothing
// freed.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "KsWarden.h"
#include "kest/Service.hpp"
#include "kest/platform/ComEntry.hpp"
#include "screen_fields.hpp"
#include "ui/ManagerCommands.hpp"
#include "ui/ManagerFiles.hpp"
#include "ui/ManagerLists.hpp"
#include "ui/ScreenText.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

namespace wardentest {
namespace {

using namespace kest::User::UserIf;
using kest::IAsyncResult;
using Manager = kest::IUserManagerService;

// ---- the pager ----

struct PagerCase {
  const char* what;
  // The first six values are set before the pass. page is the number of rows shown, window the
  // margin of rows at either edge where paging scrolls instead of moving the selection, and blank
  // the number of empty rows above the first entry. A lastTotal that differs from total stands for
  // a list that grew or shrank since the last pass.
  int32_t total, lastTotal, page, window, blank, offset;
  bool refresh;
  UINT selected;
  // At most one button is set in a row. counterMoved makes the pass see a counter other than the
  // one the pager remembers, which has to cause a query even though nothing else changed.
  bool pageUp, stepUp, pageDown, stepDown, counterMoved;
  // expected
  bool query;
  // Paging scrolls by the page less both margins, 10 - 2 = 8 rows: from offset 0 to 8, or from 10
  // back to 2. The offset stops at total - page, so after a deletion that leaves 20 entries, 11
  // falls back to 10 and the rows must be queried again.
  int32_t offsetAfter;
  // The highest selectable row is the smaller of page and total, less 1, plus blank: 9 for a full
  // page of ten, 2 for three users, and 3 for three roles below a blank row. A selection above it
  // is pulled down. Where the pass does not write MaxSelection, the zero from the memset remains.
  UINT selectedAfter, maxSelection;
  // The range is a percentage counted from the bottom. RangeEnd is 100 - 100 * offset / total, and
  // RangeStart takes off a further page, with 0 as its floor. For 30 entries at offset 8 that
  // gives 100 - 26.67 = 73.33 and 100 - 60 = 40. An empty list gives start 100 and end 0.
  float rangeStart, rangeEnd;  // checked where the pass writes them (-1: not written)
};

TEST(UiPager, PassesOverListsAndButtons) {
  const PagerCase cases[] = {
      {"first pass of 30 in pages of 10", 30, 0, 10, 1, 0, 0, true, 0, 0, 0, 0, 0, 0, true, 0, 0, 9, 66.67f, 100.0f},
      {"PageDown from row 8", 30, 30, 10, 1, 0, 0, false, 8, 0, 0, 1, 0, 0, true, 8, 8, 9, 40.0f, 73.33f},
      {"PageDown at the end", 30, 30, 10, 1, 0, 20, false, 8, 0, 0, 1, 0, 0, false, 20, 9, 0, -1, -1},
      {"StepDown on the last row of the last page", 30, 30, 10, 1, 0, 20, false, 9, 0, 0, 0, 1, 0, false, 20, 9, 0,
       -1, -1},
      {"StepUp on row 0 of the first page", 30, 30, 10, 1, 0, 0, false, 0, 0, 1, 0, 0, 0, false, 0, 0, 0, -1, -1},
      {"StepUp within the window scrolls", 30, 30, 10, 1, 0, 5, false, 1, 0, 1, 0, 0, 0, true, 4, 1, 9, 53.33f,
       86.67f},
      {"StepUp below the window moves the row", 30, 30, 10, 1, 0, 5, false, 5, 0, 1, 0, 0, 0, false, 5, 4, 0, -1, -1},
      {"PageUp within the window", 30, 30, 10, 1, 0, 10, false, 1, 1, 0, 0, 0, 0, true, 2, 1, 9, 60.0f, 93.33f},
      {"PageUp below the window goes to it", 30, 30, 10, 1, 0, 10, false, 6, 1, 0, 0, 0, 0, false, 10, 1, 0, -1, -1},
      {"PageDown above the lower window", 30, 30, 10, 1, 0, 0, false, 2, 0, 0, 1, 0, 0, false, 0, 8, 0, -1, -1},
      {"the last user of the last page deleted", 20, 21, 10, 1, 0, 11, false, 9, 0, 0, 0, 0, 0, true, 10, 9, 9,
       0.0f, 50.0f},
      {"a shorter list limits the selection", 3, 5, 10, 1, 0, 0, false, 4, 0, 0, 0, 0, 0, false, 0, 2, 2, 0.0f,
       100.0f},
      {"an empty list", 0, 0, 10, 1, 0, 0, true, 0, 0, 0, 0, 0, 0, true, 0, 0, 0, 100.0f, 0.0f},
      {"the manager's counter moved", 30, 30, 10, 1, 0, 0, false, 3, 0, 0, 0, 0, 1, true, 0, 3, 0, -1, -1},
      {"role list: the blank row above", 3, 0, 9, 1, 1, 0, true, 0, 0, 0, 0, 0, 0, true, 0, 1, 3, 0.0f, 100.0f},
      {"role list: StepUp to the first role", 3, 3, 9, 1, 1, 0, false, 2, 0, 1, 0, 0, 0, false, 0, 1, 0, -1, -1},
  };
  for (const PagerCase& c : cases) {
    SCOPED_TRACE(c.what);
    KsWardenMgrUIUserListType list;
    std::memset(&list, 0, sizeof list);
    // A written range lies between 0 and 100, so -1 can remain only if the pass left the field
    // alone.
    list.RangeStart = -1;
    list.RangeEnd = -1;
    Pager pager(c.page, c.window, c.blank);
    pager.total = c.total;
    pager.lastTotal = c.lastTotal;
    pager.offset = c.offset;
    pager.refresh = c.refresh;
    // The pager remembers 7; passing 7 again means no change in the manager, and 8 means one.
    pager.counter = 7;
    list.SelectedIndex = c.selected;
    list.PageUp = c.pageUp;
    list.StepUp = c.stepUp;
    list.PageDown = c.pageDown;
    list.StepDown = c.stepDown;
    EXPECT_EQ(pager.pass(list, c.counterMoved ? 8u : 7u), c.query);
    EXPECT_EQ(pager.offset, c.offsetAfter);
    EXPECT_EQ(list.SelectedIndex, c.selectedAfter);
    EXPECT_EQ(list.MaxSelection, c.maxSelection);
    EXPECT_NEAR(list.RangeStart, c.rangeStart, 0.01);
    EXPECT_NEAR(list.RangeEnd, c.rangeEnd, 0.01);
    // The buttons are requests that the pass consumes, also when the list cannot move. Left set,
    // one press would act again on the next call.
    EXPECT_FALSE(list.PageUp || list.StepUp || list.PageDown || list.StepDown) << "the buttons are cleared";
  }
}

// ---- the password fields ----

TEST(UiPasswordFields, SameTextUpToTheZeroUnit) {
  struct Case {
    std::u16string a, b;
    bool same;
  } cases[] = {{u"abc12", u"abc12", true},       {u"abc12", u"abc13", false},
               {u"abc12", u"abc1", false},       {u"", u"", true},
               {u"", u"x", false},               {u"ab\0xy", u"ab\0zz", true},
               {u"abcdefghij", u"abcdefghij", true}};  // the whole field, no zero unit
  for (const Case& c : cases) {
    WCHAR_T a[10], b[10];
    std::memset(a, 0, sizeof a);
    std::memset(b, 0, sizeof b);
    // At most ten units are copied into the zeroed fields. Shorter text is therefore followed by a
    // zero, while "abcdefghij" fills the field and leaves none, so the comparison has to stop at
    // the field's end by itself.
    std::copy(c.a.begin(), c.a.begin() + std::min<size_t>(c.a.size(), 10), a);
    std::copy(c.b.begin(), c.b.begin() + std::min<size_t>(c.b.size(), 10), b);
    EXPECT_EQ(sameText(a, b), c.same) << std::string(c.a.begin(), c.a.end());
  }
}

// ---- receivers outliving their command ----

// Keeps the receiver of every asynchronous call and answers when the test says.
struct Pending {
  std::vector<IAsyncResult*> results;
  void keep(IAsyncResult* r) {
    // The receiver is told that the work has started before it is stored, as a service does that
    // answers later. From then on the test holds a bare pointer, which is good until the answer.
    r->started();
    results.push_back(r);
  }
  void answerAll(int32_t status) {
    // The vector is walked while answering, so a receiver must not start another kept call from
    // inside its answer: the push_back could move the elements under the loop.
    for (IAsyncResult* r : results) {
      if (status == 0)
        r->completed();
      else
        r->failed(status);
    }
    // Forgetting the receivers keeps a second answerAll from answering the same ones again, and
    // lets a test count just the calls made since.
    results.clear();
  }
};

// Adding a user or a role stays open until the test answers it; the synchronous changes succeed at
// once with 0 and do nothing.
struct FakeManager final : kest::ServiceBase<Manager> {
  FakeManager() : ServiceBase("kest.User") {}
  void loginUser(llvm::StringRef, llvm::StringRef, uint32_t*, IAsyncResult*) override {}
  void tryLoginUser(llvm::StringRef, llvm::StringRef, IAsyncResult*) override {}
  int32_t logoutUser(uint32_t) override { return 0; }
  void addUser(uint32_t, llvm::StringRef, llvm::StringRef, llvm::StringRef, llvm::StringRef, Names,
               IAsyncResult* r) override {
    pending.keep(r);
  }
  void addUser(uint32_t, llvm::StringRef name, llvm::StringRef password, llvm::StringRef, llvm::StringRef, Names,
               DataPairs, IAsyncResult* r) override {
    // The texts are copied here because a StringRef does not own its characters, and the command's
    // buffers may be gone when the test looks at them.
    sent.push_back(name.str() + "/" + password.str());
    pending.keep(r);
  }
  int32_t removeUser(uint32_t, llvm::StringRef) override { return 0; }
  int32_t changePassword(uint32_t, llvm::StringRef) override { return 0; }
  int32_t changeUserData(uint32_t, llvm::StringRef, llvm::StringRef, llvm::StringRef, llvm::StringRef,
                         Names) override {
    return 0;
  }
  int32_t changeUserData(uint32_t, llvm::StringRef, llvm::StringRef, llvm::StringRef, llvm::StringRef, Names,
                         DataPairs) override {
    return 0;
  }
  int32_t lockUser(uint32_t, llvm::StringRef) override { return 0; }
  int32_t unlockUser(uint32_t, llvm::StringRef) override { return 0; }
  int32_t traverseUsers(IUserQuery&) override { return 0; }
  int32_t getUserInfo(llvm::StringRef, IUserQuery&) override { return 0; }
  void addRole(uint32_t, llvm::StringRef, int32_t, bool, Rights, IAsyncResult* r) override { pending.keep(r); }
  int32_t removeRole(uint32_t, llvm::StringRef) override { return 0; }
  int32_t changeRoleData(uint32_t, llvm::StringRef, int32_t, bool, Rights) override { return 0; }
  int32_t traverseRoles(IRoleQuery&) override { return 0; }
  PasswordCriteriaEnum checkPasswordStrength(llvm::StringRef) override { return CRITERIA_NONE; }
  bool checkUserNameOk(llvm::StringRef) override { return true; }
  uint32_t maxFailedLogins() override { return 3; }
  uint32_t userUpdateCount() override { return 0; }
  uint32_t roleUpdateCount() override { return 0; }
  bool canEditUser(uint32_t, llvm::StringRef) override { return true; }
  bool canEditRole(uint32_t, llvm::StringRef) override { return true; }

  Pending pending;
  std::vector<std::string> sent;
};

struct FakeExport final : kest::ServiceBase<kest::IUserExportService> {
  FakeExport() : ServiceBase("kest.User.Export") {}
  int32_t exportData(uint32_t, llvm::StringRef device, llvm::StringRef file, IAsyncResult* r) override {
    files.push_back(device.str() + ":" + file.str());
    pending.keep(r);
    // The 0 says that the request was accepted. The outcome travels separately, through the
    // receiver that was kept.
    return 0;
  }
  int32_t checkImport(llvm::StringRef, llvm::StringRef, IAsyncResult* r) override {
    pending.keep(r);
    return 0;
  }
  void skipImport() override {}
  Names usersToOverwrite() override { return Names(); }
  Names rolesToOverwrite() override { return Names(conflicts); }
  void setUserImportSkip(bool, Names) override {}
  // The names are kept as they were passed, without copying their characters, so whoever passed
  // them must keep them alive until the import has been answered.
  void setRoleImportSkip(bool, Names names) override { roleSkip = names; }
  // What an import run reads of the names to skip while it works.
  std::string skipped() const {
    std::string all;
    // The characters are read at the time of this call. After the command is deleted, this shows
    // whether the memory behind the names outlived it.
    for (llvm::StringRef n : roleSkip) all += n.str() + ";";
    return all;
  }
  int32_t importData(uint32_t, llvm::StringRef, llvm::StringRef, bool, IAsyncResult* r) override {
    pending.keep(r);
    return 0;
  }

  Pending pending;
  std::vector<std::string> files;
  std::vector<llvm::StringRef> conflicts{"Admins", "Operators"};
  Names roleSkip;
};

class ManagerCommandReceivers : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ui_.reset(new KsWardenMgrUIConnectType);
    std::memset(ui_.get(), 0, sizeof *ui_);
    std::memset(&setup_, 0, sizeof setup_);
    std::strcpy(setup_.FileDevice, "HD");
    std::strcpy(setup_.FileExtension, "usr");
    // Ownership goes to the registry through the smart pointers below; the raw pointers are for
    // the test's own access and must not be deleted or used after the platform reset in TearDown.
    manager_ = new FakeManager;
    export_ = new FakeExport;
    ASSERT_EQ(GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(manager_), nullptr), 0);
    ASSERT_EQ(GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(export_), nullptr), 0);
  }
  void TearDown() override { zr_platform_reset(); }

  std::unique_ptr<KsWardenMgrUIConnectType> ui_;
  KsWardenMgrUISetupType setup_;
  FakeManager* manager_ = nullptr;
  FakeExport* export_ = nullptr;
  UINT layer_ = 0;
  LoginRef noLogin_;
};

TEST_F(ManagerCommandReceivers, AnswersAfterTheCommandsWentReachNothingFreed) {
  RoleInfo roles;
  auto addUser = std::make_unique<CommandAddUser>(noLogin_,
                                                  &ui_->User.Create.Dialog, &layer_, nullptr, &roles);
  put(ui_->User.Create.Dialog.UserName, u"anna");
  put(ui_->User.Create.Dialog.NewPassword, u"abc123");
  // Both password fields have to match, otherwise execute would end without sending anything and
  // there would be no late answer to test.
  put(ui_->User.Create.Dialog.ConfirmPassword, u"abc123");
  ASSERT_EQ(addUser->execute(), kCommandBusy);
  EXPECT_EQ(manager_->sent, (std::vector<std::string>{"anna/abc123"}));
  auto addRole = std::make_unique<CommandAddRole>(noLogin_,
                                                  &ui_->Role.Create.Dialog, &layer_, nullptr);
  ASSERT_EQ(addRole->execute(), kCommandBusy);
  auto exporter = std::make_unique<CommandExport>(noLogin_, ui_.get(), setup_);
  std::strcpy(ui_->Export.Dialog.FileName, "users");
  exporter->showDialog();
  ASSERT_EQ(exporter->execute(), kCommandBusy);
  EXPECT_EQ(export_->files, (std::vector<std::string>{"HD:users.usr"}));
  // The user and the role wait in the manager's list, and the export in the service's own. All
  // three must still be open when the commands are deleted, or the answers below would prove
  // nothing.
  ASSERT_EQ(manager_->pending.results.size(), 2u);
  addUser.reset();
  addRole.reset();
  exporter.reset();
  manager_->pending.answerAll(0);  // into receivers the commands no longer hold
  // A failure goes through the other branch of the answer. No expectation follows, because a
  // receiver reaching into a deleted command would show as a crash or a memory checker's report.
  export_->pending.answerAll(static_cast<int32_t>(0xC092601Eu));
}

// The import's names to skip are read by the export service until the import has run,
// also when the command went meanwhile.
TEST_F(ManagerCommandReceivers, NamesToSkipOutliveTheImportCommand) {
  // Makes the import ask before it overwrites a role; the two conflicts scripted in the export
  // service then lead to a question.
  setup_.Confirmation.OverwriteRole = 1;
  auto import = std::make_unique<CommandImport>(noLogin_, ui_.get(), setup_);
  ASSERT_TRUE(import->showDialog());
  std::strcpy(ui_->Import.Dialog.FileName, "users.usr");
  ASSERT_EQ(import->execute(), kCommandBusy);  // the check
  // Ends the check and empties the list, so that the single receiver counted further down is the
  // one of the import itself.
  export_->pending.answerAll(0);
  ASSERT_EQ(import->execute(), kCommandBusy);  // the first question
  EXPECT_EQ(ui_->Import.ConfirmDialog.Type, ksWARDEN_CONFIRM_ROLE);
  // Cancel on its own answers for one role; together with ApplyForAll it covers "Admins" and
  // "Operators", so no second question comes up.
  ui_->Import.ConfirmDialog.ApplyForAll = 1;
  ui_->Import.ConfirmDialog.Cancel = 1;
  ASSERT_EQ(import->execute(), kCommandBusy);  // both skipped, no question left
  ASSERT_EQ(import->execute(), kCommandBusy);  // the import started
  ASSERT_EQ(export_->pending.results.size(), 1u);
  import.reset();
  // This has to be read before the answer below, since the names need to live only as long as the
  // import runs.
  EXPECT_EQ(export_->skipped(), "Admins;Operators;");
  export_->pending.answerAll(0);
}

// The platform's file manager fills the listing in the background: a command deleted
// before that leaves the entries a place to go, given back when the receiver goes.
TEST_F(ManagerCommandReceivers, ListingAfterTheCommandWentReachesNothingFreed) {
  // mkdtemp replaces the X characters in place, so the template has to be a writable array and not
  // a pointer to a literal.
  char templ[] = "/tmp/kswarden_list_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string dir = templ;
  // The device name is the one in setup_.FileDevice, so the listing command reads this directory.
  ASSERT_EQ(zr_file_device_set("HD", dir.c_str()), 0u);
  // Seven files are more than the five rows of the list: the first page ends with f4.usr, and
  // MaxSelection is 5 - 1 = 4.
  for (int i = 0; i < 7; ++i) {
    std::FILE* f = std::fopen((dir + "/f" + std::to_string(i) + ".usr").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  {
    CommandFileList list(&ui_->Import.Dialog.List, setup_, nullptr);
    EXPECT_FALSE(list.showDialog());
    ASSERT_EQ(list.execute(), kCommandBusy);
    // The listing proceeds only while the platform's background work is pumped; the next execute
    // then finds it finished and returns 0.
    zr_com_pump_all(10);
    ASSERT_EQ(list.execute(), 0);
    EXPECT_STREQ(ui_->Import.Dialog.List.FileNames[0], "f0.usr");
    EXPECT_STREQ(ui_->Import.Dialog.List.FileNames[4], "f4.usr");
    EXPECT_EQ(ui_->Import.Dialog.List.MaxSelection, 4u);
    list.showDialog();
    // The second listing is left unfinished on purpose: the scope ends here and deletes the
    // command with its request still open.
    ASSERT_EQ(list.execute(), kCommandBusy);
  }
  // The background work now finishes for a command that no longer exists. The directory is removed
  // after this, as the pending listing still refers to it.
  zr_com_pump_all(10);
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace wardentest
