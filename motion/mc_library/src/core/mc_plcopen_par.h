/* The PLCopen parameters of an axis's MC_OBJ (the fields that the parameter blocks read
 * and write by number) taken from its axis structure, in user units. The binding sets
 * them once, the cycle hook again after each global initialisation. */
#ifndef MC_PLCOPEN_PAR_H
#define MC_PLCOPEN_PAR_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The PLCopen parameters of the MC_OBJ from its axis structure (drive units scaled). */
void setPLCopenParameters(MC_OBJ* obj, const ORV10AXIS_typ* axis);

#ifdef __cplusplus
}
#endif
#endif
