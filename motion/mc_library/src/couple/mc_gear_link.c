/* The gear blocks' master transfer and automat-state read steps (see mc_gear_link.h). */
#include "mc_gear_link.h"
#include <string.h>
#include "mc_axis_state.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"

/* The request is a zeroed local copy, so state and Busy reach the block only through the
   write-back after the engine call. The channel indices and the lock tickets take another path:
   the engine gets pointers to the block's own words and works on them directly. */
uint16_t McGearMasterTransfer(const McGearLink* l, uint16_t fbId, uint16_t* errorId) {
  MC_MASTER_SEND_REQ r;
  memset(&r, 0, sizeof r);
  r.master = l->master;
  r.slave = l->slave;
  r.masterParID = l->masterParID;
  r.state = *l->state;
  r.cmdTicket = *l->cmdTicket;
  r.cmdCount = *l->cmdCount;
  r.Execute = l->execute;
  r.ExecuteLatch = l->executeLatch;
  r.Busy = *l->busy;
  r.commandCheck = 1;
  const McMasterSendWords w = {l->sendIndex, l->recvIndex, l->masterListTicket,
                               l->slaveListTicket, l->sendTicket, l->recvTicket};
  const uint16_t res = McMasterSendWith(&r, &w, fbId);
  *l->state = r.state;
  *l->busy = r.Busy;
  *errorId = r.ErrorID;
  return res;
}

/* Here the two tickets travel inside the request instead of by pointer, so both must be copied
   back after the call; otherwise the next cycle would present outdated tickets to the engine. */
uint16_t McGearStateRead(const McGearLink* l, uint16_t actStateParID, uint16_t fbId, uint16_t* errorId) {
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = l->slaveInput;
  r.axis = l->slave;
  r.state = *l->state;
  r.cmdTicket = *l->cmdTicket;
  r.cmdCount = *l->cmdCount;
  r.expectedType = MC_CYC_ANY_TYPE;
  r.entry[0].ParID = actStateParID;
  r.entry[0].size = 1;
  r.entry[0].pImgPos = l->stateImgPos;
  r.entry[0].pArea = l->stateArea;
  r.cycTicket = *l->cycTicket;
  r.listTicket = *l->slaveListTicket;
  r.Execute = l->execute;
  r.ExecuteLatch = l->executeLatch;
  r.Busy = *l->busy;
  r.movementList = 1;
  r.Enable = l->execute;  /* an enable-type block hands over its Enable as `execute` */
  const uint16_t res = CyclicReadInit(&r, fbId);
  *l->cycTicket = r.cycTicket;
  *l->slaveListTicket = r.listTicket;
  *l->state = r.state;
  *errorId = r.ErrorID;
  return res;
}

uint16_t McGearPairCheck(const McGearLink* l, uint32_t flags, int* go) {
  CheckFunctMultiData k;
  memset(&k, 0, sizeof k);
  k.Slave = l->slave;
  k.LastSlave = l->slaveInput;
  k.Master = l->master;
  k.LastMaster = l->masterInput;
  k.MasterParID = l->masterParID;
  k.LastMasterParID = l->masterParIDInput;
  k.Flags = flags;
  k.Channel = *l->sendIndex;
  *go = CheckFunctMulti(&k);
  /* While *go is 0 this returns 0 as well, so a caller must test *go before it may read 0 as
     admissible. */
  return *go ? k.ErrorID : 0;
}

enum McGearStep McGearTransferState(const McGearLink* l, uint16_t fbId, uint16_t* errorId) {
  int go;
  const uint16_t e = McGearPairCheck(l, MC_GEAR_CHECK_INIT, &go);
  if (!go) return MC_GEAR_WAIT;
  /* The engine does not run on this path, so position locks held from an earlier cycle would stay
     taken; both are given back with the tickets kept in the block. */
  if (e) {
    unlockPositionSend(l->master, *l->sendTicket);
    unlockPositionReceive(l->slave, *l->recvTicket);
    *l->busy = 0;
    *errorId = e;
    return MC_GEAR_FAILED;
  }
  uint16_t err = 0;
  switch (McGearMasterTransfer(l, fbId, &err)) {
    case MC_MSI_RESTART: return MC_GEAR_RESTART;
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL: return MC_GEAR_DONE;
    /* A failure must carry a nonzero number: if the engine reports an error with err still 0,
       mcERR_CYC_CONFIG stands in. */
    case MC_MSI_ERROR: *errorId = err ? err : mcERR_CYC_CONFIG; return MC_GEAR_FAILED;
    case MC_MSI_ABORTED: return MC_GEAR_ABORTED;
    default:
      /* Keeps a pending transfer inside its own states so that the block comes back here next
         cycle: a state of 0 or 6 becomes 2, while 4 stays 4 and the transfer goes on from there. */
      if (*l->state < 2 || *l->state > 5) *l->state = 2;
      return MC_GEAR_WAIT;
  }
}

enum McGearStep McGearReadState(const McGearLink* l, uint16_t actStateParID, uint16_t fbId, uint16_t* errorId) {
  int go;
  const uint16_t e = McGearPairCheck(l, MC_GEAR_CHECK_UNCHANGED, &go);
  if (!go) return MC_GEAR_WAIT;
  if (e) {
    *l->busy = 0;
    *errorId = e;
    return MC_GEAR_FAILED;
  }
  uint16_t err = 0;
  /* Saved first because McGearStateRead overwrites *l->state with the engine's value. If the read
     is still pending and that value lies outside 6 to 8, the old state returns: 7 before and 0
     after gives 7 again. */
  const uint8_t before = *l->state;
  switch (McGearStateRead(l, actStateParID, fbId, &err)) {
    case MC_CYC_RESTART: return MC_GEAR_RESTART;
    case MC_CYC_ABORTED: return MC_GEAR_ABORTED;
    case MC_CYC_ERROR: *errorId = err ? err : mcERR_CYC_CONFIG; return MC_GEAR_FAILED;
    case MC_CYC_DONE: return MC_GEAR_DONE;
    default:
      if (*l->state < 6 || *l->state > 8) *l->state = before;
      return MC_GEAR_WAIT;
  }
}

enum McGearStep McGearStartStep(const McGearLink* l, uint16_t fbId, uint16_t errorStopId, uint16_t* errorId) {
  *l->busy = 1;
  int go;
  const uint16_t e = McGearPairCheck(l, MC_GEAR_CHECK_READY, &go);
  if (!go) return MC_GEAR_WAIT;
  if (e) {
    *errorId = e;
    return MC_GEAR_FAILED;
  }
  /* Tested before the record lock is taken, so a restart leaves nothing to release. */
  if (!l->executeLatch && l->execute) return MC_GEAR_RESTART;
  ORV10AXIS_typ* ax = l->slave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!lockMcObj(ax)) return MC_GEAR_WAIT;
  const uint16_t s = o->plcState;
  /* State and ownership are read under one lock, so they belong to the same moment. A matching
     block id is not enough: the ticket and count must also be the last drawn, so a later command
     under the same id counts as foreign. */
  const int mine = o->cmdFbId == fbId && McDrawnLast(o, *l->cmdTicket, *l->cmdCount);
  unlockMcObj(ax);
  /* Error stop goes before ownership: an axis in error stop reports failed even when another block
     commanded it. */
  if (s == mcAXIS_ERRORSTOP) {
    *errorId = errorStopId;
    return MC_GEAR_FAILED;
  }
  return mine ? MC_GEAR_DONE : MC_GEAR_ABORTED;
}
