// Benchmarks of the cam calculations, each with its floor ("x_floor"):
// - camSlavePosition on a 128-polynomial cam against a hand-written search over the end
//   positions with nested evaluation of the same coefficients;
// - camMasterPosition over a 360-unit period with master factor 10000 against the plain
//   inversion of the rising cam: a bisection over the drive units for the first one on
//   which the slave passes the target, each value as the search takes it (results
//   checked equal, and equal to the unit-step search);
// - CMmaCalculate for n = 7, 20 and 129 against LAPACK's dgesv_ on the same matrix (both
//   copy the matrix in first), both residuals |Ax - b| / |b| as counters;
// - CalculateCamFromPoints with the cubic spline over 129 points (boundaries, system,
//   polynomials and end conditions) against the same spline by LAPACK and plain code:
//   the slope system's three diagonals (checked to be all it holds) solved by dgtsv_,
//   then each section's cubic written from its two points and two slopes;
// - the least-squares fits of the placed polynomials (normal equations through
//   CMmaCalculate) against dgels_ on the same windows, the largest coefficient difference
//   relative to the coefficient's size as a counter.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include "floor_ratio.hpp"
#include "mc_cam_data.h"
#include "mc_cam_points.h"
#include "mc_cam_poly.h"
#include <random>
#include <vector>

extern "C" {
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb, int* info);
void dgtsv_(const int* n, const int* nrhs, double* dl, double* d, double* du, double* b, const int* ldb, int* info);
void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
            const int* ldb, double* work, const int* lwork, int* info);
}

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

// The slave value one drive unit on from drive unit D (master factor mf), as the search
// takes it: the section by bisection over the ends, its polynomial in REAL.
float valueAfterUnit(const McCamProfileData& c, double mf, double D) {
  uint32_t lo = 0, hi = c.n - 1;  // the first section whose end lies beyond D
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (D < static_cast<double>(c.poly[mid].end) * mf) hi = mid;
    else lo = mid + 1;
  }
  const double S = lo ? static_cast<double>(c.poly[lo - 1].end) * mf : 0.0;
  return camPolyValue(&c.poly[lo], static_cast<float>(((D - S) + 1.0) / mf));
}
// The plain inversion of a rising cam: the last drive unit from `start` on before the
// slave passes s, by bisection over the units of the period.
float plainMasterPosition(const McCamProfileData& c, double start, float s, uint32_t factor) {
  const double mf = factor, V = static_cast<double>(c.masterPeriod) * mf;
  double lo = 0, hi = std::floor(V - start);  // units on from start; at hi, past the period
  while (lo < hi) {
    const double mid = std::floor((lo + hi) / 2);
    if (valueAfterUnit(c, mf, start + mid) > s) hi = mid;
    else lo = mid + 1;
  }
  return static_cast<float>(start + lo);
}

void BM_CamMasterPositionFactor10000(benchmark::State& state) {
  const McCamProfileData c = smoothCam(8);
  float fast = 0, plain = 0;
  if (camMasterPosition(&c, 0.0f, 75.0f, 10000, 1, &fast) != 0 ||
      camMasterPositionUnitStep(&c, 0.0f, 75.0f, 10000, 1, &plain) != 0 || fast != plain) {
    state.SkipWithError("fast and unit-step master searches differ");
    return;
  }
  auto path = [&] { camMasterPosition(&c, 0.0f, 75.0f, 10000, 1, &fast); benchmark::DoNotOptimize(fast); };
  if (plainMasterPosition(c, 0.0, 75.0f, 10000) != fast) {
    state.SkipWithError("the plain inversion finds another master position");
    return;
  }
  auto floor = [&] { plain = plainMasterPosition(c, 0.0, 75.0f, 10000); benchmark::DoNotOptimize(plain); };
  for (auto _ : state) path();
  zrbench::reportFloor(state, path, floor, 2e-2, 5);
  state.counters["master"] = fast;
}
BENCHMARK(BM_CamMasterPositionFactor10000);

