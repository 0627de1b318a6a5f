// A hashed index of positions in an array: a multimap from a 32-bit key hash to the
// positions of the elements that carry it, in an open-addressed table on the module's
// heap (linear probing, at most half full, removal by backward shift so that no
// tombstones accumulate). The index keeps no keys: a look-up visits every position of
// the hash and the caller compares the elements themselves, so several elements may
// share a key. Used by the session tables for their searches by id and by name.
#pragma once
#include <cstdint>
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

class PositionIndex {
 public:
  PositionIndex() = default;
  ~PositionIndex();
  PositionIndex(const PositionIndex&) = delete;
  PositionIndex& operator=(const PositionIndex&) = delete;

  // Room for `count` positions without growing; false when the heap refused it
  // (nothing changed then).
  bool reserve(uint32_t count);
  // Enters a position (reserve first: an insertion that finds no room fails).
  bool insert(uint32_t hash, uint32_t position);
  // Removes / moves the entry of the hash and position (absent: nothing happens).
  void erase(uint32_t hash, uint32_t position);
  void repoint(uint32_t hash, uint32_t from, uint32_t to);
  void clear();
  uint32_t size() const { return count_; }

  // Calls visit(position) for each position entered under the hash, until it answers false.
  template <class Visit>
  void forEach(uint32_t hash, Visit&& visit) const {
    if (slots_ == nullptr) return;
    for (uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.position == EMPTY) return;
      if (s.hash == hash && !visit(s.position)) return;
    }
  }

  static uint32_t hashOf(uint32_t key);
  static uint32_t hashOf(llvm::StringRef text);

 private:
  static constexpr uint32_t EMPTY = 0xFFFFFFFFu;
  struct Slot {
    uint32_t hash;
    uint32_t position;
  };
  Slot* find_(uint32_t hash, uint32_t position) const;

  Slot* slots_ = nullptr;
  uint32_t mask_ = 0;
  uint32_t count_ = 0;
};

}  // namespace KsAlarm
}  // namespace kest
