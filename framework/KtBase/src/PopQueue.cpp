// Lock-free queue of intrusive nodes (see the header for the discipline).
#include "kest/PopQueue.hpp"
#include "zr/race_marks.h"

namespace kest {

PopQueue::PopQueue(BaseNode& head) : head_(pack(&head, 0)), tail_(&head), count_(0) {
  BaseNode* last = &head;
  int32_t n = 0;
  for (BaseNode* p = head.next.load(std::memory_order_relaxed); p != nullptr;
       p = p->next.load(std::memory_order_relaxed)) {
    last = p;
    ++n;
  }
  tail_.store(last, std::memory_order_relaxed);
  count_.store(n, std::memory_order_relaxed);
}

void PopQueue::push(BaseNode& node) {
  node.next.store(nullptr, std::memory_order_relaxed);
  BaseNode* prev = tail_.exchange(&node, std::memory_order_acq_rel);
  // What the pusher wrote into the node is seen by the context that pops it.
  zr_race_before(&node);
  // Until this store the chain ends at prev: consumers see one node less, never a
  // broken one, because prev is not taken while it has no successor.
  prev->next.store(&node, std::memory_order_release);
  count_.fetch_add(1, std::memory_order_relaxed);
}

BaseNode* PopQueue::pop() {
  uint64_t old = head_.load(std::memory_order_acquire);
  for (;;) {
    BaseNode* first = nodeOf(old);
    if (first == nullptr) return nullptr;
    BaseNode* next = first->next.load(std::memory_order_acquire);
    if (next == nullptr) {
      // Only the first node is left, unless `first` was taken (and given back) since
      // it was read: then read again rather than report an empty queue.
      uint64_t now = head_.load(std::memory_order_acquire);
      if (now == old) return nullptr;
      old = now;
      continue;
    }
    uint64_t desired = pack(next, static_cast<uint32_t>(old >> 32) + 1u);
    if (head_.compare_exchange_weak(old, desired, std::memory_order_acq_rel, std::memory_order_acquire)) {
      count_.fetch_sub(1, std::memory_order_relaxed);
      zr_race_after(first);
      return first;
    }
  }
}

BaseNode* PopQueue::dispose() {
  uint64_t old = head_.load(std::memory_order_relaxed);
  BaseNode* first = nodeOf(old);
  if (first == nullptr) return nullptr;
  BaseNode* next = first->next.load(std::memory_order_relaxed);
  head_.store(pack(next, static_cast<uint32_t>(old >> 32) + 1u), std::memory_order_relaxed);
  if (next == nullptr) tail_.store(nullptr, std::memory_order_relaxed);
  return first;
}

}  // namespace kest
