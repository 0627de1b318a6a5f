// The operator actions of the screens as commands, and the bases they share. The state
// machine asks a command whether it opens a dialog, waits for the operator's answer
// through it, executes it (again in every cycle while it returns kCommandBusy) and then
// takes its follow-up: cmdOk after success, cmdFail after the acknowledged error. The
// bases hold the services a command talks to as counted references, released with it;
// the screen's login service only through the screen's hold on it.
#pragma once
#include <cstdint>
#include <utility>
#include "KsWarden.h"
#include "KsWardenInternal.hpp"
#include "kest/Service.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/UserExportService.hpp"
#include "kest/user/UserLoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "ui/Dialog.hpp"
#include "ui/LoginHold.hpp"

namespace kest {
namespace User {
namespace UserIf {

// What execute returns while the command is not finished.
constexpr int32_t kCommandBusy = 0x4000FFFF;

class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual BOOL showDialog() = 0;
  virtual BOOL dialogConfirm() = 0;
  virtual BOOL dialogCancel() = 0;
  virtual int32_t execute() = 0;
  virtual ICommand* cmdOk() = 0;
  virtual ICommand* cmdFail() = 0;
};

// The screen's login service, reached through the screen's hold (which outlives the
// commands): the login block may take its service away at any time, and the hold lets
// it go in the next cycle. A command counts it for one call with `login_.lock()`.
using LoginRef = LoginHold;

// The session handle of the login, 0 without one.
inline uint32_t sessionOf(const LoginRef& login) {
  Tavik::Pointer<IUserLoginService> l = login.lock();
  return l ? l->actUserHandle() : 0u;
}

class CommandLoginBase : public ICommand {
 public:
  explicit CommandLoginBase(const LoginRef& login) : login_(login) {}

 protected:
  const LoginRef& login_;
};

// A command over `Base` without a dialog of its own: it executes in the call in which
// it becomes current; no follow-ups unless it names them.
template <class Base>
class WithoutDialog : public Base {
 public:
  using Base::Base;
  BOOL showDialog() override { return 0; }
  BOOL dialogConfirm() override { return 0; }
  BOOL dialogCancel() override { return 0; }
  ICommand* cmdOk() override { return nullptr; }
  ICommand* cmdFail() override { return nullptr; }
};

// The user manager "kest.User" as the communication service has it at construction;
// empty when it is not there.
class CommandMgrReadBase : public ICommand {
 public:
  CommandMgrReadBase()
      : manager_(Warden::findService<IUserManagerService>("kest.User")), own_(Manager::own(manager_.get())) {}

 protected:
  Tavik::Pointer<IUserManagerService> manager_;
  Manager* own_;  // the library's own manager when manager_ is that, else null
};

class CommandMgrBase : public CommandMgrReadBase {
 public:
  explicit CommandMgrBase(const LoginRef& login) : login_(login) {}

 protected:
  const LoginRef& login_;
};

// A command with a dialog layer of its own, `Dlg` having LayerStatus, Confirm and Cancel.
// The dialog starts hidden; showing it covers the main layer, closing it uncovers it.
template <class Dlg>
class CommandMgrDlgBase : public CommandMgrBase {
 public:
  CommandMgrDlgBase(const LoginRef& login, Dlg* dialog, UINT* defaultLayerStatus)
      : CommandMgrBase(login), dialog_(dialog), defaultLayer_(defaultLayerStatus) {
    dialog_->LayerStatus = kLayerHidden;
  }

  BOOL showDialog() override {
    init();
    dialog_->LayerStatus &= static_cast<UINT>(~kLayerHidden);
    *defaultLayer_ |= kLayerCovered;
    dialog_->Confirm = 0;
    dialog_->Cancel = 0;
    return 1;
  }
  BOOL dialogConfirm() override { return closeOn(dialog_->Confirm); }
  BOOL dialogCancel() override { return closeOn(dialog_->Cancel); }

  // Prepares the dialog's fields before it opens.
  virtual void init() {}

 protected:
  BOOL closeOn(BOOL answer) {
    if (!answer) return 0;
    dialog_->LayerStatus |= kLayerHidden;
    *defaultLayer_ &= static_cast<UINT>(~kLayerCovered);
    return 1;
  }

  Dlg* dialog_;
  UINT* defaultLayer_;
};

// A dialog command over `Base` (a CommandMgrDlgBase) whose dialog opens again after an
// acknowledged error with what the operator entered: `prepare` fills the dialog only
// when it opens for a new request.
template <class Base>
class Reopening : public Base {
 public:
  using Base::Base;
  ICommand* cmdFail() override {
    reopening_ = true;
    return this;
  }
  void init() final {
    if (reopening_)
      reopening_ = false;
    else
      prepare();
  }

 protected:
  virtual void prepare() = 0;

 private:
  bool reopening_ = false;
};

// The export service "kest.User.Export" as the communication service has it at
// construction, and the screen's login service.
class CommandExportBase : public ICommand {
 public:
  explicit CommandExportBase(const LoginRef& login)
      : export_(Warden::findService<IUserExportService>("kest.User.Export")), login_(login) {}

 protected:
  Tavik::Pointer<IUserExportService> export_;
  const LoginRef& login_;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
