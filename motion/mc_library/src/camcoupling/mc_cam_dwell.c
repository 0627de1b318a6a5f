/* The cam dwell coupling MC_KV_CamDwell (FB 64) and the frame it shares with the
 * automatic dwell coupling (mc_cam_dwell.h). The frame: start checks, the reservation of
 * the slave, the master-position transfer, the cyclic read of the automat's actual state,
 * the dwell network on the slave's drive, the automat configuration (states 0 to 4) and
 * its start, the coupled step with Update, Start and Stop edges, the request list, the
 * online update under the automat's online-change lock, the stop sequence (halt, then
 * standstill) and the error step. The cam dwell's own parts: its conversions (cam number,
 * factors, the stop position), its thirteen network instances, its cam states.
 *
 * Steps: 0 idle, 1 reserve, 2-5 master transfer, 6-8 cyclic reads, 9/10 network,
 * 11/16 automat list, 12 coupled, 20 online update, 13/14 request, 15 aborted,
 * 211-213 stop, 255 error. */
#include "mc_cam_dwell.h"
#include <string.h>
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_coupling.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "mc_tables.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_cam_dwell.h"
#include "orv10/mc/mc_errors.h"

#define ERR_AXIS     29200u
#define ERR_MOVE     29207u
#define ERR_INPUT    29217u
#define ERR_DRIVE    29226u
#define ERR_SYNC     29229u
#define ERR_COUPLING 29255u
#define ERR_NETWORK  29265u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  McDwellCore* c;
  const McDwellOps* ops;
  uint16_t event;
} Ctx;

/* ---- helpers for the blocks' lists ---- */
MC_OBJ* McDwellSlaveObj(const McDwellCore* c) { return mc_obj_of(c->SlaveAxis); }
static MC_OBJ* mobj(const McDwellCore* c) { return mc_obj_of(c->MasterAxis); }
uint16_t McDwellAut(const McDwellCore* c, unsigned slot) { return McAutParId(McDwellSlaveObj(c), slot); }
uint16_t McDwellNet(const McDwellCore* c, enum McDwellGroup g, unsigned k, unsigned p) {
  return McDwellPar(g, c->Slot[g], k, p);
}
void McDwellDirect(const McDwellCore* c, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(c->SlaveAxis, n, &v, NULL, len, par_id, 1);
}
void McDwellDirectF(const McDwellCore* c, uint16_t* n, uint16_t par_id, float v) {
  enterNewParamValueToParListForce(c->SlaveAxis, n, &v, NULL, 4, par_id, 1);
}
void McDwellChanged(const McDwellCore* c, uint16_t* n, uint16_t par_id, const void* v, void* shadow, uint8_t len) {
  enterNewParamValueToParList(c->SlaveAxis, n, v, shadow, len, par_id);
}
float McDwellMasterFactorF(const McDwellCore* c) {
  return c->MasterParIDUsed || c->MasterParID ? 1.0f : (float)mobj(c)->factor;
}
static float master_half(const McDwellCore* c) {
  return c->MasterParIDUsed || c->MasterParID ? 0.5f : mobj(c)->halfInvFactor;
}
uint16_t McDwellMasterDrv(const McDwellCore* c, float x, int signed_round, int32_t* out) {
  const float h = master_half(c);
  const float v = (signed_round && x < 0.0f ? x - h : x + h) * McDwellMasterFactorF(c);
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return ERR_INPUT;  /* NaN too */
  *out = (int32_t)v;
  return 0;
}
uint16_t McDwellSlaveDrv(const McDwellCore* c, float x, int32_t* out) {
  return McAutRuleM(McDwellSlaveObj(c), x, out);
}

int McDwellCreated(const McDwellCore* c, const McDwellOps* ops, enum McDwellGroup g, unsigned k) {
  MC_VLX_STACK* st = NULL;
  const unsigned s = c->Slot[g] + k;
  (void)ops;
  if (SelectVlxResource(c->SlaveAxis, McDwellGroupResType(g), &st) || !st || s >= MC_VLX_SLOTS) return 0;
  return st->created[s] != 0;
}

void McDwellStateBegin(McDwellCore* c, uint16_t* n, unsigned s, uint16_t* at) {
  McSelectEntry(c->SlaveAxis, n, McDwellAut(c, MC_SLOT_AUT_STATE_INDEX), (uint8_t)s, at);
}
void McDwellStateEnd(uint16_t* n, uint16_t at) { McSelectDropIfEmpty(n, at); }

void McDwellEventEntries(McDwellCore* c, uint16_t* n, unsigned s, unsigned e, const McDwellEvent* ev, int next_only) {
  AutParEvent* sh = &McDwellSlaveObj(c)->automat.state[s].s.event[e];
  uint16_t at = 0;
  const int select = !(s == 0 && e == 0);  /* event 0 of state 0: the selection the reset left */
  if (select) McSelectEntry(c->SlaveAxis, n, McDwellAut(c, MC_SLOT_AUT_EVENT_INDEX), (uint8_t)e, &at);
  if (!next_only) {
    McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_EVENT_TYPE), &ev->type, &sh->type, 1);
    McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_EVENT_ATTR), &ev->attr, &sh->attribute, 1);
    const uint32_t action = ev->action;
    McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_EVENT_ACTION), &action, &sh->action, 4);
  }
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_NEXT_STATE), &ev->next, &sh->nextState, 1);
  if (select) McSelectDropIfEmpty(n, at);
}

void McDwellState0(McDwellCore* c, uint16_t* n) {
  McDwellEvent ev[4];
  const unsigned k = McDwellEvents(0, c->DwellDrv, ev);
  uint16_t at;
  McDwellStateBegin(c, n, 0, &at);
  for (unsigned e = 0; e < k; ++e) McDwellEventEntries(c, n, 0, e, &ev[e], 0);
  McDwellStateEnd(n, at);
}

static float speed_entry(const McDwellCore* c) {
  const int axis = c->MasterParIDUsed == 0;
  return McDwellMasterSpeedEntry(c->MasterVelocityDrv, axis, axis ? mc_live_f32(c->MasterAxis, NC_AX_SPEED) : 0.0f);
}

