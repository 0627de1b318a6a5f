/* The frame of the cam-coupling blocks (mc_couple_frame.h). */
#include "mc_couple_frame.h"
#include <string.h>
#include "mc_axis_fields.h"
#include "mc_cam_data.h"
#include "mc_cam_lookup.h"
#include "mc_command.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "mc_master_send.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"

/* One number covers an id outside 1 to 20, an empty cam name and a named cam whose data object is
   not found. */
#define ERR_CAM_TABLE 29250u

/* The codes are matched one by one, not as a range: 2050 and 2053 are in the list, so a slave that
   is already coupled may be coupled again, while error stop (1024) and stopping (1280) are not and
   give 0. */
int McCamInAdmissible(uint16_t c) {
  static const uint16_t ok[] = {512, 1536, 1537, 1538, 1792, 1793, 1795, 2050, 2052, 2053};
  for (unsigned i = 0; i < sizeof ok / sizeof ok[0]; ++i)
    if (ok[i] == c) return 1;
  return 0;
}

int McCamEntryCopy(const ORV10AXIS_typ* axis, uint8_t id, MC_CAM_TABLE_ENTRY* entry) {
  if (!lockMcModCam(axis)) return 0;
  /* The id counts from 1 and the table from 0: id 1 reads camTable[0], id 20 camTable[19]. The
     range is not tested here, so the caller must have done it. */
  memcpy(entry, &mc_obj_of(axis)->pMcMod->camTable[id - 1u], sizeof *entry);
  unlockMcModCam(axis);
  return 1;
}

uint16_t getCamMasterSlavePeriod(const ORV10AXIS_typ* axis, uint8_t id, uint32_t* mp, int32_t* sp) {
  if (id == 0 || id > 20) return ERR_CAM_TABLE;
  MC_CAM_TABLE_ENTRY copy;
  /* Working on the copy means the cam-table lock is already free again during the name lookup
     below. */
  if (!McCamEntryCopy(axis, id, &copy)) return MC_CAM_TABLE_BUSY;
  const MC_CAM_TABLE_ENTRY* e = &copy;
  uint32_t m;
  int32_t s;
  /* The first name byte doubles as a marker: with this value the entry holds no name and the
     periods are in the entry itself. */
  if ((uint8_t)e->name[0] == MC_CAM_FROM_MEMORY) {
    m = (uint32_t)e->masterPeriod;
    s = e->slavePeriod;
  } else {
    /* The extra byte ends the string even when the name fills its whole field without a
       terminator. */
    char name[MC_CAM_TABLE_NAME + 1];
    memcpy(name, e->name, MC_CAM_TABLE_NAME);
    name[MC_CAM_TABLE_NAME] = '\0';
    const McCamProfileData* cam = NULL;
    if (!name[0] || getCamProfileDataAddress(name, &cam) != 0 || !cam) return ERR_CAM_TABLE;
    m = cam->masterPeriod;
    s = cam->slavePeriod;
  }
  if (mp) *mp = m;
  if (sp) *sp = s;
  return 0;
}

int McCoupleNewEdge(uint8_t edge_latch, uint8_t execute, const ORV10AXIS_typ* slave, uint8_t* ticket,
                    uint8_t* held) {
  if (edge_latch || !execute) return 0;
  if (held && *held) {
    if (slave && ticket) unlockMcObjParArray(slave, *ticket);
    *held = 0;
  }
  return 1;
}

/* The acquire read keeps data that a block fetches after seeing a flag, such as a read list's
   results, from being read ahead of it. */
static uint8_t flag(const uint8_t* b) { return orv_atomic_acquire_u8(b); }

enum McListOutcome McCoupleListOutcome(const ORV10AXIS_typ* axis) {
  const MC_PAR_LIST_HDR* h = &mc_obj_of(axis)->parList.hdr;
  /* Aborted and rejected are tested before accepted, so a list that shows several flags is never
     taken as a success. */
  if (flag(&h->aborted)) return MC_LIST_ABORTED;
  if (flag(&h->rejected)) return MC_LIST_REJECTED;
  if (flag(&h->accepted)) return MC_LIST_ACCEPTED;
  return MC_LIST_PENDING;
}

