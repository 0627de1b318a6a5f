/* The motion library's network blocks: the drive-to-drive transfer of a ParID or master
 * position (MC_KV_InitMasterParIDTransfer, MC_KV_InitSendParID, MC_KV_InitReceiveParID),
 * its read on the controller (MC_KV_ReceiveParIDOnPLC, MC_KV_ReadCyclicPosition), the
 * list of a drive's send and receive channels (MC_KV_GetParIDTransferInfo), the receipt
 * of other stations' data points and network encoders (MC_KV_InitReceiveNetworkData,
 * MC_KV_InitReceiveNetworkEnc) and the start of a network initialisation
 * (MC_KV_NetworkInit). Each exported block takes the address of its IEC instance and is
 * called once per task cycle; the instances' fields are in declaration order (inputs,
 * outputs, then the block's own words). */
#ifndef ORV10_MC_NET_H
#define ORV10_MC_NET_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What a block keeps of its master-send set-up between calls. */
typedef struct MC_NET_SETUP_WORDS {
  uint8_t state, sendIndex, recvIndex;
  uint8_t masterListTicket, slaveListTicket, sendLockTicket, recvLockTicket;
  uint8_t busy;
} MC_NET_SETUP_WORDS;

typedef struct MC_KV_InitMasterParIDTransfer_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  uint16_t MasterParID;
  uint8_t SlaveChannel;
  uint16_t ErrorID, ReceiveParID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastSlave;
  uint16_t parID;
  MC_NET_SETUP_WORDS setup;
  uint16_t internalError;
  uint8_t state, errorLatch, executeMem;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_InitMasterParIDTransfer_typ;

typedef struct MC_KV_InitSendParID_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  uint8_t MasterChannel;
  uint16_t ErrorID;
  uint8_t SendChannel;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t parID;
  uint8_t channel;
  MC_NET_SETUP_WORDS setup;
  uint16_t internalError;
  uint8_t state, errorLatch, executeMem;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_InitSendParID_typ;

typedef struct MC_KV_InitReceiveParID_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  uint16_t MasterParID;
  uint8_t InterpolationMode, MasterChannel, SlaveChannel;
  uint16_t ErrorID, ReceiveParID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastSlave;
  uint16_t parID;
  uint8_t masterChannel, slaveChannel, interpolation;
  MC_NET_SETUP_WORDS setup;
  uint16_t internalError;
  uint8_t state, errorLatch, executeMem;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_InitReceiveParID_typ;

typedef struct MC_KV_ReceiveParIDOnPLC_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  uint8_t MasterChannel, Mode;
  uint16_t ErrorID;
  int32_t Value;
  float ValueFraction;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int32_t base;
  uint16_t initCompletions;
  uint8_t channel, mode;
  uint16_t internalError;
  uint8_t state, errorLatch;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
} MC_KV_ReceiveParIDOnPLC_typ;

typedef struct MC_KV_ReadCyclicPosition_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  uint16_t ErrorID;
  int32_t Position;
  float PositionFraction;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  int32_t base;
  uint16_t initCompletions;
  MC_NET_SETUP_WORDS setup;
  uint16_t internalError;
  uint8_t state, errorLatch;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
} MC_KV_ReadCyclicPosition_typ;

typedef struct MC_SEND_CHANNEL_INFO_typ {
  uint8_t Active, res1;
  uint16_t ParID;
  uint8_t Reserved, res5;
} MC_SEND_CHANNEL_INFO_typ;

typedef struct MC_RECV_CHANNEL_INFO_typ {
  uint8_t Active, res1;
  uint16_t ParID;
  uint8_t Reserved;
  uint8_t NodeNumber;
  uint8_t res6[2];
  uint32_t MasterAxis;
  char MasterName[48];
  uint8_t res60;
  uint8_t MasterChannel;
  uint16_t InterfaceKind, InterfaceIndex;
  uint8_t InterpolationMode, res67;
  uint16_t BitOffset, DataType;
} MC_RECV_CHANNEL_INFO_typ;
ORV10_SIZE(MC_SEND_CHANNEL_INFO_typ, 6);
ORV10_SIZE(MC_RECV_CHANNEL_INFO_typ, 72);

