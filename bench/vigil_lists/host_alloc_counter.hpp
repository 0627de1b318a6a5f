// The host allocator's allocation count of the benchmark program (host_alloc_counter.cpp).
#pragma once
#include <cstdint>

namespace zrbench {
uint64_t hostAllocations();
}  // namespace zrbench
