/* The movement stop's ramp and standstill detection (see hxr_stop_ramp.h). */
#include "hxr_stop_ramp.h"
#include <math.h>
#include "hxr_profile.h"

#define EPS SPF_EPS

static float clampf(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

float hxr_stop_ramp_setup(HxrStop* s, int32_t code, float d, float a, float h, float t, int dir_pos) {
  s->decel = d;
  s->dir_pos = (uint8_t)(dir_pos != 0);
  if (code == 10 || code == 20 || h < t) {
    s->j = d;
    return dir_pos ? -d : d;
  }
  s->j = fmaxf(d, a) * t / (h + t);
  return a;
}

int hxr_stop_ramp_step(HxrStop* s, float* v, float* a) {
  float ta = spf_vta(fabsf(*v), s->j);
  if (*v >= 0.0f) ta = -ta;
  ta = clampf(ta, -s->decel, s->decel);
  const float step = clampf(ta - *a, -1.01f * s->j, 1.01f * s->j);
  *a += step;
  *v += *a;
  if (s->dir_pos ? *v <= EPS : *v >= -EPS) {
    *v = 0.0f;
    *a = 0.0f;
    s->ramp_finished = 1;
    return 1;
  }
  return 0;
}

void hxr_stop_watch(HxrStop* s, float act_v) {
  s->facc = (act_v - s->v_prev) * 0.09090909f + s->facc * 0.90909094f;
  s->v_prev = act_v;
  if (s->settle > 0) --s->settle;
}

void hxr_stop_standstill(HxrStop* s, float act_v) {
  if (s->standstill) return;
  const int pos = s->v_start >= 0.0f;
  const int reached = pos ? act_v < EPS : act_v > -EPS;
  /* settled: the filtered acceleration no longer acts against the motion, and the axis
   * is inside the standstill window (a speed that has not fallen at all is no standstill) */
  const int settled = s->settle == 0 && (pos ? s->facc > -EPS : s->facc < EPS) && fabsf(act_v) <= HXR_STOP_STANDSTILL_V;
  if (reached || settled) s->standstill = 1;
}
