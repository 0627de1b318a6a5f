// The module's exit list: a static first block of 6, heap blocks of 20 in front.
#include "kest/ExitList.hpp"
#include <cstddef>
#include <mutex>
#include "kest/Memory.hpp"

namespace kest {
namespace Internal {
namespace {

struct StaticBlock {
  ExitBlock head;
  ExitFn fns[kStaticExitCapacity];
};
static_assert(offsetof(StaticBlock, fns) == sizeof(ExitBlock), "functions follow the head");
static_assert(offsetof(ExitBlock, count) == 4 && offsetof(ExitBlock, capacity) == 6, "block head layout");

StaticBlock g_first = {{nullptr, 0, kStaticExitCapacity}, {}};
ExitBlock* g_newest = &g_first.head;
// Registrations may come from static initialisers of several contexts. A host lock, not
// the framework's kernel section: kest_atexit is the module's atexit, called by static
// initialisers of any unit before a section of this library could have been created,
// and the list runs while the library's objects go; a std::mutex is constant-initialised,
// so it is ready before the first initialiser and stays after the last destructor.
std::mutex g_lock;

bool isStatic(ExitBlock* b) { return b == &g_first.head; }

}  // namespace
}  // namespace Internal
}  // namespace kest

using namespace kest::Internal;

extern "C" int kest_atexit(void (*fn)(void)) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_newest->count >= g_newest->capacity) {
    size_t bytes = sizeof(ExitBlock) + kAllocatedExitCapacity * sizeof(ExitFn);
    ExitBlock* b = static_cast<ExitBlock*>(kest_malloc(bytes));
    if (b == nullptr) return -1;
    b->next = g_newest;
    b->count = 0;
    b->capacity = kAllocatedExitCapacity;
    g_newest = b;
  }
  g_newest->entries()[g_newest->count++] = fn;
  return 0;
}

extern "C" void kest_finalize(void) {
  for (;;) {
    void (*fn)(void) = nullptr;
    {
      // Take one function at a time, so a function that registers another (or runs
      // the list) sees a consistent chain.
      std::lock_guard<std::mutex> guard(g_lock);
      ExitBlock* b = g_newest;
      while (b->count == 0 && !isStatic(b)) {
        g_newest = b->next;
        kest_free(b);
        b = g_newest;
      }
      if (b->count == 0) return;
      fn = b->entries()[--b->count];
    }
    if (fn != nullptr) fn();
  }
}
