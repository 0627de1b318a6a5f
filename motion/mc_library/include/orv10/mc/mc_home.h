/* The homing and endless-position blocks of the motion library: MC_Home homes an axis
 * (a drive homing procedure, a new position within the period, or the restore of its
 * endless position after power-up). Each exported block takes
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

/* Homes an axis by HomingMode 0 to 14; Position in axis units. */
typedef struct MC_Home_typ {
  ORV10AXIS_typ* Axis;
  float Position;
  uint8_t HomingMode;
  uint16_t ErrorID;
  ORV10AXIS_typ* lastAxis;
  int32_t posDrv;           /* Position in drive units */
  uint8_t modeCopy;         /* HomingMode taken at the start */
  uint8_t listTicket;
  uint16_t internalError;
  uint8_t state;
  uint8_t ticket;           /* the axis's activeTicket when the block took it */
  float positionCopy;
  uint32_t statusBuffer;    /* the drive's general status bits read after the homing */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  uint8_t executeMem, doneLatch, abortLatch, errorLatch;
} MC_Home_typ;

MC_EXPORT void MC_Home(MC_Home_typ* p);
MC_EXPORT void MC_KV_InitEndlessPosition(MC_KV_InitEndlessPosition_typ* p);
MC_EXPORT void MC_KV_CheckEndlessPosition(MC_KV_CheckEndlessPosition_typ* p);
MC_EXPORT void MC_KV_InitEndlessPosOrvEnc(MC_KV_InitEndlessPosOrvEnc_typ* p);

#ifdef __cplusplus
}
#endif
#endif
