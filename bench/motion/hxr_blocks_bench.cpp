// Benchmarks of the comparator, counter, delay, FIFO, interpolation, PID, filter, master
// position generator, cam switch and position latch blocks of the device-controller library: each
// block's cyclic function on a started instance against the same computation written by
// hand over plain variables (x_floor); FILTER mode 5 recomputes its notch with the fast
// sine and cosine, its floor the same with the C library's sinf and cosf; CAMCON's
// bisection over 130 points against std::upper_bound; a whole cycle of an axis with all
// of them, its heap allocations per cycle (none: the FIFO's buffer and the cam records
// come at configuration), its ratio to an idle cycle (x_idle) and its x_floor against
// all the hand-written computations together. The drive trace's sampling of ten values
// of different widths per cycle into its ring (no allocation: its buffer comes at start)
// against the same copies by type written by hand (x_floor) and a memcpy of ten words
// (x_idle).
#include <benchmark/benchmark.h>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "hxr_bench_rig.hpp"
#include "hxr_fb_camcon.h"
#include "hxr_fb_latch.h"
#include "hxr_fb_mpgen.h"
#include "hxr_fb_pid.h"
#include "hxr_fb_timing.h"
#include "hxr_msg.h"
#include "hxr_start.h"
#include "hxr_trace.h"
#include "zr/sim/reset.h"

