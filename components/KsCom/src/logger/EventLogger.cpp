// The ring of log entries and the filling of one entry from a diagnostic log event.
#include "EventLogger.hpp"
#include <cstring>
#include "kest/time/SysTime.hpp"
#include "kv/System.hpp"

namespace kest {
namespace Logg {

// Passes the event's millisecond post time, with the realtime clock as read now, to SysTime for
// the seconds. Nanoseconds are cut, not rounded: 1999 become 1 microsecond.
void LogEntry::setTime_(uint32_t msCount) {
  KV::Core::CRealtime now{};
  KV::Core::GetRealtime(now);
  unsigned long seconds = 0;
  long nanoseconds = 0;
  SysTime::realToCorrectedSysTime(now, static_cast<long>(msCount), seconds, nanoseconds);
  epoch_ = static_cast<uint32_t>(seconds);
  microseconds_ = static_cast<int32_t>(nanoseconds / 1000);
}

void LogEntry::event(const IDiagnosticService::LogEvent& event) {
  setTime_(event.postTime);
  errorCode_ = event.eventId();
  textCount_ = 0;
  end1_ = 0;
  end2_ = 0;
  const char* by = event.enteredBy();
  if (by == nullptr) by = "";
  // The name and its NUL, at most 250 bytes (a longer name is cut without its NUL).
  const size_t len = strnlen(by, kTextRoom);
  // A name "abc" gives first = 4, so the description starts at text_ + 4. A name of 250 bytes or
  // more takes the whole room, and message() then answers null.
  const uint32_t first = static_cast<uint32_t>(len < kTextRoom ? len + 1 : kTextRoom);
  std::memcpy(text_, by, first);
  end1_ = first;
  textCount_ = 1;
  const uint32_t room = kTextRoom - end1_;
  if (room != 0) {
    char* dst = text_ + end1_;
    event.getText(dst, room, nullptr);
    // end2_ stops before the NUL. An empty description leaves end2_ equal to end1_, which
    // message() reports as null.
    end2_ = end1_ + static_cast<uint32_t>(strnlen(dst, room - 1));
  } else {
    end2_ = end1_;
  }
  textCount_ = 2;
  text_[250] = text_[251] = '\0';
}

EventLogger::EventLogger(uint32_t capacity)
    : entries_(nullptr), codes_(nullptr), capMinus1_(0), mutex_("KsComLoggerUI.ring") {
  if (capacity == 0) capacity = 100;
  entries_ = new LogEntry[capacity];
  codes_ = new int32_t[capacity]();
  capMinus1_ = capacity - 1;
}

EventLogger::~EventLogger() {
  delete[] codes_;
  delete[] entries_;
}

void EventLogger::executeEvent(Event& event) {
  if (!event.isOfType(EventType::DIAGNOSTIC_LOG)) return;
  auto& log = static_cast<IDiagnosticService::LogEvent&>(event);
  // Held until the entry has been copied, so each way out from here on must release it.
  log.acquire();
  // The entry filter never changes while the ring lives; it runs outside the lock.
  if (filter_ != nullptr && !filter_->checkEvent(event)) {
    log.release();
    return;
  }
  {
    RingLock guard(*this);
    const int32_t last = static_cast<int32_t>(capMinus1_);
    int32_t slot;
    // With capacity 3, events one to three take slots 0, 1 and 2. The fourth finds newest_ == 2,
    // sets full_, overwrites slot 0 and moves oldest_ to 1; count_ drops to 2 and returns to 3
    // below.
    if (!full_ && newest_ < last) {
      slot = newest_ + 1;
    } else {
      if (!full_) full_ = 1;
      slot = oldest_;
      oldest_ = oldest_ == last ? 0 : oldest_ + 1;
      --count_;
    }
    entries_[slot].event(log);
    // Must change together with the entry, as iterEntriesUntil decides by this word alone whether
    // to read the entry.
    codes_[slot] = entries_[slot].errorCode();
    ++count_;
    newest_ = newest_ >= last ? 0 : newest_ + 1;
    // Called last, so the listener finds the new entry already counted as the newest; the ring's
    // lock is still held here.
    if (listener_ != nullptr) listener_->onNewLogEvent();
  }
  log.release();
}

void EventLogger::iterEntries(uint32_t start, ILogEntryVisitor& visitor) const {
  for (uint32_t i = start; i < count_; ++i) visitor.onEntry(entries_[slotOf_(i)]);
}

void EventLogger::clear() {
  count_ = 0;
  full_ = 0;
  // With -1 the next event goes to slot 0 again, matching oldest_.
  newest_ = -1;
  oldest_ = 0;
}

}  // namespace Logg
}  // namespace kest
