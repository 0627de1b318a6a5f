/* The network drive's torque function and torque limiter (see hxr_net_torque.h): plain
 * arithmetic over the node's values, the other ParIDs it needs read through the caller. */
#include "hxr_net_torque.h"
#include <math.h>

#define CMD_START 258u
#define PAR_OWN_SET 1382u
#define NO_RAMP 1e36f

void hxr_net_torque_init(HxrNetTorque* t) {
  t->source = PAR_OWN_SET;
  t->ramp = 1e37f;
  t->lim_mode = 1;
  t->lim_1488 = 281;
  static const uint16_t defaults[4] = {248, 249, 348, 349};
  for (unsigned i = 0; i < 4; ++i) t->lim_par[i] = defaults[i];
}

void hxr_net_torque_cycle(HxrNetTorque* t, float* torque, float cycle_s, HxrNetTorqueRead read, void* ctx) {
  const int active = t->cmd == CMD_START;
  uint16_t s = (uint16_t)(t->status & ~3u);
  if (active) {
    float target = t->set;
    if (t->source != PAR_OWN_SET) {
      float v = 0.0f;
      target = read(ctx, t->source, &v) == 0 && isfinite(v) ? v : 0.0f;
    }
    float now = isfinite(*torque) ? *torque : 0.0f;
    if (!(t->ramp < NO_RAMP) || !(t->ramp > 0.0f)) {
      now = target;
    } else {
      const float step = t->ramp * cycle_s;
      now = fabsf(target - now) <= step ? target : now + (target > now ? step : -step);
    }
    *torque = now;
    s |= 1u;
    if (now == target) s |= 2u;
  }
  t->status = s;
  uint16_t lim = 0;
  if (t->lim_mode == 2u) {
    const float load = fabsf(*torque);
    for (unsigned i = 0; i < 4; ++i) {
      float v = 0.0f;
      if (read(ctx, t->lim_par[i], &v) == 0 && isfinite(v) && load >= v) lim |= (uint16_t)(1u << i);
    }
  }
  t->lim_status = lim;
}
