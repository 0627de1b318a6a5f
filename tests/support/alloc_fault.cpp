// The replaced global allocation functions behind alloc_fault.hpp: malloc and free with
// a count and one armed failure. Linked only into the test programs that inject it.
#include "alloc_fault.hpp"
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint32_t> g_count{0};
std::atomic<uint32_t> g_failAt{0};  // absolute allocation number that throws, 0 none
std::atomic<bool> g_fired{false};

void* allocate(std::size_t n) {
  const uint32_t nth = g_count.fetch_add(1) + 1;
  uint32_t armed = g_failAt.load();
  if (armed != 0 && nth == armed && g_failAt.compare_exchange_strong(armed, 0)) {
    g_fired = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace zrtest::alloc {
void failAt(uint32_t k) {
  g_fired = false;
  g_failAt = k == 0 ? 0 : g_count.load() + k;
}
uint32_t count() { return g_count.load(); }
bool fired() { return g_fired.load(); }
}  // namespace zrtest::alloc

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
