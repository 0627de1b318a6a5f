/* The operating system's raw logbooks read by entry index: "$safety", into which the
 * safety module writes its errors, exists from boot on; the simulation may create
 * others (zr/sim/zrlog.h). Each entry is a record of ZR_LOG_ENTRY_SIZE bytes, numbered
 * 1, 2, ... in write order; a logbook keeps its newest ZR_LOG_CAPACITY entries.
 *
 * Entry layout (little-endian words): +16 u32 offset of the entry's text from +88, +20
 * u32 length of the text (0: none), +40 u32 event identifier, +88 the writer's binary
 * data, the text behind it (within the record). The rest is the platform's and zero.
 *
 * "_ZrLogGetInfo", "_ZrLogRead" and "_ZrLogWrite" are also entries of the symbol table.
 * Fault point "zrlog.read" makes _ZrLogRead fail with ZR_LOG_ERR_READ. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/zrlog.h. */
#ifndef ZR_ZRLOG_H
#define ZR_ZRLOG_H
#include "zr/types.h"
ZR_BEGIN_C
#define ZR_LOG_ENTRY_SIZE    1024u
#define ZR_LOG_CAPACITY      4096u
#define ZR_LOG_OFS_TEXT_OFS  16u
#define ZR_LOG_OFS_TEXT_LEN  20u
#define ZR_LOG_OFS_EVENT     40u
#define ZR_LOG_OFS_DATA      88u
#define ZR_LOG_SAFETY        "$safety"

#define ZR_LOG_ERR_NOTFOUND 0x3401u /* no logbook of that name */
#define ZR_LOG_ERR_INDEX    0x3402u /* no entry of that index (not yet written, or dropped) */
#define ZR_LOG_ERR_PARAM    0x3403u /* null pointer, empty entry, entry too long */
#define ZR_LOG_ERR_READ     0x3404u /* the read failed */
#define ZR_LOG_ERR_MEMORY   0x3405u /* no memory for the entry or logbook */

/* The index of the newest entry (0 while the logbook is empty). */
ZR_API UINT _ZrLogGetInfo(const char* logbook, UDINT* newest_index);
/* Copies up to `size` bytes of entry `index` (the rest of a longer buffer is not touched). */
ZR_API UINT _ZrLogRead(const char* logbook, UDINT index, void* buffer, UDINT size);
/* Appends a record (at most ZR_LOG_ENTRY_SIZE bytes, zero-filled behind). */
ZR_API UINT _ZrLogWrite(const char* logbook, const void* entry, UDINT length);
ZR_END_C
#endif
