/* The motion library's coupling blocks: the gear coupling of a slave axis to a master
 * (MC_GearIn; its end is MC_GearOut of mc_move.h) and the phase and offset shifts of a
 * coupled slave (MC_KV_Phasing, MC_KV_Offset, MC_Phasing). Each exported block takes the
 * address of its IEC instance and is called once per task cycle; the instances' fields
 * are in declaration order (inputs, outputs, then the block's own words). */
#ifndef ORV10_MC_COUPLE_H
#define ORV10_MC_COUPLE_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MC_GearIn_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  int16_t RatioNumerator;
  uint16_t RatioDenominator;
  float Acceleration;
  float Deceleration;
  uint16_t MasterParID;
  float MasterMaxVelocity;
  uint16_t ErrorID;
  /* internal: the block's own words */
  uint8_t cycTicket;
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastSlave;
  int32_t slaveFactor, masterFactor;
  float accDrv, decDrv;
  uint16_t acceptedParID;
  uint16_t deferredError;
  float masterVelDrv;
  uint16_t internalError;
  int16_t stateImgPos;
  uint8_t stateArea;
  uint8_t masterListTicket, channel, posChannel, state, slaveListTicket, cmdTicket, sendTicket, recvTicket,
      counterSnapshot;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t InGear, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, inGearLatch, abortLatch, errorLatch, waitFresh;
  uint8_t stopState, cycState;   /* the stop's record state, the cyclic read's engine state */
} MC_GearIn_typ;

/* MC_KV_Phasing (PhaseShift) and MC_KV_Offset (OffsetShift) share one layout. */
typedef struct MC_KV_Phasing_typ {
  ORV10AXIS_typ* Slave;
  union {
    float PhaseShift;   /* MC_KV_Phasing */
    float OffsetShift;  /* MC_KV_Offset */
  };
  float Velocity;
  float Acceleration;
  float StartPosition;
  uint16_t ProfileMode;
  uint16_t ShiftMode;
  uint16_t ShiftParID;
  float ReferenceVelocity;
  uint16_t ErrorID;
  float ActualShift;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastSlave;
  int32_t target;
  float velocity, acceleration;
  int32_t startPosDrv;
  uint16_t profileMode, profileHigh;
  uint16_t shiftMode, shiftParID;
  float refVelocity;
  uint16_t internalError, deferredError;
  uint16_t rememberedState;
  uint8_t stateAfterList, state;
  uint8_t cycTicket, listTicket;
  float unitFactor, rounding;
  uint16_t registerSlot, functionSlot;
  uint8_t phase;
  int16_t statusImgPos, valueImgPos;
  uint8_t shiftTicket, shiftHeld;  /* the shift lock's ticket, and whether it is held */
  uint8_t cycState;
  /* inputs and outputs */
  uint8_t Enable, StartShift, StartContinuous;
  uint8_t Valid, Busy, Error, ShiftDone, ShiftStarted;
  /* internal: the block's own words */
  uint8_t startLatch, continuousLatch, validLatch, busyLatch, errorLatch, doneLatch, startedLatch, startPending;
} MC_KV_Phasing_typ;
typedef MC_KV_Phasing_typ MC_KV_Offset_typ;

typedef struct MC_Phasing_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  float PhaseShift;
  float Velocity;
  float Acceleration;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastSlave;
  int32_t target;
  float velDrv, accDrv;
  uint16_t internalError;
  uint16_t functionSlot;
  int16_t statusImgPos;
  uint8_t statusArea;
  uint8_t listTicket;
  uint8_t cycCount;
  uint8_t state;
  uint8_t shiftTicket, shiftHeld;  /* the shift lock's ticket, and whether it is held */
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, doneLatch, abortLatch, errorLatch, waitFresh;
} MC_Phasing_typ;

/* MC_GearInPos: the slave reaches SlaveSyncPosition when the master reaches
 * MasterSyncPosition, then follows with the ratio. */
typedef struct MC_GearInPos_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  int16_t RatioNumerator;
  uint16_t RatioDenominator;
  float MasterSyncPosition;
  float SlaveSyncPosition;
  uint8_t SyncMode;
  float MasterStartDistance;
  float Velocity;
  float Acceleration;
  uint16_t MasterParID;
  float MasterMaxVelocity;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastSlave;
  int32_t slaveFactor, masterFactor;
  uint8_t syncMode, cycTicket, slaveListTicket;
  int32_t startDistance, masterSync, slaveSync;  /* drive units */
  float velDrv, accDrv;
  uint16_t acceptedParID;
  float masterVelDrv;
  uint16_t internalError;
  int32_t snapshot;
  uint16_t dataType;
  int32_t masterSyncAbs, slaveSyncAbs;
  int32_t masterStart, masterInterval, slaveDistance;
  uint8_t recvTicket, sendTicket;
  int16_t stateImgPos;
  uint8_t stateArea;
  uint8_t masterListTicket, channel, posChannel, state, cmdTicket;
  uint16_t deferredError;
  uint8_t stopState;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t StartSync, InSync, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t executeMem, startSyncLatch, inSyncLatch, abortLatch, errorLatch, missed;
  uint8_t waitFresh, counterSnapshot;  /* the automat state is read once the list reached the drive */
} MC_GearInPos_typ;

/* MC_KV_OffsetZone: an offset shift of a coupled slave that the drive performs only while
 * the master position is inside a zone of its interval. */
typedef struct MC_KV_OffsetZone_typ {
  ORV10AXIS_typ* Slave;
  float OffsetShift;
  float Velocity, Acceleration;
  float ZoneStart, ZoneEnd;
  uint16_t ShiftParID;
  float MasterVelocity;
  float MasterInterval;
  uint16_t MasterMode;
  uint16_t ShiftMode;
  uint16_t ErrorID;
  float ActualShift;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastSlave;
  int32_t target;
  float velocity, acceleration;
  uint16_t shiftParID, masterMode, shiftMode;
  float masterVelocity, masterInterval;
  float unitFactor, rounding;            /* the slave's scaling in use */
  float masterFactor, masterRounding;    /* the master reference's scaling */
  int32_t zoneInterval;
  float zoneStart, zoneEnd;              /* drive units of the master */
  uint16_t internalError, deferredError;
  uint16_t rememberedState;
  uint16_t registerSlot, functionSlot;
  int16_t statusImgPos, valueImgPos;
  uint8_t stateAfterList, state, cycTicket, listTicket, shiftTicket, phase;
  uint8_t shiftHeld;  /* the shift lock is held (its ticket beside) */
  /* inputs and outputs */
  uint8_t Enable, StartShift;
  uint8_t Valid, Busy, Error, ShiftDone, ShiftStarted;
  /* internal: the block's own words */
  uint8_t validLatch, busyLatch, errorLatch, doneLatch, startedLatch, startLatch, startPending;
} MC_KV_OffsetZone_typ;

MC_EXPORT void MC_GearIn(MC_GearIn_typ* inst);
MC_EXPORT void MC_KV_OffsetZone(MC_KV_OffsetZone_typ* inst);
MC_EXPORT void MC_GearInPos(MC_GearInPos_typ* inst);
MC_EXPORT void MC_KV_Phasing(MC_KV_Phasing_typ* inst);
MC_EXPORT void MC_KV_Offset(MC_KV_Offset_typ* inst);
MC_EXPORT void MC_Phasing(MC_Phasing_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
