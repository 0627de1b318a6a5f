/* The extended cam-in block of the motion library: MC_KV_CamIn keeps the slave drive's
 * cam automat configured for an entry (a compensation gear or an entry cam), the cam
 * repeated and an exit (a compensation gear to rest, an exit cam or an armed exit
 * threshold), with a small network of drive function blocks that turns the armed
 * threshold into an automat signal and packs the automat's status into one cyclic word.
 * The exported block takes the address of its IEC instance (members in the order of
 * the application's declaration) and is called once per task cycle. */
#ifndef ORV10_MC_CAM_EXT_H
#define ORV10_MC_CAM_EXT_H
#include <stdint.h>
#include "orv10/mc/mc_camcoupling.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- MC_KV_CamIn (FB 146) ---- */
typedef struct MC_KV_CamIn_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  uint8_t CamTableID;        /* 1..14, or 253 the automat's straight line */
  float CamStartPosition;
  int32_t MasterFactor;
  int32_t SlaveFactor;
  uint16_t Mode;             /* 0, 2, 4, 6, 7, 11 */
  float RelEntryDistance;
  float ExitThreshold;
  float EntryMasterDistance;
  float EntrySlaveDistance;
  float ExitMasterDistance;
  float ExitSlaveDistance;
  uint8_t EntryCamTableID;
  int32_t EntryMasterFactor;
  int32_t EntrySlaveFactor;
  uint8_t ExitCamTableID;
  int32_t ExitMasterFactor;
  int32_t ExitSlaveFactor;
  uint16_t MasterParID;
  float MaxMasterVelocity;
  uint16_t ErrorID;
  /* internal */
  ORV10AXIS_typ* StoredMaster;
  ORV10AXIS_typ* StoredSlave;
  uint8_t ActiveLatch, BusyLatch, AbortedLatch, ErrorLatch;
  uint16_t ErrorNumber;
  uint8_t UpdateDoneLatch, UpdateMemory;
  uint8_t CoupledLatch, StandbyLatch, EnteringCamLatch, InCamLatch, ExitingCamLatch, EndOfProfileLatch;
  int16_t CamIndex;
  int32_t CamStartPositionRaw;
  int32_t StoredMasterFactor, StoredSlaveFactor;
  uint8_t StartMemory, ExitMemory, RestartMemory;
  uint8_t CyclicTicket;
  uint16_t StoredMode;
  float StoredRelEntryDistance, StoredExitThreshold;
  float StoredEntryMasterDistance, StoredEntrySlaveDistance, StoredExitMasterDistance, StoredExitSlaveDistance;
  uint8_t StoredEntryCamTableID;
  int32_t StoredEntryMasterFactor, StoredEntrySlaveFactor;
  uint8_t StoredExitCamTableID;
  int32_t StoredExitMasterFactor, StoredExitSlaveFactor;
  uint16_t StoredMasterParID;
  float StoredMaxMasterVelocity;
  uint16_t SavedErrorNumber;
  uint8_t ListTicket, MasterListTicket, PosSendTicket, PosReceiveTicket;
  uint16_t AutomatMasterParID;
  uint8_t ReceiveSlot, SendChannel;
  uint8_t State;
  uint8_t CommandTicket;
  uint8_t CamOffsetInfo, StatusWordInfo;
  uint16_t CamOffsetOffset, StatusWordOffset;
  uint8_t CamType, AutomatStatus;
  int32_t LastCamOffset;
  uint8_t ActualState;
  uint8_t StartLatch, ExitLatch, RestartLatch, UpdateLatch;
  uint8_t StartSent, ExitSent, RestartSent;
  int32_t MasterIntervalRaw;
  uint16_t SlotArith, SlotCmp, SlotMux, SlotEvwr, SlotVar, SlotLogic, SlotBit;
  uint16_t MasterParIDType;
  int32_t MasterStartValue;
  uint16_t CamIndexOffset;
  int16_t PrevCamIndex;
  uint8_t CamIndexInfo;
  uint8_t PrevCamType;
  uint8_t PrevCoupled;
  uint8_t CamOffsetTaken;
  /* inputs and outputs */
  uint8_t Enable, Update, Start, Exit, Restart;
  uint8_t Active, Busy, CommandAborted, Error, UpdateDone;
  uint8_t Coupled, Standby, EnteringCam, InCam, ExitingCam, EndOfProfile;
  uint32_t CommandCount;  /* the slave's command count with CommandTicket */
} MC_KV_CamIn_typ;

MC_EXPORT void MC_KV_CamIn(MC_KV_CamIn_typ* p);

#ifdef __cplusplus
}
#endif
#endif
