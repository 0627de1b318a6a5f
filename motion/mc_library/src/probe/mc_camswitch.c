/* MC_DigitalCamSwitch (FB id 26): a drive's digital output switched by up to 16 cams over
 * a master position. The output drive runs the function: a cam controller (resource type
 * 3) on the master position (the master's own ParID on the same drive, else the receive
 * channel MasterSendInit sets up), a logic function (13) that ands its output with a mask
 * variable (17) holding EnableMask, and the digital output bound to the logic result. The
 * cam controller keeps five records; new cams go into the next record and the track is
 * switched to it, so that they take effect without a gap; the record the drive reports
 * active is read cyclically. A supervision error while the function runs is shown after
 * the stop list has tied the output to the constant zero.
 * States: 0 idle, 2 to 5 master position, 9 configure, 10 wait for a list, 6 to 8 cyclic
 * read, 11 running, 12 mask, 13 stop, 14 wait for the stop, 15 update, 16 wait for the
 * update, 255 error. */
#include "orv10/mc/mc_probe.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_camswitch_steps.h"
#include "mc_camswitch_math.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

#define FB              mcFB_DIGITAL_CAM_SWITCH
#define CAMCON_TYPE     3u
#define LOGIC_TYPE      13u
#define VAR_TYPE        17u
#define LOGIC_BASE      0x8400u
#define VAR_BASE        0x8800u
#define PARID_CREATE    777u
#define PARID_ENC_TYPE  97u
#define PARID_OUT_CFG   6008u
#define PARID_OUT_SRC   5776u
#define PARID_ZERO      292u
#define CAMS            16u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_DigitalCamSwitch_typ* b;
  uint16_t event;
} Ctx;

static uint16_t cc(const MC_DigitalCamSwitch_typ* b, unsigned k) { return McCamconPar(b->camSlot, k); }
static uint16_t out_src(const MC_CAMSWITCH_OUT* o) {
  return (uint16_t)(PARID_OUT_SRC + 8u * (o->OutputNumber - 1u) + o->OutputModule);
}

/* The locks that state `s` holds between calls, given back once, by the block's tickets,
 * by the step that leaves it on an error or a lost network: the output's list while a
 * list travels (10, 14, 16) and the shared steps' locks (the master transfer in 3 to 5,
 * the cyclic read in 7 and 8). Every other state holds none; the error state releases
 * nothing by the stored tickets, which are stale there (given back, or never taken) and
 * would free another block's lock once the 8-bit counter has gone round to them. */
static void release_held(MC_DigitalCamSwitch_typ* b, uint8_t s) {
  uint16_t e = 0;
  if ((s == 10u || s == 14u || s == 16u) && b->lastOutputAxis && axisValid(b->lastOutputAxis, NULL, &e))
    unlockMcObjParArray(b->lastOutputAxis, b->listTicket);
  const McCamSwitchLink l = MC_CAMSWITCH_LINK_OF(b);
  McCamSwitchReleaseIn(&l, s);
}

/* The error of a step that holds nothing any more (it gave its locks back, or an engine
 * that ended in error did). */
static int fail_free(Ctx* c, uint16_t number) {
  MC_DigitalCamSwitch_typ* b = c->b;
  b->internalError = number;
  b->busyLatch = 0;
  b->state = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return CONT;
}
/* The error of the state the block stands in: what that state holds is given back. */
static int fail(Ctx* c, uint16_t number) {
  if (c->b->state != MC_STATE_ERROR) release_held(c->b, c->b->state);
  return fail_free(c, number);
}
/* An error while the drive chain may run: stop it first (what the state holds given back,
 * so that the stop list can take the list). */
