/* The set-up engines of cyclic drive data: CyclicReadInit has up to nine ParIDs read
 * from the drive in every frame, CyclicWriteInit up to nine written to it. Each engine is
 * resumable, driven by one call per block call with the block's request record: it
 * allocates the slots (mc_cycdata.h), tells the drive by one parameter list where each
 * ParID travels, waits for the drive's answer (and on a network drive for one rotation
 * of the read areas) and confirms the slots. GetParIDInfo asks the NC manager for a
 * ParID's data type and length. */
#ifndef MC_CYCINIT_H
#define MC_CYCINIT_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_CYC_DONE      0u
#define MC_CYC_RESTART   1u
#define MC_CYC_ABORTED   3u
#define MC_CYC_ENABLE_LOW 4u
#define MC_CYC_PENDING   0xFFFEu
#define MC_CYC_ERROR     0xFFFFu
#define MC_CYC_READ_START  6u
#define MC_CYC_WRITE_START 9u
#define MC_CYC_ENTRIES   9u
#define MC_CYC_ANY_TYPE  0xFFFFu

typedef struct MC_CYC_READ_ENTRY {
  uint16_t ParID;
  uint8_t size;
  uint8_t valid;          /* out: already valid (another user of the ParID) */
  void* dest;
  int16_t* pImgPos;
  uint8_t* pArea;
  uint8_t* pIndex;
} MC_CYC_READ_ENTRY;

typedef struct MC_CYC_READ_REQ {
  ORV10AXIS_typ* axisInput;
  ORV10AXIS_typ* axis;
  uint16_t ErrorID;
  uint16_t expectedType;  /* low byte the type code, high byte the length of type 10; 0xFFFF any */
  uint8_t state;
  uint8_t cmdTicket;
  uint32_t cmdCount;      /* the axis's command count drawn with cmdTicket; 0 none kept */
  MC_CYC_READ_ENTRY entry[MC_CYC_ENTRIES];
  uint8_t cycTicket;
  uint8_t listTicket;
  uint16_t mode;          /* 1 every entry in all areas */
  uint8_t Execute, Enable;
  uint8_t Busy, CommandAborted, ExecuteLatch, Error, movementList, aborted;
} MC_CYC_READ_REQ;

typedef struct MC_CYC_WRITE_ENTRY {
  uint16_t ParID;
  uint8_t size;
  uint8_t valid;
  const void* source;
  uint8_t* pSlot;
} MC_CYC_WRITE_ENTRY;

typedef struct MC_CYC_WRITE_REQ {
  ORV10AXIS_typ* axis;
  uint16_t ErrorID;
  uint16_t expectedType;
  MC_CYC_WRITE_ENTRY entry[MC_CYC_ENTRIES];
  uint8_t state;
  uint8_t cycTicket;
  uint8_t listTicket;
  uint8_t movementList;
} MC_CYC_WRITE_REQ;

typedef struct MC_PARID_INFO {
  uint16_t ParID;
  uint16_t res2;
  uint16_t type;          /* out, 0xFFFF unknown */
  uint16_t length;        /* out, 0xFFFF unknown */
} MC_PARID_INFO;

uint16_t CyclicReadInit(MC_CYC_READ_REQ* r, uint16_t fb_id);
uint16_t CyclicWriteInit(MC_CYC_WRITE_REQ* r, uint16_t fb_id);
uint16_t GetParIDInfo(MC_NC_LIST* list, MC_PARID_INFO* info, uint16_t fb_id);

#ifdef __cplusplus
}
#endif
#endif
