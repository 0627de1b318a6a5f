// Kernel memory blocks (RtkAllocateMemory): zeroed blocks that their owner never frees;
// the platform's reset takes them back, after every module's exit entry has run.
#include "grow.hpp"
#include "guard.hpp"
#include "zr/rtk.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {
std::mutex& memory_lock() {
  static std::mutex m;
  return m;
}
std::vector<void*>& blocks() {
  static std::vector<void*> v;
  return v;
}
void reset_kernel_memory() {
  std::lock_guard<std::mutex> l(memory_lock());
  for (void* p : blocks()) std::free(p);
  blocks().clear();
}
struct Boot { Boot() { zr_platform_on_reset(&reset_kernel_memory, 40); } } g_boot;
}  // namespace

extern "C" RTK_STATUS RtkAllocateMemory(UDINT size, UDINT attributes, void** memory) {
  (void)attributes;
  if (!memory) return RTK_ERR_PARAM;
  *memory = nullptr;
  if (size == 0) return RTK_ERR_PARAM;
  if (zr_fault_hit("rtk.memory")) return RTK_ERR_NO_MEMORY;
  return zr::guarded(static_cast<RTK_STATUS>(RTK_ERR_NO_MEMORY), [&] {
    std::lock_guard<std::mutex> l(memory_lock());
    zr::reserve_one_more(blocks());
    void* p = std::calloc(1, size);
    if (!p) return static_cast<RTK_STATUS>(RTK_ERR_NO_MEMORY);
    blocks().push_back(p);
    *memory = p;
    return static_cast<RTK_STATUS>(RTK_OK);
  });
}
