/* The frame of the two dwell couplings (mc_cam_dwell.c): their common working record, the
 * state machine that reserves the slave, sets up the master transfer, the cyclic read of
 * the automat's state, the dwell network and the automat, sends start and stop requests
 * and online updates, and halts the slave when the block is disabled; and the entry
 * helpers the blocks' own lists use. A block copies its instance into the record, calls
 * McDwellCall with its own parts (McDwellOps: its FB id, its network groups, its
 * conversions and lists, its status rule) and copies the record back. Above the
 * coupling frame, the automat data rules and the dwell data of this folder; the cam
 * dwell block is in the same file, the automatic dwell above it. */
#ifndef MC_CAM_DWELL_INT_H
#define MC_CAM_DWELL_INT_H
#include <stdint.h>
#include "mc_cam_dwell_data.h"
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The working record: the members of both instances (a block leaves unused ones 0). */
typedef struct McDwellCore {
  ORV10AXIS_typ* Master;
  ORV10AXIS_typ* Slave;
  float EntryMasterDistance, EntrySlaveDistance, RelEntryDistance, ExitMasterDistance, ExitSlaveDistance;
  float StopPosition, CamStartPosition, DwellDistance, MasterFactor, SlaveFactor;
  float MoveMasterDistance, MoveSlaveDistance;
  uint8_t CamTableID;
  uint16_t MasterParID;
  float MaxMasterVelocity;
  uint16_t StartParID, StopParID;
  uint16_t ErrorID;
  ORV10AXIS_typ* MasterAxis;
  ORV10AXIS_typ* SlaveAxis;
  int32_t EntryMasterDrv, EntrySlaveDrv, RelEntryDrv, ExitMasterDrv, ExitSlaveDrv, StopPositionDrv, CamStartDrv,
      DwellDrv, MoveMasterDrv, MoveSlaveDrv;
  int32_t MasterFactorInt, SlaveFactorInt;
  uint16_t CamIndex;
  uint16_t MasterParIDUsed;
  float MasterVelocityDrv;
  uint16_t StartParIDUsed, StopParIDUsed;
  uint16_t ErrorNumber, PendingError;
  int32_t DwellAtStart;
  uint16_t Slot[MC_DWG_COUNT];
  uint16_t StateIndexOffset, CamTypeOffset;
  uint8_t StateIndexInfo, CamTypeInfo;
  uint8_t MasterListTicket, PosSendTicket, TransferChannel, MasterSourceIndex, Step, CyclicTicket, SlaveListTicket,
      PosReceiveTicket, CommandTicket;
  uint8_t Enable, Update, Start, Stop;
  uint8_t Active, Busy, CommandAborted, Error, UpdateDone, InSync, InCam, InDwell;
  uint8_t UpdateLatch, StartLatch, StopLatch, StartSent, StopSent;
  uint8_t WorkActive, WorkBusy, WorkAborted, WorkError, WorkInSync, WorkInCam, WorkInDwell;
  uint8_t CyclicValid;
} McDwellCore;

/* When a block converts its inputs. */
enum McDwellWhen { MC_DWELL_START_EARLY, MC_DWELL_START, MC_DWELL_UPDATE };

/* A block's own parts. */
typedef struct McDwellOps {
  uint16_t fb;
  /* the groups of its network, in the order of allocation */
  const enum McDwellGroup* groups;
  unsigned n_groups;
  /* sizes of the groups (instances per group) by group */
  const uint8_t* group_size;
  /* its input checks and conversions: 0, or the error */
  uint16_t (*convert)(McDwellCore* c, enum McDwellWhen when);
  /* the network list (instances not yet created, then the changed-only entries) */
  void (*network)(McDwellCore* c, uint16_t* n);
  /* the common event ParIDs, state 0's events and states 1 to 4 (update 0) or the
   * online update's part of them (update 1) */
  void (*states)(McDwellCore* c, uint16_t* n, int update);
  /* the online update's entries after the lock's end (may be NULL) */
  void (*update_tail)(McDwellCore* c, uint16_t* n);
  /* 1: the cam type of the actual state is read too */
  int reads_cam_type;
  /* InCam from the actual state and the cam type */
  int (*in_cam)(uint8_t state, uint8_t cam_type);
} McDwellOps;

/* One call of a dwell block on its working record. */
void McDwellCall(McDwellCore* c, const McDwellOps* ops);

/* ---- entry helpers of the blocks' lists ---- */
/* The ParID of an automat slot of the slave. */
uint16_t McDwellAut(const McDwellCore* c, unsigned slot);
/* The ParID of parameter p of instance k of a group. */
uint16_t McDwellNet(const McDwellCore* c, enum McDwellGroup g, unsigned k, unsigned p);
/* 1 when instance k of the group is already created on the slave's drive. */
int McDwellCreated(const McDwellCore* c, const McDwellOps* ops, enum McDwellGroup g, unsigned k);
/* A plain entry (no shadow). */
void McDwellDirect(const McDwellCore* c, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len);
void McDwellDirectF(const McDwellCore* c, uint16_t* n, uint16_t par_id, float v);
/* A changed-only entry against a shadow. */
void McDwellChanged(const McDwellCore* c, uint16_t* n, uint16_t par_id, const void* v, void* shadow, uint8_t len);
/* The slave's MC object. */
MC_OBJ* McDwellSlaveObj(const McDwellCore* c);
/* A master value in drive units, trunc((x + h) F) whatever the sign (signed: halves away
 * from zero); a slave value halves away from zero with the slave's factor. 0, or 29217
 * for NaN and values outside 32 bits. */
uint16_t McDwellMasterDrv(const McDwellCore* c, float x, int signed_round, int32_t* out);
uint16_t McDwellSlaveDrv(const McDwellCore* c, float x, int32_t* out);
/* The master's units factor as the conversions use it (1 with a master ParID). */
float McDwellMasterFactorF(const McDwellCore* c);
/* The common entries 503, 504, 926, 505, 506 of the automat list; 0 or 29217. */
uint16_t McDwellCommon(McDwellCore* c, uint16_t* n);
/* Event e of state s with its group selector (removed when nothing was entered). With
 * next_only only the next state is compared. */
void McDwellEventEntries(McDwellCore* c, uint16_t* n, unsigned s, unsigned e, const McDwellEvent* ev, int next_only);
/* A state's selector; McDwellStateEnd takes it out again when nothing followed. */
void McDwellStateBegin(McDwellCore* c, uint16_t* n, unsigned s, uint16_t* at);
void McDwellStateEnd(uint16_t* n, uint16_t at);
/* State 0's three events. */
void McDwellState0(McDwellCore* c, uint16_t* n);

#ifdef __cplusplus
}
#endif
#endif
