/* The drive-service blocks of the motion library: the holding brake, the power meter,
 * the drive's status and hardware identification, forced hardware inputs, the drive
 * simulation, the power-stage check, the application's parameter lists, parameter tables
 * and parameter sequences, the axis parameters' initialisation, saving and loading, and
 * the network and multi-axis parameter traces.
 * Each exported block takes the address of its IEC instance and is called once per task
 * cycle; the instances' fields are in declaration order (the application's inputs and
 * outputs among the block's own words as the IEC declaration has them). */
#ifndef ORV10_MC_DRIVE_H
#define ORV10_MC_DRIVE_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The application's drive-status structure (15 BOOL bytes). */
typedef struct MC_DRIVESTATUS_typ {
  uint8_t Simulation, NetworkInitialized, ReferenceSwitch, PositiveLimitSwitch, NegativeLimitSwitch;
  uint8_t Trigger1, Trigger2, DriveEnable, DriveReady, ControllerOn, HomingOk, AxisError;
  uint8_t StatusBit18, DriveRestart, ChannelBit26;
} MC_DRIVESTATUS_typ;
ORV10_SIZE(MC_DRIVESTATUS_typ, 15);

typedef struct MC_KV_ReadDriveStatus_typ {
  ORV10AXIS_typ* Axis;
  MC_DRIVESTATUS_typ* DriveStatus;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t state;
  uint16_t internalError;
  MC_DRIVESTATUS_typ* inUse;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Initialized, Valid, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_ReadDriveStatus_typ;

/* The hardware identification: a byte copy of the drive information the NC manager reads
 * at network initialisation (404 bytes). */
typedef struct MC_HW_COMPONENT_typ {
  char ModelNumber[20];
  char SerialNumber[20];
  char Revision[4];
} MC_HW_COMPONENT_typ;
typedef struct MC_HW_MOTOR_typ {
  char ModelNumber[36];
  char SerialNumber[20];
  char Revision[4];
} MC_HW_MOTOR_typ;
typedef struct MC_HW_DRIVE_typ {
  char ModelNumber[20];
  char SerialNumber[20];
  char Revision[4];
  uint32_t MissionTimeEnd;
} MC_HW_DRIVE_typ;
typedef struct MC_HARDWARE_INFO_typ {
  MC_HW_DRIVE_typ Drive;
  MC_HW_COMPONENT_typ Slot[4];
  MC_HW_MOTOR_typ Motor[3];
} MC_HARDWARE_INFO_typ;
ORV10_SIZE(MC_HARDWARE_INFO_typ, 404);

typedef struct MC_KV_GetHardwareInfo_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  MC_HARDWARE_INFO_typ HardwareInfo;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t edge, doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_GetHardwareInfo_typ;

typedef struct MC_KV_SetHardwareInputs_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t enableLatch, validLatch, errorLatch, busyLatch;
  uint16_t internalError;
  uint8_t written, force, state, listTicket;
  uint8_t latched[5];
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t ReferenceSwitch, PositiveLimitSwitch, NegativeLimitSwitch, Trigger1, Trigger2;
  uint8_t Valid, Busy, Error, InputsWritten;
} MC_KV_SetHardwareInputs_typ;

typedef struct MC_KV_Simulation_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Mode;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t edge, doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  uint8_t state;
  uint16_t mode;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_Simulation_typ;

typedef struct MC_POWERSTAGE_CONFIG_typ {
  uint8_t Option1, Option2, Option3, Option4, Option5, Option6, Option7, Option8, Option9, Option10;
} MC_POWERSTAGE_CONFIG_typ;