uint16_t McDwellCommon(McDwellCore* c, uint16_t* n) {
  MC_OBJ* o = McDwellSlaveObj(c);
  AutParImage* img = &o->automat;
  const uint16_t mp = McAutMasterParId(c->MasterAxis, c->SlaveAxis, c->MasterParIDUsed, c->MasterSourceIndex);
  const MC_OBJ* mo = c->MasterParIDUsed ? NULL : mobj(c);
  const int32_t period = mo ? mo->period : 0;
  int32_t s = 0, iv = 1;
  const uint16_t e = McDwellStartPosition(c->CamStartDrv, c->EntryMasterDrv, period, mo ? mo->periodBase : 0,
                                          mc_live_position(c->MasterAxis), &s, &iv);
  if (e) return e;
  enterNewParamValueToParListForce(c->SlaveAxis, n, &mp, &img->c.masterParId, 2, McDwellAut(c, MC_SLOT_AUT_MASTER),
                                   c->SlaveAxis->if_kind == 0);
  mc_coupling_master(o)->posParId = mp;
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_START_POS), &s, &img->c.startPosition, 4);
  const uint8_t mode = 1;
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_START_MODE), &mode, &img->c.startMode, 1);
  const uint32_t uiv = (uint32_t)iv;
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_START_INTERVAL), &uiv, &img->c.startInterval, 4);
  const float v = speed_entry(c);
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_MAX_MASTER_SPEED), &v, &img->c.maxMasterSpeed, 4);
  return 0;
}

/* ---- frame ---- */
/* The locks that step `s` holds between calls, given back by the block's tickets: the
 * slave's list while a list travels (10, 14, 16, 212; 7, the cyclic read's, with its
 * cyclic-data lock, which 8 holds alone), the master transfer's by its state (2 to 5).
 * Every other step holds none, and its stored tickets are not the block's (given back,
 * or never taken): a release by a stale 8-bit ticket frees another block's lock once
 * the counter has gone round to it. A step that gives a lock back before it fails has
 * given it back in the same call, so no other taker can hold that ticket. */
static void release_held(McDwellCore* c, uint8_t s) {
  uint16_t e;
  ORV10AXIS_typ* sl = c->SlaveAxis && axisValid(c->SlaveAxis, c->SlaveAxis, &e) ? c->SlaveAxis : NULL;
  ORV10AXIS_typ* m = c->MasterAxis && axisValid(c->MasterAxis, c->MasterAxis, &e) ? c->MasterAxis : NULL;
  if (sl && (s == 10 || s == 14 || s == 16 || s == 212 || s == 7)) unlockMcObjParArray(sl, c->SlaveListTicket);
  if (sl && (s == 7 || s == 8)) unlockCyclData(sl, c->CyclicTicket);
  McCoupleTransferReleaseIn(s, m, c->MasterListTicket, c->PosSendTicket, sl, c->SlaveListTicket, c->PosReceiveTicket);
}

static int fail(Ctx* x, uint16_t number) {
  if (x->c->Step != MC_STATE_ERROR) release_held(x->c, x->c->Step);
  x->c->ErrorNumber = number;
  x->c->Step = MC_STATE_ERROR;
  x->event = MC_EVENT_ERROR;
  return END;
}
static int aborted(Ctx* x) {
  x->c->WorkAborted = 1;
  x->c->Step = 15;
  x->event = MC_EVENT_ABORTED;
  return END;
}
static int to_stop(McDwellCore* c, uint16_t number) {
  if (!c->PendingError) c->PendingError = number;
  c->Step = 211;
  return CONT;
}
static uint16_t code(const McDwellCore* c) { return McDwellSlaveObj(c)->plcState; }
static int taken_away(const McDwellCore* c, uint16_t fb) {
  const MC_OBJ* o = McDwellSlaveObj(c);
  return o->cmdFbId != fb || o->ticketCounter != c->CommandTicket;
}

/* The pair check: 0 passed, 1 the call ends (not ready, or the error handled). */
static int pair_check(Ctx* x, uint32_t flags, int coupled) {
  McDwellCore* c = x->c;
  CheckFunctMultiData d;
  memset(&d, 0, sizeof d);
  d.Slave = c->SlaveAxis;
  d.LastSlave = c->Slave;
  d.Master = c->MasterAxis;
  d.LastMaster = c->MasterParID && !c->Master ? c->SlaveAxis : c->Master;
  d.MasterParID = c->MasterParIDUsed;
  d.LastMasterParID = c->MasterParID;
  d.Flags = flags;
  d.Channel = c->TransferChannel;
  if (!CheckFunctMulti(&d)) return 1;
  if (d.ErrorID == 0) return 0;
  if (coupled) {
    to_stop(c, d.ErrorID);
    return 2;
  }
  fail(x, d.ErrorID);
  return 1;
}

static void clear_all(McDwellCore* c) {
  c->WorkBusy = c->WorkActive = c->WorkAborted = c->WorkError = 0;
  c->ErrorNumber = c->PendingError = 0;
  c->UpdateLatch = c->StartLatch = c->StopLatch = c->StartSent = c->StopSent = 0;
  c->CyclicValid = 0;
  c->WorkInSync = c->WorkInCam = c->WorkInDwell = 0;
}

static void write_master_speed(McDwellCore* c) {
  MC_OBJ* o = McDwellSlaveObj(c);
  McCouplingMaster* m = mc_coupling_master(o);
  if (c->MasterParID) {
    m->velocity = c->MasterVelocityDrv < 0.5f ? 0.5f : c->MasterVelocityDrv;
    m->parId = c->MasterParID;
  } else {
    m->velocity = c->MasterVelocityDrv;
    m->parId = 0;
  }
}

/* The maximum master speed in drive units, taken only when it is finite (a NaN would take
 * the meaning of a small value, the master's own speed): 0, or 29217 with nothing taken. */
static uint16_t take_velocity(McDwellCore* c) {
  const float v = c->MasterParID ? c->MaxMasterVelocity : c->MaxMasterVelocity * McDwellMasterFactorF(c);
  if (!McFinite(v)) return ERR_INPUT;
  c->MasterVelocityDrv = v;
  return 0;
}

/* step 0 */
static int idle(Ctx* x) {
  McDwellCore* c = x->c;
  clear_all(c);
  if (!c->Enable) return END;
  uint16_t e = 0;
  if (!axisValid(c->Slave, c->SlaveAxis, &e)) return fail(x, e);
  c->SlaveAxis = c->Slave;
  if (!c->MasterParID) {
    if (!axisValid(c->Master, c->MasterAxis, &e)) return fail(x, e);
    c->MasterAxis = c->Master;
  } else if (!c->Master) {
    c->MasterAxis = c->Slave;
  } else {
    if (!axisValid(c->Master, c->MasterAxis, &e)) return fail(x, ERR_AXIS);
    c->MasterAxis = c->Master;
  }
  c->MasterParIDUsed = 0;
  if (take_velocity(c)) return fail(x, ERR_INPUT);
  e = x->ops->convert(c, MC_DWELL_START_EARLY);
  if (e) return fail(x, e);
  if (!axesLinkable(c->MasterAxis, c->SlaveAxis)) return fail(x, ERR_AXIS);
  e = x->ops->convert(c, MC_DWELL_START);
  if (e) return fail(x, e);
  if (lockMcObj(c->SlaveAxis)) {
    write_master_speed(c);
    unlockMcObj(c->SlaveAxis);
  } else {
    return END;  /* the record is busy: the start is taken again next call */
  }
  c->StartParIDUsed = c->StartParID;
  c->StopParIDUsed = c->StopParID;
  if (code(c) == MC_CODE_SYNC_CAM) {
    c->WorkBusy = 0;
    return fail(x, ERR_MOVE);
  }
  c->MasterParIDUsed = c->MasterParID;
  c->Step = 1;
  return CONT;
}

