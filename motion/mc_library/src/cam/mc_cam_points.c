/* The cam from points (see mc_cam_points.h): the point checks, the boundaries placed by
 * equal shares of the polyline's length, the three interpolation kinds, the Hermite
 * corrections that impose end derivatives or make the least-squares polynomials
 * continuous, and the output. The spline's slope system is tridiagonal and diagonally
 * dominant: it is eliminated on its three diagonals in the order of the dense
 * decomposition, which then exchanges no rows, so the slopes are those of the dense
 * system; where the scaled pivots would ask for an exchange the dense system solves it.
 * Beyond the rules taken literally (judged sound, see docs/ARCHITECTURE.md): an imposed
 * end slope is corrected by a quintic that keeps value, slope and curvature at the far
 * end (a cubic would break the curvature at the first or last inner boundary), and the
 * least-squares kinds take the first slave position by such a correction rather than by
 * a replaced constant term, which would break the value at the first boundary. */
#include "mc_cam_points.h"

#include <math.h>
#include <string.h>

#include "mc_cam_laws.h"
#include "mc_cam_poly.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_convert.h"

#define EPS MC_CAM_EPS
#define CONTINUITY 3u

/* ---- the points ---- */
static double xAt(const McCamTaip* w, uint32_t i) {
  if (w->masters) return (double)w->masters[i];
  if (i + 1u == w->n) return (double)w->period;
  return (double)(float)((double)w->period * (double)i / (double)(w->n - 1u));
}
static double yAt(const McCamTaip* w, uint32_t i) { return (double)w->slaves[i]; }

/* The last point at or left of x (0 when x lies before the first). */
static uint32_t leftOf(const McCamTaip* w, double x) {
  uint32_t lo = 0, hi = w->n - 1u;
  if (x >= xAt(w, hi)) return hi;
  while (hi - lo > 1u) {
    const uint32_t mid = lo + (hi - lo) / 2u;
    if (xAt(w, mid) <= x) lo = mid;
    else hi = mid;
  }
  return lo;
}

/* The piecewise linear interpolation of the slave positions (JobEvaluate). */
static double jobEvaluate(const McCamTaip* w, double x) {
  const uint32_t j = leftOf(w, x);
  if (j + 1u >= w->n || x <= xAt(w, j)) return yAt(w, j);
  const double x0 = xAt(w, j), x1 = xAt(w, j + 1u);
  if (x >= x1) return yAt(w, j + 1u);
  return yAt(w, j) + (yAt(w, j + 1u) - yAt(w, j)) * (x - x0) / (x1 - x0);
}

/* The point nearest to x; a tie takes the right one. */
static uint32_t nearest(const McCamTaip* w, double x) {
  const uint32_t l = leftOf(w, x);
  if (l + 1u >= w->n || xAt(w, l) == x) return l;
  const uint32_t r = l + 1u;
  return (x - xAt(w, l) < xAt(w, r) - x) ? l : r;
}

static double getSlope(const McCamTaip* w, double x) {
  const uint32_t k = nearest(w, x);
  const uint32_t a = k == 0u ? 0u : k - 1u, b = k + 1u >= w->n ? k : k + 1u;
  if (a == b) return 0.0;
  return (yAt(w, b) - yAt(w, a)) / (xAt(w, b) - xAt(w, a));
}

static double getCurv(const McCamTaip* w, double x) {
  const uint32_t k = nearest(w, x);
  if (k == 0u || k + 1u >= w->n) return 0.0;
  const double xk = xAt(w, k), yk = yAt(w, k);
  const double right = (yAt(w, k + 1u) - yk) / (xAt(w, k + 1u) - xk);
  const double left = (yAt(w, k - 1u) - yk) / (xAt(w, k - 1u) - xk);
  return (right - left) / ((xAt(w, k + 1u) - xAt(w, k - 1u)) / 2.0);
}

