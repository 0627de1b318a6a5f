// The count of platform heap calls (allocations and reallocations through the TLSF
// calls) per operation, reported as the counter "heap_allocs_per_op", which shows that a
// path allocates nothing.
#pragma once
#include <benchmark/benchmark.h>
#include "zr/sim/heap.h"

namespace zrbench {

// Counts from its construction to report(); construct it right before the timed loop.
class HeapCounter {
 public:
  HeapCounter() : before_(zr_heap_get_stats()) {}
  void report(benchmark::State& state) const {
    zr_heap_stats after = zr_heap_get_stats();
    double calls = static_cast<double>((after.allocs - before_.allocs) + (after.reallocs - before_.reallocs));
    // Threads share the heap counters: thread 0 reports for all, per operation of all.
    if (state.thread_index() != 0) return;
    state.counters["heap_allocs_per_op"] =
        benchmark::Counter(calls / static_cast<double>(state.iterations() * state.threads()));
  }

 private:
  zr_heap_stats before_;
};

}  // namespace zrbench
