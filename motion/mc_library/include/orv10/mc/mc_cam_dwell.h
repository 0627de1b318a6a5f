/* The dwell couplings of the motion library: MC_KV_CamDwell runs the slave by a cam of
 * its drive's cam table, rests for a master distance and runs the cam again, entered and
 * left through compensation moves; MC_KV_AutoCamDwell makes every move of the slave by
 * the automat's compensation gears alone (moves and rests, no cam data). Both are Enable
 * blocks; Start and Stop requests (edges or drive ParIDs) start and end the cycle in the
 * drive. The exported blocks take the address of their IEC instance (members in the
 * order of the application's declaration) and are called once per task cycle. */
#ifndef ORV10_MC_CAM_DWELL_H
#define ORV10_MC_CAM_DWELL_H
#include <stdint.h>
#include "orv10/mc/mc_camcoupling.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- MC_KV_CamDwell (FB 64) ---- */
typedef struct MC_KV_CamDwell_typ {
  ORV10AXIS_typ* Master;       /* may be 0 with a MasterParID */
  ORV10AXIS_typ* Slave;
  float EntryMasterDistance, EntrySlaveDistance, RelEntryDistance;
  float ExitMasterDistance, ExitSlaveDistance;
  float StopPosition;          /* a stop request at or beyond it ends the cam at once */
  float CamStartPosition;
  float DwellDistance;         /* 0: no dwell */
  float MasterFactor, SlaveFactor;
  uint8_t CamTableID;          /* 1..14, or 253 the automat's straight line */
  uint16_t MasterParID;
  float MaxMasterVelocity;
  uint16_t StartParID, StopParID;
  uint16_t ErrorID;
  /* internal */
  ORV10AXIS_typ* MasterAxis;
  ORV10AXIS_typ* SlaveAxis;
  int32_t EntryMasterDrv, EntrySlaveDrv, RelEntryDrv, ExitMasterDrv, ExitSlaveDrv, StopPositionDrv, CamStartDrv,
      DwellDrv;
  int32_t MasterFactorInt, SlaveFactorInt;
  uint16_t CamIndex;
  uint16_t MasterParIDUsed;
  float MasterVelocityDrv;
  uint16_t StartParIDUsed, StopParIDUsed;
  uint16_t ErrorNumber, PendingError;
  int32_t DwellAtStart;
  uint16_t ArithSlot, CmpSlot, MuxSlot, EvwrSlot, VarSlot, LogicSlot;
  uint16_t StateIndexOffset;
  uint8_t StateIndexInfo;
  uint8_t MasterListTicket;
  uint16_t CamTypeOffset;
  uint8_t CamTypeInfo;
  uint8_t PosSendTicket;
  uint8_t TransferChannel, MasterSourceIndex;
  uint8_t Step;
  uint8_t CyclicTicket, SlaveListTicket, PosReceiveTicket, CommandTicket;
  /* inputs and outputs */
  uint8_t Enable, Update, Start, Stop;
  uint8_t Active, Busy, CommandAborted, Error, UpdateDone, InSync, InCam, InDwell;
  /* internal */
  uint8_t UpdateLatch, StartLatch, StopLatch, StartSent, StopSent;
  uint8_t WorkActive, WorkBusy, WorkAborted, WorkError, WorkInSync, WorkInCam, WorkInDwell;
  uint8_t CyclicValid;
} MC_KV_CamDwell_typ;

/* ---- MC_KV_AutoCamDwell (FB 65) ---- */
typedef struct MC_KV_AutoCamDwell_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  float EntryMasterDistance, EntrySlaveDistance;  /* added to the first move */
  float ExitMasterDistance, ExitSlaveDistance;
  float CamStartPosition;
  float DwellDistance;         /* 0: no rest */
  float MoveMasterDistance, MoveSlaveDistance;
  uint16_t MasterParID;
  float MaxMasterVelocity;
  uint16_t StartParID, StopParID;
  uint16_t ErrorID;
  /* internal */
  ORV10AXIS_typ* MasterAxis;
  ORV10AXIS_typ* SlaveAxis;
  int32_t EntryMasterDrv, EntrySlaveDrv, ExitMasterDrv, ExitSlaveDrv, CamStartDrv, DwellDrv, MoveMasterDrv,
      MoveSlaveDrv;
  uint16_t MasterParIDUsed;
  float MasterVelocityDrv;
  uint16_t StartParIDUsed, StopParIDUsed;
  uint16_t ErrorNumber, PendingError;
  int32_t DwellAtStart;
  uint16_t CmpSlot, MuxSlot, EvwrSlot, VarSlot, LogicSlot;
  uint16_t StateIndexOffset;
  uint8_t StateIndexInfo;
  uint8_t MasterListTicket, TransferChannel, MasterSourceIndex, Step, CyclicTicket, SlaveListTicket, PosSendTicket,
      CommandTicket, PosReceiveTicket;
  /* inputs and outputs */
  uint8_t Enable, Update, Start, Stop;
  uint8_t Active, Busy, CommandAborted, Error, UpdateDone, InSync, InCam, InDwell;
  /* internal */
  uint8_t UpdateLatch, StartLatch, StopLatch, StartSent, StopSent;
  uint8_t WorkActive, WorkBusy, WorkAborted, WorkError, WorkInSync, WorkInCam, WorkInDwell;
  uint8_t CyclicValid;
} MC_KV_AutoCamDwell_typ;

/* The layouts as the application declares them (32-bit addresses). */
#if UINTPTR_MAX == 0xFFFFFFFFu
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, CamTableID, 48);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, MaxMasterVelocity, 52);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, ErrorID, 60);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, MasterAxis, 64);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, MasterFactorInt, 104);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, MasterVelocityDrv, 116);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, DwellAtStart, 128);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, StateIndexOffset, 144);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, CamTypeOffset, 148);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, Step, 154);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, Enable, 159);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, Active, 163);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, InDwell, 170);
MC_CAMAUT_OFS(MC_KV_CamDwell_typ, CyclicValid, 183);
MC_CAMAUT_SIZE(MC_KV_CamDwell_typ, 184);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, MoveMasterDistance, 32);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, MasterParID, 40);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, MaxMasterVelocity, 44);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, ErrorID, 52);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, MasterAxis, 56);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, MasterParIDUsed, 96);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, MasterVelocityDrv, 100);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, DwellAtStart, 112);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, StateIndexOffset, 126);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, Step, 132);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, Enable, 138);
MC_CAMAUT_OFS(MC_KV_AutoCamDwell_typ, CyclicValid, 162);
MC_CAMAUT_SIZE(MC_KV_AutoCamDwell_typ, 164);
#endif

MC_EXPORT void MC_KV_CamDwell(MC_KV_CamDwell_typ* p);
MC_EXPORT void MC_KV_AutoCamDwell(MC_KV_AutoCamDwell_typ* p);

#ifdef __cplusplus
}
#endif
#endif
