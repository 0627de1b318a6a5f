/* The operating system's synchronous-I/O clock functions and the user log: optional
 * functions that a library looks up by name in the symbol table ("_siosGetTimeUsec",
 * "_siosGetTimeStamp", "_siosClockGetTime", "_UserLogEvent"), all on the one simulated
 * clock. */
#ifndef ZR_SIOS_H
#define ZR_SIOS_H
#include "zr/types.h"
ZR_BEGIN_C

/* Microseconds of the simulated clock (low 32 bits). */
ZR_API UDINT _siosGetTimeUsec(void);
/* The time stamp of trace entries [us], the same clock. */
ZR_API UDINT _siosGetTimeStamp(void);
/* The clock as two words: low and high 32 bits of its microseconds. */
ZR_API void _siosClockGetTime(UDINT* low, UDINT* high);
/* One profiling event of the user log. */
ZR_API void _UserLogEvent(UDINT kind, UDINT event, UDINT a, UDINT b);

ZR_END_C
#endif
