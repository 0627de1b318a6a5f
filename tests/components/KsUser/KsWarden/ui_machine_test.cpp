// The screens' state machine, message box, dialog command base and role table on the
// static twin of the library: a scripted command records what the machine asks of it,
// and each test drives the machine call by call as the screen's cyclic call does.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "KsWarden.h"
#include "ui/Command.hpp"
#include "ui/RoleInfo.hpp"
#include "ui/StateMachine.hpp"
#include "zr/sim/reset.h"

namespace wardentest {
namespace {

using namespace kest::User::UserIf;

// A command whose answers the test scripts. Its own dialog is a Confirm/Cancel pair.
struct ScriptedCommand final : ICommand {
  explicit ScriptedCommand(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  BOOL showDialog() override {
    log_->push_back(name_ + ".show");
    return withDialog;
  }
  BOOL dialogConfirm() override { return confirm; }
  BOOL dialogCancel() override { return cancel; }
  int32_t execute() override {
    log_->push_back(name_ + ".execute");
    // Busy calls count as well: with busyCycles at 50, fifty calls return kCommandBusy and the
    // 51st returns result, which leaves executed at 51.
    ++executed;
    if (busyCycles > 0) {
      --busyCycles;
      return kCommandBusy;
    }
    return result;
  }
  ICommand* cmdOk() override { return onOk; }
  ICommand* cmdFail() override { return onFail; }

  std::string name_;
  std::vector<std::string>* log_;
  // At 0 the machine goes from showDialog to execute within the same call; at 1 it stops in
  // WAIT_DLG and polls confirm and cancel on later calls.
  BOOL withDialog = 0;
  BOOL confirm = 0;
  BOOL cancel = 0;
  int busyCycles = 0;
  int executed = 0;
  int32_t result = 0;
  ICommand* onOk = nullptr;
  ICommand* onFail = nullptr;
};

class UiMachine : public ::testing::Test {
 protected:
  // Members are built in declaration order: screen_, then box_, which is handed addresses inside
  // it, then screen, which is handed box_. Reordering them would let the box write to storage that
  // is not yet initialised, and the 0xF0 initialiser would then overwrite what it did to the main
  // layer.
  UiMachine() : box_(&screen_.MessageBox, &screen_.DefaultLayerStatus), screen(&box_) {}

  int32_t status() const { return screen.machine().stateNumber(); }
  ICommand* current() const { return screen.machine().command(); }
  void cycle() { screen.machine().handle(); }