/* step 1 */
static int reserve(Ctx* x) {
  McDwellCore* c = x->c;
  c->WorkBusy = 1;
  const int taken = McCoupleTake(c->SlaveAxis, x->ops->fb, &c->CommandTicket, NULL);
  if (taken < 0) return END;
  if (!taken) {
    c->WorkBusy = 0;
    return fail(x, ERR_MOVE);
  }
  c->Step = 2;
  return CONT;
}

/* steps 2-5 */
static int transfer(Ctx* x) {
  McDwellCore* c = x->c;
  c->WorkBusy = 1;
  if (pair_check(x, MC_CHECK_INIT, 0)) return END;
  const McCoupleTransfer t = {c->MasterAxis,      c->SlaveAxis, c->MasterParIDUsed,   &c->TransferChannel,
                              &c->MasterSourceIndex, &c->Step,   &c->MasterListTicket, &c->SlaveListTicket,
                              &c->PosSendTicket,   &c->PosReceiveTicket, &c->CommandTicket, NULL};
  uint16_t err = 0;
  switch (McCoupleMasterTransfer(&t, x->ops->fb, &err)) {
    case MC_MSI_DONE:
    case MC_MSI_SAME_CHANNEL: c->Step = 6; return CONT;
    case MC_MSI_ABORTED: return aborted(x);
    case MC_MSI_ERROR: return fail(x, err ? err : ERR_INPUT);
    default: return END;
  }
}

/* steps 6-8 */
static int cyclic(Ctx* x) {
  McDwellCore* c = x->c;
  if (pair_check(x, MC_CHECK_UNCHANGED, 0)) return END;
  const McCoupleReads q = {c->Slave, c->SlaveAxis, &c->Step, &c->CyclicTicket, &c->SlaveListTicket, c->CommandTicket,
                           c->Enable, x->ops->reads_cam_type ? 2u : 1u,
                           {{McDwellAut(c, MC_SLOT_AUT_ACTUAL_STATE), 1, &c->StateIndexOffset, &c->StateIndexInfo},
                            {McDwellAut(c, MC_SLOT_AUT_CAM_TYPE), 1, &c->CamTypeOffset, &c->CamTypeInfo}},
                           0};
  uint16_t err = 0;
  switch (McCoupleCyclicReads(&q, x->ops->fb, &err)) {
    case MC_CYC_DONE:
      c->CyclicValid = 1;
      c->Step = 9;
      return CONT;
    case MC_CYC_ENABLE_LOW: c->Step = 0; return CONT;
    case MC_CYC_ABORTED: return aborted(x);
    case MC_CYC_ERROR: return fail(x, err ? err : ERR_INPUT);
    default: return END;
  }
}

/* The checks of steps 9, 11 and 20 before a list: 0 go on, else the step's result + 1. */
static int before_list(Ctx* x, int* r) {
  McDwellCore* c = x->c;
  if (code(c) == MC_CODE_ERRORSTOP) {
    c->WorkBusy = 0;
    *r = fail(x, ERR_SYNC);
    return 1;
  }
  if (taken_away(c, x->ops->fb)) {
    *r = aborted(x);
    return 1;
  }
  return 0;
}

/* The opening of steps 9 and 11: the ready axes checked, Enable low back to step 0, the
 * checks before a list; 1 with the step's result in *r, 0 go on. */
static int list_step_ends(Ctx* x, int* r) {
  if (pair_check(x, MC_CHECK_READY, 0)) {
    *r = END;
    return 1;
  }
  if (!x->c->Enable) {
    x->c->Step = 0;
    *r = CONT;
    return 1;
  }
  return before_list(x, r);
}

/* The block's instance groups, in the order of reservation. */
static unsigned net_groups(McDwellCore* c, const McDwellOps* ops, McCoupleNetGroup* g) {
  for (unsigned i = 0; i < ops->n_groups; ++i) {
    const enum McDwellGroup k = ops->groups[i];
    g[i] = (McCoupleNetGroup){McDwellGroupResType(k), ops->group_size[k], &c->Slot[k]};
  }
  return ops->n_groups;
}

/* step 9 */
static int network(Ctx* x) {
  McDwellCore* c = x->c;
  const McDwellOps* ops = x->ops;
  int r;
  if (list_step_ends(x, &r)) return r;
  ORV10AXIS_typ* ax = c->SlaveAxis;
  McCoupleNetGroup g[MC_COUPLE_NET_GROUPS];
  uint16_t e = 0;
  if (!McCoupleNetReserve(ax, (uint8_t)ops->fb, g, net_groups(c, ops, g), &c->SlaveListTicket, &e))
    return e ? fail(x, e) : END;
  uint16_t n = 0;
  ops->network(c, &n);
  unlockMcModVlx(ax);
  if (n == 0) {
    McCoupleListDrop(ax, c->SlaveListTicket);
    c->Step = 11;
    return CONT;
  }
  if (McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, ops->fb, c->SlaveListTicket) == 0) {
    mc_coupling_master(McDwellSlaveObj(c))->axis = c->MasterAxis;
    McDwellSlaveObj(c)->plcStateNext = MC_CODE_SYNC_CAM;
    c->Step = 10;
  }
  unlockMcObj(ax);
  return END;
}

static void mark_created(McDwellCore* c, const McDwellOps* ops) {
  McCoupleNetGroup g[MC_COUPLE_NET_GROUPS];
  McCoupleNetCreated(c->SlaveAxis, (uint8_t)ops->fb, g, net_groups(c, ops, g));
}

/* step 10 */
static int network_outcome(Ctx* x) {
  McDwellCore* c = x->c;
  if (pair_check(x, MC_CHECK_UNCHANGED, 0)) return END;
  const enum McListOutcome out = McCoupleListOutcome(c->SlaveAxis);
  if (out == MC_LIST_PENDING) return END;
  if (out == MC_LIST_ACCEPTED) mark_created(c, x->ops);
  unlockMcObjParArray(c->SlaveAxis, c->SlaveListTicket);
  if (out == MC_LIST_ABORTED) return aborted(x);
  if (out == MC_LIST_REJECTED) {
    MC_OBJ* o = McDwellSlaveObj(c);
    if (lockMcObj(c->SlaveAxis)) {
      o->activeFbId = 0;
      if (o->plcState == MC_CODE_SYNC_CAM) o->plcState = MC_CODE_STANDSTILL;
      o->cmdVelocityUnits = 0.0f;
      unlockMcObj(c->SlaveAxis);
    }
    return fail(x, ERR_INPUT);
  }
  c->Step = 11;
  return CONT;
}

