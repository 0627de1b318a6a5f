/* The automat list steps of the gear blocks (see mc_gear_list.h). */
#include "mc_gear_list.h"
#include <string.h>
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_coupling.h"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "mc_master_send.h"

/* Indexed by the position channel, 0 to 4, in McGearMasterPosParID; a new channel needs both an
   entry here and a wider range check there. */
static const uint16_t recv_pos_parid[5] = {542, 543, 548, 902, 903};

/* Without a ParID table the result is 0, which callers pass on as the ParID. */
uint16_t McGearSlotParID(const MC_OBJ* o, unsigned slot) { return o->pParIdTab ? o->pParIdTab[slot] : 0; }

/* Passes no shadow and uses the forced entry, for values that must go into the list whatever was
   sent before. The helper gets the address of l->n, so the fill count moves along with the
   entries. */
void McGearDirect(McGearList* l, unsigned slot, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(l->ax, &l->n, v, NULL, len, McGearSlotParID(l->o, slot), 1);
}
void McGearDirect8(McGearList* l, unsigned slot, uint8_t v) { McGearDirect(l, slot, &v, 1); }
void McGearDirect16(McGearList* l, unsigned slot, uint16_t v) { McGearDirect(l, slot, &v, 2); }
void McGearDirect32(McGearList* l, unsigned slot, uint32_t v) { McGearDirect(l, slot, &v, 4); }
void McGearDirectF(McGearList* l, unsigned slot, float v) { McGearDirect(l, slot, &v, 4); }
/* Counterpart of McGearDirect with a shadow of the last value, so an entry may be left out and
   l->n may stay where it was; McGearCloseIndex relies on that. */
int McGearChanged(McGearList* l, unsigned slot, const void* v, void* shadow, uint8_t len) {
  return enterNewParamValueToParList(l->ax, &l->n, v, shadow, len, McGearSlotParID(l->o, slot));
}
void McGearChanged8(McGearList* l, unsigned slot, uint8_t v, void* shadow) { McGearChanged(l, slot, &v, shadow, 1); }
void McGearChanged16(McGearList* l, unsigned slot, uint16_t v, void* shadow) {
  McGearChanged(l, slot, &v, shadow, 2);
}
void McGearChanged32(McGearList* l, unsigned slot, uint32_t v, void* shadow) {
  McGearChanged(l, slot, &v, shadow, 4);
}
void McGearChangedF(McGearList* l, unsigned slot, float v, void* shadow) { McGearChanged(l, slot, &v, shadow, 4); }

/* Returns the fill count from before the index entry; the caller must hand exactly this value to
   McGearCloseIndex after writing the values that belong to the index. */
uint16_t McGearOpenIndex(McGearList* l, unsigned slot, uint8_t index) {
  const uint16_t at = l->n;
  McGearDirect8(l, slot, index);
  return at;
}
void McGearCloseIndex(McGearList* l, uint16_t at) {
  /* Only the index itself was added, so it is taken off again. With at = 4 the index makes n 5: if
     no value follows, n returns to 4; if one value follows, n is 6 and the index stays. */
  if (l->n == at + 1u) l->n = at;
}

/* A negative attr or action means the field is left out of the list. The action is 64 bits wide so
   that each 32-bit value can still be sent: 0xFFFFFFFF arrives as 4294967295, not as -1. */
void McGearEventValues(McGearList* l, unsigned s, unsigned ev, uint8_t type, int attr, int64_t action,
                       uint8_t next) {
  McGearChanged8(l, MC_AS_EV_TYPE, type, mc_aut_event(l->o, s, ev, 0));
  if (attr >= 0) McGearChanged8(l, MC_AS_EV_ATTR, (uint8_t)attr, mc_aut_event(l->o, s, ev, 1));
  if (action >= 0) McGearChanged32(l, MC_AS_EV_ACTION, (uint32_t)action, mc_aut_event(l->o, s, ev, 4));
  McGearChanged8(l, MC_AS_EV_NEXT, next, mc_aut_event(l->o, s, ev, 2));
}
void McGearEvent(McGearList* l, unsigned s, unsigned ev, uint8_t type, int attr, int64_t action, uint8_t next) {
  const uint16_t at = McGearOpenIndex(l, MC_AS_EVENT_IDX, (uint8_t)ev);
  McGearEventValues(l, s, ev, type, attr, action, next);
  McGearCloseIndex(l, at);
}

