/* The cam-coupling blocks of the motion library and the application's description of a
 * cam automat. MC_CamIn couples a slave axis to a master through the slave drive's cam
 * automat; CamAutomatData_typ is the structure that the automat blocks copy, byte for
 * byte, from the address the application gives (IEC natural alignment, every offset
 * checked below). Each exported block takes the address of its IEC instance and is
 * called once per task cycle. */
#ifndef ORV10_MC_CAMCOUPLING_H
#define ORV10_MC_CAMCOUPLING_H
#include <stddef.h>
#include <stdint.h>
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the automat description ---- */
typedef struct CamAutomatCommon_typ {
  uint32_t Master;                 /* address of the master's axis structure (0 with MasterParID) */
  float StartPosition;
  int32_t StartPositionRaw;
  float StartInterval;
  float IntervalStartPosition[5];
  uint8_t StartState;
  uint8_t res37[3];
  float RelStartDistance;
  uint8_t StartMode;
  uint8_t res45[3];
  float MaxMasterVelocity;
  uint16_t MasterParID;
  uint16_t AddMasterParID;
  uint16_t AddSlaveParID;
  uint16_t SlaveFactorParID;
  uint16_t EventParID[4];
  uint16_t SlaveLatchParID;
  uint8_t res70[2];
} CamAutomatCommon_typ;

typedef struct CamAutomatEvent_typ {
  uint8_t Type;
  uint8_t Attribute;
  uint8_t res2[2];
  uint32_t Action;
  uint8_t NextState;
  uint8_t res9[3];
} CamAutomatEvent_typ;

typedef struct CamAutomatState_typ {
  uint8_t Skip;
  uint8_t res1;
  uint16_t CamIndex;
  int32_t MasterFactor;
  int32_t SlaveFactor;
  uint8_t CompMode;
  uint8_t res13[3];
  float MasterCompDistance;
  float SlaveCompDistance;
  uint16_t RepeatCountInit;
  uint16_t RepeatCount;
  float RelEntryDistance;
  uint16_t CompLimits;
  uint8_t res34[2];
  float MinMasterCompDistance;
  float MinSlaveCompDistance;
  float MaxSlaveCompDistance;
  float MinSlaveCompVelocity;
  float MaxSlaveCompVelocity;
  float MaxSlaveCompAccel1;
  float MaxSlaveCompAccel2;
  float SlaveCompJoltTime;
  uint16_t MasterParID;
  uint8_t res70[2];
  CamAutomatEvent_typ Event[5];
} CamAutomatState_typ;

typedef struct CamAutomatData_typ {
  CamAutomatCommon_typ Common;
  CamAutomatState_typ State[15];
} CamAutomatData_typ;