static int defer(Ctx* c, uint16_t number) {
  if (!c->b->pendingError) c->b->pendingError = number;
  release_held(c->b, c->b->state);
  c->b->state = 13;
  return CONT;
}
static int take_locks(MC_DigitalCamSwitch_typ* b, int vlx) {
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  if (!McParListFree(mc_obj_of(ax))) return 0;
  if (!lockMcObjParArray(ax, &b->listTicket)) return 0;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  if (vlx && !lockMcModVlx(ax)) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, b->listTicket);
    return 0;
  }
  return 1;
}
/* Hands the list over; 1 done (record lock released, list lock kept), 0 not (both
 * released), -1 the list overflowed (both released; it never fits on a retry). */
static int hand_over(MC_DigitalCamSwitch_typ* b, uint16_t n, uint16_t tail) {
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  const uint16_t r = McParListHandOver(ax, n, tail, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, b->listTicket);
    return r == mcERR_PAR_LIST_OVERFLOW ? -1 : 0;
  }
  return 1;
}
static void put_cams(MC_DigitalCamSwitch_typ* b, uint16_t* i, uint8_t record, int select) {
  McCamEntry e[1 + 3 * CAMS + 1];
  const MC_OBJ* m = mc_obj_of(b->lastMaster);
  const unsigned n = McCamRecordEntries(b->camSlot, record, select, b->switchesCopy.FirstOnPosition,
                                        b->switchesCopy.LastOnPosition, CAMS, (float)m->factor, 0, e);
  for (unsigned k = 0; k < n; ++k) McCamSwitchPut(b->lastOutputAxis, i, e[k].par, &e[k].value, e[k].length);
}
static void put_track_options(MC_DigitalCamSwitch_typ* b, uint16_t* i) {
  const MC_OBJ* m = mc_obj_of(b->lastMaster);
  McCamSwitchPutF(b->lastOutputAxis, i, cc(b, 4), (float)b->outputCopy.OnCompensation / 1000.0f);
  McCamSwitchPutF(b->lastOutputAxis, i, cc(b, 5), (float)b->outputCopy.OffCompensation / 1000.0f);
  McCamSwitchPutF(b->lastOutputAxis, i, cc(b, 7), b->outputCopy.Hysteresis * (float)m->factor);
}
static void copy_output(MC_DigitalCamSwitch_typ* b) {
  b->outputCopy.OutputAxis = b->OutputAxis;
  b->outputCopy.OutputModule = b->OutputModule;
  b->outputCopy.OutputNumber = b->OutputNumber;
  b->outputCopy.OnCompensation = b->OnCompensation;
  b->outputCopy.OffCompensation = b->OffCompensation;
  b->outputCopy.Hysteresis = b->Hysteresis;
  b->outputCopy.EnableMask = b->EnableMask;
}
static uint8_t active_record(const MC_DigitalCamSwitch_typ* b) {
  return (uint8_t)(mc_cyc_image_u16(mc_obj_of(b->lastOutputAxis)->pMcMod, b->readOffset) & 0xFFu);
}

/* The input check of the cam switch's REALs (0 or 29217), before any lock or list, at
 * the start and on an update: every position finite and, times the master's factor,
 * inside the drive's 32 bits; the period finite and, where it gives the track's interval,
 * inside 32 bits with the half unit it is rounded by; the hysteresis finite, not below 0
 * and inside 32 bits once scaled. A NaN is never taken as 0 (the list builder would
 * write it so). */
static uint16_t reals_check(const MC_DigitalCamSwitch_typ* b) {
  const MC_CAMSWITCH_REF* s = &b->Switches;
  const MC_OBJ* m = mc_obj_of(b->lastMaster);
  const double f = (double)m->factor;
  int32_t v;
  for (unsigned k = 0; k < 16u; ++k)
    if (McRealFitsI32((double)s->FirstOnPosition[k] * f, &v) || McRealFitsI32((double)s->LastOnPosition[k] * f, &v))
      return mcERR_SCALED_VALUE;
  if (!McFinite(s->Period) ||
      (s->Period > m->invFactor && McRealFitsI32(((double)s->Period + (double)m->halfInvFactor) * f, &v)))
    return mcERR_SCALED_VALUE;
  if (McMagnitudesOk(1, (double)b->Hysteresis) || McRealFitsI32((double)b->Hysteresis * f, &v))
    return mcERR_SCALED_VALUE;
  return 0;
}