/* step 11 */
static int automat(Ctx* x) {
  McDwellCore* c = x->c;
  const McDwellOps* ops = x->ops;
  int r;
  if (list_step_ends(x, &r)) return r;
  ORV10AXIS_typ* ax = c->SlaveAxis;
  MC_OBJ* o = McDwellSlaveObj(c);
  if (!McCoupleListOpen(ax, &c->SlaveListTicket)) return END;
  uint16_t n = 0;
  if (ResetPhaseAndOffsetShift(ax, &n) != 0) {
    McCoupleListDrop(ax, c->SlaveListTicket);
    return END;
  }
  if (o->automatFbId == ops->fb) {
    if (mc_real_axis(ax)) McDwellDirect(c, &n, McDwellAut(c, MC_SLOT_AUT_COMMAND), 261, 2);
  } else {
    const unsigned g = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
    if (o->pAutDefault) mc_aut_shadow_reset(&o->automat, o->pAutDefault, 5, mc_f32(ax, g), mc_f32(ax, g + 8u));
    /* the drive's reset leaves every event leading to its end state: the events that
     * lead to state 0 (the exit's end, the waits of state 0) must be entered, so the
     * shadow says the end state too */
    for (unsigned st = 0; st < 5; ++st)
      for (unsigned e = 0; e < 5; ++e) o->automat.state[st].s.event[e].nextState = 255;
    static const uint8_t resets[6] = {255, 0, 1, 2, 3, 4};
    for (unsigned i = 0; i < 6; ++i) McDwellDirect(c, &n, McDwellAut(c, MC_SLOT_AUT_RESET_PARAMS), resets[i], 1);
    McDwellDirect(c, &n, McDwellAut(c, MC_SLOT_AUT_FUNCTION_MODE), 2, 4);
  }
  const uint16_t e = McDwellCommon(c, &n);
  if (e) {
    McCoupleListDrop(ax, c->SlaveListTicket);
    return fail(x, e);
  }
  ops->states(c, &n, 0);
  McDwellDirect(c, &n, McDwellAut(c, MC_SLOT_AUT_COMMAND), 260, 2);
  const uint16_t h = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, ops->fb, c->SlaveListTicket);
  if (h == 0) {
    mc_coupling_master(o)->axis = c->MasterAxis;
    o->plcStateNext = MC_CODE_SYNC_CAM;
    o->automatFbId = ops->fb;
    c->Step = 16;
  }
  unlockMcObj(ax);
  if (h == mcERR_PAR_LIST_OVERFLOW) return fail(x, h);  /* never fits on a retry */
  return END;
}

/* The slave taken over as coupled by this block (steps 16 and 20). */
static int take_over(Ctx* x) {
  McDwellCore* c = x->c;
  MC_OBJ* o = McDwellSlaveObj(c);
  if (!lockMcObj(c->SlaveAxis)) return END;
  const uint16_t k = o->plcState;
  if (k == MC_CODE_ERRORSTOP) {
    unlockMcObj(c->SlaveAxis);
    return fail(x, ERR_DRIVE);
  }
  if (k != MC_CODE_STOPPING) {
    c->WorkActive = 1;
    o->activeTicket = c->CommandTicket;
    /* the block keeps no command count (its instance size is fixed): 0, which no count
     * drawn takes, so no block that keeps one takes this ownership for its own */
    o->activeCount = 0;
    o->plcState = MC_CODE_SYNC_CAM;
    o->activeFbId = x->ops->fb;
    c->DwellAtStart = c->DwellDrv;
    c->UpdateDone = c->UpdateLatch;
  }
  unlockMcObj(c->SlaveAxis);
  c->Step = 12;
  return END;
}

/* step 16 */
static int automat_outcome(Ctx* x) {
  McDwellCore* c = x->c;
  const int pc = pair_check(x, MC_CHECK_CHANNEL, 1);
  if (pc == 1) return END;
  if (pc) {
    unlockMcObjParArray(c->SlaveAxis, c->SlaveListTicket);
    return CONT;
  }
  if (c->UpdateLatch) c->WorkActive = 1;
  const enum McListOutcome out = McCoupleListOutcome(c->SlaveAxis);
  if (out == MC_LIST_PENDING) return END;
  unlockMcObjParArray(c->SlaveAxis, c->SlaveListTicket);
  if (out == MC_LIST_ABORTED) return aborted(x);
  if (out == MC_LIST_REJECTED) return to_stop(c, ERR_INPUT);
  return take_over(x);
}

/* step 12 */
static int coupled(Ctx* x) {
  McDwellCore* c = x->c;
  const uint16_t fb = x->ops->fb;
  const int pc = pair_check(x, MC_CHECK_CHANNEL, 1);
  if (pc == 1) return END;
  if (pc) return CONT;
  if (!c->Enable) {
    c->UpdateDone = c->UpdateLatch = c->WorkActive = c->WorkInSync = 0;
    c->Step = 211;
    return CONT;
  }
  MC_OBJ* o = McDwellSlaveObj(c);
  if (lockMcObj(c->SlaveAxis)) {
    const int other = o->activeFbId != fb || o->activeTicket != c->CommandTicket;
    const int estop = o->plcState == MC_CODE_ERRORSTOP;
    if (estop && !other) o->activeFbId = 0;
    unlockMcObj(c->SlaveAxis);
    if (other) return aborted(x);
    if (estop) return fail(x, ERR_SYNC);
    c->WorkActive = 1;
  }
  if (c->Update && !c->UpdateLatch) {
    if (take_velocity(c)) {
      c->UpdateLatch = 1;
      c->PendingError = ERR_INPUT;
      c->Step = 211;
      return END;
    }
    if (lockMcObj(c->SlaveAxis)) {
      write_master_speed(c);
      unlockMcObj(c->SlaveAxis);
    }
    c->UpdateLatch = 1;
    c->StartParIDUsed = c->StartParID;
    c->StopParIDUsed = c->StopParID;
    const uint16_t e = x->ops->convert(c, MC_DWELL_UPDATE);
    if (e) {
      c->PendingError = e;
      c->Step = 211;
      return END;
    }
    c->Step = 20;
  }
  if (c->Start && !c->StartLatch) {
    c->StartLatch = 1;
    c->StartSent = 0;
    c->Step = 13;
  }
  if (c->Stop && !c->StopLatch) {
    c->StopLatch = 1;
    c->StopSent = 0;
    c->Step = 13;
  }
  if (!c->Start) c->StartLatch = 0;
  if (!c->Stop) c->StopLatch = 0;
  if (!c->Update) c->UpdateLatch = c->UpdateDone = 0;
  return c->Step == 12 ? END : CONT;
}