// A random regular system of n unknowns (row-major, 0-based) and its right-hand side.
struct Dense {
  int n;
  std::vector<double> a, b;
  explicit Dense(int size) : n(size), a(size * size), b(size) {
    std::mt19937 rng(size);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& v : a) v = u(rng);
    for (int i = 0; i < n; ++i) a[i * n + i] += n / 4.0;  // well away from singular
    for (double& v : b) v = u(rng);
  }
  double residual(const double* x) const {
    double r = 0, nb = 0;
    for (int i = 0; i < n; ++i) {
      double s = -b[i];
      for (int j = 0; j < n; ++j) s += a[i * n + j] * x[j];
      r += s * s;
      nb += b[i] * b[i];
    }
    return std::sqrt(r / nb);
  }
};

void BM_CMmaCalculate(benchmark::State& state) {
  const Dense d(static_cast<int>(state.range(0)));
  static CMmaLinearEquations eq;
  std::vector<double> col(d.a.size()), rhs(d.n), x(d.n);
  std::vector<int> piv(d.n);
  auto path = [&] {
    CMmaLinearEquationsInit(&eq, d.n);
    for (int i = 0; i < d.n; ++i) {
      for (int j = 0; j < d.n; ++j) eq.matrix[i + 1][j + 1] = d.a[i * d.n + j];
      eq.rhs[i + 1] = d.b[i];
    }
    benchmark::DoNotOptimize(CMmaCalculate(&eq));
  };
  auto floor = [&] {
    for (int i = 0; i < d.n; ++i) {
      for (int j = 0; j < d.n; ++j) col[j * d.n + i] = d.a[i * d.n + j];
      rhs[i] = d.b[i];
    }
    const int one = 1;
    int info = 0;
    dgesv_(&d.n, &one, col.data(), &d.n, piv.data(), rhs.data(), &d.n, &info);
    benchmark::DoNotOptimize(info);
  };
  for (auto _ : state) path();
  for (int i = 0; i < d.n; ++i) x[i] = CMmaGetSolution(&eq, i + 1);
  state.counters["res_mma"] = d.residual(x.data());
  floor();
  state.counters["res_dgesv"] = d.residual(rhs.data());
  zrbench::reportFloor(state, path, floor);
}
BENCHMARK(BM_CMmaCalculate)->Arg(7)->Arg(20)->Arg(129);

// The points of a smooth rise with a dwell, over 3600 units.
struct PointTable {
  std::vector<float> m, s;
  explicit PointTable(int n) {
    for (int i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) / (n - 1);
      m.push_back(i + 1 == n ? 3600.0f : static_cast<float>(3600.0 * x));
      s.push_back(static_cast<float>(x < 0.2 ? 0.0 : 500.0 * (x - 0.2 - std::sin(2.5 * M_PI * (x - 0.2)) / (2.5 * M_PI))));
    }
  }
};

