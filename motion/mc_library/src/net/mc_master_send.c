/* Master position transfer: channel bookkeeping, position locks and the two set-up
 * engines (mc_master_send.h). */
#include "mc_master_send.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <stdatomic.h>
#include "zr/race_marks.h"

#define SUBJECT_NWC      568u
#define ACTION_SEND      352u
#define ACTION_RECEIVE   353u
#define PAR_DP_OFFSET    922u
#define PAR_DP_TYPE      923u
/* Goes into the receive command when the calling FB isn't 112 and so brings no interpolation of
   its own. */
#define INTERPOL_KEEP    255u

/* The receive tables run in parallel and are indexed from 0, while requested channels count from
   1: channel 4 uses entry 3, which is 906 for the interpolation and 904 for the station. */
const uint16_t mc_recv_value_parid[MC_RECV_CHANNELS] = {542, 543, 548, 902, 903};
const uint16_t mc_recv_interpol_parid[MC_RECV_CHANNELS] = {602, 603, 604, 906, 907};
const uint16_t mc_recv_station_parid[MC_RECV_CHANNELS] = {593, 594, 595, 904, 905};
const uint16_t mc_recv_status_parid[MC_RECV_CHANNELS] = {714, 715, 716, 948, 949};
const uint16_t mc_can_send_parid[MC_SEND_CHANNELS] = {484, 485, 494};

/* ---- position locks ---- */

static MC_CAN_IF* can_if(const ORV10AXIS_typ* axis) {
  /* NULL when the axis has no list or its if_index isn't below canIfCount; pair_of passes the NULL
     on and send_side_can turns it into an error. */
  const MC_LIST* l = mc_obj_of(axis)->pMcList;
  return l && axis->if_index < l->canIfCount ? &l->pCanIfs[axis->if_index] : NULL;
}

static MC_LOCK_PAIR* pair_of(const ORV10AXIS_typ* axis, int send) {
  /* Axes with if_kind 0 share one pair of locks per CAN interface, others share those of their
     MC_MOD. Axes on the same interface or module therefore wait for each other even when they use
     different channels. */
  if (axis->if_kind == 0) {
    MC_CAN_IF* c = can_if(axis);
    if (!c) return NULL;
    return send ? &c->posSendLock : &c->posRecvLock;
  }
  MC_MOD* m = mc_obj_of(axis)->pMcMod;
  return send ? &m->posSendLock : &m->posRecvLock;
}

/* Lock flag and ticket are put in one 16-bit word so that a single compare-exchange changes both;
   memcpy keeps the struct's byte order. */
static uint16_t pack(uint8_t lock, uint8_t ticket) {
  MC_LOCK_PAIR p = {lock, ticket};
  uint16_t w;
  __builtin_memcpy(&w, &p, 2);
  return w;
}

/* A free pair is taken; a held one admits the holder of its current ticket again. */
static int lock_reentrant(MC_LOCK_PAIR* pair, uint8_t* ticket) {
  /* The ticket moves on with each successful call, re-entry included. If the pair is held with
     ticket 7 and the caller brings 7, the pair and the caller both go to 8, and a copy still
     holding 7 is refused from then on. A refusal leaves the caller's ticket as it was. The counter
     wraps from 255 to 0. */
  if (!pair) return 0;
  _Atomic uint16_t* w = (_Atomic uint16_t*)(void*)pair;
  uint16_t old = atomic_load(w);
  for (;;) {
    MC_LOCK_PAIR p;
    __builtin_memcpy(&p, &old, 2);
    if (p.lock != 0 && p.ticket != *ticket) return 0;
    const uint8_t next = (uint8_t)(p.ticket + 1u);
    /* A failed exchange loads the present pair into old, so the loop repeats the admission test on
       fresh values before it tries again. */
    if (atomic_compare_exchange_weak(w, &old, pack(1, next))) {
      zr_race_after(pair);
      *ticket = next;
      return 1;
    }
  }
}

int lockPositionSend(const ORV10AXIS_typ* axis, uint8_t* ticket) { return lock_reentrant(pair_of(axis, 1), ticket); }
int lockPositionReceive(const ORV10AXIS_typ* axis, uint8_t* ticket) { return lock_reentrant(pair_of(axis, 0), ticket); }

int unlockPositionSend(const ORV10AXIS_typ* axis, uint8_t ticket) {
  MC_LOCK_PAIR* p = pair_of(axis, 1);
  return p ? UnlockSemaphore(p, ticket) : 0;
}
int unlockPositionReceive(const ORV10AXIS_typ* axis, uint8_t ticket) {
  MC_LOCK_PAIR* p = pair_of(axis, 0);
  return p ? UnlockSemaphore(p, ticket) : 0;
}

