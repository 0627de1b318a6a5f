// The pending alarm list of a core: the alarms of its registry that are active or not
// yet acknowledged, newest first (index 0), with the number of unacknowledged ones and
// a counter of notified changes. The list follows the session-change events through its
// change filter (attached to the event service, given the core's registry and alarm
// service by the core block) and tells its observer, the pending query source, of each
// row inserted (0), removed (1) or updated (2).
//
// Counting: a row is counted as unacknowledged at most once, from the acknowledged bit
// of its session's state word; a change for a session that has no row and gets none
// changes no count, and removing a row that is still counted takes it out of the count,
// so the count never falls below 0 and never counts a session twice.
//
// Storage: the rows are kept oldest first, so that a new row is appended and the places
// of the others stay; a hashed index maps session ids to places, so that a change finds
// its row at the same cost at 50 and at 100,000 rows. A removed row leaves a hole (its
// session let go at once) that moves no other row; the holes are squeezed out once
// there are more of them than rows (at least 64), so that removals cost O(1) amortized
// whatever the row's age. rows() shows the rows newest first, an index found through
// the live places' ranks (LiveRank) in O(log n).
//
// Concurrency: changes arrive in the event service's delivery context; acknowledgeAll
// and copyAll run in their callers' contexts. The list lock (re-entrant for its holder)
// guards the rows and the counting; the two counters are words that readers take
// without it. acknowledgeAll holds the lock while it acknowledges: a change that an
// acknowledgement delivers back into the list within that call (delivery at post) finds
// the lock its own, and a row it would remove stays until the walk has ended.
// Notifications of changes are made after the lock is released; the deferred removals
// of acknowledgeAll notify while it is held.
#pragma once
#include <atomic>
#include <cstdint>
#include "kv/Mutex.hpp"
#include "lists/LiveRank.hpp"
#include "lists/ProjectionRenderState.hpp"
#include "llvm/ADT/SmallVector.h"
#include "session/ChangeFilter.hpp"
#include "session/PositionIndex.hpp"

namespace kest {
namespace KsAlarm {

// Change types told to the list's observer.
namespace ListChange {
constexpr uint32_t INSERTED = 0;
constexpr uint32_t REMOVED = 1;
constexpr uint32_t UPDATED = 2;
}  // namespace ListChange

// The observer of a pending list (the pending query source): told of each notified
// change with a row built from the change, the session id and the change type.
class IPendingListObserver {
 public:
  virtual void notifyChange(const ProjectionRenderState& row, uint32_t sessionId, uint32_t type) = 0;

 protected:
  ~IPendingListObserver() = default;
};

class ProjectedList {
 public:
  // Up to 200 rows stay inline.
  using Rows = llvm::SmallVector<ProjectionRenderState, 200>;
  // The rows newest first (index 0), over the stored ones (holes left out).
  class RowsView {
   public:
    class Iterator {
     public:
      Iterator(const ProjectedList& list, uint32_t after) : list_(list), after_(after) { skip_(); }
      const ProjectionRenderState& operator*() const { return list_.rows_[after_ - 1]; }
      const ProjectionRenderState* operator->() const { return &list_.rows_[after_ - 1]; }
      Iterator& operator++() {
        --after_;
        skip_();
        return *this;
      }
      bool operator==(const Iterator& o) const { return after_ == o.after_; }
      bool operator!=(const Iterator& o) const { return after_ != o.after_; }

     private:
      void skip_() {
        while (after_ != 0 && !list_.keys_[after_ - 1].live) --after_;
      }
      const ProjectedList& list_;
      uint32_t after_;  // one past the place shown
    };
    explicit RowsView(const ProjectedList& list) : list_(list) {}
    size_t size() const { return list_.rank_.live(); }
    bool empty() const { return size() == 0; }
    const ProjectionRenderState& operator[](size_t i) const { return list_.rows_[list_.placeOf_(i)]; }
    Iterator begin() const { return Iterator(list_, static_cast<uint32_t>(list_.rows_.size())); }
    Iterator end() const { return Iterator(list_, 0); }

