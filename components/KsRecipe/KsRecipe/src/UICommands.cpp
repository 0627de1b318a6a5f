// The recipe screen's commands, dialogs and create dialog.
#include "UICommands.hpp"
#include "RecipeViewer.hpp"
#include "kest/Library.hpp"

namespace kest {
namespace KsRecipe {

using Result = Internal::AsyncResultImpl;

bool UICommand::tryAskConfirmation_() {
  if (box_ == nullptr || !box_->showDialog()) return false;
  confirmation_ = 1;
  return true;
}

// While an answer is awaited the trigger is not looked at. Otherwise it is cleared only once the
// group is taken, so a trigger set while another member holds the group stays set and is tried
// again on the next call.
void UICommand::update(BOOL& trigger) {
  if (confirmation_ == 1) {
    switch (confirmationResult_()) {
      case DialogResult::Confirmed:
        confirmation_ = 0;
        executeCore();
        break;
      case DialogResult::Cancelled:
        confirmation_ = 0;
        // The body never ran, so the group taken at the trigger must be freed here, or no other
        // member could start.
        tryEnd();
        completed(0);
        break;
      default:
        break;
    }
    return;
  }
  if (!trigger || !tryStart()) return;
  trigger = 0;
  receiver_.clearStatus();
  if (!tryAskConfirmation_()) executeCore();
}

void UICommand::executeCore() {
  const Status status = execute();
  receiver_.setStatus(status);
  completed(status);
  tryEnd();
}

// Until the body has run, the base handles trigger and dialog; afterwards the record is polled,
// and a running one leaves the group held.
void AsyncUICommand::update(BOOL& trigger) {
  if (!handedOut_) {
    UICommand::update(trigger);
    return;
  }
  switch (result_.state()) {
    case Result::Idle: UICommand::update(trigger); break;
    case Result::Completed:
    case Result::Failed:
    case Result::Aborted: asyncCompleted_(result_.status()); break;
    default: break;
  }
}

void AsyncUICommand::executeCore() {
  // Set before the body runs, since from then on the record may be in use and update must poll it.
  handedOut_ = true;
  const Status status = execute();
  // A body that failed to start is ended at once; otherwise the end comes from polling.
  if (status.failed()) asyncCompleted_(status);
}

void AsyncUICommand::asyncCompleted_(Status status) {
  receiver_.setStatus(status);
  completed(status);
  tryEnd();
  result_.setIdle();
  handedOut_ = false;
}

void MessageBox::update(KsRecipeUIMessageBoxType& box) {
  if (state_ == 1) {
    box.Type = message_;
    box.Confirm = 0;
    box.Cancel = 0;
    layer_.show();
    state_ = 2;
  } else if (state_ == 2) {
    // The structure is shared, so a changed type means the dialog is no longer this one. Tested
    // first, it cancels even if Confirm is set.
    if (box.Type != message_) hideWithResult_(box, DialogResult::Cancelled);
    else if (box.Confirm) hideWithResult_(box, DialogResult::Confirmed);
    else if (box.Cancel) hideWithResult_(box, DialogResult::Cancelled);
  }
}

void MessageBox::hideWithResult_(KsRecipeUIMessageBoxType& box, DialogResult::Enum result) {
  pending_ = result;
  state_ = 3;
  layer_.hide();
  box.Type = ksRECIPE_UI_MSG_NONE;
  box.Confirm = 0;
  box.Cancel = 0;
}

// Hands the answer out once: the next call gives None until another dialog is answered.
DialogResult::Enum MessageBox::getResult() {
  if (state_ == 3) state_ = 0;
  const DialogResult::Enum r = pending_;
  pending_ = DialogResult::None;
  return r;
}

bool SaveConfirmationMessageBox::showDialog() {
  if (!check_) return second_.showDialog();
  state_ = 1;
  return true;
}

void SaveConfirmationMessageBox::update(RecipeViewer& viewer, const char* fileName) {
  if (state_ == 1) {
    result_.setIdle();
    // Taken before the start because the record's end gives one reference back, even when the
    // start fails.
    KsLibrary::incrementReferenceCount();
    const Status started = viewer.existsAsync(&result_, fileName);
    if (started.failed()) result_.failed(started);  // gives the reference back
    state_ = 2;
  } else if (state_ == 2) {
    switch (result_.state()) {
      case Result::Completed:  // no such file: the create question
        second_.showDialog();
        state_ = 4;
        break;
      case Result::Failed:   // the file exists, or the check could not tell
      case Result::Aborted:  // the check was dropped: ask as for an existing file
        first_.showDialog();
        state_ = 3;
        break;
      default:
        break;
    }
  }
}

// Gives None while the check is still running, so the command keeps waiting; an answer from either
// dialog returns the state to idle.
DialogResult::Enum SaveConfirmationMessageBox::getResult() {
  if (!check_) return second_.getResult();
  DialogResult::Enum r = DialogResult::None;
  if (state_ == 3) r = first_.getResult();
  else if (state_ == 4) r = second_.getResult();
  if (r != DialogResult::None) state_ = 0;
  return r;
}

}  // namespace KsRecipe
}  // namespace kest