namespace {

// The configuration structs point into this object (systime, ifc, axis, the channel records and
// the frames), so a Rig must stay where it was constructed; moving it would leave those pointers
// at the old place.
struct Rig {
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axis{};
  HxrCycParRecord req{}, resp{};
  HxrAcycBuffer acyc[2]{};
  uint8_t to[32]{}, from[40]{};
  uint32_t systime = 0;
  std::unique_ptr<HxrInst> inst{new HxrInst};
  bool ok = false;
  Rig() {
    hxr_bench_if(cfg, ifc, &axis, 1, systime);
    hxr_bench_axis(axis, 1, req, resp, acyc, to, from, 20);
    hxr_inst_init(inst.get());
    // The write goes through ax(), which reads the interface data of the started instance, so it
    // runs only after hxr_start has returned 0.
    ok = hxr_start(inst.get(), &cfg, nullptr) == 0 && wr<uint16_t>(777, 4096);
  }
  AxisData* ax() { return &inst->hxr_if_cfg.ifs[0].data[0]; }
  // T sets how many bytes are copied into the request, so the call sites spell the type out: a
  // plain literal would be sent as an int or a double.
  template <class T> bool wr(uint16_t par_id, T value) {
    return hxr_bench_write(inst.get(), ax()->hxr, req, resp, par_id, value);
  }
  // Gives the first instance of a block type. The types used here equal the block's lowest ParID
  // divided by 512, for instance 6656 / 512 = 13 for CMP and 4096 / 512 = 8 for VAR. The result is
  // untyped, so the caller's cast must fit the type number.
  void* block(unsigned type) { return ax()->fb_inst[type * HXR_FB_INSTANCES]; }
  // VAR 0: I4 4096.., R4 4128..
  uint32_t* var() { return static_cast<uint32_t*>(block(8)); }
  void cycle() {
    // The instance reads its time through the pointer to systime, so time moves on by one cycle
    // (1000 us) before the cyclic call.
    systime += cfg.cycle_us;
    hxr_cyclic_inst(inst.get());
  }
};

// ---------------- the blocks, configured ----------------
bool cmp_cfg(Rig& r) {
  // As in the other configurations, 777 is written first, with the block's lowest ParID, and the
  // chain stops at the first refused write. The limits 8 and 12 in HandCmp are 10 - 2 and 10 + 2;
  // the 1.0 shifts them to 7 and 11.
  return r.wr<uint16_t>(777, 6656) && r.wr<uint16_t>(6656, 4128) && r.wr<float>(6664, 10.0f) &&
         r.wr<float>(6672, 2.0f) && r.wr<float>(6680, 1.0f) && r.wr<uint16_t>(6688, 4);
}
bool count_cfg(Rig& r) {
  return r.wr<uint16_t>(777, 13824) && r.wr<uint16_t>(13832, 4096) && r.wr<uint16_t>(13840, 310) &&
         r.wr<uint32_t>(13864, 9) && r.wr<uint16_t>(13824, 0x12);
}
// 0.01 s is ten cycles of 1 ms, the distance HandDelay keeps between its two indexes.
bool delay_cfg(Rig& r) { return r.wr<uint16_t>(777, 7168) && r.wr<uint16_t>(7168, 4096) && r.wr<float>(7176, 0.01f); }
bool fifo_cfg(Rig& r) {
  // The depth of 16 and the three sources must match HandFifo: 4096, 4104 and 4112 are the words
  // var[0], var[1] and var[2], fed there as value, write event and read event.
  return r.wr<uint16_t>(777, 11776) && r.wr<uint16_t>(11784, 16) && r.wr<uint16_t>(11792, 2) &&
         r.wr<uint16_t>(11800, 4096) && r.wr<uint16_t>(11808, 4104) && r.wr<uint16_t>(11816, 4112) &&
         r.wr<uint16_t>(11776, 3);
}
bool ipl_cfg(Rig& r) {
  // 4000 us is four cycles, which is also how long Input holds each value of var[0]; HandIpl has
  // the same four built into its count and its factor 0.25.
  return r.wr<uint16_t>(777, 8704) && r.wr<uint16_t>(8712, 4096) && r.wr<uint32_t>(8720, 4000) &&
         r.wr<uint16_t>(8704, 4);
}
bool pid_cfg(Rig& r) {
  // HandPid holds these values already combined with the 1 ms cycle: 0.001 / 0.1 = 0.01 for the
  // integral, 0.002 / 0.001 = 2 and 0.001 / 0.004 = 0.25 for the derivative. A change here needs
  // the same change there.
  return r.wr<uint16_t>(777, 7680) && r.wr<uint16_t>(7680, 4096) && r.wr<uint16_t>(7736, 310) &&
         r.wr<float>(7688, 2.0f) && r.wr<float>(7696, 0.1f) && r.wr<float>(7704, 10.0f) &&
         r.wr<float>(7712, 0.002f) && r.wr<float>(7720, 0.004f);
}
bool filter_cfg(Rig& r, uint16_t mode) {
  // Mode 1 takes the fixed 50 that HandFilter uses; for mode 5 the floor takes its frequency from
  // 4128, the float in var[4]. The mode itself is written last, after its parameters.
  return r.wr<uint16_t>(777, 14848) && r.wr<uint16_t>(14896, 4096) && r.wr<uint16_t>(14904, 4128) &&
         r.wr<float>(14856, mode == 5 ? 1.0f : 50.0f) && r.wr<float>(14864, 0.5f) && r.wr<float>(14872, 1.0f) &&
         r.wr<uint16_t>(14848, mode);
}
bool mpgen_cfg(Rig& r) {
  // The three values are the ones HandMpgen plans with. The target fits an int32_t and is so far
  // away that at 1000 per second it takes 2,000,000 s to reach.
  return r.wr<uint16_t>(777, 5120) && r.wr<float>(5184, 1000.0f) && r.wr<float>(5192, 10000.0f) &&
         r.wr<uint16_t>(5120, 1) && r.wr<int32_t>(5128, 2000000000);
}

// The input of the blocks: VAR 0's first I4, a slow ramp with a toggling event beside it.
struct Input {
  uint32_t n = 0;
  // Successive words of VAR lie 8 ParIDs apart, so var[1] is 4104, var[2] is 4112 and var[4] is
  // 4128. For n = 5 the words become 1, 1 and 0, and var[4] holds the bits of 5.0f. The float runs
  // from 0 to 31 and starts again; var[3] is left alone.
  void next(uint32_t* var) {
    ++n;
    var[0] = n >> 2;
    var[1] = n & 1u;
    var[2] = n >> 1 & 1u;
    float f = static_cast<float>(n & 31u);
    std::memcpy(&var[4], &f, 4);
  }
};

// ---------------- the same work by hand ----------------
struct HandCmp {
  // The second pair of limits applies while res is 1. With the ramp 0 to 31, res turns 1 at 13
  // (above 12), would hold down to just above 11, and falls back to 0 when the ramp restarts.
  float lower = 8, upper = 12, lo_h = 7, up_h = 11;
  uint8_t res = 0;
  void run(float x) {
    const float l = res ? lo_h : lower, u = res ? up_h : upper;
    // k is 0 below the lower limit, 2 between the limits and 3 above the upper one; 1 cannot occur
    // because each lower limit is less than its upper one.
    const unsigned k = 2u * (x >= l) + (x > u);
    static const uint8_t table[4] = {0, 1, 0, 1};
    res = table[k];
    benchmark::DoNotOptimize(res);
  }
};
struct HandCount {
  uint8_t prev = 0;
  uint32_t n = 0;
  void run(int32_t e1) {
    const uint8_t c = e1 == 1;
    // Counts only the change to exactly 1, and runs through ten values: after 9 comes 0.
    if (c && !prev) n = n >= 9 ? 0 : n + 1;
    prev = c;
    benchmark::DoNotOptimize(n);
  }
};
struct HandDelay {
  int32_t ring_i[151] = {};
  float ring_f[151] = {};
  // The write index starts ten slots ahead and both move before use: call 1 writes slot 11, and
  // call 11 reads it. The first ten calls therefore return the zeros of the empty ring.
  unsigned wr = 10, rd = 0;
  int32_t out_i = 0;
  float out_f = 0, out_r = 0;
  void run(int32_t i, float f) {
    wr = wr + 1 >= 151 ? 0 : wr + 1;
    rd = rd + 1 >= 151 ? 0 : rd + 1;
    ring_i[wr] = i, ring_f[wr] = f;
    out_i = ring_i[rd], out_f = ring_f[rd], out_r = static_cast<float>(out_i) + out_f;
    benchmark::DoNotOptimize(out_r);
  }
};
struct HandFifo {
  int32_t bi[16] = {};
  float bf[16] = {};
  unsigned count = 0, head = 0, w = 0;
  int32_t pin = 0, pout = 0, out = 0;
  void run(int32_t v, int32_t ein, int32_t eout) {
    if (ein && !pin) {
      // When full, w equals head, so the oldest entry is dropped first and its slot is reused.
      // This keeps w at (head + count) % 16. Input raises the write event every second call and
      // the read event every fourth, so the ring does fill up.
      if (count == 16) head = (head + 1) % 16, --count;
      bi[w] = v, bf[w] = 0, w = (w + 1) % 16;
      // A value written into an empty FIFO is visible at the output at once; reading the last
      // entry leaves the output as it was.
      if (!count) out = v;
      ++count;
    }
    if (eout && !pout && count) {
      --count, head = (head + 1) % 16;
      if (count) out = bi[head];
    }
    pin = ein, pout = eout;
    benchmark::DoNotOptimize(out);
  }
};
struct HandIpl {
  int32_t prev = 0, res_i = 0;
  float res_f = 0, v = 0, a = 0;
  unsigned count = 1;
  void run(int32_t in) {
    // A new input sets one acceleration for the next four calls. From rest, an input of 1 gives r
    // = 1 and a = 0.0625; after four calls v is 0.25 and the position 0.625. The next input, 2,
    // gives r = 1.375, hence a = 0 and a steady 0.25 per call.
    if (in != prev) {
      const float r = static_cast<float>(in - res_i) - res_f;
      a = (r * 0.25f - v * 1.375f) * 0.25f;
      prev = in, count = 1;
    } else if (count < 4) {
      ++count;
    } else {
      // Without a new input after four calls the motion stops instead of running on.
      v = a = 0;
    }
    v += a;
    res_f += v;
    // Whole units move to res_i, so res_f stays between -1 and 1 and keeps its resolution however
    // far the position runs.
    if (res_f >= 1.0f || res_f <= -1.0f) {
      const int32_t w = static_cast<int32_t>(res_f);
      res_i += w, res_f -= static_cast<float>(w);
    }
    benchmark::DoNotOptimize(res_f);
  }
};
struct HandPid {
  float i = 0, d = 0, prev = 0, out = 0;
  void run(float x) {
    const float p = 2.0f * x;
    // The integral gets only the room the proportional part leaves below 10: x = 3 gives p = 6 and
    // an integral within 4 either way, and from x = 5 on it is forced to 0.
    const float m = std::max(0.0f, 10.0f - std::fabs(p));
    i = std::min(m, std::max(-m, i + p * 0.01f));
    d = 2.0f * 2.0f * 0.25f * (x - prev) + 0.75f * d;
    out = p + i + d, prev = x;
    benchmark::DoNotOptimize(out);
  }
};
struct HandFilter {
  float b, a, y1 = 0, prev = 0;
  int32_t oi = 0;
  float of = 0;
  HandFilter() {
    // The tangent adapts the 50 Hz corner to the 1 ms sampling; the coefficients stay fixed, so
    // they are computed once.
    const float k = std::tan(3.14159265f * 50.0f * 0.001f);
    b = 1.0f / (1.0f + k), a = (k - 1.0f) / (k + 1.0f);
  }
  void run(int32_t xi) {
    // y is the high-pass part, and the low-pass output is x - y. Adding -y to the integer input,
    // split into whole and fraction, keeps the precision a float would lose at large positions.
    const float x = static_cast<float>(xi), y = b * (x - prev) - a * y1;
    y1 = y, prev = x;
    const float r = -y;
    const int32_t w = static_cast<int32_t>(r);
    oi = xi + w, of = r - static_cast<float>(w);
    benchmark::DoNotOptimize(of);
  }
};
// mode 5's notch, recomputed in every cycle with the C library's sine and cosine
struct HandNotch {
  float y1 = 0, y2 = 0, u1 = 0, integral = 0, prev = 0, out = 0;
  void run(int32_t xi, float c) {
    float f = std::min(c, 500.0f);
    // Written as a negation so that a NaN is caught too. The bound also keeps the sine below from
    // being 0, which matters because the input frequency is 0 in every 32nd call.
    if (!(f > 0.1f)) f = 0.1f;
    const float ang = 3.14159265f * f * 0.001f, s = sinf(ang), co = cosf(ang);
    const float ct = co / s, c2 = ct * ct, zc = 2.0f * 0.5f * ct, inv = 1.0f / (1.0f + zc + c2);
    const float a1 = 2.0f * (1.0f - c2) * inv, a2 = (1.0f - zc + c2) * inv, b = zc * inv;
    const float x = static_cast<float>(xi), dx = x - prev;
    // dx + u1 is the input minus the input two calls ago, built from differences. y is the band
    // around the frequency less its accumulated mean, and subtracting it from x leaves the notch.
    float y = b * (dx + u1) - a1 * y1 - a2 * y2 - integral;
    u1 = dx, y2 = y1, y1 = y, prev = x;
    out = x - y;
    integral += y * 1.0f * 0.001f;
    benchmark::DoNotOptimize(out);
  }
};
struct HandMpgen {
  FbProf3 p{};
  uint32_t n = 0;
  float out = 0;
  HandMpgen() { fb_prof3_plan(&p, 2000000000.0f, 1000.0f, 10000.0f); }
  void run() {
    // The time wraps after 100,000 calls (100 s), so the float keeps resolving 1 ms steps. Only
    // the acceleration and the constant speed are computed, as the target stays out of reach.
    const float tau = static_cast<float>(++n % 100000u) * 0.001f;
    const float y = tau < p.t1 ? p.half_a * tau * tau : p.y1 + p.vp * (tau - p.t1);
    out = y;
    benchmark::DoNotOptimize(out);
  }
};

// Times one block's cyclic function directly, without the rest of the cycle. B must be the record
// of the given type, since the cast is unchecked, and feed must hand over the same words the
// configuration names as sources. The hand-written state belongs to the caller and lives through
// all the floor's runs.
template <class B, class Cfg, class Hand, class Feed>
void bench_block(benchmark::State& st, unsigned type, Cfg cfg, Hand& hand, Feed feed) {
  zr_platform_reset();
  Rig r;
  if (!r.ok || !cfg(r)) return st.SkipWithError("configuration failed");
  B* b = static_cast<B*>(r.block(type));
  HxrInst* h = r.inst.get();
  AxisData* ax = r.ax();
  // The function is called outside hxr_cyclic_inst, so the axis is selected here by hand.
  hxr_select(h, ax->hxr);
  Input in;
  uint32_t* var = r.var();
  auto path = [&] {
    in.next(var);
    b->el.fn(h, ax, b);
    benchmark::ClobberMemory();
  };
  // A second Input starting from 0 gives the floor the same sequence as the block, laid out in hv
  // as in VAR.
  Input hin;
  uint32_t hv[8] = {};
  auto floor = [&] {
    hin.next(hv);
    feed(hand, hv);
  };
  for (auto _ : st) path();
  zrbench::reportFloor(st, path, floor);
}
// Reads the bits as a float; a conversion of the number would give a different value.
float as_f(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

void BM_BlockCmp(benchmark::State& st) {
  HandCmp hand;
  bench_block<FbCmpBlock>(st, 13, cmp_cfg, hand, [](HandCmp& x, const uint32_t* v) { x.run(as_f(v[4])); });
}
BENCHMARK(BM_BlockCmp);
void BM_BlockCount(benchmark::State& st) {
  HandCount hand;
  bench_block<FbCountBlock>(st, 27, count_cfg, hand,
                            [](HandCount& x, const uint32_t* v) { x.run(static_cast<int32_t>(v[1])); });
}
BENCHMARK(BM_BlockCount);
void BM_BlockDelay(benchmark::State& st) {
  HandDelay hand;
  bench_block<FbDelayBlock>(st, 14, delay_cfg, hand,
                            [](HandDelay& x, const uint32_t* v) { x.run(static_cast<int32_t>(v[0]), 0.0f); });
}
BENCHMARK(BM_BlockDelay);
void BM_BlockFifo(benchmark::State& st) {
  HandFifo hand;
  bench_block<FbFifoBlock>(st, 23, fifo_cfg, hand, [](HandFifo& x, const uint32_t* v) {
    x.run(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]));
  });
}
BENCHMARK(BM_BlockFifo);
void BM_BlockIpl(benchmark::State& st) {
  HandIpl hand;
  bench_block<FbIplBlock>(st, 17, ipl_cfg, hand, [](HandIpl& x, const uint32_t* v) { x.run(static_cast<int32_t>(v[0])); });
}
BENCHMARK(BM_BlockIpl);
void BM_BlockPid(benchmark::State& st) {
  HandPid hand;
  bench_block<FbPidBlock>(st, 15, pid_cfg, hand,
                          [](HandPid& x, const uint32_t* v) { x.run(static_cast<float>(static_cast<int32_t>(v[0]))); });
}
BENCHMARK(BM_BlockPid);
void BM_BlockFilterLowPass(benchmark::State& st) {
  HandFilter hand;
  bench_block<FbFilterBlock>(st, 29, [](Rig& r) { return filter_cfg(r, 1); }, hand,
                             [](HandFilter& x, const uint32_t* v) { x.run(static_cast<int32_t>(v[0])); });
}
BENCHMARK(BM_BlockFilterLowPass);
void BM_BlockFilterNotchVariable(benchmark::State& st) {
  HandNotch hand;
  bench_block<FbFilterBlock>(st, 29, [](Rig& r) { return filter_cfg(r, 5); }, hand,
                             [](HandNotch& x, const uint32_t* v) { x.run(static_cast<int32_t>(v[0]), as_f(v[4])); });
}
BENCHMARK(BM_BlockFilterNotchVariable);
// The feed ignores the input words, since the hand-written profile depends only on its own call
// count.
void BM_BlockMpgen(benchmark::State& st) {
  HandMpgen hand;
  bench_block<FbMpgenBlock>(st, 10, mpgen_cfg, hand, [](HandMpgen& x, const uint32_t*) { x.run(); });
}
BENCHMARK(BM_BlockMpgen);

