// The core alarm service "kest.Vigil.Service" of one alarm system: the core's adapter
// creates one per core registry over the core's handler service, registers it there,
// loads its snippets, categories and definitions, and reads its counts every cycle.
// Function-style calls, monitors, mapping actions and other components' alarm services
// raise, find and acknowledge alarms through it. It owns the definitions (with the
// query source "ConfiguredAlarms", handed to a query service of its own registry), the
// snippets, and the core's session table.
//
// Look-ups of a definition take the reload guard as readers, so overlapping look-ups
// all succeed; one that starts while a load runs answers RELOAD_BUSY and logs a warning
// with the alarm name. Sessions are activated after the table's lock is left.
//
// The parent core's handler service (the one registered in the registry above, and no
// ancestor's further up) is kept as a weak reference for escalation.
#pragma once
#include <cstdint>
#include "kest/Service.hpp"
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IServiceCallback.hpp"
#include "llvm/ADT/StringRef.h"
#include "service/AlarmServices.hpp"
#include "service/AttachedValuesTracker.hpp"
#include "service/ConfigurationMap.hpp"
#include "service/HandlerService.hpp"
#include "session/LocalSessionTracker.hpp"
#include "session/SessionContainer.hpp"
#include "session/SessionShared.hpp"

namespace kest {
namespace KsAlarm {

class CategoryMap;

class CoreAlarmService final : public ServiceBase<IExtendedVigilService>,
                               public IActivationHandler,
                               public IServiceCallback {
 public:
  static constexpr const char* INSTANCE_NAME = "kest.Vigil.Service";

  explicit CoreAlarmService(IAlarmHandlerService& handler);
  ~CoreAlarmService() override;

  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == IVigilService::id_ || id == IService::id_;
  }

  // IVigilService
  uint32_t getAccess(uint32_t id, IRegistry* registry, bool branch) override;
  int32_t createAndSetNew(const char* name, IAlarmSession** session) override;
  int32_t createOrSetExisting(const char* name, uint32_t* id, IAlarmSession** session) override;
  int32_t create(const char* name, IAlarmBuilder** builder, IAlarmSession** session) override;
  int32_t findSessionByName(const char* name, IAlarmSession** session, uint32_t mode) override;
  int32_t findSessionById(uint32_t id, IAlarmSession** session, uint32_t mode) override;
  // IExtendedVigilService
  Ref<AlarmSession> createLocalSession(const char* name, Ref<KeyValueContainer>* builder) override;
  // IActivationHandler: the mapping decides the actions of a freshly activated session.
  void sessionActivated(AlarmSession& session) override;
  // IServiceCallback: services of the core's registry.
  void onService(KV::IAbstractService* service) override;

  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override;
  void onUnregistration(const Tavik::Pointer<IRegistry>& registry) override;

  // The counts of sessions the core owns: all of them, and the active ones; drops the
  // entries of finished sessions on the way. The counts are kept from one call to the
  // next, which counts again only when an entry came or went or a session changed its
  // state or finished since (every block cycle asks), and then only the entries those
  // changes name, so that a cycle with ten changes costs the same at 10 and at 100,000
  // sessions; a call that finds nothing changed takes no lock and makes no call. One
  // caller at a time: the core block's cycle.
  void getState(uint32_t& active, uint32_t& pending) {
    if (!keptState(active, pending)) countSessions_(active, pending);
  }
  // The kept counts when no entry came or went and no session changed since the last
  // walk: read without the table's lock and without a call (a change made meanwhile is
  // seen at the next call); false, leaving both as they were, otherwise.
  bool keptState(uint32_t& active, uint32_t& pending) const {
    const KsAlarm::Internal::SessionShared* shared = KsAlarm::Internal::sessionSharedIfMade();
    const uint32_t changes = shared != nullptr ? shared->stateChanges.load(std::memory_order_acquire) : 0;
    if (!kept_.valid || kept_.shared != shared || kept_.stateChanges != changes ||
        kept_.tableChanges != sessions_.changes())
      return false;
    active = kept_.active;
    pending = kept_.pending;
    return true;
  }
  // For mapping actions: a new activated session that no handler maps again; with
  // `track` it is recorded as raised here.
  Ref<AlarmSession> createSession(llvm::StringRef name, bool track);

  void loadPropertyConfiguration(IConfigReader& reader, IMonitorConfiguration* monitoring);
  void loadDefaultPropertyConfiguration();
  void loadCategoryConfiguration(IConfigReader& reader, CategoryMap& categories);
  void loadSnippetConfiguration(IConfigReader& reader);

  SessionContainer& sessions() { return sessions_; }
  ConfigurationMap& configurationMap() { return configurationMap_; }
  const AttachedValuesTracker& snippets() const { return attachedValuesTracker_; }
  Tavik::Pointer<IAlarmHandlerService> parentHandler() const { return parentHandler_.lock(); }
  const ReloadGuard& reloadGuard() const { return reloadGuard_; }

 private:
  // Binds the parent registry's own handler service.
  class HandlerNotification final : public IServiceCallback {
   public:
    explicit HandlerNotification(CoreAlarmService& owner) : owner_(owner) {}
    void onService(KV::IAbstractService* service) override;

   private:
    CoreAlarmService& owner_;
  };

  // The definition of the name (counted) and whether it is configured; RELOAD_BUSY
  // (logged) while a load runs.
  Status lookup_(llvm::StringRef name, Ref<PropertySet>& properties, bool& configured);
  // getState's count under the table's lock: the entries named in the shared change and
  // finish logs since the last count, or a walk of the whole table (the first time,
  // after the logs moved on by more than they keep, or with sessions of another shared
  // data in the table).
  void countSessions_(uint32_t& active, uint32_t& pending);
  // Counts one entry again (its Counted bits); false when it is to be dropped.
  bool countEntry_(SessionEntry& e, bool& keepable, const void* shared);
  // The look-up (an unconfigured alarm logged) and a new session entered as raised here.
  Status newSession_(const char* name, Ref<AlarmSession>& session, bool& configured);
  Ref<KeyValueContainer> attachments_(AlarmSession& session, bool configured, bool forced) const;
  void logWithName_(int32_t status, llvm::StringRef name) const;

  IAlarmHandlerService& handler_;
  SessionContainer sessions_;
  struct KeptCounts {
    bool valid = false;
    const void* shared = nullptr;  // the sessions' shared data whose changes were seen
    uint32_t stateChanges = 0;
    uint32_t tableChanges = 0;
    uint32_t active = 0;
    uint32_t pending = 0;
    uint32_t serial = 0;             // of the shared data's logs read
    uint64_t changedSeen = 0;        // the change log's count at the last count
    uint64_t finishedSeen = 0;       // the finish log's count at the last count
  } kept_;  // getState's own, written under the table's lock
  LocalSessionTracker tracker_;
  WeakServiceRef<IAlarmHandlerService> parentHandler_;
  HandlerNotification handlerNotification_;
  ReloadGuard reloadGuard_;
  AttachedValuesTracker attachedValuesTracker_;
  ConfigurationMap configurationMap_;
  Tavik::Pointer<IRegistry> parentRegistry_;
};

// Hands a counted session to an interface output (when given).
void handOut(const Ref<AlarmSession>& session, IAlarmSession** output);

}  // namespace KsAlarm
}  // namespace kest
