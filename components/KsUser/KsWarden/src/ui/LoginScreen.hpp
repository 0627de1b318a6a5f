// The controller of the login screen: the operator's Login, Logout and change-password
// requests of the block's UIConnect, each a command run by the screen's state machine
// on the login service "Login" of the login block on the same link. A login hands the
// name and password to the service and refreshes the screen once it has answered; a
// login whose password must be changed shows the warning and then opens the
// change-password dialog, which checks the proposed password while it is open and
// changes it after the old one has been checked. Failures show in the message box.
//
// The service is reached through the screen's hold, one count per call. Each
// answer of a service comes back through a counted receiver, so an answer that arrives
// after the controller went reaches nothing freed; the UTF-8 copies of the passwords
// are wiped as soon as they have been handed over.
#pragma once
#include <cstdint>
#include "KsWarden.h"
#include "kest/Service.hpp"
#include "kest/user/UserLoginService.hpp"
#include "ui/Command.hpp"
#include "ui/SharedResult.hpp"
#include "ui/StateMachine.hpp"

namespace kest {
namespace User {
namespace UserIf {

// Shows the logged-in user in UIConnect: CurrentUser, and for a user Language and
// DisplayUnit (the items "/LANG=" and "/UNIT=" of the preferences) and UserLevel, each
// cut to its field. FALSE when nobody is logged in (CurrentUser empty).
bool showUser(IUserLoginService& login, KsWardenLoginUIConnectType* connection);

// Shows who is logged in: CurrentUser, and for a user Language, DisplayUnit and
// UserLevel.
class CommandLoginUpdate final : public WithoutDialog<CommandLoginBase> {
 public:
  CommandLoginUpdate(const LoginRef& login, KsWardenLoginUIConnectType* connection)
      : WithoutDialog(login), connection_(connection) {}
  int32_t execute() override;

 private:
  KsWardenLoginUIConnectType* connection_;
};

class CommandLogin final : public WithoutDialog<CommandLoginBase> {
 public:
  CommandLogin(const LoginRef& login, KsWardenLoginUILoginType* fields, ICommand* update, ICommand* changePassword);
  ~CommandLogin() override;
  CommandLogin(const CommandLogin&) = delete;
  CommandLogin& operator=(const CommandLogin&) = delete;
  int32_t execute() override;
  ICommand* cmdOk() override { return next_; }
  ICommand* cmdFail() override { return next_; }

 private:
  KsWardenLoginUILoginType* fields_;
  ICommand* update_;
  ICommand* changePassword_;
  ICommand* next_;
  SharedResult* result_;
};

class CommandLogout final : public WithoutDialog<CommandLoginBase> {
 public:
  CommandLogout(const LoginRef& login, ICommand* update) : WithoutDialog(login), update_(update) {}
  int32_t execute() override;
  ICommand* cmdOk() override { return update_; }
  ICommand* cmdFail() override { return update_; }

 private:
  ICommand* update_;
};

// The own password, changed through UIConnect.ChangePassword.Dialog: the old password
// is checked by the user manager without a session, then new and confirmation are
// compared and the login service changes the password in a background job.
class CommandChangePassword final : public CommandMgrDlgBase<KsWardenLoginUIPwdDlgType> {
 public:
  CommandChangePassword(const LoginRef& login, KsWardenLoginUIPwdDlgType* dialog, UINT* defaultLayerStatus,
                        ICommand* update);
  ~CommandChangePassword() override;
  CommandChangePassword(const CommandChangePassword&) = delete;
  CommandChangePassword& operator=(const CommandChangePassword&) = delete;
  BOOL dialogConfirm() override;
  int32_t execute() override;
  ICommand* cmdOk() override { return update_; }
  ICommand* cmdFail() override { return this; }

 private:
  int32_t finish_(int32_t status);

  ICommand* update_;
  SharedResult* result_;    // the check of the old password
  SharedResult* changing_;  // the change, a background job
};

class UILogin {
 public:
  UILogin(KsWardenLoginUIConnectType* connection, const LoginRef& login);
  UILogin(const UILogin&) = delete;
  UILogin& operator=(const UILogin&) = delete;

  // One cycle: takes at most one request and runs the machine; the state it is in.
  // A resting machine without a request has nothing to do.
  int32_t handle() { return handle(*connection_); }
  // The same, with the UIConnect the controller was built over as the caller has it.
  int32_t handle(const KsWardenLoginUIConnectType& c) {
    if (machine_.resting() && !c.Login.Login && !c.Login.Logout && !c.ChangePassword.ShowDialog)
      return ksWARDEN_UI_STATUS_IDLE;
    return handleRequest_();
  }
  // Clears the three request flags.
  void resetCommands();
  KsWardenLoginUIConnectType* connection() const { return connection_; }

 private:
  int32_t handleRequest_();

  ScreenMessageBox messageBox_;
  ScreenMachine machine_;
  CommandLoginUpdate update_;
  CommandLogin login_;
  CommandLogout logout_;
  CommandChangePassword changePassword_;
  KsWardenLoginUIConnectType* connection_;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
