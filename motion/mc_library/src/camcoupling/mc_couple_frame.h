/* The frame that every cam-coupling block follows: the axis state codes they test and
 * write, the admissible codes of a new coupling, the periods of a cam of the slave's cam
 * table, the new-edge rule of a waiting state, the hand-over of the slave's parameter
 * list and the reading of its outcome, the select entries of automat records that are
 * taken out again when nothing followed them, the release of a block's tickets in its
 * error state, and the shared steps of the blocks' start: the slave taken from
 * standstill, the master transfer, the reservation and creation marks of the drive
 * function block network, the cyclic reads. The lowest file of the cam-coupling folder;
 * it calls only the core, the cyclic data and the cam profiles below. */
#ifndef MC_COUPLE_FRAME_H
#define MC_COUPLE_FRAME_H
#include <stdint.h>
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Axis state codes of the coupling blocks. */
#define MC_CODE_STANDSTILL   512u
#define MC_CODE_ERRORSTOP    1024u
#define MC_CODE_STOPPING     1280u
#define MC_CODE_CONT_TORQUE  1795u
#define MC_CODE_SYNC_CAM     2050u   /* coupled by a cam */
#define MC_CODE_SYNC_PENDING 2052u   /* positioned or coupled, the coupling not yet active */
#define MC_CODE_SYNC_CYCLIC  2053u

/* Check flag sets of the pair check. */
#define MC_CHECK_UNCHANGED 0x30000u
#define MC_CHECK_READY     0x330000u
#define MC_CHECK_INIT      0x3F0000u
#define MC_CHECK_CHANNEL   0x30100u

/* 1 when a slave in this state code may be coupled by a cam-in block. */
int McCamInAdmissible(uint16_t code);

/* Entry cam_table_id (1 to 20) of the axis's cam table, copied whole under the
 * channel's cam-table lock, so a download of another task that changes the entry is
 * seen either before or after, never halfway: 1 copied, 0 the lock busy (nothing
 * copied; the caller keeps its state and asks again in its next call). */
int McCamEntryCopy(const ORV10AXIS_typ* axis, uint8_t cam_table_id, MC_CAM_TABLE_ENTRY* entry);

/* getCamMasterSlavePeriod's answer while the cam-table lock is busy: not an error
 * number (the outputs untouched); the caller ends its call in the same state. */
#define MC_CAM_TABLE_BUSY 1u

/* The master period and slave period of the cam that entry cam_table_id (1 to 20) of
 * the axis's cam table names: a cam downloaded as data carries them in its entry, a
 * named cam in the header of its data object; the entry is copied under the cam-table
 * lock (McCamEntryCopy). 0, MC_CAM_TABLE_BUSY, or 29250 when the object is missing
 * (the outputs untouched); either output may be NULL. The caller checks the number. */
uint16_t getCamMasterSlavePeriod(const ORV10AXIS_typ* axis, uint8_t cam_table_id, uint32_t* master_period,
                                 int32_t* slave_period);

/* A new edge in a waiting state: 1 when the edge latch is clear while Execute is TRUE
 * (the input fell and rose again). The slave's list lock, when the block holds it for a
 * list whose outcome it waits for, is then released with the held ticket: the new
 * command finds the list held back until that outcome is in, but never a lock that no
 * path would release. */
int McCoupleNewEdge(uint8_t edge_latch, uint8_t execute, const ORV10AXIS_typ* slave, uint8_t* list_ticket,
                    uint8_t* list_held);

/* The outcome of the list in flight. */
enum McListOutcome { MC_LIST_PENDING = 0, MC_LIST_ACCEPTED, MC_LIST_REJECTED, MC_LIST_ABORTED };
enum McListOutcome McCoupleListOutcome(const ORV10AXIS_typ* axis);

/* Step 9's start: when the axis's list is free, its list lock (ticket in *ticket) and
 * then the MC object lock are taken: 1; else nothing is held: 0. */
int McCoupleListOpen(const ORV10AXIS_typ* axis, uint8_t* ticket);
/* Hands the list of `entries` over (flags 0x4000, format 255 or 254) with the action;
 * the MC object lock is released. 0 taken (the list lock stays held); otherwise the
 * list lock is released too and the result returned (the block retries next call). */
uint16_t McCoupleListSend(const ORV10AXIS_typ* axis, uint16_t entries, uint16_t format, uint16_t action,
                          uint16_t fb_id, uint8_t ticket);
/* The same with the MC object lock kept (the caller notes what a taken list changes and
 * releases it): 0 taken; otherwise the list lock is released. */
uint16_t McCoupleListHandOver(const ORV10AXIS_typ* axis, uint16_t entries, uint16_t format, uint16_t action,
                              uint16_t fb_id, uint8_t ticket);
/* Gives the list up before its hand-over: both locks released. */
void McCoupleListDrop(const ORV10AXIS_typ* axis, uint8_t ticket);

/* A record select entry (state or event index) written directly; remembered so that it
 * can be taken out when nothing was entered behind it. */
void McSelectEntry(const ORV10AXIS_typ* axis, uint16_t* n, uint16_t par_id, uint8_t value, uint16_t* at);
/* Takes the select entry at `at` out when it is the last entry of the list: 1 removed. */
int McSelectDropIfEmpty(uint16_t* n, uint16_t at);

