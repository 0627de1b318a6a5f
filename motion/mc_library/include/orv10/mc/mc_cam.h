/* The cam-profile blocks of the motion library: evaluating a cam for the slave or the
 * master position, computing a cam from sections or from points, turning a stored cam
 * back into points or sections, downloading a cam into a drive's cam table (by name, from
 * memory, or at a place chosen by the block) and saving a cam as a data object of type
 * 27. Each exported block takes the address of its IEC instance and is called once per
 * task cycle; the instances' fields are in declaration order (inputs, outputs, then the
 * block's own words). Addresses (UDINT) are 32-bit words, STRINGs 80 characters. */
#ifndef ORV10_MC_CAM_H
#define ORV10_MC_CAM_H
#include <stdint.h>
#include "orv10/mc/mc_admin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define mcFB_DOWNLOAD_CAM_DATA 5u
#define mcFB_DOWNLOAD_CAM_OBJ 6u
#define mcFB_CAM_TABLE_SELECT 25u
#define mcFB_CALC_CAM_FROM_SECTIONS 73u
#define mcFB_GET_CAM_SLAVE_POSITION 85u
#define mcFB_GET_CAM_MASTER_POSITION 86u
#define mcFB_CALC_CAM_FROM_POINTS 93u
#define mcFB_SAVE_CAM_PROFILE_OBJ 116u
#define mcFB_CALC_SECTIONS_FROM_CAM 122u
#define mcFB_CALC_POINTS_FROM_CAM 123u

#define MC_CAM_STRING 81u      /* an IEC STRING of 80 characters */
#define MC_CAM_DATOBJ_TYPE 27u /* the NC data-object type of a cam profile */

typedef struct MC_KV_GetCamSlavePosition_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  char ObjectName[MC_CAM_STRING];
  uint32_t DataAddress;
  float MasterPosition;
  uint32_t MasterFactor;
  int32_t SlaveFactor;
  uint16_t ErrorID;
  float SlavePosition;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastSlave;
  uint8_t executeLatch;
  uint32_t camAddress;
  float scaledPosition;
  uint32_t masterFactor;
  int32_t slaveFactor;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  float value;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error;
} MC_KV_GetCamSlavePosition_typ;

typedef struct MC_KV_GetCamMasterPosition_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  char ObjectName[MC_CAM_STRING];
  uint32_t DataAddress;
  float MasterStartPosition;
  float SlavePosition;
  uint32_t MasterFactor;
  int32_t SlaveFactor;
  uint16_t ErrorID;
  float MasterPosition;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastSlave;
  uint8_t executeLatch;
  uint32_t camAddress;
  float scaledStart;
  float scaledSlave;
  uint32_t masterFactor;
  int32_t slaveFactor;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  float value;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error;
} MC_KV_GetCamMasterPosition_typ;

/* A point of a cam described by sections, 24 bytes; MC_KV_CalcCamFromSections reads an
 * array of up to 129 of them at `Points` (MC_KV_CalcSectionsFromCam writes one). The
 * section that starts at a point runs to the next point by the point's `law`: 1 straight
 * line, 2 quadratic parabola, 3 simple sine, 4 polynomial of degree 5, 5 inclined sine,
 * 6 modified acceleration trapezoid, 7 modified sine, 8 harmonic combination; `law` 0
 * marks the last point. `velocity` and `acceleration` are the slave's velocity per master
 * unit and acceleration per master unit squared at the point (0: not given). `mode` 0
 * gives `master` and `slave` as absolute positions, any other value as increments over
 * the point before. `turningPoint` is the turning point of the section that starts here,
 * a master position (0: the section's middle). The first point is absolute at master
 * 0; the last is absolute at an integer master position, the cam's master period. */
typedef struct McCamPoint {
  float master;
  float slave;
  float velocity;
  float acceleration;
  uint8_t mode;   /* 0 absolute, nonzero relative */
  uint8_t unused;
  uint16_t law;   /* law of the section starting here, 1..8; 0 the last point */
  float turningPoint;
} McCamPoint;

typedef struct MC_KV_CalcCamFromSections_typ {
  uint32_t Points;
  uint32_t DataAddress;
  uint16_t ErrorID;
  uint16_t ErrorPoint;
  /* internal: the block's own words */
  uint16_t internalError;
  uint16_t errorIndex;
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error;
} MC_KV_CalcCamFromSections_typ;

/* The interpolation parameters of the cam from points (24 bytes). */
typedef struct MC_CAM_IP_PARAMETERS {
  uint16_t Mode;        /* high byte: 0/1 cubic spline, 2 slopes, 3 slopes and curvatures, 4/5 least squares */
  uint8_t Cyclic;
  uint8_t MaxPolynomials; /* 0 = 128 */
  float MasterPeriod;
  float StartSlope;
  float StartCurvature;
  float EndSlope;
  float EndCurvature;
} MC_CAM_IP_PARAMETERS;

typedef struct MC_KV_CalcCamFromPoints_typ {
  uint32_t MasterPositions;
  uint32_t SlavePositions;
  uint16_t NumberOfPoints;
  uint32_t DataAddress;
  MC_CAM_IP_PARAMETERS Parameters;
  uint16_t ErrorID;
  /* internal: the block's own words */
  MC_CAM_IP_PARAMETERS parCopy;
  uint8_t state;
  uint8_t ticket;
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error;
} MC_KV_CalcCamFromPoints_typ;

