/* The one simulated clock of the platform. Every time source (microsecond counter,
 * millisecond clock, real-time clock, DTGetTime) reads it. Tests advance it
 * explicitly; the runner can map it to the host's monotonic clock (real-time mode). */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/clock.h. */
#ifndef ZR_CLOCK_H
#define ZR_CLOCK_H
#include "zr/types.h"
ZR_BEGIN_C
/* Kernel and C-runtime clock calls. */
typedef struct RTCtime_typ {
  UINT year; USINT month; USINT day; USINT wday; /* 0 = Sunday */
  USINT hour; USINT minute; USINT second; UINT millisec; UINT microsec;
} RTCtime_typ;
ZR_API UDINT RtkReadUsecCounter(void);
ZR_API UINT RtkGetRealTimeClock(RTCtime_typ* rtc);
ZR_API UDINT clock_ms(void);
ZR_END_C
#endif
