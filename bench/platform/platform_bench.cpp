// One enter and leave of a kernel critical section, by a thread that is not a simulated
// task (the component family's cyclic paths: error records, the logger's ring), against
// std::recursive_mutex as its floor ("x_floor"), and the same entered once more by its
// owner.
// One network cycle of an interface with one node and one activated notification, whose
// start releases a semaphore a simulated task waits on, followed by one cycle of task
// class 1 with one cyclic program: the host allocations per cycle ("host_allocs_per_cycle",
// operator new of the whole program; goal 0) against the same work called directly
// (x_floor): the node's frames copied both ways, the notification's four calls, the
// task's and the program's work. The gap is the platform's plumbing: the locks of the
// network cycle and of the kernel, the scheduler's pick and the switch to the task's
// stack and back (on the driving thread: no host context switch).
#include <benchmark/benchmark.h>
#include <cstring>
#include <mutex>
#include "floor_ratio.hpp"
#include "host_new_counter.hpp"
#include "zr/plk.h"
#include "zr/rtk.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/sios.h"
#include "zr/siosnotify.h"
#include "zr/sim/task.h"
#include "zr/task.h"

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

struct CycleWork {
  RTK_HANDLE sem = 0;
  volatile uint32_t task_runs = 0, program_runs = 0, ready = 0;
};
CycleWork g_work;

extern "C" {
void bench_start(void*) {
  g_work.ready = 0;
  RtkReleaseSemaphore(g_work.sem);
}
UDINT bench_ready(void*) { return g_work.ready; }
UDINT bench_release(void*) {
  g_work.ready = 1;
  return 1;
}
void bench_task(void*) {
  for (;;)
    if (RtkAcquireSemaphore(g_work.sem, RTK_WAIT_FOREVER) == 0) g_work.task_runs = g_work.task_runs + 1;
}
void bench_program(void*) { g_work.program_runs = g_work.program_runs + 1; }
}

void BM_NetworkAndTaskClassCycle(benchmark::State& state) {
  constexpr USINT kBus = 1;
  zr_platform_reset();
  ZR_PLK_IF_CFG cfg{"IF1", kBus, 400, 2, 1, 0};
  ZR_IMG_CONSUMER* consumer = nullptr;
  UDINT note = 0, program = 0;
  RTK_HANDLE task = 0;
  if (zr_plk_add_interface(&cfg) != PL_OK || zr_plk_add_node(kBus, 1, FALSE) != PL_OK ||
      !(consumer = _imgConsumerAlloc("Img")) ||
      RtkCreateSemaphoreEx("BenchSem", 0, 1000, &g_work.sem) != 0 ||
      !(note = _siosSubscribeNotification("Img", 2, bench_start, nullptr, bench_ready, nullptr, bench_release,
                                          nullptr, 1)) ||
      _siosActivateNotification(note) != 0 || RtkCreateTask("BenchTask", 100, 4096, bench_task, nullptr, &task) != 0 ||
      zr_taskclass_configure(1, 10000, 10000) != 0 || _cypCreateDynamicProg(1, bench_program, nullptr, &program) != 0)
    return state.SkipWithError("set-up refused");
  zr_task_run_for(0);
  auto path = [&] {
    zr_sios_network_cycle(kBus);
    zr_taskclass_cycle(1);
  };
  path();
  const uint32_t runs = g_work.task_runs;
  path();
  if (g_work.task_runs != runs + 1 || g_work.program_runs < 2) return state.SkipWithError("the cycle's work did not run");
  const uint64_t before = zrbench::hostNewCalls();
  for (auto _ : state) path();
  state.counters["host_allocs_per_cycle"] = benchmark::Counter(
      static_cast<double>(zrbench::hostNewCalls() - before) / static_cast<double>(state.iterations()));
  uint8_t in[64] = {}, out[64] = {}, frame_in[64] = {}, frame_out[64] = {};
  std::mutex lock;
  auto floor = [&] {
    {
      std::lock_guard<std::mutex> l(lock);
      std::memcpy(in, frame_in, sizeof in);
      std::memcpy(out, frame_out, sizeof out);
    }
    g_work.ready = 0;
    g_work.task_runs = g_work.task_runs + 1;
    benchmark::DoNotOptimize(bench_ready(nullptr));
    benchmark::DoNotOptimize(bench_release(nullptr));
    benchmark::DoNotOptimize(bench_ready(nullptr));
    {
      std::lock_guard<std::mutex> l(lock);
      std::memcpy(frame_out, out, sizeof out);
    }
    bench_program(nullptr);
  };
  zrbench::reportFloor(state, path, floor);
  _cypDeleteDynamicProg(program);
  zr_platform_reset();
}
BENCHMARK(BM_NetworkAndTaskClassCycle);

}  // namespace
