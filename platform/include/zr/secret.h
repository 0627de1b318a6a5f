/* The device secret: 32 bytes that the controller keeps for itself and hands only to
 * the software running on it (key derivations that must not be repeated elsewhere). */
#ifndef ZR_SECRET_H
#define ZR_SECRET_H
#include "zr/types.h"
ZR_BEGIN_C

#define ZR_SECRET_SIZE 32u

/* Copies the secret into `destination` (ZR_SECRET_SIZE bytes); 0, or non-zero for a
 * null destination. */
ZR_API DINT zrSecretRead(USINT* destination);

ZR_END_C
#endif
