// The library's load and unload: the loader record and entries (lib_init,
// libraryExit), the setup callback that builds and registers the user manager
// "kest.User" and the export service "kest.User.Export", hands the configuration builder
// its request, binds the user store's change hook and the export service's settings in
// section "Mgr", the teardown that undoes it, and the library-information record.
//
// The export service's configuration proxy is made in every setup and goes in the
// teardown before the export service does, so a change of "Mgr" after an unload and a
// new load reaches the service of that load, never a destroyed one.
#include <cstring>
#include "KsWarden.h"
#include "KsWardenInternal.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "kest/platform/IBuilderService.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/user/ExportService.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/RemData.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/user/UserLog.hpp"
#include "zr/loader.h"
#include "zr/xml.h"

#ifndef KSWARDEN_BUILD_SHARED
#define KSWARDEN_BUILD_SHARED "KsWarden-shared"
#endif
#ifndef KSWARDEN_BUILD_LIBRARY
#define KSWARDEN_BUILD_LIBRARY "KsWarden"
#endif

namespace kest {
namespace Warden {

namespace {

constexpr int32_t kLogRegisterManager = statusWord(0xC0901B69u);

// The change hook's function object: reloads users and roles into the manager.
class InitCallback final : public IFunction {
 public:
  int32_t execute() override {
    User::Manager* m = manager_;
    if (m == nullptr) return 0;
    const Status st = m->initUserRoles(false);
    if (st < 0) User::logFailure(User::Event::USERS_RELOAD, st, "");
    return 0;
  }
  void set(User::Manager* m) { manager_ = m; }

 private:
  User::Manager* manager_ = nullptr;
};

User::UrsUserFactory g_factory;
InitCallback g_initCallback;
User::Manager* g_manager = nullptr;
User::ExportService* g_export = nullptr;
User::ExportServiceConfigProxy* g_exportProxy = nullptr;

void initialize(IComService* com, ILibraryService* library) {
  if (com == nullptr) return;
  auto* manager = new User::Manager(g_factory, "WardenMgmt", "UsrMgmt.bin");
  g_manager = manager;
  const int32_t reg = com->registerService(Tavik::Pointer<IService>(manager), library);
  if (reg < 0) {
    const char* source = library != nullptr ? library->getInstanceName() : KsLibrary::getName();
    Log::EventRef ev = Log::event(User::UserLog::convert(reg), kLogRegisterManager, source);
    if (ev) ev.send();
  }
  Tavik::Pointer<IBuilderService> builder = Internal::findComService<IBuilderService>(com, "kest.Builder");
  if (builder) (void)builder->build("kswarden", "Application/kest/Config", 0, 0, 0, 0);
  Tavik::Pointer<IDataService> data = Internal::findComService<IDataService>(com, "kest.Com.XML");
  g_initCallback.set(manager);
  User::UrsUserFactory::setCallback(&g_initCallback);
  auto* exportService = new User::ExportService(*manager, data);
  g_export = exportService;
  (void)com->registerService(Tavik::Pointer<IService>(exportService), library);
  g_exportProxy = new User::ExportServiceConfigProxy(exportService, "WardenMgmt");
  (void)g_exportProxy->start();
}

// The library-information record: string table (entries pointing forward into the
// texts behind them) and word record.
const char* const kInfoTexts[] = {"", "kestServices", "5.9.1.2", "KsWarden", "5.09.1",
                                  "Shared", KSWARDEN_BUILD_SHARED, "Library", KSWARDEN_BUILD_LIBRARY};
constexpr uint32_t kInfoCount = sizeof kInfoTexts / sizeof kInfoTexts[0];
const uint32_t kInfoWords[] = {kest::Internal::kLibraryInfoRevision, 1, 2, 3, 4, 2, 7, 5, 6, 7, 8};

struct InfoRecord {
  kest::Internal::StringArrayData entries[kInfoCount];
  char texts[512];
  InfoRecord() {
    uint32_t pos = 0;
    for (uint32_t i = 0; i < kInfoCount; ++i) {
      const uint32_t len = static_cast<uint32_t>(std::strlen(kInfoTexts[i]));
      std::memcpy(texts + pos, kInfoTexts[i], len + 1);
      entries[i].offset = static_cast<uint32_t>(
          reinterpret_cast<const char*>(texts + pos) - reinterpret_cast<const char*>(&entries[i]));
      entries[i].length = len;
      pos += len + 1;
    }
    kest::Internal::registerLibraryInfo(entries, kInfoWords);
  }
};
InfoRecord g_info;

}  // namespace

// The teardown of the setup; a second call, or one without a setup, finds nothing.
void teardown() {
  User::UrsUserFactory::setCallback(nullptr);
  g_initCallback.set(nullptr);
  delete g_exportProxy;  // its callback of "Mgr" goes first
  g_exportProxy = nullptr;
  User::Manager* manager = g_manager;
  User::ExportService* exportService = g_export;
  g_manager = nullptr;
  g_export = nullptr;
  IComService* c = com();
  if (c != nullptr && manager != nullptr) c->unregisterService(Tavik::Pointer<IService>(manager));
  if (c != nullptr && exportService != nullptr) c->unregisterService(Tavik::Pointer<IService>(exportService));
  if (exportService != nullptr) exportService->remove();
  if (manager == nullptr) return;
  manager->remove();
  User::UserConfigBase::shutdown();
}

// The library's exit waits (bounded, by KsLibrary::exit, while the background runs on
// its own thread) until no account record is still being written: the account store
// goes with the library.
bool backgroundEnded(IComService*) { return User::RemDataMgr::instance().idle(); }

}  // namespace Warden
}  // namespace kest

extern "C" {

__attribute__((visibility("default"))) long lib_init(long phase) {
  kest::KsLibrary::init(phase, "KsWarden", kest::Warden::initialize);
  return 0;
}

__attribute__((visibility("default"))) long libraryExit(long phase) {
  kest::Warden::teardown();
  kest::KsLibrary::exit(phase, kest::Warden::backgroundEnded);
  return 0;
}

}  // extern "C"

ZR_MODULE_DEFINE("KsWarden", nullptr, lib_init, libraryExit, 5, 9);
