// The signature screen's controller and its command.
#include "ui/SignatureScreen.hpp"
#include <cstring>
#include "WideText.hpp"
#include "kest/user/UserLog.hpp"
#include "ui/ScreenText.hpp"

namespace kest {
namespace User {
namespace UserIf {

CommandSignature::CommandSignature(KsWardenSignatureUIConnectType* connection, KV::IAbstractService* service)
    : result_(SharedResult::create()), dialog_(&connection->Dialog), defaultLayer_(&connection->DefaultLayerStatus) {
  if (service != nullptr) service_.assign(service);
  std::memset(dialog_, 0, sizeof *dialog_);
  dialog_->LayerStatus = kLayerHidden;
}

CommandSignature::~CommandSignature() {
  wipeTexts();
  result_->release();
}

void CommandSignature::wipeTexts() {
  wipe(user_);
  wipe(password_);
  wipe(comment_);
}

void CommandSignature::hide() {
  dialog_->LayerStatus |= kLayerHidden;
  *defaultLayer_ &= static_cast<UINT>(~kLayerCovered);
}

void CommandSignature::clearNameAndComment() {
  clearText(dialog_->UserName);
  clearText(dialog_->Comment);
}

BOOL CommandSignature::showDialog() {
  dialog_->LayerStatus &= static_cast<UINT>(~kLayerHidden);
  *defaultLayer_ |= kLayerCovered;
  clearText(dialog_->Password);
  dialog_->Confirm = 0;
  dialog_->Cancel = 0;
  pending_ = true;
  return 1;
}

BOOL CommandSignature::dialogConfirm() {
  if (!dialog_->Confirm) return 0;
  hide();
  return 1;
}

BOOL CommandSignature::dialogCancel() {
  if (!dialog_->Cancel) return 0;
  Tavik::Pointer<ISignatureService> service = service_.lock();
  if (!service) return 0;
  service->abort(action_);
  clearOnFailure_ = false;
  clearNameAndComment();
  clearText(dialog_->Password);
  hide();
  return 1;
}

int32_t CommandSignature::execute() {
  if (pending_) {
    wipeTexts();
    Warden::appendUtf8(dialog_->UserName, sizeof dialog_->UserName / sizeof(WCHAR_T), user_);
    Warden::appendUtf8(dialog_->Password, sizeof dialog_->Password / sizeof(WCHAR_T), password_);
    Warden::appendUtf8(dialog_->Comment, sizeof dialog_->Comment / sizeof(WCHAR_T), comment_);
    result_->reset();
    clearText(dialog_->Password);
    Tavik::Pointer<ISignatureService> service = service_.lock();
    if (service) {
      service->sign(llvm::StringRef(user_.data(), user_.size()), llvm::StringRef(password_.data(), password_.size()),
                    llvm::StringRef(comment_.data(), comment_.size()), action_, result_->handOut());
    }
    // The service has taken its copies; the password leaves memory at once.
    wipe(password_);
    pending_ = false;
  }
  if (result_->running()) return kCommandBusy;
  const int32_t status = result_->status();
  if (status == static_cast<int32_t>(Code::ERR_SIGNATURE_FAILED)) clearOnFailure_ = true;
  return status;
}

ICommand* CommandSignature::cmdOk() {
  clearOnFailure_ = false;
  clearNameAndComment();
  return nullptr;
}

ICommand* CommandSignature::cmdFail() {
  if (clearOnFailure_) {
    clearOnFailure_ = false;
    clearNameAndComment();
    return nullptr;
  }
  return this;
}

UISignature::UISignature(KsWardenSignatureUIConnectType* connection, KV::IAbstractService* service)
    : messageBox_(&connection->MessageBox, &connection->DefaultLayerStatus),
      machine_(&messageBox_),
      connection_(connection),
      command_(connection, service) {}

int32_t UISignature::handle(int32_t signAction) {
  StateMachine& machine = machine_.machine();
  const int32_t requested = signAction != 0 ? signAction : connection_->SignAction;
  if (machine.command() == nullptr && requested != 0 && requested != lastSignAction_) {
    command_.setAction(requested);
    connection_->SignAction = 0;
    machine.setCommand(&command_);
  }
  lastSignAction_ = requested;
  machine.handle();
  return machine.stateNumber();
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
