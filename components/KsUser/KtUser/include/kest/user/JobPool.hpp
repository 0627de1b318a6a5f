// The small job pools of the user store's background work: N commands built once, each
// with a busy byte taken by an atomic add (and undone when it was not free) and given
// back when the command ends; a command beyond N in flight is allocated and destroyed
// after it ran.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

namespace kest {
namespace User {

template <class Command, unsigned N>
class JobPool {
 public:
  // A pooled command, else a new one (null when the heap refuses).
  Command* take() {
    for (unsigned i = 0; i < N; ++i) {
      if (busy_[i].load(std::memory_order_relaxed) != 0) continue;
      if (busy_[i].fetch_add(1, std::memory_order_acq_rel) == 0) return &commands_[i];
      busy_[i].fetch_add(-1, std::memory_order_acq_rel);
    }
    heap_.fetch_add(1, std::memory_order_relaxed);
    return new (std::nothrow) Command();
  }
  // Ends a command: a pooled one is free again, another is destroyed.
  void give(Command* c) {
    for (unsigned i = 0; i < N; ++i)
      if (c == &commands_[i]) {
        busy_[i].store(0, std::memory_order_release);
        return;
      }
    delete c;
  }
  bool pooled(const Command* c) const { return c >= &commands_[0] && c < &commands_[N]; }
  unsigned busyCount() const {
    unsigned n = 0;
    for (unsigned i = 0; i < N; ++i) n += busy_[i].load(std::memory_order_acquire) != 0;
    return n;
  }
  // Commands allocated because the pool was busy (since load).
  uint32_t heapCount() const { return heap_.load(std::memory_order_relaxed); }
  Command& at(unsigned i) { return commands_[i]; }

 private:
  Command commands_[N];
  std::atomic<int8_t> busy_[N] = {};
  std::atomic<uint32_t> heap_{0};
};

}  // namespace User
}  // namespace kest
