/* The cam-automat blocks of the motion library: MC_KV_InitAutData transfers a whole
 * CamAutomatData_typ (or a part of it) into the slave drive's automat, the partial
 * blocks change its common part, one state or one event or reset its parameters, and
 * MC_KV_ReadAutPosition reads the automat's set position. Each exported block takes the
 * address of its IEC instance (members in the order the application's declaration
 * has them) and is called once per task cycle. */
#ifndef ORV10_MC_CAMAUT_H
#define ORV10_MC_CAMAUT_H
#include <stdint.h>
#include "orv10/mc/mc_camcoupling.h"
#include "orv10/mc/mc_parid.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- MC_KV_InitAutData (FB 76) ---- */
typedef struct MC_KV_InitAutData_typ {
  ORV10AXIS_typ* Axis;
  uint8_t InitCommon;       /* 0 send the common part, 253 leave it out */
  uint8_t StateIndex;       /* 0..14 that state, 255 all */
  uint8_t EventIndex;       /* 0..4 that event, 253 none, 254 all events only, 255 all */
  uint8_t StatesPerCycle;   /* 0 no limit, else states built per call */
  uint8_t LockMode;         /* 0..2: the value of 527 held during the transfer */
  uint8_t Force;            /* not 0: every selected value is sent */
  uint32_t DataAddress;     /* address of a CamAutomatData_typ */
  uint16_t ErrorID;
  ORV10AXIS_typ* AutMaster;
  ORV10AXIS_typ* StoredAxis;
  uint8_t ExecuteLatch;
  uint8_t DoneInt;
  uint8_t BusyInt;
  uint8_t ErrorInt;
  uint16_t ErrorNumber;
  uint8_t InitCommonCopy;
  uint8_t StateIndexCopy;
  uint8_t EventIndexCopy;
  uint8_t StatesPerCycleCopy;
  uint8_t LockModeCopy;
  uint8_t ForceCopy;
  CamAutomatData_typ Data;
  uint8_t MasterListTicket;
  uint8_t SlaveListTicket;
  uint8_t ReceiveSlot;
  uint8_t SendChannel;
  uint8_t PosReceiveTicket;
  uint8_t PosSendTicket;
  uint16_t EntryCount;
  uint8_t ObjLocked;
  uint8_t StatesBuilt;
  uint8_t CurState;
  uint8_t CurEvent;
  uint8_t StateEntered;      /* something was entered behind the current state's index */
  uint8_t FullReset;
  uint8_t StateIndexEntered;
  uint8_t ResetPending;
  uint8_t ReturnState;
  uint8_t State;
  uint16_t StateIndexAt;     /* where the current state's index entry stands */
  uint8_t Execute;
  uint8_t Done;
  uint8_t Busy;
  uint8_t Error;
} MC_KV_InitAutData_typ;

/* ---- MC_KV_InitAutPar (FB 9): the common part ---- */
typedef struct MC_KV_InitAutPar_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  float StartPosition;
  float StartInterval;
  uint8_t StartState;
  float RelStartDistance;
  float MaxMasterVelocity;
  uint16_t MasterParID;
  uint16_t AddMasterParID;
  uint16_t AddSlaveParID;
  uint16_t SlaveFactorParID;
  uint16_t EventParID;
  uint16_t SlaveLatchParID;
  uint16_t ErrorID;
  ORV10AXIS_typ* StoredMaster;
  ORV10AXIS_typ* StoredSlave;
  uint8_t ExecuteLatch;
  uint8_t DoneInt;
  uint8_t BusyInt;
  uint8_t ErrorInt;
  uint16_t ErrorNumber;
  int32_t StartPositionRaw;
  uint32_t StartIntervalRaw;
  int32_t RelStartDistanceRaw;
  float MaxMasterVelocityRaw;
  uint16_t StoredMasterParID;
  uint8_t MasterListTicket;
  uint8_t SlaveListTicket;
  uint8_t ReceiveSlot;
  uint8_t SendChannel;
  uint8_t PosReceiveTicket;
  uint8_t PosSendTicket;
  uint8_t State;
  uint8_t Execute;
  uint8_t Done;
  uint8_t Busy;
  uint8_t Error;
} MC_KV_InitAutPar_typ;