void McGearFactorsOf(McGearList* l, unsigned s, int32_t master_factor, int32_t slave_factor) {
  McGearChanged32(l, MC_AS_MASTER_FACT, (uint32_t)master_factor, mc_aut_word(l->o, s, MC_AUT_W_MASTER_FACT));
  McGearChanged32(l, MC_AS_SLAVE_FACT, (uint32_t)slave_factor, mc_aut_word(l->o, s, MC_AUT_W_SLAVE_FACT));
}

/* Does nothing without a default automat. Otherwise the head and the first `states` states,
   bounded by the array size, are restored from it, and the limit words of each state are then
   replaced with the axis's own speed and acceleration. */
void McGearAutomatReset(MC_OBJ* o, const ORV10AXIS_typ* ax, unsigned states) {
  if (!o->pAutDefault) return;
  memcpy(o->automat.head, o->pAutDefault->head, sizeof o->automat.head);
  const int real = ax->obj_type == NC_OBJ_AXIS;
  const float sp = mc_f32(ax, real ? NC_AX_LIMITS : NC_AX_BASIS_MOVES);
  const float acc = mc_f32(ax, (real ? NC_AX_LIMITS : NC_AX_BASIS_MOVES) + 8u);
  const unsigned max = sizeof o->automat.state / sizeof o->automat.state[0];
  for (unsigned s = 0; s < states && s < max; ++s) {
    o->automat.state[s] = o->pAutDefault->state[s];
    memcpy(mc_aut_word(o, s, MC_AUT_W_LIMITS), &sp, 4);
    /* One acceleration value fills both words after the speed; memcpy keeps the float's bit
       pattern in the integer words. */
    memcpy(mc_aut_word(o, s, MC_AUT_W_LIMITS + 1), &acc, 4);
    memcpy(mc_aut_word(o, s, MC_AUT_W_LIMITS + 2), &acc, 4);
  }
}

/* On one drive the master's ParID is used directly, with its set position slot when par_id is 0.
   Across drives the channel picks the receiving ParID: channel 2 gives 548, and 7 is out of range
   and falls back to entry 0, 542. */
uint16_t McGearMasterPosParID(const ORV10AXIS_typ* master, uint16_t par_id, int same_drive, uint8_t pos_channel) {
  if (same_drive) return par_id ? par_id : McGearSlotParID(mc_obj_of(master), MC_AS_SET_POS);
  return recv_pos_parid[pos_channel < 5 ? pos_channel : 0];
}

int McGearOneDrive(const ORV10AXIS_typ* master, const ORV10AXIS_typ* slave) {
  return mcSameDriveChannel(master, slave) ||
         (master->if_kind == slave->if_kind && master->if_index == slave->if_index && master->node == slave->node);
}

/* The result is never below 0.5. A given speed of 0.2 with ParID 0 and an axis speed of 3000
   yields 3000; with a nonzero ParID the axis speed is not consulted and the result is 0.5. */
float McGearMaxMasterSpeed(float master_vel_drv, uint16_t master_par_id, const ORV10AXIS_typ* master) {
  if (master_vel_drv > 0.5f) return master_vel_drv;
  const float v = mc_live_f32(master, NC_AX_SPEED);
  if (master_par_id == 0 && v > 0.5f) return v;
  return 0.5f;
}

void McGearNoteCoupling(MC_OBJ* o, ORV10AXIS_typ* master, uint16_t master_par_id, uint16_t pos_par_id,
                        float master_vel_drv) {
  McCouplingMaster* cm = mc_coupling_master(o);
  cm->axis = master;
  cm->parId = master_par_id;
  cm->posParId = pos_par_id;
  /* The floor of 0.5 applies only with an explicit ParID: 0.2 is stored as 0.5 then, but stays 0.2
     when master_par_id is 0. */
  cm->velocity = master_par_id ? (master_vel_drv < 0.5f ? 0.5f : master_vel_drv) : master_vel_drv;
}

/* Takes the list lock first and the record lock second; if the second fails the first is returned,
   so 0 means nothing is held and the call can be repeated next cycle. */
