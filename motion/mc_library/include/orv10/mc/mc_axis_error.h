/* The motion library's axis error blocks: reading an axis's (or the network's) error
 * queue with its counts and texts, acknowledging errors, collecting the error flags of
 * one or all axes, sending the drive a command of its error handling, and getting the
 * text of any error record. Each exported block takes the address of its IEC instance
 * and is called once per task cycle; the instances' fields are in declaration order. */
#ifndef ORV10_MC_AXIS_ERROR_H
#define ORV10_MC_AXIS_ERROR_H
#include <stdint.h>
#include "orv10/nc_list.h"
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_TEXT_NAME_STRING 81u  /* an IEC STRING of 80 characters */
/* Axis input naming the network-global object (all axes for the collector). */
#define MC_AXIS_NETWORK ((ORV10AXIS_typ*)(uintptr_t)0xFFFFFFFFu)

typedef struct MC_ReadAxisError_typ {
  ORV10AXIS_typ* Axis;
  uint32_t DataAddress;
  uint16_t DataLength;
  char TextModuleName[MC_TEXT_NAME_STRING];
  uint8_t Enable, Acknowledge;
  uint16_t ErrorID, AxisErrorID, AxisErrorCount;
  uint8_t Valid, Busy, Error;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  char nameCopy[12];
  uint16_t internalError;
  uint8_t state, ackRequest, ackPrevious, textMode, errorLatch;
} MC_ReadAxisError_typ;

typedef struct MC_KV_ReadAxisError_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Mode, Format, Columns, DataLength;
  uint32_t DataAddress;
  char TextModuleName[MC_TEXT_NAME_STRING];
  uint8_t Enable, Acknowledge;
  uint16_t ErrorID;
  MC_ERROR_RECORD_OUT ErrorRecord;
  uint16_t FunctionErrorCount, AxisErrorCount, AxisWarningCount;
  uint8_t Valid, Busy, Error, RecordValid;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastObject;
  NC_ERR_DISPLAY* record;
  uint16_t modeCopy;
  uint8_t ackLatch, ackAll;
  uint16_t formatCopy, columnsCopy, lengthCopy;
  uint32_t addressCopy;
  char nameCopy[12];
  MC_ERROR_RECORD_OUT recordCopy;
  uint8_t iValid, iBusy, iError;
  uint16_t internalError;
  uint16_t state;
} MC_KV_ReadAxisError_typ;

typedef struct MC_KV_AxisErrorCollector_typ {
  ORV10AXIS_typ* Axis;
  uint8_t Enable;
  uint16_t ErrorID;
  uint8_t Valid, Busy, Error, FunctionError, AxisError, AxisWarning, ErrorStop;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastObject;
  uint8_t iValid, iBusy, iError;
  uint16_t internalError;
  uint16_t state;
} MC_KV_AxisErrorCollector_typ;

typedef struct MC_KV_CommandError_typ {
  ORV10AXIS_typ* Axis;
  uint16_t Command;
  uint8_t Execute;
  uint16_t ErrorID;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint8_t edge, iDone, iBusy, latch;
  uint16_t internalError, commandCopy;
  uint8_t state;
} MC_KV_CommandError_typ;

typedef ErrorRecord MC_ERROR_REC;

typedef struct MC_KV_GetErrorText_typ {
  uint16_t Format, Columns, DataLength;
  uint32_t DataAddress;
  char TextModuleName[MC_TEXT_NAME_STRING];
  MC_ERROR_REC ErrorRecord;
  uint8_t Execute;
  uint16_t ErrorID;
  uint8_t Done, Busy, Error;
  /* internal: the block's own words */
  uint8_t edge, msgTicket;
  MC_ERROR_REC recordCopy;
  uint16_t formatCopy, columnsCopy, lengthCopy;
  uint32_t addressCopy;
  char nameCopy[12];
  uint8_t iDone, iBusy, iError;
  uint16_t internalError;
  uint8_t state;
} MC_KV_GetErrorText_typ;

MC_EXPORT void MC_ReadAxisError(MC_ReadAxisError_typ* inst);
MC_EXPORT void MC_KV_ReadAxisError(MC_KV_ReadAxisError_typ* inst);
MC_EXPORT void MC_KV_AxisErrorCollector(MC_KV_AxisErrorCollector_typ* inst);
MC_EXPORT void MC_KV_CommandError(MC_KV_CommandError_typ* inst);
MC_EXPORT void MC_KV_GetErrorText(MC_KV_GetErrorText_typ* inst);

#ifdef __cplusplus
}
#endif
#endif
