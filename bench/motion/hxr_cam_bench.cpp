// Benchmarks of the cam evaluation of the device-controller library: poly_function (the
// section found by bisection, the polynomial widened to f64) on cams of 1, 8 and 128
// sections, against the same evaluation written plainly by hand: a linear search over
// the section ends and a long double Horner (x_floor); the largest error against the
// long double value relative to the slave period as the counter max_rel_error (goal:
// at most 1E-9).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "hxr_cam_poly.h"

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
  double sp = 0;
  long double sf = 0;
  state.counters["x_floor"] = zrbench::floorRatio(
      [&] {
        sp += poly_function_cam(0, xp, c);
        xp += 7919.25;
        if (xp >= 1e6) xp -= 1e6;
        benchmark::DoNotOptimize(sp);
      },
      [&] {
        sf += by_hand(c, xf);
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

}  // namespace

BENCHMARK_MAIN();