/* ---- the distance measures ---- */
static double distance(const McCamTaip* w, double a, double b) {
  switch (w->distance) {
    case MC_TA_EQUI_ABSCISSA: return fabs(b - a);
    case MC_TA_EQUI_CURVATURE: {
      const double lo = a < b ? a : b, hi = a < b ? b : a, q = 2.0 * lo - hi;
      if (lo == hi || q < xAt(w, 0) || q > xAt(w, w->n - 1u)) return 0.0;
      return sqrt(fabs(jobEvaluate(w, q) - 2.0 * jobEvaluate(w, lo) + jobEvaluate(w, hi)) / ((hi - lo) * (hi - lo)));
    }
    default: {
      const double dx = b - a, dy = jobEvaluate(w, b) - jobEvaluate(w, a);
      return sqrt(dx * dx + dy * dy);
    }
  }
}

static double fullDistance(const McCamTaip* w) {
  if (w->distance == MC_TA_EQUI_ABSCISSA) return fabs(xAt(w, w->n - 1u) - xAt(w, 0));
  double d = 0.0;
  for (uint32_t j = 1; j < w->n; ++j) d += distance(w, xAt(w, j - 1u), xAt(w, j));
  return d;
}

/* insertBoundaries */
static void insertBoundaries(McCamTaip* w) {
  const uint32_t m = w->maxPoly;
  w->boundaryCount = 0;
  if (w->n <= m + 1u) {
    for (uint32_t j = 0; j < w->n; ++j) w->boundary[j] = (float)xAt(w, j);
    w->boundaryCount = w->n;
    return;
  }
  const double D = fullDistance(w);
  w->boundary[0] = (float)xAt(w, 0);
  uint32_t count = 1, lastPoint = 0;
  double sum = 0.0;
  for (uint32_t j = 1; j < w->n && count < m + 1u; ++j) {
    sum += distance(w, xAt(w, j - 1u), xAt(w, j));
    if ((double)count * D / (double)m - sum <= EPS) {
      w->boundary[count++] = (float)xAt(w, j);
      lastPoint = j;
    }
  }
  if (lastPoint != w->n - 1u) {
    if (count < m + 1u) ++count;
    w->boundary[count - 1u] = (float)xAt(w, w->n - 1u);
  }
  w->boundaryCount = (uint16_t)count;
}

/* ---- polynomials of the workspace ---- */
static double factorial(unsigned k) {
  double f = 1.0;
  for (unsigned i = 2; i <= k; ++i) f *= i;
  return f;
}

/* The k-th derivative of polynomial i at h (evalPosDerivative). */
static double derivative(const McCamTaip* w, uint32_t i, unsigned k, double h) {
  double v = 0.0;
  for (int c = 6; c >= (int)k; --c) v = v * h + (double)w->coeff[i][c] * factorial((unsigned)c) / factorial((unsigned)c - k);
  return v;
}

static double lengthOf(const McCamTaip* w, uint32_t i) {
  return (double)w->boundary[i + 1u] - (double)w->boundary[i];
}

/* The quintic with value, slope and curvature at both ends (setAllCoeffs). */
static void setAllCoeffs(McCamTaip* w, uint32_t i, const double s[3], const double e[3]) {
  const double d = lengthOf(w, i);
  const double r = e[0] - s[0] - s[1] * d - s[2] * d * d / 2.0;
  const double u = e[1] - s[1] - s[2] * d;
  const double q = (e[2] - s[2]) / 2.0;
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d;
  float* a = w->coeff[i];
  a[0] = camToReal(s[0]);
  a[1] = camToReal(s[1]);
  a[2] = camToReal(s[2] / 2.0);
  a[3] = camToReal(10.0 * r / d3 - 4.0 * u / d2 + q / d);
  a[4] = camToReal(-15.0 * r / d4 + 7.0 * u / d3 - (e[2] - s[2]) / d2);
  a[5] = camToReal(6.0 * r / d5 - 3.0 * u / d4 + q / d3);
  a[6] = 0.0f;
}

/* createPolynom: the polynomial of degree 2n - 1 over length d with the start derivatives
 * S[0..n-1] and the end derivatives E[0..n-1]. */
