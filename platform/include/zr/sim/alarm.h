/* Simulation control of the basic alarm system (kest/platform/IAlarmService.hpp): a
 * recording basic alarm factory that a test registers at the communication service on
 * demand (absent by default and after every zr_platform_reset). Every call of the
 * factory and of the alarm services it made is recorded in order.
 * Fault point: "alarm.create" makes the factory answer no service. */
#ifndef ZR_SIM_ALARM_H
#define ZR_SIM_ALARM_H
#include "zr/types.h"
ZR_BEGIN_C

#define ZR_ALARM_TEXT 128u
enum { ZR_ALARM_CREATE = 1, ZR_ALARM_SET = 2, ZR_ALARM_SET_TEXT = 3, ZR_ALARM_RESET = 4 };

typedef struct zr_alarm_call {
  uint32_t kind;                 /* ZR_ALARM_* */
  uint32_t number;               /* alarm number; the alarm count for ZR_ALARM_CREATE */
  char registry[ZR_ALARM_TEXT];  /* instance name of the service's registry */
  char text[ZR_ALARM_TEXT];      /* ZR_ALARM_SET_TEXT: the text ("" for null) */
} zr_alarm_call;

/* Registers (or unregisters) the factory "kest.Alarm.Basic" at the communication
 * service; TRUE when it changed. */
ZR_API BOOL zr_alarm_basic_register(BOOL on);
ZR_API uint32_t zr_alarm_basic_count(void);
ZR_API BOOL zr_alarm_basic_get(uint32_t i, zr_alarm_call* out);

ZR_END_C
#endif
