/* Simulation control of the task context (zr/rtk.h). */
#ifndef ZR_SIM_RTK_H
#define ZR_SIM_RTK_H
#include "zr/rtk.h"
ZR_BEGIN_C
/* Marks the calling thread as (not) running a cyclic task. */
ZR_API void zr_set_cyclic_context(BOOL on);
ZR_END_C
#endif