// CAMCON over 64 cams (130 switch points): its bisection against std::upper_bound, and
// its cyclic function against the same switching written by hand over that search.
void BM_CamconBisection130(benchmark::State& st) {
  std::vector<float> pts = {0, 0};
  // Each cam adds its start and its end, 15 to 25 up to 960 to 970. The list must stay ascending
  // for both searches. For x = 27 the points 0, 0, 15 and 25 are not above it, so the count is 4.
  for (int k = 1; k <= 64; ++k) pts.push_back(15.0f * k), pts.push_back(15.0f * k + 10.0f);
  uint32_t n = 0, acc = 0;
  auto path = [&] {
    // Path and floor share n and acc, so each goes on in the sequence where the other stopped.
    acc += fb_cam_count_le(pts.data(), 130, static_cast<float>(++n % 1000u));
    benchmark::DoNotOptimize(acc);
  };
  auto floor = [&] {
    acc += static_cast<uint32_t>(std::upper_bound(pts.begin(), pts.end(), static_cast<float>(++n % 1000u)) - pts.begin());
    benchmark::DoNotOptimize(acc);
  };
  for (auto _ : st) path();
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_CamconBisection130);

bool camcon_cfg(Rig& r) {
  bool ok = r.wr<uint16_t>(777, 10752) && r.wr<uint16_t>(10760, 4096) && r.wr<int32_t>(10776, 1000) &&
            r.wr<float>(10784, 0.002f) && r.wr<float>(10808, 2.0f) && r.wr<uint16_t>(10816, 64);
  for (uint16_t k = 1; k <= 64; ++k)
    ok &= r.wr<uint16_t>(10824, k) && r.wr<float>(10832, 15.0f * k) && r.wr<float>(10840, 15.0f * k + 10.0f);
  return ok && r.wr<uint16_t>(10752, 2);
}
struct HandCam {
  float pts[130];
  int32_t prev = 0, s0 = 0;
  float speed = 0;
  // Index of the next switch point; cam k has its start at 2k and its end at 2k + 1, and the first
  // two entries are skipped.
  uint32_t j = 2;
  uint8_t out = 0;
  HandCam() {
    pts[0] = pts[1] = 0;
    for (int k = 1; k <= 64; ++k) pts[2 * k] = 15.0f * k, pts[2 * k + 1] = 15.0f * k + 10.0f;
  }
  void run(int32_t in) {
    speed = static_cast<float>(in - prev) * 1000.0f, prev = in;
    // The position is led by 2 ms of travel. When the input steps by 1, the speed is 1000 and the
    // lead 2, which just offsets the 2.0 below: at input 15, x is 17 and the first cam switches
    // on.
    float x = static_cast<float>(in - s0) + speed * 0.002f;
    // After the step an odd j means a start was passed, an even j an end. At most one point is
    // passed per call, which is enough for an input that grows by 1 every fourth call. The bound
    // on j keeps the read inside pts.
    if (j < 130 && x - 2.0f >= pts[j]) ++j, out = j & 1u;
    if (j == 130 && x >= 1000.0f) s0 += 1000, x -= 1000.0f, j = 2;
    benchmark::DoNotOptimize(out);
  }
};
void BM_BlockCamcon(benchmark::State& st) {
  HandCam hand;
  bench_block<FbCamconBlock>(st, 21, camcon_cfg, hand, [](HandCam& x, const uint32_t* v) { x.run(static_cast<int32_t>(v[0])); });
}
BENCHMARK(BM_BlockCamcon);

