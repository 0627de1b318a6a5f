// The logger block's ring of log entries: a subscriber of the event service that keeps
// the newest diagnostic log events (type 0x4090F001) that its entry filter lets pass,
// in fixed-size entries allocated once. When the ring is full the oldest entry is
// overwritten. Readers walk it newest first with a visitor.
//
// The ring is written in the event delivery context and read by the block's cyclic
// task: every change of the indexes or entries, and the listener call that moves the
// block's view, happen under the ring's critical section; readers take it with
// RingLock for the whole walk, so a row is never filled from an entry being overwritten.
#pragma once
#include <cstdint>
#include "kest/platform/Event.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "kv/Mutex.hpp"

namespace kest {
namespace Logg {

class ILogEntry {
 public:
  virtual ~ILogEntry() {}
  virtual int32_t errorCode() const = 0;
  virtual const char* origin() const = 0;   // null when none
  virtual const char* message() const = 0;  // null when none
  virtual uint32_t epoch() const = 0;
  virtual int32_t timeMicroSec() const = 0;
};

class ILogEntryVisitor {
 public:
  virtual ~ILogEntryVisitor() {}
  virtual void onEntry(const ILogEntry& entry) = 0;
};

class ILogEventListener {
 public:
  virtual ~ILogEventListener() {}
  virtual void onNewLogEvent() = 0;
};

class IEventFilter {
 public:
  virtual ~IEventFilter() {}
  virtual bool checkEvent(Event& event) = 0;
};

// One stored event: time, status and two texts (who entered it, its description) in
// a 252-byte buffer of which 250 bytes are used; the last two stay 0.
class LogEntry final : public ILogEntry {
 public:
  static constexpr uint32_t kTextRoom = 250;

  int32_t errorCode() const override { return errorCode_; }
  const char* origin() const override { return end1_ != 0 ? text_ : nullptr; }
  const char* message() const override { return (end2_ != 0 && end2_ != end1_) ? text_ + end1_ : nullptr; }
  uint32_t epoch() const override { return epoch_; }
  int32_t timeMicroSec() const override { return microseconds_; }

  void event(const IDiagnosticService::LogEvent& event);
  void setTime_(uint32_t msCount);

 private:
  uint32_t epoch_ = 0;
  int32_t microseconds_ = 0;
  int32_t errorCode_ = 0;
  uint32_t textCount_ = 0;
  uint32_t end1_ = 0;
  uint32_t end2_ = 0;
  char text_[252] = {};
};
static_assert(sizeof(LogEntry) == 280, "a log entry is 280 bytes");

class EventLogger final : public IEventSubscriber {
 public:
  // capacity 0 is taken as 100 (the block's BufferSize rule).
  explicit EventLogger(uint32_t capacity);
  ~EventLogger() override;
  EventLogger(const EventLogger&) = delete;
  EventLogger& operator=(const EventLogger&) = delete;

  void executeEvent(Event& event) override;
  // Entries newest first, from the start-th newest to the oldest. Caller holds the lock.
  void iterEntries(uint32_t start, ILogEntryVisitor& visitor) const;
  // The same walk, ended early once `done()` answers TRUE (after an entry was handed
  // over): what a visitor with a filled page would do with the rest is nothing.
  // The visitor's `passesStatus(int32_t)` sees each entry's status from the ring's list of
  // status words first; only an entry that passes is handed to `take(const LogEntry&)`,
  // so a walk over entries that do not pass reads four bytes of each.
  template <class Visitor, class Done>
  void iterEntriesUntil(uint32_t start, Visitor& visitor, Done done) const {
    if (start >= count_) return;
    uint32_t slot = slotOf_(start);
    for (uint32_t i = start; i < count_ && !done(); ++i) {
      if (visitor.passesStatus(codes_[slot])) visitor.take(entries_[slot]);
      slot = slot == 0 ? capMinus1_ : slot - 1;  // the next older entry's slot
    }
  }
  // Empty again (the entries themselves stay as they are). Caller holds the lock.
  void clear();

  void setFilter(IEventFilter* filter) { filter_ = filter; }
  void setListener(ILogEventListener* listener) { listener_ = listener; }
  uint32_t count() const { return count_; }
  uint32_t capacity() const { return capMinus1_ + 1; }
  bool full() const { return full_ != 0; }

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  // Slot of the i-th newest entry (i below the number of entries).
  uint32_t slotOf_(uint32_t i) const {
    const int64_t n = newest_;
    return static_cast<uint32_t>(static_cast<int64_t>(i) <= n ? n - i : static_cast<int64_t>(capMinus1_ + 1) - (i - n));
  }

  LogEntry* entries_;
  int32_t* codes_;  // the status word of each slot's entry, beside the entries
  int32_t newest_ = -1;
  int32_t oldest_ = 0;
  uint32_t capMinus1_;
  uint32_t count_ = 0;
  uint8_t full_ = 0;
  IEventFilter* filter_ = nullptr;
  ILogEventListener* listener_ = nullptr;
  KV::Core::Mutex mutex_;
};

// Holds the ring's critical section for a scope.
class RingLock {
 public:
  explicit RingLock(EventLogger& ring) : ring_(ring) { ring_.lock(); }
  ~RingLock() { ring_.unlock(); }
  RingLock(const RingLock&) = delete;
  RingLock& operator=(const RingLock&) = delete;

 private:
  EventLogger& ring_;
};

}  // namespace Logg
}  // namespace kest
