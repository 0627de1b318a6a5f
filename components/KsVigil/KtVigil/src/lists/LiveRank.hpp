// The live places of an array whose removed elements are left as holes: a Fenwick tree
// over the places (1 for a live element, 0 for a hole), so that the k-th live element
// is found and a place turned into a hole in O(log n), and a place is appended or the
// last one dropped in O(log n) or less. The pending list keeps its rows oldest first
// with holes where rows went, and finds its row of an index (newest first) through it.
#pragma once
#include <cstdint>
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace KsAlarm {

class LiveRank {
 public:
  uint32_t places() const { return static_cast<uint32_t>(tree_.size()); }
  uint32_t live() const { return live_; }

  // `n` places, all live.
  void reset(uint32_t n) {
    tree_.assign(n, 0);
    for (uint32_t i = 1; i <= n; ++i) {
      tree_[i - 1] += 1;
      const uint32_t up = i + (i & (0u - i));
      if (up <= n) tree_[up - 1] += tree_[i - 1];
    }
    live_ = n;
  }
  // A live place behind the last one.
  void push() {
    const uint32_t i = places() + 1;
    // The new node covers (i - lowbit(i), i]: itself and the places before it.
    tree_.push_back(1 + prefix_(i - 1) - prefix_(i - (i & (0u - i))));
    ++live_;
  }
  // Drops the last place (live or a hole): no node before it covers it.
  void pop() {
    if (tree_.empty()) return;
    if (isLive(places() - 1)) --live_;
    tree_.pop_back();
  }
  // The place, live until now, becomes a hole.
  void kill(uint32_t place) {
    const uint32_t n = places();
    for (uint32_t i = place + 1; i <= n; i += i & (0u - i)) --tree_[i - 1];
    --live_;
  }
  bool isLive(uint32_t place) const { return prefix_(place + 1) - prefix_(place) != 0; }
  // The place of the k-th live element (0: the first), k < live().
  uint32_t select(uint32_t k) const {
    const uint32_t n = places();
    uint32_t step = 1;
    while (step <= n / 2) step <<= 1;
    uint32_t at = 0;  // places before the answer
    for (; step != 0; step >>= 1) {
      if (at + step <= n && tree_[at + step - 1] <= k) {
        at += step;
        k -= tree_[at - 1];
      }
    }
    return at;
  }

 private:
  // Live elements among the first `count` places.
  uint32_t prefix_(uint32_t count) const {
    uint32_t sum = 0;
    for (uint32_t i = count; i != 0; i -= i & (0u - i)) sum += tree_[i - 1];
    return sum;
  }

  llvm::SmallVector<uint32_t, 200> tree_;
  uint32_t live_ = 0;
};

}  // namespace KsAlarm
}  // namespace kest