/* ---- lookups ---- */

uint8_t FindMasterSendChannel(const ORV10AXIS_typ* master, uint16_t par_id) {
  /* Returns a channel number from 1, or 0 when there is none: a match at index 2 gives 3. The CAN
     table is shared by the axes of the interface, so the master is compared as well; the module's
     table is searched by value and must show the channel active. */
  if (master->if_kind == 0) {
    const MC_CAN_IF* c = can_if(master);
    if (!c) return 0;
    for (unsigned i = 0; i < MC_SEND_CHANNELS; ++i)
      if (c->send[i].ParID == par_id && c->send[i].master == master) return (uint8_t)(i + 1u);
    return 0;
  }
  const MC_MOD* m = mc_obj_of(master)->pMcMod;
  for (unsigned i = 0; i < MC_SEND_CHANNELS; ++i)
    if (m->sendChannels[i].ParID == par_id && orv_atomic_relaxed_load_u8(&m->sendChannels[i].active)) return (uint8_t)(i + 1u);
  return 0;
}

int mcSameDriveChannel(const ORV10AXIS_typ* a, const ORV10AXIS_typ* b) {
  /* Compares the drive address and not the pointers, so two axis records that name the same drive
     channel count as the same. */
  return a->if_kind == b->if_kind && a->if_index == b->if_index && a->node == b->node && a->index == b->index;
}

uint16_t mcMasterSendParID(const MC_MASTER_SEND_REQ* r) {
  /* An explicit masterParID wins. With 0, the first entry of the master's parameter table is the
     default; if the master or its object can't be reached, the result stays 0. */
  if (r->masterParID || !r->master || !r->master->element || !r->master->element->mc_obj) return r->masterParID;
  return mc_obj_of(r->master)->pParIdTab[0];
}

/* The NC manager's answer bytes of a command record, written by its task. */
static int cmd_done(const MC_NWC_CMD* c) { return orv_atomic_acquire_u8(&c->done) != 0; }
/* The acquire load keeps later reads from moving ahead of the answer. The wait steps test done
   first, then failed. */
static int cmd_failed(const MC_NWC_CMD* c) { return orv_atomic_acquire_u8(&c->failed) != 0; }

/* ---- MasterSendInit ---- */

static void release_master(MC_MASTER_SEND_REQ* r) {
  if (!r->master || r->receiveOnly) return;  /* a receive-only request holds nothing of the master */
  unlockMcObjParArray(r->master, r->masterListTicket);
  unlockPositionSend(r->master, r->sendLockTicket);
}
static void release_slave(MC_MASTER_SEND_REQ* r) {
  unlockMcObjParArray(r->slave, r->slaveListTicket);
  unlockPositionReceive(r->slave, r->recvLockTicket);
}

/* Gives back what both sides may hold and returns the event, so callers can end with "return
   fail(...)". A send-only request has no slave side to release. r->state is left alone, so a new
   start is up to the caller. */
static uint16_t fail(MC_MASTER_SEND_REQ* r, uint16_t number) {
  release_master(r);
  if (!r->sendOnly) release_slave(r);
  r->ErrorID = number;
  r->Error = 1;
  r->Busy = 0;
  return MC_MSI_ERROR;
}

/* Same releases as fail, but the end is shown by CommandAborted and aborted, and ErrorID is not
   touched. */
static uint16_t abort_request(MC_MASTER_SEND_REQ* r) {
  release_master(r);
  if (!r->sendOnly) release_slave(r);
  r->CommandAborted = r->aborted = 1;
  r->Busy = 0;
  return MC_MSI_ABORTED;
}

/* For these FB ids a FALSE Enable ends the send step with MC_MSI_ENABLE_LOW; for others Enable is
   not looked at. */
static int is_enable_block(uint16_t fb) { return fb == 26 || fb == 66 || fb == 83; }

static int master_sends(const MC_MASTER_SEND_REQ* r) {
  /* sendIndex comes from the caller's stored words, so it is checked before it indexes a channel
     table. */
  if (!r->master || r->sendIndex >= MC_SEND_CHANNELS) return 0;
  if (r->master->if_kind == 0) {
    const MC_CAN_IF* c = can_if(r->master);
    return c && c->send[r->sendIndex].active;
  }
  return orv_atomic_relaxed_load_u8(&mc_obj_of(r->master)->pMcMod->sendChannels[r->sendIndex].active) != 0;
}

