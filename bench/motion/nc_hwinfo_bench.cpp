// The drive hardware information of the basis initialisation (OrvHwInfo_AllNcMod) for 64
// simulated drives against its floor, the same reading of one drive, in the same run:
// each drive a power stage and its motor on one channel, an order text and a motor data
// block read in segments over the drive's cyclic parameter channel. Reports the simulated
// time of each ("sim_ms", "floor_ms"), x_floor = sim_ms / floor_ms (1 when the drives are
// read wholly side by side, 64 when one after the other), the requests per drive and the
// host time per drive.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include "boot/nc_boot.h"
#include "boot/nc_hwinfo.h"
#include "nc_bench_drives.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/drive_hwinfo.h"
#include "zr/sim/task.h"
#include "zr/task.h"

namespace {


struct Drives : NcBenchDrives {
  explicit Drives(unsigned n) : NcBenchDrives(n, [this](USINT node) { identify(node); }) {
    for (NC_MOD* m = l->first_module; m; m = m->next) nc_boot(m)->drive_id = 5;
    wire_frames();
    zr_task_run_for(10'000);
  }
  // A drive that identifies itself (the boot personality's hardware information): one
  // power stage, no slot, its product values, the order text and the motor data block.
  void identify(USINT node) {
    zr_drive_boot_on(kBus, node, nullptr);
    const struct { UINT par; UDINT value; } values[] = {{NC_PAR_FB_PRODUCT_TYPE, 0}, {NC_PAR_POWER_STAGES, 1},
                                                       {NC_PAR_SLOTS, 0}, {NC_PAR_FB_END_DATE, 0},
                                                       {NC_PAR_FB_PRODUCT_CODE, 0x77}, {NC_PAR_FB_SERIAL, 9},
                                                       {NC_PAR_FB_HW_REV, 0}};
    for (const auto& v : values) zr_drive_hw_value(kBus, node, 0, v.par, v.value);
    zr_drive_hw_order(kBus, node, 0, "ORVG.BENCH.0001");
    zr_drive_hw_motor(kBus, node, 0, "12345678901AB", "ORV-MOTOR");
  }
  // The reading in a task of the idle task's priority; its simulated time in us.
  uint64_t run() {
    struct Job { MC_NC_LIST* l; bool done = false; } job{l};
    RTK_HANDLE t = 0;
    zr_drive_log_clear(kBus, 1);  // the reading's requests of the first drive counted
    const uint64_t t0 = zr_clock_now_us();
    RtkCreateTask("hwinfo", 10, 0x8000, [](void* a) {
      auto* j = static_cast<Job*>(a);
      OrvHwInfo_AllNcMod(j->l);
      j->done = true;
    }, &job, &t);
    while (!job.done && zr_clock_now_us() - t0 < 600'000'000) zr_taskclass_step(l->cyc_task_class);
    return zr_clock_now_us() - t0;
  }
  // Drives whose order text and motor were read.
  unsigned complete() const {
    unsigned k = 0;
    for (NC_MOD* m = l->first_module; m; m = m->next)
      k += std::strcmp(nc_drive_info(m)->order, "ORVG.BENCH.0001") == 0 &&
           std::strcmp(nc_drive_info(m)->motor[0].revision, "AB") == 0;
    return k;
  }
};

void BM_HwInfoAllDrives(benchmark::State& st) {
  const unsigned n = static_cast<unsigned>(st.range(0));
  double sim_ms = 0, floor_ms = 0, host_s = 0;
  unsigned complete = 0;
  uint32_t requests = 0;
  for (auto _ : st) {
    {
      Drives one(1);
      floor_ms = static_cast<double>(one.run()) / 1e3;
      if (one.complete() != 1) st.SkipWithError("the single drive was not read");
    }
    Drives d(n);
    const auto h0 = std::chrono::steady_clock::now();
    sim_ms = static_cast<double>(d.run()) / 1e3;
    host_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - h0).count();
    complete = d.complete();
    requests = zr_drive_log_count(Drives::kBus, 1);
  }
  st.counters["sim_ms"] = sim_ms;
  st.counters["floor_ms"] = floor_ms;
  st.counters["x_floor"] = floor_ms > 0 ? sim_ms / floor_ms : 0;
  st.counters["requests_per_drive"] = requests;
  st.counters["host_us_per_drive"] = host_s * 1e6 / n;
  if (complete != n) st.SkipWithError("not every drive was read");
}
BENCHMARK(BM_HwInfoAllDrives)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