static uint16_t createPolynom(CMmaLinearEquations* eq, unsigned n, double d, const double* S, const double* E,
                              double c[7]) {
  if (n < 1u || n > 3u) return mcERR_CAM_GENERAL;
  memset(c, 0, 7 * sizeof c[0]);
  for (unsigned i = 0; i < n; ++i) c[i] = S[i] / factorial(i);
  CMmaLinearEquationsInit(eq, (int32_t)n);
  for (unsigned j = 0; j < n; ++j) {
    double rhs = E[j];
    for (unsigned m = j; m < n; ++m) rhs -= S[m] * pow(d, (double)(m - j)) / factorial(m - j);
    for (unsigned m = 0; m < n; ++m) {
      const unsigned p = n + m;
      eq->matrix[j + 1u][m + 1u] = factorial(p) / factorial(p - j) * pow(d, (double)(p - j));
    }
    eq->rhs[j + 1u] = rhs;
  }
  if (!CMmaCalculate(eq)) return mcERR_CAM_INTERNAL;
  for (unsigned m = 0; m < n; ++m) c[n + m] = CMmaGetSolution(eq, (int32_t)(m + 1u));
  return mcERR_NONE;
}

static void subtract(McCamTaip* w, uint32_t i, const double c[7]) {
  for (int k = 0; k < 7; ++k) w->coeff[i][k] = camToReal((double)w->coeff[i][k] - c[k]);
}

/* The k-th derivative at the start of the first polynomial (left) or at the end of the
 * last (right) becomes `value`; value, slope and curvature at the far end and the other
 * orders at the near end stay. The correction is the quintic that is zero in value,
 * slope and curvature at the far end for k = 1 too (a cubic there would keep only value
 * and slope and break the curvature at the first or last inner boundary); every kind
 * computes with degree 5 or more, so the quintic fits. */
static uint16_t setDerivative(CMmaLinearEquations* eq, McCamTaip* w, int left, unsigned k, double value) {
  if (w->boundaryCount < 2u || 2u * k >= w->degree) return mcERR_CAM_GENERAL;
  const uint32_t i = left ? 0u : (uint32_t)w->boundaryCount - 2u;
  const double L = lengthOf(w, i);
  double S[3] = {0, 0, 0}, E[3] = {0, 0, 0}, c[7];
  if (left) S[k] = derivative(w, i, k, 0.0) - value;
  else E[k] = derivative(w, i, k, L) - value;
  const uint16_t rc = createPolynom(eq, 3u, L, S, E, c);
  if (rc) return rc;
  subtract(w, i, c);
  return mcERR_NONE;
}

static uint16_t setCyclic(CMmaLinearEquations* eq, McCamTaip* w) {
  if (w->boundaryCount < 2u) return mcERR_CAM_GENERAL;
  const uint32_t last = (uint32_t)w->boundaryCount - 2u;
  for (unsigned k = 1; k <= 2u; ++k) {
    const double mean = (derivative(w, 0, k, 0.0) + derivative(w, last, k, lengthOf(w, last))) / 2.0;
    uint16_t rc = setDerivative(eq, w, 1, k, mean);
    if (!rc) rc = setDerivative(eq, w, 0, k, mean);
    if (rc) return rc;
  }
  return mcERR_NONE;
}

/* ---- the cubic spline ---- */

/* The slopes k1..kb of the spline's system on its three diagonals (sub, diag, sup; rows
 * 1..b): Crout's decomposition with the dense path's scaled pivots, which exchanges no
 * row of this system. 1 solved into rhs, 0 when a pivot would need an exchange or is 0. */
static int tridiagonalSolve(uint32_t b, double* sub, double* diag, double* sup, double* rhs) {
  double scale[MC_EQU_MAX + 1];
  for (uint32_t i = 1; i <= b; ++i) {
    double big = fabs(diag[i]);
    if (i > 1u && fabs(sub[i]) > big) big = fabs(sub[i]);
    if (i < b && fabs(sup[i]) > big) big = fabs(sup[i]);
    if (big == 0.0) return 0;
    scale[i] = 1.0 / big;
  }
  for (uint32_t j = 1; j <= b; ++j) {
    /* above the diagonal: sup[j - 1] is unchanged (only zero products before it) */
    if (j > 1u) diag[j] -= sub[j] * sup[j - 1u];
    const double here = scale[j] * fabs(diag[j]);
    if (j < b && !(scale[j + 1u] * fabs(sub[j + 1u]) < here)) return 0;
    if (diag[j] == 0.0) return 0;
    if (j != b) sub[j + 1u] *= 1.0 / diag[j];
  }
  uint32_t first = 0;
  for (uint32_t i = 1; i <= b; ++i) {
    double sum = rhs[i];
    if (first != 0u) {
      if (i - 1u >= first) sum -= sub[i] * rhs[i - 1u];
    } else if (sum != 0.0) {
      first = i;
    }
    rhs[i] = sum;
  }
  for (uint32_t i = b; i >= 1u; --i) {
    double sum = rhs[i];
    if (i < b) sum -= sup[i] * rhs[i + 1u];
    rhs[i] = sum / diag[i];
  }
  return 1;
}