int McCoupleListOpen(const ORV10AXIS_typ* axis, uint8_t* ticket) {
  if (!McParListFree(mc_obj_of(axis))) return 0;
  if (!lockMcObjParArray(axis, ticket)) return 0;
  if (!lockMcObj(axis)) {
    unlockMcObjParArray(axis, *ticket);
    return 0;
  }
  return 1;
}

uint16_t McCoupleListHandOver(const ORV10AXIS_typ* axis, uint16_t entries, uint16_t format, uint16_t action,
                              uint16_t fb_id, uint8_t ticket) {
  const uint16_t r = McParListHandOver(axis, entries, 0, MC_LIST_MODE_MOVE, format, action, fb_id);
  /* The MC object lock is still held on both results; only the list lock depends on r. */
  if (r != 0) unlockMcObjParArray(axis, ticket);
  return r;
}

uint16_t McCoupleListSend(const ORV10AXIS_typ* axis, uint16_t entries, uint16_t format, uint16_t action,
                          uint16_t fb_id, uint8_t ticket) {
  const uint16_t r = McCoupleListHandOver(axis, entries, format, action, fb_id, ticket);
  unlockMcObj(axis);
  return r;
}

void McCoupleListDrop(const ORV10AXIS_typ* axis, uint8_t ticket) {
  unlockMcObj(axis);
  unlockMcObjParArray(axis, ticket);
}

void McSelectEntry(const ORV10AXIS_typ* axis, uint16_t* n, uint16_t par_id, uint8_t value, uint16_t* at) {
  *at = *n;
  enterNewParamValueToParListForce(axis, n, &value, NULL, 1, par_id, 1);
}

/* Example: a select entry put at 3 leaves *n at 4. With nothing behind it, 4 equals 3 + 1 and *n
   goes back to 3; with one more entry *n is 5 and the list stays as it is. */
int McSelectDropIfEmpty(uint16_t* n, uint16_t at) {
  if (*n != at + 1u) return 0;
  *n = at;
  return 1;
}

void McCoupleReleaseLists(const ORV10AXIS_typ* slave, uint8_t st, const ORV10AXIS_typ* master, uint8_t mt) {
  if (slave) unlockMcObjParArray(slave, st);
  /* An axis that is both master and slave has one list lock, which the line above has already
     handled. */
  if (master && master != slave) unlockMcObjParArray(master, mt);
}

uint16_t McCoupleMasterTransfer(const McCoupleTransfer* t, uint16_t fb_id, uint16_t* errorId) {
  MC_MASTER_SEND_REQ r;
  /* The request is rebuilt in each call, so progress lives only in the block's words; the zero
     fill also leaves commandCheck off when there is no cmdTicket. */
  memset(&r, 0, sizeof r);
  r.master = t->master;
  r.slave = t->slave;
  r.masterParID = t->masterParID;
  r.state = *t->state;
  if (t->cmdTicket) {
    r.cmdTicket = *t->cmdTicket;
    r.cmdCount = t->cmdCount ? *t->cmdCount : 0u;
    r.commandCheck = 1;
  }
  r.Enable = 1;
  r.Busy = 1;
  r.ExecuteLatch = 1;
  /* Indices and tickets go in as pointers to the block's own words, so only the state and the
     error number need copying back. */
  const McMasterSendWords w = {t->sendIndex, t->recvIndex, t->masterListTicket,
                               t->slaveListTicket, t->sendTicket, t->recvTicket};
  const uint16_t res = McMasterSendWith(&r, &w, fb_id);
  /* Any other state of the engine stays out of the block's state machine; the caller has to act on
     the returned result instead. */
  if (r.state >= 2 && r.state <= 5) *t->state = r.state;
  *errorId = r.ErrorID;
  return res;
}

void McCoupleTransferRelease(const McCoupleTransfer* t) {
  unlockPositionSend(t->master, *t->sendTicket);
  unlockPositionReceive(t->slave, *t->recvTicket);
  McCoupleReleaseLists(t->slave, *t->slaveListTicket, t->master, *t->masterListTicket);
}


