/* The holding-brake test of the simulated network drive (hxr_net_brake.h). */
#include "hxr_net_brake.h"
#include <math.h>

void hxr_net_brake_start(HxrNetBrake* b, uint32_t frame_us) {
  const double frames = isfinite(b->duration) && b->duration > 0.0f ? (double)b->duration * 1e6 / (frame_us ? frame_us : 1u) : 1.0;
  /* the frames nearest to the duration, at least one */
  b->left = frames >= 1.5 ? (frames < 4e9 ? (uint32_t)(frames + 0.5) : 4000000000u) : 1u;
  b->status = HXR_NET_BRAKE_RUNNING;
  b->max_pos_err = 0;
}

void hxr_net_brake_cycle(HxrNetBrake* b) {
  if (!b->left || --b->left) return;
  b->status = b->fail ? HXR_NET_BRAKE_FAILED : 0u;
  b->max_pos_err = b->measured;
}