// LATCH type 5 without a window (the middle of each pulse of a toggling trigger, the
// edge extrapolated by a delay of 100 us) against the same edges and captures by hand.
bool latch_cfg(Rig& r) {
  // HandLatch repeats these numbers: the 1000 of 9768 is its greatest pulse width, and the 100 of
  // 9808 its delay in microseconds.
  return r.wr<uint16_t>(777, 9728) && r.wr<uint16_t>(9736, 4096) && r.wr<uint16_t>(9744, 4104) &&
         r.wr<uint8_t>(9752, 5) && r.wr<int32_t>(9768, 1000) && r.wr<int32_t>(9808, 100) && r.wr<uint16_t>(9728, 4);
}
struct HandLatch {
  int32_t prev_q = 0, prev_trig = 0, rise = 0, result = 0, width = 0;
  uint32_t results = 0;
  void run(int32_t q, int32_t trig) {
    trig = trig != 0;
    if (trig != prev_trig) {
      // Moves the edge on by a tenth of the last cycle's travel: from 100 to 150 gives 155. The
      // part added is cut to whole units, so a step of 1 adds nothing.
      const int32_t p = q + static_cast<int32_t>(static_cast<double>(q - prev_q) * 100.0 / 1000.0);
      if (trig) {
        rise = p;
      } else {
        width = std::abs(p - rise);
        // The middle is taken from the difference, so two large positions are not summed: 155 and
        // 205 give 180. A wider pulse leaves result and count untouched; the count returns to 0
        // after 255.
        if (width <= 1000) result = rise + (p - rise) / 2, results = (results + 1u) & 0xFFu;
      }
    }
    prev_trig = trig;
    prev_q = q;
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(results);
  }
};
void BM_BlockLatch(benchmark::State& st) {
  HandLatch hand;
  bench_block<FbLatchBlock>(st, 19, latch_cfg, hand, [](HandLatch& x, const uint32_t* v) {
    x.run(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]));
  });
}
BENCHMARK(BM_BlockLatch);