/* ---- MC_KV_InitAutState (FB 10): one state ---- */
typedef struct MC_KV_InitAutState_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  uint8_t StateIndex;
  uint16_t CamIndex;
  int32_t MasterFactor;
  int32_t SlaveFactor;
  uint16_t RepeatCountInit;
  uint16_t RepeatCount;
  uint8_t CompMode;
  float MasterCompDistance;
  float SlaveCompDistance;
  uint8_t CompLimits;        /* 0 no limits sent, 1 limits sent */
  float MinMasterCompDistance;
  float MinSlaveCompDistance;
  float MaxSlaveCompDistance;
  float MinSlaveCompVelocity;
  float MaxSlaveCompVelocity;
  float MaxSlaveCompAccel1;
  float MaxSlaveCompAccel2;
  float SlaveCompJoltTime;
  uint16_t MasterParID;
  uint16_t ErrorID;
  ORV10AXIS_typ* StoredMaster;
  ORV10AXIS_typ* StoredSlave;
  uint8_t ExecuteLatch;
  uint8_t DoneInt;
  uint8_t BusyInt;
  uint8_t ErrorInt;
  uint16_t ErrorNumber;
  int32_t MasterCompRaw;
  int32_t SlaveCompRaw;
  int32_t MinMasterCompRaw;
  int32_t MinSlaveCompRaw;
  int32_t MaxSlaveCompRaw;
  float MinSlaveSpeedRaw;
  float MaxSlaveSpeedRaw;
  float Accel1Raw;
  float Accel2Raw;
  uint8_t SlaveListTicket;
  uint8_t State;
  uint8_t Execute;
  uint8_t Done;
  uint8_t Busy;
  uint8_t Error;
} MC_KV_InitAutState_typ;

/* ---- MC_KV_InitAutEvent (FB 8): one event ---- */
typedef struct MC_KV_InitAutEvent_typ {
  ORV10AXIS_typ* Axis;
  uint8_t StateIndex;
  uint8_t EventIndex;
  uint8_t Type;
  uint8_t Attribute;
  uint32_t Action;
  uint8_t NextState;
  uint16_t ErrorID;
  ORV10AXIS_typ* StoredAxis;
  uint8_t ExecuteLatch;
  uint8_t DoneInt;
  uint8_t BusyInt;
  uint8_t ErrorInt;
  uint16_t ErrorNumber;
  uint8_t StateIndexCopy;
  uint8_t EventIndexCopy;
  uint8_t TypeCopy;
  uint8_t AttributeCopy;
  uint32_t ActionCopy;
  uint8_t NextStateCopy;
  uint8_t SlaveListTicket;
  uint8_t State;
  uint8_t Execute;
  uint8_t Done;
  uint8_t Busy;
  uint8_t Error;
} MC_KV_InitAutEvent_typ;

/* ---- MC_KV_ResetAutPar (FB 136) ---- */
typedef struct MC_KV_ResetAutPar_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParSelect;        /* low byte 0 common / 253 kept; high byte 0..14, 255 all, 253 none */
  uint16_t ErrorID;
  ORV10AXIS_typ* StoredAxis;
  uint8_t ExecuteLatch;
  uint8_t DoneInt;
  uint8_t BusyInt;
  uint8_t ErrorInt;
  uint16_t ErrorNumber;
  uint16_t ParSelectCopy;
  uint8_t SlaveListTicket;
  uint8_t State;
  uint8_t Execute;
  uint8_t Done;
  uint8_t Busy;
  uint8_t Error;
} MC_KV_ResetAutPar_typ;

/* ---- MC_KV_ReadAutPosition (FB 75) ---- */
typedef struct MC_KV_ReadAutPosition_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  float Position;
  ORV10AXIS_typ* StoredAxis;
  uint16_t ErrorNumber;
  uint8_t ListTicket;
  int32_t Value;
  uint32_t ValueAddress;
  uint8_t State;
  uint8_t ExecuteLatch;
  uint8_t Execute;
  uint8_t Done;
  uint8_t Busy;
  uint8_t Error;
  MC_KV_ReadParID_typ Read;  /* the ParID read that runs the read */
} MC_KV_ReadAutPosition_typ;

