// One enter and leave of a kernel critical section, by a thread that is not a simulated
// task (the component family's cyclic paths: error records, the logger's ring), against
// std::recursive_mutex as its floor ("x_floor"), and the same entered once more by its
// owner.
#include <benchmark/benchmark.h>
#include <mutex>
#include "floor_ratio.hpp"
#include "zr/rtk.h"
#include "zr/sim/reset.h"

namespace {

void BM_CriticalSectionEnterLeave(benchmark::State& state) {
  zr_platform_reset();
  RTK_HANDLE cs = 0;
  if (RtkCreateCriticalSection("BenchCS", &cs) != 0) {
    state.SkipWithError("no critical section");
    return;
  }
  const bool nested = state.range(0) != 0;
  if (nested) RtkEnterCriticalSection(cs);
  auto enterLeave = [&] {
    RtkEnterCriticalSection(cs);
    RtkLeaveCriticalSection(cs);
  };
  for (auto _ : state) enterLeave();
  std::recursive_mutex m;
  if (nested) m.lock();
  zrbench::reportFloor(state, enterLeave, [&] {
    m.lock();
    m.unlock();
  });
  if (nested) {
    m.unlock();
    RtkLeaveCriticalSection(cs);
  }
  RtkDeleteCriticalSection(cs);
}
BENCHMARK(BM_CriticalSectionEnterLeave)->Arg(0)->Arg(1)->ArgName("held");

}  // namespace