/* The send channel c of a network master is configured on the drive (568/352). */
static uint16_t configure_send(MC_MASTER_SEND_REQ* r, unsigned c, uint16_t par, uint16_t fb) {
  ORV10AXIS_typ* m = r->master;
  MC_OBJ* o = mc_obj_of(m);
  if (!lockMcObj(m)) {
    /* Here the position lock stays held while just the list lock goes back. The state is still 2,
       so the next call enters send_side again, and the ticket in the request lets it pass the held
       position lock. */
    unlockMcObjParArray(m, r->masterListTicket);
    return MC_MSI_PENDING;
  }
  MC_NWC_CMD* cmd = &o->nwcCmd;
  /* Clears the done and failed bytes too, so the answer to an earlier command can't be taken for
     the answer to this one. It has to happen before the command is issued. */
  __builtin_memset(cmd, 0, sizeof *cmd);
  cmd->channel = (uint8_t)(c + 1u);
  cmd->sendParID = par;
  /* The command is handed over by pointer and answered in a later call, so it lives in the axis
     object and not on the stack. */
  m->par_pointer = cmd;
  if (McNcaction(m, SUBJECT_NWC, ACTION_SEND, fb) != 0) {
    unlockMcObj(m);
    release_master(r);  /* the next call starts again */
    return MC_MSI_PENDING;
  }
  r->sendIndex = (uint8_t)c;
  /* Both master locks stay held until wait_send sees the answer. A full request sets up the
     receiver in the meantime (3); a send-only request goes straight to waiting (4). */
  r->state = r->sendOnly ? 4u : 3u;
  unlockMcObj(m);
  return MC_MSI_PENDING;
}

static uint16_t reuse_send(MC_MASTER_SEND_REQ* r, unsigned c) {
  /* The channel already sends the value, so no command is needed and the master's locks can go
     back at once. */
  r->sendIndex = (uint8_t)c;
  release_master(r);
  if (r->sendOnly) return MC_MSI_DONE;
  r->state = 3;
  return MC_MSI_PENDING;
}

/* The CAN interface's send channel c gets the value by a one-entry list (484, 485, 494). */
static uint16_t configure_can_send(MC_MASTER_SEND_REQ* r, unsigned c, uint16_t par, uint16_t fb) {
  uint16_t idx = 0;
  /* The single entry writes the 2-byte parameter number to the parameter that belongs to channel
     c: index 2 writes to 494. */
  enterNewParamValueToParListForce(r->master, &idx, &par, NULL, 2, mc_can_send_parid[c], 1);
  const uint16_t mode = r->commandCheck ? MC_LIST_MODE_MOVE : MC_LIST_MODE_PAR;
  if (McParListHandOver(r->master, idx, 0, mode, MC_ENTRY_PLAIN, MC_ACTION_WRITE, fb) != 0) {
    release_master(r);
    return MC_MSI_PENDING;
  }
  r->sendIndex = (uint8_t)c;
  /* State 3 is passed over even for a full request: wait_send leads on to state 5, where a CAN
     slave is finished without a command of its own. */
  r->state = 4;
  return MC_MSI_PENDING;
}

static uint16_t send_side_can(MC_MASTER_SEND_REQ* r, uint16_t par, uint16_t fb) {
  MC_CAN_IF* ci = can_if(r->master);
  /* On CAN one channel number stands for both ends, which is why sendIndex and recvIndex are set
     together below. */
  r->reqRecvChannel = r->reqSendChannel;
  if ((fb == 13 || fb == 111) && r->reqSendChannel > MC_SEND_CHANNELS) return fail(r, mcERR_SCALED_VALUE);
  if (!ci) return fail(r, mcERR_NO_SEND_CHANNEL);
  if ((fb == 13 || fb == 111) && r->reqSendChannel) {
    const unsigned c = r->reqSendChannel - 1u;
    MC_CAN_SEND_CHANNEL* ch = &ci->send[c];
    /* A requested channel that already carries this value of this master is reused if active and
       configured again if not. One with another value or master is refused, with an error number
       that depends on the FB. An empty one is configured. */
    if (ch->ParID == par && ch->master == r->master) {
      if (!ch->active) return configure_can_send(r, c, par, fb);
    } else if (ch->ParID != 0 || ch->master) {
      return fail(r, fb == 111 ? mcERR_MASTER_CHANNEL_USED : mcERR_SLAVE_CHANNEL_USED);
    } else {
      return configure_can_send(r, c, par, fb);
    }
    r->sendIndex = r->recvIndex = (uint8_t)c;
    /* Reuse on CAN completes the whole request here, also one with a slave, since recvIndex is
       already known. */
    release_master(r);
    return MC_MSI_DONE;
  }
  /* Without a requested channel, an entry with the same value and master is looked for before a
     free one is taken, so the same value doesn't occupy two channels. */
  for (unsigned c = 0; c < MC_SEND_CHANNELS; ++c) {
    MC_CAN_SEND_CHANNEL* ch = &ci->send[c];
    if (ch->ParID != par || ch->master != r->master) continue;
    if (!ch->active) return configure_can_send(r, c, par, fb);
    r->sendIndex = r->recvIndex = (uint8_t)c;
    release_master(r);
    return MC_MSI_DONE;
  }
  for (unsigned c = 0; c < MC_SEND_CHANNELS; ++c)
    if (ci->send[c].ParID == 0) return configure_can_send(r, c, par, fb);
  return fail(r, mcERR_NO_SEND_CHANNEL);
}