static uint16_t splineKind(CMmaLinearEquations* eq, McCamTaip* w) {
  const uint32_t b = w->boundaryCount;
  if (b < 3u) return mcERR_CAM_TOO_FEW_POINTS;
  if (w->degree < 3u) return mcERR_CAM_GENERAL;
  double x[MC_EQU_MAX + 1], y[MC_EQU_MAX + 1];
  double sub[MC_EQU_MAX + 1], diag[MC_EQU_MAX + 1], sup[MC_EQU_MAX + 1], k[MC_EQU_MAX + 1];
  for (uint32_t i = 1; i <= b; ++i) {
    x[i] = (double)w->boundary[i - 1u];
    y[i] = jobEvaluate(w, x[i]);
  }
  memset(sub, 0, sizeof sub);
  memset(sup, 0, sizeof sup);
  diag[1] = 1.0;
  k[1] = (y[2] - y[1]) / (x[2] - x[1]);
  diag[b] = 1.0;
  k[b] = (y[b] - y[b - 1u]) / (x[b] - x[b - 1u]);
  for (uint32_t i = 2; i < b; ++i) {
    const double h1 = x[i] - x[i - 1u], h2 = x[i + 1u] - x[i];
    sub[i] = 1.0 / h1;
    diag[i] = 2.0 * (1.0 / h1 + 1.0 / h2);
    sup[i] = 1.0 / h2;
    k[i] = 3.0 * ((y[i] - y[i - 1u]) / (h1 * h1) + (y[i + 1u] - y[i]) / (h2 * h2));
  }
  double kk[MC_EQU_MAX + 1], d2[MC_EQU_MAX + 1], s2[MC_EQU_MAX + 1];
  memcpy(kk, k, sizeof kk);
  memcpy(d2, diag, sizeof d2);
  memcpy(s2, sub, sizeof s2);
  if (!tridiagonalSolve(b, s2, d2, sup, kk)) {
    CMmaLinearEquationsInit(eq, (int32_t)b);
    for (uint32_t i = 1; i <= b; ++i) {
      eq->matrix[i][i] = diag[i];
      if (i > 1u) eq->matrix[i][i - 1u] = sub[i];
      if (i < b) eq->matrix[i][i + 1u] = sup[i];
      eq->rhs[i] = k[i];
    }
    if (!CMmaCalculate(eq)) return mcERR_CAM_INTERNAL;
    for (uint32_t i = 1; i <= b; ++i) kk[i] = CMmaGetSolution(eq, (int32_t)i);
  }
  for (uint32_t i = 1; i < b; ++i) {
    const double d = x[i + 1u] - x[i], F = (y[i + 1u] - y[i]) / d;
    float* a = w->coeff[i - 1u];
    memset(a, 0, 7 * sizeof a[0]);
    a[0] = camToReal(y[i]);
    a[1] = camToReal(kk[i]);
    a[2] = camToReal((3.0 * F - 2.0 * kk[i] - kk[i + 1u]) / d);
    a[3] = camToReal((kk[i] - 2.0 * F + kk[i + 1u]) / (d * d));
  }
  return mcERR_NONE;
}

/* The spline's slope system as the dense equation system would hold it (for tests and
 * benchmarks that compare both paths): the boundaries must be placed. */
