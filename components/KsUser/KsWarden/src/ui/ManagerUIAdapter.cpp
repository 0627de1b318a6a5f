// KsWardenManagerUI: the user-manager screen block. Its component owns a child registry
// of the link's registry, whose listener reports the login service "Login" of the login
// block on the same link; the first one reported is bound (the screen's LoginHold, which
// lets it go as soon as the login block takes it away) and the screen's controller
// (UIManager) is built over the block's UIConnect and UISetup. Until then the block
// waits, showing 0x40927022; while the bound service is gone it shows 0xC0927019.
//
// The listener reports in the background context while the controller runs in the
// cyclic task, so a reported service is only parked there (a LoginReport in one atomic
// word) and bound by the next cyclic call.
#include <atomic>
#include <memory>
#include "Faceplates.hpp"
#include "KsWarden.h"
#include "KsWardenInternal.hpp"
#include "kest/ComponentRunner.hpp"
#include "ui/ManagerScreen.hpp"

namespace kest {
namespace Warden {

namespace {

using User::UserIf::LoginReport;
using User::UserIf::LoginUse;

class ManagerUIAdapter final
    : public ComponentBase<KsWardenManagerUI_typ, ComponentPolicies::NoCommands, ComponentPolicies::NoParameters,
                           ComponentPolicies::DiagnosticsLite, ResetPolicies::AutoReset> {
 public:
  ~ManagerUIAdapter() override {
    controller_.reset();
    delete parked_.exchange(nullptr, std::memory_order_acq_rel);
  }
  const char* componentName() const override { return "ManagerUI"; }
  ComponentType::Enum componentType() const override { return ComponentType::CHILD; }
  FaceplateHandler webHandler() override { return &webServiceFBKsWardenManagerUI; }

  Status onCreated() override {
    if (block()->UIConnect == nullptr) return ksWARDEN_ERR_MISSING_UICONNECT;
    clearStatus();
    seen_ = true;
    return 0;
  }

  void onService(KV::IAbstractService* service) override {
    if (service == nullptr) return;
    if (!Internal::offers<IUserLoginService>(*service)) return;
    delete parked_.exchange(new LoginReport(service), std::memory_order_acq_rel);
  }

  bool onBeforeActive(bool) override {
    takeParked_();
    if (!controller_) {
      setStatus(ksWARDEN_INF_WAIT_LOGIN_FB);
      return false;
    }
    clearStatus();
    clearRequests_();
    return true;
  }

  // The library's own login service, bound, with the controller over this UIConnect,
  // runs inline in the block's function; every other case takes the general path.
  __attribute__((always_inline)) void run() override {
    // The usual cycle: UIConnect as seen, the controller over it, nothing reported, the
    // service bound and still there.
    KsWardenMgrUIConnectType* c = block()->UIConnect;
    if (c != nullptr && c == ready_ && parked_.load(std::memory_order_relaxed) == nullptr) {
      if (User::LoginService* own = login_.own()) {
        c->Status = static_cast<KsWardenUIStatusEnum>(controller_->handle(*own, own, *c));
        return;
      }
    }
    runConnection_();
  }

  bool onBeforeShutdown() override {
    ready_ = nullptr;
    controller_.reset();
    return true;
  }

 private:
  // Every other cycle (UIConnect came or went, a service reported, ...).
  __attribute__((noinline)) void runConnection_() {
    ready_ = nullptr;
    runConnectionOnce_();
    // The usual cycle may run inline again: UIConnect seen, the service there, the
    // controller over this UIConnect.
    KsWardenMgrUIConnectType* c = block()->UIConnect;
    if (c != nullptr && seen_ && !loginMissing_ && controller_ && connection_ == c) ready_ = c;
  }
  void runConnectionOnce_() {
    KsWardenManagerUI_typ* b = block();
    if (!seen_) {
      if (b->UIConnect == nullptr) return;
      clearStatus();
      seen_ = true;
    } else if (b->UIConnect == nullptr) {
      setStatus(ksWARDEN_ERR_MISSING_UICONNECT);
      seen_ = false;
      return;
    }
    takeParked_();
    runWith_(login_.use());
  }
  // The cycle with any bound service, or none.
  __attribute__((noinline)) void runWith_(const LoginUse& login) {
    KsWardenManagerUI_typ* b = block();
    if (!login) {
      setStatus(ksWARDEN_ERR_MISSING_LOGIN);
      loginMissing_ = true;
      return;
    }
    if (loginMissing_) {
      loginMissing_ = false;
      clearStatus();
      clearRequests_();
    }
    // The controller works on the UIConnect it was built over; a new address gets a
    // new controller.
    if (!controller_ || connection_ != b->UIConnect) rebuild_();
    b->UIConnect->Status = static_cast<KsWardenUIStatusEnum>(controller_->handle(*login, login.own(), *connection_));
  }
  void clearRequests_() {
    KsWardenMgrUIConnectType* c = block()->UIConnect;
    if (c == nullptr) return;
    c->User.Create.ShowDialog = 0;
    c->User.Edit.ShowDialog = 0;
    c->User.Remove = 0;
    c->Role.Edit.ShowDialog = 0;
  }
  // The first login service reported while none is bound is bound, with a new
  // controller; others are dropped.
  void takeParked_() {
    if (parked_.load(std::memory_order_relaxed) == nullptr) return;  // nothing reported (the usual cycle)
    takeReport_();
  }
  __attribute__((noinline)) void takeReport_() {
    std::unique_ptr<LoginReport> parked(parked_.exchange(nullptr, std::memory_order_acq_rel));
    if (!parked || !login_.empty()) return;
    if (login_.take(*parked) && block()->UIConnect != nullptr) rebuild_();
  }
  void rebuild_() {
    ready_ = nullptr;
    controller_.reset();
    connection_ = block()->UIConnect;
    controller_.reset(new User::UserIf::UIManager(connection_, &block()->UISetup, login_));
  }

  User::UserIf::LoginHold login_;
  std::unique_ptr<User::UserIf::UIManager> controller_;
  KsWardenMgrUIConnectType* connection_ = nullptr;
  // The UIConnect the usual cycle runs inline over (set by the general path once the
  // screen is bound over it; null whenever that may have changed).
  KsWardenMgrUIConnectType* ready_ = nullptr;
  std::atomic<LoginReport*> parked_{nullptr};
  bool seen_ = false;
  bool loginMissing_ = false;
};

}  // namespace

}  // namespace Warden
}  // namespace kest

// Flattened: the runner's cycle of an active block and the screen's usual cycle are one
// function without calls (the runner's other states stay a call of their own).
extern "C" __attribute__((flatten)) void KsWardenManagerUI(KsWardenManagerUI_typ* inst) {
  kest::runCheckedComponent<kest::Warden::ManagerUIAdapter>(inst);
}