typedef struct MC_KV_GetParIDTransferInfo_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  uint8_t FreeSendChannels, FreeReceiveChannels;
  MC_SEND_CHANNEL_INFO_typ SendChannelInfo[3];
  MC_RECV_CHANNEL_INFO_typ ReceiveChannelInfo[5];
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t sendLockTicket, recvLockTicket, sendHeld;
  uint8_t state, errorLatch, executeMem;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_GetParIDTransferInfo_typ;

typedef struct MC_KV_InitReceiveNetworkData_typ {
  ORV10AXIS_typ* Axis;
  uint8_t StationNumber;
  uint16_t BitOffset, DataType;
  uint8_t InterpolationMode, Channel;
  uint16_t ErrorID, ReceiveParID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t bitOffset, dataType;
  uint8_t station, channel, interpolation;
  uint8_t setupState, recvIndex, listTicket, recvLockTicket;
  uint16_t internalError;
  uint8_t state, errorLatch, executeMem;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_InitReceiveNetworkData_typ;

/* A data point of the network encoder: its name, data type, bit offset and receive
 * channel (255 not used). */
typedef struct MC_NET_ENC_POINT_typ {
  const char* name;
  uint16_t dataType, bitOffset;
  uint8_t channel, res5;
} MC_NET_ENC_POINT_typ;

typedef struct MC_KV_InitReceiveNetworkEnc_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Mode;
  const char* Device;
  const char* Position1;
  const char* Position2;
  const char* Position3;
  const char* Position4;
  const char* Time;
  const char* Status;
  uint32_t IncrementsPerRevolution, RangeHigh, RangeLow, Units, Revolutions;
  uint8_t CountDirection;
  float MaxCycleTime;
  uint8_t ExtrapolationOn, FilterOn;  /* the two flags */
  float FilterTime, ExtrapolationTime;
  uint16_t ErrorID, ReceiveParID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  MC_NET_ENC_POINT_typ point[6];  /* Position1, Position2, two further positions, Time, Status */
  uint8_t station, mode;
  uint8_t listTicket, recvLockTicket;
  uint16_t internalError;
  uint8_t state, errorLatch, executeMem;
  uint8_t channelsMarked;  /* the receive channels this run took (bit per channel), not yet set up */
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_InitReceiveNetworkEnc_typ;

typedef struct MC_KV_NetworkInit_typ {
  uint32_t Axis;  /* 0xFFFFFFFF: the whole network */
  uint16_t Mode;
  uint16_t ErrorID;
  /* internal: the block's own words */
  void* target;
  uint16_t mode, internalError;
  uint8_t state, errorLatch, executeMem;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_NetworkInit_typ;

MC_EXPORT void MC_KV_InitMasterParIDTransfer(MC_KV_InitMasterParIDTransfer_typ* inst);
MC_EXPORT void MC_KV_InitSendParID(MC_KV_InitSendParID_typ* inst);
MC_EXPORT void MC_KV_InitReceiveParID(MC_KV_InitReceiveParID_typ* inst);
MC_EXPORT void MC_KV_ReceiveParIDOnPLC(MC_KV_ReceiveParIDOnPLC_typ* inst);
MC_EXPORT void MC_KV_ReadCyclicPosition(MC_KV_ReadCyclicPosition_typ* inst);
MC_EXPORT void MC_KV_GetParIDTransferInfo(MC_KV_GetParIDTransferInfo_typ* inst);
MC_EXPORT void MC_KV_InitReceiveNetworkData(MC_KV_InitReceiveNetworkData_typ* inst);
MC_EXPORT void MC_KV_InitReceiveNetworkEnc(MC_KV_InitReceiveNetworkEnc_typ* inst);
MC_EXPORT void MC_KV_NetworkInit(MC_KV_NetworkInit_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
