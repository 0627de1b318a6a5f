/* Driving the simulated display service "kest.Com.Display" (kest/platform/IDisplayService.hpp):
 * the table of unit-setting texts and their measurement-system numbers that it answers
 * from, and the number of questions it was asked. A reset empties the table and the
 * count; zr_com_withdraw("kest.Com.Display") makes the service absent. */
#ifndef ZR_SIM_DISPLAY_H
#define ZR_SIM_DISPLAY_H
#include "zr/types.h"
ZR_BEGIN_C
/* Enters (or replaces) the number that the unit-setting text stands for. */
ZR_API void zr_display_set_system(const char* unit_setting, uint32_t system);
/* measurementSystem calls since the reset. */
ZR_API uint32_t zr_display_query_count(void);
ZR_END_C
#endif
