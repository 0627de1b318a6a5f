// The two Internal words of a component block: word 0 the address of the block's
// component (0 when none), word 1 the runner state. Both are written by the block in
// its cyclic task and by the factory in the background context, so they are read
// and written with atomic operations on the plain UDINT words of the IEC instance.
#pragma once
#include <cstdint>
#include "zr/types.h"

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

template <class Block>
UDINT loadBlockState(Block* block) {
  return __atomic_load_n(&block->Internal[1], __ATOMIC_ACQUIRE);
}
template <class Block>
void storeBlockState(Block* block, UDINT state) {
  __atomic_store_n(&block->Internal[1], state, __ATOMIC_RELEASE);
}
// Moves the state from `from` to `to` unless someone else changed it first.
template <class Block>
bool exchangeBlockState(Block* block, UDINT from, UDINT to) {
  return __atomic_compare_exchange_n(&block->Internal[1], &from, to, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}
template <class Adapter, class Block>
Adapter* loadBlockComponent(Block* block) {
  return reinterpret_cast<Adapter*>(static_cast<uintptr_t>(__atomic_load_n(&block->Internal[0], __ATOMIC_ACQUIRE)));
}
template <class Block, class Adapter>
void storeBlockComponent(Block* block, Adapter* adapter) {
  __atomic_store_n(&block->Internal[0], static_cast<UDINT>(reinterpret_cast<uintptr_t>(adapter)), __ATOMIC_RELEASE);
}

}  // namespace Internal
}  // namespace kest
