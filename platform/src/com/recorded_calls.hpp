// Platform-internal: the calls that a platform service records for tests (diagnostic
// events, package-version calls, faceplate calls), in order, under the service's own
// lock, which also guards the service's other state. The accessors of zr/sim/com.h
// (count, get, clear) are these members. A record is added zeroed; with a limit, the
// oldest goes when a new one would pass it, so a long run keeps the newest.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include "zr/types.h"

namespace zr::com {

template <class Record>
class RecordedCalls {
 public:
  explicit RecordedCalls(std::mutex& lock, size_t keep = std::numeric_limits<size_t>::max())
      : lock_(lock), keep_(keep) {}

  // With the lock held by the caller: a new zeroed record to fill in.
  Record& addLocked() {
    records_.emplace_back();
    std::memset(&records_.back(), 0, sizeof(Record));
    if (records_.size() > keep_) records_.pop_front();
    return records_.back();
  }
  void clearLocked() { records_.clear(); }

  void add(const Record& r) {
    std::lock_guard<std::mutex> g(lock_);
    addLocked() = r;
  }
  uint32_t count() const {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<uint32_t>(records_.size());
  }
  // Copies record i (0 = the oldest kept); FALSE when out of range or out is null.
  BOOL get(uint32_t i, Record* out) const {
    std::lock_guard<std::mutex> g(lock_);
    if (out == nullptr || i >= records_.size()) return FALSE;
    *out = records_[i];
    return TRUE;
  }
  void clear() {
    std::lock_guard<std::mutex> g(lock_);
    records_.clear();
  }

 private:
  std::mutex& lock_;
  std::deque<Record> records_;
  size_t keep_;
};

}  // namespace zr::com
