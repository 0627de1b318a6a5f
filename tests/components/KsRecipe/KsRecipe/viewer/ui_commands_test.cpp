// The recipe screen's toolkit: layers, the one-at-a-time group, commands with and
// without confirmation, the dialogs on the shared dialog structure and the create
// dialog's existence check. A small owner stands in for the screen's adapter; each
// test cycle updates the commands in the owner's order, then the dialogs.
#include <functional>
#include "UICommands.hpp"
#include "viewer_fixture.hpp"

namespace recipetest {
namespace {

using namespace kest::KsRecipe;

struct Receiver : kest::IStatusReceiver {
  std::vector<int32_t> statuses;
  int clears = 0;
  void setStatus(int32_t s) override { statuses.push_back(s); }
  void clearStatus() override { ++clears; }
};

// Two commands of one group: A synchronous, B asynchronous (its body leaves the record
// running until the test ends it), each with an optional dialog.
struct Owner {
  Receiver receiver;
  AnyGroup group;
  Layer base, dialog;
  MessageBox boxA{dialog, ksRECIPE_UI_MSG_CONFIRM_LOAD};
  MessageBox boxB{dialog, ksRECIPE_UI_MSG_CONFIRM_DELETE};
  KsRecipeUIMessageBoxType screen{};
  BOOL triggerA = 0, triggerB = 0;
  int runsA = 0, runsB = 0;
  std::vector<int32_t> doneB;
  kest::Status answerB = 0;
  DelegateUICommand<Owner> a{receiver, *this, &Owner::bodyA};
  AsyncDelegateUICommand<Owner> b{receiver, *this, &Owner::bodyB, &Owner::doneBody};

