/* The compensation blocks of the cam-coupling family: MC_KV_MechPosDeviationComp sets
 * up a real axis's pitch-error and backlash compensation in the drive from measured point
 * tables (one compensation cam per table, computed, saved as a data object when named,
 * downloaded and mapped by a drive CURVE block) or from a constant backlash (a drive VAR
 * block), watches the drive's compensation status while Enable stays TRUE and switches it
 * off when Enable falls. Each exported block takes the address of its IEC instance
 * (members in the order the application's declaration has them) and is called once per
 * task cycle. */
#ifndef ORV10_MC_CAM_COMP_H
#define ORV10_MC_CAM_COMP_H
#include <stdint.h>
#include "orv10/mc/mc_camcoupling.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One measured table: addresses of two REAL arrays (positions, deviations) and the count. */
typedef struct MC_MPDC_TABLE_typ {
  uint32_t Positions;
  uint32_t Values;
  uint16_t Count;
} MC_MPDC_TABLE_typ;

typedef struct MC_MPDC_PAR_typ {
  uint16_t Mode;                /* 1 to 5, or 257 to 261 */
  uint16_t LoadPositionSource;  /* 0 set position, 1 load position, 2 the encoder's ParID */
  MC_MPDC_TABLE_typ Table;      /* modes 3 and 4 */
  uint32_t TableCompensationTime;
  MC_MPDC_TABLE_typ PositiveTable;
  MC_MPDC_TABLE_typ NegativeTable;
  uint16_t ModeOffset;
  float FlangeChangeSpeed;
  uint32_t CompensationTime, NoiseLimit, BacklashInertia;
  float Backlash;
  uint8_t Periodic;
  char PositiveObjectName[13];
  char NegativeObjectName[13];
  float PositiveOffset, NegativeOffset;
  uint8_t CalculateOnly;
} MC_MPDC_PAR_typ;

typedef struct MC_MPDC_INFO_typ {
  uint16_t PositiveObjectIdent;
  uint16_t NegativeObjectIdent;
  float PositiveOffset;
  float NegativeOffset;
  uint8_t CalculationDone;
  float Period;
} MC_MPDC_INFO_typ;

#define MC_MPDC_POINTS 1000u

/* ---- MC_KV_MechPosDeviationComp (FB 147) ---- */
typedef struct MC_KV_MechPosDeviationComp_typ {
  ORV10AXIS_typ* Axis;
  MC_MPDC_PAR_typ Parameters;
  uint16_t ErrorID;
  MC_MPDC_INFO_typ Info;
  ORV10AXIS_typ* StoredAxis;
  uint8_t ActiveInt, BusyInt, ErrorInt;
  uint8_t CyclicTicket, ListTicket, InstanceTicket;
  uint16_t ErrorNumber;
  MC_MPDC_PAR_typ ParameterCopy;
  MC_MPDC_INFO_typ InfoWork;
  uint32_t CamData[3u + 9u * 128u];  /* the computed cam (12 + 36 x 128 bytes) */
  uint16_t StatusOffset;
  uint8_t StatusInfo;
  uint8_t Step;
  uint16_t LoadPositionParID;
  uint16_t CurveSlot;
  int32_t PositiveOffsetDrv, NegativeOffsetDrv;
  uint32_t OffsetTarget;
  float PointX[MC_MPDC_POINTS], PointY[MC_MPDC_POINTS];
  uint16_t PositiveCamIndex, NegativeCamIndex;
  char CamName[13], ObjectName[13];
  uint16_t CamTableIndex;
  uint16_t PointCount;
  uint32_t PositionsAddress, ValuesAddress;
  uint8_t TablesLeft;
  uint8_t ConstantBacklash;
  uint16_t VarSlot;
  uint8_t ByName;                    /* the table in hand is downloaded by name */
  uint8_t Held;                      /* the block's own word: the locks it holds (instance, and what a lost network left) */
  uint8_t Enable;
  uint8_t Active, Busy, Error;
} MC_KV_MechPosDeviationComp_typ;

MC_EXPORT void MC_KV_MechPosDeviationComp(MC_KV_MechPosDeviationComp_typ* p);

#ifdef __cplusplus
}
#endif
#endif
