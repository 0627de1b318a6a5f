/* The steps the cam switches share on their output drive (see mc_camswitch_steps.h). */
#include "mc_camswitch_steps.h"
#include <string.h>
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "mc_cycinit.h"
#include "mc_master_send.h"

void McCamSwitchPut(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, i, v, NULL, len, par, 1);
}
void McCamSwitchPut8(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint8_t v) { McCamSwitchPut(ax, i, par, &v, 1); }
void McCamSwitchPut16(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint16_t v) {
  McCamSwitchPut(ax, i, par, &v, 2);
}
void McCamSwitchPut32(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint32_t v) {
  McCamSwitchPut(ax, i, par, &v, 4);
}
void McCamSwitchPutF(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, float v) { McCamSwitchPut(ax, i, par, &v, 4); }

uint16_t McCamSwitchMasterStep(const McCamSwitchLink* l, uint16_t fb, uint16_t* errorId, uint8_t* engineState) {
  MC_MASTER_SEND_REQ r;
  memset(&r, 0, sizeof r);
  r.master = l->master;
  r.slave = l->output;
  r.state = *l->state;
  r.Enable = r.Execute = l->enable;
  r.ExecuteLatch = 1;
  r.Busy = l->busy;
  const McMasterSendWords w = {l->masterChannel, l->recvChannel, l->masterListTicket,
                               l->listTicket,    l->sendTicket,  l->recvTicket};
  const uint16_t res = McMasterSendWith(&r, &w, fb);
  *errorId = r.ErrorID;
  *engineState = r.state;
  return res;
}

uint16_t McCamSwitchCycRead(const McCamSwitchLink* l, ORV10AXIS_typ* axis_input, const uint16_t* par_ids,
                            int16_t* const* img_pos, unsigned n, uint16_t fb, uint16_t* errorId,
                            uint8_t* engineState) {
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = axis_input;
  r.axis = l->output;
  r.state = *l->state;
  r.expectedType = MC_CYC_ANY_TYPE;
  for (unsigned k = 0; k < n && k < MC_CYC_ENTRIES; ++k) {
    r.entry[k].ParID = par_ids[k];
    r.entry[k].size = 1;
    r.entry[k].pImgPos = img_pos[k];
  }
  r.Enable = r.Execute = l->enable;
  r.ExecuteLatch = 1;
  r.Busy = l->busy;
  r.cycTicket = *l->cycTicket;
  r.listTicket = *l->listTicket;
  const uint16_t res = CyclicReadInit(&r, fb);
  *l->cycTicket = r.cycTicket;
  *l->listTicket = r.listTicket;
  *errorId = r.ErrorID;
  *engineState = r.state;
  return res;
}

void McCamSwitchReleaseIn(const McCamSwitchLink* l, uint8_t s) {
  uint16_t e = 0;
  const ORV10AXIS_typ* m = l->master && axisValid(l->master, NULL, &e) ? l->master : NULL;
  const ORV10AXIS_typ* out = l->output && axisValid(l->output, NULL, &e) ? l->output : NULL;
  if (m && (s == 3u || s == 4u)) {
    unlockPositionSend(m, *l->sendTicket);
    if (m != out) unlockMcObjParArray(m, *l->masterListTicket);
  }
  if (out && (s == 4u || s == 5u)) {
    unlockPositionReceive(out, *l->recvTicket);
    unlockMcObjParArray(out, *l->listTicket);
  }
  if (out && s == 7u) unlockMcObjParArray(out, *l->listTicket);
  if (out && (s == 7u || s == 8u)) unlockCyclData(out, *l->cycTicket);
}
