// The program's global operator new, counting each call, and its operator delete.
// The replaced global operator new/delete pair trips a false positive of GCC.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "host_new_counter.hpp"
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_calls{0};
}  // namespace

namespace zrbench {
uint64_t hostNewCalls() { return g_calls.load(std::memory_order_relaxed); }
}  // namespace zrbench

void* operator new(std::size_t size) {
  g_calls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
