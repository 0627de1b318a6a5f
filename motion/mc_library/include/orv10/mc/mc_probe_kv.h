/* The motion library's extended touch-probe and cam-switch blocks: MC_KV_TouchProbe
 * records every trigger event while it is enabled (a latch function and an event counter
 * on the drive, the latched values read per event and reduced into a period), and
 * MC_KV_DigitalCamSwitch drives a cam controller of five records of up to 64 cams on the
 * output drive, whose output goes to a digital output, to a drive parameter or to both;
 * up to eight of them share one drive channel. Each exported block takes the address of
 * its IEC instance and is called once per task cycle; the instances' fields are in
 * declaration order (inputs, outputs, then the block's own words). */
#ifndef ORV10_MC_PROBE_KV_H
#define ORV10_MC_PROBE_KV_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MC_KV_TouchProbe_typ {
  ORV10AXIS_typ* Axis;
  uint16_t TriggerParID;
  uint16_t PositionParID;
  uint8_t Edge;          /* 0, 1 or 5 */
  float MinWidth, MaxWidth;
  int32_t DelayTime;
  uint8_t CodeFlag;
  float Period;
  float Elongation;
  float WindowPosition;
  float Window1, Window2;
  uint16_t Mode;         /* bits 0..13 the latch's mode; 2 no period, 6 no window position,
                            14 the axis's period, 15 follow the period */
  uint16_t ErrorID;
  float RecordedPosition;
  int32_t RecordedValue;
  float WindowDifference;
  uint32_t RecordCount;
  uint32_t EventCount;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t triggerParID, positionParID;
  uint8_t edge, codeFlag;
  float minWidth, maxWidth;
  int32_t delayTime;
  int32_t period, elongation, windowPosition;
  float window1, window2;
  uint16_t mode;
  uint16_t internalError;
  float bufPosition, bufDifference;
  int32_t bufValue;
  uint32_t bufRecords, bufEvents;
  int32_t periodStart;
  int32_t latchedValue, windowDifference;
  uint8_t state, returnState;
  uint16_t dataType;
  uint8_t listTicket, cycTicket;
  int32_t reference;
  uint16_t latchSlot, counterSlot;
  int16_t readOffset;
  uint8_t ownerKey;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  /* internal: the block's own words */
  uint8_t validLatch, busyLatch, errorLatch;
  uint8_t valuesRead, followPeriod, axisPeriod;
} MC_KV_TouchProbe_typ;

#define MC_KV_CAM_RECORDS 5u
#define MC_KV_CAMS 64u

/* One record of the extended cam switch: up to 64 cams, a LastOnPosition of 0.0 ends them. */
typedef struct MC_KV_CAM_RECORD {
  float FirstOnPosition[MC_KV_CAMS];
  float LastOnPosition[MC_KV_CAMS];
} MC_KV_CAM_RECORD;

typedef struct MC_KV_DigitalCamSwitch_typ {
  ORV10AXIS_typ* Axis;
  float Period;
  float TrackStart;
  MC_KV_CAM_RECORD Records[MC_KV_CAM_RECORDS];
  uint16_t MasterParID;
  ORV10AXIS_typ* OutputAxis;   /* 0: the master's drive */
  uint16_t OutputParID;        /* 0: none */
  uint8_t OutputModule, OutputNumber;  /* both 0: no digital output */
  float OnCompensation, OffCompensation;
  float FilterTime;
  float Hysteresis;
  uint8_t ModeOption;
  uint8_t RecordNumber;
  uint16_t ErrorID;
  uint8_t ActiveRecord;
  /* internal: the block's own words */
  float periodCopy, trackStartCopy;
  MC_KV_CAM_RECORD records[MC_KV_CAM_RECORDS];
  uint16_t masterParIDCopy, outputParID;
  uint8_t outputModule, outputNumber;
  float onComp, offComp, filterTime, hysteresis;
  uint8_t modeOption, recordNumber;
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastOutputAxis;
  ORV10AXIS_typ* outputAxisInput;
  uint16_t internalError, pendingError;
  uint16_t camSlot;
  uint16_t bitSlot[3];
  uint8_t bitPos[3];
  uint8_t bitNeeded;
  uint8_t camIndex;            /* the cam-switch index + 1 (0: none) */
  int16_t readOffsetBits, readOffsetRecord;
  uint8_t masterListTicket, listTicket, cycTicket, sendTicket, recvTicket;
  uint8_t masterChannel, recvChannel;
  uint8_t state, followState;
  uint8_t resumeRecord, resumeCam, resumePhase, lastRecord;
  uint16_t listEntries;
  uint16_t positionParID;
  uint8_t selectionMode;
  uint8_t ownerKey;
  uint8_t configured, pendingCommand;
  uint8_t parOutEnabled, digOutEnabled;
  uint8_t selectTaken, updateTaken, trackTaken;
  uint8_t selectedLatch, updatedLatch, trackLatch;
  uint8_t listOpen;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t ReadOutputState;
  uint8_t EnableParIDOutput, EnableDigitalOutput;
  uint8_t SelectRecord, UpdateRecord, UpdateTrackOptions;
  uint8_t InOperation, Busy, Error;
  uint8_t RecordSelected, RecordUpdated, TrackOptionsUpdated;
  uint8_t OutputState;
  /* internal: the block's own words */
  uint8_t busyLatch, errorLatch, inOperation;
} MC_KV_DigitalCamSwitch_typ;

MC_EXPORT void MC_KV_TouchProbe(MC_KV_TouchProbe_typ* inst);
MC_EXPORT void MC_KV_DigitalCamSwitch(MC_KV_DigitalCamSwitch_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
