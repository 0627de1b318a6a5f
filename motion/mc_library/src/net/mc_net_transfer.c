/* The network ParID transfer blocks (mc_net_transfer.h). The set-up blocks copy what
 * they keep of their request into an MC_MASTER_SEND_REQ before each call of the engine
 * and back after it; the reading blocks copy a send channel's 8 bytes from the drive's
 * send data in every call. */
#include "mc_net_transfer.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_net.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Works on local copies and stores the three outputs together at the end, so an early return of 0
   changes none of them. Example: with period 1000, *base 5000, raw 6010, fraction 0.5 and
   inv_factor 0.1, x is 1010.5, so the base moves to 6000 and x becomes 10.5; u is then 1.05, which
   gives *whole 1 and *frac about 0.05. */
int McNetPosition(int32_t raw, float fraction, int32_t period, double inv_factor, int32_t* base, int32_t* whole,
                  float* frac) {
  if (!McFinite(fraction)) return 0;
  double x;
  int32_t b = *base;
  if (period != 0) {
    /* The difference is taken in 64 bits because raw and the base can lie near opposite ends of
       the 32-bit range, where a 32-bit subtraction would overflow. */
    x = (double)((float)((int64_t)raw - b) + fraction);
    if (x >= period) {
      b += period;
      x -= period;
    } else if (x < 0.0) {
      /* A step back below the base: raw 4990 on base 5000 with period 1000 gives x = -10, so the
         base becomes 4000 and x 990. */
      b -= period;
      x += period;
    }
  } else {
    x = (double)((float)raw + fraction);
  }
  const double u = x * inv_factor;
  int32_t w;
  /* McRealFitsI32 returns nonzero when the value does not fit, and otherwise leaves the whole part
     in w. The moved base is still in b here, so a refused value does not shift the caller's base. */
  if (McRealFitsI32(u, &w)) return 0;
  *base = b;
  *whole = w;
  *frac = (float)(u - (double)w);
  return 1;
}

/* ---- the request between the block's words and the engine ---- */

static void load(MC_MASTER_SEND_REQ* r, const MC_NET_SETUP_WORDS* w) {
  /* The callers zero the request before this, so what has to survive from one call to the next
     must be copied both here and in store(). A field added to one of them alone would start from 0
     again in each call. */
  r->state = w->state;
  r->sendIndex = w->sendIndex;
  r->recvIndex = w->recvIndex;
  r->masterListTicket = w->masterListTicket;
  r->slaveListTicket = w->slaveListTicket;
  r->sendLockTicket = w->sendLockTicket;
  r->recvLockTicket = w->recvLockTicket;
  r->Busy = w->busy;
}
/* Must run straight after the engine call: the result handling reads the channel indices from
   these words, and the end of the call reads the list tickets from them. */
static void store(const MC_MASTER_SEND_REQ* r, MC_NET_SETUP_WORDS* w) {
  w->state = r->state;
  w->sendIndex = r->sendIndex;
  w->recvIndex = r->recvIndex;
  w->masterListTicket = r->masterListTicket;
  w->slaveListTicket = r->slaveListTicket;
  w->sendLockTicket = r->sendLockTicket;
  w->recvLockTicket = r->recvLockTicket;
  w->busy = r->Busy;
}

/* Reports a rising Execute without recording it; the caller sets *mem to 1 when it takes the edge
   in state 0. An edge that comes while the block is in another state is therefore not lost: *mem
   stays 0 and the edge is reported again in each call as long as Execute is high. */
static int new_edge(uint8_t execute, uint8_t* mem) {
  const int edge = execute && !*mem;
  if (!execute) *mem = 0;
  return edge;
}

/* The receive ParID of a done transfer: by the receive channel, on a CAN slave by the
 * send channel. */
static uint16_t receive_parid(const ORV10AXIS_typ* slave, const MC_NET_SETUP_WORDS* w) {
  const unsigned k = slave->if_kind == 0 ? w->sendIndex : w->recvIndex;
  /* An index outside the table gives ParID 0 instead of a read past its end. */
  return k < MC_RECV_CHANNELS ? mc_recv_value_parid[k] : 0;
}

static void net_check(const ORV10AXIS_typ* a, const ORV10AXIS_typ* b, uint8_t* busy, uint8_t* latch, uint16_t* err,
                      uint8_t* state) {
  checkNWStatus(a, b, busy, latch, err, state, NULL);
}

