/* Axis validation and the admissibility checks of a block's command: axisValid proves
 * that a block's Axis input designates an axis the library has bound, CheckFunctSingle
 * and CheckFunctMulti test the flag-selected conditions of one axis or of a master and
 * slave pair, stopping at the first that fails. */
#ifndef MC_VALIDATE_H
#define MC_VALIDATE_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CHECK_AXIS_UNCHANGED      0x1u
#define CHECK_INIT_DONE           0x2u
#define CHECK_CONTROLLER_ON       0x4u
#define CHECK_HOMED               0x8u
#define CHECK_INPUT1_UNCHANGED    0x20u
#define CHECK_INPUT2_UNCHANGED    0x40u
#define CHECK_INPUT3_UNCHANGED    0x80u
#define CHECK_CHANNEL_VALID       0x100u
#define CHECK_MASTER_UNCHANGED    0x10000u
#define CHECK_SLAVE_UNCHANGED     0x20000u
#define CHECK_MASTER_INIT_DONE    0x40000u
#define CHECK_SLAVE_INIT_DONE     0x80000u
#define CHECK_SLAVE_CONTROLLER_ON 0x100000u
#define CHECK_SLAVE_HOMED         0x200000u
#define CHECK_AXIS_DISABLED       0x800000u
#define CHECK_CONTROLLER_OFF      0x1000000u
#define CHECK_NO_DRIVE_COMMAND    0x2000000u
#define CHECK_REAL_AXIS           0x4000000u
#define CHECK_NOT_HOMING          0x8000000u

typedef struct CheckFunctSingleData {
  ORV10AXIS_typ* Axis;
  ORV10AXIS_typ* LastAxis;
  uint16_t Input[3][2];   /* current value, value at the last call */
  uint32_t Flags;
  uint16_t ErrorID;
  uint8_t Channel;
} CheckFunctSingleData;

typedef struct CheckFunctMultiData {
  ORV10AXIS_typ* Slave;
  ORV10AXIS_typ* LastSlave;
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* LastMaster;
  uint16_t MasterParID;
  uint16_t LastMasterParID;
  uint32_t Flags;
  uint16_t ErrorID;
  uint8_t Channel;
} CheckFunctMultiData;

/* 1 valid; 0 with *error set (29200, 29489, 29490). The same address as last time is
 * valid without a check. */
int axisValid(const ORV10AXIS_typ* axis, const ORV10AXIS_typ* last, uint16_t* error);
/* A block taking its Axis input: 0 with *last the axis when it is valid (axisValid), else
 * the validation's number with *last unchanged. */
uint16_t axisTake(ORV10AXIS_typ* axis, ORV10AXIS_typ** last);
/* 1 when the two axes may be coupled over the network. */
int axesLinkable(const ORV10AXIS_typ* first, const ORV10AXIS_typ* second);
/* The axis's initialisation error (29200 or more), else 1 finished, else 0. */
uint16_t initDone(const ORV10AXIS_typ* axis);
/* 1 checked (ErrorID 0 or the error), 0 while the initialisation still runs. */
int CheckFunctSingle(CheckFunctSingleData* d);
int CheckFunctMulti(CheckFunctMultiData* d);

#ifdef __cplusplus
}
#endif
#endif
