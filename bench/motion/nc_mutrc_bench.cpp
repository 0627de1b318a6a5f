// The multi-axis trace's upload of 100 channels (ten drive trace objects of ten channels
// on four simulated drives, 1,000 rows each) into an NC data module, in simulated time,
// against its floor measured in the same run: the number of segments the upload reads
// times the round trip of one acyclic request to the same drive (each answered two
// milliseconds after it left). Reports "sim_ms", "floor_ms", x_floor = sim_ms / floor_ms
// (1 when nothing but the segments' round trips costs time), the segments, the host
// time per segment, and the round trip of one request ("round_trip_us") beside the
// drive's answer latency ("drive_latency_us"): a zero sleep of the polling manager
// resumes when the drive's answer is due, so the two differ by at most a task cycle.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include "nc_bench_drives.hpp"
#include "net/nc_net.h"
#include "startup/nc_startup.h"
#include "trace/nc_mutrc.h"
#include "zr/plk.h"
#include "zr/rtk.h"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_trace.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/task.h"
#include "zr/task.h"

namespace {

constexpr unsigned kDrives = 4, kObjects = 10, kPerObject = 10, kRows = 1000;
constexpr UDINT kAnswerUs = 2000;

struct Upload : NcBenchDrives {
  MUTRC_DATA* d = nullptr;
  uint32_t block_len = 0;

  Upload() : NcBenchDrives(kDrives, [](USINT node) {
    zr_drive_set_latency(kBus, node, kAnswerUs, 0);
    zr_drive_trace_on(kBus, node, nullptr);
  }) {
    InitZrFunct(&l->zr_funct);
    nc_read_ncda_fun(l);
    d = static_cast<MUTRC_DATA*>(l->multi_trace_data);
    std::vector<ZR_DRIVE_TRACE_DATUM> data;
    for (unsigned k = 0; k < kPerObject; ++k) data.push_back({static_cast<UINT>(100 + k), 8});
    std::vector<uint8_t> block(ZR_TRACE_BLOCK_HEADER + kRows * kPerObject * 4);
    block_len = zr_drive_trace_make_block(data.data(), kPerObject, kRows, 0.001f, 0, 0, block.data(),
                                          static_cast<UDINT>(block.size()));
    unsigned object = 0;
    for (NC_MOD* m = l->first_module; m; m = m->next)
      for (unsigned ch = 0; ch < NC_AXIS_CHANNELS && object < kObjects; ++ch, ++object) {
        m->channel[ch].present = 1;
        zr_drive_trace_set_block(kBus, static_cast<USINT>(m->node), static_cast<USINT>(ch), block.data(), block_len);
        for (unsigned k = 0; k < kPerObject; ++k) {
          d->cfg.channel[object * kPerObject + k].NcObject = m->first_ele[ch].data;
          d->cfg.channel[object * kPerObject + k].ParID = static_cast<uint16_t>(100 + k);
        }
      }
    d->cfg.kind = MUTRC_KIND_DATMOD;
    std::strcpy(d->cfg.name, "MTRCBENCH");
    zr_task_run_for(10'000);
  }
  // fn in a task of the idle task's priority; its simulated time in us.
  template <class F> uint64_t in_idle(F fn) {
    struct Job { F fn; bool done = false; } job{fn};
    RTK_HANDLE t = 0;
    const uint64_t t0 = zr_clock_now_us();
    RtkCreateTask("bench", 10, 0x8000, [](void* a) {
      auto* j = static_cast<Job*>(a);
      j->fn();
      j->done = true;
    }, &job, &t);
    while (!job.done && zr_clock_now_us() - t0 < 600'000'000) zr_taskclass_step(l->cyc_task_class);
    return zr_clock_now_us() - t0;
  }
};

void BM_MutrcUpload100Channels(benchmark::State& st) {
  double sim_ms = 0, floor_ms = 0, host_s = 0, trip_us = 0;
  uint32_t segments = 0;
  bool ok = true;
  for (auto _ : st) {
    Upload u;
    NC_MOD* m = u.l->first_module;
    ErrorRecord err{};
    uint64_t rtt = 0;  // timed within the task: the steps around it count whole task cycles
    u.in_idle([&] {
      const uint64_t t0 = zr_clock_now_us();
      acyc_requ_wait_resp(m, &err, 129, 0, 0, 6, NC_OBJ_MODULE, 0, 3);
      rtt = zr_clock_now_us() - t0;
    });
    segments = kObjects * ((u.block_len + MUTRC_SEGMENT - 1) / MUTRC_SEGMENT);
    trip_us = static_cast<double>(rtt);
    floor_ms = trip_us * segments / 1e3;
    const auto h0 = std::chrono::steady_clock::now();
    sim_ms = static_cast<double>(u.in_idle([&] { rzt_cmd_mutrc_upload(u.l, u.d, 1); })) / 1e3;
    host_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - h0).count();
    ok = err.Number == 0 && u.d->cfg.done == 1 && u.d->entries == kObjects;
  }
  st.counters["sim_ms"] = sim_ms;
  st.counters["floor_ms"] = floor_ms;
  st.counters["x_floor"] = floor_ms > 0 ? sim_ms / floor_ms : 0;
  st.counters["segments"] = segments;
  st.counters["round_trip_us"] = trip_us;
  st.counters["drive_latency_us"] = kAnswerUs;
  st.counters["host_us_per_segment"] = segments ? host_s * 1e6 / segments : 0;
  if (!ok) st.SkipWithError("the upload did not complete");
}
BENCHMARK(BM_MutrcUpload100Channels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