/* The words of a set-up block (the MC_KV_Init… blocks) that the end of its call works
 * on: the axis it reports on and the pair's other axis (or NULL) with their list
 * tickets, and the block's own outputs and latches. */
typedef struct SetupEnd {
  /* The axes and tickets are held by value, so the structure has to be built after the state steps
     of the call, when the engine's latest tickets have been stored. The outputs and latches
     further down are pointers into the block, so changes to them take effect there directly. */
  ORV10AXIS_typ* axis;
  uint8_t axisTicket;
  ORV10AXIS_typ* other;
  uint8_t otherTicket;
  uint8_t execute;
  uint8_t *state, *done, *busy, *errorLatch, *error;
  uint16_t *internalError, *errorId;
} SetupEnd;
/* The initialiser is positional and must follow the field order of SetupEnd. It also relies on the
   block using exactly these member names, which is how one end routine serves several block types. */
#define SETUP_END_OF(b, ax, ticket, other, other_ticket)                                              \
  {(ax),          (ticket),       (other),       (other_ticket), (b)->Execute, &(b)->state, &(b)->Done, \
   &(b)->Busy,    &(b)->errorLatch, &(b)->Error, &(b)->internalError, &(b)->ErrorID}

/* The end of a set-up block's call: done (state 6) held while Execute stays; after an
 * error (state 255) the list locks given back and the error left once Execute falls;
 * then the network check and the outputs. 1 when the error was left this call. */
static int end_setup_call(uint16_t fb, uint16_t ev, const SetupEnd* v) {
  int left = 0;
  if (*v->state == 6) {
    /* If Execute fell before the transfer was done, the state goes straight back to 0 here, but
       the Done set by the caller stays 1 for this one call, so the program can still see it. */
    if (v->execute) *v->done = 1;
    else *v->state = 0;
  } else if (*v->state == 255) {
    *v->busy = 0;
    uint16_t e = 0;
    if (v->other && axisValid(v->other, v->other, &e)) unlockMcObjParArray(v->other, v->otherTicket);
    if (v->axis && axisValid(v->axis, v->axis, &e)) unlockMcObjParArray(v->axis, v->axisTicket);
    if (!v->execute) {
      *v->state = McLeaveError(v->internalError, v->errorLatch);
      left = 1;
    }
  }
  /* Catches every way back to state 0, including an engine restart, for which the caller has just
     set Busy. Without it the idle block would go on showing Busy. */
  if (*v->state == 0) *v->busy = 0;
  /* The check gets the state, error and latch by address and can put the block into its error
     state itself. It therefore runs after the state handling and before McEndCall, so that its
     error reaches the outputs in the same call. */
  net_check(v->axis, v->other, v->busy, v->errorLatch, v->internalError, v->state);
  McEndCall(fb, ev, v->axis, v->internalError, v->errorId, v->errorLatch, v->busy, v->error);
  return left;
}

/* ---- MC_KV_InitMasterParIDTransfer ---- */

