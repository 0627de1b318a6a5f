/* The power meter of the simulated network drive (hxr_net_power.h). */
#include "hxr_net_power.h"

static void measured(HxrNetPower* p) {
  /* The counter wraps at 16 bits, and a restart outranks a jump: from 7 with jump 2 it goes to 10,
     with restart set to 1. */
  p->counter = p->restart ? 1u : (uint16_t)(p->counter + 1u + p->jump);
  p->restart = 0;
  p->jump = 0;
  p->cycle_time = p->period;
  const float k = p->mode == 2u ? 2.0f : 1.0f;
  p->mean = HXR_NET_POWER_MEAN * k;
  p->min = HXR_NET_POWER_MIN * k;
  p->max = HXR_NET_POWER_MAX * k;
  p->reactive = HXR_NET_POWER_REACTIVE * k;
  const float energy = p->mean * (float)p->period * 1e-6f;
  p->consumed += energy;
  p->produced += energy * HXR_NET_POWER_FED_BACK;
}

void hxr_net_power_cycle(HxrNetPower* p, uint64_t dt_us) {
  if (p->mode != 1u && p->mode != 2u) {
    p->elapsed_us = 0;
    return;
  }
  p->elapsed_us += dt_us;
  const uint64_t period = p->period ? p->period : 1u;
  if (p->elapsed_us < period) return;
  /* The remainder carries over, and a frame spanning several periods ends one measurement: period
     400 and 1000 us leave 200. */
  p->elapsed_us %= period;
  measured(p);
}