#define MC_CAMAUT_OFS(T, f, o) _Static_assert(offsetof(T, f) == (o), #T "." #f " at +" #o)
#ifdef __cplusplus
#undef MC_CAMAUT_OFS
#define MC_CAMAUT_OFS(T, f, o) static_assert(offsetof(T, f) == (o), #T "." #f " at +" #o)
#define MC_CAMAUT_SIZE(T, n) static_assert(sizeof(T) == (n), "sizeof " #T)
#else
#define MC_CAMAUT_SIZE(T, n) _Static_assert(sizeof(T) == (n), "sizeof " #T)
#endif
MC_CAMAUT_SIZE(CamAutomatCommon_typ, 72);
MC_CAMAUT_OFS(CamAutomatCommon_typ, Master, 0);
MC_CAMAUT_OFS(CamAutomatCommon_typ, StartPosition, 4);
MC_CAMAUT_OFS(CamAutomatCommon_typ, StartPositionRaw, 8);
MC_CAMAUT_OFS(CamAutomatCommon_typ, StartInterval, 12);
MC_CAMAUT_OFS(CamAutomatCommon_typ, IntervalStartPosition, 16);
MC_CAMAUT_OFS(CamAutomatCommon_typ, StartState, 36);
MC_CAMAUT_OFS(CamAutomatCommon_typ, RelStartDistance, 40);
MC_CAMAUT_OFS(CamAutomatCommon_typ, StartMode, 44);
MC_CAMAUT_OFS(CamAutomatCommon_typ, MaxMasterVelocity, 48);
MC_CAMAUT_OFS(CamAutomatCommon_typ, MasterParID, 52);
MC_CAMAUT_OFS(CamAutomatCommon_typ, AddMasterParID, 54);
MC_CAMAUT_OFS(CamAutomatCommon_typ, AddSlaveParID, 56);
MC_CAMAUT_OFS(CamAutomatCommon_typ, SlaveFactorParID, 58);
MC_CAMAUT_OFS(CamAutomatCommon_typ, EventParID, 60);
MC_CAMAUT_OFS(CamAutomatCommon_typ, SlaveLatchParID, 68);
MC_CAMAUT_SIZE(CamAutomatEvent_typ, 12);
MC_CAMAUT_OFS(CamAutomatEvent_typ, Type, 0);
MC_CAMAUT_OFS(CamAutomatEvent_typ, Attribute, 1);
MC_CAMAUT_OFS(CamAutomatEvent_typ, Action, 4);
MC_CAMAUT_OFS(CamAutomatEvent_typ, NextState, 8);
MC_CAMAUT_SIZE(CamAutomatState_typ, 132);
MC_CAMAUT_OFS(CamAutomatState_typ, Skip, 0);
MC_CAMAUT_OFS(CamAutomatState_typ, CamIndex, 2);
MC_CAMAUT_OFS(CamAutomatState_typ, MasterFactor, 4);
MC_CAMAUT_OFS(CamAutomatState_typ, SlaveFactor, 8);
MC_CAMAUT_OFS(CamAutomatState_typ, CompMode, 12);
MC_CAMAUT_OFS(CamAutomatState_typ, MasterCompDistance, 16);
MC_CAMAUT_OFS(CamAutomatState_typ, SlaveCompDistance, 20);
MC_CAMAUT_OFS(CamAutomatState_typ, RepeatCountInit, 24);
MC_CAMAUT_OFS(CamAutomatState_typ, RepeatCount, 26);
MC_CAMAUT_OFS(CamAutomatState_typ, RelEntryDistance, 28);
MC_CAMAUT_OFS(CamAutomatState_typ, CompLimits, 32);
MC_CAMAUT_OFS(CamAutomatState_typ, MinMasterCompDistance, 36);
MC_CAMAUT_OFS(CamAutomatState_typ, MinSlaveCompDistance, 40);
MC_CAMAUT_OFS(CamAutomatState_typ, MaxSlaveCompDistance, 44);
MC_CAMAUT_OFS(CamAutomatState_typ, MinSlaveCompVelocity, 48);
MC_CAMAUT_OFS(CamAutomatState_typ, MaxSlaveCompVelocity, 52);
MC_CAMAUT_OFS(CamAutomatState_typ, MaxSlaveCompAccel1, 56);
MC_CAMAUT_OFS(CamAutomatState_typ, MaxSlaveCompAccel2, 60);
MC_CAMAUT_OFS(CamAutomatState_typ, SlaveCompJoltTime, 64);
MC_CAMAUT_OFS(CamAutomatState_typ, MasterParID, 68);
MC_CAMAUT_OFS(CamAutomatState_typ, Event, 72);
MC_CAMAUT_SIZE(CamAutomatData_typ, 2052);
MC_CAMAUT_OFS(CamAutomatData_typ, Common, 0);
MC_CAMAUT_OFS(CamAutomatData_typ, State, 72);
MC_CAMAUT_OFS(CamAutomatData_typ, State[1], 72 + 132);
MC_CAMAUT_OFS(CamAutomatData_typ, State[14], 72 + 132 * 14);

/* ---- MC_CamIn: couples Slave to Master by a cam of the slave's cam table ---- */
typedef struct MC_CamIn_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  float MasterOffset;
  float SlaveOffset;
  float MasterScaling;
  float SlaveScaling;
  uint8_t StartMode;           /* 0 absolute, 1 relative, 7 without positioning */
  uint8_t CamTableID;          /* 1 to 14, 254 built-in non-periodic, 255 built-in periodic */
  uint16_t MasterParID;
  uint16_t ErrorID;
  /* internal: the block's own words */
  uint8_t CyclicTicket;
  uint8_t SlaveListTicket;
  uint8_t InSyncLock;
  ORV10AXIS_typ* StoredMaster;
  ORV10AXIS_typ* StoredSlave;
  int32_t MasterOffsetRaw;
  int32_t SlaveOffsetRaw;
  int32_t MasterFactor;
  int32_t SlaveFactor;
  int16_t CamIndex;
  uint8_t StoredStartMode;
  uint16_t StoredMasterParID;
  uint16_t ErrorNumber;
  int32_t LastCamOffset;
  int32_t MasterStartValue;
  uint16_t MasterParIDType;
  uint16_t StateIndexOffset;
  uint8_t StateIndexInfo;
  uint8_t PosReceiveTicket;
  uint16_t CamIndexOffset;
  uint8_t CamIndexInfo;
  uint8_t PosSendTicket;
  uint16_t CamOffsetOffset;
  uint8_t CamOffsetInfo;
  uint8_t MasterListTicket;
  uint8_t SendChannel;
  uint8_t ReceiveSlot;
  uint8_t State;
  uint8_t CommandTicket;
  uint16_t SavedErrorNumber;
  uint8_t SwitchTicket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t InSync;
  uint8_t Busy;
  uint8_t CommandAborted;
  uint8_t Error;
  uint8_t EndOfProfile;
  /* internal: the block's own words */
  uint8_t EdgeLatch;
  uint8_t Periodic;
  uint8_t InSyncLatch;
  uint8_t AbortedLatch;
  uint8_t ErrorLatch;
  uint8_t EndOfProfileLatch;
  uint8_t ListHeld;            /* the slave's list lock is held for a list in flight */
  uint32_t CommandCount;  /* the slave's command count with CommandTicket */
  uint32_t SwitchCount;   /* the command count with SwitchTicket */
} MC_CamIn_typ;

MC_EXPORT void MC_CamIn(MC_CamIn_typ* p);

#ifdef __cplusplus
}
#endif
#endif
