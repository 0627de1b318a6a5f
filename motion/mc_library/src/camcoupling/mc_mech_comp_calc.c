/* The pure arithmetic of the position-deviation compensation block (mc_mech_comp.h). */
#include "mc_mech_comp.h"

int32_t McMpdcTrunc(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return (int32_t)v;
}

void McMpdcPoints(const float* p, const float* v, uint32_t n, float f, uint16_t mode, uint16_t source, float* x,
                  float* y, int32_t* offset) {
  if (n == 0u) {
    *offset = 0;
    return;
  }
  const float s = source == 2u ? 1.0f : -1.0f;
  const float p0 = p[0];
  if (mode < 256u || source == 2u) {
    for (uint32_t i = 0; i < n; ++i) {
      x[i] = (p[i] - p0) * f;
      y[i] = mode < 256u ? f * v[i] * s : f * v[i];
    }
    *offset = McMpdcTrunc(f * p0);
  } else {
    const float y0 = f * v[0];
    for (uint32_t i = 0; i < n; ++i) {
      y[i] = f * v[i];
      x[i] = y[i] + (p[i] - p0) * f - y0;
    }
    const int64_t o = (int64_t)McMpdcTrunc(f * p0) + McMpdcTrunc(f * v[0]);
    *offset = o > INT32_MAX ? INT32_MAX : o < INT32_MIN ? INT32_MIN : (int32_t)o;
  }
  x[0] = 0.0f;
}

uint16_t McMpdcDriveMode(uint16_t mode, uint16_t mode_offset) {
  const uint16_t low = (uint16_t)(mode & 0xFFu);
  if (low == 3u || low == 4u) return low;
  return (uint16_t)(low + mode_offset);
}

int McMpdcModeValid(uint16_t mode) {
  const uint16_t low = (uint16_t)(mode & 0xFFu);
  return (mode < 256u || (mode >= 257u && mode <= 261u)) && low >= 1u && low <= 5u;
}
