/* The cam transition block of the motion library: MC_KV_CamTransition couples a slave to
 * a master through the slave drive's cam automat, one cam cycle after the other with a
 * compensation between two cycles, an optional entry compensation and an optional exit
 * compensation to standstill. A network of drive function blocks on the slave turns the
 * block's trigger variables into automat events; with FactorMode 1 the master factor
 * follows the master's speed. The exported block takes the address of its IEC instance
 * (members in the order of the application's declaration) and is called once per task
 * cycle. */
#ifndef ORV10_MC_CAM_TRANSITION_H
#define ORV10_MC_CAM_TRANSITION_H
#include <stddef.h>
#include <stdint.h>
#include "orv10/mc/mc_camcoupling.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- MC_KV_CamTransition (FB 94) ---- */
typedef struct MC_KV_CamTransition_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  float EntryMasterDistance;
  float EntrySlaveDistance;
  float EntryDistanceInCam;
  float ExitMasterDistance;
  float ExitSlaveDistance;
  float ExitThreshold;
  float FollowUpSelect;
  float MasterInterval;
  float SlaveInterval;
  float MasterStartPosition;
  float MasterFactor;
  float SlaveFactor;
  uint8_t CamTableID;        /* 1..14, or 253 the automat's straight line */
  uint16_t MasterParID;
  float MasterMaxVelocity;
  uint16_t StartParID;
  uint16_t ExitParID;
  uint16_t Options;          /* bit 0 alternating transitions, bit 1 entry, bit 2 exit */
  uint16_t FactorMode;       /* 0 fixed, 1 the master factor follows the master speed */
  float FactorTime;
  uint16_t ErrorID;
  /* internal */
  ORV10AXIS_typ* MasterAxis;
  ORV10AXIS_typ* SlaveAxis;
  int32_t EntryMasterComp, EntrySlaveComp, EntryInCam;
  int32_t ExitMasterComp, ExitSlaveComp, ExitThresholdScaled;
  int32_t FollowUpScaled, MasterIntervalScaled, SlaveIntervalScaled, StartPositionScaled;
  int32_t MasterFactorInt, SlaveFactorInt;
  int16_t CamIndex;
  uint16_t MasterParIDUsed;
  float MasterMaxVelocityUsed;
  uint16_t StartParIDUsed, ExitParIDUsed, OptionsUsed, FactorModeUsed;
  float FactorTimeUsed;
  uint16_t ErrorNumber;
  uint16_t PendingError;
  int32_t CycleMasterComp, CycleSlaveComp;
  int32_t AcceptedMasterComp, AcceptedSlaveComp;
  int32_t CamMasterPeriod, CamSlavePeriod;
  uint16_t SlotArith, SlotCmp, SlotMux, SlotEvwr, SlotVar, SlotLogic, SlotPid;
  uint16_t StateOffset;
  uint8_t PrevActualState;
  uint16_t SpeedOffset;
  uint8_t MasterListTicket;
  uint16_t KindOffset;
  uint8_t ChannelIndex, SendType;
  uint8_t State;
  uint8_t CyclicTicket, ListTicket, CommandTicket, PosSendTicket;
  uint8_t NextState;
  uint8_t PosReceiveTicket;
  uint8_t StateInfo, KindInfo, SpeedInfo; /* the cyclic reads' areas */
  uint8_t Enable;
  uint8_t Update;
  uint8_t Start;
  uint8_t Exit;
  uint8_t Active;
  uint8_t Busy;
  uint8_t CommandAborted;
  uint8_t Error;
  uint8_t UpdateDone;
  uint8_t Coupled;
  uint8_t EnteringCam;
  uint8_t InCam;
  uint8_t InTransition;
  uint8_t Reserved;
  uint8_t ExitingCam;
  uint8_t UpdateLatch, StartLatch, ExitLatch, StartDone, ExitDone;
  uint8_t ActiveInt, BusyInt, AbortedInt, ErrorInt, CoupledInt;
  uint8_t EnteringCamInt, InCamInt, InTransitionInt, ReservedInt, ExitingCamInt;
  uint8_t StatusValid;
  uint8_t UpdateApplied, SwitchPending;
  uint8_t UpdateMemory, StartMemory, ExitMemory; /* the inputs of the previous call */
  uint32_t CommandCount;  /* the slave's command count with CommandTicket */
} MC_KV_CamTransition_typ;

#if UINTPTR_MAX == 0xFFFFFFFFu
/* the application's declaration on the 32-bit targets */
MC_CAMAUT_OFS(MC_KV_CamTransition_typ, EntryMasterDistance, 8);
MC_CAMAUT_OFS(MC_KV_CamTransition_typ, FactorTime, 72);
MC_CAMAUT_OFS(MC_KV_CamTransition_typ, ErrorID, 76);
MC_CAMAUT_OFS(MC_KV_CamTransition_typ, MasterAxis, 80);
#endif
MC_CAMAUT_OFS(MC_KV_CamTransition_typ, CamTableID, 2 * sizeof(void*) + 48);
MC_CAMAUT_OFS(MC_KV_CamTransition_typ, MasterParID, 2 * sizeof(void*) + 50);
MC_CAMAUT_OFS(MC_KV_CamTransition_typ, Options, 2 * sizeof(void*) + 60);

MC_EXPORT void MC_KV_CamTransition(MC_KV_CamTransition_typ* p);

#ifdef __cplusplus
}
#endif
#endif
