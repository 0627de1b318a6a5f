/* Simulation control of the task context (zr/rtk.h). */
#ifndef ZR_SIM_RTK_H
#define ZR_SIM_RTK_H
#include "zr/rtk.h"
ZR_BEGIN_C
/* Marks the calling thread as (not) running a cyclic task. */
ZR_API void zr_set_cyclic_context(BOOL on);
/* Number of critical sections in the kernel's memory: the live ones and the deleted ones
 * still kept because a thread might be on its way into or out of one (a deleted section
 * is freed as soon as none can be). */
ZR_API UDINT zr_rtk_section_count(void);
ZR_END_C
#endif
