/* Calendar time of the controller: DATE_AND_TIME (seconds since 1970-01-01 00:00:00 UTC)
 * and its breakdown. DTGetTime reads the simulated clock (zr/clock.h: its epoch plus the
 * simulated seconds). The conversions use the proleptic Gregorian calendar and cover the
 * whole DATE_AND_TIME range, 1970-01-01 to 2106-02-07 06:28:15.
 *
 * Both conversions are also entries of the symbol table ("DT_TO_DTStructure",
 * "DTStructure_TO_DT"), for callers that look them up by name.
 * Fault point: "dt.gettime" makes DTGetTime answer DT_ERR_CLOCK. */
#ifndef ZR_DT_H
#define ZR_DT_H
#include "zr/types.h"
ZR_BEGIN_C

typedef struct DTStructure {
  UINT year;
  USINT month;    /* 1..12 */
  USINT day;      /* 1..31 */
  USINT wday;     /* 0 = Sunday .. 6 = Saturday */
  USINT hour;
  USINT minute;
  USINT second;
  UINT millisec;
  UINT microsec;
} DTStructure;
#ifdef __cplusplus
#define ZR_DT_ASSERT static_assert
#else
#define ZR_DT_ASSERT _Static_assert
#endif
ZR_DT_ASSERT(sizeof(DTStructure) == 12, "calendar record: 12 bytes");
ZR_DT_ASSERT(offsetof(DTStructure, wday) == 4, "calendar record layout");
ZR_DT_ASSERT(offsetof(DTStructure, millisec) == 8, "calendar record layout");
ZR_DT_ASSERT(offsetof(DTStructure, microsec) == 10, "calendar record layout");
#undef ZR_DT_ASSERT

#define DT_ERR_CLOCK 33200u   /* the real-time clock could not be read */
#define DT_DISABLED 65534u    /* block called with enable FALSE */

/* Function block: with enable TRUE, status 0 and DT1 the current calendar time. */
typedef struct DTGetTime_typ {
  BOOL enable;
  UINT status;
  DATE_AND_TIME DT1;
} DTGetTime_typ;
ZR_API void DTGetTime(DTGetTime_typ* inst);

/* Breaks DT1 down into the record at address pDTStructure (millisec and microsec 0).
 * Returns 0, or 1 for a null address. */
ZR_API UDINT DT_TO_DTStructure(DATE_AND_TIME DT1, UDINT pDTStructure);
/* The DATE_AND_TIME of the record at pDTStructure (weekday, millisec and microsec are
 * not read). A null address, a field out of range (month 1..12, day 1..days of the month,
 * hour < 24, minute < 60, second < 60) or a time outside the DATE_AND_TIME range gives 0. */
ZR_API DATE_AND_TIME DTStructure_TO_DT(UDINT pDTStructure);

ZR_END_C
#endif
