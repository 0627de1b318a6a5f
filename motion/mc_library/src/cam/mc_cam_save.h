/* Saving a cam profile as a data object: the version's encoding for the request. */
#ifndef MC_CAM_SAVE_H
#define MC_CAM_SAVE_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version as binary-coded decimal, the units digit lowest: 1234 gives 0x1234. */
uint16_t dec2hex(uint16_t version);

#ifdef __cplusplus
}
#endif
#endif