/* step 20 */
static int online_update(Ctx* x) {
  McDwellCore* c = x->c;
  const McDwellOps* ops = x->ops;
  const int pc = pair_check(x, MC_CHECK_READY | MC_CHECK_CHANNEL, 1);
  if (pc == 1) return END;
  if (pc) return CONT;
  int r;
  if (before_list(x, &r)) return r;
  ORV10AXIS_typ* ax = c->SlaveAxis;
  MC_OBJ* o = McDwellSlaveObj(c);
  if (!McCoupleListOpen(ax, &c->SlaveListTicket)) return END;
  uint16_t n = 0;
  McDwellDirect(c, &n, McDwellAut(c, MC_SLOT_AUT_LOCK), c->DwellAtStart > 0 ? 2u : 1u, 1);
  const float v = speed_entry(c);
  McDwellChanged(c, &n, McDwellAut(c, MC_SLOT_AUT_MAX_MASTER_SPEED), &v, &o->automat.c.maxMasterSpeed, 4);
  ops->states(c, &n, 1);
  if (n > 1) McDwellDirect(c, &n, McDwellAut(c, MC_SLOT_AUT_LOCK), 0, 1);
  else n = 0;
  if (ops->update_tail) ops->update_tail(c, &n);
  if (n == 0) {
    McCoupleListDrop(ax, c->SlaveListTicket);
    return take_over(x);
  }
  const uint16_t h = McCoupleListHandOver(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE_VLX, ops->fb, c->SlaveListTicket);
  if (h == 0) {
    mc_coupling_master(o)->axis = c->MasterAxis;
    c->Step = 16;
  }
  unlockMcObj(ax);
  if (h == mcERR_PAR_LIST_OVERFLOW) return to_stop(c, h);  /* the coupling runs: stopped first */
  return END;
}

/* step 13 */
static int request(Ctx* x) {
  McDwellCore* c = x->c;
  c->WorkActive = c->WorkBusy = 1;
  if (code(c) == MC_CODE_ERRORSTOP) return fail(x, ERR_SYNC);
  ORV10AXIS_typ* ax = c->SlaveAxis;
  if (!McCoupleListOpen(ax, &c->SlaveListTicket)) return END;
  if (code(c) != MC_CODE_SYNC_CAM) {
    McCoupleListDrop(ax, c->SlaveListTicket);
    return fail(x, ERR_COUPLING);
  }
  uint16_t n = 0;
  const int start = c->StartLatch && !c->StartSent, stop = c->StopLatch && !c->StopSent;
  if (start) McDwellDirect(c, &n, McDwellNet(c, MC_DWG_VAR, 0, 8), 1, 2);
  if (stop) McDwellDirect(c, &n, McDwellNet(c, MC_DWG_VAR, 0, 0), 1, 4);
  if (n == 0) {
    McCoupleListDrop(ax, c->SlaveListTicket);
    c->Step = 12;
    return END;
  }
  if (McCoupleListHandOver(ax, n, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, x->ops->fb, c->SlaveListTicket) == 0) {
    if (start) c->StartSent = 1;
    if (stop) c->StopSent = 1;
    c->Step = 14;
  }
  unlockMcObj(ax);
  return END;
}

/* step 14 */
static int request_outcome(Ctx* x) {
  McDwellCore* c = x->c;
  const int pc = pair_check(x, MC_CHECK_CHANNEL, 1);
  if (pc == 1) return END;
  if (pc) {
    unlockMcObjParArray(c->SlaveAxis, c->SlaveListTicket);
    return CONT;
  }
  const enum McListOutcome out = McCoupleListOutcome(c->SlaveAxis);
  if (out == MC_LIST_PENDING) return END;
  unlockMcObjParArray(c->SlaveAxis, c->SlaveListTicket);
  if (out == MC_LIST_ABORTED) return aborted(x);
  if (out == MC_LIST_REJECTED) return to_stop(c, ERR_INPUT);
  c->WorkActive = 1;
  c->Step = 12;
  return END;
}

/* step 15 */
static int stopped_aborted(Ctx* x) {
  McDwellCore* c = x->c;
  c->WorkActive = c->WorkBusy = c->WorkInSync = 0;
  if (c->Enable) return END;
  c->WorkAborted = c->WorkError = 0;
  c->ErrorNumber = 0;
  c->Step = 0;
  return CONT;
}

static int after_stop(McDwellCore* c) {
  c->Step = c->PendingError ? MC_STATE_ERROR : 0;
  return CONT;
}

/* step 211 */
static int stop(Ctx* x) {
  McDwellCore* c = x->c;
  c->WorkActive = 0;
  if (code(c) != MC_CODE_SYNC_CAM) return after_stop(c);
  c->WorkBusy = 1;
  ORV10AXIS_typ* ax = c->SlaveAxis;
  if (!McCoupleListOpen(ax, &c->SlaveListTicket)) return END;
  uint16_t n = 0;
  McCoupleHaltEntry(ax, &n, McDwellAut(c, MC_SLOT_HALT), McCoupleDecelLimit(ax));
  McDwellDirect(c, &n, McDwellNet(c, MC_DWG_VAR, 0, 8), 0, 2);
  McDwellDirect(c, &n, McDwellNet(c, MC_DWG_VAR, 0, 0), 0, 4);
  if (McCoupleListHandOver(ax, n, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, x->ops->fb, c->SlaveListTicket) == 0)
    c->Step = 212;
  unlockMcObj(ax);
  return END;
}

/* step 212 */
static int stop_outcome(Ctx* x) {
  McDwellCore* c = x->c;
  c->WorkBusy = 1;
  const enum McListOutcome out = McCoupleListOutcome(c->SlaveAxis);
  if (out == MC_LIST_PENDING) return END;
  unlockMcObjParArray(c->SlaveAxis, c->SlaveListTicket);
  if (out == MC_LIST_ABORTED) {
    if (c->PendingError) {
      c->Step = MC_STATE_ERROR;
      return CONT;
    }
    c->WorkAborted = 1;
    x->event = MC_EVENT_ABORTED;
    c->Step = 0;
    return END;
  }
  if (out == MC_LIST_REJECTED && !c->PendingError) c->PendingError = ERR_DRIVE;
  c->Step = 213;
  return END;
}

