/* Cam data objects by name: the address of the cam profile (CamProfileData) that a data
 * object of the controller holds, found through the platform's data-object functions.
 * The cam table of a drive channel names such objects; the coupling blocks read the
 * periods of a cam from them. */
#ifndef MC_CAM_OBJECT_H
#define MC_CAM_OBJECT_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* `name`: at most 10 characters (longer names are cut, as the cam table holds them).
 * 0 with *address; 29221 when no such object exists. */
uint16_t getCamProfileDataAddress(const char* name, const void** address);

#ifdef __cplusplus
}
#endif
#endif
