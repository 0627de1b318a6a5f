// Benchmarks of the set-value generator's motion, each with its floor: one profile cycle
// (spf_cycle) of a position move with the jerk filter off and with 101 and 1001 taps
// against a closed-form jerk-limited profile evaluated at the same cycles; a whole axis
// cycle of filtered moves for 1, 16 and 253 axes against the 1 ms budget (axes per budget
// as a counter, the worst cycle: a start with the filter's set-up), with heap
// allocations per cycle (there are none: the ring is allocated only when 125 changes);
// the target of 931 within a period (sgen_modulo_target, direction 0) from the most
// negative position for periods of 1, 1000 and 2^30, against the same target written
// plainly with one floor division (the same time for every period: it does not loop).
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "hxr_bench_rig.hpp"
#include "hxr_profile.h"
#include "hxr_sgen.h"
#include "hxr_start.h"
#include "orv10/orv_convert.h"
#include "zr/sim/reset.h"

namespace {

constexpr float kT = 0.001f;

// A symmetric jerk-limited move in closed form: jerk phases of tj, constant acceleration
// ta, cruise tv (seconds), jerk j; the position at time t.
struct SCurve {
  double j, tj, ta, tv;
  double pos(double t) const {
    const double a = j * tj;
    // the acceleration half: jerk up, constant, jerk down
    const double t1 = tj, t2 = tj + ta, t3 = 2 * tj + ta;
    const double x1 = j * t1 * t1 * t1 / 6, v1 = j * t1 * t1 / 2;
    const double x2 = x1 + v1 * ta + a * ta * ta / 2, v2 = v1 + a * ta;
    const double vmax = v2 + v1;
    const double x3 = x2 + v2 * tj + a * tj * tj / 2 - j * tj * tj * tj / 6;
    const double total = 2 * x3 + vmax * tv, tend = 2 * t3 + tv;
    if (t <= 0) return 0;
    if (t >= tend) return total;
    if (t > t3 + tv) return total - pos(tend - t);  // the braking half mirrors the start
    if (t > t3) return x3 + vmax * (t - t3);
    if (t > t2) {
      const double u = t - t2;
      return x2 + v2 * u + a * u * u / 2 - j * u * u * u / 6;
    }
    if (t > t1) {
      const double u = t - t1;
      return x1 + v1 * u + a * u * u / 2;
    }
    return j * t * t * t / 6;
  }
};

void BM_SpfCycle(benchmark::State& st) {
  const int16_t n = static_cast<int16_t>(st.range(0));
  std::vector<HxrPair> ring(static_cast<size_t>(n));
  int32_t sw_pos = 2000000000, sw_neg = -2000000000;
  SpfState s{};
  s.t_cycle = kT;
  s.sw_end_pos = &sw_pos;
  s.sw_end_neg = &sw_neg;
  s.n = n;
  s.ruck.ring = ring.data();
  s.v_lim_pos = 10.0f, s.v_lim_neg = -10.0f;
  s.a_pos = s.a_neg = s.b_pos = s.b_neg = s.b_sw_pos = s.b_sw_neg = 0.1f;
  int32_t target = 0;
  auto restart = [&] {  // the next move, 100000 units back or forth, from rest
    target = target ? 0 : 100000;
    s.kind = SPF_KIND_POS;
    s.command = 115;
    s.sw_mode = 1;
    s.target = {target, 0.0f};
    s.target_i = &s.target.i;
    s.target_f = &s.target.f;
    s.prof_v = s.out_v;
    if (n > 1) init_ruck_filter(&s.prof_pos, &s.ruck, s.out_pos.i, s.out_pos.f, s.out_v, n);
    else s.prof_pos = s.out_pos;
    s.filter_on = n > 1;
    s.standstill = n > 1 ? n : 0;
  };
  restart();
  auto path = [&] {
    if (spf_cycle(&s)) restart();
    benchmark::DoNotOptimize(s.out_pos);
  };
  // the same kind of move in closed form: jerk time (n - 1) cycles, 0.1 units/cycle²
  const double tj = n > 1 ? (n - 1) * kT : kT;
  const SCurve c{100000.0 / tj, tj, 0.1, 9.9};
  double t = 0;
  auto floor = [&] {
    t += kT;
    if (t > 12.0) t = 0;
    benchmark::DoNotOptimize(c.pos(t));
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_SpfCycle)->Arg(1)->Arg(101)->Arg(1001);

void BM_ModuloTargetFromTheMostNegativePosition(benchmark::State& st) {
  const int32_t period = static_cast<int32_t>(st.range(0));
  volatile int32_t req = INT32_MIN;
  auto path = [&] {
    benchmark::DoNotOptimize(sgen_modulo_target({0, 0.0f}, 0.0f, 0.5f, period, 0, 0, req));
  };
  // The same direction-0 target written plainly: the stopping position (standstill
  // here), its period by floor, the request moved into [0, P) by one floor division,
  // one period on when the stop lies beyond it (the double to 64-bit conversion by the
  // same SSE2 helper the library uses).
  auto floor = [&] {
    const double stop = invspf_delta_x(0.0f, 0.5f);
    const int64_t p = period;
    int64_t base = orv_trunc_i64(std::floor(stop / static_cast<double>(p))) * p;
    const double r = stop - static_cast<double>(base);
    const int64_t a = req;
    int64_t q = a / p;
    if ((a % p) && a < 0) --q;
    const int64_t in = a - q * p;
    if (r > static_cast<double>(in) + 0.1) base += p;
    benchmark::DoNotOptimize(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(base + in))));
  };
  for (auto _ : st) path();
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_ModuloTargetFromTheMostNegativePosition)->Arg(1)->Arg(1000)->Arg(1073741824);

