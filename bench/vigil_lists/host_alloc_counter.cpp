// Counts the host allocator's allocations of the whole benchmark program (the
// pending list's rows grow through the host heap, not the platform heap): the
// program's malloc family forwards to the C library's and counts each allocation.
#include "host_alloc_counter.hpp"
#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

namespace zrbench {
uint64_t hostAllocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace zrbench

extern "C" {
void* malloc(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
