/* The cyclic-data blocks of the motion library: a ParID of an axis's drive read from the
 * drive, or written to it, in every cyclic frame without acyclic traffic.
 * MC_KV_InitCyclicRead and MC_KV_InitCyclicWrite set the transfer up once and the library
 * copies between the frame and the application's variable ever after; MC_KV_CyclicRead
 * and MC_KV_CyclicWrite set it up while enabled and copy the value themselves in each
 * call; MC_KV_CyclicReadDataInfo reports the channel's read areas. Each exported block
 * takes the address of its IEC instance and is called once per task cycle; the fields
 * are in declaration order. DataType is the data-type word of mc_parid.h. */
#ifndef ORV10_MC_CYCUSER_H
#define ORV10_MC_CYCUSER_H
#include <stdint.h>
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_CYCUSER_ONE_AREA   0u
#define MC_CYCUSER_ALL_AREAS  1u    /* read blocks: the value in every frame (not on CAN) */
#define MC_CYCUSER_WRITE_NOW  256u  /* MC_KV_CyclicWrite: also into the current to-drive frame */

/* MC_KV_InitCyclicRead (FB id 11). */
typedef struct MC_KV_InitCyclicRead_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  void* DataAddress;
  uint16_t DataType;
  uint16_t Mode;
  uint16_t ErrorID;
  /* internal: the block's own words */
  uint8_t cycTicket, listTicket;
  ORV10AXIS_typ* lastAxis;
  uint16_t parId;
  void* dataAddress;
  uint16_t dataType;
  uint16_t mode;
  uint16_t internalError;
  int16_t imgPos;
  uint8_t area;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t executeLatch, doneLatch, errorLatch;
} MC_KV_InitCyclicRead_typ;

/* MC_KV_InitCyclicWrite (FB id 12). */
typedef struct MC_KV_InitCyclicWrite_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  void* DataAddress;
  uint16_t DataType;
  uint16_t ErrorID;
  /* internal: the block's own words */
  uint8_t cycTicket, listTicket;
  ORV10AXIS_typ* lastAxis;
  uint16_t parId;
  void* dataAddress;
  uint16_t dataType;
  uint16_t internalError;
  uint8_t slot;
  uint8_t size;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t executeLatch, doneLatch, errorLatch;
} MC_KV_InitCyclicWrite_typ;

/* MC_KV_CyclicRead (FB id 69). */
typedef struct MC_KV_CyclicRead_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  void* DataAddress;
  uint16_t DataType;
  uint16_t Mode;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t validLatch, busyLatch, errorLatch;
  uint8_t listTicket;
  uint16_t internalError;
  uint16_t parId;
  void* dataAddress;
  uint16_t dataType;
  uint16_t mode;
  int16_t imgPos;
  uint8_t area;
  uint8_t index;
  uint8_t state;
  uint8_t cycTicket;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
} MC_KV_CyclicRead_typ;

/* MC_KV_CyclicWrite (FB id 70). */
typedef struct MC_KV_CyclicWrite_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  void* DataAddress;
  uint16_t DataType;
  uint16_t Mode;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t validLatch, busyLatch, errorLatch;
  uint8_t listTicket;
  uint16_t internalError;
  uint16_t parId;
  void* dataAddress;
  uint16_t dataType;
  uint16_t mode;
  uint8_t slot;
  uint8_t size;
  uint8_t state;
  uint8_t cycTicket;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
} MC_KV_CyclicWrite_typ;

/* One read area of MC_KV_CyclicReadDataInfo. */
typedef struct MC_CYC_AREA_INFO {
  uint16_t BytesUsed;
  uint8_t res2[2];
  uint8_t Slots1, Slots2, Slots4;
  uint8_t res7;
  uint16_t ParID[16];      /* the keys of the area's slots in slot order */
} MC_CYC_AREA_INFO;

/* MC_KV_CyclicReadDataInfo (FB id 98). */
typedef struct MC_KV_CyclicReadDataInfo_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  uint16_t AreaCount;       /* areas in rotation */
  uint16_t SlotAllocations;
  uint32_t FrameTime;       /* [us] between two frames of the channel */
  uint32_t RotationTime;    /* FrameTime x AreaCount */
  uint16_t CurrentArea;     /* the area requested last */
  MC_CYC_AREA_INFO AreaInfo[8];
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t validLatch, busyLatch, errorLatch;
  int8_t taskClass;
  uint16_t internalError;
  uint16_t state;
  uint8_t cycTicket;
  uint32_t cycleTime;
  /* inputs and outputs */
  uint8_t Enable;
  uint8_t Valid, Busy, Error;
} MC_KV_CyclicReadDataInfo_typ;

MC_EXPORT void MC_KV_InitCyclicRead(MC_KV_InitCyclicRead_typ* inst);
MC_EXPORT void MC_KV_InitCyclicWrite(MC_KV_InitCyclicWrite_typ* inst);
MC_EXPORT void MC_KV_CyclicRead(MC_KV_CyclicRead_typ* inst);
MC_EXPORT void MC_KV_CyclicWrite(MC_KV_CyclicWrite_typ* inst);
MC_EXPORT void MC_KV_CyclicReadDataInfo(MC_KV_CyclicReadDataInfo_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