static int state0(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  b->errorLatch = b->busyLatch = 0;
  b->internalError = b->pendingError = 0;
  b->switchesPending = b->trackPending = 0;
  b->SwitchesUpdated = b->TrackOptionsUpdated = 0;
  if (!b->Enable) return END;
  uint16_t err = axisTake(b->OutputAxis, &b->lastOutputAxis);
  if (!err) err = axisTake(b->Axis, &b->lastMaster);
  if (!err) err = reals_check(b);
  if (err) return fail(c, err);
  b->switchesCopy = b->Switches;
  if (!McCamOutputAllowed(mc_u8(b->lastOutputAxis, NC_AX_HARDWARE_CODE), b->OutputModule, b->OutputNumber))
    return fail(c, mcERR_SCALED_VALUE);
  copy_output(b);
  const uint16_t m = initDone(b->lastMaster), o = initDone(b->lastOutputAxis);
  if (m >= 29200u || o >= 29200u) {
    fail(c, m >= 29200u ? m : o);
    return END;
  }
  if (!m || !o) {
    b->busyLatch = 1;
    return END;
  }
  b->busyLatch = 1;
  b->state = MC_MSI_START;
  return CONT;
}

static int state_master(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  const McCamSwitchLink l = MC_CAMSWITCH_LINK_OF(b);
  uint16_t err = 0;
  uint8_t engine = 0;
  const uint16_t res = McCamSwitchMasterStep(&l, FB, &err, &engine);
  if (res == MC_MSI_ENABLE_LOW) {
    b->state = 0;
    return CONT;
  }
  if (res == MC_MSI_ERROR) return fail_free(c, err);
  if (res == MC_MSI_DONE || res == MC_MSI_SAME_CHANNEL) {
    b->state = 9;
    return CONT;
  }
  if (engine >= 2 && engine <= 5) b->state = engine;
  return END;
}

