/* The system logger's entries as tests and the runner read them (zr/syslog.h). */
#ifndef ZR_SIM_SYSLOG_H
#define ZR_SIM_SYSLOG_H
#include "zr/syslog.h"
ZR_BEGIN_C
typedef enum zr_syslog_kind { ZR_LOG_WARNING = 0, ZR_LOG_FATAL = 1, ZR_LOG_STRING = 2 } zr_syslog_kind;
typedef struct zr_syslog_entry {
  zr_syslog_kind kind; UINT number; UDINT info; UINT cls; char text[256];
} zr_syslog_entry;
ZR_API uint32_t zr_syslog_count(void);
/* Copies entry i (0 = oldest); FALSE when out of range. */
ZR_API BOOL zr_syslog_get(uint32_t i, zr_syslog_entry* out);
ZR_API void zr_syslog_clear(void);
/* Echo entries to stderr as they are written (the runner's verbose mode). */
ZR_API void zr_syslog_set_echo(BOOL on);
ZR_END_C
#endif
