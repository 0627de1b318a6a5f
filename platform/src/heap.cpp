// The platform heap: forwards to the host allocator and counts calls.
#include "zr/sim/heap.h"
#include "zr/sim/fault.h"
#include <atomic>
#include <cstdlib>

namespace {
std::atomic<uint32_t> g_allocs{0}, g_frees{0}, g_reallocs{0};
}

extern "C" {
void* tlsf_malloc(size_t size) {
  if (zr_fault_hit("heap.alloc")) return nullptr;
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* tlsf_calloc(size_t n, size_t size) {
  if (zr_fault_hit("heap.alloc")) return nullptr;
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::calloc(n ? n : 1, size ? size : 1);
}
void* tlsf_realloc(void* p, size_t size) {
  if (zr_fault_hit("heap.alloc")) return nullptr;
  g_reallocs.fetch_add(1, std::memory_order_relaxed);
  return std::realloc(p, size ? size : 1);
}
void tlsf_free(void* p) {
  if (!p) return;
  g_frees.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}
zr_heap_stats zr_heap_get_stats(void) {
  return zr_heap_stats{g_allocs.load(), g_frees.load(), g_reallocs.load()};
}
}