static int state9(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  if (!take_locks(b, 1)) return END;
  uint16_t s[3] = {0, 0, 0};
  static const uint16_t types[3] = {CAMCON_TYPE, LOGIC_TYPE, VAR_TYPE};
  for (unsigned k = 0; k < 3; ++k) {
    const uint16_t err = VlxFindAlloc(&b->ownerKey, ax, FB, types[k], 1, &s[k]);
    if (err) {
      unlockMcModVlx(ax);
      unlockMcObj(ax);
      unlockMcObjParArray(ax, b->listTicket);
      return fail(c, err);
    }
  }
  unlockMcModVlx(ax);
  b->camSlot = s[0];
  b->logicSlot = s[1];
  b->maskSlot = s[2];
  const MC_OBJ* m = mc_obj_of(b->lastMaster);
  const uint8_t code = mc_u8(ax, NC_AX_HARDWARE_CODE);
  const uint16_t logic = (uint16_t)(LOGIC_BASE + b->logicSlot), mask = (uint16_t)(VAR_BASE + b->maskSlot);
  uint16_t i = 0;
  McCamSwitchPut16(ax, &i, PARID_CREATE, cc(b, 0));
  McCamSwitchPut16(ax, &i, PARID_CREATE, logic);
  McCamSwitchPut16(ax, &i, PARID_CREATE, mask);
  if ((code == 5u || code == 6u || code == 9u) && b->outputCopy.OutputNumber <= 4u) McCamSwitchPut8(ax, &i, PARID_ENC_TYPE, 2);
  if (code != 12u)
    McCamSwitchPut32(ax, &i, (uint16_t)(PARID_OUT_CFG + b->outputCopy.OutputModule), McCamOutputConfig(b->outputCopy.OutputNumber));
  McCamSwitchPut16(ax, &i, out_src(&b->outputCopy), (uint16_t)(logic + 24u));
  McCamSwitchPut16(ax, &i, (uint16_t)(logic + 8u), cc(b, 12));
  McCamSwitchPut16(ax, &i, (uint16_t)(logic + 16u), mask);
  McCamSwitchPut16(ax, &i, logic, 8);
  McCamSwitchPut32(ax, &i, mask, b->outputCopy.EnableMask);
  McCamSwitchPut16(ax, &i, cc(b, 0), 0);
  uint16_t pos_par;
  if (mcSameDriveChannel(b->lastMaster, ax)) pos_par = m->pParIdTab ? m->pParIdTab[0] : 0;
  else pos_par = mc_recv_value_parid[b->recvChannel < MC_RECV_CHANNELS ? b->recvChannel : 0];
  McCamSwitchPut16(ax, &i, cc(b, 1), pos_par);
  int32_t start = 0, interval = 0;
  b->selectionMode = McCamTrack(b->switchesCopy.Period, m->invFactor, m->halfInvFactor, m->factor, m->period,
                                m->periodBase, &start, &interval);
  McCamSwitchPut32(ax, &i, cc(b, 2), (uint32_t)start);
  McCamSwitchPut32(ax, &i, cc(b, 3), (uint32_t)interval);
  put_track_options(b, &i);
  for (uint8_t r = 0; r < MC_CAM_RECORDS; ++r) {
    McCamSwitchPut8(ax, &i, cc(b, 15), r);
    McCamSwitchPut16(ax, &i, cc(b, 8), CAMS);
  }
  put_cams(b, &i, 0, 1);
  McCamSwitchPut8(ax, &i, cc(b, 16), 0);
  McCamSwitchPut16(ax, &i, cc(b, 0), 2);
  b->newRecord = b->reportedRecord = 0;
  const int h = hand_over(b, i, 1);
  if (h < 0) return fail(c, mcERR_PAR_LIST_OVERFLOW);
  if (h == 0) return END;
  b->state = 10;
  return END;
}

static int state10(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  b->busyLatch = 1;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(b->lastOutputAxis)->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    unlockMcObjParArray(b->lastOutputAxis, b->listTicket);
    b->InOperation = 1;
    b->state = b->configured ? 11 : 6;
    if (!b->configured && lockMcModVlx(b->lastOutputAxis)) {
      MC_VLX_STACK* st = NULL;
      SelectVlxResource(b->lastOutputAxis, CAMCON_TYPE, &st);
      st->created[b->camSlot] = 1;
      SelectVlxResource(b->lastOutputAxis, LOGIC_TYPE, &st);
      st->created[b->logicSlot] = 1;
      SelectVlxResource(b->lastOutputAxis, VAR_TYPE, &st);
      st->created[b->maskSlot] = 1;
      unlockMcModVlx(b->lastOutputAxis);
    }
    b->configured = 1;
    return CONT;
  }
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted))
    return defer(c, mcERR_SCALED_VALUE);  /* the list given back there */
  return END;
}

static int state_cyc(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  const McCamSwitchLink l = MC_CAMSWITCH_LINK_OF(b);
  const uint16_t par_ids[1] = {cc(b, 18)};
  int16_t* const img_pos[1] = {&b->readOffset};
  uint16_t err = 0;
  uint8_t engine = 0;
  const uint16_t res = McCamSwitchCycRead(&l, b->OutputAxis, par_ids, img_pos, 1, FB, &err, &engine);
  if (res == MC_CYC_ENABLE_LOW) {
    b->state = 13;
    return CONT;
  }
  if (res == MC_CYC_ERROR) return fail_free(c, err ? err : mcERR_CYC_CONFIG);
  if (res == MC_CYC_DONE) {
    b->state = 11;
    return CONT;
  }
  if (res == MC_CYC_ABORTED) { /* the list aborted: the engine gave its locks back, the read starts again */
    b->state = MC_CYC_READ_START;
    return END;
  }
  if (engine >= 6 && engine <= 8) b->state = engine;
  return END;
}