int McGearTakeList(ORV10AXIS_typ* ax, uint8_t* list_ticket) {
  if (!McParListFree(mc_obj_of(ax))) return 0;
  if (!lockMcObjParArray(ax, list_ticket)) return 0;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, *list_ticket);
    return 0;
  }
  return 1;
}
void McGearGiveList(ORV10AXIS_typ* ax, uint8_t list_ticket) {
  unlockMcObj(ax);
  unlockMcObjParArray(ax, list_ticket);
}

/* On 0 both locks are back and the caller may try again. On 1 only the record lock is released:
   the list stays locked under *list_ticket until McGearListOutcome sees a final answer. */
int McGearSendCoupling(ORV10AXIS_typ* ax, uint8_t* list_ticket, McGearFill* fill, void* block,
                       ORV10AXIS_typ* master, uint16_t master_par_id, uint16_t pos_par, float master_vel_drv,
                       uint16_t fb_id) {
  if (!McGearTakeList(ax, list_ticket)) return 0;
  MC_OBJ* o = mc_obj_of(ax);
  McGearList l = {ax, o, 0};
  /* Runs before fill on the same counter, so any entries it adds stand ahead of the block's own. */
  if (ResetPhaseAndOffsetShift(ax, &l.n) != 0) {
    McGearGiveList(ax, *list_ticket);
    return 0;
  }
  fill(&l, block, pos_par);
  if (McParListHandOver(ax, l.n, o->parList.hdr.tailCount, MC_LIST_MODE_MOVE, MC_ENTRY_SHADOWED,
                        MC_ACTION_WRITE_VLX, fb_id) != 0) {
    McGearGiveList(ax, *list_ticket);
    return 0;
  }
  /* Noted only after the hand-over succeeded, so a refused list leaves the recorded master as it
     was. */
  McGearNoteCoupling(o, master, master_par_id, pos_par, master_vel_drv);
  o->automatFbId = fb_id;
  unlockMcObj(ax);
  return 1;
}

static uint8_t list_flag(const uint8_t* b) { return orv_atomic_acquire_u8(b); }

/* Poll this with the ticket from McGearSendCoupling. Each final outcome releases the list lock, so
   polling must end there; PENDING keeps the lock for the next call. */
enum McGearOutcome McGearListOutcome(ORV10AXIS_typ* ax, uint8_t list_ticket, uint8_t cmd_ticket, uint32_t cmd_count,
                                     uint16_t fb_id, uint8_t* wait_fresh, uint8_t* counter_snapshot) {
  MC_OBJ* o = mc_obj_of(ax);
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  if (list_flag(&h->accepted)) {
    *wait_fresh = 1;
    *counter_snapshot = mc_cyc_received(&o->pMcMod->cyc);
    unlockMcObjParArray(ax, list_ticket);
    /* An axis already in error stop keeps that state, and the command is not entered as the active
       one. */
    if (o->plcState == mcAXIS_ERRORSTOP) return MC_GEAR_LIST_ERRORSTOP;
    /* A stop in progress is not overwritten with SYNC_GEAR, yet the list still counts as accepted. */
    if (o->plcState != mcAXIS_STOPPING) {
      o->activeTicket = cmd_ticket;
      o->activeCount = cmd_count;
      o->plcState = mcAXIS_SYNC_GEAR;
      o->activeFbId = fb_id;
    }
    return MC_GEAR_LIST_ACCEPTED;
  }
  if (list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, list_ticket);
    return MC_GEAR_LIST_ABORTED;
  }
  if (list_flag(&h->rejected)) {
    unlockMcObjParArray(ax, list_ticket);
    return MC_GEAR_LIST_REJECTED;
  }
  return MC_GEAR_LIST_PENDING;
}

void McGearDropCoupling(MC_OBJ* o) {
  o->activeFbId = 0;
  /* Only a geared axis falls back to standstill; a state such as STOPPING or ERRORSTOP is kept,
     while the active block id and the commanded velocity are cleared in either case. */
  if (o->plcState == mcAXIS_SYNC_GEAR) o->plcState = mcAXIS_STANDSTILL;
  o->cmdVelocityUnits = 0.0f;
}