typedef struct MC_KV_ConfigPowerStageCheck_typ {
  ORV10AXIS_typ* Axis;
  MC_POWERSTAGE_CONFIG_typ Configuration;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t edge;
  MC_POWERSTAGE_CONFIG_typ config;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  uint32_t testMode;
  uint8_t state, listTicket;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_ConfigPowerStageCheck_typ;

/* The parameter descriptor the list and sequence blocks take (40 bytes): its words from
 * byte 12 on are handed over unchanged. */
typedef struct MC_PAR_DESCRIPTOR_typ {
  uint8_t reserved[12];
  uint32_t words[7];
} MC_PAR_DESCRIPTOR_typ;
ORV10_SIZE(MC_PAR_DESCRIPTOR_typ, 40);

/* MC_KV_InitParList and MC_KV_ReadParList. */
typedef struct MC_KV_InitParList_typ {
  ORV10AXIS_typ* Axis;
  const MC_PAR_DESCRIPTOR_typ* DataAddress;
  uint16_t ErrorID;
  /* internal: the block's own words */
  uint8_t listTicket;
  uint16_t internalError;
  ORV10AXIS_typ* lastAxis;
  const MC_PAR_DESCRIPTOR_typ* address;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_InitParList_typ;
typedef MC_KV_InitParList_typ MC_KV_ReadParList_typ;

typedef struct MC_KV_InitParTabObj_typ {
  ORV10AXIS_typ* Axis;
  char ObjectName[14];
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  char name[14];
  uint16_t internalError;
  uint8_t ticket, state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_InitParTabObj_typ;

/* MC_KV_DownloadParSequ and MC_KV_InitParSequ. */
typedef struct MC_KV_DownloadParSequ_typ {
  ORV10AXIS_typ* Axis;
  const MC_PAR_DESCRIPTOR_typ* DataAddress;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  const MC_PAR_DESCRIPTOR_typ* address;
  uint16_t internalError;
  uint8_t ticket;
  uint16_t index;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_DownloadParSequ_typ;
typedef MC_KV_DownloadParSequ_typ MC_KV_InitParSequ_typ;

typedef struct MC_KV_InitAxisPar_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t state, listTicket;
  uint16_t internalError;
  const uint8_t* doneFlag;
  const uint8_t* errorFlag;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_InitAxisPar_typ;

typedef struct MC_KV_InitAxisSubjectPar_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Subject;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t subject;
  uint16_t internalError;
  uint8_t state, listTicket;
  const uint8_t* doneFlag;
  const uint8_t* errorFlag;
  uint32_t checkFlags;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_InitAxisSubjectPar_typ;

typedef struct MC_KV_SaveAxisPar_typ {
  ORV10AXIS_typ* Axis;
  char ObjectName[14];
  uint16_t ErrorID;
  uint32_t ModuleIdent;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  char name[14];
  uint8_t state, listTicket;
  uint16_t internalError;
  const uint8_t* doneFlag;
  const uint8_t* errorFlag;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_SaveAxisPar_typ;

typedef struct MC_KV_LoadAxisPar_typ {
  ORV10AXIS_typ* Axis;
  char ObjectName[14];
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  char name[14];
  uint8_t state, listTicket;
  uint16_t internalError;
  const uint8_t* doneFlag;
  const uint8_t* errorFlag;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_LoadAxisPar_typ;

typedef struct MC_KV_BrakeOperation_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Command;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t command, listTicket;
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t edge, doneLatch, errorLatch;
} MC_KV_BrakeOperation_typ;

typedef struct MC_BRAKE_TEST_PAR_typ {
  float TestTorque;
  float TestDuration;
  float PositionErrorLimit;
  uint8_t TestFlag;
} MC_BRAKE_TEST_PAR_typ;
typedef struct MC_BRAKE_CONFIG_PAR_typ {
  uint8_t ConfigFlag1, ConfigFlag2, ConfigFlag3, ConfigFlag4, ConfigFlag5, ConfigFlag6, ConfigFlag7, ConfigFlag8;
  float FilterTime;
  uint8_t ConfigFlag9;
} MC_BRAKE_CONFIG_PAR_typ;
typedef struct MC_BRAKE_PAR_typ {
  MC_BRAKE_TEST_PAR_typ Test;
  MC_BRAKE_CONFIG_PAR_typ Configuration;
} MC_BRAKE_PAR_typ;

typedef struct MC_KV_BrakeControl_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Command;
  MC_BRAKE_PAR_typ Parameter;
  uint16_t ErrorID;
  float PositionError;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t command;
  MC_BRAKE_PAR_typ parameter;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  uint8_t listTicket;
  uint16_t mode;
  uint16_t status;
  int32_t positionErrorDrive;
  uint8_t statusBit;
  uint8_t state;
  uint32_t cycleStamp;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  uint8_t BrakeStatus;
  /* internal: the block's own words */
  uint8_t edge;
} MC_KV_BrakeControl_typ;

typedef struct MC_PM_TRIGGER_typ {
  uint16_t ParID;   /* 0: no external trigger */
  uint8_t Edge;
} MC_PM_TRIGGER_typ;

typedef struct MC_KV_PowerMeter_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Mode;
  uint16_t IntervalTime;   /* ms */
  MC_PM_TRIGGER_typ TriggerSource;
  uint16_t ErrorID;
  uint32_t CycleCounter;
  int32_t CycleTime;
  uint32_t MeanActivePower;
  uint32_t MeanReactivePower;
  uint32_t MaxActivePower;
  uint32_t MinActivePower;
  float ConsumedEnergy;
  float ProducedEnergy;
  float EnergyBalance;
  /* internal: the block's own words */
  uint32_t reserved[5];
  /* inputs and outputs */
  uint16_t LostCycles;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t mode;
  uint16_t interval;
  MC_PM_TRIGGER_typ trigger;
  uint8_t triggerLatch;
  uint8_t validLatch, busyLatch, errorLatch;
  uint16_t internalError, pendingError;
  uint16_t lastCounter;
  int16_t valuePos[7];     /* 1142, 1144 .. 1149: read-image positions */
  uint8_t valueArea[7];
  int16_t counterPos[8];   /* the 1143 slots */
  uint8_t counterArea[8];
  uint8_t counterCount;
  uint8_t listTicket, pmTicket, cycTicket;
  uint8_t heldList, heldPm, heldCyc;
  uint16_t entries;
  uint8_t placed;
  uint8_t firstSlot, lastSlot;
  uint8_t reused;
  uint16_t vlxSlot;
  uint8_t returnState;
  uint32_t classUs;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Trigger;
  uint8_t Valid, Busy, Error;
} MC_KV_PowerMeter_typ;

/* The drive setups: identification and tuning procedures the drive runs on a real axis.
 * Every setup's parameters begin with the name under which Command 341 saves its data
 * (at most 11 characters) and the setup's sub-mode; the fields of 32 bits are passed to
 * the drive parameters unchanged. */
typedef struct MC_SETUP_CONTROLLER_PAR_typ {
  char ModuleName[72];
  uint16_t Mode;
  uint8_t OptionBit0, OptionBit1;
  float MaxCurrentPercent, MaxSpeedPercent;
  float MaxDistance;
  float MaxLagError, ProportionalAmplificationPercent, SignalOrder, MaxProportionalAmplification, Acceleration;
  uint16_t SignalType;
  float SignalStartFrequency, SignalStopFrequency, SignalTime;
} MC_SETUP_CONTROLLER_PAR_typ;
ORV10_SIZE(MC_SETUP_CONTROLLER_PAR_typ, 124);

typedef struct MC_SETUP_INDUCTION_PAR_typ {
  char ModuleName[72];
  uint16_t Mode;
  float RatedVoltage, RatedCurrent, RatedSpeed, RatedFrequency, PowerFactor, TrippingTime;
  uint8_t Phase, PolePairs;
  float VoltageConstant, MaxSpeed, StallTorque, RatedTorque, PeakTorque, TorqueConstant, StallCurrent, PeakCurrent;
  float MagnetizingCurrent, LineCrossSection, InverterAmplification, InverterExponent;
} MC_SETUP_INDUCTION_PAR_typ;
ORV10_SIZE(MC_SETUP_INDUCTION_PAR_typ, 152);

typedef struct MC_SETUP_SYNCHRON_PAR_typ {
  char ModuleName[72];
  uint16_t Mode;
  float RatedVoltage, RatedCurrent, RatedSpeed, RatedTorque;
  uint8_t PolePairs;
  float PeakCurrent, PeakTorque, TrippingTime;
  uint8_t Phase;
  float VoltageConstant, MaxSpeed, StallTorque, TorqueConstant, StallCurrent, LineCrossSection;
  float InverterAmplification, InverterExponent;
} MC_SETUP_SYNCHRON_PAR_typ;
ORV10_SIZE(MC_SETUP_SYNCHRON_PAR_typ, 144);

typedef struct MC_SETUP_PHASING_PAR_typ {
  char ModuleName[72];
  uint16_t Mode;
  float PhasingCurrent, PhasingTime;
} MC_SETUP_PHASING_PAR_typ;
ORV10_SIZE(MC_SETUP_PHASING_PAR_typ, 84);

typedef struct MC_SETUP_ISQ_RIPPLE_PAR_typ {
  char ModuleName[72];
  uint16_t Mode;
  uint8_t ReferenceSystem;
  float PositionOffset, Speed;
} MC_SETUP_ISQ_RIPPLE_PAR_typ;
ORV10_SIZE(MC_SETUP_ISQ_RIPPLE_PAR_typ, 84);

/* The setup blocks' own words after their outputs (the same for all six). */
#define MC_SETUP_INTERNALS(PAR)            \
  ORV10AXIS_typ* lastAxis;                 \
  uint8_t executeLatch;                    \
  uint16_t command;                        \
  PAR parameter;                           \
  uint8_t done, busy, aborted, error;      \
  uint16_t internalError;                  \
  uint32_t result[3];                      \
  uint8_t semaTicket;                      \
  uint8_t state;                           \
  uint8_t Execute;                         \
  uint8_t Done, Busy, CommandAborted, Error;

typedef struct MC_KV_SetupController_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Command;
  MC_SETUP_CONTROLLER_PAR_typ Parameter;
  uint16_t ErrorID;
  float Quality;
  uint32_t ModuleIdent;
  MC_SETUP_INTERNALS(MC_SETUP_CONTROLLER_PAR_typ)
} MC_KV_SetupController_typ;

typedef struct MC_KV_SetupInductionMotor_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Command;
  MC_SETUP_INDUCTION_PAR_typ Parameter;
  uint16_t ErrorID;
  float Quality;
  uint32_t ModuleIdent;
  MC_SETUP_INTERNALS(MC_SETUP_INDUCTION_PAR_typ)
} MC_KV_SetupInductionMotor_typ;

typedef struct MC_KV_SetupSynchronMotor_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Command;
  MC_SETUP_SYNCHRON_PAR_typ Parameter;
  uint16_t ErrorID;
  float Quality;
  uint32_t ModuleIdent;
  MC_SETUP_INTERNALS(MC_SETUP_SYNCHRON_PAR_typ)
} MC_KV_SetupSynchronMotor_typ;

