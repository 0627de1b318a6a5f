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
  USINT format;             /* the record's 8-bit value */
  UDINT errorNumber;
  UDINT flags;              /* EVLOG_FLAG_EVENT_ID */
} zr_eventlog_entry;
/* A record as another party of the controller enters it, with every field of its own. */
typedef struct zr_eventlog_record {
  DINT eventId;
  UDINT originRecordId;
  USINT format;             /* the 8-bit value */
  const void* data;         /* binary data, `size` bytes (null when size is 0) */
  UDINT size;
  UDINT errorNumber;
  UDINT flags;
  const char* enteredBy;    /* may be null */
} zr_eventlog_record;
/* Creates a logbook (no effect when it exists); returns its handle. */
ZR_API UDINT zr_eventlog_create(const char* name);
ZR_API UDINT zr_eventlog_count(const char* name);
/* Entry i (0 = the oldest kept) of the named logbook; FALSE when out of range. */
ZR_API BOOL zr_eventlog_get(const char* name, UDINT index, zr_eventlog_entry* out);
/* Enters a record into the named logbook (created when missing); returns its record id,
 * 0 for a null argument or when the host has no memory left for it. */
ZR_API UDINT zr_eventlog_write_record(const char* name, const zr_eventlog_record* record);
ZR_END_C
#endif
