/* The cross cutter of the motion library: MC_KV_CrossCutterControl drives a knife drum
 * (the slave) that cuts a moving web (the master) into pieces of a cut length. It sets
 * the slave drive's cam automat up once for a synchronous zone per cut and a compensation
 * between cuts, with a network of drive function blocks that takes a changed cut length
 * into the automat in the drive cycle it arrives, latches the master position of every
 * cut and packs the automat's status into one cyclic word; then it steers the cutter
 * through the cyclically written cut length, automat signals and small lists (master
 * shift, knife correction, park and resume). The exported block takes the address of
 * its IEC instance (members in the order of the application's declaration) and is
 * called once per task cycle. */
#ifndef ORV10_MC_CAM_CUTTER_H
#define ORV10_MC_CAM_CUTTER_H
#include <stddef.h>
#include <stdint.h>
#include "orv10/mc/mc_camcoupling.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- MC_KV_CrossCutterControl (FB 114) ---- */
typedef struct MC_KV_CrossCutterControl_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  float SyncMasterLength;    /* 0: from the knife geometry */
  float SyncSlaveLength;
  float CutLength;
  float MasterShift;
  int16_t SyncAdjust;        /* percent, at least -50 */
  float KnifeRadius;
  uint8_t KnifeCount;
  uint16_t StartMode;        /* 0, 256, 273, plus 32768: the shift as a state of its own */
  float CutPosition;
  float StartPosition;
  float StartInterval;
  float FirstCutOffset;
  uint8_t CamTableID;        /* 1..14; 0 or 253 the straight line */
  uint16_t MasterParID;
  float MasterMaxVelocity;
  uint16_t ErrorID;
  uint32_t CutCount;
  int32_t NextCutPosition;
  /* internal */
  ORV10AXIS_typ* MasterAxis;
  ORV10AXIS_typ* SlaveAxis;
  uint8_t UpdateLatch, CutOnLatch;
  uint8_t Signal4State;
  int32_t SyncMasterScaled;
  int32_t SyncMasterInput, SyncSlaveScaled, CutLengthScaled, MasterShiftScaled;
  int32_t CycleLength;
  int32_t FirstSlaveDistance;
  int32_t HalfSlavePeriod, SlavePeriod;
  int32_t StartPositionScaled;
  uint8_t ActiveLatch, BusyLatch, AbortedLatch, ErrorLatch;
  uint16_t PendingError, ErrorNumber;
  uint8_t UpdateDoneLatch, StandbyLatch, AutomatRunning, InCompensationLatch, InSyncZoneLatch;
  uint8_t InSyncZoneBefore;
  uint8_t ShiftCycles;
  uint32_t CutCountInt;
  int32_t NextCutInt;
  int16_t SyncAdjustUsed;
  uint16_t StartModeUsed;
  int32_t CutPositionScaled, StartPositionScaled2, StartIntervalScaled, FirstCutOffsetScaled;
  uint8_t CamTableIDUsed;
  uint16_t MasterParIDUsed;
  float MasterMaxVelocityScaled;
  uint8_t State, ListSender, ListNextState;
  uint8_t CommandTicket, ListTicket, CyclicTicket, WriteTicket, MasterListTicket, PosSendTicket, PosReceiveTicket;
  uint8_t SendChannel, ReceiveSlot;
  uint8_t StatusValid;
  uint16_t MasterSource;     /* the automat's master ParID m */
  uint8_t LatchInfo, StatusInfo;
  uint8_t SegmentKind, AutomatStatus;
  uint16_t LatchDataOffset, StatusDataOffset;
  int32_t LastLatch;
  uint16_t SlotArith, SlotBit;
  uint8_t ActualState;
  uint16_t SlotLatch;
  int32_t SlaveCorrection;
  int32_t CutPositionUsed, CutPositionAtLastCut;
  uint16_t SlotVar;
  uint16_t CyclicWriteSlot;
  uint16_t SlotDelay, SlotCount, SlotEvwr, SlotMux, SlotLogic;
  float KnifeRadiusUsed;
  uint8_t KnifeCountUsed;
  uint8_t ShiftAsState;
  int32_t FirstCutShadow;
  /* inputs and outputs */
  uint8_t Enable, Update, CutOn;
  uint8_t Active, Busy, CommandAborted, Error, UpdateDone, Standby, InCompensation, InSyncZone;
  uint32_t CommandCount;  /* the slave's command count with CommandTicket */
} MC_KV_CrossCutterControl_typ;

/* The application's declaration: the inputs and the outputs up to NextCutPosition behind
 * the two axis addresses (P bytes each). */
#define MC_CUT_P (2u * sizeof(void*))
#ifdef __cplusplus
#define MC_CUT_ASSERT(f, o) static_assert(offsetof(MC_KV_CrossCutterControl_typ, f) == (o), #f)
#else
#define MC_CUT_ASSERT(f, o) _Static_assert(offsetof(MC_KV_CrossCutterControl_typ, f) == (o), #f)
#endif
MC_CUT_ASSERT(Slave, sizeof(void*));
MC_CUT_ASSERT(SyncMasterLength, MC_CUT_P + 0);
MC_CUT_ASSERT(SyncSlaveLength, MC_CUT_P + 4);
MC_CUT_ASSERT(CutLength, MC_CUT_P + 8);
MC_CUT_ASSERT(MasterShift, MC_CUT_P + 12);
MC_CUT_ASSERT(SyncAdjust, MC_CUT_P + 16);
MC_CUT_ASSERT(KnifeRadius, MC_CUT_P + 20);
MC_CUT_ASSERT(KnifeCount, MC_CUT_P + 24);
MC_CUT_ASSERT(StartMode, MC_CUT_P + 26);
MC_CUT_ASSERT(CutPosition, MC_CUT_P + 28);
MC_CUT_ASSERT(StartPosition, MC_CUT_P + 32);
MC_CUT_ASSERT(StartInterval, MC_CUT_P + 36);
MC_CUT_ASSERT(FirstCutOffset, MC_CUT_P + 40);
MC_CUT_ASSERT(CamTableID, MC_CUT_P + 44);
MC_CUT_ASSERT(MasterParID, MC_CUT_P + 46);
MC_CUT_ASSERT(MasterMaxVelocity, MC_CUT_P + 48);
MC_CUT_ASSERT(ErrorID, MC_CUT_P + 52);
MC_CUT_ASSERT(CutCount, MC_CUT_P + 56);
MC_CUT_ASSERT(NextCutPosition, MC_CUT_P + 60);
#undef MC_CUT_ASSERT

MC_EXPORT void MC_KV_CrossCutterControl(MC_KV_CrossCutterControl_typ* p);

#ifdef __cplusplus
}
#endif
#endif