static uint16_t send_side(MC_MASTER_SEND_REQ* r, uint16_t fb) {
  r->Busy = 1;
  /* Execute TRUE with its latch still FALSE is a new start while this step is pending; the caller
     has to begin again. This and the next two exits come before the locks of this call are taken. */
  if (!r->ExecuteLatch && r->Execute && fb != 26) return MC_MSI_RESTART;
  if (!r->Enable && is_enable_block(fb)) return MC_MSI_ENABLE_LOW;
  ORV10AXIS_typ* m = r->master;
  if (!r->sendOnly && mcSameDriveChannel(m, r->slave)) return MC_MSI_SAME_CHANNEL;
  MC_OBJ* o = mc_obj_of(m);
  /* The list lock is taken first and given back if the position lock is refused, so that a waiting
     request doesn't block the master's parameter list. */
  if (!McParListFree(o) || !lockMcObjParArray(m, &r->masterListTicket)) return MC_MSI_PENDING;
  if (!lockPositionSend(m, &r->sendLockTicket)) {
    unlockMcObjParArray(m, r->masterListTicket);
    return MC_MSI_PENDING;
  }
  const uint16_t par = mcMasterSendParID(r);
  if (m->if_kind == 0) return send_side_can(r, par, fb);
  const NC_MOD* mod = m->element->module;
  const unsigned chn = m->element->index;
  /* The channel number is checked before it indexes cyc_data. A master whose module has no cyclic
     send data for this channel can't serve as a source. */
  if (!mod || chn >= NC_AXIS_CHANNELS || !mod->cyc_data[chn].send_present) return fail(r, mcERR_NO_SEND_CHANNEL);
  /* Each FB is checked for the channel it names: 111 requests a send channel, 13 a receive
     channel. The check comes here so that a bad number ends the request before the master's drive
     is reconfigured. */
  if ((fb == 111 && r->reqSendChannel > MC_SEND_CHANNELS) || (fb == 13 && r->reqRecvChannel > MC_RECV_CHANNELS))
    return fail(r, mcERR_SCALED_VALUE);
  MC_SEND_CHANNEL* s = o->pMcMod->sendChannels;
  /* Channel 0 means no request and falls through to the search. Otherwise channel 2 looks at index
     1: active with the same value is reused, inactive or reserved is configured anew, and active
     with another value is refused. */
  if (fb == 111 && r->reqSendChannel) {
    const unsigned c = r->reqSendChannel - 1u;
    const uint8_t on = orv_atomic_relaxed_load_u8(&s[c].active);
    if (on && s[c].ParID == par) return reuse_send(r, c);
    if (!on || s[c].reserved) return configure_send(r, c, par, fb);
    return fail(r, mcERR_MASTER_CHANNEL_USED);
  }
  /* Reserved channels belong to an explicit request and are skipped by this search. A channel that
     has the value but isn't active is set up again in place. */
  for (unsigned c = 0; c < MC_SEND_CHANNELS; ++c) {
    if (s[c].ParID != par || s[c].reserved) continue;
    if (orv_atomic_relaxed_load_u8(&s[c].active)) return reuse_send(r, c);
    return configure_send(r, c, par, fb);
  }
  /* No channel carries the value yet: the first inactive one is taken. If index 0 is active and 1
     is not, index 1 is used and sent to the drive as channel 2. */
  for (unsigned c = 0; c < MC_SEND_CHANNELS; ++c)
    if (!orv_atomic_relaxed_load_u8(&s[c].active)) return configure_send(r, c, par, fb);
  return fail(r, mcERR_NO_SEND_CHANNEL);
}