typedef struct MC_KV_CalcPointsFromCam_typ {
  char ObjectName[MC_CAM_STRING];
  uint32_t MasterPositions;
  uint32_t SlavePositions;
  uint16_t NumberOfPoints;
  uint16_t ErrorID;
  uint32_t Parameters;
  /* internal: the block's own words */
  uint8_t doneLatch, busyLatch, errorLatch;
  uint32_t masterArray;
  uint32_t slaveArray;
  uint16_t count;
  uint16_t internalError;
  MC_CAM_IP_PARAMETERS built;
  char nameCopy[MC_CAM_STRING];
  uint8_t state;
  uint32_t camAddress;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error;
} MC_KV_CalcPointsFromCam_typ;

typedef struct MC_KV_CalcSectionsFromCam_typ {
  char ObjectName[MC_CAM_STRING];
  uint32_t Points;
  uint16_t ErrorID;
  /* internal: the block's own words */
  uint8_t doneLatch, busyLatch, errorLatch;
  uint16_t internalError;
  uint32_t pointsAddress;
  uint32_t camAddress;
  char nameCopy[MC_CAM_STRING];
  uint8_t state;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error;
} MC_KV_CalcSectionsFromCam_typ;

typedef struct MC_KV_DownloadCamProfileObj_typ {
  ORV10AXIS_typ* Axis;
  char ObjectName[MC_CAM_STRING];
  uint16_t Index;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  char nameCopy[MC_CAM_STRING];
  uint8_t ticket;
  uint16_t index;
  uint16_t internalError;
  uint8_t state;
  uint8_t errorLatch;
  uint8_t periodic;
  /* inputs and outputs */
  uint8_t Execute, Periodic, Done, Busy, Error;
} MC_KV_DownloadCamProfileObj_typ;

typedef struct MC_KV_DownloadCamProfileData_typ {
  ORV10AXIS_typ* Axis;
  uint32_t DataAddress;
  uint16_t Index;
  uint16_t ErrorID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastAxis;
  uint32_t camAddress;
  uint16_t index;
  uint16_t internalError;
  uint8_t state;
  uint8_t ticket;
  uint8_t errorLatch;
  uint8_t periodic;
  /* inputs and outputs */
  uint8_t Execute, Periodic, Done, Busy, Error;
} MC_KV_DownloadCamProfileData_typ;

typedef struct MC_CamTableSelect_typ {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  char CamTable[MC_CAM_STRING];
  uint16_t ErrorID;
  uint16_t CamTableID;
  /* internal: the block's own words */
  ORV10AXIS_typ* lastMaster;
  ORV10AXIS_typ* lastSlave;
  char nameCopy[MC_CAM_STRING];
  uint16_t internalError;
  uint8_t ticket;
  uint8_t periodic;
  uint8_t errorLatch;
  uint8_t state;
  uint16_t place;
  /* inputs and outputs */
  uint8_t Execute, Periodic, Done, Busy, Error;
} MC_CamTableSelect_typ;

typedef struct MC_KV_SaveCamProfileObj_typ {
  char ObjectName[MC_CAM_STRING];
  uint32_t DataAddress;
  uint16_t Version;
  uint16_t ErrorID;
  MC_ERROR_RECORD_OUT ErrorRecord;
  uint32_t ObjectIdent;
  /* internal: the block's own words */
  uint8_t executeLatch;
  uint8_t doneLatch, busyLatch, errorLatch;
  char nameCopy[MC_CAM_STRING];
  MC_ERROR_RECORD_OUT recordCopy;
  uint32_t camAddress;
  uint32_t dataLength;
  uint32_t ident;
  uint16_t version;
  uint16_t internalError;
  uint8_t state;
  uint8_t ticket;
  uint16_t encodedVersion;
  /* inputs and outputs */
  uint8_t Execute, Done, Busy, Error;
} MC_KV_SaveCamProfileObj_typ;

MC_EXPORT void MC_KV_GetCamSlavePosition(MC_KV_GetCamSlavePosition_typ* p);
MC_EXPORT void MC_KV_GetCamMasterPosition(MC_KV_GetCamMasterPosition_typ* p);
MC_EXPORT void MC_KV_CalcCamFromSections(MC_KV_CalcCamFromSections_typ* p);
MC_EXPORT void MC_KV_CalcCamFromPoints(MC_KV_CalcCamFromPoints_typ* p);
MC_EXPORT void MC_KV_CalcPointsFromCam(MC_KV_CalcPointsFromCam_typ* p);
MC_EXPORT void MC_KV_CalcSectionsFromCam(MC_KV_CalcSectionsFromCam_typ* p);
MC_EXPORT void MC_KV_DownloadCamProfileObj(MC_KV_DownloadCamProfileObj_typ* p);
MC_EXPORT void MC_KV_DownloadCamProfileData(MC_KV_DownloadCamProfileData_typ* p);
MC_EXPORT void MC_CamTableSelect(MC_CamTableSelect_typ* p);
MC_EXPORT void MC_KV_SaveCamProfileObj(MC_KV_SaveCamProfileObj_typ* p);

#ifdef __cplusplus
}
#endif
#ifdef __cplusplus
static_assert(sizeof(McCamPoint) == 24, "a cam point is 24 bytes");
#else
_Static_assert(sizeof(McCamPoint) == 24, "a cam point is 24 bytes");
#endif
#endif
