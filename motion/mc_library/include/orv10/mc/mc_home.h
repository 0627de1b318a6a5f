/* The homing and endless-position blocks of the motion library. Each exported block takes
 * the address of its IEC instance and is called once per task cycle; the instances'
 * fields are in declaration order (inputs, outputs, then the block's own words). */
#ifndef ORV10_MC_HOME_H
#define ORV10_MC_HOME_H
#include <stdint.h>
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define mcFB_INIT_ENDLESS_POSITION 82u
#define mcFB_CHECK_ENDLESS_POSITION 130u
#define mcFB_INIT_ENDLESS_POS_ENC 138u

/* Registers an axis's 40-byte endless-position record (two sealed copies). */
typedef struct MC_KV_InitEndlessPosition_typ {
  ORV10AXIS_typ* Axis;
  void* DataAddress;
  uint16_t ErrorID;
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state;
  uint8_t Execute, Done, Busy, Error, errorLatch;
} MC_KV_InitEndlessPosition_typ;

/* Tells whether a record (0: the axis's registered one) holds a valid copy. */
typedef struct MC_KV_CheckEndlessPosition_typ {
  ORV10AXIS_typ* Axis;
  void* DataAddress;
  uint16_t ErrorID;
  ORV10AXIS_typ* lastAxis;
  uint8_t doneLatch, busyLatch, errorLatch, registeredLatch;
  uint16_t internalError;
  uint8_t validLatch;
  uint8_t state;
  uint8_t Execute, Done, Busy, Error, Registered, DataValid;
} MC_KV_CheckEndlessPosition_typ;

/* Registers the 64-byte endless-position record of an external encoder of the drive. */
typedef struct MC_KV_InitEndlessPosOrvEnc_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Encoder;
  void* DataAddress;
  uint16_t ErrorID;
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t errorLatch;
  uint8_t encIndex;
  uint8_t state;
  uint8_t validLatch, busyLatch, doneLatch;
  uint8_t Execute, Done, Busy, Error, DataValid;
} MC_KV_InitEndlessPosOrvEnc_typ;

MC_EXPORT void MC_KV_InitEndlessPosition(MC_KV_InitEndlessPosition_typ* p);
MC_EXPORT void MC_KV_CheckEndlessPosition(MC_KV_CheckEndlessPosition_typ* p);
MC_EXPORT void MC_KV_InitEndlessPosOrvEnc(MC_KV_InitEndlessPosOrvEnc_typ* p);

#ifdef __cplusplus
}
#endif
#endif