// A cycle of an axis with all of the blocks above: no heap allocation, against an idle
// cycle (x_idle) and against all the hand-written computations (x_floor).
void BM_CycleWithTheBlocks(benchmark::State& st) {
  zr_platform_reset();
  // The idle rig has its own instance and clock and gets nothing beyond the constructor's write.
  Rig r, idle;
  // Nine blocks run here, with FILTER in mode 5, and the floor below runs the nine matching
  // computations; LATCH is on neither side.
  if (!r.ok || !idle.ok || !cmp_cfg(r) || !count_cfg(r) || !delay_cfg(r) || !fifo_cfg(r) || !ipl_cfg(r) ||
      !pid_cfg(r) || !filter_cfg(r, 5) || !mpgen_cfg(r) || !camcon_cfg(r))
    return st.SkipWithError("configuration failed");
  Input in;
  uint32_t* var = r.var();
  auto path = [&] {
    // The input is written before the cycle, so the blocks work on this cycle's values.
    in.next(var);
    r.cycle();
  };
  auto idle_cycle = [&] { idle.cycle(); };
  HandCmp c;
  HandCount n;
  HandDelay d;
  HandFifo f;
  HandIpl i;
  HandPid p;
  HandNotch t;
  HandMpgen m;
  HandCam cam;
  Input hin;
  uint32_t hv[8] = {};
  auto floor = [&] {
    hin.next(hv);
    c.run(as_f(hv[4]));
    n.run(static_cast<int32_t>(hv[1]));
    d.run(static_cast<int32_t>(hv[0]), 0.0f);
    f.run(static_cast<int32_t>(hv[0]), static_cast<int32_t>(hv[1]), static_cast<int32_t>(hv[2]));
    i.run(static_cast<int32_t>(hv[0]));
    p.run(static_cast<float>(static_cast<int32_t>(hv[0])));
    t.run(static_cast<int32_t>(hv[0]), as_f(hv[4]));
    m.run();
    cam.run(static_cast<int32_t>(hv[0]));
  };
  // Created after the configuration and reported before the ratios are measured, so that the
  // figure concerns the timed cycles.
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
  st.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle_cycle));
}
BENCHMARK(BM_CycleWithTheBlocks);

