// KsWardenSignatureUI: the signature screen block. Its component owns a child registry
// of the link's registry; the listener of that registry reports the signature service
// "Sign" of the signature block on the same link, and for each such service the block
// builds the screen's controller (UISignature) over the block's UIConnect. Until one
// has been reported the block waits, showing 0x40927022.
//
// The listener reports in the background context while the controller runs in the
// cyclic task, so a reported service is only parked there (one atomic word) and the
// controller is replaced by the next cyclic call.
#include <atomic>
#include <memory>
#include "Faceplates.hpp"
#include "KsWarden.h"
#include "KsWardenInternal.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/user/SignatureService.hpp"
#include "ui/SignatureScreen.hpp"

namespace kest {
namespace Warden {

namespace {

constexpr int32_t kMissingUiConnect = static_cast<int32_t>(0xC0927016u);
constexpr int32_t kWaitForSignatureBlock = static_cast<int32_t>(0x40927022u);

// A reported signature service on its way from the listener to the cyclic task.
struct ParkedService {
  Tavik::Pointer<ISignatureService> service;
};

class SignatureUIAdapter final
    : public ComponentBase<KsWardenSignatureUI_typ, ComponentPolicies::NoCommands, ComponentPolicies::NoParameters,
                           ComponentPolicies::DiagnosticsLite, ResetPolicies::AutoReset> {
 public:
  ~SignatureUIAdapter() override { delete parked_.exchange(nullptr, std::memory_order_acq_rel); }
  const char* componentName() const override { return "SignatureUI"; }
  ComponentType::Enum componentType() const override { return ComponentType::CHILD; }
  FaceplateHandler webHandler() override { return &webServiceFBKsWardenSignatureUI; }

  Status onCreated() override {
    if (block()->UIConnect == nullptr) return kMissingUiConnect;
    clearStatus();
    seen_ = true;
    return 0;
  }

  void onService(KV::IAbstractService* service) override {
    if (service == nullptr) return;
    Tavik::Pointer<ISignatureService> sign = serviceCast<ISignatureService>(Tavik::Pointer<KV::IAbstractService>(service));
    if (!sign) return;
    auto* parked = new ParkedService{sign};
    delete parked_.exchange(parked, std::memory_order_acq_rel);
  }

  bool onBeforeActive(bool) override {
    takeParked_();
    if (!controller_) {
      setStatus(kWaitForSignatureBlock);
      return false;
    }
    clearStatus();
    return true;
  }

  void run() override {
    KsWardenSignatureUI_typ* b = block();
    if (!seen_) {
      if (b->UIConnect == nullptr) return;
      clearStatus();
      seen_ = true;
    } else if (b->UIConnect == nullptr) {
      setStatus(kMissingUiConnect);
      seen_ = false;
      return;
    }
    // The controller works on the UIConnect it was built over; a new address gets a
    // new controller over the same service.
    if (controller_ && connection_ != b->UIConnect) rebuild_(controller_->service());
    takeParked_();
    if (controller_) b->UIConnect->Status = static_cast<KsWardenUIStatusEnum>(controller_->handle(b->SignAction));
  }

  bool onBeforeShutdown() override {
    controller_.reset();
    return true;
  }

 private:
  void takeParked_() {
    std::unique_ptr<ParkedService> parked(parked_.exchange(nullptr, std::memory_order_acq_rel));
    if (parked && block()->UIConnect != nullptr) rebuild_(parked->service);
  }
  // The controller holds the service by a weak reference only, so the signature block
  // can take its service away at any time.
  void rebuild_(Tavik::Pointer<ISignatureService> service) {
    controller_.reset();
    connection_ = block()->UIConnect;
    controller_.reset(new User::UserIf::UISignature(connection_, service.get()));
  }

  std::unique_ptr<User::UserIf::UISignature> controller_;
  KsWardenSignatureUIConnectType* connection_ = nullptr;
  std::atomic<ParkedService*> parked_{nullptr};
  bool seen_ = false;
};

}  // namespace

}  // namespace Warden
}  // namespace kest

extern "C" void KsWardenSignatureUI(KsWardenSignatureUI_typ* inst) {
  kest::runCheckedComponent<kest::Warden::SignatureUIAdapter>(inst);
}