/* Receive channel r on the slave's drive is configured (568/353). */
static uint16_t configure_recv(MC_MASTER_SEND_REQ* r, unsigned c, uint16_t fb) {
  ORV10AXIS_typ* s = r->slave;
  MC_OBJ* o = mc_obj_of(s);
  /* Stored before the locks are tried; on a refusal the state stays 3 and the next call of
     receive_side chooses the channel again, passing the receive lock with its own ticket. */
  r->recvIndex = (uint8_t)c;
  if (!McParListFree(o) || !lockMcObjParArray(s, &r->slaveListTicket)) return MC_MSI_PENDING;
  if (!lockMcObj(s)) {
    unlockMcObjParArray(s, r->slaveListTicket);
    return MC_MSI_PENDING;
  }
  MC_NWC_CMD* cmd = &o->nwcCmd;
  /* As on the send side, old answer bytes must be gone before the command is issued. */
  __builtin_memset(cmd, 0, sizeof *cmd);
  cmd->master = r->master;
  /* The command counts channels from 1, the request's indices from 0. */
  cmd->masterChannel = (uint8_t)(r->sendIndex + 1u);
  cmd->channel = (uint8_t)(c + 1u);
  cmd->interpolation = fb == 112 ? r->interpolation : INTERPOL_KEEP;
  s->par_pointer = cmd;
  if (McNcaction(s, SUBJECT_NWC, ACTION_RECEIVE, fb) != 0) {
    unlockMcObj(s);
    unlockMcObjParArray(s, r->slaveListTicket);
    return MC_MSI_PENDING;
  }
  /* State 4 still waits for the answer to the send command. It is passed over when there is no
     send side to wait for or the master's channel is active already. */
  r->state = (r->receiveOnly || master_sends(r)) ? 5u : 4u;
  unlockMcObj(s);
  return MC_MSI_PENDING;
}

static uint16_t reuse_recv(MC_MASTER_SEND_REQ* r, unsigned c) {
  r->recvIndex = (uint8_t)c;
  /* wait_recv finds this channel already matching in state 5 and releases the slave's locks there. */
  if (r->receiveOnly) {
    r->state = 5;
    return MC_MSI_PENDING;
  }
  if (master_sends(r)) {
    release_master(r);
    release_slave(r);
    return MC_MSI_DONE;
  }
  /* The receiver is ready but the master's channel isn't active yet, so its answer has to be
     awaited. */
  r->state = 4;
  return MC_MSI_PENDING;
}

