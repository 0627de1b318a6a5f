/* Event logbooks of the controller, the event blob (the arguments of an entry, built in
 * the caller's buffer) and the event description provider.
 *
 * Logbooks are found by name; the system logbook "$zrlogsys" always exists, others are
 * created by the simulation (zr_eventlog_create), and "$kest" by the diagnostic service,
 * which enters every log event it sends there under the event's record id with its linked
 * parent's record id as origin. Every entry gets the next record number of its logbook
 * (1, 2, ...; a logbook keeps its newest EVLOG_KEEP entries, the oldest going first, and
 * never gives a number again), the simulated calendar time, the event id, the origin record number, the
 * entered-by text (up to 35 characters), a copy of the argument blob (its binary data)
 * with the blob's format as the record's 8-bit value, and flags; an entry written by
 * eventLogWrite has an event id (flag EVLOG_FLAG_EVENT_ID) and error number 0. Records
 * that carry an error number in place of an event id are entered by the simulation.
 *
 * Event blob, format 2 (EVBLOB_FORMAT), little-endian inside the caller's buffer:
 *   header  u8 format, u8 element count, u16 bytes used (header included), u16 capacity,
 *           u16 0  (8 bytes)
 *   element u8 kind, then: 1 INT32 (4 bytes) | 2 UINT32 (4) | 3 DOUBLE (8) |
 *           4 STRING (u16 length, bytes) | 5 QUANTITY (double 8, i32 unit code, u16 length,
 *           unit text)
 * The blob handle is the buffer's address. An element that does not fit any more is
 * dropped whole and the add function answers EVLOG_ERR_BLOB_FULL; the blob stays valid.
 *
 * Descriptions: the provider reads its texts through the text function it was set up
 * with, by default the platform's text store (textSysFetchText, below; the text service
 * "kest.Com.Text" reads the same store): an event id's description
 * is the text "0x%08X" of the id in the namespace "$event", an error number's the
 * decimal text in the namespace "$error". "{1}" to "{9}" in a description stand for the
 * blob's arguments (integers in decimal, reals with %g, strings as they are, quantities as
 * value, blank, unit text); "{{" gives "{"; a missing argument gives nothing.
 *
 * Fault point: "eventlog.write" makes eventLogWrite fail with EVLOG_ERR_WRITE, as the host
 * running out of memory for the entry does. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/eventlog.h. */
#ifndef ZR_EVENTLOG_H
#define ZR_EVENTLOG_H
#include "zr/types.h"
ZR_BEGIN_C

#define EVLOG_SYSTEM_LOGBOOK "$zrlogsys"
#define EVBLOB_FORMAT 2u
#define EVLOG_ENTERED_BY_MAX 35u
#define EVLOG_KEEP 65536u

#define EVLOG_ERR_HANDLE      36001  /* no logbook with that handle */
#define EVLOG_ERR_PARAM       36002  /* null or malformed argument, unknown format */
#define EVLOG_ERR_WRITE       36003  /* the logbook refused the entry */
#define EVLOG_ERR_BLOB_FULL   36004  /* element dropped: the blob buffer is full */
#define EVDESC_ERR_NOT_FOUND  36010  /* no description text for the id */
#define EVDESC_ERR_PROVIDER   36011  /* unknown provider handle */
#define EVDESC_ERR_NO_MEMORY  36012  /* the host ran out of memory for the description */
#define EVLOG_ERR_RECORD      36005  /* no record with that id in the logbook */

#define EVLOG_FLAG_EVENT_ID   8u     /* the record carries an event id, else an error number */

/* 0 when no logbook has that name. */
ZR_API UDINT eventLogHandleGet(const char* name);
/* Writes one entry. `reserved` must be 0; `format` is EVBLOB_FORMAT (or 0 with no blob).
 * On success *recordId (when not null) receives the new record number; returns 0 or an
 * EVLOG_ERR_* number (then *recordId is left as it was). */
ZR_API DINT eventLogWrite(UDINT handle, DINT eventId, UDINT originRecordId, UDINT reserved, UDINT format,
                          UDINT blobSize, const void* blob, const char* enteredBy, UDINT* recordId);