  Owner() {
    a.assignGroup(&group);
    b.assignGroup(&group);
    dialog.setParent(&base);
    dialog.hide();
    base.show();
    base.unlock();
  }
  kest::Status bodyA() { return ++runsA, 0; }
  kest::Status bodyB() {
    ++runsB;
    if (answerB >= 0) b.record().started();
    return answerB;
  }
  void doneBody(kest::Status s) { doneB.push_back(s); }
  void cycle() {
    a.update(triggerA);
    b.update(triggerB);
    boxA.update(screen);
    boxB.update(screen);
  }
};

TEST(Layers, ADialogLayerLocksItsParentWhileShown) {
  EXPECT_EQ(lockLayer(0), 2u);
  EXPECT_EQ(unlockLayer(3), 1u);
  EXPECT_EQ(showLayer(3), 2u);
  EXPECT_EQ(hideLayer(2), 3u);
  EXPECT_FALSE(isLayerVisible(1));
  Owner o;
  EXPECT_EQ(o.dialog.status(), 1u) << "hidden";
  EXPECT_EQ(o.base.status(), 0u);
  o.dialog.show();
  EXPECT_EQ(o.dialog.status(), 0u);
  EXPECT_EQ(o.base.status(), 2u) << "locked behind the dialog";
  o.dialog.hide();
  EXPECT_EQ(o.base.status(), 0u);
}

TEST(Commands, MembersAreNumberedInAssignmentOrderAndOneHoldsTheGroup) {
  Owner o;
  EXPECT_EQ(o.a.member(), 1u);
  EXPECT_EQ(o.b.member(), 2u);
  EXPECT_TRUE(o.group.take(2));
  EXPECT_FALSE(o.group.take(1));
  o.group.free(1);
  EXPECT_EQ(o.group.holder(), 2u) << "only the holder frees it";
  o.group.free(2);
  EXPECT_EQ(o.group.holder(), 0u);
}

TEST(Commands, TwoBoolsInOneCycleRunOneAfterTheOther) {
  Owner o;
  // A is updated first and ends within its call, so B, later in the order, starts in
  // the same cycle.
  o.triggerA = o.triggerB = 1;
  o.cycle();
  EXPECT_EQ(o.runsA, 1);
  EXPECT_EQ(o.runsB, 1);
  EXPECT_FALSE(o.triggerA || o.triggerB);
  // B runs (asynchronous): A waits with its BOOL TRUE until B has ended.
  o.triggerA = 1;
  o.cycle();
  EXPECT_EQ(o.runsA, 1);
  EXPECT_TRUE(o.triggerA);
  o.b.record().completed();
  o.cycle();  // B ends here, A starts at its next update
  EXPECT_EQ(o.doneB, std::vector<int32_t>{0});
  EXPECT_EQ(o.runsA, 1);
  o.cycle();
  EXPECT_EQ(o.runsA, 2);
  EXPECT_FALSE(o.triggerA);
}

TEST(Commands, AsynchronousEndsReachReceiverAndOwner) {
  struct Case {
    const char* what;
    kest::Status answer;
    std::function<void(Result&)> end;
    int32_t status;
  } cases[] = {
      {"refused at once", kest::statusWord(0xC0928004u), nullptr, kest::statusWord(0xC0928004u)},
      {"failed", 0, [](Result& r) { r.failed(kest::statusWord(0xC0928017u)); }, kest::statusWord(0xC0928017u)},
      {"aborted", 0, [](Result& r) { r.aborted(); }, kest::statusWord(0x80000007u)},
      {"completed", 0, [](Result& r) { r.completed(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owner o;
    o.answerB = c.answer;
    o.triggerB = 1;
    o.cycle();
    if (c.end) {
      EXPECT_EQ(o.group.holder(), o.b.member());
      c.end(o.b.record());
      o.cycle();
    }
    EXPECT_EQ(o.doneB, std::vector<int32_t>{c.status});
    EXPECT_EQ(o.receiver.statuses, std::vector<int32_t>{c.status});
    EXPECT_EQ(o.receiver.clears, 1);
    EXPECT_EQ(o.group.holder(), 0u);
    EXPECT_EQ(o.b.record().state(), Result::Idle);
  }
}

TEST(Dialogs, ConfirmRunsTheCommandCancelOrAForeignTypeEndsItWithStatusZero) {
  struct Case {
    const char* what;
    std::function<void(KsRecipeUIMessageBoxType&)> answer;
    int runs;
  } cases[] = {
      {"confirmed", [](KsRecipeUIMessageBoxType& s) { s.Confirm = 1; }, 1},
      {"cancelled", [](KsRecipeUIMessageBoxType& s) { s.Cancel = 1; }, 0},
      {"Type overwritten", [](KsRecipeUIMessageBoxType& s) { s.Type = ksRECIPE_UI_MSG_CONFIRM_SAVE; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owner o;
    o.b.askConfirmation(&o.boxB);
    o.triggerB = 1;
    o.cycle();
    EXPECT_EQ(o.screen.Type, ksRECIPE_UI_MSG_CONFIRM_DELETE);
    EXPECT_EQ(o.dialog.status(), 0u);
    EXPECT_EQ(o.base.status(), 2u);
    EXPECT_EQ(o.runsB, 0);
    o.cycle();  // nothing answered yet
    EXPECT_EQ(o.boxB.state(), 2);
    c.answer(o.screen);
    o.cycle();  // the dialog closes
    EXPECT_EQ(o.screen.Type, ksRECIPE_UI_MSG_NONE);
    EXPECT_EQ(o.dialog.status(), 1u);
    EXPECT_EQ(o.base.status(), 0u);
    o.cycle();  // the command sees the answer
    EXPECT_EQ(o.runsB, c.runs);
    if (c.runs == 0) {
      EXPECT_EQ(o.doneB, std::vector<int32_t>{0});
      EXPECT_TRUE(o.receiver.statuses.empty()) << "a cancelled command sets no status";
      EXPECT_EQ(o.group.holder(), 0u);
    } else {
      EXPECT_EQ(o.group.holder(), o.b.member());
    }
  }
}

TEST(Dialogs, ABoolSetAgainDuringItsOwnDialogRunsOnceMoreAfterwards) {
  Owner o;
  o.a.askConfirmation(&o.boxA);
  o.triggerA = 1;
  o.cycle();
  o.triggerA = 1;  // again, while the dialog is open
  o.screen.Confirm = 1;
  o.cycle();
  o.cycle();
  EXPECT_EQ(o.runsA, 1);
  EXPECT_TRUE(o.triggerA);
  o.cycle();  // starts again: a new dialog
  EXPECT_FALSE(o.triggerA);
  EXPECT_EQ(o.boxA.state(), 2);
  EXPECT_EQ(o.screen.Type, ksRECIPE_UI_MSG_CONFIRM_LOAD);
}

// Confirm wins over Cancel in the same cycle; the Cancel left over never cancels the
// operator's next dialog.
TEST(Dialogs, ConfirmAndCancelTogetherConfirmAndLeaveNoStaleCancel) {
  Owner o;
  o.a.askConfirmation(&o.boxA);
  o.triggerA = 1;
  o.cycle();
  o.screen.Confirm = 1;
  o.screen.Cancel = 1;
  o.cycle();
  o.cycle();
  EXPECT_EQ(o.runsA, 1);
  EXPECT_FALSE(o.screen.Cancel);
  o.screen.Cancel = 1;  // a screen that sets it while no dialog is open
  o.triggerA = 1;
  o.cycle();
  o.cycle();
  EXPECT_EQ(o.boxA.state(), 2) << "the new dialog waits for the operator";
  o.screen.Confirm = 1;
  o.cycle();
  o.cycle();
  EXPECT_EQ(o.runsA, 2);
}

TEST(Dialogs, TheErrorFilterTurnsAMissingCoreIntoSuccess) {
  Receiver r;
  ErrorFilter f(r);
  f.setStatus(ksRECIPE_ERR_MISSING_RECIPE);
  f.setStatus(ksRECIPE_ERR_MISSING_KSFILE);
  f.clearStatus();
  EXPECT_EQ(r.statuses, (std::vector<int32_t>{0, ksRECIPE_ERR_MISSING_KSFILE}));
  EXPECT_EQ(r.clears, 1);
}

class CreateDialog : public Viewer {};

// With overwrite confirmation an existing file gets the save question, a new one the
// create question; without it the create question comes at once.
TEST_F(CreateDialog, AsksTheQuestionThatFitsTheFile) {
  core();
  writeHost("old.csv", "x");
  struct Case {
    const char* name;
    bool check;
    KsRecipeUIMessageEnum shown;
  } cases[] = {
      {"old", true, ksRECIPE_UI_MSG_CONFIRM_SAVE},
      {"new", true, ksRECIPE_UI_MSG_CONFIRM_CREATE},
      {"old", false, ksRECIPE_UI_MSG_CONFIRM_CREATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layer base, dialog;
    dialog.setParent(&base);
    MessageBox save(dialog, ksRECIPE_UI_MSG_CONFIRM_SAVE), create(dialog, ksRECIPE_UI_MSG_CONFIRM_CREATE);
    SaveConfirmationMessageBox box(save, create);
    box.setCheck(c.check);
    KsRecipeUIMessageBoxType screen{};
    ASSERT_TRUE(box.showDialog());
    for (int i = 0; i < 10 && screen.Type == ksRECIPE_UI_MSG_NONE; ++i) {
      box.update(*viewer_, c.name);
      save.update(screen);
      create.update(screen);
      zr_com_pump_all(20);
    }
    EXPECT_EQ(screen.Type, c.shown);
    EXPECT_EQ(box.getResult(), DialogResult::None);
    screen.Confirm = 1;
    save.update(screen);
    create.update(screen);
    EXPECT_EQ(box.getResult(), DialogResult::Confirmed);
    EXPECT_EQ(box.state(), 0);
    EXPECT_EQ(box.getResult(), DialogResult::None) << "each answer once";
  }
  EXPECT_EQ(libraryReferences(), 0);
}

}  // namespace
}  // namespace recipetest