/* The automat's set position v (drive units) in the slave's user units: with a period P
 * the place within the period after the modulo offset, ((v - offset) mod P in 0..P-1)
 * times 1/f; else v times 1/f. */
float McAutPositionUnits(int32_t v, int32_t period, int32_t offset, float inv_factor);

/* ---- MC_KV_AutControl (FB 3) ---- */
typedef struct MC_KV_AutControl_typ {
  ORV10AXIS_typ* Axis;
  uint8_t ParLock;
  float Deceleration;
  uint32_t DataAddress;
  uint16_t ErrorID;
  uint8_t ActualStateIndex;
  uint8_t ActualCamType;
  ORV10AXIS_typ* StoredAxis;
  uint8_t LastParLock;
  uint8_t CyclicTicket;
  float HaltDeceleration;
  CamAutomatData_typ Data;
  ORV10AXIS_typ* AutMaster;
  uint16_t ErrorNumber;
  uint16_t PendingError;
  uint8_t SetMask;
  uint8_t ResetMask;
  uint16_t Command;          /* 0 none, 0x104 start, 0x105 halt, 0x111 restart */
  uint8_t DownloadState;
  uint16_t StatusOffset;
  uint8_t StatusInfo;
  uint16_t StateIndexOffset;
  uint8_t StateIndexInfo;
  uint16_t CamTypeOffset;
  uint8_t CamTypeInfo;
  uint8_t MasterListTicket;
  uint8_t SendChannel;
  uint8_t ReceiveSlot;
  uint8_t State;
  uint8_t SlaveListTicket;
  uint8_t AxisTicket;
  uint8_t PosSendTicket;
  uint8_t PosReceiveTicket;
  uint8_t Enable;
  uint8_t Signal1;
  uint8_t Signal2;
  uint8_t Signal3;
  uint8_t Signal4;
  uint8_t Start;
  uint8_t Stop;
  uint8_t Restart;
  uint8_t InitData;
  uint8_t Active;
  uint8_t Busy;
  uint8_t Error;
  uint8_t DataInitialized;
  uint8_t Running;
  uint8_t LockChangePending;
  uint8_t SignalMemory[4];
  uint8_t StartLatch;
  uint8_t StartPending;
  uint8_t StopLatch;
  uint8_t HaltPending;
  uint8_t RestartLatch;
  uint8_t RestartPending;
  uint8_t InitDataLatch;
  uint8_t DownloadPending;
  uint8_t ErrorInt;
  uint8_t CyclicReady;
  uint8_t BusyInt;
  uint8_t ActiveInt;         /* the block's own words from here */
  uint8_t DataInitInt;
  uint8_t TicketKept;
  uint32_t AxisCount;        /* the axis's command count with AxisTicket */
} MC_KV_AutControl_typ;

/* ---- MC_KV_CheckAutCompensation (FB 103) ---- */
typedef struct MC_KV_CheckAutCompensation_typ {
  ORV10AXIS_typ* Master;     /* 0: master values in drive units */
  ORV10AXIS_typ* Slave;
  uint16_t Mode;             /* 1 to 4: the compensation-gears command */
  float MaxMasterVelocity;
  float MasterCompDistance;
  float SlaveCompDistance;
  float EntryGradient;
  float ExitGradient;
  float MaxSlaveCompVelocity;
  float MinSlaveCompVelocity;
  float MaxSlaveCompAccel1;
  float MaxSlaveCompAccel2;
  uint16_t ErrorID;
  float Result;
  ORV10AXIS_typ* StoredMaster;
  ORV10AXIS_typ* StoredSlave;
  uint8_t ExecuteLatch;
  uint8_t DoneInt;
  uint8_t BusyInt;
  uint8_t ErrorInt;
  float MaxMasterVelocityRaw;
  float MasterCompDistanceIn;
  float SlaveCompDistanceIn;
  float EntryGradientCopy;
  float ExitGradientCopy;
  float MaxSlaveSpeedRaw;
  float MinSlaveSpeedRaw;
  float Accel1Raw;
  float Accel2Raw;
  uint16_t ModeCopy;
  uint16_t ErrorNumber;
  float ResultInt;
  uint8_t ListTicket;
  uint8_t SemaTicket;
  uint16_t Slot;
  uint8_t StatusRead;
  float ResultRead;
  int32_t MasterDistance;
  int32_t SlaveDistance;
  uint8_t State;
  uint8_t Execute;
  uint8_t Done;
  uint8_t Busy;
  uint8_t Error;
  uint8_t SemaHeld;          /* the block's own word: the semaphore is held */
  uint8_t ListHeld;          /* the block's own word: the slave's list lock is held */
} MC_KV_CheckAutCompensation_typ;