   private:
    const ProjectedList& list_;
  };

  ProjectedList();
  ~ProjectedList();
  ProjectedList(const ProjectedList&) = delete;
  ProjectedList& operator=(const ProjectedList&) = delete;

  // The subscriber: attach, detach, registry and alarm service are set by the core.
  ChangeFilterBase& filter() { return filter_; }
  // The observer told of every notified change (none: nobody is told).
  void setObserver(IPendingListObserver* observer) { observer_ = observer; }

  // One change of an event that passed the filter.
  void onSessionChanged(const SessionChanged& change, uint32_t access);
  // Acknowledges every listed alarm that the list may acknowledge.
  void acknowledgeAll();
  // Calls visitor(row) for every row from index 0, under the list lock.
  template <class Visitor>
  void copyAll(Visitor& visitor) {
    KV::Core::MutexLock g(lock_);
    for (uint32_t i = static_cast<uint32_t>(rows_.size()); i-- > 0;)
      if (keys_[i].live) visitor(static_cast<const ProjectionRenderState&>(rows_[i]));
  }

  uint32_t updateCount() const { return updateCount_.load(std::memory_order_acquire); }
  uint32_t unacknowledgedCount() const { return unacknowledged_.load(std::memory_order_acquire); }
  // The lock and the rows, for the pending query source's walks.
  KV::Core::Mutex& lock() { return lock_; }
  RowsView rows() const { return RowsView(*this); }
  // The row of the index (0 newest), for a walk under the lock that renders into it.
  ProjectionRenderState& rowAt(size_t index) { return rows_[placeOf_(index)]; }
  // Stored places, holes included (for the tests of the squeezing).
  uint32_t places() const { return static_cast<uint32_t>(rows_.size()); }

 private:
  // Beside the row of the same place: its session id and whether it is counted as
  // unacknowledged.
  struct Key {
    uint32_t id = 0;
    bool counted = false;
    bool live = true;  // false: the hole of a removed row
  };

  void insert_(const SessionChanged& change, uint32_t access, uint32_t& type);
  bool updateList_(const SessionChanged& change, uint32_t access);
  bool checkStateDisabled_(const SessionChanged& change, uint32_t& type);
  void remove_(const SessionChanged& change);
  void updateUnacknowledgeCount_(const SessionChanged& change, bool acknowledged);
  // Shared by the steps, under the lock; places are those of the stored rows.
  int32_t find_(uint32_t sessionId) const;
  bool index_(uint32_t place);
  void insertNew_(const SessionChanged& change, uint32_t access);
  // Leaves a hole (or drops the newest places); squeezes the holes out when they are
  // too many, unless `maySqueeze` is false (a walk over the places is under way).
  void removeAt_(uint32_t index, bool maySqueeze = true);
  void squeeze_();
  uint32_t placeOf_(size_t index) const { return rank_.select(static_cast<uint32_t>(rank_.live() - 1 - index)); }
  void refresh_(ProjectionRenderState& row, const SessionChanged& change);
  void notify_(const SessionChanged& change, uint32_t access, uint32_t type);

  ChangeFilter<ProjectedList> filter_;
  KV::Core::Mutex lock_;
  bool acknowledgingAll_ = false;
  bool removalPending_ = false;
  Rows rows_;
  llvm::SmallVector<Key, 200> keys_;  // beside rows_, place for place
  LiveRank rank_;                     // of keys_' live places
  PositionIndex byId_;                // of keys_; not used while indexed_ is false
  bool indexed_ = true;
  uint32_t holes_ = 0;
  static constexpr uint32_t kMinHoles = 64;
  std::atomic<uint32_t> updateCount_{0};
  IPendingListObserver* observer_ = nullptr;
  std::atomic<uint32_t> unacknowledged_{0};
};

}  // namespace KsAlarm
}  // namespace kest
