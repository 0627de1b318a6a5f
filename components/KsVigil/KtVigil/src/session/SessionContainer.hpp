// A session table: the sessions an alarm service knows, as entries in insertion order
// (removal moves the last entry into the gap), guarded by one kernel critical section.
// Entries are searched by instance id, by alarm name, or by alarm name and context
// path; every search and change of the entries runs under the table's lock, and the
// sessions found are counted before the lock is left. Up to 32 entries are held inline,
// more on the module's heap.
//
// Once a table has grown past its inline entries it keeps two hashed indexes of the
// entries' positions, by id and by name, so that findById and findFirstNamed cost the
// same at 10 and at 100,000 entries; below that (and for the generic find) the entries
// are scanned. Either way a search answers the first matching entry in table order.
// Dropping finished entries (collectFinished) reads the shared finish log: only the
// sessions that finished since the table's last collection are visited, unless the log
// has moved on by more than it keeps.
//
// Flags of an entry: 1 raised through this table's tracker, 2 owned by the core. An
// entry exists while one flag is set.
#pragma once
#include <atomic>
#include <cstdint>
#include "kv/Mutex.hpp"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "session/AlarmSession.hpp"
#include "session/PositionIndex.hpp"
#include "session/Ref.hpp"
#include "session/SessionShared.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

namespace SessionFlags {
constexpr uint32_t RAISED = 1;
constexpr uint32_t OWNED = 2;
}  // namespace SessionFlags

// What a count over the table holds of an entry (SessionContainer::setCounted).
namespace Counted {
constexpr uint8_t PENDING = 1;
constexpr uint8_t ACTIVE = 2;
}  // namespace Counted

struct SessionEntry {
  Ref<AlarmSession> session;
  uint32_t id = 0;
  llvm::StringRef name;  // into the session's own name
  uint32_t flags = 0;
  uint8_t counted = 0;  // Counted bits
};

// Searches (the caller holds the lock): the first entry in table order, or end().
struct IsSessionWithId {
  uint32_t id;
  bool operator()(const SessionEntry& e) const { return e.id == id; }
};
struct IsSessionWithName {
  llvm::StringRef name;
  bool operator()(const SessionEntry& e) const { return e.name == name && !e.session->state().isClosed(); }
};
struct IsSessionWithNameAndContext {
  llvm::StringRef name;
  llvm::StringRef context;
  bool operator()(const SessionEntry& e) const {
    return e.name == name && !e.session->state().isClosed() && e.session->contextPathEquals(context);
  }
};

class SessionContainer {
 public:
  static constexpr uint32_t INLINE_ENTRIES = 32;

  SessionContainer() = default;
  ~SessionContainer();
  SessionContainer(const SessionContainer&) = delete;
  SessionContainer& operator=(const SessionContainer&) = delete;

  KV::Core::Mutex& lock() { return lock_; }

  SessionEntry* begin() { return data_(); }
  SessionEntry* end() { return data_() + size_; }
  uint32_t size() const { return size_; }
  // Counts the entries appended and removed. Moved under the lock; a word that a
  // reader may take without it, to see whether the entries changed since it last
  // looked (it wraps only after 2^32 changes).
  uint32_t changes() const {
    const uint32_t n = changes_.load(std::memory_order_acquire);
    zr_race_after(&changes_);
    return n;
  }
  SessionEntry& operator[](uint32_t i) { return data_()[i]; }

  template <class Search>
  SessionEntry* find(const Search& search) {
    for (SessionEntry* e = begin(); e != end(); ++e)
      if (search(*e)) return e;
    return end();
  }
  // The entry of the id, or end().
  SessionEntry* findById(uint32_t id);
  // The first entry in table order of the name for which search(entry) holds, or end().
  template <class Search>
  SessionEntry* findFirstNamed(llvm::StringRef name, const Search& search) {
    if (!indexed_) {
      for (SessionEntry* e = begin(); e != end(); ++e)
        if (e->name == name && search(*e)) return e;
      return end();
    }
    SessionEntry* d = data_();
    uint32_t first = size_;
    byName_.forEach(PositionIndex::hashOf(name), [&](uint32_t at) {
      if (at < first && d[at].name == name && search(d[at])) first = at;
      return true;
    });
    return d + first;
  }

  // Sessions whose entries a collection dropped, released by the caller after the lock.
  using Dropped = llvm::SmallVector<Ref<AlarmSession>, 8>;
  // Removes the entries of closed sessions that no change event holds (the caller holds
  // the lock).
  void collectFinished(Dropped& dropped);

  // Appends an entry holding one more reference to the session; false when the table
  // could not grow (nothing changed then).
  bool append(AlarmSession& session, uint32_t flags);
  // Removes the entry by moving the last one into its place; hands the entry's
  // session reference to the caller (to be released after the lock is left).
  Ref<AlarmSession> removeAt(uint32_t i);
  // Drops every entry (under the lock), releasing the references after leaving it.
  void clear();
  // The caller changed the entry's flags: its id goes into the shared change log, and
  // the table counts as changed, so that a count over it looks at the entry again.
  void noteFlagsChanged(const SessionEntry& e) {
    changed_();
    Internal::logChanged(e.id);
  }

  // A count over the table (the core's pending and active alarms): what it holds of
  // each entry is the entry's Counted bits, set here; the sums over all entries are kept
  // as entries are set, removed and cleared, so that the count visits only the entries
  // that changed.
  void setCounted(SessionEntry& e, uint8_t bits) {
    countedPending_ += ((bits & Counted::PENDING) != 0) - ((e.counted & Counted::PENDING) != 0);
    countedActive_ += ((bits & Counted::ACTIVE) != 0) - ((e.counted & Counted::ACTIVE) != 0);
    e.counted = bits;
  }
  uint32_t countedPending() const { return countedPending_; }
  uint32_t countedActive() const { return countedActive_; }

 private:
  SessionEntry* data_() { return heap_ != nullptr ? heap_ : reinterpret_cast<SessionEntry*>(inline_); }
  bool grow_();
  bool buildIndexes_();
  void changed_() {
    zr_race_before(&changes_);
    changes_.store(changes_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  KV::Core::Mutex lock_;
  uint32_t size_ = 0;
  uint32_t countedPending_ = 0, countedActive_ = 0;
  std::atomic<uint32_t> changes_{0};
  uint32_t capacity_ = INLINE_ENTRIES;
  SessionEntry* heap_ = nullptr;
  bool indexed_ = false;
  PositionIndex byId_;
  PositionIndex byName_;
  uint64_t finishedSeen_ = 0;
  uint32_t finishedSerial_ = 0;
  alignas(SessionEntry) unsigned char inline_[INLINE_ENTRIES * sizeof(SessionEntry)];
};

}  // namespace KsAlarm
}  // namespace kest
