/* The ParID blocks of the motion library: one drive parameter (ParID) of an axis read or
 * written on demand, in binary form through a data address or as text, and the data type
 * and length of a ParID asked of the NC manager. Each exported block takes the address
 * of its IEC instance and is called once per task cycle; the instances' fields are in
 * declaration order (inputs, outputs, the block's own words, Execute and the Booleans).
 *
 * The data-type word: the low byte is the NC manager's type code of the ParID; with code
 * 10 (text of fixed length) the high byte is the length. As an input 0xFFFF accepts any
 * type (and MC_KV_ReadParID's 0xFFFE reads raw, unchecked); as an answer 0xFFFF means
 * an unknown ParID. MC_KV_GetParIDInfo's DataType can be given to the other blocks. */
#ifndef ORV10_MC_PARID_H
#define ORV10_MC_PARID_H
#include <stdint.h>
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_PARID_TYPE_ANY 0xFFFFu
#define MC_PARID_TYPE_RAW 0xFFFEu
#define MC_PARID_TEXT_IN  32u   /* STRING[31] */
#define MC_PARID_TEXT_OUT 33u   /* STRING[32] */

/* MC_KV_ReadParID (FB id 21) and MC_KV_WriteParID (22). */
typedef struct MC_KV_ReadParID_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  void* DataAddress;       /* the variable that receives (read) or holds (write) the value */
  uint16_t DataType;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis; /* the block's own words from here */
  uint16_t parId;
  uint8_t listTicket;
  void* dataAddress;
  uint16_t dataType;
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t executeLatch, doneLatch, errorLatch;
} MC_KV_ReadParID_typ;
typedef MC_KV_ReadParID_typ MC_KV_WriteParID_typ;

/* MC_KV_ReadParIDText (FB id 90). */
typedef struct MC_KV_ReadParIDText_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  uint16_t ErrorID;
  char DataText[MC_PARID_TEXT_OUT];
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t parId;
  uint8_t listTicket;
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t executeLatch, doneLatch, errorLatch;
} MC_KV_ReadParIDText_typ;

/* MC_KV_WriteParIDText (FB id 91). */
typedef struct MC_KV_WriteParIDText_typ {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  char DataText[MC_PARID_TEXT_IN];
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint16_t parId;
  uint8_t listTicket;
  uint16_t internalError;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t executeLatch, doneLatch, errorLatch;
} MC_KV_WriteParIDText_typ;

/* MC_KV_GetParIDInfo (FB id 107): no axis. */
typedef struct MC_KV_GetParIDInfo_typ {
  uint16_t ParID;
  uint16_t ErrorID;
  uint16_t DataType;
  uint16_t DataLength;
  /* internal: the block's own words */
  uint16_t parId;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  uint16_t type, length;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute;
  uint8_t Done, Busy, Error;
} MC_KV_GetParIDInfo_typ;

MC_EXPORT void MC_KV_ReadParID(MC_KV_ReadParID_typ* inst);
MC_EXPORT void MC_KV_WriteParID(MC_KV_WriteParID_typ* inst);
MC_EXPORT void MC_KV_ReadParIDText(MC_KV_ReadParIDText_typ* inst);
MC_EXPORT void MC_KV_WriteParIDText(MC_KV_WriteParIDText_typ* inst);
MC_EXPORT void MC_KV_GetParIDInfo(MC_KV_GetParIDInfo_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
