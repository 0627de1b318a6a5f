// The download of a 512 KB operating system (2,081 segments of 252 bytes) to 1, 8 and 32
// simulated drives in their boot loader, over each drive's acyclic channel and with the
// full segments by broadcast, at a 400 us network cycle (a drive answers two cycles after a
// request). Reports the simulated time of the
// data phase ("sim_s": the block write's start, every segment, the burn command) and of
// the whole transfer ("total_s", with the burn, the reset and the read-back), the frames
// the manager sent, and the floor measured in the same run ("floor_s"): without broadcast
// segments x the round trip of one acyclic request (every drive has an acyclic channel of
// its own, so the drives' downloads run side by side and the floor is one drive's chain
// of requests whatever the number of drives), with broadcast segments x two network
// cycles; x_floor = sim_s / floor_s. "round_trip_us" (one acyclic request) stands beside
// the drive's answer latency "drive_latency_us": the manager's zero sleeps resume when
// the answer is due.
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "boot/nc_sysmod.h"
#include "config/nc_config.h"
#include "nc_bench_drives.hpp"
#include "nc_sysmod_image.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/task.h"
#include "zr/symbols.h"
#include "zr/task.h"

namespace {

constexpr uint32_t kOsBytes = 512u * 1024u;
constexpr uint32_t kSegments = (kOsBytes + NC_SYSMOD_SEGMENT - 1) / NC_SYSMOD_SEGMENT;  // 2,081
constexpr UDINT kCycleUs = 400;
constexpr UDINT kAnswerUs = 2 * kCycleUs;  // a drive answers an acyclic request two cycles later

struct DownloadDrives : NcBenchDrives {
  DownloadDrives(unsigned n, bool broadcast)
      : NcBenchDrives(n, [](USINT node) {
          ZR_DRIVE_BOOT_CFG c;
          zr_drive_boot_defaults(&c);
          c.boot_state = NC_BOOT_LOADER;
          c.burn_us = 100'000;
          zr_drive_boot_on(kBus, node, &c);
          zr_drive_set_latency(kBus, node, kAnswerUs, 0);
        }) {
    zr_taskclass_configure(l->cyc_task_class, kCycleUs, 0);
    // a task of the manager's class woken every cycle, as the manager's cyclic task is:
    // the download's zero sleeps give way to it and resume within the cycle
    RtkCreateTask("cyclic", 255 - l->cyc_task_class, 0x4000, [](void*) {
      for (;;) {
        UDINT ev = 0;
        RtkWaitTaskEvents(1, RTK_WAIT_FOREVER, &ev);
      }
    }, nullptr, &cyclic_);
    UINT prio = 0;
    SubscribeTaskclassZrEvent(l->cyc_task_class, 1, cyclic_, 0, &prio);
    nc_zr_funct_find_module_functions(&l->zr_funct);
    UDINT a = 0;
    SystemGotSearch("_siosGetTimeUsec", &a, nullptr, 0);
    l->zr_funct.pSiosGetTimeUsec = reinterpret_cast<void*>(static_cast<uintptr_t>(a));
    l->trace_opt[0] = broadcast;
    nc_boot_list(l)->reset_after_dl = 1;
    uint8_t params[24] = {};
    std::memcpy(params + 4, &kCycleUs, 4);
    zr_plk_set_action(zr_plk_ident(kBus, 0), PL_ACT_GET_IF_PARAMETERS, 0, params, sizeof params);
    zr_plk_set_broadcast_busy(kBus, kCycleUs);
    uint32_t bh = 0;
    plAcycOpen("PL1/255/253", 1, &bh);
    for (NC_MOD* m = l->first_module; m; m = m->next) {
      NC_BOOT_MOD* b = nc_boot(m);
      nc_acyc(m)->bcast_handle = bh;
      b->drive_id = 4;
      b->hw_version = 1;
      b->os.length = 0x40000;
      b->os.version = 0x5092;
      b->os.state = b->bsl.state = NC_SYSMOD_VALID;
      b->bsl.version = 0x5092;
      m->boot_state = NC_BOOT_LOADER;
      m->net_phase_above0 = 10;
    }
    zrtest::SysMod os;
    os.version = 0x5093;
    os.par_id = NC_PAR_MOD_SYS;
    os.length = kOsBytes;
    zrtest::install_sysmod("orv10sys", zrtest::sysmod_image(os));
  }