static int state11(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  b->busyLatch = b->InOperation = 1;
  if (!b->Enable) {
    b->state = 13;
    return CONT;
  }
  if (b->EnableMask != b->outputCopy.EnableMask) {
    b->state = 12;
    return CONT;
  }
  const uint8_t active = active_record(b);
  if ((b->UpdateSwitches && !b->switchesPending) || (b->UpdateTrackOptions && !b->trackPending)) {
    const uint16_t bad = reals_check(b);
    if (bad) return defer(c, bad);  /* the drive's chain runs: stopped first */
  }
  if (b->UpdateSwitches && !b->switchesPending) {
    b->switchesPending = 1;
    b->switchesCopy = b->Switches;
    b->newRecord = (uint8_t)(b->newRecord >= 3u ? 0u : b->newRecord + 1u);
    if (b->newRecord == active) b->newRecord = (uint8_t)(b->newRecord >= 3u ? 0u : b->newRecord + 1u);
    b->state = 15;
  }
  if (b->UpdateTrackOptions && !b->trackPending) {
    b->trackPending = 1;
    b->outputCopy.OnCompensation = b->OnCompensation;
    b->outputCopy.OffCompensation = b->OffCompensation;
    b->outputCopy.Hysteresis = b->Hysteresis;
    if (!b->TrackOptionsUpdated) b->state = 15;
  }
  if (active == b->newRecord && active != b->reportedRecord) {
    b->reportedRecord = active;
    b->SwitchesUpdated = 1;
  }
  if (!b->UpdateSwitches) b->switchesPending = b->SwitchesUpdated = 0;
  if (!b->UpdateTrackOptions) b->trackPending = b->TrackOptionsUpdated = 0;
  return b->state == 11 ? END : CONT;
}

static int state12(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  if (!take_locks(b, 0)) {
    b->state = 11;
    return END;
  }
  uint16_t i = 0;
  McCamSwitchPut32(b->lastOutputAxis, &i, (uint16_t)(VAR_BASE + b->maskSlot), b->EnableMask);
  if (hand_over(b, i, 0) <= 0) {  /* one entry: never overflows */
    b->state = 11;
    return END;
  }
  b->outputCopy.EnableMask = b->EnableMask;
  b->state = 10;
  return END;
}

static int state13(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  b->busyLatch = 1;
  b->InOperation = b->configured;
  if (!take_locks(b, 0)) return END;
  uint16_t i = 0;
  McCamSwitchPut16(b->lastOutputAxis, &i, cc(b, 0), 0);
  McCamSwitchPut16(b->lastOutputAxis, &i, cc(b, 12), 0);
  McCamSwitchPut16(b->lastOutputAxis, &i, out_src(&b->outputCopy), PARID_ZERO);
  if (hand_over(b, i, 0) <= 0) return END;  /* three entries: never overflows */
  b->state = 14;
  return END;
}

static int state14(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  b->busyLatch = 1;
  b->InOperation = b->configured;
  if (b->Axis != b->lastMaster) {
    b->InOperation = b->configured = 0;
    return fail(c, mcERR_AXIS_CHANGED);
  }
  const MC_PAR_LIST_HDR* h = &mc_obj_of(b->lastOutputAxis)->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    unlockMcObjParArray(b->lastOutputAxis, b->listTicket);
    b->busyLatch = b->InOperation = b->configured = 0;
    if (b->pendingError) return fail_free(c, b->pendingError);
    b->state = 0;
    return END;
  }
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
    b->InOperation = b->configured = 0;
    return fail(c, mcERR_PAR_LIST_OVERFLOW);
  }
  return END;
}

