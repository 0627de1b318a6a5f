/* The holding brake's mode word and position-error scaling (mc_brake_mode.h). */
#include "mc_brake_mode.h"

uint16_t McBrakeModeWord(const MC_BRAKE_CONFIG_PAR_typ* c, uint16_t mode) {
  uint16_t w = c->ConfigFlag1;
  if (!c->ConfigFlag2) w |= 1u << 1;
  if (!c->ConfigFlag3) w |= 1u << 2;
  if (!c->ConfigFlag4) w |= 1u << 3;
  if (c->ConfigFlag7) w |= 1u << 4;
  if (c->ConfigFlag8) w |= 1u << 5;
  if (!c->ConfigFlag5) w |= 1u << 6;
  if (c->ConfigFlag6) w |= 1u << 7;
  w = (uint16_t)(w | (uint16_t)c->ConfigFlag9 << 8);
  return (uint16_t)(w | (mode & MC_BRAKE_MODE_TEST_BIT));
}

float McBrakeToDrive(float units, uint32_t factor, uint32_t enc_rev, uint32_t load_units) {
  if (load_units == 0) return 0.0f;
  return units * (float)factor * (float)enc_rev / (float)load_units;
}

float McBrakeToUnits(int32_t drive, uint32_t factor, uint32_t enc_rev, uint32_t load_units) {
  const float d = (float)enc_rev * (float)factor;
  if (d == 0.0f) return 0.0f;
  return (float)drive * (float)load_units / d;
}
