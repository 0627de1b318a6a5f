// An alarm's attached-value definition: something that, when the alarm is set, adds
// its entries to the change's attached-value container (a process value read at that
// moment, or a list of such). Counted; the last release deletes it. The definitions
// themselves are built from the snippet configuration.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/PlatformHeap.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

class KeyValueContainer;

class AttachedValue : public kest::Internal::PlatformHeapObject {
 public:
  AttachedValue() = default;
  AttachedValue(const AttachedValue&) = delete;
  AttachedValue& operator=(const AttachedValue&) = delete;
  virtual ~AttachedValue() {}
  virtual void attach(KeyValueContainer& values) const = 0;

  void addRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  void acquire() { addRef(); }
  void release() {
    zr_race_before(&count_);  // the holders' last accesses, before the last one disposes
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      zr_race_after(&count_);
      delete this;
    }
  }

 private:
  std::atomic<int32_t> count_{0};
};

}  // namespace KsAlarm
}  // namespace kest
