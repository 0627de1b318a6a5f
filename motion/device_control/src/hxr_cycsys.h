/* The list of cyclic system functions of an axis: functions that parameter handlers
 * enter to be called once per cycle of the axis (a running parameter sequence, a
 * supervision) until they remove themselves. */
#ifndef HXR_CYCSYS_H
#define HXR_CYCSYS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0, or 1 when the list is full. Entering a function twice keeps one entry. */
int hxr_cycsys_add(AxisData* ax, HxrCycFn fn, void* obj);
void hxr_cycsys_remove(AxisData* ax, HxrCycFn fn, void* obj);
/* Calls every entry once, in the order they were entered. */
void hxr_cycsys_run(HxrInst* h, AxisData* ax);

#ifdef __cplusplus
}
#endif
#endif
