/* Simulation controls of the raw logbooks (zr/zrlog.h): creating and removing logbooks
 * and writing an entry in the record layout, as the safety module does. */
#ifndef ZR_SIM_ZRLOG_H
#define ZR_SIM_ZRLOG_H
#include "zr/zrlog.h"
ZR_BEGIN_C
ZR_API UINT zr_zrlog_create(const char* logbook);
ZR_API UINT zr_zrlog_remove(const char* logbook);
/* Writes an entry: the event identifier, `data_len` bytes of data at +88 and the text
 * behind them (text offset = data_len). ZR_LOG_ERR_PARAM when they do not fit. */
ZR_API UINT zr_zrlog_write_event(const char* logbook, UDINT event_id, const void* data, UDINT data_len,
                                 const char* text);
ZR_END_C
#endif
