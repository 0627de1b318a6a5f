// The small job pools of the user store's background work: N commands built once, each
// with a busy byte taken by an atomic add (and undone when it was not free) and given
// back when the command ends (the hand-over marked for the race checker, which sees no
// host lock in it); a command beyond N in flight is allocated and destroyed
// after it ran. trigger posts a command to the background context and answers a
// refusal itself: the command is disposed of and the caller's result fails.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>
#include "kest/Service.hpp"
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace User {

// Reports a failure that ends an operation before any job ran: started, then failed.
inline void failResult(IAsyncResult* result, int32_t status) {
  if (result == nullptr) return;
  result->started();
  result->failed(status);
}

template <class Command, unsigned N>
class JobPool {
 public:
  // A pooled command, else a new one (null when the heap refuses).
  Command* take() {
    for (unsigned i = 0; i < N; ++i) {
      if (busy_[i].load(std::memory_order_relaxed) != 0) continue;
      if (busy_[i].fetch_add(1, std::memory_order_acq_rel) == 0) {
        zr_race_after(&busy_[i]);  // after the last user's accesses (give)
        return &commands_[i];
      }
      busy_[i].fetch_add(-1, std::memory_order_acq_rel);
    }
    heap_.fetch_add(1, std::memory_order_relaxed);
    return new (std::nothrow) Command();
  }
  // Ends a command: a pooled one is free again, another is destroyed.
  void give(Command* c) {
    for (unsigned i = 0; i < N; ++i)
      if (c == &commands_[i]) {
        zr_race_before(&busy_[i]);  // this user's accesses, before the next one takes it
        busy_[i].store(0, std::memory_order_release);
        return;
      }
    delete c;
  }
  // Takes a command, lets `init` fill it and posts it (the later of the communication
  // service's posting operations) with `result`; the posting status. A refusal disposes
  // of the command (dispose_ may end what it held, the caller included) and fails the
  // result.
  template <class Init>
  int32_t trigger(IAsyncResult* result, Init&& init) {
    Command* c = take();
    if (c == nullptr) {
      failResult(result, kest::Code::NULL_POINTER);
      return kest::Code::NULL_POINTER;
    }
    init(*c);
    IComService* com = kestCom::get();
    int32_t st = com != nullptr ? com->post(c, result, 0, 0) : kest::Code::COM_NOT_AVAILABLE;
    if (st < 0) {
      failResult(result, st);
      c->dispose_();
    }
    return st;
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
