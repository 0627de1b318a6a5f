/* Simulation controls of the event logbooks and the text store (zr/eventlog.h). */
#ifndef ZR_SIM_EVENTLOG_H
#define ZR_SIM_EVENTLOG_H
#include "zr/eventlog.h"
ZR_BEGIN_C
/* Enters (or replaces) a text; reset empties the store. */
ZR_API void zr_text_set(const char* textNamespace, const char* textId, const char* language, const char* text);

/* Reset removes every logbook but the (emptied) system logbook. */
typedef struct zr_eventlog_entry {
  UDINT recordId;
  DINT eventId;
  UDINT originRecordId;
  DATE_AND_TIME seconds;
  UINT milliseconds;
  char enteredBy[EVLOG_ENTERED_BY_MAX + 1];
  UDINT blobSize;
  unsigned char blob[256];  /* the first 256 bytes of the blob */
} zr_eventlog_entry;
/* Creates a logbook (no effect when it exists); returns its handle. */
ZR_API UDINT zr_eventlog_create(const char* name);
ZR_API UDINT zr_eventlog_count(const char* name);
/* Entry i (0 = oldest) of the named logbook; FALSE when out of range. */
ZR_API BOOL zr_eventlog_get(const char* name, UDINT index, zr_eventlog_entry* out);
ZR_END_C
#endif
