// KsWardenSignature: the signature block and its adapter. The adapter owns the
// signature service "Sign" of its link's registry, binds it to section "ESign" of the
// registry's configuration and to section "Mgr" of the user-management object, and
// shows each outcome of a signature (released or rejected, with the action) for
// exactly one call.
#include "Faceplates.hpp"
#include "KsWarden.h"
#include "KsWardenInternal.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/user/Signature/Signature.hpp"
#include "kest/user/UserLog.hpp"

namespace kest {
namespace Warden {

namespace {

constexpr const char* kManagerObject = "WardenMgmt";

class CheckActionAdapter final
    : public ComponentBase<KsWardenSignature_typ, ComponentPolicies::NoCommands, ComponentPolicies::NoParameters,
                           ComponentPolicies::DiagnosticsLite, ResetPolicies::AutoReset> {
 public:
  const char* componentName() const override { return "kswardensign"; }
  ComponentType::Enum componentType() const override { return ComponentType::OWNER; }
  void onService(KV::IAbstractService*) override {}
  FaceplateHandler webHandler() override { return &webServiceFBKsWardenSignature; }

  Status onCreated() override {
    createSignatureService_();
    Tavik::Pointer<IConfigService> config = findService<IConfigService>("kest.Com.Config");
    Status st = initConfiguration_(config.get(), registryName_(), "ESign");
    if (st == 0) st = initConfiguration_(config.get(), kManagerObject, "Mgr");
    return st;
  }

  void run() override {
    KsWardenSignature_typ* b = block();
    const int32_t state = signature_->state();
    if (state == User::Signature::STATE_RELEASED || state == User::Signature::STATE_REJECTED) {
      b->ActionID = signature_->action();
      b->Released = state == User::Signature::STATE_RELEASED ? 1 : 0;
      b->Rejected = state == User::Signature::STATE_REJECTED ? 1 : 0;
    } else {
      b->ActionID = 0;
      b->Released = 0;
      b->Rejected = 0;
    }
  }

  bool onBeforeShutdown() override {
    Tavik::Pointer<IConfigService> config = findService<IConfigService>("kest.Com.Config");
    if (config && signature_ != nullptr) {
      config->unregisterCallback(registryName_(), "ESign", signature_);
      config->unregisterCallback(kManagerObject, "Mgr", signature_);
    }
    return true;
  }

 private:
  const char* registryName_() const {
    const char* n = registry() != nullptr ? registry()->getInstanceName() : nullptr;
    return n != nullptr ? n : "";
  }

  void createSignatureService_() {
    Tavik::Pointer<IUserManagerService> manager = findService<IUserManagerService>("kest.User");
    signature_ = new User::Signature(manager);
    (void)registry()->registerService(Tavik::Pointer<IService>(signature_), KsLibrary::getHandle());
  }

  Status initConfiguration_(IConfigService* config, const char* object, const char* section) {
    const int32_t st = config != nullptr ? config->registerCallback(object, section, signature_)
                                         : static_cast<int32_t>(kest::Code::SERVICE_NOT_FOUND);
    if (st < 0) {
      Log::EventRef ev = Log::event(User::UserLog::convert(st), ksWARDEN_SIGN_CONFIG_FAILED, object);
      if (ev) {
        ev->attach("kest.Com.Config");
        ev.send();
      }
      return ksWARDEN_SIGN_CONFIG_FAILED;
    }
    IConfigReader* reader = config->openForReading(object, section, 0);
    if (reader != nullptr) {
      signature_->onData(object, section, *reader);
      config->closeSection(reader);
    }
    return 0;
  }

  User::Signature* signature_ = nullptr;
};

}  // namespace
}  // namespace Warden
}  // namespace kest

extern "C" void KsWardenSignature(KsWardenSignature_typ* inst) {
  kest::runComponent<kest::Warden::CheckActionAdapter>(inst);
}
