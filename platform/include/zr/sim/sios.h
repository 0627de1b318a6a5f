/* Controls of the user log (zr/sios.h): the events recorded since the last reset, in
 * order (the last 256 kept). The clock functions follow zr/sim/clock.h. */
#ifndef ZR_SIM_SIOS_H
#define ZR_SIM_SIOS_H
#include "zr/sios.h"
ZR_BEGIN_C

typedef struct ZR_USERLOG_EVENT {
  UDINT kind, event, a, b;
  uint64_t time_us;
} ZR_USERLOG_EVENT;

ZR_API UDINT zr_userlog_count(void);
ZR_API BOOL zr_userlog_get(UDINT index, ZR_USERLOG_EVENT* entry);

ZR_END_C
#endif
