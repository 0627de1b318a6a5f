// KsWardenLoginUI: the login screen block. Its component owns a child registry of the
// link's registry; the listener of that registry reports the login service "Login" of
// the login block on the same link, and the first one reported is bound (the screen's
// LoginHold) and gets the screen's controller (UILogin) over the block's UIConnect.
// Until then the block waits, showing 0x40927022; while the bound service is gone it
// shows 0xC0927019, and a login service reported afterwards is bound with a fresh
// controller. Each cycle the controller runs and the outputs of the login are copied
// to UIConnect when the session changes.
//
// The listener reports in the background context while the controller runs in the
// cyclic task, so a reported service is only parked there (a LoginReport, holding it
// by a weak reference, never a count, so that the login block's registry can still
// destroy it) and taken by the next cyclic call. An idle cycle reads the parked slot,
// the hold's departure count and the session handle, and runs nothing else.
#include <atomic>
#include <memory>
#include "Faceplates.hpp"
#include "KsWarden.h"
#include "KsWardenInternal.hpp"
#include "kest/ComponentRunner.hpp"
#include "ui/LoginScreen.hpp"

namespace kest {
namespace Warden {

namespace {

using User::LoginService;
using User::UserIf::LoginHold;
using User::UserIf::LoginReport;
using User::UserIf::LoginUse;

class LoginUIAdapter final
    : public ComponentBase<KsWardenLoginUI_typ, ComponentPolicies::NoCommands, ComponentPolicies::NoParameters,
                           ComponentPolicies::DiagnosticsLite, ResetPolicies::AutoReset> {
 public:
  ~LoginUIAdapter() override { delete parked_.exchange(nullptr, std::memory_order_acq_rel); }
  const char* componentName() const override { return "LoginUI"; }
  ComponentType::Enum componentType() const override { return ComponentType::CHILD; }
  FaceplateHandler webHandler() override { return &webServiceFBKsWardenLoginUI; }

  Status onCreated() override {
    if (!connectionCheck_()) return ksWARDEN_ERR_MISSING_UICONNECT;
    return 0;
  }

  void onService(KV::IAbstractService* service) override {
    if (service == nullptr || !Internal::offers<IUserLoginService>(*service)) return;
    delete parked_.exchange(new LoginReport(service), std::memory_order_acq_rel);
  }

  bool onBeforeActive(bool) override {
    prepare_();
    if (!controller_) {
      setStatus(ksWARDEN_INF_WAIT_LOGIN_FB);
      return false;
    }
    clearStatus();
    if (block()->UIConnect != nullptr) controller_->resetCommands();
    return true;
  }

  // The library's own login service, bound and shown, runs inline in the block's
  // function; every other case takes the general path.
  __attribute__((always_inline)) void run() override {
    // The usual cycle: UIConnect as seen, the controller over it, nothing reported, the
    // service bound and still there.
    KsWardenLoginUIConnectType* c = block()->UIConnect;
    if (c != nullptr && c == ready_ && parked_.load(std::memory_order_relaxed) == nullptr) {
      if (LoginService* own = login_.own()) {
        c->Status = static_cast<KsWardenUIStatusEnum>(controller_->handle(*c));
        showSession_(*own, own->actUserHandle(), c);
        return;
      }
    }
    runFully_();
  }

  bool onBeforeShutdown() override {
    ready_ = nullptr;
    controller_.reset();
    return true;
  }

 private:
  // FALSE while UIConnect is null; the status tells when it went and is cleared when it
  // is back.
  bool connectionCheck_() {
    if (block()->UIConnect == nullptr) {
      if (connectionSeen_) {
        setStatus(ksWARDEN_ERR_MISSING_UICONNECT);
        connectionSeen_ = false;
      }
      return false;
    }
    if (!connectionSeen_) {
      clearStatus();
      connectionSeen_ = true;
    }
    return true;
  }

  // The controller works on the UIConnect it was built over (a new address gets a new
  // controller); a service reported meanwhile is taken.
  void prepare_() {
    if (block()->UIConnect == nullptr) return;
    if (controller_ && controller_->connection() != block()->UIConnect) rebuild_();
    if (parked_.load(std::memory_order_relaxed) != nullptr) takeParked_();  // else nothing reported (the usual cycle)
  }

  // A parked service is bound while none is; a second login service is ignored.
  __attribute__((noinline)) void takeParked_() {
    std::unique_ptr<LoginReport> parked(parked_.exchange(nullptr, std::memory_order_acq_rel));
    if (!parked || !login_.empty() || block()->UIConnect == nullptr) return;
    if (!login_.take(*parked)) return;
    rebuild_();
  }

  void rebuild_() {
    ready_ = nullptr;
    controller_.reset();
    controller_.reset(new User::UserIf::UILogin(block()->UIConnect, login_));
    lastHandle_ = 0;
  }

  // Every other cycle.
  __attribute__((noinline)) void runFully_() {
    ready_ = nullptr;
    if (connectionCheck_()) {
      prepare_();
      runWith_(login_.use());
    }
    // The usual cycle may run inline again: UIConnect seen, the service there, the
    // controller over this UIConnect.
    KsWardenLoginUIConnectType* c = block()->UIConnect;
    if (c != nullptr && connectionSeen_ && !loginMissing_ && controller_ && controller_->connection() == c) ready_ = c;
  }
  // The cycle with any bound service, or none.
  __attribute__((noinline)) void runWith_(const LoginUse& login) {
    if (!login || !controller_) {
      setStatus(ksWARDEN_ERR_MISSING_LOGIN);
      loginMissing_ = true;
      return;
    }
    if (loginMissing_) {
      clearStatus();
      controller_->resetCommands();
      loginMissing_ = false;
    }
    KsWardenLoginUIConnectType* c = block()->UIConnect;
    c->Status = static_cast<KsWardenUIStatusEnum>(controller_->handle());
    showSession_(*login, login.handle(), c);
  }

  // Copies the login's outputs when the session changed.
  __attribute__((always_inline)) void showSession_(IUserLoginService& login, uint32_t handle,
                                                   KsWardenLoginUIConnectType* c) {
    if (handle == 0) {
      lastHandle_ = 0;
      c->CurrentUser[0] = 0;
      c->UserLevel = -1;
      c->LoggedIn = 0;
      return;
    }
    if (handle == lastHandle_) return;
    c->LoggedIn = 1;
    User::UserIf::showUser(login, c);
    lastHandle_ = handle;
  }

  LoginHold login_;
  std::unique_ptr<User::UserIf::UILogin> controller_;
  // The UIConnect the usual cycle runs inline over (set by the general path once the
  // screen is bound and shown over it; null whenever that may have changed).
  KsWardenLoginUIConnectType* ready_ = nullptr;
  uint32_t lastHandle_ = 0;
  bool connectionSeen_ = false;
  bool loginMissing_ = false;
  std::atomic<LoginReport*> parked_{nullptr};
};

}  // namespace

}  // namespace Warden
}  // namespace kest

// Flattened: the runner's cycle of an active block and the screen's usual cycle are one
// function without calls (the runner's other states stay a call of their own).
extern "C" __attribute__((flatten)) void KsWardenLoginUI(KsWardenLoginUI_typ* inst) {
  kest::runCheckedComponent<kest::Warden::LoginUIAdapter>(inst);
}
