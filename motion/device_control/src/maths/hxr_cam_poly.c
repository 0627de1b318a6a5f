/* Evaluation and checks of polynomial cams, pure over the cam data block. A section is
 * found by bisection over the end positions; a master position beyond the last end falls
 * into the last section. The download check compares the cam's last end position with
 * its master period as the master sees it: the period converted to f32, within 2^-23 or
 * half an f32 step of the period, whichever is larger, since a cam computed for a period
 * above 2^24 holds that period only as its nearest f32. A check that meets a NaN refuses. */
#include "hxr_cam_poly.h"
#include <string.h>

const CamProfileData one_mod = {1, 1, 1, {{{0.0f, 1.0f, 0, 0, 0, 0, 0}, 1.0f, 0}}};
const CamProfileData zero_mod = {0, 0, 1, {{{0.0f, 1.0f, 0, 0, 0, 0, 0}, 0.0f, 0}}};
const CamProfileData* const special_mod_list[2] = {&zero_mod, &one_mod};

float y_poly_k6(float u, const CamPoly* p) {
  const float* a = p->a;
  return a[0] + u * (a[1] + u * (a[2] + u * (a[3] + u * (a[4] + u * (a[5] + u * a[6])))));
}

float dydx_poly_k6(float u, const CamPoly* p) {
  const float* a = p->a;
  return a[1] + u * (2.0f * a[2] + u * (3.0f * a[3] + u * (4.0f * a[4] + u * (5.0f * a[5] + u * 6.0f * a[6]))));
}

static float section_length(uint32_t k, const CamPoly* p) { return k > 1 ? p[k - 1].xe - p[k - 2].xe : p[0].xe; }

float polynom_xe(uint32_t k, const CamPoly* p) { return y_poly_k6(section_length(k, p), &p[k - 1]); }
float diff_polynom_xe(uint32_t k, const CamPoly* p) { return dydx_poly_k6(section_length(k, p), &p[k - 1]); }

uint32_t cam_section(const CamProfileData* cam, float x) {
  uint32_t lo = 0, hi = cam->n - 1, m = hi / 2;
  while (lo < hi) {
    if (x < cam->p[m].xe) hi = m;
    else lo = m + 1;
    m = (lo + hi) / 2;
  }
  return m;
}

uint32_t cam_section_f64(const CamProfileData* cam, double x) {
  uint32_t lo = 0, hi = cam->n - 1, m = hi / 2;
  while (lo < hi) {
    if (x < (double)cam->p[m].xe) hi = m;
    else lo = m + 1;
    m = (lo + hi) / 2;
  }
  return m;
}

float polynom_function(float x, const CamProfileData* cam) {
  if (cam == &one_mod) return x;
  const uint32_t m = cam_section(cam, x);
  return y_poly_k6(m ? x - cam->p[m - 1].xe : x, &cam->p[m]);
}

float diff_poly_modp(uint8_t fmode, float x, const CamProfileData* cam, float* slope) {
  if (x < 0.0f && !(fmode & CAM_FMODE_NEG)) x = 0.0f;
  const uint32_t m = cam_section(cam, x);
  const float u = m ? x - cam->p[m - 1].xe : x;
  *slope = dydx_poly_k6(u, &cam->p[m]);
  return y_poly_k6(u, &cam->p[m]);
}

double poly_function_cam(uint8_t fmode, double x, const CamProfileData* cam) {
  if (x < 0.0 && !(fmode & CAM_FMODE_NEG)) x = 0.0;
  const uint32_t m = cam_section_f64(cam, x);
  const double u = m ? x - (double)cam->p[m - 1].xe : x;
  const float* a = cam->p[m].a;
  double y = (double)a[6];
  for (int i = 5; i >= 0; --i) y = (double)a[i] + u * y;
  return y;
}

/* Half the distance from f (> 0) to the next f32 above it. */
static double half_step(float f) {
  uint32_t b;
  memcpy(&b, &f, 4);
  ++b;
  float next;
  memcpy(&next, &b, 4);
  return 0.5 * ((double)next - (double)f);
}

uint16_t cam_check_block(const CamProfileData* b, uint32_t len, uint32_t index, float* g) {
  *g = 0.0f;
  if (b->master_period <= 0) return 7;
  /* the count must fit the received bytes, so that no check reads past the block */
  if (b->n < 1 || b->n > CAM_POLY_MAX || 12u + 36u * b->n > len) return 1;
  if (index <= CAM_INDEX_AUT && b->p[0].a[0] != 0.0f) return 2;
  float prev = 0.0f;
  for (uint32_t k = 0; k < b->n; ++k) {
    const float xe = b->p[k].xe;
    if (!(xe >= 0.0f && xe >= prev)) return 4;
    if (b->p[k].reserved) return 9;
    prev = xe;
  }
  /* every coefficient a finite number (detail 10, the library's own addition): a cam
   * that would hand a NaN on is not taken */
  for (uint32_t k = 0; k < b->n; ++k)
    for (unsigned j = 0; j < 7u; ++j)
      if (!(b->p[k].a[j] - b->p[k].a[j] == 0.0f)) return 10;
  const float period = (float)b->master_period;
  const double tol = half_step(period) > 1.0 / 8388608.0 ? half_step(period) : 1.0 / 8388608.0;
  const double diff = (double)period - (double)b->p[b->n - 1].xe;
  if (!(diff <= tol && -diff <= tol)) return 5;
  float d = polynom_xe(b->n, b->p) - b->p[0].a[0] - (float)b->slave_period;
  *g = d < 0.0f ? -d : d;
  if (!(*g <= 1.0f)) return 6;
  return 0;
}

static float curvature(float u, const CamPoly* p) {
  const float* a = p->a;
  return 2.0f * a[2] + u * (6.0f * a[3] + u * (12.0f * a[4] + u * (20.0f * a[5] + u * 30.0f * a[6])));
}

static float fabs_f(float v) { return v < 0.0f ? -v : v; }

uint16_t cam_poly_check(const CamProfileData* b, uint32_t k, float vm, const CamAxLimits* lim) {
  uint16_t d = 0;
  if (k > 1 && fabs_f(b->p[k - 1].a[0] - polynom_xe(k - 1, b->p)) > 0.1f) d = 1;
  if (k < b->n && fabs_f(b->p[k].a[0] - polynom_xe(k, b->p)) > 0.1f) d = 2;
  const float len = section_length(k, b->p);
  const CamPoly* p = &b->p[k - 1];
  float s_pos = 0, c_pos = 0, c_neg = 0, s_neg = 0, n_neg = 0, n_pos = 0;
  if (len > 0.0f) {
    for (unsigned i = 0; i < 10; ++i) {
      const float u = len * (float)i / 10.0f;
      if (!(u < len)) break;
      const float s = dydx_poly_k6(u, p), c = curvature(u, p);
      if (s >= 0.0f) {
        if (s > s_pos) s_pos = s;
        if (c > c_pos) c_pos = c;
        if (c < c_neg) c_neg = c;
      } else {
        if (s < s_neg) s_neg = s;
        if (c < n_neg) n_neg = c;
        if (c > n_pos) n_pos = c;
      }
    }
  }
  const float vm2 = vm * vm;
  if (vm2 * c_pos > lim->a_pos) d = 3;
  if (vm2 * -c_neg > lim->b_pos) d = 4;
  if (vm2 * -n_neg > lim->a_neg) d = 5;
  if (vm2 * n_pos > lim->b_neg) d = 6;
  if (vm * s_pos > lim->v_pos) d = 7;
  if (vm * -s_neg > lim->v_neg) d = 8;
  return d;
}