/* step 213 */
static int standstill(Ctx* x) {
  McDwellCore* c = x->c;
  MC_OBJ* o = McDwellSlaveObj(c);
  c->WorkBusy = 1;
  if (mc_live_u16(c->SlaveAxis, NC_AX_DRIVE_CMD) != 0) {
    if (o->activeTicket == c->CommandTicket) return END;
    c->WorkBusy = 0;
    return after_stop(c);
  }
  if (!lockMcObj(c->SlaveAxis)) return END;
  if (o->plcState == MC_CODE_SYNC_CAM) {
    o->plcState = MC_CODE_STANDSTILL;
    o->activeFbId = 0;
  }
  unlockMcObj(c->SlaveAxis);
  c->WorkBusy = 0;
  return after_stop(c);
}

/* step 255 */
static int error_step(Ctx* x) {
  McDwellCore* c = x->c;
  c->WorkActive = c->WorkBusy = c->WorkAborted = c->WorkInSync = 0;
  c->WorkError = 1;
  if (!c->ErrorNumber) c->ErrorNumber = c->PendingError;
  if (c->Enable) return END;
  c->ErrorNumber = c->PendingError = 0;
  c->WorkError = 0;
  c->Step = 0;
  return CONT;
}

static int run(Ctx* x) {
  switch (x->c->Step) {
    case 0: return idle(x);
    case 1: return reserve(x);
    case 2: case 3: case 4: case 5: return transfer(x);
    case 6: case 7: case 8: return cyclic(x);
    case 9: return network(x);
    case 10: return network_outcome(x);
    case 11: return automat(x);
    case 12: return coupled(x);
    case 13: return request(x);
    case 14: return request_outcome(x);
    case 15: return stopped_aborted(x);
    case 16: return automat_outcome(x);
    case 20: return online_update(x);
    case 211: return stop(x);
    case 212: return stop_outcome(x);
    case 213: return standstill(x);
    case 255: return error_step(x);
    default: return fail(x, ERR_INPUT);
  }
}

static void status(McDwellCore* c, const McDwellOps* ops) {
  if (!c->CyclicValid || !c->SlaveAxis) {
    c->WorkInCam = c->WorkInDwell = c->WorkInSync = 0;
    return;
  }
  const MC_MOD* mod = McDwellSlaveObj(c)->pMcMod;
  const uint8_t st = mc_cyc_image_u8(mod, (int16_t)c->StateIndexOffset);
  const uint8_t ct = ops->reads_cam_type ? mc_cyc_image_u8(mod, (int16_t)c->CamTypeOffset) : 0u;
  c->WorkInCam = c->WorkActive && ops->in_cam(st, ct);
  c->WorkInDwell = c->WorkActive && st == 2;
  c->WorkInSync = c->WorkInCam || c->WorkInDwell;
}

void McDwellCall(McDwellCore* c, const McDwellOps* ops) {
  if (!c->Enable && !c->Busy && !c->CommandAborted && !c->Error) return;
  Ctx x = {c, ops, 0};
  if (!c->WorkAborted && c->SlaveAxis && (c->Busy || c->WorkActive || c->ErrorNumber == ERR_NETWORK)) {
    const uint8_t before = c->Step;
    checkNWStatus(c->SlaveAxis, c->MasterAxis, &c->WorkBusy, &c->WorkError, &c->ErrorNumber, &c->Step,
                  &c->WorkActive);
    if (before != c->Step) {
      x.event = MC_EVENT_ERROR;  /* the lost network is reported once */
      release_held(c, before);   /* and what the step it ended held given back, once */
    }
  }
  /* each pass ends the call or changes the step; the longest chain of steps in one call
   * (idle, reserve, transfer, ...) stays well below the bound */
  for (unsigned pass = 0; pass < 24u; ++pass) {
    status(c, ops);
    const uint8_t before = c->Step;
    if (run(&x) == END || c->Step == before) break;
  }
  if (x.event) {
    uint16_t e;
    void* axis = (c->SlaveAxis && axisValid(c->SlaveAxis, NULL, &e)) ? (void*)c->SlaveAxis : NULL;
    const uint16_t cmd = axis ? mc_cmd_fb(McDwellSlaveObj(c)) : 0;
    const uint16_t num = c->ErrorNumber ? c->ErrorNumber : c->PendingError;
    writeNetTraceInfo((uint32_t)ops->fb << 16 | x.event, axis, (uint32_t)num | (uint32_t)cmd << 16);
  }
  if (c->WorkAborted) {
    c->Active = c->Busy = c->Error = c->UpdateDone = c->InSync = 0;
    c->CommandAborted = 1;
    c->InCam = c->WorkInCam;
    c->InDwell = c->WorkInDwell;
    c->ErrorID = 0;
  } else if (c->ErrorNumber) {
    c->Error = 1;
    c->Active = c->Busy = c->CommandAborted = c->InSync = 0;
    c->InCam = c->WorkInCam;
    c->InDwell = c->WorkInDwell;
    c->ErrorID = c->ErrorNumber;
  } else {
    c->Active = c->WorkActive;
    c->Busy = c->WorkBusy;
    c->CommandAborted = c->WorkAborted;
    c->Error = c->WorkError;
    c->InSync = c->WorkInSync;
    c->InCam = c->WorkInCam;
    c->InDwell = c->WorkInDwell;
    c->ErrorID = 0;
  }
}

/* ==== the cam dwell's own parts ==== */
#define FB64 64u
/* the shadows of the network's four changed-only entries in the slave's listShadows
 * (44 to 55; the automatic dwell's follow at 56; the move, torque, gear, event-move
 * and extended cam-in blocks keep theirs at 0 to 43, 64 to 87, 96, 112 and 120) */
#define SH_ARITH_IN1  44u
#define SH_CMP0_THR   48u
#define SH_CMP1_IN    52u
#define SH_LOGIC2_IN1 54u

static uint16_t cd_convert(McDwellCore* c, enum McDwellWhen when) {
  if (when == MC_DWELL_START_EARLY) return 0;
  uint16_t e = 0;
  int32_t v[8];
  const float m[6] = {c->EntryMasterDistance, c->RelEntryDistance, c->ExitMasterDistance,
                      c->StopPosition,        c->CamStartPosition, c->DwellDistance};
  for (unsigned i = 0; i < 6 && !e; ++i) e = McDwellMasterDrv(c, m[i], 0, &v[i]);
  if (!e) e = McDwellSlaveDrv(c, c->EntrySlaveDistance, &v[6]);
  if (!e) e = McDwellSlaveDrv(c, c->ExitSlaveDistance, &v[7]);
  int32_t mf = 0, sf = 0;
  if (!e) e = McDwellMasterFactor(c->MasterFactor, &mf);
  if (!e) e = McDwellSlaveFactor(c->SlaveFactor, &sf);
  uint16_t index = 0;
  const uint16_t ce = McDwellCamIndex(c->CamTableID, &index);
  if (ce) return ce;
  if (e) return e;
  c->EntryMasterDrv = v[0];
  c->RelEntryDrv = v[1];
  c->ExitMasterDrv = v[2];
  c->StopPositionDrv = v[3];
  c->CamStartDrv = v[4];
  c->DwellDrv = v[5];
  c->EntrySlaveDrv = v[6];
  c->ExitSlaveDrv = v[7];
  c->MasterFactorInt = mf;
  c->SlaveFactorInt = sf;
  c->CamIndex = index;
  return 0;
}