/* The check's result from the drive's result word: mode 2 a master distance (times the
 * master's 1/f, unchanged without a master), modes 3 and 4 a slave distance (times the
 * slave's 1/f), mode 1 0. */
struct MC_OBJ;
float McCompResult(uint16_t mode, float word, const struct MC_OBJ* master, const struct MC_OBJ* slave);

MC_EXPORT void MC_KV_CheckAutCompensation(MC_KV_CheckAutCompensation_typ* p);
MC_EXPORT void MC_KV_AutControl(MC_KV_AutControl_typ* p);

/* ---- MC_KV_AutCommand (FB 99) ---- */
typedef struct MC_KV_AutCommand_typ {
  ORV10AXIS_typ* Axis;
  float Deceleration;
  uint8_t ParLock;
  uint16_t ErrorID;
  uint8_t ActualStateIndex;
  uint16_t ActualCamIndex;
  ORV10AXIS_typ* StoredAxis;
  float HaltDeceleration;
  uint8_t Memory[13];        /* edge memories: Start .. SetParLock in input order */
  uint8_t ParLockTaken;
  uint8_t ActiveInt;
  uint8_t BusyInt;
  uint8_t AbortedInt;
  uint8_t ErrorInt;
  uint16_t ErrorNumber;
  uint8_t RunningInt;
  uint8_t StandByInt;
  uint8_t InCamInt;
  uint8_t InCompInt;
  uint8_t State;
  uint8_t Pending[13];       /* pending flags in the same order */
  uint16_t Slot;
  uint8_t ListTicket;
  uint8_t CyclicTicket;
  uint16_t PackedOffset;
  uint8_t PackedInfo;
  uint16_t CamIndexOffset;
  uint8_t CamIndexInfo;
  uint32_t LastPacked;
  uint8_t LastStatus;
  uint8_t LastCamType;
  uint8_t SetMask;
  uint8_t ResetMask;
  uint8_t LockSent;
  uint8_t KeptTicket;
  uint8_t StartTaken;
  uint8_t TicketKept;
  uint16_t PendingError;
  uint8_t Enable;
  uint8_t Start;
  uint8_t Stop;
  uint8_t Restart;
  uint8_t EndAutomat;
  uint8_t SetSignal1;
  uint8_t SetSignal2;
  uint8_t SetSignal3;
  uint8_t SetSignal4;
  uint8_t ResetSignal1;
  uint8_t ResetSignal2;
  uint8_t ResetSignal3;
  uint8_t ResetSignal4;
  uint8_t SetParLock;
  uint8_t Active;
  uint8_t Busy;
  uint8_t CommandAborted;
  uint8_t Error;
  uint8_t Running;
  uint8_t StandBy;
  uint8_t ParLockDone;
  uint8_t InCam;
  uint8_t InCompensation;
  uint32_t KeptCount;        /* the axis's command count with KeptTicket */
} MC_KV_AutCommand_typ;

MC_EXPORT void MC_KV_AutCommand(MC_KV_AutCommand_typ* p);
MC_EXPORT void MC_KV_InitAutData(MC_KV_InitAutData_typ* p);
MC_EXPORT void MC_KV_InitAutPar(MC_KV_InitAutPar_typ* p);
MC_EXPORT void MC_KV_InitAutState(MC_KV_InitAutState_typ* p);
MC_EXPORT void MC_KV_InitAutEvent(MC_KV_InitAutEvent_typ* p);
MC_EXPORT void MC_KV_ResetAutPar(MC_KV_ResetAutPar_typ* p);
MC_EXPORT void MC_KV_ReadAutPosition(MC_KV_ReadAutPosition_typ* p);

#ifdef __cplusplus
}
#endif
#endif
