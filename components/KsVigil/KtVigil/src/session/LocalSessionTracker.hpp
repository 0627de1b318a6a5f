// The part of an alarm service that creates sessions into its session table, finds the
// open session of an alarm when it is set again, and drops finished sessions: those
// closed and no longer carried by an undelivered change event. A local service
// collects after every creation; the core collects in its cyclic count. A collection
// visits only the sessions that finished since the last one (see SessionContainer). When the
// tracker goes, the live sessions it raised are disabled, so that none outlives its
// component's alarm service open.
#pragma once
#include <cstdint>
#include "kest/Status.hpp"
#include "llvm/ADT/StringRef.h"
#include "session/AlarmSession.hpp"
#include "session/SessionContainer.hpp"

namespace kest {
namespace KsAlarm {

namespace SessionStatus {
// The alarm is switched off: no session is created.
constexpr int32_t ALARM_DISABLED = statusWord(0xC090134Du);
// No place for a session (pool or table could not grow).
constexpr int32_t NO_SESSION = statusWord(0xC09003EBu);
}  // namespace SessionStatus

class LocalSessionTracker {
 public:
  LocalSessionTracker(SessionContainer& container, IActivationHandler* handler, bool collectGarbage);
  ~LocalSessionTracker();
  LocalSessionTracker(const LocalSessionTracker&) = delete;
  LocalSessionTracker& operator=(const LocalSessionTracker&) = delete;

  // The registry given to new sessions as the one that raised them (none for a core).
  void setRegistry(const Registry& registry) { registry_ = registry; }
  const Registry& registry() const { return registry_; }

  // A new session, entered with flag 1 and not activated; the output (when given)
  // receives it counted, its previous content released.
  Status createNew(llvm::StringRef name, PropertySet& properties, Ref<AlarmSession>* output);
  // Re-activates the session tracked under the id or, by name, the open session of the
  // alarm, or creates a new one (created = true: the caller activates it).
  Status setExisitingOrCreateNew(uint32_t id, llvm::StringRef name, PropertySet& properties,
                                 Ref<AlarmSession>* output, bool& created);
  Status setExisitingOrCreateNewByName_(llvm::StringRef name, PropertySet& properties, Ref<AlarmSession>* output,
                                        bool& created);
  // Drops the entries of closed sessions that no event holds.
  void performGC_();

  SessionContainer& container() { return container_; }

 private:
  void collect_(bool disableRaised);
  Status setFound_(Ref<AlarmSession>& found, Ref<AlarmSession>* output, bool& created);

  SessionContainer& container_;
  IActivationHandler* activationHandler_;
  Registry registry_;
  bool collectGarbage_;
};

}  // namespace KsAlarm
}  // namespace kest
