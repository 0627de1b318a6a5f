// The free list of the event pools: a queue of intrusive nodes that always keeps one
// node. Consumers take the first node (only while another node follows it), producers
// append at the tail; the queue counts the nodes that follow its first node.
//
// Several contexts push (cyclic tasks, the background context, event delivery) and
// several pop, so both ends are lock-free and safe among themselves: a push claims the
// tail with one atomic exchange and then links the old tail to its node; a pop swaps
// the first node for its successor with a compare-and-swap on the first node and a
// change counter together (64 bits), so a node that left and came back in between
// (ABA) never makes a stale swap succeed. Nodes are never freed while a queue uses
// them, so reading a node that another context has just taken is harmless.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/BaseNode.hpp"

namespace kest {

class PopQueue {
 public:
  // The queue starts with `head` as its first and last node; its count is the number
  // of nodes already chained behind it.
  explicit PopQueue(BaseNode& head);
  PopQueue(const PopQueue&) = delete;
  PopQueue& operator=(const PopQueue&) = delete;

  // Appends the node (its link is set to null first), then counts it.
  void push(BaseNode& node);
  // The first node when another node follows it, else null.
  BaseNode* pop();
  // Unlinks and returns the first node unconditionally, count unchanged (teardown only).
  BaseNode* dispose();
  // Nodes that follow the first one.
  int32_t count() const { return count_.load(std::memory_order_relaxed); }

 private:
  static uint64_t pack(BaseNode* n, uint32_t tag) {
    return (static_cast<uint64_t>(tag) << 32) | static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n));
  }
  static BaseNode* nodeOf(uint64_t w) { return reinterpret_cast<BaseNode*>(static_cast<uintptr_t>(w & 0xFFFFFFFFu)); }

  alignas(8) std::atomic<uint64_t> head_;  // first node and change counter
  std::atomic<BaseNode*> tail_;
  std::atomic<int32_t> count_;
};
// The first node and its counter swap as one: the 64-bit word is held 8-byte aligned
// (above), and such a word is always lock-free (i386: cmpxchg8b, no library call).
// std::atomic<uint64_t>::is_always_lock_free cannot say so with every compiler: some
// judge it by the 4-byte alignment of a plain uint64_t on i386.
static_assert(__atomic_always_lock_free(sizeof(uint64_t), 0), "the first node and its counter swap as one");

}  // namespace kest
