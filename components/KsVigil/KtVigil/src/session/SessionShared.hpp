// What all sessions share, made at first use and destroyed by the module's exit list
// (and made afresh when sessions are used again afterwards): the session pool (200
// places, growing by 50), the change-event pool (32 events, growing by 10), the session
// lock, the lock that serialises the public session operations, the id counter, and the
// log of finished sessions (closed and held by no change event, by id: the session
// tables read it to drop their entries without visiting all of them), and the count of
// the sessions' state changes.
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

// The last FINISH_LOG ids of sessions that became finished, with the count of all ever
// logged; a reader that fell further behind (or knows an earlier shared data) visits its
// whole table instead. Its lock is taken under a table's lock and takes no other.
struct FinishLog {
  static constexpr uint32_t SIZE = 4096;
  explicit FinishLog(const char* name = "KsVigil.FinishLog") : lock(name) {}
  KV::Core::Mutex lock;
  uint64_t count = 0;
  uint32_t serial = 0;  // of this shared data, never 0
  uint32_t ids[SIZE];
};

struct SessionShared {
  SessionShared() : sessionLock("KsVigil.Session"), operationLock("KsVigil.SessionOperation") {}
  EventPool<PlaceHolder, 200, 50> sessionStorage;
  EventPool<SessionChangeEvent, 32, 10> changeEvents;
  KV::Core::Mutex sessionLock;
  KV::Core::Mutex operationLock;
  std::atomic<uint32_t> idGenerator{0};
  FinishLog finished;
  // The same log of the ids of sessions whose state changed (and of table entries that
  // came or changed their flags), so that a count over a table visits only those.
  FinishLog changed{"KsVigil.ChangeLog"};
  // Counts every change of a session's state and every finish logged, so that a count
  // over a table of sessions holds until the next one (CoreAlarmService::getState). One
  // word, read without a lock in every core cycle and compared for equality with the
  // previous cycle's reading: it wraps only after 2^32 changes, far more than come
  // between two cycles.
  std::atomic<uint32_t> stateChanges{0};
};

// Enters the id of a session that may have become finished (a reader checks again).
void logFinished(uint32_t id);
// The same in a given shared data.
void logFinished(SessionShared& shared, uint32_t id);
// Enters the id of a session whose state (or table entry) changed into the change log.
void logChanged(uint32_t id);
void logChanged(SessionShared& shared, uint32_t id);

// The shared data, made on first use; null when it cannot be made (kernel objects or
// memory refused), in which case no session can be created.
SessionShared* sessionShared();
// The word of the shared data (null until it is made; the singleton's own file writes it).
extern std::atomic<SessionShared*> sessionSharedWord;
// The shared data when it exists, without making it.
inline SessionShared* sessionSharedIfMade() { return sessionSharedWord.load(std::memory_order_acquire); }

// Holds the session lock for the scope (does nothing without shared data).
class SessionLock {
 public:
  SessionLock();
  // The session lock of the given shared data (a session's own).
  explicit SessionLock(SessionShared& shared);
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

 private:
  KV::Core::Mutex* m_;
};

}  // namespace Internal
}  // namespace KsAlarm
}  // namespace kest
