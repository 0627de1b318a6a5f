/* Stations of the network coupling: a station is a node number of the current axis's
 * interface, and names the axis the interface's start entered at that node. */
#ifndef HXR_STATION_H
#define HXR_STATION_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The axis number (1 to 255) of the axis with node number `station` on the current
 * interface; 0 after answering error 1002 for a station above 255, or 1013 with the
 * station as information when no axis has it. */
unsigned station_to_axis_number(HxrInst* h, uint32_t station);
/* The axis (its HxrAxis) of an axis number of the current interface. */
HxrAxis* hxr_station_axis(HxrInst* h, unsigned axis_number);

#ifdef __cplusplus
}
#endif
#endif
