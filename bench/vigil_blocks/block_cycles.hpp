// What the command block benchmarks share: a block enabled until it is active and
// disabled until its component is gone, cycle by cycle with the background pumped, and
// the measurement of a path with its heap calls per iteration (platform and host;
// "heap_allocs_per_op", "host_allocs_per_op") and its ratio to a floor ("x_floor").
#pragma once
#include <benchmark/benchmark.h>
#include <cstdint>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "host_alloc_counter.hpp"
#include "zr/sim/com.h"

namespace vigilbench {

template <class Block, class Fn>
void activate(Block& b, Fn fn) {
  b.Enable = 1;
  for (int i = 0; i < 10 && !b.Active; ++i) {
    fn(&b);
    zr_com_pump_all(10);
  }
}

template <class Block, class Fn>
void shutDown(Block& b, Fn fn) {
  b.Enable = 0;
  for (int i = 0; i < 10 && b.Internal[1] != 0; ++i) {
    fn(&b);
    zr_com_pump_all(10);
  }
}

template <class Block, class Path, class Floor>
void measure(benchmark::State& state, Block& b, Path path, Floor floor) {
  if (!b.Active) {
    state.SkipWithError("the block did not become active");
    return;
  }
  path();
  zrbench::HeapCounter heap;
  const uint64_t hostBefore = zrbench::hostAllocations();
  for (auto _ : state) path();
  heap.report(state);
  state.counters["host_allocs_per_op"] = benchmark::Counter(
      static_cast<double>(zrbench::hostAllocations() - hostBefore) / static_cast<double>(state.iterations()));
  zrbench::reportFloor(state, path, floor);
}

}  // namespace vigilbench