void MC_KV_InitMasterParIDTransfer(MC_KV_InitMasterParIDTransfer_typ* b) {
  /* An idle block leaves at once. While an output is still set the call goes on even with Execute
     low, because that call is what clears Done or leaves the error. */
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  const uint16_t fb = MC_FB_INIT_MASTER_TRANSFER;
  uint16_t ev = 0;
  b->Done = 0;
  const int edge = new_edge(b->Execute, &b->executeMem);
  /* Slave, master and the pairing of the two are checked in that order, and the first error is the
     one reported. The ParID is copied at the start, so the engine keeps working with the same one
     if the input changes during the transfer. */
  if (b->state == 0 && edge) {
    b->executeMem = 1;
    uint16_t e = axisTake(b->Slave, &b->lastSlave);
    if (!e) e = axisTake(b->Master, &b->lastMaster);
    if (!e && !axesLinkable(b->Master, b->Slave)) e = mcERR_AXIS_INVALID;
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else {
      b->internalError = 0;
      b->errorLatch = 0;
      b->parID = b->MasterParID;
      b->ReceiveParID = 0;
      /* Clears the channel indices and lock tickets of an earlier transfer, so that the engine
         starts without any of them. */
      memset(&b->setup, 0, sizeof b->setup);
      b->setup.state = MC_MSI_START;
      b->Busy = 1;
      b->state = 2;
    }
  }
  /* The engine keeps its own progress in setup.state; this block stays in state 2 until a result
     ends the transfer. */
  if (b->state >= 2 && b->state <= 5) {
    CheckFunctMultiData k;
    memset(&k, 0, sizeof k);
    k.Slave = b->Slave;
    k.LastSlave = b->lastSlave;
    k.Master = b->Master;
    k.LastMaster = b->lastMaster;
    k.MasterParID = b->MasterParID;
    k.LastMasterParID = b->parID;
    k.Flags = CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED | CHECK_MASTER_INIT_DONE | CHECK_SLAVE_INIT_DONE;
    /* A return of 0 leaves state and Busy as they are, and the check is made again in the next
       call. The engine runs only when the check returned nonzero without an error. */
    if (CheckFunctMulti(&k)) {
      if (k.ErrorID) {
        /* The engine is not called again after a failed check, so the position locks are given
           back here. The list locks follow in end_setup_call in the same call. */
        unlockPositionSend(b->lastMaster, b->setup.sendLockTicket);
        unlockPositionReceive(b->lastSlave, b->setup.recvLockTicket);
        b->state = McEnterError(&b->internalError, &ev, k.ErrorID);
      } else {
        MC_MASTER_SEND_REQ r;
        memset(&r, 0, sizeof r);
        load(&r, &b->setup);
        r.master = b->lastMaster;
        r.slave = b->lastSlave;
        r.masterParID = b->parID;
        r.reqRecvChannel = b->SlaveChannel;
        r.Execute = b->Execute;
        r.ExecuteLatch = b->executeMem;
        r.Enable = 1;
        const uint16_t res = MasterSendInit(&r, fb);
        store(&r, &b->setup);
        b->Busy = 1;
        /* From state 0 the next call starts anew if Execute is high and executeMem is 0, as after
           a fall and a new rise during the transfer. */
        if (res == MC_MSI_RESTART) {
          b->state = 0;
        } else if (res == MC_MSI_SAME_CHANNEL) {
          /* Here the slave can use the master's parameter directly, so the result is the master's
             own ParID and not that of a receive channel. A requested ParID of 0 stands for the
             first entry of the master's ParID table. */
          b->ReceiveParID = b->parID ? b->parID : mc_obj_of(b->lastMaster)->pParIdTab[0];
          b->Done = 1;
          b->Busy = 0;
          b->state = 6;
        } else if (res == MC_MSI_DONE) {
          b->ReceiveParID = receive_parid(b->lastSlave, &b->setup);
          b->Done = 1;
          b->Busy = 0;
          b->state = 6;
          ev = MC_EVENT_DONE;
        } else if (res == MC_MSI_ERROR || res == MC_MSI_ABORTED) {
          /* An abort is reported with a fixed number; the request's ErrorID is used for an engine
             error. */
          b->state = McEnterError(&b->internalError, &ev, res == MC_MSI_ERROR ? r.ErrorID : mcERR_ABORTED_BY_FB);
        }
      }
    }
  }
  const SetupEnd v = SETUP_END_OF(b, b->lastSlave, b->setup.slaveListTicket, b->lastMaster, b->setup.masterListTicket);
  /* ReceiveParID is cleared when an error is left. After a normal end it keeps its value once
     Execute has fallen, until the next start resets it. */
  if (end_setup_call(fb, ev, &v)) b->ReceiveParID = 0;
}

/* ---- MC_KV_InitSendParID ---- */

