// The alarm library's load and unload: the loader record and entries (libraryInit,
// libraryExit), the set-up callback that registers the alarm factory and the session
// factory at the communication service and adds the configuration rules of the alarm
// blocks, the exit callback that waits until both factories are free, and the
// library-information record.
#include "KsVigilInternal.hpp"
#include "kest/ComLookup.hpp"
#include "kest/Library.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IEventService.hpp"
#include "service/LocalAlarmService.hpp"
#include "zr/loader.h"

#ifndef KSVIGIL_BUILD_SHARED
#define KSVIGIL_BUILD_SHARED "KsVigil-shared"
#endif
#ifndef KSVIGIL_BUILD_LIBRARY
#define KSVIGIL_BUILD_LIBRARY "KsVigil"
#endif

namespace ksvigil {
namespace {

using kest::Internal::findComService;

constexpr const char* kFactoryName = "kest.Vigil.Factory";
constexpr const char* kSessionFactoryName = "kest.Vigil.SessionFactory";

// The configuration rules, in the order they are added: four texts each (path pattern,
// match, relative path, value).
struct Rule {
  const char* pattern;
  const char* match;
  const char* relative;
  const char* value;
};

const char* const kActionTypes[] = {"Reaction", "Escalate", "Replace", "Aggregate", "AggregateLocal",
                                    "Remain", "None", "EscalateReaction", "SendMessage"};
const char* const kActionPatterns[] = {"ksvigilcore/kest.Vigil.Core/Mapping/*/*/Type",
                                       "ksvigilcore/kest.Vigil.Core/BySeverity/*/*/Type",
                                       "ksvigilcore/kest.Vigil.Core/Default/*/Type"};
const char* const kBehaviorTypes[] = {"EdgeAlarm", "PersistentAlarm", "UserDefined"};
const Rule kFixedRules[] = {
    {"ksvigilcore/kest.Vigil.Core.Queries/*/Source/*", "*", "", "PendingAlarms"},
    {"ksvigilcore/kest.Vigil.Core.Queries/*/Source/Source", "ConfiguredAlarms", "", "ConfiguredAlarms"},
    {"ksvigilcore/kest.Vigil.Core.Queries/*/WHERE/*/CompareTo/*", "*", "", "Value"},
    {"ksvigilcore/kest.Vigil.Core.Queries/*/WHERE/*/CompareTo/PV", "*", "", "PV"},
    {"ksvigilhistory/kest.Vigil.History/Auditing/AuditType", "0", "", "None"},
    {"ksvigilhistory/kest.Vigil.History/Auditing/AuditType", "1", "", "KsAudit"},
    {"ksvigilhistory/kest.Vigil.History/Scope/Type", "0", "", "Component"},
    {"ksvigilhistory/kest.Vigil.History/Scope/Type", "1", "", "Branch"},
    {"ksvigilhistory/kest.Vigil.History.Queries/*/Source/*", "*", "", "StoredAlarms"},
    {"ksvigilhistory/kest.Vigil.History.Queries/*/WHERE/*/CompareTo/*", "*", "", "Value"},
    {"ksvigilhistory/kest.Vigil.History.Queries/*/WHERE/*/CompareTo/PV", "*", "", "PV"},
    {"/Alarms/kest.Vigil.Core.Configuration/*/Behavior/*", "*", "", "EdgeAlarm"},
    {"/Alarms/kest.Vigil.Core.Configuration/*/Behavior/Type", "PersistentAlarm", "", "PersistentAlarm"},
    {"/Alarms/kest.Vigil.Core.Configuration/*/Behavior/Type", "UserDefined", "", "UserDefined"},
    {"/Alarms/*", "*", "", "None"},
    {"/Alarms/DefaultAlarm/", "", "../", "KsAlarm"},
    {"/Alarms/kest.Vigil.Core.Configuration/", "", "../", "KsVigil"},
    {"/Alarms/UserAlarms/*", "*", "", "No"},
    {"/Alarms/UserAlarms/Alarms/", "*", "../", "Yes"},
};

void addRules(kest::IConfigService& config) {
  for (const char* pattern : kActionPatterns)
    for (const char* type : kActionTypes) config.addRule(pattern, type, "", type);
  for (const char* type : kBehaviorTypes)
    config.addRule("ksvigilcore/kest.Vigil.Core.Configuration/*/Behavior/Type", type, "", type);
  for (const Rule& r : kFixedRules) config.addRule(r.pattern, r.match, r.relative, r.value);
}

// The factories that unloading still waits for; looked up on the first exit call of a
// load only.
kest::IService* g_pending[2] = {nullptr, nullptr};
bool g_exitStarted = false;

// Takes the factory out of the communication service and asks it to go; the factory
// when it is still referenced, else null.
template <class I>
kest::IService* withdraw(kest::IComService* com, const char* name) {
  kest::IService* service = nullptr;
  {
    Tavik::Pointer<I> found = findComService<I>(com, name);
    if (!found) return nullptr;
    com->unregisterService(Tavik::Pointer<kest::IService>(found.get()));
    service = found.get();
  }
  return service->remove() > 0 ? service : nullptr;
}

}  // namespace

void setupLibrary(kest::IComService* com, kest::ILibraryService* library) {
  g_exitStarted = false;
  g_pending[0] = g_pending[1] = nullptr;
  if (com == nullptr) return;
  {
    Tavik::Pointer<kest::IService> factory(new kest::KsAlarm::StdVigilFactory());
    if (com->registerService(factory, library) < 0) factory->remove();
  }
  {
    Tavik::Pointer<kest::IEventService> events = findComService<kest::IEventService>(com, "kest.Com.Event");
    Tavik::Pointer<kest::IService> factory(new kest::KsAlarm::StdSessionFactory(events.get()));
    if (com->registerService(factory, library) < 0) factory->remove();
  }
  Tavik::Pointer<kest::IConfigService> config = findComService<kest::IConfigService>(com, "kest.Com.Config");
  if (config) addRules(*config);
}

bool exitLibrary(kest::IComService* com) {
  if (!g_exitStarted) {
    g_exitStarted = true;
    if (com != nullptr) {
      g_pending[0] = withdraw<kest::KsAlarm::ISessionFactory>(com, kSessionFactoryName);
      g_pending[1] = withdraw<kest::IVigilFactory>(com, kFactoryName);
    }
  }
  bool done = true;
  for (kest::IService*& pending : g_pending) {
    if (pending == nullptr) continue;
    if (pending->remove() > 0) done = false;
    else pending = nullptr;
  }
  return done;
}

namespace {

// The library-information record.
const char* const kInfoTexts[kest::Internal::LibraryInfoRecord::kTexts] = {
    "", "kestServices", "5.9.1.2", "KsVigil", "5.09.1", "Shared", KSVIGIL_BUILD_SHARED, "Library", KSVIGIL_BUILD_LIBRARY};
const kest::Internal::LibraryInfoRecord g_info(kInfoTexts);

}  // namespace
}  // namespace ksvigil

extern "C" {

__attribute__((visibility("default"))) long libraryInit(long phase) {
  kest::KsLibrary::init(phase, "KsVigil", ksvigil::setupLibrary);
  return 0;
}

__attribute__((visibility("default"))) long libraryExit(long phase) {
  kest::KsLibrary::exit(phase, ksvigil::exitLibrary);
  return 0;
}

}  // extern "C"

ZR_MODULE_DEFINE("KsVigil", nullptr, libraryInit, libraryExit, 5, 9);
