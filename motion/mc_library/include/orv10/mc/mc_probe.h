/* The motion library's touch-probe and cam-switch blocks: MC_TouchProbe records an axis
 * position at the edge of a drive trigger input (optionally only inside a position
 * window) through a latch function on the drive, MC_AbortTrigger cancels such a
 * recording, MC_DigitalCamSwitch switches a drive's digital output by cams over a master
 * position. Each exported
 * block takes the address of its IEC instance and is called once per task cycle; the
 * instances' fields are in declaration order (inputs, outputs, then the block's own
 * words). */
#ifndef ORV10_MC_PROBE_H
#define ORV10_MC_PROBE_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* MC_TRIGGER_REF (mc_admin.h, shared with the moves that stop after a trigger): Source 20
 * (trigger 1, ParID 463) or 22 (trigger 2, 464); Edge 0 or 1; PositionSource 11 (actual)
 * or 10 (set position); ProbeNumber 1 to 8. */

typedef struct MC_TouchProbe_typ {
  ORV10AXIS_typ* Axis;
  MC_TRIGGER_REF TriggerInput;
  float FirstPosition;
  float LastPosition;
  uint16_t ErrorID;
  float RecordedPosition;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  MC_TRIGGER_REF triggerCopy;
  int32_t windowStart, windowEnd;
  uint16_t internalError;
  int32_t rawPosition;
  uint8_t frameCount;
  uint8_t state;
  uint8_t cycTicket, listTicket;
  int32_t lastLatched;
  uint16_t readOffset;
  uint8_t readArea;
  uint8_t ownerKey;
  /* inputs and outputs */
  uint8_t Execute, WindowOnly;
  uint8_t Done, Busy, CommandAborted, Error;
  /* internal: the block's own words */
  uint8_t doneLatch, busyLatch;
  uint8_t executeCopy, windowOnlyCopy;
  uint8_t errorLatch, abortedLatch;
  uint8_t sourceChanged, edgeChanged, positionSourceChanged;
} MC_TouchProbe_typ;

typedef struct MC_AbortTrigger_typ {
  ORV10AXIS_typ* Axis;
  MC_TRIGGER_REF TriggerInput;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t state;
  uint16_t internalError;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t doneLatch, errorLatch;
} MC_AbortTrigger_typ;

/* Four unused bytes, then up to 16 cams (a LastOnPosition of 0.0 ends them) and the
 * track's period in master units. */
typedef struct MC_CAMSWITCH_REF {
  uint8_t res0[4];
  float FirstOnPosition[16];
  float LastOnPosition[16];
  float Period;
} MC_CAMSWITCH_REF;

/* OutputAxis to EnableMask as the block took them. */
typedef struct MC_CAMSWITCH_OUT {
  ORV10AXIS_typ* OutputAxis;
  uint8_t OutputModule, OutputNumber;
  uint8_t res6[2];
  int32_t OnCompensation, OffCompensation;
  float Hysteresis;
  uint32_t EnableMask;
} MC_CAMSWITCH_OUT;

typedef struct MC_DigitalCamSwitch_typ {
  ORV10AXIS_typ* Axis;
  MC_CAMSWITCH_REF Switches;
  ORV10AXIS_typ* OutputAxis;
  uint8_t OutputModule, OutputNumber;
  int32_t OnCompensation, OffCompensation;
  float Hysteresis;
  uint32_t EnableMask;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastOutputAxis;
  MC_CAMSWITCH_REF switchesCopy;
  MC_CAMSWITCH_OUT outputCopy;
  uint8_t reportedRecord, newRecord, selectionMode;
  uint16_t internalError, pendingError;
  uint16_t camSlot, logicSlot, maskSlot;
  int16_t readOffset;
  uint8_t masterListTicket, listTicket, cycTicket, sendTicket, recvTicket;
  uint8_t masterChannel, recvChannel;
  uint8_t state;
  uint8_t ownerKey;
  /* inputs and outputs */
  uint8_t Enable, UpdateSwitches, UpdateTrackOptions;
  uint8_t InOperation, Busy, SwitchesUpdated, TrackOptionsUpdated, Error;
  /* internal: the block's own words */
  uint8_t configured, errorLatch, busyLatch, switchesPending, trackPending;
} MC_DigitalCamSwitch_typ;

MC_EXPORT void MC_DigitalCamSwitch(MC_DigitalCamSwitch_typ* inst);
MC_EXPORT void MC_TouchProbe(MC_TouchProbe_typ* inst);
MC_EXPORT void MC_AbortTrigger(MC_AbortTrigger_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
