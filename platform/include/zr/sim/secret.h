/* Simulation control of the device secret (zr/secret.h): after zr_platform_reset the
 * secret is the fixed test value (bytes 0x00, 0x01, ... 0x1F) until a test or the
 * runner sets another. */
#ifndef ZR_SIM_SECRET_H
#define ZR_SIM_SECRET_H
#include "zr/types.h"
ZR_BEGIN_C
/* Sets the secret to the ZR_SECRET_SIZE bytes at `secret` (null: the test value). */
ZR_API void zr_secret_set(const USINT* secret);
ZR_END_C
#endif
