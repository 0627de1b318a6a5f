/* The look-up of a cam data object by name: the NC data-object store's cam profile of
 * type 27 (getCamProfileDataAddress). The one platform call of the cam folder; the cam
 * blocks above it use it, the pure calculations below never do. */
#ifndef MC_CAM_LOOKUP_H
#define MC_CAM_LOOKUP_H
#include "mc_cam_data.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 with *cam the data object's data, or 29221 when there is no cam object of that name
 * or its information cannot be read (*cam untouched). Length and contents are not checked. */
uint16_t getCamProfileDataAddress(const char* name, const McCamProfileData** cam);

#ifdef __cplusplus
}
#endif
#endif
