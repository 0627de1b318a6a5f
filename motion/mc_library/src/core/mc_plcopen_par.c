/* The PLCopen parameters of an axis (mc_plcopen_par.h). */
#include "mc_plcopen_par.h"
#include "mc_axis_fields.h"

/* Scales the axis structure's values by the record's own invFactor, so invFactor, factor and
   period must be set before the call; a repeated call overwrites values written to these fields
   since. */
void setPLCopenParameters(MC_OBJ* o, const ORV10AXIS_typ* ax) {
  const float k = o->invFactor;
  o->swEndPos = (float)mc_i32(ax, NC_AX_SW_END_POS) * k;
  o->swEndNeg = (float)mc_i32(ax, NC_AX_SW_END_NEG) * k;
  o->par4 = o->par5 = o->par6 = 1.0f;
  o->lagError = mc_f32(ax, NC_AX_LAG_ERROR) * k;
  o->maxVelPos = o->maxVelNeg = mc_f32(ax, NC_AX_LIMITS) * k;
  o->actVelocityUnits = mc_live_f32(ax, NC_AX_SPEED) * k;
  o->cmdVelocityUnits = 0.0f;
  o->maxAccPos = o->maxAccNeg = mc_f32(ax, NC_AX_LIMITS + 8u) * k;
  o->maxDecPos = o->maxDecNeg = mc_f32(ax, NC_AX_LIMITS + 12u) * k;
  /* Not scaled by k: the override is a ratio, 10000 meaning 1.0. */
  o->overrideValue = (float)mc_u16(ax, NC_AX_OVERRIDE_V);
  /* Six consecutive floats: i = 5 reads byte offset 20 into parameter 1006. */
  for (unsigned i = 0; i < 6; ++i) o->basis[i] = mc_f32(ax, NC_AX_BASIS_MOVES + 4u * i) * k;
  o->parFactor = o->factor;
  o->parPeriod = o->period;
  o->par1010 = 2;
  o->par1011 = 1;
  o->dynamicsSource = 255;
  o->stopSelection = 255;
  o->swLimitIgnore = 0;
  o->decelLimitMode = 255;
  o->encHalfRange = 0;
}
