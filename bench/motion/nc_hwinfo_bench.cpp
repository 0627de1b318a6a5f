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
#include "zr/sim/task.h"
#include "zr/task.h"

namespace {


// A drive that identifies itself: product values per ParID, the order text (18 bytes)
// and the motor data block (48 bytes) in 6-byte segments.
struct HwDrive {
  std::vector<uint8_t> block;
  size_t at = 0;
  uint32_t requests = 0;
  static UINT read(void* ctx, zr_drive_node_view*, USINT, UINT par, USINT* data, UINT* len, UDINT* info) {
    auto* d = static_cast<HwDrive*>(ctx);
    ++d->requests;
    *info = 0;
    std::memset(data, 0, 6);
    *len = 4;
    switch (par) {
      case NC_PAR_ORDER_TEXT:
      case NC_PAR_MOTOR_HW_DATA: {
        d->block.assign(par == NC_PAR_ORDER_TEXT ? 18u : 48u, 0);
        const char* text = par == NC_PAR_ORDER_TEXT ? "ORVG.BENCH.0001" : "12345678901AB";
        std::memcpy(d->block.data(), text, std::strlen(text));
        if (par == NC_PAR_MOTOR_HW_DATA) std::memcpy(d->block.data() + 16, "ORV-MOTOR", 9);
        d->at = 0;
        const uint32_t n = static_cast<uint32_t>(d->block.size());
        std::memcpy(data, &n, 4);
        return 0;
      }
      case 1060:
      case 1061:
        for (unsigned i = 0; i < 6 && d->at < d->block.size(); ++i) data[i] = d->block[d->at++];
        *len = 6;
        return 0;
      case NC_PAR_POWER_STAGES: data[0] = 1; *len = 1; return 0;
      case NC_PAR_SLOTS: *len = 1; return 0;
      case NC_PAR_FB_PRODUCT_CODE: data[0] = 0x77; return 0;
      case NC_PAR_FB_SERIAL: data[0] = 9; return 0;
      default: return 0;
    }
  }
  static UINT write(void* ctx, zr_drive_node_view*, USINT, UINT, const USINT*, UINT, UDINT* info) {
    ++static_cast<HwDrive*>(ctx)->requests;
    *info = 0;
    return 0;
  }
};

// The drives' behaviours, made before the list whose nodes take them (one per node).
struct HwDrives {
  std::vector<HwDrive> drive = std::vector<HwDrive>(256);
  std::vector<ZR_DRIVE_BEHAVIOUR> behaviour = std::vector<ZR_DRIVE_BEHAVIOUR>(256);
};

struct Drives : HwDrives, NcBenchDrives {
  explicit Drives(unsigned n) : NcBenchDrives(n, [this](USINT node) { identify(node); }) {
    for (NC_MOD* m = l->first_module; m; m = m->next) nc_boot(m)->drive_id = 5;
    wire_frames();
    zr_task_run_for(10'000);
  }
  void identify(USINT node) {
    behaviour[node] = ZR_DRIVE_BEHAVIOUR{&HwDrive::read, &HwDrive::write, nullptr, &drive[node]};
    zr_drive_set_behaviour(kBus, node, &behaviour[node]);
  }
  // The reading in a task of the idle task's priority; its simulated time in us.
  uint64_t run() {
    struct Job { MC_NC_LIST* l; bool done = false; } job{l};
    RTK_HANDLE t = 0;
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
    requests = d.drive[1].requests;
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
