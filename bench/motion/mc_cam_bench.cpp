// Benchmarks of the cam evaluators: camSlavePosition on a 128-polynomial cam against a
// hand-written search over the end positions with nested evaluation of the same
// coefficients, and camMasterPosition over a 360-unit period with master factor 10000
// against the unit-step search (results checked equal); both "x_floor".
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include "floor_ratio.hpp"
#include "mc_cam_data.h"

namespace {

McCamProfileData smoothCam(uint32_t n) {
  McCamProfileData c;
  std::memset(&c, 0, sizeof c);
  c.masterPeriod = 360;
  c.slavePeriod = 100;
  c.n = n;
  const double len = 360.0 / n;
  for (uint32_t i = 0; i < n; ++i) {
    // A cubic rise 0..100 cut into n pieces, each re-expanded around its start.
    double x0 = i * len, t0 = x0 / 360.0;
    double y = 100.0 * (3 * t0 * t0 - 2 * t0 * t0 * t0);
    double d1 = 100.0 * (6 * t0 - 6 * t0 * t0) / 360.0;
    double d2 = 100.0 * (6 - 12 * t0) / (360.0 * 360.0) / 2.0;
    double d3 = 100.0 * (-12) / (360.0 * 360.0 * 360.0) / 6.0;
    c.poly[i].a[0] = (float)y;
    c.poly[i].a[1] = (float)d1;
    c.poly[i].a[2] = (float)d2;
    c.poly[i].a[3] = (float)d3;
    c.poly[i].end = i + 1 == n ? 360.0f : (float)(x0 + len);
  }
  return c;
}

float handSlave(const McCamProfileData& c, float m) {
  uint32_t i = 0;
  while (i + 1 < c.n && c.poly[i].end < m) ++i;
  float h = m - (i ? c.poly[i - 1].end : 0.0f);
  const float* a = c.poly[i].a;
  return a[0] + h * (a[1] + h * (a[2] + h * (a[3] + h * (a[4] + h * (a[5] + h * a[6])))));
}

void BM_CamSlavePosition128(benchmark::State& state) {
  const McCamProfileData c = smoothCam(128);
  float x = 0, r = 0, acc = 0;
  auto path = [&] {
    x = x >= 359.0f ? 0.5f : x + 1.37f;
    camSlavePosition(&c, x, 1, 1, &r);
    benchmark::DoNotOptimize(acc += r);
  };
  auto floor = [&] {
    x = x >= 359.0f ? 0.5f : x + 1.37f;
    benchmark::DoNotOptimize(acc += handSlave(c, x));
  };
  for (auto _ : state) path();
  zrbench::reportFloor(state, path, floor);
}
BENCHMARK(BM_CamSlavePosition128);

void BM_CamMasterPositionFactor10000(benchmark::State& state) {
  const McCamProfileData c = smoothCam(8);
  float fast = 0, plain = 0;
  if (camMasterPosition(&c, 0.0f, 75.0f, 10000, 1, &fast) != 0 ||
      camMasterPositionUnitStep(&c, 0.0f, 75.0f, 10000, 1, &plain) != 0 || fast != plain) {
    state.SkipWithError("fast and unit-step master searches differ");
    return;
  }
  auto path = [&] { camMasterPosition(&c, 0.0f, 75.0f, 10000, 1, &fast); benchmark::DoNotOptimize(fast); };
  auto floor = [&] { camMasterPositionUnitStep(&c, 0.0f, 75.0f, 10000, 1, &plain); benchmark::DoNotOptimize(plain); };
  for (auto _ : state) path();
  zrbench::reportFloor(state, path, floor, 2e-2, 5);
  state.counters["master"] = fast;
}
BENCHMARK(BM_CamMasterPositionFactor10000);

}  // namespace
BENCHMARK_MAIN();
