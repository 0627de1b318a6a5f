// KsWardenLogin: the login block and its adapter.
#include "LoginAdapter.hpp"
#include "Faceplates.hpp"
#include "KsWardenInternal.hpp"
#include "WideText.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"

namespace kest {
namespace Warden {

Status LoginAdapter::onCreated() {
  Tavik::Pointer<IUserManagerService> manager = findService<IUserManagerService>("kest.User");
  auto* service = new User::LoginService(manager);
  const int32_t st = registry()->registerService(Tavik::Pointer<IService>(service), KsLibrary::getHandle());
  if (st < 0) {
    Log::EventRef ev = Log::event(st, ksWARDEN_ERR_LOGIN_INST_EXISTS, service->getInstanceName());
    if (ev) ev.send();
    service->remove();
    return ksWARDEN_ERR_LOGIN_INST_EXISTS;
  }
  login_ = service;
  return 0;
}

bool LoginAdapter::onBeforeShutdown() {
  // The registry still holds the service here; after its removal another holder (a
  // screen, a function in progress) may keep it alive, and a login in flight must not
  // report to this adapter then.
  if (login_ != nullptr) login_->forgetCaller(&result_);
  return true;
}

FaceplateHandler LoginAdapter::webHandler() { return &webServiceFBKsWardenLogin; }

void LoginAdapter::runCommands_() {
  KsWardenLogin_typ* b = block();
  bool commands = true;
  if (result_.done()) checkAsyncResult_(commands);
  else commands = !result_.isStarted();
  const bool login = b->Login != 0, logout = b->Logout != 0;
  if (commands && (login != lastLogin_ || logout != lastLogout_)) checkCommands_();
  lastLogin_ = b->Login != 0;
  lastLogout_ = b->Logout != 0;
  if (login_->cyclic(b->LifeSign != lastLifeSign_)) updateOutputs_();
  b->Info.AutoLogoutRemain = login_->remainingTime();
  lastLifeSign_ = b->LifeSign;
}

void LoginAdapter::checkAsyncResult_(bool& checkCommands) {
  if (!result_.done()) {
    checkCommands = !result_.isStarted();
    return;
  }
  const int32_t s = result_.status();
  if (s < 0)
    command().commandFailed(publicStatus(s));
  else
    command().commandCompleted();
  result_.clear();
  updateOutputs_();
}

void LoginAdapter::checkCommands_() {
  const KsWardenLogin_typ* b = block();
  const bool login = b->Login != 0, logout = b->Logout != 0;
  if (login && !lastLogin_)
    handleLogin_();
  else if (logout && !lastLogout_)
    handleLogout_();
  else if ((!login && lastLogin_) || (!logout && lastLogout_))
    command().commandReset();
}

void LoginAdapter::handleLogin_() {
  command().commandStarted();
  const KsWardenLogin_typ* b = block();
  InputText name(b->UserName);
  InputText password(b->Password, true);
  login_->loginUser(name.c_str(), password.c_str(), &result_);
}

void LoginAdapter::handleLogout_() {
  command().commandStarted();
  const int32_t st = login_->logoutUser();
  if (st < 0)
    command().commandFailed(publicStatus(st));
  else
    command().commandCompleted();
  updateOutputs_();
}

void LoginAdapter::updateOutputs_() {
  KsWardenLogin_typ* b = block();
  b->CurrentLevel = login_->actUserLevel();
  for (uint32_t i = 0; i < 20; ++i) {
    const uint32_t r = login_->actUserRight(i);
    b->AccessRights[i] = r <= ksWARDEN_ACCESS_FULL ? static_cast<KsWardenAccessRightEnum>(r) : ksWARDEN_ACCESS_NONE;
  }
  writeWide(login_->actUser(), b->CurrentUser, sizeof b->CurrentUser / sizeof b->CurrentUser[0]);
}

}  // namespace Warden
}  // namespace kest

// Flattened: the runner's cycle of an active block and the adapter's idle cycle are one
// function without calls (the runner's other states stay a call of their own).
extern "C" __attribute__((flatten)) void KsWardenLogin(KsWardenLogin_typ* inst) {
  kest::runComponent<kest::Warden::LoginAdapter>(inst);
}
