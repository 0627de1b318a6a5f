// The toolkit of the recipe screen: layers whose status words the screen shows and
// locks, a group that lets one command run at a time, commands that start from a
// screen BOOL (optionally after a confirmation dialog) and report their status, the
// confirmation dialogs on the screen's shared dialog structure, and the create dialog
// that asks a different question when the file exists. The screen's adapter owns all
// of it and calls `update` once per cycle; nothing here blocks.
#pragma once
#include <cstdint>
#include "KsRecipe.h"
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"

namespace kest {
namespace KsRecipe {

class RecipeViewer;

// Layer status word: bit 0 hidden, bit 1 locked.
inline UINT lockLayer(UINT w) { return static_cast<UINT>(w | 2u); }
inline UINT unlockLayer(UINT w) { return static_cast<UINT>(w & 0xFFFDu); }
inline UINT showLayer(UINT w) { return static_cast<UINT>(w & 0xFFFEu); }
inline UINT hideLayer(UINT w) { return static_cast<UINT>(w | 1u); }
inline bool isLayerVisible(UINT w) { return (w & 1u) == 0; }

// A layer locks its parent while it is shown.
class Layer {
 public:
  void setParent(Layer* parent) { parent_ = parent; }
  void lock() { status_ = lockLayer(status_); }
  void unlock() { status_ = unlockLayer(status_); }
  void show() {
    if (parent_) parent_->lock();
    status_ = showLayer(status_);
  }
  void hide() {
    status_ = hideLayer(status_);
    if (parent_) parent_->unlock();
  }
  bool visible() const { return isLayerVisible(status_); }
  UINT status() const { return status_; }

 private:
  UINT status_ = 0;
  Layer* parent_ = nullptr;
};

class ICommandGroup {
 public:
  virtual ~ICommandGroup() {}
  virtual uint32_t generate() = 0;
  virtual bool take(uint32_t member) = 0;
  virtual void free(uint32_t member) = 0;
};

// One member at a time holds the group; members are numbered 1, 2, 3 ...
class AnyGroup final : public ICommandGroup {
 public:
  explicit AnyGroup(ICommandGroup* parent = nullptr) : parent_(parent) {}
  uint32_t generate() override { return ++counter_; }
  bool take(uint32_t member) override {
    if (holder_ != 0) return false;
    holder_ = member;
    return true;
  }
  void free(uint32_t member) override {
    if (holder_ == member) holder_ = 0;
  }
  uint32_t holder() const { return holder_; }

 private:
  [[maybe_unused]] ICommandGroup* parent_;  // kept for a hierarchy of groups; not consulted
  uint32_t counter_ = 0;
  uint32_t holder_ = 0;
};

namespace DialogResult {
enum Enum : int32_t { None = 0, Confirmed = 1, Cancelled = 2 };
}

class IMessageBox {
 public:
  virtual ~IMessageBox() {}
  virtual bool showDialog() = 0;
  virtual DialogResult::Enum getResult() = 0;
};

// A command started by a screen BOOL: at most one of a group runs; with a dialog it
// runs only once the operator confirmed.
class UICommand {
 public:
  explicit UICommand(IStatusReceiver& receiver) : receiver_(receiver) {}
  virtual ~UICommand() {}
  UICommand(const UICommand&) = delete;
  UICommand& operator=(const UICommand&) = delete;

  virtual void update(BOOL& trigger);
  // The screen's cycle: update, skipped while there is nothing to do (no trigger, no
  // dialog answer awaited, no record handed out), which is what update does then. A
  // command of a group holds it while it awaits an answer or has a record handed out,
  // so with the group free only a trigger gives any of its commands work.
  void cycle(BOOL& trigger) {
    if (trigger != 0 || confirmation_ == 1 || handedOut_) update(trigger);
  }
  virtual void executeCore();
  virtual Status execute() = 0;
  virtual void completed(Status status) = 0;

  void askConfirmation(IMessageBox* box) { box_ = box; }
  void assignGroup(ICommandGroup* group) {
    group_ = group;
    member_ = group ? group->generate() : 0;
  }
  bool tryStart() { return group_ == nullptr || group_->take(member_); }
  void tryEnd() {
    if (group_) group_->free(member_);
  }
  uint32_t member() const { return member_; }
  bool confirming() const { return confirmation_ != 0; }

 protected:
  bool tryAskConfirmation_();
  DialogResult::Enum confirmationResult_() { return box_ ? box_->getResult() : DialogResult::None; }

