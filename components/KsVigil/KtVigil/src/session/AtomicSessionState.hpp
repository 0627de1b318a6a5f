// The state word of an alarm session, changed only by compare-and-swap: bit 0 closed
// (the session takes no further change), bit 1 active, bit 2 acknowledged. A change
// that would leave exactly "inactive and acknowledged" (4) closes the session (5).
//
// trySet* answer 1 when nothing changed, 2 when the change closed the session, else 0.
#pragma once
#include <atomic>
#include <cstdint>

namespace kest {
namespace KsAlarm {

class AtomicSessionState {
 public:
  static constexpr uint32_t CLOSED = 1;
  static constexpr uint32_t ACTIVE = 2;
  static constexpr uint32_t ACKNOWLEDGED = 4;

  uint32_t get() const { return word_.load(std::memory_order_acquire); }
  bool isClosed() const { return (get() & CLOSED) != 0; }
  bool isActive() const { return (get() & ACTIVE) != 0; }
  // Inactive and acknowledged, not yet marked closed.
  bool isDisabled() const { return get() == ACKNOWLEDGED; }

  int trySetActive(bool active) { return trySet_(ACTIVE, active, true); }
  int trySetAcknowledged(bool acknowledged, bool allowWhileActive) {
    return trySet_(ACKNOWLEDGED, acknowledged, allowWhileActive);
  }
  void setDisable() {
    uint32_t w = get();
    while (w != CLOSED && !compareExchange_(w, CLOSED)) {
    }
  }
  bool compareExchange_(uint32_t& expected, uint32_t desired) {
    return word_.compare_exchange_strong(expected, desired, std::memory_order_acq_rel, std::memory_order_acquire);
  }

 private:
  int trySet_(uint32_t bit, bool on, bool allowWhileActive) {
    uint32_t w = get();
    for (;;) {
      if ((w & CLOSED) != 0) return 1;
      if (!allowWhileActive && (w & ACTIVE) != 0) return 1;
      uint32_t v = on ? (w | bit) : (w & ~bit);
      if (v == w) return 1;
      if (v == ACKNOWLEDGED) v |= CLOSED;
      if (compareExchange_(w, v)) return (v & CLOSED) != 0 ? 2 : 0;
    }
  }

  std::atomic<uint32_t> word_{0};
};

}  // namespace KsAlarm
}  // namespace kest