typedef struct MC_KV_SetupMotorPhasing_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Command;
  MC_SETUP_PHASING_PAR_typ Parameter;
  uint16_t ErrorID;
  float Quality;
  uint32_t ModuleIdent;
  uint32_t PolePairs;
  uint32_t CommutationOffset;
  MC_SETUP_INTERNALS(MC_SETUP_PHASING_PAR_typ)
} MC_KV_SetupMotorPhasing_typ;

typedef struct MC_KV_SetupIsqRipple_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Command;
  MC_SETUP_ISQ_RIPPLE_PAR_typ Parameter;
  uint16_t ErrorID;
  float Quality;
  uint32_t ModuleIdent;
  MC_SETUP_INTERNALS(MC_SETUP_ISQ_RIPPLE_PAR_typ)
} MC_KV_SetupIsqRipple_typ;

typedef char MC_SETUP_OBJECT_NAME_typ[14];
typedef struct MC_KV_SetupFromParTabObj_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Command;
  char ObjectName[14];
  uint16_t ErrorID;
  float Quality;
  uint32_t ModuleIdent;
  MC_SETUP_INTERNALS(MC_SETUP_OBJECT_NAME_typ)
} MC_KV_SetupFromParTabObj_typ;

MC_EXPORT void MC_KV_ReadDriveStatus(MC_KV_ReadDriveStatus_typ* inst);
MC_EXPORT void MC_KV_GetHardwareInfo(MC_KV_GetHardwareInfo_typ* inst);
MC_EXPORT void MC_KV_SetHardwareInputs(MC_KV_SetHardwareInputs_typ* inst);
MC_EXPORT void MC_KV_Simulation(MC_KV_Simulation_typ* inst);
MC_EXPORT void MC_KV_ConfigPowerStageCheck(MC_KV_ConfigPowerStageCheck_typ* inst);
MC_EXPORT void MC_KV_InitParList(MC_KV_InitParList_typ* inst);
MC_EXPORT void MC_KV_ReadParList(MC_KV_ReadParList_typ* inst);
MC_EXPORT void MC_KV_InitParTabObj(MC_KV_InitParTabObj_typ* inst);
MC_EXPORT void MC_KV_DownloadParSequ(MC_KV_DownloadParSequ_typ* inst);
MC_EXPORT void MC_KV_InitParSequ(MC_KV_InitParSequ_typ* inst);
MC_EXPORT void MC_KV_InitAxisPar(MC_KV_InitAxisPar_typ* inst);
MC_EXPORT void MC_KV_InitAxisSubjectPar(MC_KV_InitAxisSubjectPar_typ* inst);
MC_EXPORT void MC_KV_SaveAxisPar(MC_KV_SaveAxisPar_typ* inst);
MC_EXPORT void MC_KV_LoadAxisPar(MC_KV_LoadAxisPar_typ* inst);
MC_EXPORT void MC_KV_BrakeOperation(MC_KV_BrakeOperation_typ* inst);
MC_EXPORT void MC_KV_BrakeControl(MC_KV_BrakeControl_typ* inst);
MC_EXPORT void MC_KV_PowerMeter(MC_KV_PowerMeter_typ* inst);
MC_EXPORT void MC_KV_SetupController(MC_KV_SetupController_typ* inst);
MC_EXPORT void MC_KV_SetupInductionMotor(MC_KV_SetupInductionMotor_typ* inst);
MC_EXPORT void MC_KV_SetupSynchronMotor(MC_KV_SetupSynchronMotor_typ* inst);
MC_EXPORT void MC_KV_SetupMotorPhasing(MC_KV_SetupMotorPhasing_typ* inst);
MC_EXPORT void MC_KV_SetupIsqRipple(MC_KV_SetupIsqRipple_typ* inst);
MC_EXPORT void MC_KV_SetupFromParTabObj(MC_KV_SetupFromParTabObj_typ* inst);

