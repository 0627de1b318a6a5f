// Benchmarks of the cam evaluation of the device-controller library: poly_function (the
// section found by bisection, the polynomial widened to f64) on cams of 1, 8 and 128
// sections, against the same evaluation written plainly by hand: a bisection over the
// section ends and an f64 Horner (x_floor); the largest error against a long double
// evaluation (a linear search and a long double Horner) relative to the slave period as
// the counter max_rel_error (goal: at most 1E-9). The cam automat's steady cycle on a 128-section cam against the same
// cycle's arithmetic by hand (the master's pair sum, the relative position, a bisection
// over the ends, the f64 Horner and the slave's pair sum: x_floor) and against the cycle
// of an idle automat (x_idle); its worst cycle, a change with a seven-section build,
// against the raw init_compgear call with the new cam's first value by hand (x_floor)
// and against the steady cycle (x_steady); heap calls per cycle (none: the compensation
// cam lies in the automat's record, the cams were allocated at their download).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "hxr_cam_poly.h"
#include "hxr_camaut.h"

namespace {

struct CamBuf {
  std::vector<uint32_t> words;
  const CamProfileData* cam() const { return reinterpret_cast<const CamProfileData*>(words.data()); }
};

// n sections over a master period of 1E6, each a smooth seventh-order piece.
CamBuf make_cam(unsigned n) {
  CamBuf b;
  b.words.resize((12 + 36 * n) / 4);
  CamProfileData* c = reinterpret_cast<CamProfileData*>(b.words.data());
  c->master_period = 1000000;
  c->slave_period = 400000;
  c->n = n;
  const float len = 1e6f / static_cast<float>(n);
  for (unsigned k = 0; k < n; ++k) {
    CamPoly& p = c->p[k];
    std::memset(&p, 0, sizeof p);
    p.a[0] = 0.4f * len * static_cast<float>(k);
    p.a[1] = 0.4f;
    p.a[2] = 1e-9f;
    p.a[3] = -1e-15f;
    p.a[6] = 1e-36f;
    p.xe = len * static_cast<float>(k + 1);
  }
  c->p[n - 1].xe = 1e6f;
  return b;
}

long double by_hand(const CamProfileData* c, double x) {
  unsigned k = 0;
  while (k + 1 < c->n && !(x < static_cast<double>(c->p[k].xe))) ++k;
  const long double u = x - (k ? static_cast<long double>(c->p[k - 1].xe) : 0.0L);
  long double y = 0;
  for (int i = 6; i >= 0; --i) y = static_cast<long double>(c->p[k].a[i]) + u * y;
  return y;
}

// The floor: the section by bisection over the ends, the polynomial in f64.
double plain(const CamProfileData* c, double x) {
  unsigned lo = 0, hi = c->n - 1;  // the first section whose end lies beyond x
  while (lo < hi) {
    const unsigned mid = (lo + hi) / 2;
    if (x < static_cast<double>(c->p[mid].xe)) hi = mid;
    else lo = mid + 1;
  }
  const double u = x - (lo ? static_cast<double>(c->p[lo - 1].xe) : 0.0);
  double y = 0;
  for (int i = 6; i >= 0; --i) y = static_cast<double>(c->p[lo].a[i]) + u * y;
  return y;
}

void BM_PolyFunction(benchmark::State& state) {
  const CamBuf b = make_cam(static_cast<unsigned>(state.range(0)));
  const CamProfileData* c = b.cam();
  double x = 0, sink = 0;
  for (auto _ : state) {
    sink += poly_function_cam(0, x, c);
    x += 7919.25;
    if (x >= 1e6) x -= 1e6;
  }
  benchmark::DoNotOptimize(sink);
  double xp = 0, xf = 0;
  double sp = 0, sf = 0;
  state.counters["x_floor"] = zrbench::floorRatio(
      [&] {
        sp += poly_function_cam(0, xp, c);
        xp += 7919.25;
        if (xp >= 1e6) xp -= 1e6;
        benchmark::DoNotOptimize(sp);
      },
      [&] {
        sf += plain(c, xf);
        xf += 7919.25;
        if (xf >= 1e6) xf -= 1e6;
        benchmark::DoNotOptimize(sf);
      });
  double worst = 0;
  for (double v = 0; v < 1e6; v += 97.125)
    worst = std::max(worst, std::fabs(static_cast<double>(by_hand(c, v) - poly_function_cam(0, v, c))) / 400000.0);
  state.counters["max_rel_error"] = worst;
}
BENCHMARK(BM_PolyFunction)->Arg(1)->Arg(8)->Arg(128);

// An automat whose state 1 runs cam c (repeating at its end) from the master, or, with
// `changes`, changes at every signal 1 between states 1 and 2 (both cam c) through a
// seven-section compensation (mode 30, at the event).
struct AutRig {
  CamAutomat a;
  CamPos master{0, 0.0f};
  int32_t err = 0;
  const CamProfileData* store[CAM_INDEX_AUT + 1] = {};
  AutRig(const CamProfileData* c, bool changes) {
    std::memset(&a, 0, sizeof a);
    a.master_src = &master, a.master_err = &err, a.store = store;
    init_camaut_first(&a);
    init_camaut_axlim(&a, 1e6f, 1e8f);
    a.act_tab->vm = 10000.0f;
    store[1] = c;
    a.start_state = 1;
    for (uint32_t s = 1; s <= 2; ++s) {
      a.st[s].cam_idx = 1;
      if (!changes) continue;
      a.st[s].chg = 35;
      a.act_tab->st[s].comp_x = 400;
      a.act_tab->st[s].comp_y = 100;
      a.st[s].ev.ev[0] = {camaut_ev_bit(91), static_cast<uint8_t>(3 - s), 0, 0};
      init_events_of_st(&a.st[s].ev);
    }
    init_camaut_start(&a, {0, 0.0f});
  }
};

double pos_of(CamPos p) { return static_cast<double>(p.i) + static_cast<double>(p.f); }

void BM_AutomatSteadyCycle(benchmark::State& state) {
  const CamBuf b = make_cam(128);
  AutRig r(b.cam(), false);
  zrbench::HeapCounter heap;
  for (auto _ : state) {
    r.master.i += 10;
    if (r.master.i >= 1000000000) r.master.i = 0, init_camaut_start(&r.a, {0, 0.0f});
    camaut_cycle(&r.a);
  }
  heap.report(state);
  benchmark::DoNotOptimize(r.a.set_pos);
  // the same work by hand: pairs, relative position, bisection, f64 Horner
  const CamProfileData* c = b.cam();
  CamPos m{0, 0.0f}, off{0, 0.0f}, y{0, 0.0f};
  const auto by_hand_cycle = [&] {
    m.i += 10;
    double x = static_cast<double>(m.i - off.i) + (static_cast<double>(m.f) - static_cast<double>(off.f));
    if (x >= 1e6) off.i += 1000000, x -= 1e6;
    unsigned lo = 0, hi = c->n - 1, k = hi / 2;
    while (lo < hi) {
      if (x < static_cast<double>(c->p[k].xe)) hi = k;
      else lo = k + 1;
      k = (lo + hi) / 2;
    }
    const double u = k ? x - static_cast<double>(c->p[k - 1].xe) : x;
    double v = c->p[k].a[6];
    for (int i = 5; i >= 0; --i) v = static_cast<double>(c->p[k].a[i]) + u * v;
    const double f = std::floor(v);
    y = {static_cast<int32_t>(f), static_cast<float>(v - f)};
    benchmark::DoNotOptimize(y);
  };
  AutRig p(c, false), idle(c, false);
  idle.a.act = CAMAUT_ACT_NONE;
  const auto path = [&] {
    p.master.i += 10;
    if (p.master.i >= 1000000000) p.master.i = 0, init_camaut_start(&p.a, {0, 0.0f});
    camaut_cycle(&p.a);
    benchmark::DoNotOptimize(p.a.set_pos);
  };
  state.counters["x_floor"] = zrbench::floorRatio(path, by_hand_cycle);
  state.counters["x_idle"] = zrbench::floorRatio(path, [&] {
    idle.master.i += 10;
    camaut_cycle(&idle.a);
    benchmark::DoNotOptimize(idle.a.set_pos);
  });
  state.counters["set_position"] = pos_of(r.a.set_pos);
}
BENCHMARK(BM_AutomatSteadyCycle);

void BM_AutomatWorstCycle(benchmark::State& state) {
  const CamBuf b = make_cam(128);
  AutRig r(b.cam(), true);
  zrbench::HeapCounter heap;
  const int32_t count0 = r.a.count;
  for (auto _ : state) {
    r.master.i += 10;
    camaut_set_signals(&r.a, 1);
    camaut_cycle(&r.a);
  }
  heap.report(state);
  if (r.a.count - count0 + 1 < static_cast<int32_t>(state.iterations())) state.SkipWithError("not a change per cycle");
  AutRig p(b.cam(), true), steady(b.cam(), false);
  const auto path = [&] {
    p.master.i += 10;
    camaut_set_signals(&p.a, 1);
    camaut_cycle(&p.a);
    benchmark::DoNotOptimize(p.a.set_pos);
  };
  // the floor: the seven-section build itself and the value of the curve at its start
  CompGearPar par = p.a.st[1].comp;
  par.X = 400.0f, par.Y = 100.0f, par.vm = 10000.0f, par.vs = 4000.0f, par.ve = 4000.0f;
  CamPoly cam[COMP_SECTIONS];
  state.counters["x_floor"] = zrbench::floorRatio(path, [&] {
    benchmark::DoNotOptimize(init_compgear(&par, cam));
    benchmark::DoNotOptimize(cam[0].a[0] + cam[0].a[1] * 10.0f);
  });
  state.counters["x_steady"] = zrbench::floorRatio(path, [&] {
    steady.master.i += 10;
    if (steady.master.i >= 1000000000) steady.master.i = 0, init_camaut_start(&steady.a, {0, 0.0f});
    camaut_cycle(&steady.a);
    benchmark::DoNotOptimize(steady.a.set_pos);
  });
}
BENCHMARK(BM_AutomatWorstCycle);

}  // namespace

BENCHMARK_MAIN();