void MC_KV_InitSendParID(MC_KV_InitSendParID_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  const uint16_t fb = MC_FB_INIT_SEND_PARID;
  uint16_t ev = 0;
  b->Done = 0;
  const int edge = new_edge(b->Execute, &b->executeMem);
  if (b->state == 0 && edge) {
    b->executeMem = 1;
    uint16_t e = axisTake(b->Axis, &b->lastAxis);
    /* ParID 0 is refused here, whereas MC_KV_InitMasterParIDTransfer accepts it as the master's
       first table entry. */
    if (!e && b->ParID == 0) e = mcERR_SCALED_VALUE;
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else {
      b->internalError = 0;
      b->errorLatch = 0;
      b->parID = b->ParID;
      b->channel = b->MasterChannel;
      b->SendChannel = 0;
      memset(&b->setup, 0, sizeof b->setup);
      b->setup.state = MC_MSI_START;
      b->Busy = 1;
      b->state = 2;
    }
  }
  if (b->state == 2) {
    b->Busy = 1;
    /* initDone has three outcomes: 0 means not ready yet, so the block stays in state 2 with Busy
       set and asks again; 1 means ready; a larger value is the error number to report. */
    const uint16_t d = initDone(b->lastAxis);
    if (d > 1) {
      b->state = McEnterError(&b->internalError, &ev, d);
    } else if (d == 1) {
      MC_MASTER_SEND_REQ r;
      memset(&r, 0, sizeof r);
      load(&r, &b->setup);
      /* Only the sending side is set up, so one axis fills both roles. */
      r.master = r.slave = b->lastAxis;
      r.masterParID = b->parID;
      r.reqSendChannel = b->channel;
      r.sendOnly = 1;
      r.Execute = b->Execute;
      r.ExecuteLatch = b->executeMem;
      r.Enable = 1;
      const uint16_t res = MasterSendInit(&r, fb);
      store(&r, &b->setup);
      if (res == MC_MSI_RESTART) {
        b->state = 0;
      } else if (res == MC_MSI_DONE) {
        /* Channels are numbered from 1 on the block's outputs and from 0 in the engine: sendIndex
           0 is shown as SendChannel 1. */
        b->SendChannel = (uint8_t)(b->setup.sendIndex + 1u);
        b->Done = 1;
        b->Busy = 0;
        b->state = 6;
        ev = MC_EVENT_DONE;
      } else if (res == MC_MSI_ERROR || res == MC_MSI_ABORTED) {
        b->state = McEnterError(&b->internalError, &ev, res == MC_MSI_ERROR ? r.ErrorID : mcERR_ABORTED_BY_FB);
      }
    }
  }
  /* Just the list ticket of the sending axis is in play, and no second axis is passed. */
  const SetupEnd v = SETUP_END_OF(b, b->lastAxis, b->setup.masterListTicket, NULL, 0);
  end_setup_call(fb, ev, &v);
}

/* ---- MC_KV_InitReceiveParID ---- */

static int served(const ORV10AXIS_typ* master) {
  /* Tells whether the master's channel data can be read on this controller. The order matters: the
     validity test has to pass before the axis's object is followed. The error number is dropped,
     because the caller can still go on with a channel given by the user. */
  uint16_t e = 0;
  return master && axisValid(master, NULL, &e) && !mc_obj_of(master)->pMcMod->channelBlocked;
}

/* Works in two stages: state 7 settles which send channel and ParID of the master are meant, and
   state 3 runs the engine for the receiving side. Both can happen in one call, since the test for
   state 3 comes after state 7. */