  // Runs fn in a task of the idle task's priority, the manager's task class stepped
  // meanwhile; the simulated time it took in us.
  uint64_t in_task(std::function<void()> fn) {
    struct Job { std::function<void()> fn; bool done = false; } job{std::move(fn)};
    RTK_HANDLE t = 0;
    const uint64_t t0 = zr_clock_now_us();
    RtkCreateTask("download", 10, 0x8000, [](void* p) {
      auto* j = static_cast<Job*>(p);
      j->fn();
      j->done = true;
    }, &job, &t);
    while (!job.done && zr_clock_now_us() - t0 < 3'600'000'000ull) zr_taskclass_step(l->cyc_task_class);
    return zr_clock_now_us() - t0;
  }

  // The round trip of one acyclic request (a read of the boot state), averaged.
  double round_trip_us() {
    constexpr int kTrips = 20;
    NC_MOD* m = l->first_module;
    uint64_t us = 0;  // timed within the task: the steps around it count whole task cycles
    in_task([&] {
      const uint64_t t0 = zr_clock_now_us();
      for (int i = 0; i < kTrips; ++i) {
        ErrorRecord e{};
        uint8_t v[2];
        nc_boot_read_boot_state(m, &e, v);
      }
      us = zr_clock_now_us() - t0;
    });
    return static_cast<double>(us) / kTrips;
  }

  // The transfer's steps; the data phase (transfer_ncsysmod_orv) timed apart.
  void download(uint64_t* data_us) {
    NC_SYSMOD_LIST* x = nc_sysmod_list(l);
    NC_MOD_PROPS p{};
    get_ncmod_properties_by_name(&l->zr_funct, "orv10sys", &p);
    l->zr_funct.pMoAttach(p.handle);
    clear_ncsysmod_struct(l);
    x->reader = NC_SYSMOD_READER{l->zr_funct.pMoReadS, p.handle, nullptr, kOsBytes};
    x->kind = 2;
    x->reset_after_dl = 1;
    x->broadcast = l->trace_opt[0];
    init_ncsysmod(l, "orv10sys", 2);
    transfer_ncsysmod_init(l);
    for (unsigned i = 0; i < x->count; ++i) transfer_ncsysmod_orv_init(l, &x->desc[i]);
    transfer_ncsysmod_sw_reset(l, 1, NC_ERR_DL_RESET_BEFORE);
    transfer_ncsysmod_set_net_phase(l);
    const uint64_t t0 = zr_clock_now_us();
    for (unsigned i = 0; i < x->count; ++i) transfer_ncsysmod_orv(l, &x->desc[i]);
    *data_us = zr_clock_now_us() - t0;
    transfer_ncsysmod_wait_burn_complete(l);
    transfer_ncsysmod_test_sw_reset_config(l);
    transfer_ncsysmod_sw_reset(l, 0, NC_ERR_DL_RESET_AFTER);
    for (unsigned i = 0; i < x->count; ++i) transfer_ncsysmod_orv_test(l, &x->desc[i]);
    transfer_ncsysmod_error_handling(l, "orv10sys");
    l->zr_funct.pMoDetach(p.handle);
    clear_ncsysmod_struct(l);
  }

  RTK_HANDLE cyclic_ = 0;

  unsigned downloaded() const {
    unsigned k = 0;
    for (NC_MOD* m = l->first_module; m; m = m->next) k += nc_boot(m)->os.version == 0x5093 && !nc_boot(m)->dl.err.Number;
    return k;
  }
  // Requests the manager sent with segments: over each drive's channel and broadcast.
  double frames() const {
    const UDINT bc = zr_plk_frame_count(kBus, ZR_PLK_BROADCAST);
    double own = 0;
    for (NC_MOD* m = l->first_module; m; m = m->next) {
      ZR_DRIVE_DOWNLOAD d{};
      zr_drive_boot_download(kBus, static_cast<USINT>(m->node), &d, nullptr, 0);
      own += static_cast<double>(d.segments) - bc;
    }
    return own + bc;
  }
};

void BM_DownloadOperatingSystem(benchmark::State& st) {
  const unsigned n = static_cast<unsigned>(st.range(0));
  const bool broadcast = st.range(1) != 0;
  double sim_s = 0, total_s = 0, floor_s = 0, frames = 0, trip_us = 0;
  unsigned done = 0;
  for (auto _ : st) {
    DownloadDrives d(n, broadcast);
    trip_us = d.round_trip_us();
    uint64_t data_us = 0;
    total_s = static_cast<double>(d.in_task([&] { d.download(&data_us); })) / 1e6;
    sim_s = static_cast<double>(data_us) / 1e6;
    frames = d.frames();
    done = d.downloaded();
  }
  floor_s = broadcast ? kSegments * 2.0 * kCycleUs / 1e6 : static_cast<double>(kSegments) * trip_us / 1e6;
  st.counters["sim_s"] = sim_s;
  st.counters["total_s"] = total_s;
  st.counters["floor_s"] = floor_s;
  st.counters["x_floor"] = floor_s > 0 ? sim_s / floor_s : 0;
  st.counters["frames"] = frames;
  st.counters["round_trip_us"] = trip_us;
  st.counters["drive_latency_us"] = kAnswerUs;
  st.counters["drives_done"] = done;
  if (done != n) st.SkipWithError("not every drive took the operating system");
}
BENCHMARK(BM_DownloadOperatingSystem)
    ->ArgsProduct({{1, 8, 32}, {0, 1}})
    ->ArgNames({"drives", "broadcast"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
