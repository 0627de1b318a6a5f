// The controller of the signature screen: one signature command run by the screen's
// state machine over the block's UIConnect. A request (the block's SignAction input,
// else UIConnect.SignAction) opens the dialog; on Confirm the user name, password and
// comment go to the signature service "Sign" of the link's signature block, and a
// refusal shows in the message box, after which the dialog opens again with the name
// and comment kept, unless the attempts are used up. The outcome itself (released or
// rejected) is the signature block's to publish.
#pragma once
#include <cstdint>
#include "KsWarden.h"
#include "kest/Service.hpp"
#include "kest/user/SignatureService.hpp"
#include "llvm/ADT/SmallVector.h"
#include "ui/Command.hpp"
#include "ui/SharedResult.hpp"
#include "ui/StateMachine.hpp"

namespace kest {
namespace User {
namespace UserIf {

class CommandSignature final : public ICommand {
 public:
  CommandSignature(KsWardenSignatureUIConnectType* connection, KV::IAbstractService* service);
  ~CommandSignature() override;
  CommandSignature(const CommandSignature&) = delete;
  CommandSignature& operator=(const CommandSignature&) = delete;

  BOOL showDialog() override;
  BOOL dialogConfirm() override;
  BOOL dialogCancel() override;
  int32_t execute() override;
  ICommand* cmdOk() override;
  ICommand* cmdFail() override;

  void setAction(int32_t action) { action_ = action; }
  // The signature service while it is there.
  Tavik::Pointer<ISignatureService> service() const { return service_.lock(); }
  int32_t action() const { return action_; }

 private:
  void hide();
  void clearNameAndComment();
  void wipeTexts();

  SharedResult* result_;
  llvm::SmallVector<char, 40> user_;
  llvm::SmallVector<char, 40> password_;
  llvm::SmallVector<char, 60> comment_;
  WeakServiceRef<ISignatureService> service_;
  KsWardenSignatureUIDlgType* dialog_;
  UINT* defaultLayer_;
  int32_t action_ = 0;
  bool clearOnFailure_ = false;
  bool pending_ = false;
};

class UISignature {
 public:
  UISignature(KsWardenSignatureUIConnectType* connection, KV::IAbstractService* service);
  UISignature(const UISignature&) = delete;
  UISignature& operator=(const UISignature&) = delete;

  // One cycle with the block's SignAction input; the state the machine is in.
  int32_t handle(int32_t signAction);
  Tavik::Pointer<ISignatureService> service() const { return command_.service(); }

 private:
  ScreenMessageBox messageBox_;
  ScreenMachine machine_;
  int32_t lastSignAction_ = 0;
  KsWardenSignatureUIConnectType* connection_;
  CommandSignature command_;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