  struct {
    KsWardenUIMessageBoxType MessageBox;
    // Bits other than bit 1 are preset so that a write of the whole word would show: opening the
    // box has to give 0xF2, and closing it 0xF0 again.
    UINT DefaultLayerStatus = 0xF0u;
  } screen_;
  ScreenMessageBox box_;
  ScreenMachine screen;
  std::vector<std::string> log;
};

TEST_F(UiMachine, BuiltIdleWithFourStatesInATableOfHundredAndTheMessageBoxHidden) {
  EXPECT_EQ(status(), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(current(), nullptr);
  EXPECT_EQ(screen.machine().tableSize(), 100u);
  int set = 0;
  // An unused entry reads as null, so the sum counts the filled entries, 4 out of 100.
  for (size_t i = 0; i < 100; ++i) set += screen.machine().stateAt(i) != nullptr;
  EXPECT_EQ(set, 4);
  EXPECT_EQ(screen_.MessageBox.LayerStatus, 1u);
  EXPECT_EQ(screen_.MessageBox.Type, ksWARDEN_MSG_NONE);
  EXPECT_EQ(screen_.DefaultLayerStatus, 0xF0u);
  cycle();
  EXPECT_EQ(status(), ksWARDEN_UI_STATUS_IDLE);
}

TEST_F(UiMachine, TwoCommandsWithoutDialogRunInOneCall) {
  ScriptedCommand first("first", &log), second("second", &log);
  // The follow-up from cmdOk is shown and executed inside the same handle call. second has no
  // follow-up of its own, so the chain ends in IDLE with no command held.
  first.onOk = &second;
  screen.machine().setCommand(&first);
  cycle();
  EXPECT_EQ(log, (std::vector<std::string>{"first.show", "first.execute", "second.show", "second.execute"}));
  EXPECT_EQ(status(), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(current(), nullptr);
}

TEST_F(UiMachine, BusyCommandStaysExecutingAndRunsOncePerCycle) {
  ScriptedCommand cmd("cmd", &log);
  cmd.busyCycles = 50;
  // A positive result is not an error: after the 51st call the machine goes to IDLE, not to the
  // held error state.
  cmd.result = 7;
  screen.machine().setCommand(&cmd);
  for (int i = 1; i <= 50; ++i) {
    cycle();
    ASSERT_EQ(status(), ksWARDEN_UI_STATUS_EXECUTE);
    ASSERT_EQ(cmd.executed, i);
  }
  cycle();
  EXPECT_EQ(cmd.executed, 51);
  EXPECT_EQ(status(), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(current(), nullptr);
}

// The dialog's answers while the machine waits: Cancel wins over Confirm.
TEST_F(UiMachine, DialogAnswers) {
  struct Case {
    BOOL confirm, cancel;
    int32_t status;
    bool kept;
    int executed;
  } cases[] = {
      {0, 0, ksWARDEN_UI_STATUS_WAIT_DLG, true, 0},
      {1, 0, ksWARDEN_UI_STATUS_IDLE, false, 1},
      {0, 1, ksWARDEN_UI_STATUS_IDLE, false, 0},
      {1, 1, ksWARDEN_UI_STATUS_IDLE, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "confirm " << int(c.confirm) << " cancel " << int(c.cancel));
    ScriptedCommand cmd("cmd", &log);
    cmd.withDialog = 1;
    screen.machine().setCommand(&cmd);
    // This call opens the dialog while both answers are still 0. The answers are set afterwards,
    // so the next call is the one that polls them.
    cycle();
    ASSERT_EQ(status(), ksWARDEN_UI_STATUS_WAIT_DLG);
    cmd.confirm = c.confirm;
    cmd.cancel = c.cancel;
    cycle();
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(current() == &cmd, c.kept);
    EXPECT_EQ(cmd.executed, c.executed);
    // The row without an answer leaves the machine waiting on cmd, which dies at the end of this
    // iteration. The pointer has to be dropped before then, and the state put back for the next
    // row.
    screen.machine().setCommand(nullptr);
    screen.machine().changeState(ksWARDEN_UI_STATUS_IDLE);
  }
}

// A negative status, error or warning, holds the machine in 99 with the message box
// open until the operator confirms or cancels it; the follow-up is cmdFail's either way.
TEST_F(UiMachine, ErrorsAndWarningsAreHeldUntilAcknowledged) {
  // The number shown is the low 16 bits of the status plus 0x1000, cut to 16 bits. 0xC092601A
  // gives 0x601A + 0x1000 = 0x701A, which is 28698; 0x8000F123 gives 0xF123 + 0x1000 = 0x10123,
  // which wraps to 0x0123.
  struct Case {
    int32_t result;
    UINT shown;
    BOOL confirm, cancel;
  } cases[] = {
      {static_cast<int32_t>(0xC092601Au), 28698u, 1, 0},
      {static_cast<int32_t>(0x80926012u), 28690u, 0, 1},
      {static_cast<int32_t>(0xC0927019u), 0x8019u, 1, 1},
      {static_cast<int32_t>(0x8000F123u), 0x0123u, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.result);
    ScriptedCommand cmd("cmd", &log), failed("failed", &log), ok("ok", &log);
    cmd.result = c.result;
    cmd.onFail = &failed;
    cmd.onOk = &ok;
    // With a dialog of its own the follow-up stops in WAIT_DLG, where current() can still see it.
    // Without one it would execute at once, return 0 and be gone by the end of the call.
    failed.withDialog = 1;
    screen.machine().setCommand(&cmd);
    cycle();
    ASSERT_EQ(status(), ksWARDEN_UI_STATUS_ERROR);
    EXPECT_EQ(screen_.MessageBox.Type, ksWARDEN_MSG_ERROR);
    EXPECT_EQ(screen_.MessageBox.ErrorNumber, c.shown);
    EXPECT_EQ(screen_.MessageBox.LayerStatus & 1u, 0u);
    EXPECT_EQ(screen_.DefaultLayerStatus, 0xF2u);
    // The previous row's answer was still in the box when this row's error opened it. If show did
    // not clear it, these idle calls would acknowledge the error by themselves.
    cycle();
    cycle();
    EXPECT_EQ(status(), ksWARDEN_UI_STATUS_ERROR);
    EXPECT_EQ(cmd.executed, 1);
    screen_.MessageBox.Confirm = c.confirm;
    screen_.MessageBox.Cancel = c.cancel;
    cycle();
    // The follow-up opens its dialog in the same call.
    EXPECT_EQ(current(), &failed);
    EXPECT_EQ(status(), ksWARDEN_UI_STATUS_WAIT_DLG);
    EXPECT_EQ(screen_.MessageBox.LayerStatus & 1u, 1u);
    EXPECT_EQ(screen_.MessageBox.Type, ksWARDEN_MSG_NONE);
    EXPECT_EQ(screen_.MessageBox.ErrorNumber, 0u);
    EXPECT_EQ(screen_.DefaultLayerStatus, 0xF0u);
    EXPECT_EQ(screen_.MessageBox.Confirm, c.confirm);  // left until the next show
    screen.machine().setCommand(nullptr);
    screen.machine().changeState(ksWARDEN_UI_STATUS_IDLE);
  }
}

TEST_F(UiMachine, CommandReopeningItselfAfterAnError) {
  ScriptedCommand cmd("cmd", &log);
  cmd.withDialog = 1;
  cmd.result = static_cast<int32_t>(0xC0926000u);
  cmd.onFail = &cmd;
  screen.machine().setCommand(&cmd);
  cycle();
  cmd.confirm = 1;
  cycle();
  ASSERT_EQ(status(), ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(screen_.MessageBox.ErrorNumber, 0x7000u);
  // The scripted answer stays set until the test clears it. Left at 1, it would be waiting for the
  // dialog that the command is about to reopen.
  cmd.confirm = 0;
  screen_.MessageBox.Confirm = 1;
  cycle();
  EXPECT_EQ(status(), ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(current(), &cmd);
  // A single execute in the log shows that acknowledging the error reopens the dialog but does not
  // repeat the work before a new Confirm.
  EXPECT_EQ(log, (std::vector<std::string>{"cmd.show", "cmd.execute", "cmd.show"}));
}

TEST(UiStateTable, AddStateBeyondTheTableLeavesTheEntriesBetweenEmpty) {
  StateIdle idle(1, 2);
  StateMachine machine;
  machine.addState(&idle, 7);
  EXPECT_EQ(machine.tableSize(), 8u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(machine.stateAt(i), nullptr);
  EXPECT_EQ(machine.stateAt(7), &idle);
  machine.changeState(3);  // an empty entry: the machine has no state to run
  EXPECT_EQ(machine.stateNumber(), 3);
  // The null log works as a check here: showDialog and execute both write through it, so neither
  // may be called while the current table entry is empty.
  ScriptedCommand cmd("cmd", nullptr);
  EXPECT_TRUE(machine.setCommand(&cmd));
  machine.handle();
  EXPECT_EQ(machine.command(), &cmd);
}

struct Dlg {
  UINT LayerStatus;
  BOOL Confirm;
  BOOL Cancel;
};

struct DlgCommand final : CommandMgrDlgBase<Dlg> {
  DlgCommand(Dlg* d, UINT* layer) : CommandMgrDlgBase<Dlg>(noLogin, d, layer) {}
  LoginRef noLogin;
  // Counts the calls showDialog makes to this hook, one for each opening.
  void init() override { ++inits; }
  int32_t execute() override { return 0; }
  ICommand* cmdOk() override { return nullptr; }
  ICommand* cmdFail() override { return nullptr; }
  int inits = 0;
};

TEST(UiDialogCommand, OpensAndClosesItsLayerOverTheMainLayer) {
  zr_platform_reset();
  // The odd starting values tell a full write from a bit change. Construction replaces 0xA0 by
  // exactly 1, while showDialog changes just bit 1 of the main layer, 0x10 to 0x12. Both stale
  // answers must be cleared too, or the dialog would close on the first poll.
  Dlg dlg{0xA0u, 1, 1};
  UINT mainLayer = 0x10u;
  DlgCommand cmd(&dlg, &mainLayer);
  EXPECT_EQ(dlg.LayerStatus, 1u);
  EXPECT_TRUE(cmd.showDialog());
  EXPECT_EQ(cmd.inits, 1);
  EXPECT_EQ(dlg.LayerStatus, 0u);
  EXPECT_EQ(mainLayer, 0x12u);
  EXPECT_FALSE(dlg.Confirm);
  EXPECT_FALSE(dlg.Cancel);
  EXPECT_FALSE(cmd.dialogConfirm());
  EXPECT_FALSE(cmd.dialogCancel());
  EXPECT_EQ(dlg.LayerStatus, 0u);
  // Each answer is tried alone through a pointer to member. Asking for the answer also closes the
  // dialog: it sets the layer back to 1 and takes bit 1 out of the main layer, 0x12 to 0x10.
  for (BOOL Dlg::*answer : {&Dlg::Confirm, &Dlg::Cancel}) {
    cmd.showDialog();
    dlg.*answer = 1;
    EXPECT_TRUE(answer == &Dlg::Confirm ? cmd.dialogConfirm() : cmd.dialogCancel());
    EXPECT_EQ(dlg.LayerStatus, 1u);
    EXPECT_EQ(mainLayer, 0x10u);
  }
  zr_platform_reset();
}

TEST(UiMessageBox, ConstructionClearsTheBoxAndShowSetsTheQuestion) {
  KsWardenUIMessageBoxType box;
  // Filling the box with a pattern proves that the constructor sets each checked field itself and
  // does not rely on zeroed memory.
  std::memset(&box, 0x5A, sizeof box);
  UINT mainLayer = 0xFFu;
  ScreenMessageBox mb(&box, &mainLayer);
  EXPECT_EQ(box.LayerStatus, 1u);
  EXPECT_EQ(box.Type, ksWARDEN_MSG_NONE);
  EXPECT_EQ(box.ErrorNumber, 0u);
  EXPECT_FALSE(box.Confirm);
  EXPECT_FALSE(box.Cancel);
  EXPECT_EQ(mainLayer, 0xFDu);
  // Unlike construction, show touches bit 0 alone: 0x41 becomes 0x40, and bit 6 survives.
  box.LayerStatus = 0x41u;
  box.Confirm = 1;
  mb.show(ksWARDEN_MSG_CONFIRM_LOCK);
  EXPECT_EQ(box.LayerStatus, 0x40u);
  EXPECT_EQ(box.Type, ksWARDEN_MSG_CONFIRM_LOCK);
  EXPECT_FALSE(box.Confirm);
  EXPECT_EQ(mainLayer, 0xFFu);
  EXPECT_FALSE(mb.confirmed());
  EXPECT_FALSE(mb.canceled());
  box.Confirm = 1;
  // confirmed() is more than a query: when it returns true it has also hidden the box, 0x40 to
  // 0x41, and cleared bit 1 of the main layer, 0xFF to 0xFD.
  EXPECT_TRUE(mb.confirmed());
  EXPECT_EQ(box.LayerStatus, 0x41u);
  EXPECT_EQ(mainLayer, 0xFDu);
}

TEST(UiRoleInfo, LookUpsInAndOutOfRange) {
  RoleInfo roles;
  EXPECT_EQ(roles.getIndex("Operator"), -1);
  EXPECT_EQ(roles.getIndex(""), -1);
  roles.addGroup("Administrator", 1000);
  roles.addGroup("Operator", 10);
  // A name that is a prefix of another checks that whole names are compared: "Op" finds entry 2,
  // and "Operato" finds nothing.
  roles.addGroup("Op", 5);
  // Duplicates are stored, not merged, and a lookup returns the first, index 1.
  roles.addGroup("Operator", 20);
  EXPECT_EQ(roles.size(), 4u);
  EXPECT_STREQ(roles.getName(1), "Operator");
  EXPECT_EQ(roles.getLevel(2), 5);
  // Index 4 equals the size and is the first one out of range; it yields an empty name and level
  // -1.
  EXPECT_STREQ(roles.getName(4), "");
  EXPECT_EQ(roles.getLevel(4), -1);
  EXPECT_EQ(roles.getIndex("Operator"), 1);
  EXPECT_EQ(roles.getIndex("Op"), 2);
  EXPECT_EQ(roles.getIndex("Operato"), -1);
  // Each name is a temporary that is gone after its call, so the table needs its own copy. Four
  // entries plus thirty make 34, with "r29" at 4 + 29 = 33.
  for (int i = 0; i < 30; ++i) roles.addGroup(("r" + std::to_string(i)).c_str(), i);
  EXPECT_EQ(roles.size(), 34u);
  EXPECT_EQ(roles.getIndex("r29"), 33);
  roles.reset();
  EXPECT_EQ(roles.size(), 0u);
  EXPECT_EQ(roles.getIndex("Operator"), -1);
}

}  // namespace
}  // namespace wardentest
