// The module's own exit list. On the controller the runtime library's atexit is
// routed to kest_atexit, so the library's static objects (singletons, the logger,
// cached services) register their destruction here; KsLibrary::exit runs the list
// with kest_finalize. On the host nothing is interposed: code calls these by name.
//
// The list is a chain of blocks, newest first: the first block is static and holds 6
// functions, further blocks of 20 come from the module's heap.
#pragma once
#include <cstdint>

extern "C" {
// Appends fn; 0, or -1 when a new block cannot be allocated.
int kest_atexit(void (*fn)(void));
// Runs the list: blocks from newest to oldest, in each the functions from the last
// added to the first; allocated blocks are freed after their functions ran.
void kest_finalize(void);
}

namespace kest {
namespace Internal {

using ExitFn = void (*)(void);

// Block head; `capacity` function addresses follow it directly.
struct ExitBlock {
  ExitBlock* next;  // the next (older) block
  uint16_t count;
  uint16_t capacity;
  ExitFn* entries() { return reinterpret_cast<ExitFn*>(this + 1); }
};
static_assert(sizeof(ExitBlock) == 8, "next, count, capacity");
static_assert(sizeof(void (*)(void)) == 4, "function addresses are one word");

constexpr uint16_t kStaticExitCapacity = 6;
constexpr uint16_t kAllocatedExitCapacity = 20;

}  // namespace Internal
}  // namespace kest
