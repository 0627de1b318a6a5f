// The library's load and unload: the loader record and entries (libraryInit,
// libraryExit), the setup callback that publishes the parameter factory and adds the
// recipe configuration's display rules, and the library-information record.
#include "KsRecipeInternal.hpp"
#include "kest/ExitList.hpp"
#include "kest/KsRecipe/ParameterRegistry.hpp"
#include "kest/Library.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IConfigService.hpp"
#include "zr/loader.h"

#ifndef KSRECIPE_BUILD_SHARED
#define KSRECIPE_BUILD_SHARED "KsRecipe-shared"
#endif
#ifndef KSRECIPE_BUILD_LIBRARY
#define KSRECIPE_BUILD_LIBRARY "KsRecipe"
#endif

namespace ksrecipe {

kest::IComService* getCom() { return kest::serviceCast<kest::IComService>(KsComHandle()).get(); }

namespace {

struct DisplayRule {
  const char* key;
  const char* value;
  const char* name;
};

// Key path: configuration type, "/", section, "/", key.
constexpr DisplayRule kDisplayRules[] = {
    {"ksrecipexml/kest.Recipe.Xml/Auditing/Type", "0", "None"},
    {"ksrecipexml/kest.Recipe.Xml/Auditing/Type", "1", "KsAudit"},
    {"ksrecipecsv/kest.Recipe.Csv/Auditing/Type", "0", "None"},
    {"ksrecipecsv/kest.Recipe.Csv/Auditing/Type", "1", "KsAudit"},
    {"ksrecipexml/kest.Recipe.Xml/AutoSave/Type", "0", "Standard"},
    {"ksrecipexml/kest.Recipe.Xml/AutoSave/Type", "1", "Time"},
    {"ksrecipecsv/kest.Recipe.Csv/AutoSave/Type", "0", "Standard"},
    {"ksrecipecsv/kest.Recipe.Csv/AutoSave/Type", "1", "Time"},
    {"ksrecipexml/kest.Recipe.Xml/Signature/Type", "0", "Disabled"},
    {"ksrecipexml/kest.Recipe.Xml/Signature/Type", "1", "Required"},
    {"ksrecipecsv/kest.Recipe.Csv/Signature/Type", "0", "Disabled"},
    {"ksrecipecsv/kest.Recipe.Csv/Signature/Type", "1", "Required"},
};

// The parameter factory of this load of the library: registered at the communication
// service in the setup callback and taken out again by the module's exit list, so no
// service of an unloaded library stays registered.
kest::KsRecipe::StdParameterFactory* g_factory = nullptr;

void dropFactory() {
  if (g_factory == nullptr) return;
  kest::KsRecipe::StdParameterFactory* factory = g_factory;
  g_factory = nullptr;
  if (kest::IComService* com = kest::kestCom::tryGetSafe())
    com->unregisterService(Tavik::Pointer<kest::IService>(factory));
  factory->remove();
}

void publishServices(kest::IComService* com, kest::ILibraryService* library) {
  if (com == nullptr) return;
  kest::WeakServiceRef<kest::IPVNameService> names;
  if (com->watch("kest.Com.PVName", KV::kServiceKind, &names) >= 0) {
    auto* factory = new kest::KsRecipe::StdParameterFactory(names);
    if (com->registerService(Tavik::Pointer<kest::IService>(factory), library) >= 0) {
      g_factory = factory;
      kest_atexit(dropFactory);
    } else {
      factory->remove();
    }
  }
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, "kest.Com.Config", KV::kServiceKind);
  Tavik::Pointer<kest::IConfigService> config = kest::serviceCast<kest::IConfigService>(found);
  if (!config) return;
  for (const DisplayRule& r : kDisplayRules) config->addRule(r.key, r.value, "", r.name);
}

// The library-information record.
const char* const kInfoTexts[kest::Internal::LibraryInfoRecord::kTexts] = {
    "", "kestServices", "5.9.1.2", "KsRecipe", "5.09.1", "Shared", KSRECIPE_BUILD_SHARED, "Library", KSRECIPE_BUILD_LIBRARY};
const kest::Internal::LibraryInfoRecord g_info(kInfoTexts);

}  // namespace
}  // namespace ksrecipe

extern "C" {

__attribute__((visibility("default"))) long libraryInit(long phase) {
  kest::KsLibrary::init(phase, "KsRecipe", ksrecipe::publishServices);
  return 0;
}

__attribute__((visibility("default"))) long libraryExit(long phase) {
  kest::KsLibrary::exit(phase);
  return 0;
}

}  // extern "C"

ZR_MODULE_DEFINE("KsRecipe", nullptr, libraryInit, libraryExit, 5, 9);