struct Rig {
  struct Axis {
    HxrCycParRecord req{}, resp{};
    HxrAcycBuffer acyc[2]{};
    uint8_t to[32]{}, from[40]{};
  };
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  std::vector<HxrAxisCfg> axes;
  std::vector<Axis> buf;
  uint32_t systime = 0;
  std::unique_ptr<HxrInst> inst{new HxrInst};
  bool ok = false;
  explicit Rig(unsigned n) : axes(n), buf(n) {
    hxr_bench_if(cfg, ifc, axes.data(), n, systime);
    for (unsigned i = 0; i < n; ++i)
      hxr_bench_axis(axes[i], static_cast<uint16_t>(i + 1), buf[i].req, buf[i].resp, buf[i].acyc, buf[i].to, buf[i].from, 20);
    hxr_inst_init(inst.get());
    ok = hxr_start(inst.get(), &cfg, nullptr) == 0;
  }
  AxisData* ax(unsigned i) { return &inst->hxr_if_cfg.ifs[0].data[i]; }
  void select(unsigned i) { hxr_select(inst.get(), &inst->hxr_if_cfg.ifs[0].axes[i]); }
  void cycle() {
    systime += cfg.cycle_us;
    hxr_cyclic_inst(inst.get());
  }
};

void BM_AxisCycleFilteredMove(benchmark::State& st) {
  zr_platform_reset();
  const unsigned n = static_cast<unsigned>(st.range(0));
  Rig r(n);
  if (!r.ok) return st.SkipWithError("start failed");
  HxrInst* h = r.inst.get();
  for (unsigned i = 0; i < n; ++i) {
    r.select(i);
    AxisData* a = r.ax(i);
    a->pv.p128 = 1;
    init_axlim_t_jolt(h, a, 0.010f);
    a->ctrl_state = SGEN_CTRL_ON;
  }
  int32_t target = 0;
  auto start_all = [&] {  // a new move on every axis: the worst cycle, with the filter's set-up
    target = target ? 0 : 20000;
    for (unsigned i = 0; i < n; ++i) {
      r.select(i);
      sgen_set_abs_target(r.ax(i), HxrPair{target, 0.0f});
      init_nachlauffunktion_f(h, 115, 1, 1);
    }
  };
  start_all();
  double worst = 0;
  zrbench::HeapCounter heap;
  for (auto _ : st) {
    if (r.ax(0)->sgen.state == 0) {
      const auto t0 = std::chrono::steady_clock::now();
      start_all();
      r.cycle();
      worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    } else {
      r.cycle();
    }
  }
  heap.report(st);
  auto path = [&] {
    if (r.ax(0)->sgen.state == 0) start_all();
    r.cycle();
  };
  const double budget = 1e-3;
  auto timed = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) path();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 200;
  };
  const double per_cycle = timed();
  st.counters["axes_per_budget"] = benchmark::Counter(per_cycle > 0 ? budget / (per_cycle / n) : 0);
  st.counters["worst_cycle_us"] = benchmark::Counter(worst * 1e6);
  // the floor: each axis's profile cycle alone, without the axis cycle around it
  auto floor = [&] {
    for (unsigned i = 0; i < n; ++i) {
      SpfState* s = &r.ax(i)->spf;
      if (spf_cycle(s)) s->kind = SPF_KIND_POS;
    }
  };
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_AxisCycleFilteredMove)->Arg(1)->Arg(16)->Arg(253);

}  // namespace

BENCHMARK_MAIN();