  IStatusReceiver& receiver_;
  ICommandGroup* group_ = nullptr;
  uint32_t member_ = 0;
  IMessageBox* box_ = nullptr;
  int32_t confirmation_ = 0;  // 0 idle, 1 waiting for the dialog's answer
  // An asynchronous command's body ran since its record was last set idle (the cyclic
  // task's own flag; never set for a synchronous command).
  bool handedOut_ = false;
};

// A command whose body starts an asynchronous operation with the command's record;
// the command holds its group until the record ends. Until a body has run the record
// is idle for sure (only a body hands it out), so the cycle does not read it.
class AsyncUICommand : public UICommand {
 public:
  using UICommand::UICommand;
  void update(BOOL& trigger) override;
  void executeCore() override;
  Internal::AsyncResultImpl& record() { return result_; }
  bool running() const { return result_.state() != Internal::AsyncResultImpl::Idle; }

 protected:
  void asyncCompleted_(Status status);
  Internal::AsyncResultImpl result_;
};

template <class A>
class DelegateUICommand final : public UICommand {
 public:
  using Body = Status (A::*)();
  DelegateUICommand(IStatusReceiver& receiver, A& owner, Body body)
      : UICommand(receiver), owner_(owner), body_(body) {}
  Status execute() override { return (owner_.*body_)(); }
  void completed(Status) override {}

 private:
  A& owner_;
  Body body_;
};

template <class A>
class AsyncDelegateUICommand final : public AsyncUICommand {
 public:
  using Body = Status (A::*)();
  using Done = void (A::*)(Status);
  AsyncDelegateUICommand(IStatusReceiver& receiver, A& owner, Body body, Done done)
      : AsyncUICommand(receiver), owner_(owner), body_(body), done_(done) {}
  Status execute() override { return (owner_.*body_)(); }
  void completed(Status status) override { (owner_.*done_)(status); }

 private:
  A& owner_;
  Body body_;
  Done done_;
};

// One confirmation dialog on the screen's shared dialog structure and layer. Confirm
// and Cancel are cleared when the dialog opens and when it closes, so a flag left from
// an earlier dialog never answers the next one.
class MessageBox final : public IMessageBox {
 public:
  MessageBox(Layer& layer, KsRecipeUIMessageEnum message) : layer_(layer), message_(message) {}
  bool showDialog() override {
    state_ = 1;
    return true;
  }
  DialogResult::Enum getResult() override;
  void update(KsRecipeUIMessageBoxType& box);
  // The screen's cycle: update only while the dialog is requested or shown.
  void cycle(KsRecipeUIMessageBoxType& box) {
    if (state_ == 1 || state_ == 2) update(box);
  }
  int32_t state() const { return state_; }

 private:
  void hideWithResult_(KsRecipeUIMessageBoxType& box, DialogResult::Enum result);
  Layer& layer_;
  KsRecipeUIMessageEnum message_;
  DialogResult::Enum pending_ = DialogResult::None;
  int32_t state_ = 0;  // 0 closed, 1 requested, 2 shown, 3 answered
};

// The create command's dialog: with the check on, it first asks the viewer whether
// the file exists and then shows the overwrite (first) or the create (second) dialog.
class SaveConfirmationMessageBox final : public IMessageBox {
 public:
  SaveConfirmationMessageBox(IMessageBox& overwrite, IMessageBox& create) : first_(overwrite), second_(create) {}
  void setCheck(bool check) { check_ = check; }
  bool showDialog() override;
  DialogResult::Enum getResult() override;
  void update(RecipeViewer& viewer, const char* fileName);
  int32_t state() const { return state_; }

 private:
  IMessageBox& first_;
  IMessageBox& second_;
  int32_t state_ = 0;  // 0 idle, 1 check requested, 2 checking, 3 first shown, 4 second shown
  bool check_ = false;
  Internal::AsyncResultImpl result_;
};

// Turns "no recipe core" into success for the commands wired to it.
class ErrorFilter final : public IStatusReceiver {
 public:
  explicit ErrorFilter(IStatusReceiver& target) : target_(target) {}
  void setStatus(int32_t status) override { target_.setStatus(status == ksRECIPE_ERR_MISSING_RECIPE ? 0 : status); }
  void clearStatus() override { target_.clearStatus(); }

 private:
  IStatusReceiver& target_;
};

}  // namespace KsRecipe
}  // namespace kest
