/* The controller's system logger. Entries are kept in order so tests can read them;
 * ERRxfatal records and then stops the program (tests use death tests for it). */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/syslog.h. */
#ifndef ZR_SYSLOG_H
#define ZR_SYSLOG_H
#include "zr/types.h"
ZR_BEGIN_C
ZR_API UINT ERRxwarning(UINT errornr, UDINT info, const char* text);
ZR_API UINT ERR_warning(UINT errornr, UDINT info);
ZR_API void ERRxfatal(UINT errornr, UDINT info, const char* text) __attribute__((noreturn));
/* Logger number, information word, class (1 error, 2 warning, 3 information), text. */
ZR_API UINT ER_write_string(UINT loggernr, UDINT info, UINT cls, const char* text);

ZR_END_C
#endif
