// Benchmarks of the device-controller library's network-coupling receive channels: five
// channels on time-stamped data points of the broadcast area in interpolation mode 4,
// each with a new stamp every cycle, against the same reading and interpolation written
// by hand over plain arrays (x_floor); and a whole cycle of that axis against a cycle of
// an axis without channels plus that work by hand (x_floor), whose heap and kernel
// allocations per cycle are reported (there are none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "hxr_bench_rig.hpp"
#include "hxr_dig_in.h"
#include "hxr_lifesign.h"
#include "hxr_quickstop.h"
#include "hxr_unsupported.h"
#include "hxr_rx_chan.h"
#include "hxr_start.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace {

constexpr unsigned kChannels = 5;
constexpr uint32_t kPointBytes = 16;  // integer, fraction, time stamp, spare

struct Rig {
  HxrCycParRecord req{}, resp{};
  HxrAcycBuffer acyc[2]{};
  uint8_t to[32]{}, from[40]{};
  uint8_t area[kChannels * kPointBytes]{};
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axis{};
  uint32_t systime = 0;
  std::unique_ptr<HxrInst> inst{new HxrInst};
  bool ok = false;
  explicit Rig(bool channels = true) {
    hxr_bench_if(cfg, ifc, &axis, 1, systime);
    ifc.bcast_size = sizeof area;
    ifc.bcast = area;
    hxr_bench_axis(axis, 1, req, resp, acyc, to, from, 20);
    hxr_inst_init(inst.get());
    if (hxr_start(inst.get(), &cfg, nullptr) != 0) return;
    HxrInst* h = inst.get();
    hxr_select(h, &h->hxr_if_cfg.ifs[0].axes[0]);
    static const uint16_t groups[kChannels] = {593, 594, 595, 904, 905};
    static const uint16_t modes[kChannels] = {602, 603, 604, 906, 907};
    ok = true;
    for (unsigned c = 0; c < kChannels && channels; ++c) {
      write(modes[c], 4, 0);
      write(923, 65, 0);
      write(1183, 1000, 0);
      write(922, 8 * kPointBytes * c, 0);
      write(groups[c], 0, 922);
    }
  }
  void write(uint16_t par_id, uint32_t a, uint32_t b) {
    HxrValue v{};
    v.par_id = par_id;
    v.slot[0] = a;
    v.slot[1] = b;
    HxrInst* h = inst.get();
    h->resp_error_no = 0;
    const HxrParRec* r = &h->parid_tab[par_id];
    r->handler(h, &v);
    if (h->resp_error_no) ok = false;
  }
  // The master's next data points: every channel a new stamp and position.
  void publish(uint32_t k) {
    for (unsigned c = 0; c < kChannels; ++c) {
      const int32_t i = static_cast<int32_t>(k * (100 + c));
      const float f = 0.25f;
      const uint16_t ts = static_cast<uint16_t>(k);
      uint8_t* p = area + kPointBytes * c;
      std::memcpy(p, &i, 4);
      std::memcpy(p + 4, &f, 4);
      std::memcpy(p + 8, &ts, 2);
    }
  }
};

// The same work by hand: per channel the stamp compared, the point read, mode 4's
// acceleration, the advance with the whole part carried, the position stored.
struct HandChannels {
  uint16_t last_ts[kChannels]{};
  int32_t recv_i[kChannels]{}, cur_i[kChannels]{};
  float recv_f[kChannels]{}, cur_f[kChannels]{}, speed[kChannels]{}, acc[kChannels]{};
  int32_t out_i[kChannels]{};
  float out_f[kChannels]{};
  void cycle(const uint8_t* area, float f, float g) {
    for (unsigned c = 0; c < kChannels; ++c) {
      const uint8_t* p = area + kPointBytes * c;
      uint16_t ts;
      std::memcpy(&ts, p + 8, 2);
      if (ts != last_ts[c]) {
        last_ts[c] = ts;
        std::memcpy(&recv_i[c], p, 4);
        std::memcpy(&recv_f[c], p + 4, 4);
        const int32_t di = static_cast<int32_t>(static_cast<uint32_t>(recv_i[c]) - static_cast<uint32_t>(cur_i[c]));
        const float d = static_cast<float>(di) + (recv_f[c] - cur_f[c]);
        acc[c] = f * (d * f - speed[c] * g);
      }
      speed[c] += acc[c];
      const float s = speed[c] + cur_f[c];
      const int32_t whole = static_cast<int32_t>(s);
      cur_i[c] = static_cast<int32_t>(static_cast<uint32_t>(cur_i[c]) + static_cast<uint32_t>(whole));
      cur_f[c] = s - static_cast<float>(whole);
      out_i[c] = cur_i[c];
      out_f[c] = cur_f[c];
    }
  }
};

void BM_ReceiveChannelsMode4(benchmark::State& st) {
  zr_platform_reset();
  Rig r;
  if (!r.ok) return st.SkipWithError("configuration refused");
  HxrInst* h = r.inst.get();
  AxisData* ax = h->glax;
  HandChannels hand;
  uint32_t k = 0;
  auto path = [&] {
    r.publish(++k);
    get_cyclic_data(h, ax);
    benchmark::DoNotOptimize(ax->pv.p903.i);
  };
  auto floor = [&] {
    r.publish(++k);
    hand.cycle(r.area, 1.0f, 1.0f);
    benchmark::DoNotOptimize(hand.out_i[kChannels - 1]);
  };
  for (auto _ : st) path();
  if (!ax->rx[kChannels - 1].active) st.SkipWithError("a channel stopped");
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_ReceiveChannelsMode4);

void BM_CycleWithReceiveChannels(benchmark::State& st) {
  zr_platform_reset();
  Rig r, idle(false);
  if (!r.ok || !idle.ok) return st.SkipWithError("configuration refused");
  uint32_t k = 0, j = 0;
  HandChannels hand;
  auto path = [&] {
    r.publish(++k);
    r.systime += r.cfg.cycle_us;
    hxr_cyclic_inst(r.inst.get());
  };
  // the floor: a cycle of an axis without channels and the channels' work by hand
  auto floor = [&] {
    idle.publish(++j);
    idle.systime += idle.cfg.cycle_us;
    hxr_cyclic_inst(idle.inst.get());
    hand.cycle(idle.area, 1.0f, 1.0f);
    benchmark::DoNotOptimize(hand.out_i[kChannels - 1]);
  };
  zrbench::HeapCounter heap;
  const uint32_t kernel_before = zr_fault_checks("rtk.memory");
  for (auto _ : st) path();
  heap.report(st);
  st.counters["kernel_allocs_per_op"] = benchmark::Counter(
      static_cast<double>(zr_fault_checks("rtk.memory") - kernel_before) / static_cast<double>(st.iterations()));
  if (!r.inst->glax->rx[0].active) st.SkipWithError("a channel stopped");
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_CycleWithReceiveChannels);

}  // namespace

BENCHMARK_MAIN();
