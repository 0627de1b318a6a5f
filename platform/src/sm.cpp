// System memory (SM_malloc/SM_free, TMP_alloc/TMP_free) over the host allocator, with
// tracking so a reset frees what is left and a stray free is refused.
#include "zr/sim/sm.h"
#include "guard.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include <cstdlib>
#include <mutex>
#include <map>

namespace {
// Hands out host heap blocks through two separate pairs of calls, each recording address and size
// in a map of its own. A free looks the address up first, so only a recorded block reaches
// std::free. One mutex guards both maps and the call counter, and the reset hook releases whatever
// is still recorded.
std::mutex g_lock;
std::map<uintptr_t, UDINT>& blocks() { static std::map<uintptr_t, UDINT> b; return b; }
// TMP_alloc's blocks with their sizes, apart from SM_malloc's: each kind is freed only by
// its own call.
std::map<uintptr_t, UDINT>& tmp_blocks() { static std::map<uintptr_t, UDINT> b; return b; }
UDINT g_tmp_calls = 0;
void reset_sm() {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto* m : {&blocks(), &tmp_blocks()}) {
    for (auto& b : *m) std::free(reinterpret_cast<void*>(b.first));
    m->clear();
  }
  g_tmp_calls = 0;
}
struct Boot { Boot() { zr_platform_on_reset(&reset_sm, 100); } } g_boot;
}  // namespace

extern "C" {
void* SM_malloc(UDINT, UDINT size) {
  if (size == 0 || zr_fault_hit("sm.malloc")) return nullptr;
  void* p = std::malloc(size);
  if (!p) return nullptr;
  std::lock_guard<std::mutex> g(g_lock);
  // A block that could not be recorded could never be released through SM_free, so it goes back to
  // the host and the call fails.
  if (!zr::guarded(false, [&] { return blocks().emplace(reinterpret_cast<uintptr_t>(p), size).second; })) {
    std::free(p);
    return nullptr;
  }
  return p;
}
UINT SM_malloc_status(UDINT cls, UDINT size, void** block) {
  if (!block) return ZR_SM_ERR_SIZE;
  *block = nullptr;
  if (size == 0) return ZR_SM_ERR_SIZE;
  *block = SM_malloc(cls, size);
  return *block ? 0u : ZR_SM_ERR_NO_MEMORY;
}
UINT SM_free(void* block) {
  std::lock_guard<std::mutex> g(g_lock);
  // The erase doubles as the check: an unknown or already freed address removes nothing and gets
  // 1.
  if (!block || !blocks().erase(reinterpret_cast<uintptr_t>(block))) return 1;
  std::free(block);
  return 0;
}
UINT SM_range_check(UDINT address, UDINT length) {
  const uintptr_t a = address, n = length ? length : 1u;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = blocks().upper_bound(a);
  if (it == blocks().begin()) return 1;
  --it;
  // Subtracting offsets avoids an overflowing address + length. In a 16-byte block at 1000,
  // address 1012 leaves 4 bytes: length 4 gives 0, length 5 gives 1.
  return a - it->first < it->second && n <= it->second - (a - it->first) ? 0u : 1u;
}
UINT TMP_alloc(UDINT size, void** block) {
  if (!block) return ZR_SM_ERR_SIZE;
  *block = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    // Counted before the size and fault checks, so those refusals count too; a null block pointer
    // has already returned.
    ++g_tmp_calls;
  }
  if (size == 0) return ZR_SM_ERR_SIZE;
  if (zr_fault_hit("sm.tmp_alloc")) return ZR_SM_ERR_NO_MEMORY;
  void* p = std::calloc(1, size);
  if (!p) return ZR_SM_ERR_NO_MEMORY;
  std::lock_guard<std::mutex> g(g_lock);
  if (!zr::guarded(false, [&] { return tmp_blocks().emplace(reinterpret_cast<uintptr_t>(p), size).second; })) {
    std::free(p);
    return ZR_SM_ERR_NO_MEMORY;
  }
  *block = p;
  return 0;
}
UINT TMP_free(UDINT size, void* block) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = tmp_blocks().find(reinterpret_cast<uintptr_t>(block));
  // The size must equal the one allocated; on a mismatch the block stays allocated and recorded.
  if (!block || it == tmp_blocks().end() || it->second != size) return 1;
  tmp_blocks().erase(it);
  std::free(block);
  return 0;
}
UDINT zr_sm_outstanding(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return static_cast<UDINT>(blocks().size() + tmp_blocks().size());
}
UDINT zr_sm_tmp_alloc_calls(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_tmp_calls;
}
UDINT zr_sm_tmp_outstanding(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return static_cast<UDINT>(tmp_blocks().size());
}
}
