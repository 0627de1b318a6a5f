// Benchmarks of the drive function blocks of the device-controller library, each with
// its floor: the cyclic function list of ten blocks (ARITH in four modes, LOGIC, BIT,
// MINMAX, MUX, VARITH, EVWR) against the same arithmetic written by hand over plain
// variables (checked to give the blocks' results); a whole cycle of an axis with those
// blocks against a cycle of an axis without blocks plus that hand-written work
// (x_floor), its heap allocations per cycle (none) and its ratio to an idle cycle
// (x_idle); the fast sine and cosine against the
// C library's sincosf on the same angles, with the largest error on a dense grid of the
// callers' domain [-3217, 3217] as the counter max_error.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "hxr_bench_rig.hpp"
#include "hxr_cycsys.h"
#include "hxr_msg.h"
#include "hxr_sincos.h"
#include "hxr_start.h"
#include "zr/sim/reset.h"

namespace {

struct FbRig {
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axis{};
  HxrCycParRecord req{}, resp{};
  HxrAcycBuffer acyc[2]{};
  uint8_t to[32]{}, from[40]{};
  uint32_t systime = 0;
  std::unique_ptr<HxrInst> inst{new HxrInst};
  bool ok = false;
  FbRig() {
    hxr_bench_if(cfg, ifc, &axis, 1, systime);
    hxr_bench_axis(axis, 1, req, resp, acyc, to, from, 20);
    hxr_inst_init(inst.get());
    ok = hxr_start(inst.get(), &cfg, nullptr) == 0;
  }
  AxisData* ax() { return &inst->hxr_if_cfg.ifs[0].data[0]; }
  // One write request answered at once; true when accepted.
  template <class T> bool wr(uint16_t par_id, T value) {
    return hxr_bench_write(inst.get(), ax()->hxr, req, resp, par_id, value);
  }
  void cycle() {
    systime += cfg.cycle_us;
    hxr_cyclic_inst(inst.get());
  }
};

// The ten blocks over VAR 0 (I4 4096..4120, R4 4128..4136); false when a write failed.
bool ten_blocks(FbRig& r) {
  bool ok = r.wr<uint16_t>(777, 4096);
  for (int k = 0; k < 4; ++k) ok &= r.wr<int32_t>(static_cast<uint16_t>(4096 + 8 * k), 100 * (k + 1));
  ok &= r.wr<float>(4128, 0.25f) && r.wr<float>(4136, -1.5f);
  const uint16_t arith_modes[4] = {1, 2, 3, 5};
  for (uint16_t k = 0; k < 4; ++k) {  // ARITH 0..3
    ok &= r.wr<uint16_t>(777, static_cast<uint16_t>(3584 + k));
    ok &= r.wr<uint16_t>(static_cast<uint16_t>(3592 + k), 4096) && r.wr<uint16_t>(static_cast<uint16_t>(3600 + k), 4128);
    ok &= r.wr<uint16_t>(static_cast<uint16_t>(3584 + k), arith_modes[k]);
  }
  ok &= r.wr<uint16_t>(777, 3072) && r.wr<uint16_t>(3080, 4096) && r.wr<uint16_t>(3088, 4104) &&
        r.wr<uint16_t>(3072, 0x8888);
  ok &= r.wr<uint16_t>(777, 12800) && r.wr<uint16_t>(12936, 4096) && r.wr<uint16_t>(12944, 4104) &&
        r.wr<uint32_t>(12808, 0xFF) && r.wr<uint32_t>(12816, 0xFF) && r.wr<uint32_t>(12880, 8) &&
        r.wr<uint16_t>(12800, 4);
  ok &= r.wr<uint16_t>(777, 12288) && r.wr<uint16_t>(12312, 4096) && r.wr<uint16_t>(12320, 4104) &&
        r.wr<uint16_t>(12328, 4112) && r.wr<uint16_t>(12288, 2);
  ok &= r.wr<uint16_t>(777, 11264) && r.wr<uint16_t>(11272, 3096) && r.wr<uint16_t>(11280, 1) &&
        r.wr<uint16_t>(11320, 3608) && r.wr<uint16_t>(11328, 4120) && r.wr<uint16_t>(11264, 1);
  ok &= r.wr<uint16_t>(777, 9216) && r.wr<uint16_t>(9224, 2) && r.wr<uint16_t>(9232, 4128) &&
        r.wr<uint16_t>(9240, 4136) && r.wr<uint16_t>(9272, 4136) && r.wr<uint16_t>(9280, 4128) &&
        r.wr<uint16_t>(9216, 3);
  // EVWR: the BIT result into VAR's Variable2 R4 in every cycle the LOGIC result is 1
  ok &= r.wr<uint16_t>(777, 4608) && r.wr<uint16_t>(4608, 3096) && r.wr<uint16_t>(4616, 13016) &&
        r.wr<uint16_t>(4632, 4144) && r.wr<uint16_t>(4640, 2);
  return ok;
}

// The same work by hand: the values, their pairs and the results in plain variables.
struct Hand {
  volatile int32_t v[4] = {100, 200, 300, 400};
  volatile float f[2] = {0.25f, -1.5f};
  int32_t ai[4] = {};
  float af[4] = {}, ar[4] = {};
  uint32_t logic = 0, bit = 0;
  int32_t mm = 0, mux_i = 0;
  float mux_f = 0, dot = 0, written = 0;
  void run() {
    const int32_t i1 = v[0];
    const float f2 = f[0];
    for (int k = 0; k < 3; ++k) {
      const int32_t i = k == 0 ? i1 : k == 1 ? i1 : 0;
      const float fs = k == 0 ? f2 : k == 1 ? -f2 : static_cast<float>(i1) * f2;
      const int32_t w = static_cast<int32_t>(fs);
      ai[k] = i + w;
      af[k] = fs - static_cast<float>(w);
      ar[k] = static_cast<float>(i) + fs;
    }
    float d = f2;
    if (d < 1.1920929e-7f && d > -1.1920929e-7f) d = d < 0 ? -1.1920929e-7f : 1.1920929e-7f;
    ar[3] = static_cast<float>(i1) / d;
    const unsigned idx = (v[0] != 0) | (v[1] != 0) << 1;
    logic = 0x8888u >> idx & 1u;
    bit = (static_cast<uint32_t>(v[0]) & 0xFFu) | (static_cast<uint32_t>(v[1]) & 0xFFu) << 8;
    mm = v[0];
    if (v[1] > mm) mm = v[1];
    if (v[2] > mm) mm = v[2];
    if (logic) mux_i = v[3], mux_f = 0;
    else mux_i = ai[0], mux_f = af[0];
    dot = f[0] * f[1] + f[1] * f[0];
    if (logic == 1u) written = static_cast<float>(static_cast<int32_t>(bit));
    benchmark::DoNotOptimize(this);
  }
};

// The blocks' results as the hand-written work has them, so that both do the same work.
bool results_agree(FbRig& r, const Hand& hand) {
  AxisData* ax = r.ax();
  auto slot = [&](unsigned type, unsigned index, unsigned instance = 0) {
    return static_cast<const uint32_t*>(ax->fb_inst[type * HXR_FB_INSTANCES + instance])[index];
  };
  auto r4 = [&](unsigned type, unsigned index, unsigned instance = 0) {
    const uint32_t v = slot(type, index, instance);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  };
  bool ok = true;
  for (unsigned k = 0; k < 3; ++k)
    ok &= static_cast<int32_t>(slot(7, 3, k)) == hand.ai[k] && r4(7, 4, k) == hand.af[k] && r4(7, 5, k) == hand.ar[k];
  ok &= r4(7, 5, 3) == hand.ar[3];
  ok &= slot(6, 3) == hand.logic && slot(25, 27) == hand.bit && static_cast<int32_t>(slot(24, 1)) == hand.mm;
  ok &= static_cast<int32_t>(slot(22, 3)) == hand.mux_i && r4(22, 4) == hand.mux_f && r4(18, 12) == hand.dot;
  ok &= r4(8, 6) == hand.written;
  return ok;
}

void BM_FbListTenBlocks(benchmark::State& st) {
  zr_platform_reset();
  FbRig r;
  if (!r.ok || !ten_blocks(r)) return st.SkipWithError("configuration failed");
  HxrInst* h = r.inst.get();
  AxisData* ax = r.ax();
  hxr_select(h, ax->hxr);
  Hand hand;
  auto path = [&] {
    hxr_cycsys_run(h, ax);
    benchmark::ClobberMemory();
  };
  auto floor = [&] { hand.run(); };
  for (auto _ : st) path();
  floor();
  if (!results_agree(r, hand)) st.SkipWithError("the hand-written work differs");
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_FbListTenBlocks);

void BM_FbCycleTenBlocks(benchmark::State& st) {
  zr_platform_reset();
  FbRig r, idle;
  if (!r.ok || !idle.ok || !ten_blocks(r)) return st.SkipWithError("configuration failed");
  Hand hand;
  auto path = [&] { r.cycle(); };
  auto idle_cycle = [&] { idle.cycle(); };
  // the floor: a cycle of an axis without blocks and the blocks' work written by hand
  auto floor = [&] {
    idle.cycle();
    hand.run();
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
  st.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle_cycle));
}
BENCHMARK(BM_FbCycleTenBlocks);

