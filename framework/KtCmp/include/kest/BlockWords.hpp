// The Internal words of a component block: word 0 the address of the block's
// component (0 when none), the last word the runner state. Most blocks have two words;
// blocks with three keep the state in the third and leave the middle one to the block
// (the screens keep their instance's own address there). Both are written by the block
// in its cyclic task and by the factory in the background context, so they are read
// and written with atomic operations on the plain UDINT words of the IEC instance,
// each marked for the race checker as the order it makes between the two.
#pragma once
#include <cstddef>
#include <cstdint>
#include "zr/types.h"
#include "zr/race_marks.h"

namespace kest {
namespace Internal {

static_assert(sizeof(void*) == sizeof(UDINT), "a component's address fits the block's Internal word");

namespace BlockState {
constexpr UDINT IDLE = 0;
constexpr UDINT CREATING = 1;
constexpr UDINT CREATED = 2;
constexpr UDINT ACTIVE = 3;
constexpr UDINT SHUTTING_DOWN = 4;
constexpr UDINT ERROR = 5;
}  // namespace BlockState

// The word of the runner state: the block's last Internal word.
template <class Block>
UDINT* blockStateWord(Block* block) {
  constexpr size_t words = sizeof(block->Internal) / sizeof(block->Internal[0]);
  static_assert(words == 2 || words == 3, "a block keeps two or three Internal words");
  return &block->Internal[words - 1];
}
template <class Block>
UDINT loadBlockState(Block* block) {
  const UDINT state = __atomic_load_n(blockStateWord(block), __ATOMIC_ACQUIRE);
  zr_race_after(blockStateWord(block));
  return state;
}
template <class Block>
void storeBlockState(Block* block, UDINT state) {
  zr_race_before(blockStateWord(block));
  __atomic_store_n(blockStateWord(block), state, __ATOMIC_RELEASE);
}
// Moves the state from `from` to `to` unless someone else changed it first.
template <class Block>
bool exchangeBlockState(Block* block, UDINT from, UDINT to) {
  zr_race_before(blockStateWord(block));
  const bool moved = __atomic_compare_exchange_n(blockStateWord(block), &from, to, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
  zr_race_after(blockStateWord(block));
  return moved;
}
template <class Adapter, class Block>
Adapter* loadBlockComponent(Block* block) {
  const UDINT word = __atomic_load_n(&block->Internal[0], __ATOMIC_ACQUIRE);
  zr_race_after(&block->Internal[0]);
  return reinterpret_cast<Adapter*>(static_cast<uintptr_t>(word));
}
template <class Block, class Adapter>
void storeBlockComponent(Block* block, Adapter* adapter) {
  zr_race_before(&block->Internal[0]);
  __atomic_store_n(&block->Internal[0], static_cast<UDINT>(reinterpret_cast<uintptr_t>(adapter)), __ATOMIC_RELEASE);
}

}  // namespace Internal
}  // namespace kest