void MC_KV_InitReceiveParID(MC_KV_InitReceiveParID_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  const uint16_t fb = MC_FB_INIT_RECEIVE_PARID;
  uint16_t ev = 0;
  b->Done = 0;
  const int edge = new_edge(b->Execute, &b->executeMem);
  if (b->state == 0 && edge) {
    b->executeMem = 1;
    uint16_t e = axisTake(b->Slave, &b->lastSlave);
    /* One of the two is enough, because state 7 can derive the other from a master that is served.
       With both 0 there is nothing to look for. */
    if (!e && b->MasterParID == 0 && b->MasterChannel == 0) e = mcERR_SCALED_VALUE;
    if (!e && b->InterpolationMode > 4) e = mcERR_SCALED_VALUE;
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else {
      b->internalError = 0;
      b->errorLatch = 0;
      b->parID = b->MasterParID;
      b->masterChannel = b->MasterChannel;
      b->slaveChannel = b->SlaveChannel;
      b->interpolation = b->InterpolationMode;
      b->ReceiveParID = 0;
      memset(&b->setup, 0, sizeof b->setup);
      b->Busy = 1;
      b->state = 7;
    }
  }
  if (b->state == 7) {
    b->Busy = 1;
    const uint16_t d = initDone(b->lastSlave);
    if (d > 1) {
      b->state = McEnterError(&b->internalError, &ev, d);
    } else if (d == 1) {
      uint16_t e = 0;
      if (!b->Master) {
        e = mcERR_AXIS_INVALID;
      } else if (!served(b->Master)) {
        /* Without access to the master no channel can be looked up, so it has to be given. */
        if (b->masterChannel == 0) e = mcERR_SCALED_VALUE;
      } else if (b->masterChannel == 0) {
        /* The ParID cannot be 0 here, as the start refuses ParID and channel both 0. */
        b->masterChannel = FindMasterSendChannel(b->Master, b->parID);
        if (b->masterChannel == 0) e = mcERR_SCALED_VALUE;
      } else if (b->parID == 0 && b->masterChannel <= MC_SEND_CHANNELS) {
        /* A channel without a ParID takes the ParID that the channel sends now: channel 3 reads
           sendChannels[2]. The range test before it keeps the index inside the array; with a
           larger channel number the ParID stays 0. */
        b->parID = mc_obj_of(b->Master)->pMcMod->sendChannels[b->masterChannel - 1u].ParID;
      }
      if (e) {
        b->state = McEnterError(&b->internalError, &ev, e);
      } else {
        b->setup.state = MC_MSI_START_RECV;
        /* masterChannel is at least 1 on this path, since each branch that leaves it 0 sets an
           error, so the subtraction cannot wrap. */
        b->setup.sendIndex = (uint8_t)(b->masterChannel - 1u);
        b->state = 3;
      }
    }
  }
  if (b->state == 3) {
    MC_MASTER_SEND_REQ r;
    memset(&r, 0, sizeof r);
    load(&r, &b->setup);
    r.master = b->Master;
    r.slave = b->lastSlave;
    r.masterParID = b->parID;
    r.reqSendChannel = b->masterChannel;
    r.reqRecvChannel = b->slaveChannel;
    r.interpolation = b->interpolation;
    r.receiveOnly = 1;
    r.Execute = b->Execute;
    r.ExecuteLatch = b->executeMem;
    r.Enable = 1;
    const uint16_t res = MasterSendInit(&r, fb);
    store(&r, &b->setup);
    b->Busy = 1;
    if (res == MC_MSI_RESTART) {
      b->state = 0;
    } else if (res == MC_MSI_SAME_CHANNEL) {
      /* A separate receive channel is the purpose of this block, so the result that
         MC_KV_InitMasterParIDTransfer accepts as done is an error here. */
      b->state = McEnterError(&b->internalError, &ev, mcERR_SCALED_VALUE);
    } else if (res == MC_MSI_DONE) {
      b->ReceiveParID = receive_parid(b->lastSlave, &b->setup);
      b->Done = 1;
      b->Busy = 0;
      b->state = 6;
      ev = MC_EVENT_DONE;
    } else if (res == MC_MSI_ERROR || res == MC_MSI_ABORTED) {
      b->state = McEnterError(&b->internalError, &ev, res == MC_MSI_ERROR ? r.ErrorID : mcERR_ABORTED_BY_FB);
    }
  }
  const SetupEnd v = SETUP_END_OF(b, b->lastSlave, b->setup.slaveListTicket, NULL, 0);
  end_setup_call(fb, ev, &v);
}

/* ---- reading a send channel on the controller ---- */

/* The 8 bytes of send channel `ch` of the axis's drive channel: 1 copied, 0 none sent. */
static int send_value(const ORV10AXIS_typ* ax, unsigned ch, int32_t* raw, float* frac) {
  const NC_OBJ_ELE* ele = ax->element;
  const NC_MOD* m = ele->module;
  /* Covers an axis without a module and indices outside the channel tables. On a return of 0 raw
     and frac are not written, so callers set them beforehand. */
  if (!m || ele->index >= NC_AXIS_CHANNELS || ch >= NC_SEND_CHANNELS) return 0;
  const NC_CYC_DATA_REC* cd = &m->cyc_data[ele->index];
  if (!cd->send_present || !cd->send_data) return 0;
  uint8_t v[8];
  /* The bytes are copied out with memcpy because a channel's place in the frame need not be
     aligned for a 32-bit read. The first four are the integer value, the last four the float
     fraction. */
  memcpy(v, cd->send_data + NC_CYC_SEND_SIZE * ch, 8);
  memcpy(raw, v, 4);
  memcpy(frac, v + 4, 4);
  return 1;
}

/* The block's base follows the axis's when the axis was initialised again. */
static void follow_base(const MC_OBJ* o, int32_t* base, uint16_t* completions) {
  /* The base is reloaded only when the counter has changed. Between initialisations the block
     moves its own base in McNetPosition, and copying the axis's base in each call would undo that. */
  if (o->initCompletions != *completions) {
    *completions = o->initCompletions;
    *base = o->periodBase;
  }
}

