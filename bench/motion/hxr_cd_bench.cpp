// Benchmarks of the device-controller library's cyclic data: per cycle ten values to the
// drive (I4 and R4, each through its ParID's handler) and twelve from the drive (I4, R4,
// UI2, UI1) against the same copies by type written by hand into and out of the same
// variables (x_floor), and against memcpy of the same bytes (x_idle); and a whole cycle
// of that axis with a new frame in every cycle against a cycle of an axis without lists
// plus those copies by hand (x_floor), whose heap allocations per cycle are reported
// (there are none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "hxr_bench_rig.hpp"
#include "hxr_cycdata.h"
#include "hxr_msg.h"
#include "hxr_start.h"
#include "zr/sim/reset.h"

namespace {

constexpr uint32_t kFrame = 64;
constexpr uint16_t kTo[10] = {584, 585, 586, 587, 584, 585, 586, 587, 584, 585};
constexpr uint16_t kFrom[12] = {584, 585, 586, 587, 113, 114, 412, 413, 591, 592, 1069, 584};
constexpr uint32_t kToBytes = 40, kFromBytes = 4 * 9 + 2 + 2 + 1;

struct CdRig {
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axis{};
  HxrCycParRecord req{}, resp{};
  HxrAcycBuffer acyc[2]{};
  uint8_t to[kFrame]{}, from[kFrame]{};
  uint32_t systime = 0;
  std::unique_ptr<HxrInst> inst{new HxrInst};
  bool ok = false;
  explicit CdRig(bool lists = true) {
    hxr_bench_if(cfg, ifc, &axis, 1, systime);
    hxr_bench_axis(axis, 1, req, resp, acyc, to, from, kFrame);
    hxr_inst_init(inst.get());
    if (hxr_start(inst.get(), &cfg, nullptr) != 0) return;
    hxr_select(inst.get(), &inst->hxr_if_cfg.ifs[0].axes[0]);
    ok = true;
    if (!lists) return;
    for (uint8_t k = 0; k < 10; ++k) ok &= write(232, k) && write(207, kTo[k]);
    for (uint8_t k = 0; k < 12; ++k) ok &= write(235, k) && write(236, kFrom[k]);
    ok &= ax()->cd.to_len == kToBytes;
    for (uint32_t k = 0; k < kToBytes; ++k) to[2 + k] = static_cast<uint8_t>(k * 7u);
  }
  AxisData* ax() { return inst->glax; }
  bool write(uint16_t par_id, uint32_t value) {
    HxrValue v{};
    v.par_id = par_id;
    v.slot[0] = value;
    HxrInst* h = inst.get();
    h->resp_error_no = 0;
    h->parid_tab[par_id].handler(h, &v);
    return h->resp_error_no == 0;
  }
};

// The same copies by hand: each value by its type into its variable, and back.
void hand_copies(AxisData* ax, const uint8_t* in, uint8_t* out) {
  HxrParVals& p = ax->pv;
  for (int k = 0; k < 2; ++k, in += 16) {
    std::memcpy(&p.p584, in, 4);
    std::memcpy(&p.p585, in + 4, 4);
    std::memcpy(&p.p586, in + 8, 4);
    std::memcpy(&p.p587, in + 12, 4);
  }
  std::memcpy(&p.p584, in, 4);
  std::memcpy(&p.p585, in + 4, 4);
  std::memcpy(out, &p.p584, 4);
  std::memcpy(out + 4, &p.p585, 4);
  std::memcpy(out + 8, &p.p586, 4);
  std::memcpy(out + 12, &p.p587, 4);
  std::memcpy(out + 16, &p.p113.i, 4);
  std::memcpy(out + 20, &p.p114, 4);
  std::memcpy(out + 24, &p.p412.i, 4);
  std::memcpy(out + 28, &p.p413, 4);
  std::memcpy(out + 32, &p.p591, 2);
  std::memcpy(out + 34, &p.p592, 2);
  std::memcpy(out + 36, &ax->service, 1);
  std::memcpy(out + 37, &p.p584, 4);
}

void BM_CyclicData10To12From(benchmark::State& st) {
  zr_platform_reset();
  CdRig r;
  if (!r.ok) return st.SkipWithError("configuration refused");
  HxrInst* h = r.inst.get();
  AxisData* ax = r.ax();
  uint8_t hand_out[kFrame]{}, copy_in[kFrame]{};
  auto path = [&] {
    msg_cyclic_data_todrv(h, ax, r.to + 2);
    msg_cyclic_data_frdrv(h, ax, r.from + 2);
    benchmark::DoNotOptimize(r.from[kFromBytes]);
  };
  auto floor = [&] {
    hand_copies(ax, r.to + 2, hand_out);
    benchmark::DoNotOptimize(hand_out[kFromBytes]);
  };
  auto idle = [&] {
    std::memcpy(copy_in, r.to + 2, kToBytes);
    benchmark::ClobberMemory();
    std::memcpy(hand_out, copy_in, kFromBytes);
    benchmark::DoNotOptimize(hand_out[kFromBytes]);
  };
  for (auto _ : st) path();
  path();
  floor();
  if (std::memcmp(hand_out, r.from + 2, kFromBytes) != 0) st.SkipWithError("the hand copies differ");
  zrbench::reportFloor(st, path, floor);
  st.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_CyclicData10To12From);

void BM_CycleWithCyclicData(benchmark::State& st) {
  zr_platform_reset();
  CdRig r, idle(false);
  if (!r.ok || !idle.ok) return st.SkipWithError("configuration refused");
  uint8_t hand_out[kFrame]{};
  auto path = [&] {
    ++r.to[0];
    r.systime += r.cfg.cycle_us;
    hxr_cyclic_inst(r.inst.get());
  };
  // the floor: a cycle of an axis without lists and the copies by hand
  auto floor = [&] {
    ++idle.to[0];
    idle.systime += idle.cfg.cycle_us;
    hxr_cyclic_inst(idle.inst.get());
    hand_copies(idle.ax(), r.to + 2, hand_out);
    benchmark::DoNotOptimize(hand_out[kFromBytes]);
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  if (r.from[0] != r.to[0]) st.SkipWithError("the frame was not answered");
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_CycleWithCyclicData);

}  // namespace
