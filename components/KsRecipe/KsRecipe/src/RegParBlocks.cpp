// The exported registration blocks KsRecipeRegPar and KsRecipeRegParSync: the
// framework's block runner over the registration adapter, and the naming of the
// variable's child registry.
#include "KsRecipeInternal.hpp"
#include "RegParAdapter.hpp"
#include "kest/ComponentRunner.hpp"

namespace ksrecipe {

// Joins the registry's instance name, a dot and the variable name, with each ':' turned into '_':
// instance "rec" and variable "Task:Var" give "rec.Task_Var". A null variable name returns the
// error before the output is touched; a null instance name counts as empty, so the result then
// starts with the dot.
kest::Status createRegParName(kest::IRegistry& registry, const char* pvName, std::string& name) {
  if (pvName == nullptr) return ksRECIPE_ERR_PV_NAME_NULL;
  const char* regName = registry.getInstanceName();
  name.assign(regName != nullptr ? regName : "");
  name += '.';
  for (const char* p = pvName; *p != '\0'; ++p) name += *p == ':' ? '_' : *p;
  return 0;
}

namespace {

// Compile-time parameters for the shared adapter template; this block and its Sync twin differ
// only in structure type, name, flag and faceplate handler.
struct RegParTraits {
  static constexpr const char* kName = "KsRecipeRegPar";
  static constexpr bool kSync = false;
  static kest::FaceplateHandler handler() { return &webServiceFBKsRecipeRegPar; }
};

struct RegParSyncTraits {
  static constexpr const char* kName = "KsRecipeRegParSync";
  static constexpr bool kSync = true;
  static kest::FaceplateHandler handler() { return &webServiceFBKsRecipeRegParSync; }
};

using RegParBlockAdapter = RegParAdapter<KsRecipeRegPar_typ, RegParTraits>;
using RegParSyncBlockAdapter = RegParAdapter<KsRecipeRegParSync_typ, RegParSyncTraits>;

}  // namespace
}  // namespace ksrecipe

extern "C" {

// C linkage and default visibility keep the plain symbol name exported.
__attribute__((visibility("default"))) void KsRecipeRegPar(KsRecipeRegPar_typ* inst) {
  kest::runComponent<ksrecipe::RegParBlockAdapter>(inst);
}

__attribute__((visibility("default"))) void KsRecipeRegParSync(KsRecipeRegParSync_typ* inst) {
  kest::runComponent<ksrecipe::RegParSyncBlockAdapter>(inst);
}

}  // extern "C"
