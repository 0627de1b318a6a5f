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

#define mcFB_HOME_ENCODER 68u
#define mcFB_INIT_ENDLESS_POSITION 82u
#define mcFB_CHECK_ENDLESS_POSITION 130u
#define mcFB_INIT_ENDLESS_POS_ENC 138u

/* Registers an axis's 40-byte endless-position record (two sealed copies). */
typedef struct MC_KV_InitEndlessPosition_typ {
  ORV10AXIS_typ* Axis;
  void* DataAddress;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error, errorLatch;
} MC_KV_InitEndlessPosition_typ;

/* Tells whether a record (0: the axis's registered one) holds a valid copy. */
typedef struct MC_KV_CheckEndlessPosition_typ {
  ORV10AXIS_typ* Axis;
  void* DataAddress;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t doneLatch, busyLatch, errorLatch, registeredLatch;
  uint16_t internalError;
  uint8_t validLatch;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error, Registered, DataValid;
} MC_KV_CheckEndlessPosition_typ;

/* Registers the 64-byte endless-position record of an external encoder of the drive. */
typedef struct MC_KV_InitEndlessPosOrvEnc_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Encoder;
  void* DataAddress;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t errorLatch;
  uint8_t encIndex;
  uint8_t state;
  uint8_t validLatch, busyLatch, doneLatch;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error, DataValid;
} MC_KV_InitEndlessPosOrvEnc_typ;

/* Homes an axis by HomingMode 0 to 14; Position in axis units. */
typedef struct MC_Home_typ {
  ORV10AXIS_typ* Axis;
  float Position;
  uint8_t HomingMode;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int32_t posDrv;           /* Position in drive units */
  uint8_t modeCopy;         /* HomingMode taken at the start */
  uint8_t listTicket;
  uint16_t internalError;
  uint8_t state;
  uint8_t ticket;           /* the axis's activeTicket when the block took it */
  float positionCopy;
  uint32_t statusBuffer;    /* the drive's answer read after the homing (178, then 466) */
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, doneLatch, abortLatch, errorLatch;
  uint8_t listHeld;         /* 1 while this run holds the axis's parameter-list lock */
  uint32_t count;           /* the axis's command count when the block took it */
} MC_Home_typ;

MC_EXPORT void MC_Home(MC_Home_typ* p);

/* Homes one encoder of a drive channel (0 the virtual encoder) by HomingMode 1, 4, 5 or
 * 11, independently of the axis position; Position and Offset in drive units. */
typedef struct MC_KV_HomeOrvEncoder_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Encoder;
  uint8_t HomingMode;
  uint8_t ReadEncoderOffset;
  float Position;
  int32_t Offset;
  uint16_t ErrorID;
  int32_t EncoderOffset;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t executeMem, doneLatch, busyLatch, abortLatch, errorLatch;
  uint8_t cycTicket;
  uint16_t internalError;
  int32_t offsetRead;       /* the drive's homing offset read */
  uint8_t modeCopy, flags, readOffset, encIndex;
  uint8_t state;
  uint8_t listTicket;
  uint16_t slot;            /* the status function's resource slot */
  int32_t posDrv;           /* Position rounded half away from zero */
  int32_t offsetCopy;       /* Offset taken at the start; in mode 11 the restored offset */
  int16_t imgPos;           /* where the status byte lands in the cyclic image */
  uint8_t area;
  uint8_t ownerCount;       /* this start's value of the encoder's start count */
  uint32_t timeStamp;       /* NC cycle counter when the homing command was accepted */
  uint8_t procedure;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
} MC_KV_HomeOrvEncoder_typ;

MC_EXPORT void MC_KV_HomeOrvEncoder(MC_KV_HomeOrvEncoder_typ* p);
MC_EXPORT void MC_KV_InitEndlessPosition(MC_KV_InitEndlessPosition_typ* p);
MC_EXPORT void MC_KV_CheckEndlessPosition(MC_KV_CheckEndlessPosition_typ* p);
MC_EXPORT void MC_KV_InitEndlessPosOrvEnc(MC_KV_InitEndlessPosOrvEnc_typ* p);

#ifdef __cplusplus
}
#endif
#endif
