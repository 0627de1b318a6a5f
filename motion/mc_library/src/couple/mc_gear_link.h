/* The two set-up steps that the gear blocks share before their coupling list: the master
 * position transfer to the slave's drive (MasterSendInit) and the cyclic read of the
 * slave's automat state (CyclicReadInit). The blocks keep the engines' words in their
 * instances under the same names but laid out apart, so a block hands its own words over
 * with MC_GEAR_LINK_OF; each step fills the engine's request from them, runs the engine
 * once and writes the words back. The block keeps its checks and its state changes. An
 * enable-type block (MC_KV_GearIn) fills the link itself, with its Enable as `execute`
 * and 1 as `executeLatch` (no restart edge); the cyclic read takes `execute` as Enable.
 * The Execute blocks (MC_GearIn, MC_GearInPos) also share the pair check over their
 * inputs and the two set-up states as whole steps, whose outcome each block maps onto
 * its own states. */
#ifndef MC_GEAR_LINK_H
#define MC_GEAR_LINK_H
#include <stdint.h>
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct McGearLink {
  ORV10AXIS_typ* master;          /* the accepted master and slave */
  ORV10AXIS_typ* slave;
  ORV10AXIS_typ* slaveInput;      /* the block's Slave input */
  uint16_t masterParID;           /* the accepted MasterParID */
  uint8_t execute, executeLatch;  /* the block's Execute and its latch */
  uint8_t* sendIndex;             /* the block's words the engines change */
  uint8_t* recvIndex;
  uint8_t* state;
  uint8_t* cmdTicket;
  uint32_t* cmdCount;             /* the command count drawn with it */
  uint8_t* masterListTicket;
  uint8_t* slaveListTicket;
  uint8_t* sendTicket;
  uint8_t* recvTicket;
  uint8_t* cycTicket;
  uint8_t* busy;
  int16_t* stateImgPos;
  uint8_t* stateArea;
  ORV10AXIS_typ* masterInput;     /* the block's Master and MasterParID inputs */
  uint16_t masterParIDInput;
} McGearLink;

/* The link of a gear block instance `b` (MC_GearIn, MC_GearInPos). */
#define MC_GEAR_LINK_OF(b)                                                                             \
  {(b)->lastMaster,        (b)->lastSlave,       (b)->Slave,          (b)->acceptedParID,             \
   (b)->Execute,           (b)->executeMem,      &(b)->channel,       &(b)->posChannel,               \
   &(b)->state,            &(b)->cmdTicket,      &(b)->cmdCount,      &(b)->masterListTicket, &(b)->slaveListTicket,       \
   &(b)->sendTicket,       &(b)->recvTicket,     &(b)->cycTicket,     &(b)->Busy,                     \
   &(b)->stateImgPos,      &(b)->stateArea,     (b)->Master,         (b)->MasterParID}

/* One step of the master transfer with the slave's command ticket checked: MasterSendInit's
 * result; its error number in *errorId. */
uint16_t McGearMasterTransfer(const McGearLink* l, uint16_t fbId, uint16_t* errorId);
/* One step of the cyclic read of `actStateParID` (one byte, into the movement list):
 * CyclicReadInit's result; its error number in *errorId. */
uint16_t McGearStateRead(const McGearLink* l, uint16_t actStateParID, uint16_t fbId, uint16_t* errorId);

/* The pair checks of the gear blocks: master, master ParID and slave unchanged; with the
 * slave's controller on and homed; with both axes' initialisation done. */
#define MC_GEAR_CHECK_UNCHANGED (CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED)
#define MC_GEAR_CHECK_READY (MC_GEAR_CHECK_UNCHANGED | CHECK_SLAVE_CONTROLLER_ON | CHECK_SLAVE_HOMED)
#define MC_GEAR_CHECK_INIT (MC_GEAR_CHECK_READY | CHECK_MASTER_INIT_DONE | CHECK_SLAVE_INIT_DONE)
/* CheckFunctMulti of the accepted axes against the inputs, the channel that of the
 * transfer: *go 0 while an initialisation runs (the call ends), else the error number (0
 * admissible). */
uint16_t McGearPairCheck(const McGearLink* l, uint32_t flags, int* go);

/* The outcome of a set-up state for the block: wait (the call ends, the state kept within
 * the step's states), done, a new Execute edge (state 0), aborted by another block, or
 * failed with the error number given. */
enum McGearStep { MC_GEAR_WAIT, MC_GEAR_DONE, MC_GEAR_RESTART, MC_GEAR_ABORTED, MC_GEAR_FAILED };
/* States 2 to 5: the check with both initialisations (a failure gives the position locks
 * back), then one step of the master transfer. */
enum McGearStep McGearTransferState(const McGearLink* l, uint16_t fbId, uint16_t* errorId);
/* States 6 to 8: the check of the unchanged axes, then one step of the automat state's
 * cyclic read. */
enum McGearStep McGearReadState(const McGearLink* l, uint16_t actStateParID, uint16_t fbId, uint16_t* errorId);
/* The start of a coupling (state 12): busy, the check of the ready axes (its error
 * fails), a new Execute edge, then under the slave's record lock the axis in an error
 * stop (fails with `errorStopId`) or commanded by another block (aborted); done when the
 * coupling is the block's own. */
enum McGearStep McGearStartStep(const McGearLink* l, uint16_t fbId, uint16_t errorStopId, uint16_t* errorId);

#ifdef __cplusplus
}
#endif
#endif
