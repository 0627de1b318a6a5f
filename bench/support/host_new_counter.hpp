// The host allocations of a whole benchmark program made through operator new, counted
// by the program's replaced global operator new (host_new_counter.cpp, linked through
// zr_bench_new_counter): the component family's objects and containers allocate there.
#pragma once
#include <cstdint>

namespace zrbench {

uint64_t hostNewCalls();

}  // namespace zrbench