void MC_KV_ReceiveParIDOnPLC(MC_KV_ReceiveParIDOnPLC_typ* b) {
  if (!b->Enable && !b->Valid && !b->Busy && !b->Error) return;
  const uint16_t fb = MC_FB_RECEIVE_PARID_ON_PLC;
  uint16_t ev = 0;
  b->Valid = 0;
  if (b->state == 0) {
    b->Busy = 0;
    b->Value = 0;
    b->ValueFraction = 0.0f;
    if (b->Enable) {
      uint16_t e = axisTake(b->Axis, &b->lastAxis);
      if (!e && b->Axis->if_kind == 0) e = mcERR_NOT_ON_CAN;
      if (!e && b->ParID == 0 && b->MasterChannel == 0) e = mcERR_SCALED_VALUE;
      /* Preset to 1 so that an input error, which skips initDone, is not mistaken for the waiting
         case 0. While waiting, the block stays in state 0 and repeats all input checks in the next
         call. */
      uint16_t d = 1;
      if (!e) {
        d = initDone(b->Axis);
        if (d > 1) e = d;
      }
      if (!e && d == 1) {
        if (b->Mode > 1 || b->MasterChannel > MC_SEND_CHANNELS) e = mcERR_SCALED_VALUE;
        uint8_t ch = b->MasterChannel;
        /* A given channel takes precedence and its ParID is not compared with the input; the
           search runs only for channel 0. */
        if (!e && ch == 0) ch = FindMasterSendChannel(b->Axis, b->ParID);
        if (!e && ch == 0) e = mcERR_SCALED_VALUE;
        if (!e) {
          const MC_OBJ* o = mc_obj_of(b->Axis);
          b->channel = (uint8_t)(ch - 1u);
          b->mode = b->Mode;
          /* Base and counter are taken together, so follow_base sees no change until the axis is
             initialised again. */
          b->base = o->periodBase;
          b->initCompletions = o->initCompletions;
          b->internalError = 0;
          b->errorLatch = 0;
          b->state = 9;
        }
      }
      if (e) b->state = McEnterError(&b->internalError, &ev, e);
      else if (d == 0) b->Busy = 1;
    }
  }
  if (b->state == 9) {
    /* Value is left as it is when Enable falls, with Valid already 0. It is zeroed when the block
       is next enabled. */
    if (!b->Enable) {
      b->state = 0;
      b->Busy = 0;
    } else if (b->Axis != b->lastAxis) {
      b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
    } else {
      b->Busy = 1;
      /* With nothing sent these stay 0, so in mode 0 the block shows Value 0 with Valid 0. */
      int32_t raw = 0;
      float frac = 0.0f;
      b->Valid = (uint8_t)send_value(b->lastAxis, b->channel, &raw, &frac);
      if (b->mode == 0) {
        b->Value = raw;
        b->ValueFraction = frac;
      } else {
        const MC_OBJ* o = mc_obj_of(b->lastAxis);
        follow_base(o, &b->base, &b->initCompletions);
        /* a value the frame carries that is not a position keeps the last one, not valid */
        if (!McNetPosition(raw, frac, o->period, o->invFactorD, &b->base, &b->Value, &b->ValueFraction))
          b->Valid = 0;
      }
    }
  } else if (b->state == 255) {
    b->Busy = 0;
    if (!b->Enable) b->state = McLeaveError(&b->internalError, &b->errorLatch);
  }
  McEndCall(fb, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy, &b->Error);
}

/* Sets up a send channel of the axis for the ParID through the engine, then reads and converts
   that channel in state 9 in each call. The first reading can follow in the same call in which the
   set-up ends. */