static int state15(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  b->busyLatch = b->InOperation = 1;
  if (!take_locks(b, 0)) return END;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  uint16_t i = 0;
  if (b->trackPending) put_track_options(b, &i);
  if (b->switchesPending) {
    McCamSwitchPut8(ax, &i, cc(b, 17), 0);
    put_cams(b, &i, b->newRecord, 1);
    McCamSwitchPut8(ax, &i, cc(b, 16), b->newRecord);
    McCamSwitchPut8(ax, &i, cc(b, 17), b->selectionMode);
  }
  const int h = hand_over(b, i, 1);
  if (h < 0) return defer(c, mcERR_PAR_LIST_OVERFLOW);
  if (h == 0) return END;
  b->state = 16;
  return END;
}

static int state16(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  b->busyLatch = b->InOperation = 1;
  if (b->Axis != b->lastMaster) return defer(c, mcERR_AXIS_CHANGED);
  const MC_PAR_LIST_HDR* h = &mc_obj_of(b->lastOutputAxis)->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    unlockMcObjParArray(b->lastOutputAxis, b->listTicket);
    if (b->trackPending) b->TrackOptionsUpdated = 1;
    b->state = 11;
    return END;
  }
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
    b->switchesPending = b->trackPending = 0;
    return defer(c, mcERR_SCALED_VALUE);
  }
  return END;
}

/* Holds no lock: the step that left a lock-holding state gave its locks back. */
static int state255(Ctx* c) {
  MC_DigitalCamSwitch_typ* b = c->b;
  if (!b->internalError) b->internalError = b->pendingError;
  if (b->Enable) return END;
  b->errorLatch = 0;
  b->internalError = b->pendingError = 0;
  b->state = 0;
  return END;
}

void MC_DigitalCamSwitch(MC_DigitalCamSwitch_typ* b) {
  if (!b->Enable && !b->Busy && !b->Error) return;
  Ctx c = {b, 0};
  const uint8_t from = b->state;
  checkNWStatus(b->lastOutputAxis, b->lastMaster, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL);
  if (from != MC_STATE_ERROR && b->state == MC_STATE_ERROR) release_held(b, from);
  b->InOperation = b->Busy = b->Error = 0;
  b->ErrorID = 0;
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t s = b->state;
    if (s >= 1u && s <= 11u) {
      CheckFunctMultiData k;
      memset(&k, 0, sizeof k);
      k.Slave = b->OutputAxis;
      k.LastSlave = b->lastOutputAxis;
      k.Master = b->Axis;
      k.LastMaster = b->lastMaster;
      k.Flags = CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED | CHECK_MASTER_INIT_DONE | CHECK_SLAVE_INIT_DONE |
                (s == 11u ? CHECK_CHANNEL_VALID : 0u);
      k.Channel = b->masterChannel;
      if (!CheckFunctMulti(&k)) break;
      if (k.ErrorID) {
        if (s == 10u || s == 11u) defer(&c, k.ErrorID);
        else fail(&c, k.ErrorID);
        continue;
      }
    }
    int r;
    switch (s) {
      case 0: r = state0(&c); break;
      case 2:
      case 3:
      case 4:
      case 5: r = state_master(&c); break;
      case 6:
      case 7:
      case 8: r = state_cyc(&c); break;
      case 9: r = state9(&c); break;
      case 10: r = state10(&c); break;
      case 11: r = state11(&c); break;
      case 12: r = state12(&c); break;
      case 13: r = state13(&c); break;
      case 14: r = state14(&c); break;
      case 15: r = state15(&c); break;
      case 16: r = state16(&c); break;
      default: r = state255(&c); break;
    }
    if (r == END || b->state == s) break;
  }
  if (c.event) writeNetTraceInfo(((uint32_t)FB << 16) | c.event, b->lastOutputAxis, b->internalError);
  if (b->internalError) {
    b->errorLatch = 1;
    b->busyLatch = 0;
  }
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
}
