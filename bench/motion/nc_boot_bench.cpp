// The basis initialisation of 64 simulated drives from power-on (operating system running)
// to phase 90: reset, identification, start and waits, all drives served at once. Reports
// the simulated time the run takes ("sim_s") beside its floor ("floor_s": the pauses the
// run makes by its own rules, a one-tick pause per drive before each of the two boot-state
// changes and the 20-tick passes of the four boot-state reads, counted in the same run),
// x_floor = sim_s / floor_s, and the host time per simulated second ("host_per_sim_s").
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include "boot/nc_boot.h"
#include "nc_bench_drives.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/task.h"
#include "zr/task.h"

namespace {

struct BootedDrives : NcBenchDrives {
  explicit BootedDrives(unsigned drives)
      : NcBenchDrives(drives, [](USINT node) { zr_drive_boot_on(kBus, node, nullptr); }) {
    wire_frames();
    zr_task_run_for(50'000);
  }
  // The run in a task of the idle task's priority; its simulated time in us.
  uint64_t run() {
    struct Job { MC_NC_LIST* l; bool done = false; } job{l};
    RTK_HANDLE t = 0;
    const uint64_t t0 = zr_clock_now_us();
    RtkCreateTask("basis", 10, 0x8000, [](void* a) {
      auto* j = static_cast<Job*>(a);
      BasisInitExecute(j->l, 10);
      j->done = true;
    }, &job, &t);
    while (!job.done && zr_clock_now_us() - t0 < 600'000'000) zr_taskclass_step(l->cyc_task_class);
    return zr_clock_now_us() - t0;
  }
  unsigned at_phase_90() const {
    unsigned n = 0;
    for (NC_MOD* m = l->first_module; m; m = m->next) n += m->net_phase == 90;
    return n;
  }
};

void BM_BootDrivesToPhase90(benchmark::State& st) {
  const unsigned n = static_cast<unsigned>(st.range(0));
  double sim_s = 0, host_s = 0;
  unsigned ready = 0;
  for (auto _ : st) {
    BootedDrives d(n);
    const auto h0 = std::chrono::steady_clock::now();
    sim_s = static_cast<double>(d.run()) / 1e6;
    host_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - h0).count();
    ready = d.at_phase_90();
  }
  // the run's own pauses: 1 tick per drive before each of the two boot-state changes,
  // and the first 20-tick pass of each of the four boot-state reads
  const double floor_s = (2.0 * n + 4.0 * 20.0) * 0.01;
  st.counters["sim_s"] = sim_s;
  st.counters["floor_s"] = floor_s;
  st.counters["x_floor"] = sim_s / floor_s;
  st.counters["host_per_sim_s"] = sim_s > 0 ? host_s / sim_s : 0;
  st.counters["at_phase_90"] = ready;
  if (ready != n) st.SkipWithError("not every drive reached phase 90");
}
BENCHMARK(BM_BootDrivesToPhase90)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
