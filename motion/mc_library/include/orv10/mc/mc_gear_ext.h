/* The motion library's enable-type blocks on a coupled slave: the extended gear coupling
 * (MC_KV_GearIn: a gear through the slave drive's cam automat while Enable is TRUE, with
 * ratio updates on an Update edge and an orderly disengage when Enable falls) and the
 * offset velocity (MC_KV_OffsetVelocity: the slave's offset shift runs with a velocity
 * written each cycle or read from a drive ParID). Each exported block takes the address
 * of its IEC instance and is called once per task cycle; the instances' fields are in
 * declaration order (inputs, outputs, then the block's own words). */
#ifndef ORV10_MC_GEAR_EXT_H
#define ORV10_MC_GEAR_EXT_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define mcFB_KV_GEAR_IN         126u
#define mcFB_KV_OFFSET_VELOCITY 127u

typedef struct MC_KV_GearIn_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  int32_t RatioNumerator;
  int32_t RatioDenominator;
  float Acceleration;
  float Deceleration;
  float JoltTime;
  uint8_t Options;
  uint16_t MasterParID;
  float MasterMaxVelocity;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastSlave;
  int32_t slaveFactor, masterFactor;
  float accDrv, decDrv, jolt;            /* drive units; the jolt time in use */
  uint8_t options;                       /* the accepted Options */
  uint16_t acceptedParID;
  float acceptedMaxVelocity;
  uint8_t updateMem, state;
  uint8_t activeLatch, inGearLatch, busyLatch, abortLatch, errorLatch, updateDoneLatch;
  uint16_t internalError;
  uint8_t sendTicket, recvTicket, channel, posChannel, cmdTicket, masterListTicket, slaveListTicket;
  uint8_t stateArea;
  int16_t stateImgPos;
  uint8_t cycTicket;
  uint16_t masterPosParID, deferredError;
  uint8_t setSignal;
  float accInUse;
  uint8_t counterSnapshot, waitFresh;
  /* inputs and outputs */
  uint8_t Enable, Update;
  uint8_t Active, Busy, CommandAborted, Error, UpdateDone, InGear;
} MC_KV_GearIn_typ;

typedef struct MC_KV_OffsetVelocity_typ {
  ORV10AXIS_typ* Slave;
  float Velocity;
  float Acceleration;
  uint16_t VelocityParID;
  uint16_t SignalParID1;
  uint16_t SignalParID2;
  uint16_t ErrorID;
  float ActualShift;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastSlave;
  float velDrv, accDrv;
  uint16_t velocityParID, signalParID1, signalParID2;
  uint8_t validLatch, busyLatch, errorLatch;
  uint16_t internalError, deferredError;
  uint8_t listTicket, cycTicket;
  uint16_t varSlot, functionSlot, muxSlot, bitSlot, cmpSlot, arithSlot;
  uint8_t state, stateAfterList;
  uint16_t couplingState;
  uint8_t started, shiftTicket, inVelocityLatch;
  uint8_t shiftHeld;  /* the shift lock is held (its ticket beside) */
  uint8_t statusArea;
  int16_t statusImgPos, valueImgPos;
  uint8_t valueArea;
  uint8_t counterTarget;
  uint16_t writeSlot;
  uint8_t fresh;
  float lastVelocity;
  uint8_t cycState;                      /* the cyclic set-up's own state */
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error, InVelocity;
} MC_KV_OffsetVelocity_typ;

MC_EXPORT void MC_KV_GearIn(MC_KV_GearIn_typ* inst);
MC_EXPORT void MC_KV_OffsetVelocity(MC_KV_OffsetVelocity_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