static uint16_t receive_side(MC_MASTER_SEND_REQ* r, uint16_t fb) {
  r->Busy = 1;
  ORV10AXIS_typ* s = r->slave;
  /* A CAN slave needs no drive command and no receive lock; after the checks it goes directly to
     state 5. */
  if (s->if_kind == 0) {
    if (fb == 112 && r->reqSendChannel > MC_SEND_CHANNELS) return fail(r, mcERR_SCALED_VALUE);
    if (r->master && mcSameDriveChannel(r->master, s)) return MC_MSI_SAME_CHANNEL;
    if (fb == 112) r->sendIndex = (uint8_t)(r->reqSendChannel - 1u);
    r->state = 5;
    return MC_MSI_PENDING;
  }
  if (fb == 112 && (r->reqRecvChannel > MC_RECV_CHANNELS || r->reqSendChannel > MC_SEND_CHANNELS))
    return fail(r, mcERR_SCALED_VALUE);
  MC_OBJ* so = mc_obj_of(s);
  if (r->commandCheck && fb != 3) {
    /* the slave's state and its commanding block, as the other blocks and the cycle hook
     * change them: under the record lock (held elsewhere: the next call looks again) */
    if (!lockMcObj(s)) return MC_MSI_PENDING;
    /* Both findings are copied to locals so that the record lock is free again before fail or
       abort_request releases the other locks. An axis in ErrorStop is reported as an error even if
       another block has taken it too. */
    const int errorstop = so->plcState == mcAXIS_ERRORSTOP;
    const int taken = so->cmdFbId != fb || !McDrawnLastOf(so, r->cmdTicket, r->cmdCount);
    unlockMcObj(s);
    if (errorstop) return fail(r, mcERR_SYNC_NOT_POSSIBLE);
    if (taken) return abort_request(r);
  }
  const uint16_t par = mcMasterSendParID(r);
  /* Guards the channel table from the search until wait_recv has entered the result. */
  if (!lockPositionReceive(s, &r->recvLockTicket)) return MC_MSI_PENDING;
  MC_RECV_CHANNEL* ch = so->pMcMod->recvChannels;
  if (r->reqRecvChannel && (fb == 13 || fb == 112)) {
    /* Requested channel 4 looks at index 3. In use means active with a master: a reserved one is
       configured again, one with the same master and value is reused, any other is refused. If it
       isn't in use it is configured. */
    const unsigned c = r->reqRecvChannel - 1u;
    if (ch[c].active && ch[c].master) {
      if (ch[c].reserved) return configure_recv(r, c, fb);
      if (ch[c].master == r->master && ch[c].masterParID == par) return reuse_recv(r, c);
      r->info = 0;
      return fail(r, mcERR_SLAVE_CHANNEL_USED);
    }
    return configure_recv(r, c, fb);
  }
  /* Same order as on the send side: first a channel that already has this master and value, then
     the first inactive one. */
  for (unsigned c = 0; c < MC_RECV_CHANNELS; ++c) {
    if (ch[c].master != r->master || ch[c].masterParID != par || ch[c].reserved) continue;
    if (ch[c].active) return reuse_recv(r, c);
    return configure_recv(r, c, fb);
  }
  for (unsigned c = 0; c < MC_RECV_CHANNELS; ++c)
    if (!ch[c].active) return configure_recv(r, c, fb);
  r->info = 0;
  if (!r->receiveOnly && r->master && r->master->if_kind != 0) {
    MC_SEND_CHANNEL* sc = &mc_obj_of(r->master)->pMcMod->sendChannels[r->sendIndex % MC_SEND_CHANNELS];
    /* The send channel was chosen for a receiver that gets no channel. If it isn't active its
       value is cleared, so that a later search by value doesn't match it. The modulo keeps the
       index inside the table. */
    if (!orv_atomic_relaxed_load_u8(&sc->active)) sc->ParID = 0;
  }
  return fail(r, mcERR_NO_RECV_CHANNEL);
}

static uint16_t wait_send(MC_MASTER_SEND_REQ* r, uint16_t fb) {
  ORV10AXIS_typ* m = r->master;
  MC_OBJ* o = mc_obj_of(m);
  const uint16_t par = mcMasterSendParID(r);
  if (m->if_kind == 0) {
    /* The list header is read under the record lock; if another caller holds it, the next call
       looks again. */
    if (!lockMcObj(m)) return MC_MSI_PENDING;
    const MC_PAR_LIST_HDR* h = &o->parList.hdr;
    uint16_t result = MC_MSI_PENDING;
    if (h->accepted) {
      MC_CAN_SEND_CHANNEL* ch = &can_if(m)->send[r->sendIndex];
      /* The channel is entered after the list was accepted, so a refused or aborted list leaves
         the table as it was. */
      ch->ParID = par;
      ch->master = m;
      ch->active = 1;
      if (r->sendOnly) {
        release_master(r);
        result = MC_MSI_DONE;
      } else {
        release_master(r);
        r->state = 5;
      }
    } else if (h->rejected) {
      /* The record lock has to be released here because fail gives back just the list and position
         locks. */
      unlockMcObj(m);
      return fail(r, mcERR_PAR_LIST_OVERFLOW);
    } else if (h->aborted) {
      unlockMcObj(m);
      return abort_request(r);
    }
    unlockMcObj(m);
    return result;
  }
  MC_NWC_CMD* cmd = &o->nwcCmd;
  if (cmd_done(cmd)) {
    MC_SEND_CHANNEL* sc = &o->pMcMod->sendChannels[r->sendIndex];
    sc->ParID = par;
    orv_atomic_relaxed_store_u8(&sc->active, 1);
    /* A channel that FB 111 asked for by number is marked so that the automatic search in
       send_side passes it by. */
    if (fb == 111 && r->reqSendChannel) sc->reserved = 1;
    release_master(r);
    if (r->sendOnly) return MC_MSI_DONE;
    r->state = 5;
    return MC_MSI_PENDING;
  }
  if (cmd_failed(cmd)) return fail(r, mcERR_DRIVE_ERROR);
  return MC_MSI_PENDING;
}