int McCoupleTake(const ORV10AXIS_typ* slave, uint16_t fb, uint8_t* cmdTicket, uint32_t* cmdCount) {
  MC_OBJ* o = mc_obj_of(slave);
  if (!lockMcObj(slave)) return -1;
  /* Test and writes share one hold of the record lock, so two blocks using it cannot interleave
     here. */
  if (o->plcState != MC_CODE_STANDSTILL) {
    unlockMcObj(slave);
    return 0;
  }
  o->plcStateNext = MC_CODE_SYNC_CAM;
  mc_set_cmd_fb(o, fb);
  *cmdTicket = McDrawTicket(o, cmdCount);
  unlockMcObj(slave);
  return 1;
}

int McCoupleNetReserve(const ORV10AXIS_typ* ax, uint8_t fb, const McCoupleNetGroup* g, unsigned k, uint8_t* ticket,
                       uint16_t* error) {
  *error = 0;
  if (!McCoupleListOpen(ax, ticket)) return 0;
  if (!lockMcModVlx(ax)) {
    McCoupleListDrop(ax, *ticket);
    return 0;
  }
  uint16_t e = 0;
  /* The loop ends at the first group that fails, so the error reported is that group's and later
     groups are not tried. */
  for (unsigned i = 0; i < k && !e; ++i) e = VlxFindAlloc(NULL, ax, fb, g[i].vlxType, g[i].count, g[i].slot);
  if (e) {
    unlockMcModVlx(ax);
    McCoupleListDrop(ax, *ticket);
    *error = e;
    return 0;
  }
  return 1;
}

void McCoupleNetCreated(const ORV10AXIS_typ* ax, uint8_t fb, const McCoupleNetGroup* g, unsigned k) {
  if (!lockMcModVlx(ax)) return;
  for (unsigned i = 0; i < k; ++i) {
    MC_VLX_STACK* st = NULL;
    if (SelectVlxResource(ax, g[i].vlxType, &st) || !st) continue;
    for (unsigned j = 0; j < g[i].count; ++j) {
      /* Example: first slot 4 with count 3 marks slots 4, 5 and 6. */
      const unsigned s = *g[i].slot + j;
      /* Resource id and axis are compared again because the slot must still belong to this block
         on this axis; a slot held by another is left unmarked. */
      if (s < MC_VLX_SLOTS && st->resId[s] == fb && st->axis[s] == (const void*)ax) st->created[s] = 1;
    }
  }
  unlockMcModVlx(ax);
}

uint16_t McCoupleCyclicReads(const McCoupleReads* q, uint16_t fb, uint16_t* errorId) {
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = q->axisInput;
  r.axis = q->slave;
  r.state = *q->state;
  r.cycTicket = *q->cycTicket;
  r.listTicket = *q->listTicket;
  r.cmdTicket = q->cmdTicket;
  r.cmdCount = q->cmdCount;
  r.Enable = q->enable;
  r.ExecuteLatch = 1;
  r.Busy = 1;
  /* The count must not exceed 3, the size of read[]; it is not tested here. */
  for (unsigned i = 0; i < q->count; ++i) {
    r.entry[i].ParID = q->read[i].parId;
    r.entry[i].size = q->read[i].size;
    r.entry[i].pImgPos = (int16_t*)(void*)q->read[i].offset;
    r.entry[i].pArea = q->read[i].area;
  }
  const uint16_t res = CyclicReadInit(&r, fb);
  *q->cycTicket = r.cycTicket;
  *q->listTicket = r.listTicket;
  if (r.state >= 6 && r.state <= 8) *q->state = r.state;
  *errorId = r.ErrorID;
  return res;
}

float McCoupleDecelLimit(const ORV10AXIS_typ* axis) {
  const unsigned g = mc_real_axis(axis) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
  /* Within the chosen group the deceleration lies at offset 12, behind the acceleration at 8 that
     the compensation check block reads. */
  return mc_f32(axis, g + 12u);
}

void McCoupleHaltEntry(const ORV10AXIS_typ* axis, uint16_t* n, uint16_t halt_parid, float decel) {
  /* Five bytes: 0 to 3 take the float's bit pattern unchanged, byte 4 stays zero. */
  uint8_t v[5] = {0};
  memcpy(v, &decel, 4);
  enterNewParamValueToParListForce(axis, n, v, NULL, 5, halt_parid, 1);
}