// ---------------- the drive trace's sampling ----------------
// Ten values of I4, R4, I2, UI1 and UI2 ParIDs, recorded before a trigger that never comes
// (command 289 without a trigger ParID, one second before it): one sample per cycle into
// the ring.
void BM_TraceSamplingTenValues(benchmark::State& st) {
  zr_platform_reset();
  Rig r;
  const uint16_t ids[HXR_TRC_VALUES] = {584, 585, 586, 587, 117, 118, 128, 90, 648, 650};
  bool ok = r.ok;
  // 140 selects the place in the list and 135 fills it, so the index is written first.
  for (uint16_t i = 0; ok && i < HXR_TRC_VALUES; ++i) ok = r.wr<uint16_t>(140, i) && r.wr<uint16_t>(135, ids[i]);
  // The sampling time of 0.001 s is one cycle, the reason the hand-written countdown restarts at
  // 1.
  ok = ok && r.wr<float>(142, 0.001f) && r.wr<float>(141, 1.0f) && r.wr<float>(143, -1.0f) && r.wr<uint16_t>(137, 289);
  AxisData* ax = r.ax();
  HxrInst* h = r.inst.get();
  ax->service = HXR_TRC_SYNC_START;
  if (ok) {
    // The start service is present for these two calls only and is cleared before the timing. The
    // check after them makes sure that the trace is really recording, not resting.
    ax->trace_state(h, ax);
    ax->trace_state(h, ax);
  }
  ax->service = 0;
  if (!ok || ax->pv.p129 != TRC_BEFORE) return st.SkipWithError("configuration failed");
  auto path = [&] {
    // Changes one of the recorded values in each cycle; the floor does the same.
    ax->pv.p584 += 1;
    ax->trace_state(h, ax);
    benchmark::DoNotOptimize(ax->trc.wr);
  };
  // the same by hand: ten typed reads widened to words, a countdown and the ring's wrap
  struct Hand {
    const int32_t* i4[3];
    const float* r4[3];
    const int16_t* i2[2];
    const uint8_t* u1;
    const uint16_t* u2;
    // 8190 words hold 819 samples of ten, so the last one starts at 8180 and ends exactly at the
    // end: no sample is split by the wrap.
    uint32_t ring[8190]{};
    uint32_t wr = 0, countdown = 1;
  } hand{{&ax->pv.p584, &ax->pv.p585, &ax->pv.p648}, {&ax->pv.p586, &ax->pv.p587, &ax->pv.p650},
         {&ax->pv.p117, &ax->pv.p118}, &ax->pv.p128, &ax->pv.p90};
  auto floor = [&] {
    ax->pv.p584 += 1;
    if (--hand.countdown == 0) {
      hand.countdown = 1;
      uint32_t* d = hand.ring + hand.wr;
      d[0] = static_cast<uint32_t>(*hand.i4[0]);
      d[1] = static_cast<uint32_t>(*hand.i4[1]);
      std::memcpy(&d[2], hand.r4[0], 4);
      std::memcpy(&d[3], hand.r4[1], 4);
      // Going through int32_t extends the sign: -1 is stored as FFFFFFFF hex, not as 0000FFFF.
      d[4] = static_cast<uint32_t>(static_cast<int32_t>(*hand.i2[0]));
      d[5] = static_cast<uint32_t>(static_cast<int32_t>(*hand.i2[1]));
      d[6] = *hand.u1;
      d[7] = *hand.u2;
      d[8] = static_cast<uint32_t>(*hand.i4[2]);
      std::memcpy(&d[9], hand.r4[2], 4);
      hand.wr += 10;
      if (hand.wr >= 8190) hand.wr = 0;
    }
    benchmark::DoNotOptimize(hand.wr);
  };
  // One word changes per call, so the copy has new data each time.
  uint32_t words[10] = {}, copy[10];
  auto idle = [&] {
    words[0] += 1;
    std::memcpy(copy, words, sizeof copy);
    benchmark::DoNotOptimize(copy);
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
  st.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_TraceSamplingTenValues);

}  // namespace