/* ---- the network trace and the multi-axis parameter trace ---- */
/* Where a trace's data or configuration is saved: a data object or a file (72 bytes). */
typedef struct MC_TRACE_FILE_typ {
  char Name[34];        /* at most 31 characters are taken */
  uint16_t Type;        /* 0 data object, 1 file, 2 file with the time; 0xFFFF named by date */
  uint16_t Format;
  char Device[34];      /* at most 31 characters are taken */
} MC_TRACE_FILE_typ;
ORV10_SIZE(MC_TRACE_FILE_typ, 72);

/* The network trace's configuration (80 bytes). */
typedef struct MC_NETTRACE_CONFIG_typ {
  MC_TRACE_FILE_typ File;
  uint32_t Reserved;    /* must be 0 */
  uint8_t res76[4];
} MC_NETTRACE_CONFIG_typ;
ORV10_SIZE(MC_NETTRACE_CONFIG_typ, 80);

typedef struct MC_TRACE_CHANNEL_typ {
  uint32_t NcObject;    /* address of the NC object's structure, 0 unused */
  uint16_t ID;          /* ParID */
  uint8_t res6[2];
} MC_TRACE_CHANNEL_typ;

/* The multi-axis trace configuration, as the trace object holds it (832 bytes). */
typedef struct MC_TRACE_typ {
  float TracingTime, SamplingTime, Delay, NetTriggerDelay;
  uint32_t NcObject;    /* the triggering NC object's structure, 0 none */
  uint16_t ID;
  uint16_t Condition;   /* 0 off, 20/30/40/50 in/out/above/below the window, +4 on entry */
  float Threshold, Window;
  MC_TRACE_CHANNEL_typ Channel[100];
} MC_TRACE_typ;
ORV10_SIZE(MC_TRACE_typ, 832);