void camSplineDenseSystem(const McCamTaip* w, CMmaLinearEquations* eq) {
  const uint32_t b = w->boundaryCount;
  CMmaLinearEquationsInit(eq, (int32_t)b);
  double x[MC_EQU_MAX + 1], y[MC_EQU_MAX + 1];
  for (uint32_t i = 1; i <= b; ++i) {
    x[i] = (double)w->boundary[i - 1u];
    y[i] = jobEvaluate(w, x[i]);
  }
  eq->matrix[1][1] = 1.0;
  eq->rhs[1] = (y[2] - y[1]) / (x[2] - x[1]);
  eq->matrix[b][b] = 1.0;
  eq->rhs[b] = (y[b] - y[b - 1u]) / (x[b] - x[b - 1u]);
  for (uint32_t i = 2; i < b; ++i) {
    const double h1 = x[i] - x[i - 1u], h2 = x[i + 1u] - x[i];
    eq->matrix[i][i - 1u] = 1.0 / h1;
    eq->matrix[i][i] = 2.0 * (1.0 / h1 + 1.0 / h2);
    eq->matrix[i][i + 1u] = 1.0 / h2;
    eq->rhs[i] = 3.0 * ((y[i] - y[i - 1u]) / (h1 * h1) + (y[i + 1u] - y[i]) / (h2 * h2));
  }
}

/* ---- the slope kinds ---- */
static double boundaryCurvature(const McCamTaip* w, uint32_t o) {
  const double xo = (double)w->boundary[o];
  if (o == 0u) return getCurv(w, xo);
  const double s = (double)w->boundary[o - 1u];
  const double t = o + 1u < w->boundaryCount ? (double)w->boundary[o + 1u] : xo;
  return (getCurv(w, (3.0 * xo + s) / 4.0) + getCurv(w, xo) + getCurv(w, (3.0 * xo + t) / 4.0)) / 3.0;
}

static uint16_t slopeKind(McCamTaip* w) {
  if (w->degree < 5u || w->boundaryCount < 2u) return mcERR_CAM_GENERAL;
  for (uint32_t i = 0; i + 1u < w->boundaryCount; ++i) {
    const double x0 = (double)w->boundary[i], x1 = (double)w->boundary[i + 1u];
    const double s[3] = {jobEvaluate(w, x0), getSlope(w, x0), w->curvature ? boundaryCurvature(w, i) : 0.0};
    const double e[3] = {jobEvaluate(w, x1), getSlope(w, x1), w->curvature ? boundaryCurvature(w, i + 1u) : 0.0};
    setAllCoeffs(w, i, s, e);
  }
  return mcERR_NONE;
}

/* ---- the least-squares kinds ---- */
uint16_t camBestfitWindow(const McCamTaip* w, uint32_t i, uint32_t* firstOut, uint32_t* lastOut, uint32_t* degree) {
  const uint32_t polys = (uint32_t)w->boundaryCount - 1u;
  const double v = (double)w->boundary[i], e = (double)w->boundary[i + 1u];
  int64_t first = nearest(w, v), last = nearest(w, e);
  if (i > 0u) first = orv_trunc_i64(0.5 + 0.8 * (double)first + 0.2 * (double)nearest(w, (double)w->boundary[i - 1u]));
  if (i + 1u < polys)
    last = orv_trunc_i64(0.5 + 0.8 * (double)last + 0.2 * (double)nearest(w, (double)w->boundary[i + 2u]));
  uint32_t d = w->degree;
  if (d > w->n - 1u) d = w->n - 1u;
  if (last - first + 1 < (int64_t)d + 1) {
    const int64_t missing = (int64_t)d + 1 - (last - first + 1);
    first -= missing / 2;
    last += missing - missing / 2;
    if (first < 0) {
      last -= first;
      first = 0;
    }
    if (last > (int64_t)w->n - 1) {
      first -= last - ((int64_t)w->n - 1);
      last = (int64_t)w->n - 1;
      if (first < 0) first = 0;
    }
    if (last - first + 1 < (int64_t)d + 1) return mcERR_CAM_GENERAL;
  }
  *firstOut = (uint32_t)first;
  *lastOut = (uint32_t)last;
  *degree = d;
  return mcERR_NONE;
}