/* The slave's and the master's list locks of a block that holds both (a master transfer
 * given up); each release acts only on a ticket that still matches. NULL axes are
 * skipped. */
void McCoupleReleaseLists(const ORV10AXIS_typ* slave, uint8_t slave_ticket, const ORV10AXIS_typ* master,
                          uint8_t master_ticket);

/* The master transfer of the coupling blocks that set up the master's position channel
 * (MasterSendInit with the block enabled and busy), over the block's own words: what the
 * engine changes is written back, its state only within the transfer's states 2 to 5.
 * `cmdTicket` NULL: no test of the commanding block (the block has not commanded the
 * slave yet). Answers the engine's result; `errorId` its error number on MC_MSI_ERROR. */
typedef struct McCoupleTransfer {
  ORV10AXIS_typ* master;
  ORV10AXIS_typ* slave;
  uint16_t masterParID;
  uint8_t* sendIndex;
  uint8_t* recvIndex;
  uint8_t* state;
  uint8_t* masterListTicket;
  uint8_t* slaveListTicket;
  uint8_t* sendTicket;
  uint8_t* recvTicket;
  const uint8_t* cmdTicket;
  const uint32_t* cmdCount;  /* the command count drawn with *cmdTicket (NULL: none kept) */
} McCoupleTransfer;
uint16_t McCoupleMasterTransfer(const McCoupleTransfer* t, uint16_t fb_id, uint16_t* errorId);
/* A transfer given up (Enable fell): the position locks and both lists released. */
void McCoupleTransferRelease(const McCoupleTransfer* t);

/* The take of the slave from StandStill for a coupling: under the record lock the
 * slave's next state code becomes the cam coupling's, block `fb` its commanding block
 * and *cmdTicket the new command ticket, drawn with *cmdCount: 1. 0 the slave is not at StandStill (nothing
 * changed), -1 the record lock is busy (the block tries again next call). */
int McCoupleTake(const ORV10AXIS_typ* slave, uint16_t fb, uint8_t* cmdTicket, uint32_t* cmdCount);

/* A group of drive function block instances a block reserves on the slave for its
 * network: the resource type, the instances in the group, the block's word that keeps
 * the group's first slot. */
typedef struct McCoupleNetGroup {
  uint16_t vlxType;
  uint8_t count;
  uint16_t* slot;
} McCoupleNetGroup;
#define MC_COUPLE_NET_GROUPS 9u
/* The network step's opening: the slave's list (McCoupleListOpen, *ticket) and the
 * resource lock taken and the groups' slots reserved for `fb`, in their order. 1: the
 * list lock, the MC object lock and the resource lock held (the caller enters its
 * network list, then releases the resource lock). 0: nothing held, *error the
 * reservation's error number, or 0 when a lock was busy (the block tries again). */
int McCoupleNetReserve(const ORV10AXIS_typ* slave, uint8_t fb, const McCoupleNetGroup* groups, unsigned n_groups,
                       uint8_t* ticket, uint16_t* error);
/* The created marks of the groups' slots that `fb` holds on the slave, once its network
 * list was accepted: a block that opens the list next finds the instances created and
 * sends no second creation. Nothing when the resource lock is busy. */
void McCoupleNetCreated(const ORV10AXIS_typ* slave, uint8_t fb, const McCoupleNetGroup* groups, unsigned n_groups);

/* The cyclic reads a coupling block sets up on the slave (CyclicReadInit's states 6 to
 * 8), over the block's own words: what the engine changes is written back, its state
 * only within 6 to 8. `cmdTicket` is the block's command ticket (the engine tests it for
 * the commanding blocks), `enable` the block's Enable. Answers the engine's result;
 * `errorId` its error number on MC_CYC_ERROR. */
typedef struct McCoupleRead {
  uint16_t parId;
  uint8_t size;
  uint16_t* offset;  /* the image position */
  uint8_t* area;
} McCoupleRead;
typedef struct McCoupleReads {
  ORV10AXIS_typ* axisInput;
  ORV10AXIS_typ* slave;
  uint8_t* state;
  uint8_t* cycTicket;
  uint8_t* listTicket;
  uint8_t cmdTicket;
  uint8_t enable;
  unsigned count;
  McCoupleRead read[3];
  uint32_t cmdCount;  /* the command count drawn with cmdTicket (0: none kept) */
} McCoupleReads;
uint16_t McCoupleCyclicReads(const McCoupleReads* q, uint16_t fb, uint16_t* errorId);

/* The slave's deceleration limit, as the halt of a coupling uses it: the limits of a real
 * axis, the basis moves' of a virtual one. */
float McCoupleDecelLimit(const ORV10AXIS_typ* axis);
/* The halt entry of a coupled slave: `halt_parid` (the automat's halt) with the
 * deceleration `decel` and a zero byte, written directly. */
void McCoupleHaltEntry(const ORV10AXIS_typ* axis, uint16_t* n, uint16_t halt_parid, float decel);

#ifdef __cplusplus
}
#endif
#endif