#define D_VAR(p)  McDwellNet(c, MC_DWG_VAR, 0, p)
#define D_AR(p)   McDwellNet(c, MC_DWG_ARITH, 0, p)
#define D_CMP(k, p) McDwellNet(c, MC_DWG_CMP, k, p)
#define D_MUX(p)  McDwellNet(c, MC_DWG_MUX, 0, p)
#define D_EV(k, p) McDwellNet(c, MC_DWG_EVWR, k, p)
#define D_LOG(k, p) McDwellNet(c, MC_DWG_LOGIC, k, p)

static const enum McDwellGroup cd_groups[6] = {MC_DWG_ARITH, MC_DWG_CMP, MC_DWG_MUX,
                                               MC_DWG_EVWR,  MC_DWG_VAR, MC_DWG_LOGIC};
/* LOGIC 3 (LOGIC 0 or LOGIC 1) clears the stop requests once either raised its event:
 * a request made before the stop position has then armed the cam's end and no longer
 * ends the cam at once when the master passes the stop position */
static const uint8_t cd_sizes[MC_DWG_COUNT] = {1, 3, 1, 4, 1, 4};
static const McDwellOps cd_ops;

static void cd_network(McDwellCore* c, uint16_t* n) {
  MC_OBJ* o = McDwellSlaveObj(c);
  const McDwellOps* ops = &cd_ops;
  const uint16_t create = 777;
#define NEW(g, k) (!McDwellCreated(c, ops, g, k) ? (McDwellDirect(c, n, create, McDwellCreatePar(g, c->Slot[g], k), 2), 1) : 0)
#define W2(par, v) McDwellDirect(c, n, par, (uint32_t)(v), 2)
  if (NEW(MC_DWG_VAR, 0)) {}
  if (NEW(MC_DWG_ARITH, 0)) {
    W2(D_AR(2), McAutParId(o, MC_SLOT_AUT_CAM_OFFSET));
    W2(D_AR(0), 2);
  }
  if (NEW(MC_DWG_CMP, 0)) {
    W2(D_CMP(0, 0), D_AR(3));
    W2(D_CMP(0, 4), 6);
  }
  if (NEW(MC_DWG_MUX, 0)) {
    W2(D_MUX(1), McAutParId(o, MC_SLOT_AUT_ACTUAL_STATE));
    W2(D_MUX(2), 3);
    W2(D_MUX(8), 310);
    W2(D_MUX(10), 310);
    W2(D_MUX(0), 1);
  }
  if (NEW(MC_DWG_CMP, 1)) {
    McDwellDirectF(c, n, D_CMP(1, 1), 0.0f);
    W2(D_CMP(1, 4), 4);
  }
  if (NEW(MC_DWG_EVWR, 0)) {
    W2(D_EV(0, 0), D_CMP(1, 5));
    W2(D_EV(0, 1), 310);
    W2(D_EV(0, 3), D_VAR(1));
  }
  if (NEW(MC_DWG_LOGIC, 0)) {
    W2(D_LOG(0, 1), D_VAR(0));
    W2(D_LOG(0, 2), D_VAR(1));
    W2(D_LOG(0, 4), D_CMP(0, 5));
    W2(D_LOG(0, 5), D_MUX(3));
    W2(D_LOG(0, 0), 3584);
  }
  if (NEW(MC_DWG_LOGIC, 1)) {
    W2(D_LOG(1, 1), D_CMP(0, 5));
    W2(D_LOG(1, 2), D_MUX(3));
    W2(D_LOG(1, 4), D_VAR(0));
    W2(D_LOG(1, 5), D_VAR(1));
    W2(D_LOG(1, 0), 34944);
  }
  if (NEW(MC_DWG_LOGIC, 3)) {
    W2(D_LOG(3, 1), D_LOG(0, 3));
    W2(D_LOG(3, 2), D_LOG(1, 3));
    W2(D_LOG(3, 0), 14);
  }
  for (unsigned k = 1; k <= 2; ++k)
    if (NEW(MC_DWG_EVWR, k)) {
      W2(D_EV(k, 0), D_LOG(3, 3));
      W2(D_EV(k, 1), 292);
      W2(D_EV(k, 3), D_VAR(k == 1 ? 0 : 1));
    }
  if (NEW(MC_DWG_LOGIC, 2)) {
    W2(D_LOG(2, 2), D_VAR(8));
    W2(D_LOG(2, 0), 14);
  }
  if (NEW(MC_DWG_CMP, 2)) {
    W2(D_CMP(2, 0), McAutParId(o, MC_SLOT_AUT_ACTUAL_STATE));
    McDwellDirectF(c, n, D_CMP(2, 1), 0.0f);
    W2(D_CMP(2, 4), 4);
  }
  if (NEW(MC_DWG_EVWR, 3)) {
    W2(D_EV(3, 0), D_CMP(2, 5));
    W2(D_EV(3, 1), 292);
    W2(D_EV(3, 3), D_VAR(8));
    W2(D_EV(3, 4), 2);
  }
#undef NEW
#undef W2
  const uint16_t mp = McAutMasterParId(c->MasterAxis, c->SlaveAxis, c->MasterParIDUsed, c->MasterSourceIndex);
  McDwellChanged(c, n, D_AR(1), &mp, o->listShadows + SH_ARITH_IN1, 2);
  const float thr = (float)c->StopPositionDrv;
  McDwellChanged(c, n, D_CMP(0, 1), &thr, o->listShadows + SH_CMP0_THR, 4);
  const uint16_t stop_src = c->StopParIDUsed ? c->StopParIDUsed : D_VAR(2);
  McDwellChanged(c, n, D_CMP(1, 0), &stop_src, o->listShadows + SH_CMP1_IN, 2);
  const uint16_t start_src = c->StartParIDUsed ? c->StartParIDUsed : D_VAR(2);
  McDwellChanged(c, n, D_LOG(2, 1), &start_src, o->listShadows + SH_LOGIC2_IN1, 2);
}

