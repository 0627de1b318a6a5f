// The gap between a path and its floor (a hand-written loop, the raw library call, a
// host primitive), measured in the same process right after the benchmark's own loop.
// Both run in alternating batches of the same number of calls, so a change of the
// machine's load hits both alike; the ratio of their median batch times is reported as
// the counter "x_floor" (below 1: the path is faster than its floor).
#pragma once
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace zrbench {

// Seconds that `calls` calls of fn take.
template <class Fn>
double timeCalls(Fn& fn, int64_t calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < calls; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median batch time of path divided by that of floor. The batch grows until the slower
// of the two takes about `batchSeconds`; `rounds` pairs of batches are timed.
template <class Path, class Floor>
double floorRatio(Path&& path, Floor&& floor, double batchSeconds = 2e-3, int rounds = 15) {
  int64_t calls = 1;
  for (;;) {
    const double t = std::max(timeCalls(path, calls), timeCalls(floor, calls));
    if (t >= batchSeconds || calls >= (int64_t{1} << 30)) break;
    calls *= t > 0 ? std::max<int64_t>(2, std::min<int64_t>(64, static_cast<int64_t>(batchSeconds / t) + 1)) : 64;
  }
  std::vector<double> p, f;
  for (int r = 0; r < rounds; ++r) {
    p.push_back(timeCalls(path, calls));
    f.push_back(timeCalls(floor, calls));
  }
  std::nth_element(p.begin(), p.begin() + rounds / 2, p.end());
  std::nth_element(f.begin(), f.begin() + rounds / 2, f.end());
  return f[rounds / 2] > 0 ? p[rounds / 2] / f[rounds / 2] : 0;
}

template <class Path, class Floor>
void reportFloor(benchmark::State& state, Path&& path, Floor&& floor, double batchSeconds = 2e-3, int rounds = 15) {
  state.counters["x_floor"] = benchmark::Counter(floorRatio(path, floor, batchSeconds, rounds));
}

}  // namespace zrbench