/* Reads record `recordId` of a logbook. Every output may be null: the event id, the
 * origin record id, the time (calendar seconds), the 8-bit value (the blob's format), the
 * lengths of the binary data and of the object id (no record has one here: 0), the error
 * number, the milliseconds of the time and the flags (EVLOG_FLAG_EVENT_ID). Returns 0, or
 * EVLOG_ERR_HANDLE / EVLOG_ERR_RECORD with the outputs untouched. */
ZR_API DINT eventLogRead(UDINT handle, UDINT recordId, DINT* eventId, UDINT* originRecordId, DATE_AND_TIME* seconds,
                         USINT* format, UDINT* binaryDataSize, UDINT* objectIdSize, UDINT* errorNumber,
                         UINT* milliseconds, UDINT* flags);
/* Copies at most `size` bytes of the record's binary data into `buffer`; *copied (when
 * not null) receives the bytes copied. Returns 0, EVLOG_ERR_HANDLE, EVLOG_ERR_RECORD, or
 * EVLOG_ERR_PARAM for a null buffer with a size. */
ZR_API DINT eventLogBinaryDataRead(UDINT handle, UDINT recordId, UDINT size, void* buffer, UDINT* copied);

/* Starts an empty blob in `buffer` (at least 8 bytes); returns its handle, 0 on failure. */
ZR_API UDINT evblobCreateToBuffer(void* buffer, UDINT size, UDINT format);
ZR_API DINT evblobAddInt32(UDINT blob, DINT value);
ZR_API DINT evblobAddUInt32(UDINT blob, UDINT value);
ZR_API DINT evblobAddDouble(UDINT blob, LREAL value);
ZR_API DINT evblobAddString(UDINT blob, const char* text);
ZR_API DINT evblobAddQuantity(UDINT blob, LREAL value, DINT unitCode, const char* unitText);
/* Bytes used by the blob (its size for eventLogWrite); 0 for a null handle. */
ZR_API UDINT evblobGetSize(UDINT blob);
ZR_API UDINT evblobGetCount(UDINT blob);

/* The text function of a description provider: a text by namespace, id and language
 * into a buffer, cut to its size and terminated; 0 when found. textSysFetchText is one. */
typedef DINT (*EVDESC_TEXT_SOURCE)(const char* textNamespace, const char* textId, const char* language,
                                   char* buffer, UDINT size);
/* A description provider over `source` (null: textSysFetchText). Returns a handle; 0 only
 * when the host has no memory left for it (every description call then answers
 * -EVDESC_ERR_PROVIDER). */
ZR_API UDINT evdescInitializeProvider(EVDESC_TEXT_SOURCE source);
/* Releases the provider: 0, or EVDESC_ERR_PROVIDER for an unknown handle. */
ZR_API DINT evdescDeInitializeProvider(UDINT provider);
/* The description of an event id (or an error number) in `language` with the blob's
 * arguments, cut to `size` in the buffer (always NUL-terminated). Returns the full length
 * of the description, which is `size` or more when it was cut, or a negative number when
 * there is none, with "" in the buffer: -EVDESC_ERR_NOT_FOUND (no text), -EVDESC_ERR_PROVIDER,
 * -EVLOG_ERR_PARAM (null buffer, size 0, malformed blob, unknown format; the buffer is
 * left as it is when it is null or of size 0), -EVDESC_ERR_NO_MEMORY (out of host memory). */
ZR_API DINT evdescGetFromEventId(UDINT provider, char* buffer, UDINT size, DINT eventId, const char* language,
                                 const void* blob, UDINT blobSize, UDINT format);
ZR_API DINT evdescGetFromErrorNum(UDINT provider, char* buffer, UDINT size, UDINT errorNumber,
                                  const char* language, const void* blob, UDINT blobSize, UDINT format);

/* The platform's text store: texts by namespace, id and language. A text missing in the
 * asked language is taken in "en"; a null or empty language means "en". The result is
 * cut to `size` (always NUL-terminated). Returns 0 or TEXTSYS_ERR_NOT_FOUND (buffer
 * then holds ""), EVLOG_ERR_PARAM for null arguments. */
#define TEXTSYS_ERR_NOT_FOUND 36020
ZR_API DINT textSysFetchText(const char* textNamespace, const char* textId, const char* language, char* buffer,
                             UDINT size);


ZR_END_C
#endif