uint16_t camBestfitPolynom(CMmaLinearEquations* eq, McCamTaip* w, uint32_t i) {
  uint32_t first, last, d;
  const uint16_t rc = camBestfitWindow(w, i, &first, &last, &d);
  if (rc) return rc;
  const double v = (double)w->boundary[i];
  CMmaLinearEquationsInit(eq, (int32_t)d + 1);
  for (uint32_t p = first; p <= last; ++p) {
    const double t = xAt(w, p) - v, y = yAt(w, p);
    double tp[13];
    tp[0] = 1.0;
    for (unsigned q = 1; q <= 2u * d; ++q) tp[q] = tp[q - 1u] * t;
    for (unsigned j = 0; j <= d; ++j) {
      for (unsigned k = 0; k <= d; ++k) eq->matrix[j + 1u][k + 1u] += tp[j + k];
      eq->rhs[j + 1u] += y * tp[j];
    }
  }
  if (!CMmaCalculate(eq)) return mcERR_CAM_INTERNAL;
  memset(w->coeff[i], 0, sizeof w->coeff[i]);
  for (unsigned k = 0; k <= d; ++k) w->coeff[i][k] = camToReal(CMmaGetSolution(eq, (int32_t)k + 1));
  return mcERR_NONE;
}

/* modifyPolynom: value, slope and curvature joined at the inner boundaries, from the last
 * polynomial back to the first. */
static uint16_t modifyPolynoms(CMmaLinearEquations* eq, McCamTaip* w) {
  const uint32_t polys = (uint32_t)w->boundaryCount - 1u;
  for (uint32_t i = polys; i-- > 0u;) {
    const double L = lengthOf(w, i);
    double S[CONTINUITY], E[CONTINUITY], c[7];
    for (unsigned k = 0; k < CONTINUITY; ++k) {
      const double start = derivative(w, i, k, 0.0), end = derivative(w, i, k, L);
      const double wantStart = i > 0u ? (start + derivative(w, i - 1u, k, lengthOf(w, i - 1u))) / 2.0 : start;
      const double wantEnd = i + 1u < polys ? derivative(w, i + 1u, k, 0.0) : end;
      S[k] = start - wantStart;
      E[k] = end - wantEnd;
    }
    const uint16_t rc = createPolynom(eq, CONTINUITY, L, S, E, c);
    if (rc) return rc;
    subtract(w, i, c);
  }
  return mcERR_NONE;
}

static uint16_t bestfitKind(CMmaLinearEquations* eq, McCamTaip* w) {
  if ((uint32_t)w->degree + 1u < 2u * w->continuity || w->boundaryCount < 2u) return mcERR_CAM_GENERAL;
  for (uint32_t i = 0; i + 1u < w->boundaryCount; ++i) {
    const uint16_t rc = camBestfitPolynom(eq, w, i);
    if (rc) return rc;
  }
  return modifyPolynoms(eq, w);
}

/* ---- the calculation ---- */
/* An integer within 2^-23 that the master period (u32) can hold. */
static int integerWithin(double v) {
  return isfinite(v) && fabs(v - nearbyint(v)) <= EPS && nearbyint(v) <= 4294967295.0;
}

/* checkIpPos */
static uint16_t checkIpPos(const float* masters, const float* slaves, uint32_t n, const McCamIpParams* par) {
  if (n < 2u) return mcERR_CAM_TOO_FEW_POINTS;
  if (!masters) {
    const double P = (double)par->masterPeriod;
    if (P == 0.0) return mcERR_CAM_MASTER_PERIOD_ZERO;
    /* A period that truncates to another master period than its last position is refused;
     * one within 2^-23 of 0 has no length for the points (equal ends): period 0. */
    if (!(P > 0.0) || !integerWithin(P)) return mcERR_CAM_LAST_POSITION;
    if (nearbyint(P) < 1.0) return mcERR_CAM_MASTER_PERIOD_ZERO;
  } else {
    if (!(fabs((double)masters[0]) < EPS)) return mcERR_CAM_FIRST_POINT;
    if (!integerWithin((double)masters[n - 1u]) || nearbyint((double)masters[n - 1u]) < 1.0)
      return mcERR_CAM_LAST_POSITION;
    for (uint32_t i = 0; i + 1u < n; ++i)
      if (!((double)masters[i + 1u] - (double)masters[i] >= EPS)) return mcERR_CAM_NOT_MONOTONIC;
  }
  if (!slaves) return mcERR_DATA_ADDRESS;
  /* every slave position and the end conditions finite: nothing else can reach the
   * coefficients */
  for (uint32_t i = 0; i < n; ++i)
    if (!isfinite(slaves[i])) return mcERR_CAM_GENERAL;
  if (!isfinite(par->startSlope) || !isfinite(par->startCurvature) || !isfinite(par->endSlope) ||
      !isfinite(par->endCurvature))
    return mcERR_CAM_GENERAL;
  return mcERR_NONE;
}

