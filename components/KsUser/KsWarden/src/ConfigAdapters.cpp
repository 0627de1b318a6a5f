// KsWardenConfig and KsWardenLoginConfig: the configuration blocks that load and save
// section "Mgr" of the user-management object (no link) and section "Login" of the
// configuration of a link's registry through the framework's configuration runner.
#include "Faceplates.hpp"
#include "KsWarden.h"
#include "kest/ComponentConfig.hpp"
#include "kest/user/UserConfig.hpp"

namespace kest {
namespace Warden {

namespace {

class UserConfigAdapter final : public ComponentConfigBase<KsWardenConfig_typ> {
 public:
  const char* sectionName() const override { return "Mgr"; }
  // The user manager's configuration object, as it is now.
  const char* configName() const override {
    const char* n = User::UserConfigBase::objectName();
    return n != nullptr && *n != '\0' ? n : "WardenMgmt";
  }
  FaceplateHandler webHandler() override { return &webServiceFBKsWardenConfig; }
};

class UserLoginConfigAdapter final : public ComponentConfigBase<KsWardenLoginConfig_typ> {
 public:
  const char* sectionName() const override { return "Login"; }
  FaceplateHandler webHandler() override { return &webServiceFBKsWardenLoginConfig; }
};

}  // namespace
}  // namespace Warden
}  // namespace kest

extern "C" {
void KsWardenConfig(KsWardenConfig_typ* inst) {
  kest::runComponentConfiguration<kest::Warden::UserConfigAdapter>(inst);
}
void KsWardenLoginConfig(KsWardenLoginConfig_typ* inst) {
  kest::runComponentConfiguration<kest::Warden::UserLoginConfigAdapter>(inst);
}
}