static uint16_t wait_recv(MC_MASTER_SEND_REQ* r, uint16_t fb) {
  ORV10AXIS_typ* s = r->slave;
  if (s->if_kind == 0) {
    /* No answer to wait for on CAN: the receiver uses the sender's channel number. */
    r->recvIndex = r->sendIndex;
    return MC_MSI_DONE;
  }
  MC_OBJ* so = mc_obj_of(s);
  MC_RECV_CHANNEL* ch = &so->pMcMod->recvChannels[r->recvIndex];
  const uint16_t par = mcMasterSendParID(r);
  /* Ends the request when the table already shows this master and value, as after reuse_recv for a
     receive-only request; no command answer is needed then. */
  if (ch->active && ch->master == r->master && ch->masterParID == par) {
    release_slave(r);
    return MC_MSI_DONE;
  }
  const MC_NWC_CMD* cmd = &so->nwcCmd;
  if (cmd_done(cmd)) {
    ch->master = r->master;
    ch->masterParID = par;
    ch->ownerFbId = 0;
    ch->active = 1;
    /* A channel requested by number with FB 13 or 112 is reserved, which takes it out of the
       search in receive_side; one found by the search is not. */
    ch->reserved = r->reqRecvChannel && (fb == 13 || fb == 112);
    /* FB 112 records its own choice; for other FBs the table notes 1, although the command carried
       255. */
    ch->interpolation = fb == 112 ? r->interpolation : 1u;
    release_slave(r);
    return MC_MSI_DONE;
  }
  if (cmd_failed(cmd)) return fail(r, mcERR_DRIVE_ERROR);
  return MC_MSI_PENDING;
}

uint16_t MasterSendInit(MC_MASTER_SEND_REQ* r, uint16_t fb) {
  /* Does one step per call. The caller sets the first state, since the engine itself moves on to
     3, 4 and 5 but never to 2. A newly configured network pair takes at least four calls: 2, 3, 4,
     5. DONE, ERROR and ABORTED leave the state as it is, so the caller must act on the result. */
  switch (r->state) {
    case 2: return send_side(r, fb);
    case 3: return receive_side(r, fb);
    case 4: r->Busy = 1; return wait_send(r, fb);
    case 5: r->Busy = 1; return wait_recv(r, fb);
    default: return MC_MSI_PENDING;
  }
}

/* ---- ReceiveNetworkDataInit ---- */

static uint16_t nd_fail(MC_NET_DATA_REQ* r, uint16_t number) {
  /* Unlike fail, this handles a single axis and reports through ErrorID and the returned event; it
     sets no Error flag. */
  unlockMcObjParArray(r->axis, r->listTicket);
  unlockPositionReceive(r->axis, r->recvLockTicket);
  r->ErrorID = number;
  r->Busy = 0;
  return MC_MSI_ERROR;
}

static uint16_t nd_configure(MC_NET_DATA_REQ* r, unsigned c, uint16_t fb) {
  ORV10AXIS_typ* ax = r->axis;
  MC_OBJ* o = mc_obj_of(ax);
  r->recvIndex = (uint8_t)c;
  /* A refusal from here on leaves the state at 3, and the receive lock stays held for the retry
     under the request's ticket. */
  if (!McParListFree(o) || !lockMcObjParArray(ax, &r->listTicket)) return MC_MSI_PENDING;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, r->listTicket);
    return MC_MSI_PENDING;
  }
  uint16_t idx = 0;
  /* Station in the low half, 922 in the high half: station 5 gives 0x039A0005. */
  const uint32_t station = (uint32_t)r->station | (uint32_t)PAR_DP_OFFSET << 16;
  enterNewParamValueToParListForce(ax, &idx, &r->interpolation, NULL, 1, mc_recv_interpol_parid[c], 1);
  enterNewParamValueToParListForce(ax, &idx, &r->bitOffset, NULL, 2, PAR_DP_OFFSET, 1);
  enterNewParamValueToParListForce(ax, &idx, &r->dataType, NULL, 2, PAR_DP_TYPE, 1);
  enterNewParamValueToParListForce(ax, &idx, &station, NULL, 4, mc_recv_station_parid[c], 1);
  if (McParListHandOver(ax, idx, 1, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, fb) != 0) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, r->listTicket);
    return MC_MSI_PENDING;
  }
  /* The list lock and the receive lock are kept until state 5 has seen the drive's answer. */
  r->state = 5;
  unlockMcObj(ax);
  return MC_MSI_PENDING;
}