uint16_t CalculateCamFromPoints(CMmaLinearEquations* eq, McCamTaip* w, const float* masters, const float* slaves,
                                uint32_t n, const McCamIpParams* par, McCamProfileData* cam) {
  uint16_t rc = checkIpPos(masters, slaves, n, par);
  if (rc) return rc;
  if (n > 0xFFFFu) return mcERR_CAM_GENERAL;
  uint8_t kind, degree, curvature = 0;
  switch (par->mode >> 8) {
    case 0: case 1: kind = MC_TA_SPLINE; degree = 5; break;
    case 2: kind = MC_TA_SLOPES; degree = 5; break;
    case 3: kind = MC_TA_SLOPES; degree = 5; curvature = 1; break;
    case 4: kind = MC_TA_BESTFIT; degree = 5; break;
    case 5: kind = MC_TA_BESTFIT; degree = 6; break;
    default: return mcERR_CAM_IP_MODE;
  }
  /* TaInterpolInit */
  const uint32_t maxPoly = par->maxPoly == 0u ? MC_CAM_MAX_POLY : par->maxPoly;
  if (maxPoly > MC_CAM_MAX_POLY) return mcERR_CAM_TOO_MANY_POLY;
  memset(w, 0, sizeof *w);
  w->masters = masters;
  w->slaves = slaves;
  w->n = (uint16_t)n;
  w->period = par->masterPeriod;
  w->maxPoly = (uint8_t)maxPoly;
  w->degree = degree;
  w->continuity = CONTINUITY;
  w->curvature = curvature;
  w->kind = kind;
  w->distance = MC_TA_EQUI_ARCLENGTH;
  /* createInterpolation */
  insertBoundaries(w);
  switch (w->kind) {
    case MC_TA_SPLINE: rc = splineKind(eq, w); break;
    case MC_TA_SLOPES: rc = slopeKind(w); break;
    case MC_TA_BESTFIT: rc = bestfitKind(eq, w); break;
    default: rc = mcERR_CAM_GENERAL; break;
  }
  if (rc) return rc;
  if (par->cyclic == 1u) {
    rc = setCyclic(eq, w);
    if (rc) return rc;
  } else {
    /* a refused end condition leaves its polynomial as it was */
    (void)setDerivative(eq, w, 1, 1, (double)par->startSlope);
    (void)setDerivative(eq, w, 1, 2, (double)par->startCurvature);
    (void)setDerivative(eq, w, 0, 1, (double)par->endSlope);
    (void)setDerivative(eq, w, 0, 2, (double)par->endCurvature);
  }
  /* The cam starts at the first slave position. The least-squares kinds do not pass
   * through it: their first polynomial takes it by the same correction (zero in slope and
   * curvature at its start and in value, slope and curvature at its end) rather than by
   * a changed constant term alone, which would break the value at the first boundary. */
  if (w->kind == MC_TA_BESTFIT) (void)setDerivative(eq, w, 1, 0, (double)slaves[0]);
  const double rise = (double)slaves[n - 1u] - (double)slaves[0];
  if (!(fabs(rise) < 2147483647.0)) return mcERR_CAM_LAST_POSITION; /* the slave period (i32) */
  const uint32_t polys = (uint32_t)w->boundaryCount - 1u;
  for (uint32_t i = 0; i < polys; ++i) {
    memcpy(cam->poly[i].a, w->coeff[i], sizeof cam->poly[i].a);
    cam->poly[i].end = w->boundary[i + 1u];
  }
  cam->poly[0].a[0] = slaves[0];
  if (!camCoefficientsFinite(cam, polys)) return mcERR_CAM_INTERNAL;
  cam->n = polys;
  const double first = xAt(w, 0), last = xAt(w, n - 1u);
  /* Both ends lie within 2^-23 of an integer: the period is the nearest one (truncated,
   * a difference just below it would lose a unit and fail the data check). */
  cam->masterPeriod = (uint32_t)nearbyint(last - first);
  cam->slavePeriod = (int32_t)round(rise);
  return mcERR_NONE;
}
