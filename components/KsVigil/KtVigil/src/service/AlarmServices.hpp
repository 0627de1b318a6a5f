// The alarm core's own service interfaces beside the framework's IVigilService and
// IVigilFactory: the core alarm service's extension for the monitors, and the session
// factory "kest.Vigil.SessionFactory" that the library registers for other components.
//
// Slot orders:
// - IExtendedVigilService: the IVigilService operations, then createLocalSession.
// - ISessionFactory: the IService operations, then createSession.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/alarm/VigilService.hpp"
#include "llvm/ADT/StringRef.h"
#include "session/AlarmSession.hpp"
#include "session/KeyValueContainer.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

class IExtendedVigilService : public IVigilService {
 public:
  // A new session, not activated, and (when asked) a builder pre-filled with the
  // alarm's attached values; empty for a null name or while the definitions load.
  virtual Ref<AlarmSession> createLocalSession(const char* name, Ref<KeyValueContainer>* builder) = 0;
};

class ISessionFactory : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x4FA5F6B1u};
  // A counted session; empty unless both name and properties are given.
  virtual Ref<AlarmSession> createSession(const char* name, PropertySet* properties, IActivationHandler* handler,
                                          const Registry& registry) = 0;
};

// The guard between look-ups of the alarm definitions and their loads: any number of
// look-ups may run at once (a reader count); a look-up that starts while a load runs
// gives up (the caller answers busy). Loads do not wait for look-ups: the definitions
// are published as counted tables, so a load never rebuilds what a running look-up
// reads.
class ReloadGuard {
 public:
  bool enterLookup() {
    if (word_.fetch_add(1, std::memory_order_acq_rel) >= LOAD) {
      word_.fetch_sub(1, std::memory_order_acq_rel);
      return false;
    }
    return true;
  }
  void leaveLookup() { word_.fetch_sub(1, std::memory_order_acq_rel); }
  void beginLoad() { word_.fetch_add(LOAD, std::memory_order_acq_rel); }
  void endLoad() { word_.fetch_sub(LOAD, std::memory_order_acq_rel); }
  bool loading() const { return word_.load(std::memory_order_acquire) >= LOAD; }
  uint32_t lookups() const { return word_.load(std::memory_order_acquire) & (LOAD - 1); }

 private:
  static constexpr uint32_t LOAD = 0x10000u;  // one running load; look-ups count below
  std::atomic<uint32_t> word_{0};
};

}  // namespace KsAlarm
}  // namespace kest
