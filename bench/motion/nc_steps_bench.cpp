// The command steps over one simulated drive in the manager's cycle: one movement from
// its action to its end (the manager cycles it takes and the host time per cycle), and a
// global init of a real axis at drive latency 1 (the cycles it takes against the ParIDs
// it sends, "x_cycles_per_par": its count of cycles against the parameter requests it
// needs); the platform heap calls per command (goal: none). Neither reports an x_floor:
// the steps written plainly are the manager's cycles themselves; "x_idle" is each
// command's host time against as many idle cycles of the cyclic task (what the steps add
// to the cycles they run in).
#include <benchmark/benchmark.h>
#include <cstring>
#include "../../tests/motion/nc_manager/cyc/nc_cyclic_fixture.hpp"
#include "cmd/nc_action.h"
#include "cmd/nc_cmd_steps.h"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "zr/sim/drive_motion.h"

namespace {

struct Steps : NcCyclicFixture {
  Steps() {
    build_cyclic(3);
    *nc_mod_initialised(m) = 1;
    m->net_err_to_objects = 1;
    ZR_DRIVE_MOTION_CFG cfg{2, 2, 1};
    zr_drive_motion_on(kBus, kNode, &cfg);
    nc_step_entries.command_execute = command_execute;
    nc_step_entries.hprio_command_execute = hprio_command_execute;
    zr_drive_set_latency(kBus, kNode, 0, 1);
    cycle();
  }
  ~Steps() {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_platform_reset();
  }
  uint8_t* axb() { return reinterpret_cast<uint8_t*>(ax); }
  bool busy() const { return (ax_ele->cmd_pending & 1u) || (ax_ele->hp_pending & 1u); }
  // Issues the action and cycles until its command ended; the cycles it took.
  unsigned command(uint16_t subject, uint16_t action) {
    if (ncaction_hw(ax_ele, subject, action) != 0) return 0;
    unsigned n = 0;
    while (busy() && n < 2000) {
      cycle();
      ++n;
    }
    return n;
  }
  // The drive comes to rest and the channel's masks clear.
  void settle() {
    for (int i = 0; i < 6; ++i) cycle();
  }
};

void BM_MoveFromActionToItsEnd(benchmark::State& st) {
  Steps s;
  unsigned cycles = 0;
  zrbench::HeapCounter heap;
  for (auto _ : st) {
    cycles = s.command(132, 260);
    st.PauseTiming();
    s.settle();
    st.ResumeTiming();
  }
  heap.report(st);
  if (cycles == 0) st.SkipWithError("the movement was refused");
  st.counters["cycles"] = cycles;
  auto path = [&] {
    s.command(132, 260);
    s.settle();
  };
  auto floor = [&] {
    for (unsigned i = 0; i < cycles + 6; ++i) s.cycle();
  };
  const double t = zrbench::timeCalls(path, 50) / 50;
  st.counters["us_per_cycle"] = t / (cycles + 6) * 1e6;
  st.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, floor));
}
BENCHMARK(BM_MoveFromActionToItsEnd);

void BM_GlobalInitOfARealAxis(benchmark::State& st) {
  Steps s;
  unsigned cycles = 0;
  UDINT pars = 0;
  zrbench::HeapCounter heap;
  for (auto _ : st) {
    zr_drive_log_clear(NcDriveFixture::kBus, NcDriveFixture::kNode);
    cycles = s.command(4, 512);
    pars = zr_drive_log_count(NcDriveFixture::kBus, NcDriveFixture::kNode);
  }
  heap.report(st);
  if (s.axb()[AX_ALL_INIT] != 1) st.SkipWithError("the groups were not all accepted");
  st.counters["cycles"] = cycles;
  st.counters["pars"] = static_cast<double>(pars);
  st.counters["x_cycles_per_par"] = static_cast<double>(cycles) / static_cast<double>(pars);
  auto path = [&] { s.command(4, 512); };
  auto floor = [&] {
    for (unsigned i = 0; i < cycles; ++i) s.cycle();
  };
  st.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, floor));
}
BENCHMARK(BM_GlobalInitOfARealAxis)->Iterations(30);

}  // namespace