static void cd_cam(McDwellCore* c, uint16_t* n, AutParState* st, uint16_t cam, int32_t mf, int32_t sf) {
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_CAM_INDEX), &cam, &st->camIndex, 2);
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_MASTER_FACTOR), &mf, &st->masterFactor, 4);
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_SLAVE_FACTOR), &sf, &st->slaveFactor, 4);
}
static void cd_comp(McDwellCore* c, uint16_t* n, AutParState* st, int mode, int32_t md, int32_t sd) {
  const uint8_t m30 = 30;
  if (mode) McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_COMP_MODE), &m30, &st->compMode, 1);
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_MASTER_COMP), &md, &st->masterCompDistance, 4);
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_SLAVE_COMP), &sd, &st->slaveCompDistance, 4);
}

static void cd_states(McDwellCore* c, uint16_t* n, int update) {
  MC_OBJ* o = McDwellSlaveObj(c);
  AutParImage* img = &o->automat;
  McDwellEvent ev[4];
  uint16_t at;
  if (!update) {
    const uint16_t ids[3] = {D_LOG(2, 3), D_LOG(1, 3), D_LOG(0, 3)};
    for (unsigned i = 0; i < 3; ++i)
      McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_EVENT_PARID1 + i), &ids[i], &img->c.eventParId[i], 2);
    McDwellState0(c, n);
  }
  for (unsigned s = 1; s <= 4; ++s) {
    AutParState* st = &img->state[s].s;
    const unsigned k = McDwellEvents(s, c->DwellDrv, ev);
    McDwellStateBegin(c, n, s, &at);
    switch (s) {
      case 1:
        cd_cam(c, n, st, c->CamIndex, c->MasterFactorInt, c->SlaveFactorInt);
        if (update) {
          McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_REL_ENTRY), &c->RelEntryDrv, &st->relEntryDistance, 4);
          cd_comp(c, n, st, 0, c->EntryMasterDrv, c->EntrySlaveDrv);
        } else {
          cd_comp(c, n, st, 1, c->EntryMasterDrv, c->EntrySlaveDrv);
          McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_REL_ENTRY), &c->RelEntryDrv, &st->relEntryDistance, 4);
        }
        break;
      case 2: {
        const int32_t mf = McDwellStateMasterFactor(c->DwellDrv);
        if (update) McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_MASTER_FACTOR), &mf, &st->masterFactor, 4);
        else cd_cam(c, n, st, MC_DWELL_CAM_LINE, mf, 0);
        break;
      }
      case 3: cd_cam(c, n, st, c->CamIndex, c->MasterFactorInt, c->SlaveFactorInt); break;
      default:
        if (!update) cd_cam(c, n, st, MC_DWELL_CAM_REST, 1, 0);
        cd_comp(c, n, st, !update, c->ExitMasterDrv, c->ExitSlaveDrv);
        break;
    }
    if (update) {
      if (s == 1 || s == 3) McDwellEventEntries(c, n, s, 2, &ev[2], 1);
    } else {
      for (unsigned e = 0; e < k; ++e) McDwellEventEntries(c, n, s, e, &ev[e], 0);
    }
    McDwellStateEnd(n, at);
  }
}

static void cd_update_tail(McDwellCore* c, uint16_t* n) {
  const float thr = (float)c->StopPositionDrv;
  McDwellChanged(c, n, D_CMP(0, 1), &thr, McDwellSlaveObj(c)->listShadows + SH_CMP0_THR, 4);
}

static int cd_in_cam(uint8_t st, uint8_t cam_type) { return (st == 1 || st == 3) && cam_type == 0; }

static const McDwellOps cd_ops = {FB64, cd_groups, 6, cd_sizes, cd_convert, cd_network, cd_states,
                                  cd_update_tail, 1, cd_in_cam};

/* The instance and the working record: the members of one name, the slots by group. */
#define CD_MEMBERS(X)                                                                                   \
  X(Master) X(Slave) X(EntryMasterDistance) X(EntrySlaveDistance) X(RelEntryDistance) X(ExitMasterDistance) \
  X(ExitSlaveDistance) X(StopPosition) X(CamStartPosition) X(DwellDistance) X(MasterFactor) X(SlaveFactor)  \
  X(CamTableID) X(MasterParID) X(MaxMasterVelocity) X(StartParID) X(StopParID) X(ErrorID) X(MasterAxis)     \
  X(SlaveAxis) X(EntryMasterDrv) X(EntrySlaveDrv) X(RelEntryDrv) X(ExitMasterDrv) X(ExitSlaveDrv)           \
  X(StopPositionDrv) X(CamStartDrv) X(DwellDrv) X(MasterFactorInt) X(SlaveFactorInt) X(CamIndex)            \
  X(MasterParIDUsed) X(MasterVelocityDrv) X(StartParIDUsed) X(StopParIDUsed) X(ErrorNumber) X(PendingError) \
  X(DwellAtStart) X(StateIndexOffset) X(StateIndexInfo) X(MasterListTicket) X(CamTypeOffset) X(CamTypeInfo) \
  X(PosSendTicket) X(TransferChannel) X(MasterSourceIndex) X(Step) X(CyclicTicket) X(SlaveListTicket)       \
  X(PosReceiveTicket) X(CommandTicket) X(Enable) X(Update) X(Start) X(Stop) X(Active) X(Busy)               \
  X(CommandAborted) X(Error) X(UpdateDone) X(InSync) X(InCam) X(InDwell) X(UpdateLatch) X(StartLatch)       \
  X(StopLatch) X(StartSent) X(StopSent) X(WorkActive) X(WorkBusy) X(WorkAborted) X(WorkError) X(WorkInSync) \
  X(WorkInCam) X(WorkInDwell) X(CyclicValid)
#define CD_SLOTS(X) X(ArithSlot, MC_DWG_ARITH) X(CmpSlot, MC_DWG_CMP) X(MuxSlot, MC_DWG_MUX) \
  X(EvwrSlot, MC_DWG_EVWR) X(VarSlot, MC_DWG_VAR) X(LogicSlot, MC_DWG_LOGIC)

void MC_KV_CamDwell(MC_KV_CamDwell_typ* p) {
  if (!p) return;
  if (!p->Enable && !p->Busy && !p->CommandAborted && !p->Error) return;
  McDwellCore c;
  memset(&c, 0, sizeof c);
#define LOAD(m) c.m = p->m;
#define LOAD_SLOT(m, g) c.Slot[g] = p->m;
  CD_MEMBERS(LOAD)
  CD_SLOTS(LOAD_SLOT)
  McDwellCall(&c, &cd_ops);
#define STORE(m) p->m = c.m;
#define STORE_SLOT(m, g) p->m = c.Slot[g];
  CD_MEMBERS(STORE)
  CD_SLOTS(STORE_SLOT)
}