void MC_KV_ReadCyclicPosition(MC_KV_ReadCyclicPosition_typ* b) {
  if (!b->Enable && !b->Valid && !b->Busy && !b->Error) return;
  const uint16_t fb = MC_FB_READ_CYCLIC_POSITION;
  uint16_t ev = 0;
  b->Valid = 0;
  if (b->state == 0) {
    b->Busy = 0;
    b->Position = 0;
    b->PositionFraction = 0.0f;
    if (b->Enable) {
      uint16_t e = axisTake(b->Axis, &b->lastAxis);
      if (!e && b->Axis->if_kind == 0) e = mcERR_NOT_ON_CAN;
      uint16_t d = 1;
      if (!e) {
        d = initDone(b->Axis);
        if (d > 1) e = d;
      }
      if (e) {
        b->state = McEnterError(&b->internalError, &ev, e);
      } else if (d == 1) {
        b->initCompletions = mc_obj_of(b->Axis)->initCompletions;
        b->internalError = 0;
        b->errorLatch = 0;
        memset(&b->setup, 0, sizeof b->setup);
        b->setup.state = MC_MSI_START;
        b->state = 2;
      }
      /* Set for an error as well; the error branch at the end of the same call takes it back. */
      b->Busy = 1;
    }
  }
  if (b->state >= 2 && b->state <= 5) {
    MC_MASTER_SEND_REQ r;
    memset(&r, 0, sizeof r);
    load(&r, &b->setup);
    r.master = r.slave = b->lastAxis;
    r.masterParID = b->ParID;
    r.sendOnly = 1;
    r.Enable = b->Enable;
    /* This block is controlled by its Enable level, so Execute and its latch are fixed at 1 and
       the engine never sees a new edge. The Execute blocks do the reverse and fix Enable at 1. */
    r.Execute = r.ExecuteLatch = 1;
    const uint16_t res = MasterSendInit(&r, fb);
    store(&r, &b->setup);
    b->Busy = 1;
    if (res == MC_MSI_ENABLE_LOW) {
      b->state = 0;
      b->Busy = 0;
    } else if (res == MC_MSI_ERROR || res == MC_MSI_ABORTED) {
      b->state = McEnterError(&b->internalError, &ev, res == MC_MSI_ERROR ? r.ErrorID : mcERR_ABORTED_BY_FB);
    } else if (res == MC_MSI_DONE) {
      /* The base is read at the end of the set-up, but the counter dates from the start. If the
         axis was initialised in between, follow_base finds the difference and loads the axis's
         base again. */
      b->base = mc_obj_of(b->lastAxis)->periodBase;
      b->state = 9;
      ev = MC_EVENT_DONE;
    }
  }
  if (b->state == 9) {
    if (!b->Enable) {
      b->state = 0;
      b->Busy = 0;
    } else {
      CheckFunctSingleData k;
      memset(&k, 0, sizeof k);
      k.Axis = b->Axis;
      k.LastAxis = b->lastAxis;
      k.Flags = CHECK_AXIS_UNCHANGED | CHECK_CHANNEL_VALID;
      k.Channel = b->setup.sendIndex;
      if (CheckFunctSingle(&k) && k.ErrorID) {
        b->state = McEnterError(&b->internalError, &ev, k.ErrorID);
      } else {
        b->Busy = 1;
        const MC_OBJ* o = mc_obj_of(b->lastAxis);
        int32_t raw = 0;
        float frac = 0.0f;
        const int sent = send_value(b->lastAxis, b->setup.sendIndex, &raw, &frac);
        /* While a modulo change is pending, or without data, neither the base nor the position is
           touched. The acquire load keeps the later reads of period, factor and base from moving
           ahead of the flag. */
        if (__atomic_load_n(&o->moduloPending, __ATOMIC_ACQUIRE) || !sent) {
          b->Valid = 0;
        } else {
          follow_base(o, &b->base, &b->initCompletions);
          /* a value the frame carries that is not a position keeps the last one, not valid */
          b->Valid = (uint8_t)McNetPosition(raw, frac, o->period, o->invFactorD, &b->base, &b->Position,
                                            &b->PositionFraction);
        }
      }
    }
  }
  if (b->state == 255) {
    b->Busy = 0;
    uint16_t e = 0;
    if (b->lastAxis && axisValid(b->lastAxis, b->lastAxis, &e))
      unlockMcObjParArray(b->lastAxis, b->setup.masterListTicket);
    if (!b->Enable) b->state = McLeaveError(&b->internalError, &b->errorLatch);
  }
  McEndCall(fb, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy, &b->Error);
}

/* ---- MC_KV_GetParIDTransferInfo ---- */

