// What all sessions share, made at first use and destroyed by the module's exit list
// (and made afresh when sessions are used again afterwards): the session pool (200
// places, growing by 50), the change-event pool (32 events, growing by 10), the session
// lock, the lock that serialises the public session operations, and the id counter.
// The event service pointer lives apart: it is set once at library start.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/BaseNode.hpp"
#include "kest/EventPool.hpp"
#include "kv/Mutex.hpp"
#include "session/AlarmSession.hpp"
#include "session/SessionChangeEvent.hpp"

namespace kest {
namespace KsAlarm {
namespace Internal {

// Raw storage for one session in the pool.
struct PlaceHolder : BaseNode {
  alignas(AlarmSession) unsigned char raw[sizeof(AlarmSession)];
};

struct SessionShared {
  SessionShared() : sessionLock("KsVigil.Session"), operationLock("KsVigil.SessionOperation") {}
  EventPool<PlaceHolder, 200, 50> sessionStorage;
  EventPool<SessionChangeEvent, 32, 10> changeEvents;
  KV::Core::Mutex sessionLock;
  KV::Core::Mutex operationLock;
  std::atomic<uint32_t> idGenerator{0};
};

// The shared data, made on first use; null when it cannot be made (kernel objects or
// memory refused), in which case no session can be created.
SessionShared* sessionShared();
// The shared data when it exists, without making it.
SessionShared* sessionSharedIfMade();

// Holds the session lock for the scope (does nothing without shared data).
class SessionLock {
 public:
  SessionLock();
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

 private:
  KV::Core::Mutex* m_;
};

}  // namespace Internal
}  // namespace KsAlarm
}  // namespace kest