void BM_CamFromPointsSpline129(benchmark::State& state) {
  const PointTable t(129);
  static CMmaLinearEquations eq, sys;
  static McCamTaip ws;
  static McCamProfileData cam;
  McCamIpParams par{};
  par.mode = 0x0100;
  if (CalculateCamFromPoints(&eq, &ws, t.m.data(), t.s.data(), 129, &par, &cam) != 0) {
    state.SkipWithError("the spline was refused");
    return;
  }
  camSplineDenseSystem(&ws, &sys);
  const int n = sys.dimension;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if ((j < i - 1 || j > i + 1) && sys.matrix[i + 1][j + 1] != 0.0) {
        state.SkipWithError("the slope system is not tridiagonal");
        return;
      }
  if (n != 129) {
    state.SkipWithError("the slope system has not one slope per point");
    return;
  }
  std::vector<double> dl(n), d(n), du(n), slope(n), cubic(4 * (n - 1));
  auto path = [&] { benchmark::DoNotOptimize(CalculateCamFromPoints(&eq, &ws, t.m.data(), t.s.data(), 129, &par, &cam)); };
  auto floor = [&] {
    for (int i = 0; i < n; ++i) {
      d[i] = sys.matrix[i + 1][i + 1];
      if (i + 1 < n) {
        du[i] = sys.matrix[i + 1][i + 2];
        dl[i] = sys.matrix[i + 2][i + 1];
      }
      slope[i] = sys.rhs[i + 1];
    }
    const int one = 1;
    int info = 0;
    dgtsv_(&n, &one, dl.data(), d.data(), du.data(), slope.data(), &n, &info);
    for (int i = 0; i + 1 < n; ++i) {
      const double h = t.m[i + 1] - t.m[i], q = (t.s[i + 1] - t.s[i]) / h;
      double* c = &cubic[4 * i];
      c[0] = t.s[i];
      c[1] = slope[i];
      c[2] = (3 * q - 2 * slope[i] - slope[i + 1]) / h;
      c[3] = (slope[i] + slope[i + 1] - 2 * q) / (h * h);
    }
    benchmark::DoNotOptimize(cubic.data());
    benchmark::DoNotOptimize(info);
  };
  for (auto _ : state) path();
  state.counters["polynomials"] = cam.n;
  zrbench::reportFloor(state, path, floor);
}
BENCHMARK(BM_CamFromPointsSpline129);

void BM_CamLeastSquaresFits(benchmark::State& state) {
  const PointTable t(400);
  static CMmaLinearEquations eq;
  static McCamTaip ws;
  static McCamProfileData cam;
  McCamIpParams par{};
  par.mode = 0x0400;
  par.maxPoly = 16;
  if (CalculateCamFromPoints(&eq, &ws, t.m.data(), t.s.data(), 400, &par, &cam) != 0) {
    state.SkipWithError("the least squares were refused");
    return;
  }
  const uint32_t polys = ws.boundaryCount - 1u;
  struct Window { uint32_t first, last, d; };
  std::vector<Window> win(polys);
  for (uint32_t i = 0; i < polys; ++i) camBestfitWindow(&ws, i, &win[i].first, &win[i].last, &win[i].d);
  std::vector<double> a, b, work(4096), lapack(polys * 7);
  auto path = [&] {
    for (uint32_t i = 0; i < polys; ++i) benchmark::DoNotOptimize(camBestfitPolynom(&eq, &ws, i));
  };
  auto floor = [&] {
    for (uint32_t i = 0; i < polys; ++i) {
      const int m = static_cast<int>(win[i].last - win[i].first + 1), k = static_cast<int>(win[i].d + 1);
      a.assign(m * k, 0.0);
      b.assign(m, 0.0);
      for (int r = 0; r < m; ++r) {
        const double x = t.m[win[i].first + r] - ws.boundary[i];
        double p = 1;
        for (int c = 0; c < k; ++c, p *= x) a[c * m + r] = p;
        b[r] = t.s[win[i].first + r];
      }
      const int one = 1, lwork = static_cast<int>(work.size());
      int info = 0;
      dgels_("N", &m, &k, &one, a.data(), &m, b.data(), &m, work.data(), &lwork, &info);
      for (int c = 0; c < k; ++c) lapack[i * 7 + c] = b[c];
    }
  };
  for (auto _ : state) path();
  floor();
  double diff = 0;
  for (uint32_t i = 0; i < polys; ++i)
    for (uint32_t c = 0; c <= win[i].d; ++c) {
      const double ref = lapack[i * 7 + c], got = ws.coeff[i][c];
      diff = std::max(diff, std::fabs(got - ref) / std::max(std::fabs(ref), 1e-30));
    }
  state.counters["coeff_rel_diff"] = diff;
  state.counters["polynomials"] = polys;
  zrbench::reportFloor(state, path, floor);
}
BENCHMARK(BM_CamLeastSquaresFits);

}  // namespace
BENCHMARK_MAIN();