static void fill_info(MC_KV_GetParIDTransferInfo_typ* b) {
  /* The caller holds both position locks, so the channel tables are read under them. The arrays
     are cleared first, so a free channel shows as zeros. */
  const ORV10AXIS_typ* ax = b->lastAxis;
  const MC_OBJ* o = mc_obj_of(ax);
  memset(b->SendChannelInfo, 0, sizeof b->SendChannelInfo);
  memset(b->ReceiveChannelInfo, 0, sizeof b->ReceiveChannelInfo);
  unsigned sends = 0, recvs = 0;
  if (ax->if_kind == 0) {
    const MC_LIST* l = o->pMcList;
    if (ax->if_index < l->canIfCount) {
      const MC_CAN_IF* c = &l->pCanIfs[ax->if_index];
      /* On a CAN interface a nonzero ParID marks a channel as taken, even if it is not active yet;
         elsewhere the active flag decides. No receive channels are counted on CAN, so all of them
         are reported as free. */
      for (unsigned k = 0; k < MC_SEND_CHANNELS; ++k)
        if (c->send[k].ParID) {
          b->SendChannelInfo[k].Active = c->send[k].active;
          b->SendChannelInfo[k].ParID = c->send[k].ParID;
          ++sends;
        }
    }
  } else {
    const MC_MOD* m = o->pMcMod;
    for (unsigned k = 0; k < MC_SEND_CHANNELS; ++k)
      if (orv_atomic_relaxed_load_u8(&m->sendChannels[k].active)) {
        b->SendChannelInfo[k].Active = 1;
        b->SendChannelInfo[k].ParID = m->sendChannels[k].ParID;
        b->SendChannelInfo[k].Reserved = m->sendChannels[k].reserved;
        ++sends;
      }
    for (unsigned k = 0; k < MC_RECV_CHANNELS; ++k) {
      const MC_RECV_CHANNEL* ch = &m->recvChannels[k];
      if (!ch->active) continue;
      MC_RECV_CHANNEL_INFO_typ* i = &b->ReceiveChannelInfo[k];
      i->Active = 1;
      i->ParID = ch->masterParID;
      i->Reserved = ch->reserved;
      i->InterpolationMode = ch->interpolation;
      /* A channel fed by a known master axis is described by that axis. Any other source is
         described by its station and the place and type of the value in the data. */
      if (ch->masterParID && ch->master) {
        const ORV10AXIS_typ* ma = (const ORV10AXIS_typ*)ch->master;
        i->NodeNumber = (uint8_t)ma->node;
        i->MasterAxis = (uint32_t)(uintptr_t)ma;
        memcpy(i->MasterName, ma->name, sizeof i->MasterName);
        /* Counted from 1, so that 0 can mean that the master has no element. */
        i->MasterChannel = (uint8_t)(ma->element ? ma->element->index + 1u : 0u);
        i->InterfaceKind = ma->if_kind;
        i->InterfaceIndex = ma->if_index;
      } else {
        i->NodeNumber = ch->station;
        i->BitOffset = ch->bitOffset;
        i->DataType = ch->dataType;
      }
      ++recvs;
    }
  }
  /* Each count comes from a loop over the same limit, so the difference cannot go below 0. */
  b->FreeSendChannels = (uint8_t)(MC_SEND_CHANNELS - sends);
  b->FreeReceiveChannels = (uint8_t)(MC_RECV_CHANNELS - recvs);
}

void MC_KV_GetParIDTransferInfo(MC_KV_GetParIDTransferInfo_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  const uint16_t fb = MC_FB_PARID_TRANSFER_INFO;
  uint16_t ev = 0;
  const int edge = new_edge(b->Execute, &b->executeMem);
  if (b->state == 0 && edge) {
    b->executeMem = 1;
    const uint16_t e = axisTake(b->Axis, &b->lastAxis);
    if (e) {
      b->state = McEnterError(&b->internalError, &ev, e);
    } else {
      b->internalError = 0;
      b->errorLatch = 0;
      b->Busy = 1;
      b->sendHeld = 0;
      b->state = 10;
    }
  }
  if (b->state == 10) {
    const uint16_t d = initDone(b->lastAxis);
    if (d > 1) {
      b->state = McEnterError(&b->internalError, &ev, d);
    } else if (d == 1) {
      /* The two locks may be won in different calls. sendHeld remembers the first one, so that the
         block does not try to take its own send lock again while it waits for the receive lock. */
      if (!b->sendHeld && lockPositionSend(b->lastAxis, &b->sendLockTicket)) b->sendHeld = 1;
      if (b->sendHeld && lockPositionReceive(b->lastAxis, &b->recvLockTicket)) {
        fill_info(b);
        unlockPositionReceive(b->lastAxis, b->recvLockTicket);
        unlockPositionSend(b->lastAxis, b->sendLockTicket);
        b->sendHeld = 0;
        b->Done = 1;
        b->Busy = 0;
        b->state = 20;
        ev = MC_EVENT_DONE;
      }
    }
  }
  /* Execute has to stay high until Done to see the result: if it fell earlier, this step clears
     the lists in the same call that filled them. */
  if ((b->state == 20 || b->state == 255) && !b->Execute) {
    b->Done = b->Busy = 0;
    b->FreeSendChannels = b->FreeReceiveChannels = 0;
    memset(b->SendChannelInfo, 0, sizeof b->SendChannelInfo);
    memset(b->ReceiveChannelInfo, 0, sizeof b->ReceiveChannelInfo);
    b->state = b->state == 255 ? McLeaveError(&b->internalError, &b->errorLatch) : 0;
  }
  if (b->state == 255) b->Busy = 0;
  McEndCall(fb, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy, &b->Error);
}
