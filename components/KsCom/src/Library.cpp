// The library's load and unload: the loader record and entries (lib_init,
// libraryExit), the setup callback that adds the unit-display rules to the
// configuration service, the library-information record, and the services that every
// block of the library reaches (the communication service, the cached configuration
// service).
#include <cstring>
#include <mutex>
#include "KsComInternal.hpp"
#include "kest/ExitList.hpp"
#include "kest/Library.hpp"
#include "kest/platform/ComEntry.hpp"
#include "zr/com.h"
#include "zr/loader.h"

#ifndef KSCOM_BUILD_SHARED
#define KSCOM_BUILD_SHARED "KsCom-shared"
#endif
#ifndef KSCOM_BUILD_LIBRARY
#define KSCOM_BUILD_LIBRARY "KsCom"
#endif

namespace kscom {

// Asked of the platform on every call, as the handle names it: "kest.Com" that is
// missing now may be there at the next call.
kest::IComService* getCom() { return kest::serviceCast<kest::IComService>(KsComHandle()).get(); }

namespace {

// A host lock, not the framework's kernel section: the cached configuration service is
// asked for from static construction on and released from the module's exit list, so
// the lock must be usable before and after the library's objects; a std::mutex is
// constant-initialised.
std::mutex g_configLock;
std::mutex& configLock() { return g_configLock; }
Tavik::Pointer<kest::IConfigService>* g_config = nullptr;

void releaseConfigService() {
  std::lock_guard<std::mutex> g(configLock());
  delete g_config;
  g_config = nullptr;
}

}  // namespace

Tavik::Pointer<kest::IConfigService> configService() {
  std::lock_guard<std::mutex> g(configLock());
  if (g_config != nullptr && *g_config) return *g_config;
  Tavik::Pointer<kest::IConfigService> found = findService<kest::IConfigService>("kest.Com.Config");
  if (!found) return found;
  if (g_config == nullptr) {
    g_config = new Tavik::Pointer<kest::IConfigService>;
    kest_atexit(releaseConfigService);
  }
  *g_config = found;
  return found;
}

namespace {

// The setup callback: four unit-display rules; no service, no factory.
void init(kest::IComService* com, kest::ILibraryService*) {
  if (com == nullptr) return;
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, "kest.Com.Config", KV::kServiceKind);
  Tavik::Pointer<kest::IConfigService> config = kest::serviceCast<kest::IConfigService>(found);
  if (!config) return;
  config->addRule("kscomunit/Display/Datapoints/*/DisplayUnits/*", "*", "", "Local");
  config->addRule("kscomunit/Display/Datapoints/*/DisplayUnits/Unitgroup", "*", "", "UnitGroup");
  config->addRule("kscomunit/Units/*/DisplayUnits/*", "*", "", "Local");
  config->addRule("kscomunit/Units/*/DisplayUnits/Unitgroup", "*", "", "UnitGroup");
}

// The library-information record.
const char* const kInfoTexts[kest::Internal::LibraryInfoRecord::kTexts] = {
    "", "kestServices", "5.9.1.2", "KsCom", "5.09.1", "Shared", KSCOM_BUILD_SHARED, "Library", KSCOM_BUILD_LIBRARY};
const kest::Internal::LibraryInfoRecord g_info(kInfoTexts);

}  // namespace
}  // namespace kscom

extern "C" {

__attribute__((visibility("default"))) long lib_init(long phase) {
  kest::KsLibrary::init(phase, "KsCom", kscom::init);
  return 0;
}

__attribute__((visibility("default"))) long libraryExit(long phase) {
  kest::KsLibrary::exit(phase);
  return 0;
}

}  // extern "C"

ZR_MODULE_DEFINE("KsCom", nullptr, lib_init, libraryExit, 5, 9);
