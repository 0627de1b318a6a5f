// The login screen's controller and its four commands.
#include "ui/LoginScreen.hpp"
#include <cstring>
#include "WideText.hpp"
#include "kest/TextCopy.hpp"
#include "kest/user/UrsUser.hpp"
#include "kest/user/UserLog.hpp"
#include "ui/BackgroundCall.hpp"

namespace kest {
namespace User {
namespace UserIf {

namespace {

using Warden::InputText;
using Warden::sameWideText;
using Warden::unitsOf;

// Takes the field by reference to its array, so that sizeof covers the whole field and the units
// behind the zero unit are cleared too.
template <size_t N>
void clearText(WCHAR_T (&text)[N]) {
  std::memset(text, 0, sizeof text);
}

// Only a status with both top bits set counts as an error: 0xC0927019 >> 30 is 3, while 0x40927022
// >> 30 is 1. A status with just the top bit set gives 2 and is no error here, although it is
// negative as int32_t.
bool isError(int32_t status) { return (static_cast<uint32_t>(status) >> 30) == 3u; }

}  // namespace

bool showUser(IUserLoginService& login, KsWardenLoginUIConnectType* c) {
  // An empty name still writes the zero unit, so CurrentUser is emptied; Language, DisplayUnit and
  // UserLevel then keep their previous values.
  if (Warden::writeWide(login.actUser(), c->CurrentUser, unitsOf(c->CurrentUser)) == 0) return false;
  const llvm::StringRef preferences(login.actPreferences());
  copyStringRef(c->Language, UrsUser::getPreferenceValue(preferences, "/LANG="));
  copyStringRef(c->DisplayUnit, UrsUser::getPreferenceValue(preferences, "/UNIT="));
  c->UserLevel = login.actUserLevel();
  return true;
}

int32_t CommandLoginUpdate::execute() {
  Tavik::Pointer<IUserLoginService> login = login_.lock();
  if (!login) return kest::Code::COM_NOT_AVAILABLE;
  (void)showUser(*login, connection_);
  // Nobody being logged in is no failure: after a logout this run is what empties CurrentUser.
  return 0;
}

CommandLogin::CommandLogin(const LoginRef& login, KsWardenLoginUILoginType* fields, ICommand* update,
                           ICommand* changePassword)
    : WithoutDialog(login),
      fields_(fields),
      update_(update),
      changePassword_(changePassword),
      next_(update),
      result_(SharedResult::create()) {}

CommandLogin::~CommandLogin() { result_->release(); }

int32_t CommandLogin::execute() {
  // Only the first call of a request starts the login; the calls of later cycles find the receiver
  // running or done and go straight to the polling below.
  if (!result_->running() && !result_->done()) {
    Tavik::Pointer<IUserLoginService> login = login_.lock();
    if (!login) return kest::Code::COM_NOT_AVAILABLE;
    InputText name(fields_->UserName, unitsOf(fields_->UserName), false);
    InputText password(fields_->Password, unitsOf(fields_->Password), true);
    // The password leaves the screen structure before the service is called, whatever the answer
    // will be; the copy is wiped at the end of this block.
    clearText(fields_->Password);
    result_->reset();
    (void)login->loginUser(name.c_str(), password.c_str(), result_->handOut());
  }
  if (result_->running()) return kCommandBusy;
  const int32_t status = result_->status();
  // After a negative status the user name stays in its field for another attempt.
  if (status >= 0) clearText(fields_->UserName);
  // Chosen before returning, because the state machine asks for the follow-up afterwards; cmdOk
  // and cmdFail both return next_, so the choice holds on either path.
  next_ = status == Code::WRN_PASSWORD_CHANGE_REQ ? changePassword_ : update_;
  // Back to the unstarted state, without which the next request would take this old answer instead
  // of logging in.
  result_->reset();
  return status;
}

int32_t CommandLogout::execute() {
  Tavik::Pointer<IUserLoginService> login = login_.lock();
  if (!login) return kest::Code::COM_NOT_AVAILABLE;
  return login->logoutUser();
}

CommandChangePassword::CommandChangePassword(const LoginRef& login, KsWardenLoginUIPwdDlgType* dialog,
                                             UINT* defaultLayerStatus, ICommand* update)
    : CommandMgrDlgBase(login, dialog, defaultLayerStatus),
      update_(update),
      result_(SharedResult::create()),
      changing_(SharedResult::create()) {}

CommandChangePassword::~CommandChangePassword() {
  result_->release();
  changing_->release();
}

BOOL CommandChangePassword::dialogConfirm() {
  KsWardenLoginUIPwdDlgType* d = dialog_;
  uint32_t criteria = 0;
  if (manager_) {
    InputText proposed(d->NewPassword, unitsOf(d->NewPassword), true);
    criteria = manager_->checkPasswordStrength(proposed.str());
  }
  d->CriteriaNotMet = static_cast<KsWardenUIPasswordCriteriaEnum>(criteria);
  d->NewPasswordOk = criteria == 0 ? 1 : 0;
  // The limit is the unit count of NewPassword, so ConfirmPassword must have at least as many
  // units.
  d->ConfirmPasswordOk =
      criteria == 0 && sameWideText(d->NewPassword, d->ConfirmPassword, unitsOf(d->NewPassword)) ? 1 : 0;
  // The flags above only inform the operator: Confirm alone closes the dialog, and execute
  // compares the two texts again.
  return closeOn(d->Confirm);
}

int32_t CommandChangePassword::execute() {
  KsWardenLoginUIPwdDlgType* d = dialog_;
  // The change is looked at before the check of the old password: result_ stays done while the job
  // runs, so the other order would post a second change in the next cycle.
  if (changing_->running()) return kCommandBusy;
  if (changing_->done()) return finish_(changing_->collect(kCommandBusy));
  if (!result_->running() && !result_->done()) {
    Tavik::Pointer<IUserLoginService> login = login_.lock();
    if (!login || !manager_) return kest::Code::COM_NOT_AVAILABLE;
    const llvm::SmallString<64> user(llvm::StringRef(login->actUser()));
    InputText old(d->OldPassword, unitsOf(d->OldPassword), true);
    result_->reset();
    manager_->tryLoginUser(user.str(), old.str(), result_->handOut());
  }
  if (result_->running()) return kCommandBusy;
  const int32_t checked = result_->status();
  // The three texts stay, unlike in finish_, and the reset makes the next confirmation check the
  // old password anew.
  if (isError(checked)) {
    result_->reset();
    return checked;  // the operator corrects the texts in the dialog shown again
  }
  if (!sameWideText(d->NewPassword, d->ConfirmPassword, unitsOf(d->NewPassword)))
    return finish_(Code::ERR_PASSWORD_CONFIRM);
  if (sameWideText(d->OldPassword, d->NewPassword, unitsOf(d->NewPassword)))
    return finish_(Code::ERR_PASSWORD_IDENTICAL);
  // Locked again, since the check may have taken several cycles and the service may have gone in
  // the meantime.
  Tavik::Pointer<IUserLoginService> login = login_.lock();
  if (!login) return finish_(kest::Code::COM_NOT_AVAILABLE);
  // The new password's key takes far longer than a cycle: the change runs as a job.
  InputText proposed(d->NewPassword, unitsOf(d->NewPassword), true);
  // The job keeps its own copy of the password, so `proposed` may be wiped on return; the captured
  // pointer keeps the service counted until the job is destroyed.
  BackgroundCall::post(
      [login](llvm::StringRef secret) {
        // changePassword takes a zero-terminated text, which a StringRef does not promise, hence
        // this further copy, wiped over its full capacity.
        llvm::SmallString<132> text(secret);
        const int32_t st = login->changePassword(text.c_str());
        secureWipe(const_cast<char*>(text.data()), text.capacity());
        return st;
      },
      proposed.str(), changing_->handOut());
  // A refused post has already ended the receiver, so its refusal is returned in this same call.
  return changing_->running() ? kCommandBusy : finish_(changing_->collect(kCommandBusy));
}

// Ends a request once the old password has passed: no password stays in the dialog, and the next
// execute starts with a new check.
int32_t CommandChangePassword::finish_(int32_t status) {
  clearText(dialog_->OldPassword);
  clearText(dialog_->NewPassword);
  clearText(dialog_->ConfirmPassword);
  result_->reset();
  return status;
}

// The login command receives the address of changePassword_ before that member is constructed;
// this works because its constructor only stores the pointer.
UILogin::UILogin(KsWardenLoginUIConnectType* connection, const LoginRef& login)
    : messageBox_(&connection->MessageBox, &connection->DefaultLayerStatus),
      machine_(&messageBox_),
      update_(login, connection),
      login_(login, &connection->Login, &update_, &changePassword_),
      logout_(login, &update_),
      changePassword_(login, &connection->ChangePassword.Dialog, &connection->DefaultLayerStatus, &update_),
      connection_(connection) {}

void UILogin::resetCommands() {
  connection_->Login.Login = 0;
  connection_->Login.Logout = 0;
  connection_->ChangePassword.ShowDialog = 0;
}

int32_t UILogin::handleRequest_() {
  StateMachine& machine = machine_.machine();
  const bool idle = machine.command() == nullptr;
  ICommand* request = nullptr;
  if (idle) {
    if (connection_->Login.Login)
      request = &login_;
    else if (connection_->Login.Logout)
      request = &logout_;
    else if (connection_->ChangePassword.ShowDialog)
      request = &changePassword_;
  }
  if (request != nullptr) machine.setCommand(request);
  // All three flags are cleared together: with Login and Logout both set, Login runs and Logout is
  // dropped. Requests made while a command is current are discarded too, not queued.
  if (request != nullptr || !idle) resetCommands();
  machine_.handle();
  return machine.stateNumber();
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