std::vector<float> angles() {
  std::vector<float> a(4096);
  uint32_t s = 12345;
  for (float& x : a) {
    s = s * 1664525u + 1013904223u;
    x = (static_cast<float>(s >> 8) / 16777216.0f * 2.0f - 1.0f) * 3217.0f;
  }
  return a;
}

void BM_SinCosFast(benchmark::State& st) {
  const std::vector<float> a = angles();
  float acc = 0;
  auto path = [&] {
    for (float x : a) {
      float s, c;
      sincos_fast(x, &s, &c);
      acc += s + c;
    }
    benchmark::DoNotOptimize(acc);
  };
  auto floor = [&] {  // the C library on the same angles
    for (float x : a) {
      float s, c;
      sincosf(x, &s, &c);
      acc += s + c;
    }
    benchmark::DoNotOptimize(acc);
  };
  for (auto _ : st) path();
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(a.size()));
  zrbench::reportFloor(st, path, floor);
  double worst = 0;
  for (double x = -3217.0; x <= 3217.0; x += 1e-4) {
    const float xf = static_cast<float>(x);
    float s, c;
    sincos_fast(xf, &s, &c);
    worst = std::max(worst, std::fabs(s - std::sin(static_cast<double>(xf))));
    worst = std::max(worst, std::fabs(c - std::cos(static_cast<double>(xf))));
  }
  st.counters["max_error"] = benchmark::Counter(worst);
}
BENCHMARK(BM_SinCosFast);

}  // namespace