/* The parameter trace's configuration (912 bytes). */
typedef struct MC_PARTRACE_CONFIG_typ {
  MC_TRACE_FILE_typ File;
  uint32_t Reserved;    /* must be 0 */
  uint8_t res76[4];
  MC_TRACE_typ Trace;
} MC_PARTRACE_CONFIG_typ;
ORV10_SIZE(MC_PARTRACE_CONFIG_typ, 912);

/* The configuration record at MC_KV_ParTraceConfig's DataAddress (840 bytes). */
typedef struct MC_TRACE_CONFIG_RECORD_typ {
  uint32_t Status;      /* 0 after a completed load */
  uint8_t res4[4];
  MC_TRACE_typ Trace;
} MC_TRACE_CONFIG_RECORD_typ;
ORV10_SIZE(MC_TRACE_CONFIG_RECORD_typ, 840);

typedef struct MC_KV_NetTrace_typ {
  uint16_t Command;     /* 258 start, 259 stop, 320 reset, 4437 set mark, 4416 clear mark, 341 save */
  MC_NETTRACE_CONFIG_typ Configuration;
  uint16_t ErrorID;
  MC_ERROR_RECORD_OUT ErrorRecord;
  /* internal: the block's own words */
  uint8_t edge;
  uint16_t command;
  MC_NETTRACE_CONFIG_typ config;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  MC_ERROR_RECORD_OUT errorRecord;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_NetTrace_typ;

typedef struct MC_KV_ReadNetTraceStatus_typ {
  MC_NETTRACE_CONFIG_typ Configuration;
  uint16_t ErrorID;
  uint16_t Running;
  /* internal: the block's own words */
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_ReadNetTraceStatus_typ;

typedef struct MC_KV_ParTrace_typ {
  uint16_t Command;     /* 260 start, 601 start and save when finished, 261 stop, 341 save */
  MC_PARTRACE_CONFIG_typ Configuration;
  uint16_t ErrorID;
  MC_ERROR_RECORD_OUT ErrorRecord;
  /* internal: the block's own words */
  uint8_t edge;
  uint16_t command;
  MC_PARTRACE_CONFIG_typ config;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  MC_ERROR_RECORD_OUT errorRecord;
  uint8_t seenRunning;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_ParTrace_typ;

typedef struct MC_KV_ParTraceConfig_typ {
  uint16_t Command;     /* 276 load a configuration, 341 save one */
  uint32_t DataAddress; /* an MC_TRACE_CONFIG_RECORD_typ */
  MC_TRACE_FILE_typ FileParameters;
  uint16_t ErrorID;
  MC_ERROR_RECORD_OUT ErrorRecord;
  /* internal: the block's own words */
  uint8_t edge;
  uint16_t command;
  uint32_t dataAddress;
  MC_TRACE_CONFIG_RECORD_typ record;
  MC_TRACE_FILE_typ file;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  MC_ERROR_RECORD_OUT errorRecord;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_ParTraceConfig_typ;

typedef struct MC_KV_ReadParTraceStatus_typ {
  MC_PARTRACE_CONFIG_typ Configuration;
  uint16_t ErrorID;
  uint16_t TraceState;
  /* internal: the block's own words */
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
  /* internal: the block's own words */
  uint8_t errorLatch;
} MC_KV_ReadParTraceStatus_typ;

MC_EXPORT void MC_KV_NetTrace(MC_KV_NetTrace_typ* inst);
MC_EXPORT void MC_KV_ReadNetTraceStatus(MC_KV_ReadNetTraceStatus_typ* inst);
MC_EXPORT void MC_KV_ParTrace(MC_KV_ParTrace_typ* inst);
MC_EXPORT void MC_KV_ParTraceConfig(MC_KV_ParTraceConfig_typ* inst);
MC_EXPORT void MC_KV_ReadParTraceStatus(MC_KV_ReadParTraceStatus_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
