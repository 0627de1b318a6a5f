// The shared data of all sessions as a re-creatable library singleton: the first user
// makes it (a losing racer throws its copy away), the module's exit list destroys it.
#include "session/SessionShared.hpp"
#include <new>
#include "kest/ExitList.hpp"
#include "kest/Memory.hpp"
#include "kv/Exception.hpp"

namespace kest {
namespace KsAlarm {
namespace Internal {

// Publishes the shared data through one atomic word that is null before the first use and again
// after destruction. Creation builds a complete copy first and then tries to install it, so
// readers that load the word never meet a half-made object. The log functions and the session lock
// work on whatever the word holds.
std::atomic<SessionShared*> sessionSharedWord{nullptr};

namespace {
std::atomic<SessionShared*>& g_shared = sessionSharedWord;
std::atomic<uint32_t> g_serial{0};

void destroyShared() {
  // The exchange empties the word before destruction, so a later sessionShared() makes a new
  // instance.
  SessionShared* s = g_shared.exchange(nullptr, std::memory_order_acq_rel);
  if (s == nullptr) return;
  s->~SessionShared();
  kest_free(s);
}

SessionShared* make() {
  void* mem = kest_malloc(sizeof(SessionShared));
  if (mem == nullptr) return nullptr;
  try {
    SessionShared* s = new (mem) SessionShared();
    // Serials start at 1, so a table whose stored serial is still 0 walks all its entries first.
    s->finished.serial = g_serial.fetch_add(1, std::memory_order_relaxed) + 1;
    s->changed.serial = s->finished.serial;
    return s;
  } catch (const KV::Exception&) {
    kest_free(mem);
    return nullptr;
  }
}
}  // namespace

SessionShared* sessionShared() {
  SessionShared* s = g_shared.load(std::memory_order_acquire);
  if (s != nullptr) return s;
  SessionShared* made = make();
  if (made == nullptr) return nullptr;
  SessionShared* expected = nullptr;
  if (!g_shared.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
    made->~SessionShared();
    kest_free(made);
    // The failed exchange has loaded the winner's pointer into expected.
    return expected;
  }
  // Only the winner registers, giving one exit entry per installed instance.
  kest_atexit(destroyShared);
  return made;
}

void logFinished(uint32_t id) {
  if (SessionShared* s = sessionSharedIfMade()) logFinished(*s, id);
}

void logFinished(SessionShared& s, uint32_t id) {
  KV::Core::MutexLock g(s.finished.lock);
  // The log is a ring: with count at 4096 the next id goes to slot 0, over the oldest one.
  s.finished.ids[s.finished.count % FinishLog::SIZE] = id;
  ++s.finished.count;
  s.stateChanges.fetch_add(1, std::memory_order_release);
}

void logChanged(uint32_t id) {
  if (SessionShared* s = sessionSharedIfMade()) logChanged(*s, id);
}

void logChanged(SessionShared& s, uint32_t id) {
  KV::Core::MutexLock g(s.changed.lock);
  s.changed.ids[s.changed.count % FinishLog::SIZE] = id;
  ++s.changed.count;
  s.stateChanges.fetch_add(1, std::memory_order_release);
}

SessionLock::SessionLock() : m_(nullptr) {
  if (SessionShared* s = sessionSharedIfMade()) {
    m_ = &s->sessionLock;
    m_->lock();
  }
}
SessionLock::SessionLock(SessionShared& shared) : m_(&shared.sessionLock) { m_->lock(); }
// Unlocks the mutex remembered at construction, even if shared data has appeared since.
SessionLock::~SessionLock() {
  if (m_ != nullptr) m_->unlock();
}

}  // namespace Internal
}  // namespace KsAlarm
}  // namespace kest
