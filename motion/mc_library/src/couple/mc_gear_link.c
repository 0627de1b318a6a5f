/* The gear blocks' master transfer and automat-state read steps (see mc_gear_link.h). */
#include "mc_gear_link.h"
#include <string.h>
#include "mc_cycinit.h"
#include "mc_master_send.h"

uint16_t McGearMasterTransfer(const McGearLink* l, uint16_t fbId, uint16_t* errorId) {
  MC_MASTER_SEND_REQ r;
  memset(&r, 0, sizeof r);
  r.master = l->master;
  r.slave = l->slave;
  r.masterParID = l->masterParID;
  r.sendIndex = *l->sendIndex;
  r.recvIndex = *l->recvIndex;
  r.state = *l->state;
  r.cmdTicket = *l->cmdTicket;
  r.masterListTicket = *l->masterListTicket;
  r.slaveListTicket = *l->slaveListTicket;
  r.sendLockTicket = *l->sendTicket;
  r.recvLockTicket = *l->recvTicket;
  r.Execute = l->execute;
  r.ExecuteLatch = l->executeLatch;
  r.Busy = *l->busy;
  r.commandCheck = 1;
  const uint16_t res = MasterSendInit(&r, fbId);
  *l->sendIndex = r.sendIndex;
  *l->recvIndex = r.recvIndex;
  *l->state = r.state;
  *l->masterListTicket = r.masterListTicket;
  *l->slaveListTicket = r.slaveListTicket;
  *l->sendTicket = r.sendLockTicket;
  *l->recvTicket = r.recvLockTicket;
  *l->busy = r.Busy;
  *errorId = r.ErrorID;
  return res;
}

uint16_t McGearStateRead(const McGearLink* l, uint16_t actStateParID, uint16_t fbId, uint16_t* errorId) {
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = l->slaveInput;
  r.axis = l->slave;
  r.state = *l->state;
  r.cmdTicket = *l->cmdTicket;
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