static int same_point(const MC_RECV_CHANNEL* ch, const MC_NET_DATA_REQ* r) {
  /* masterParID 0 marks a channel set up by ReceiveNetworkDataInit. Interpolation is part of the
     comparison, so the same data with another interpolation gets a channel of its own. */
  return ch->masterParID == 0 && ch->station == r->station && ch->bitOffset == r->bitOffset &&
         ch->dataType == r->dataType && ch->interpolation == r->interpolation;
}

uint16_t ReceiveNetworkDataInit(MC_NET_DATA_REQ* r, uint16_t fb) {
  ORV10AXIS_typ* ax = r->axis;
  MC_MOD* mm = mc_obj_of(ax)->pMcMod;
  r->Busy = 1;
  if (r->state == 5) {
    MC_RECV_CHANNEL* ch = &mm->recvChannels[r->recvIndex];
    const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
    if (h->accepted) {
      ch->active = 1;
      /* The axis enters itself as master. That makes receive_side see the channel as in use, while
         masterParID 0 tells it apart from a coupled axis. */
      ch->master = ax;
      ch->masterParID = 0;
      ch->ownerFbId = 0;
      ch->station = r->station;
      ch->bitOffset = r->bitOffset;
      ch->dataType = r->dataType;
      ch->interpolation = r->interpolation;
      /* Reserved only if FB 115 named the channel, which keeps it out of the search below. */
      ch->reserved = fb == 115 && r->reqChannel;
      unlockMcObjParArray(ax, r->listTicket);
      unlockPositionReceive(ax, r->recvLockTicket);
      return MC_MSI_DONE;
    }
    if (h->rejected) return nd_fail(r, mcERR_DRIVE_ERROR);
    /* an aborted list ends as the master-send engine ends it: locks released */
    if (h->aborted) {
      unlockMcObjParArray(ax, r->listTicket);
      unlockPositionReceive(ax, r->recvLockTicket);
      r->Busy = 0;
      return MC_MSI_ABORTED;
    }
    return MC_MSI_PENDING;
  }
  if (r->state != 3) return MC_MSI_PENDING;
  if (fb == 115 && r->reqChannel > MC_RECV_CHANNELS) return nd_fail(r, mcERR_SCALED_VALUE);
  if (!lockPositionReceive(ax, &r->recvLockTicket)) return MC_MSI_PENDING;
  MC_RECV_CHANNEL* ch = mm->recvChannels;
  if (fb == 115 && r->reqChannel) {
    const unsigned c = r->reqChannel - 1u;
    /* A requested channel may be overwritten when it is inactive or reserved; an active one that
       was found by search may be shared, so it is refused. */
    if (ch[c].active && !ch[c].reserved) return nd_fail(r, mcERR_SLAVE_CHANNEL_USED);
    return nd_configure(r, c, fb);
  }
  for (unsigned c = 0; c < MC_RECV_CHANNELS; ++c) {
    if (!same_point(&ch[c], r) || ch[c].reserved) continue;
    if (ch[c].active) {
      r->recvIndex = (uint8_t)c;
      /* The data point is already received, so nothing is written to the drive. The list lock
         hasn't been taken on this path, so the receive lock is the one to release. */
      unlockPositionReceive(ax, r->recvLockTicket);
      return MC_MSI_DONE;
    }
    return nd_configure(r, c, fb);
  }
  for (unsigned c = 0; c < MC_RECV_CHANNELS; ++c)
    if (!ch[c].active) return nd_configure(r, c, fb);
  return nd_fail(r, mcERR_NO_RECV_CHANNEL);
}

uint16_t McMasterSendWith(MC_MASTER_SEND_REQ* r, const McMasterSendWords* w, uint16_t fb_id) {
  /* The block keeps these six words between calls while the request record may be rebuilt. Without
     the stored tickets a later call could neither re-enter nor release the locks it holds. The
     state isn't among them, so the caller has to carry r->state itself. */
  r->sendIndex = *w->sendIndex;
  r->recvIndex = *w->recvIndex;
  r->masterListTicket = *w->masterListTicket;
  r->slaveListTicket = *w->slaveListTicket;
  r->sendLockTicket = *w->sendTicket;
  r->recvLockTicket = *w->recvTicket;
  const uint16_t res = MasterSendInit(r, fb_id);
  *w->sendIndex = r->sendIndex;
  *w->recvIndex = r->recvIndex;
  *w->masterListTicket = r->masterListTicket;
  *w->slaveListTicket = r->slaveListTicket;
  *w->sendTicket = r->sendLockTicket;
  *w->recvTicket = r->recvLockTicket;
  return res;
}
