/* MC_KV_DigitalCamSwitch (FB id 106): the extended cam switch. On the output drive (the
 * master's own drive when OutputAxis is 0) it runs a cam controller (type 3, as
 * MC_DigitalCamSwitch's) on the master position, with five records of up to 64 cams
 * written from the block's input, and routes its output through the channel's bit
 * functions (type 19): function 1 collects the output of every extended cam switch of
 * the channel (one bit position each, read back cyclically as OutputState), function 2
 * drives the parameter output when OutputParID is given, else the digital output, and
 * function 3 the digital output when both are given. The channel's cam-switch table
 * hands out eight indexes, each keeping its cam controller for the next block that takes
 * it; the bit functions and bit positions stay with the channel. A configuration longer
 * than one list goes out in several (mc_kv_camswitch_math). A supervision error while the
 * function runs is shown after the stop list has tied the outputs to the constant zero.
 * States: 0 idle, 2 to 5 master position, 10 cam controller, 11 and 12 bit functions and
 * positions, 15 cam records, 14 configuration, 16 hand-over, 17 wait for the list, 6 to
 * 8 cyclic read, 18 running, 19 update, 20 stop, 255 error. */
#include "orv10/mc/mc_probe_kv.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_camswitch_steps.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_kv_camswitch_math.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

#define FB             mcFB_KV_DIGITAL_CAM_SWITCH
#define CAMCON_TYPE    3u
#define BIT_TYPE       19u
#define PARID_CREATE   777u
#define PARID_ENC_TYPE 97u
#define PARID_OUT_CFG  6008u
#define PARID_OUT_SRC  5776u
#define PARID_ZERO     292u
#define CMD_SELECT     1u
#define CMD_UPDATE     2u
#define CMD_TRACK      4u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_KV_DigitalCamSwitch_typ* b;
  uint16_t event;
} Ctx;

static MC_KV_CAMSW_TABLE* table(const MC_KV_DigitalCamSwitch_typ* b) {
  return &mc_obj_of(b->lastOutputAxis)->pMcMod->kvCamSwitch;
}
static uint16_t cc(const MC_KV_DigitalCamSwitch_typ* b, unsigned k) { return McCamconPar(b->camSlot, k); }
static int has_digital(const MC_KV_DigitalCamSwitch_typ* b) { return b->outputModule || b->outputNumber; }
/* The bit function that drives the digital output: 3 with a parameter output, else 2. */
static unsigned digital_function(const MC_KV_DigitalCamSwitch_typ* b) { return b->outputParID ? 2u : 1u; }
static uint16_t bit(const MC_KV_DigitalCamSwitch_typ* b, unsigned f, unsigned k) { return McKvBitPar(b->bitSlot[f], k); }
static uint16_t out_src(const MC_KV_DigitalCamSwitch_typ* b) {
  return (uint16_t)(PARID_OUT_SRC + 8u * (b->outputNumber - 1u) + b->outputModule);
}

/* The output axis's list, taken for a new list (kept while one is open: built, handed
 * over or travelling, marked by listOpen). */
static int open_list(MC_KV_DigitalCamSwitch_typ* b) {
  if (b->listOpen) return 1;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  if (!McParListFree(mc_obj_of(ax)) || !lockMcObjParArray(ax, &b->listTicket)) return 0;
  b->listOpen = 1;
  b->listEntries = 0;
  return 1;
}
static void close_list(MC_KV_DigitalCamSwitch_typ* b) {
  uint16_t e = 0;
  if (b->listOpen && b->lastOutputAxis && axisValid(b->lastOutputAxis, NULL, &e))
    unlockMcObjParArray(b->lastOutputAxis, b->listTicket);
  b->listOpen = 0;
  b->listEntries = 0;
}
/* The locks that state `s` holds between calls, given back once, by the block's tickets,
 * by the step that leaves it on an error or a lost network: its own list while one is
 * open (listOpen) and the shared steps' locks (the master transfer in 3 to 5, the cyclic
 * read in 7 and 8). The error state releases nothing by the stored tickets, which are
 * stale there (given back, or never taken) and would free another block's lock once the
 * 8-bit counter has gone round to them. */
static void release_held(MC_KV_DigitalCamSwitch_typ* b, uint8_t s) {
  close_list(b);
  const McCamSwitchLink l = MC_CAMSWITCH_LINK_OF(b);
  McCamSwitchReleaseIn(&l, s);
}

/* The error of a step that holds nothing of the shared steps any more (an engine that
 * ended in error gave its locks back). */
static int fail_free(Ctx* c, uint16_t number) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  close_list(b);
  if (!b->internalError) b->internalError = number;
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
/* An error while the drive function may run: stop it first (what the state holds of the
 * shared steps given back; an open list is the stop's). */
static int defer(MC_KV_DigitalCamSwitch_typ* b, uint16_t number) {
  if (!b->pendingError) b->pendingError = number;
  const McCamSwitchLink l = MC_CAMSWITCH_LINK_OF(b);
  McCamSwitchReleaseIn(&l, b->state);
  b->state = 20;
  return CONT;
}
static void free_index(MC_KV_DigitalCamSwitch_typ* b) {
  if (!b->camIndex || !b->lastOutputAxis) return;
  table(b)->inUse[b->camIndex - 1u] = 0;
  b->camIndex = 0;
}
static int created(const MC_KV_DigitalCamSwitch_typ* b, uint16_t type, uint16_t slot) {
  MC_VLX_STACK* st = NULL;
  SelectVlxResource(b->lastOutputAxis, type, &st);
  return st->created[slot];
}
/* The track options as the block's inputs hold them (checked by track_check first). */
static void copy_track(MC_KV_DigitalCamSwitch_typ* b) {
  b->onComp = b->OnCompensation;
  b->offComp = b->OffCompensation;
  b->filterTime = b->FilterTime;
  b->hysteresis = b->Hysteresis;
  b->modeOption = b->ModeOption;
}
static void put_track(MC_KV_DigitalCamSwitch_typ* b, uint16_t* i) {
  const ORV10AXIS_typ* ax = b->lastOutputAxis;
  McCamSwitchPutF(ax, i, cc(b, 4), b->onComp);
  McCamSwitchPutF(ax, i, cc(b, 5), b->offComp);
  McCamSwitchPutF(ax, i, cc(b, 6), b->filterTime);
  McCamSwitchPutF(ax, i, cc(b, 7), b->hysteresis * (float)mc_obj_of(b->lastMaster)->factor);
}
static uint8_t cyc_u8(const MC_KV_DigitalCamSwitch_typ* b, int16_t at) {
  return (uint8_t)(mc_cyc_image_u16(mc_obj_of(b->lastOutputAxis)->pMcMod, at) & 0xFFu);
}

/* The input checks of the block's REALs (0 or 29217), run before any lock or list: at
 * the start for every input, on UpdateRecord for the record it rewrites and on
 * UpdateTrackOptions for the track options. A value that reaches the drive in drive units
 * must, times the master's factor, lie inside the drive's 32 bits; a NaN is never taken
 * as 0 (the list builder would write it so).
 * record_check: every position of the record finite and inside 32 bits once scaled. */
static uint16_t record_check(const MC_KV_CAM_RECORD* r, double factor) {
  int32_t v;
  for (unsigned k = 0; k < MC_KV_CAMS; ++k)
    if (McRealFitsI32((double)r->FirstOnPosition[k] * factor, &v) ||
        McRealFitsI32((double)r->LastOnPosition[k] * factor, &v))
      return mcERR_SCALED_VALUE;
  return 0;
}
/* track_check: the compensations and the filter time (written unchanged) finite, the
 * hysteresis finite, not below 0 and inside 32 bits once scaled. */
static uint16_t track_check(const MC_KV_DigitalCamSwitch_typ* b, double factor) {
  int32_t v;
  if (McRealsFinite(3, (double)b->OnCompensation, (double)b->OffCompensation, (double)b->FilterTime) ||
      McMagnitudesOk(1, (double)b->Hysteresis) || McRealFitsI32((double)b->Hysteresis * factor, &v))
    return mcERR_SCALED_VALUE;
  return 0;
}
/* reals_check, at the start: every record, the track options, and the period and the
 * track start finite and, with the half unit they are rounded by, inside 32 bits once
 * scaled (the period only where it gives the track's interval). */
static uint16_t reals_check(const MC_KV_DigitalCamSwitch_typ* b) {
  const MC_OBJ* m = mc_obj_of(b->lastMaster);
  const double f = (double)m->factor, h = (double)m->halfInvFactor;
  for (unsigned r = 0; r < MC_KV_CAM_RECORDS; ++r)
    if (record_check(&b->Records[r], f)) return mcERR_SCALED_VALUE;
  int32_t v;
  if (!McFinite(b->Period) || McRealFitsI32(((double)b->TrackStart + (b->TrackStart >= 0.0f ? h : -h)) * f, &v) ||
      (b->Period > m->invFactor && McRealFitsI32(((double)b->Period + h) * f, &v)))
    return mcERR_SCALED_VALUE;
  return track_check(b, f);
}
static double master_factor(const MC_KV_DigitalCamSwitch_typ* b) { return (double)mc_obj_of(b->lastMaster)->factor; }

static int state0(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  b->errorLatch = b->busyLatch = b->inOperation = 0;
  b->internalError = b->pendingError = 0;
  b->selectTaken = b->updateTaken = b->trackTaken = 0;
  b->selectedLatch = b->updatedLatch = b->trackLatch = 0;
  b->configured = b->pendingCommand = 0;
  if (!b->Enable) return END;
  uint16_t err = 0;
  if (b->OutputAxis) err = axisTake(b->OutputAxis, &b->lastOutputAxis);
  if (!err) err = axisTake(b->Axis, &b->lastMaster);
  if (err) return fail(c, err);
  if (!b->OutputAxis) b->lastOutputAxis = b->lastMaster;
  b->outputAxisInput = b->OutputAxis;
  const uint16_t m = initDone(b->lastMaster), o = initDone(b->lastOutputAxis);
  if (m >= 29200u || o >= 29200u) {
    fail(c, m >= 29200u ? m : o);
    return END;
  }
  b->busyLatch = 1;
  if (!m || !o) return END;
  if ((b->OutputModule || b->OutputNumber) &&
      !McCamOutputAllowed(mc_u8(b->lastOutputAxis, NC_AX_HARDWARE_CODE), b->OutputModule, b->OutputNumber))
    return fail(c, mcERR_SCALED_VALUE);
  if ((err = reals_check(b)) != 0) return fail(c, err);
  b->periodCopy = b->Period;
  b->trackStartCopy = b->TrackStart;
  memcpy(b->records, b->Records, sizeof b->records);
  b->masterParIDCopy = b->MasterParID;
  b->outputParID = b->OutputParID;
  b->outputModule = b->OutputModule;
  b->outputNumber = b->OutputNumber;
  copy_track(b);
  b->recordNumber = b->RecordNumber;
  b->parOutEnabled = b->EnableParIDOutput;
  b->digOutEnabled = b->EnableDigitalOutput;
  b->bitNeeded = (uint8_t)(1u + (has_digital(b) ? 1u : 0u) + (b->outputParID ? 1u : 0u));
  b->listOpen = 0;
  b->state = MC_MSI_START;
  return CONT;
}

static int state_master(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  if (!b->Enable) { /* the engine's Enable-low outcome of an Enable-type block */
    b->state = 0;
    return CONT;
  }
  const McCamSwitchLink l = MC_CAMSWITCH_LINK_OF(b);
  uint16_t err = 0;
  uint8_t engine = 0;
  const uint16_t res = McCamSwitchMasterStep(&l, FB, &err, &engine);
  if (res == MC_MSI_ERROR) return fail_free(c, err);
  if (res == MC_MSI_SAME_CHANNEL) {
    const MC_OBJ* m = mc_obj_of(b->lastMaster);
    b->positionParID = b->masterParIDCopy ? b->masterParIDCopy : (m->pParIdTab ? m->pParIdTab[0] : 0u);
    b->state = 10;
    return CONT;
  }
  if (res == MC_MSI_DONE) {
    b->positionParID = mc_recv_value_parid[b->recvChannel < MC_RECV_CHANNELS ? b->recvChannel : 0];
    b->state = 10;
    return CONT;
  }
  if (engine >= 2 && engine <= 5) b->state = engine;
  return END;
}

static int state10(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  if (!lockMcModVlx(ax)) return END;
  MC_KV_CAMSW_TABLE* t = table(b);
  unsigned k = 0;
  while (k < MC_KV_CAMSW_INDEXES && t->inUse[k]) ++k;
  if (k == MC_KV_CAMSW_INDEXES) {
    unlockMcModVlx(ax);
    return fail(c, mcERR_VLX_NOT_AVAILABLE);
  }
  if (t->camSlot[k]) {
    b->camSlot = (uint16_t)(t->camSlot[k] - 1u);
  } else {
    uint16_t s = 0;
    const uint16_t err = VlxFindAlloc(&b->ownerKey, ax, FB, CAMCON_TYPE, 1, &s);
    if (err) {
      unlockMcModVlx(ax);
      return fail(c, err);
    }
    b->camSlot = s;
    t->camSlot[k] = (uint16_t)(s + 1u);
  }
  t->inUse[k] = 1;
  b->camIndex = (uint8_t)(k + 1u);
  unlockMcModVlx(ax);
  b->state = 12;
  return CONT;
}

/* The channel's missing bit functions, in consecutive slots. */
static int state11(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  if (!lockMcModVlx(ax)) return END;
  MC_KV_CAMSW_TABLE* t = table(b);
  if (t->bitCount < b->bitNeeded) {
    const uint8_t missing = (uint8_t)(b->bitNeeded - t->bitCount);
    uint16_t s = 0;
    const uint16_t err = VlxAlloc(NULL, ax, FB, BIT_TYPE, missing, &s);
    if (err) {
      unlockMcModVlx(ax);
      return fail(c, err);
    }
    for (unsigned j = 0; j < missing; ++j) t->bitSlot[t->bitCount + j] = (uint16_t)(s + missing - 1u - j);
    t->bitCount = b->bitNeeded;
  }
  unlockMcModVlx(ax);
  b->state = 12;
  return CONT;
}

static int state12(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  MC_KV_CAMSW_TABLE* t = table(b);
  if (t->bitCount < b->bitNeeded) {
    b->state = 11;
    return CONT;
  }
  if (!lockMcModVlx(ax)) return END;
  for (unsigned f = 0; f < b->bitNeeded; ++f) {
    b->bitSlot[f] = t->bitSlot[f];
    uint8_t* pos = &t->bitPos[f][b->camSlot & 7u];
    if (!*pos) *pos = ++t->bitHanded[f];
    b->bitPos[f] = *pos;
  }
  unlockMcModVlx(ax);
  b->resumeRecord = b->resumeCam = b->resumePhase = 0;
  b->lastRecord = MC_KV_CAM_RECORDS - 1u;
  b->followState = 6;
  b->state = 15;
  return CONT;
}

/* The routing of the cam output through bit function f at the block's position. */
static void put_route(MC_KV_DigitalCamSwitch_typ* b, uint16_t* i, unsigned f, int digital) {
  const ORV10AXIS_typ* ax = b->lastOutputAxis;
  const unsigned p = b->bitPos[f];
  McCamSwitchPut32(ax, i, bit(b, f, 8u + p), 0);
  McCamSwitchPut16(ax, i, bit(b, f, 16u + p), cc(b, 12));
  if (digital) {
    const uint8_t code = mc_u8(ax, NC_AX_HARDWARE_CODE);
    if ((code == 5u || code == 6u || code == 9u) && b->outputNumber <= 4u) McCamSwitchPut8(ax, i, PARID_ENC_TYPE, 2);
    if (code != 12u) McCamSwitchPut32(ax, i, (uint16_t)(PARID_OUT_CFG + b->outputModule), McCamOutputConfig(b->outputNumber));
    McCamSwitchPut32(ax, i, bit(b, f, p), b->digOutEnabled);
    McCamSwitchPut16(ax, i, out_src(b), bit(b, f, 26u + p));
  } else {
    McCamSwitchPut32(ax, i, bit(b, f, p), b->parOutEnabled);
    McCamSwitchPut16(ax, i, b->outputParID, bit(b, f, 26u + p));
  }
  McCamSwitchPut16(ax, i, bit(b, f, 0), 9);
}

static void put_configuration(MC_KV_DigitalCamSwitch_typ* b, uint16_t* i) {
  const ORV10AXIS_typ* ax = b->lastOutputAxis;
  const MC_OBJ* m = mc_obj_of(b->lastMaster);
  for (unsigned f = 0; f < b->bitNeeded; ++f)
    if (!created(b, BIT_TYPE, b->bitSlot[f])) McCamSwitchPut16(ax, i, PARID_CREATE, bit(b, f, 0));
  McCamSwitchPut16(ax, i, cc(b, 0), 0);
  McCamSwitchPut16(ax, i, cc(b, 1), b->positionParID);
  int32_t start = 0, interval = 0;
  b->selectionMode = McCamTrack(b->periodCopy, m->invFactor, m->halfInvFactor, m->factor, m->period, m->periodBase,
                                &start, &interval);
  start = McKvTrackStart(b->trackStartCopy, m->halfInvFactor, m->factor, m->period, m->periodBase);
  McCamSwitchPut32(ax, i, cc(b, 2), (uint32_t)start);
  McCamSwitchPut32(ax, i, cc(b, 3), (uint32_t)interval);
  put_track(b, i);
  McCamSwitchPut8(ax, i, cc(b, 16), b->recordNumber);
  McCamSwitchPut8(ax, i, cc(b, 17), b->selectionMode);
  McCamSwitchPut16(ax, i, cc(b, 0), b->modeOption ? 18u : 2u);
  const unsigned p = b->bitPos[0];
  McCamSwitchPut32(ax, i, bit(b, 0, p), 255);
  McCamSwitchPut32(ax, i, bit(b, 0, 8u + p), p - 1u);
  McCamSwitchPut16(ax, i, bit(b, 0, 16u + p), cc(b, 12));
  McCamSwitchPut16(ax, i, bit(b, 0, 0), 4);
  if (b->outputParID) put_route(b, i, 1, 0);
  if (has_digital(b)) put_route(b, i, digital_function(b), 1);
}

static int state15(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  if (!open_list(b)) return END;
  const int first = b->followState == 6 && b->resumeRecord == 0 && b->resumePhase == 0;
  if (first && !created(b, CAMCON_TYPE, b->camSlot)) McCamSwitchPut16(ax, &b->listEntries, PARID_CREATE, cc(b, 0));
  McKvCamCursor cur = {b->resumeRecord, b->resumeCam, b->resumePhase, b->lastRecord};
  McCamEntry e[MC_KV_LIST_FULL + 3u];
  const unsigned n = McKvCamRecordsFill(b->camSlot, b->records, (float)mc_obj_of(b->lastMaster)->factor, &cur,
                                        b->listEntries, e);
  for (unsigned k = 0; k < n; ++k) McCamSwitchPut(ax, &b->listEntries, e[k].par, &e[k].value, e[k].length);
  b->resumeRecord = cur.record;
  b->resumeCam = cur.cam;
  b->resumePhase = cur.phase;
  if (!McKvCamRecordsDone(&cur)) {
    b->state = 16;  /* the next list resumes here */
    b->pendingCommand |= 0x80u;
    return CONT;
  }
  b->pendingCommand &= (uint8_t)~0x80u;
  if (b->followState == 6 && b->listEntries <= MC_KV_CONFIG_ROOM) put_configuration(b, &b->listEntries);
  else if (b->followState == 6) b->followState = 14;
  b->state = 16;
  return CONT;
}

static int state14(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  if (!open_list(b)) return END;
  put_configuration(b, &b->listEntries);
  b->followState = 6;
  b->state = 16;
  return CONT;
}

static int state16(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  if (!lockMcObj(ax)) return END;
  const uint16_t r = McParListHandOver(ax, b->listEntries, 1, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB);
  unlockMcObj(ax);
  if (r == mcERR_PAR_LIST_OVERFLOW) {
    close_list(b);
    return fail(c, r);
  }
  if (r != 0) return END;
  b->state = 17;
  return END;
}

static int state17(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(b->lastOutputAxis)->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    close_list(b);
    const int more = (b->pendingCommand & 0x80u) != 0;
    if (more) { /* the records go on in the next list */
      b->state = 15;
      return CONT;
    }
    if (b->followState == 0) {
      b->inOperation = b->configured = 0;
      b->busyLatch = 0;
      if (b->pendingError) return fail(c, b->pendingError);
      b->state = 0;
      return END;
    }
    if (b->followState == 6 && !b->configured && lockMcModVlx(b->lastOutputAxis)) {
      MC_VLX_STACK* st = NULL;
      SelectVlxResource(b->lastOutputAxis, CAMCON_TYPE, &st);
      st->created[b->camSlot] = 1;
      SelectVlxResource(b->lastOutputAxis, BIT_TYPE, &st);
      for (unsigned f = 0; f < b->bitNeeded; ++f) st->created[b->bitSlot[f]] = 1;
      unlockMcModVlx(b->lastOutputAxis);
      b->configured = 1;
    }
    if (b->pendingCommand & CMD_SELECT) b->selectedLatch = 1;
    if (b->pendingCommand & CMD_UPDATE) b->updatedLatch = 1;
    if (b->pendingCommand & CMD_TRACK) b->trackLatch = 1;
    b->pendingCommand = 0;
    b->state = b->followState;
    return CONT;
  }
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
    close_list(b);
    b->pendingCommand = 0;
    if (b->followState == 0) return fail(c, b->pendingError ? b->pendingError : mcERR_SCALED_VALUE);
    return defer(b, mcERR_SCALED_VALUE);
  }
  return END;
}

static int state_cyc(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  const McCamSwitchLink l = MC_CAMSWITCH_LINK_OF(b);
  const uint16_t par_ids[2] = {bit(b, 0, 25), cc(b, 18)};
  int16_t* const img_pos[2] = {&b->readOffsetBits, &b->readOffsetRecord};
  uint16_t err = 0;
  uint8_t engine = 0;
  const uint16_t res = McCamSwitchCycRead(&l, b->outputAxisInput ? b->outputAxisInput : b->Axis, par_ids, img_pos, 2,
                                          FB, &err, &engine);
  if (res == MC_CYC_ENABLE_LOW || res == MC_CYC_ERROR) { /* the engine gave its locks back */
    b->state = MC_CYC_READ_START;
    return defer(b, res == MC_CYC_ERROR ? (err ? err : mcERR_CYC_CONFIG) : 0);
  }
  if (res == MC_CYC_DONE) {
    b->inOperation = 1;
    b->state = 18;
    return CONT;
  }
  if (res == MC_CYC_ABORTED) { /* the list aborted: the engine gave its locks back, the read starts again */
    b->state = MC_CYC_READ_START;
    return END;
  }
  if (engine >= 6 && engine <= 8) b->state = engine;
  return END;
}

static int state18(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  b->inOperation = 1;
  if (!b->Enable) return defer(b, 0);
  if (!b->SelectRecord) b->selectTaken = b->selectedLatch = 0;
  if (!b->UpdateRecord) b->updateTaken = b->updatedLatch = 0;
  if (!b->UpdateTrackOptions) b->trackTaken = b->trackLatch = 0;
  const int cmd = (b->SelectRecord && !b->selectTaken) || (b->UpdateRecord && !b->updateTaken) ||
                  (b->UpdateTrackOptions && !b->trackTaken) ||
                  (b->outputParID && b->EnableParIDOutput != b->parOutEnabled) ||
                  (has_digital(b) && b->EnableDigitalOutput != b->digOutEnabled);
  if (!cmd) return END;
  b->state = 19;
  return CONT;
}

static int state19(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  const int select = b->SelectRecord && !b->selectTaken, update = b->UpdateRecord && !b->updateTaken;
  const int track = b->UpdateTrackOptions && !b->trackTaken;
  if (select && update) return defer(b, mcERR_MULTIPLE_COMMANDS);
  if (update && (b->RecordNumber >= MC_KV_CAM_RECORDS || b->RecordNumber == cyc_u8(b, b->readOffsetRecord)))
    return defer(b, mcERR_SCALED_VALUE);
  /* the values the update sends, before the list: refused, the function is stopped */
  if ((update && record_check(&b->Records[b->RecordNumber], master_factor(b))) ||
      (track && track_check(b, master_factor(b))))
    return defer(b, mcERR_SCALED_VALUE);
  if (!open_list(b)) return END;
  b->pendingCommand = 0;
  if (select) {
    b->selectTaken = 1;
    b->pendingCommand |= CMD_SELECT;
    McCamSwitchPut8(ax, &b->listEntries, cc(b, 17), 0);
    McCamSwitchPut8(ax, &b->listEntries, cc(b, 16), b->RecordNumber);
    McCamSwitchPut8(ax, &b->listEntries, cc(b, 17), b->selectionMode);
  }
  if (track) {
    b->trackTaken = 1;
    b->pendingCommand |= CMD_TRACK;
    copy_track(b);
    put_track(b, &b->listEntries);
  }
  if (b->outputParID && b->EnableParIDOutput != b->parOutEnabled) {
    b->parOutEnabled = b->EnableParIDOutput;
    McCamSwitchPut32(ax, &b->listEntries, bit(b, 1, b->bitPos[1]), b->parOutEnabled);
  }
  if (has_digital(b) && b->EnableDigitalOutput != b->digOutEnabled) {
    const unsigned f = digital_function(b);
    b->digOutEnabled = b->EnableDigitalOutput;
    McCamSwitchPut32(ax, &b->listEntries, bit(b, f, b->bitPos[f]), b->digOutEnabled);
  }
  b->followState = 18;
  if (update) {
    b->updateTaken = 1;
    b->pendingCommand |= CMD_UPDATE;
    memcpy(&b->records[b->RecordNumber], &b->Records[b->RecordNumber], sizeof b->records[0]);
    b->resumeRecord = b->lastRecord = b->RecordNumber;
    b->resumeCam = b->resumePhase = 0;
    b->state = 15;
    return CONT;
  }
  b->state = 16;
  return CONT;
}

static int state20(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  ORV10AXIS_typ* ax = b->lastOutputAxis;
  b->busyLatch = 1;
  b->listEntries = 0;  /* a list begun and not handed over is dropped */
  b->pendingCommand = 0;
  if (!open_list(b)) return END;
  if (!lockMcModVlx(ax)) return END;
  free_index(b);
  unlockMcModVlx(ax);
  McCamSwitchPut16(ax, &b->listEntries, cc(b, 0), 0);
  McCamSwitchPut16(ax, &b->listEntries, cc(b, 12), 0);
  if (b->outputParID) McCamSwitchPut16(ax, &b->listEntries, b->outputParID, PARID_ZERO);
  if (has_digital(b)) McCamSwitchPut16(ax, &b->listEntries, out_src(b), PARID_ZERO);
  b->followState = 0;
  b->state = 16;
  return CONT;
}

static int state255(Ctx* c) {
  MC_KV_DigitalCamSwitch_typ* b = c->b;
  uint16_t e = 0;
  b->busyLatch = b->inOperation = 0;
  b->errorLatch = 1;
  /* no lock by a stored ticket: the step that left a lock-holding state gave it back */
  if (b->lastOutputAxis && axisValid(b->lastOutputAxis, NULL, &e) && b->camIndex && lockMcModVlx(b->lastOutputAxis)) {
    free_index(b);
    unlockMcModVlx(b->lastOutputAxis);
  }
  if (!b->internalError) b->internalError = b->pendingError;
  if (b->Enable) return END;
  b->errorLatch = 0;
  b->internalError = b->pendingError = 0;
  b->state = 0;
  return END;
}

static int supervised(uint8_t s) { return (s >= 2u && s <= 5u) || (s >= 10u && s <= 15u) || s == 18u; }

void MC_KV_DigitalCamSwitch(MC_KV_DigitalCamSwitch_typ* b) {
  if (!b->Enable && !b->Busy && !b->Error) return;
  Ctx c = {b, 0};
  const uint8_t from = b->state;
  checkNWStatus(b->lastOutputAxis, b->lastMaster, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL);
  if (from != MC_STATE_ERROR && b->state == MC_STATE_ERROR) release_held(b, from);
  b->InOperation = b->Busy = b->Error = 0;
  b->ErrorID = 0;
  b->RecordSelected = b->RecordUpdated = b->TrackOptionsUpdated = 0;
  b->ActiveRecord = 0;
  b->OutputState = 0;
  for (int guard = 0; guard < 24; ++guard) {
    const uint8_t s = b->state;
    if (supervised(s)) {
      CheckFunctMultiData k;
      memset(&k, 0, sizeof k);
      k.Slave = b->OutputAxis ? b->OutputAxis : b->Axis;
      k.LastSlave = b->lastOutputAxis;
      k.Master = b->Axis;
      k.LastMaster = b->lastMaster;
      k.MasterParID = b->MasterParID;
      k.LastMasterParID = b->masterParIDCopy;
      k.Flags = CHECK_MASTER_UNCHANGED | CHECK_SLAVE_UNCHANGED | (s == 18u ? CHECK_CHANNEL_VALID : 0u);
      k.Channel = b->masterChannel;
      if (!CheckFunctMulti(&k)) break;
      if (k.ErrorID) {
        if (s == 18u || (s == 15u && b->followState == 18u)) {
          defer(b, k.ErrorID);
        } else {
          if (s >= 10u && s <= 15u && lockMcModVlx(b->lastOutputAxis)) {
            free_index(b);
            unlockMcModVlx(b->lastOutputAxis);
          }
          fail(&c, k.ErrorID);
        }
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
      case 10: r = state10(&c); break;
      case 11: r = state11(&c); break;
      case 12: r = state12(&c); break;
      case 14: r = state14(&c); break;
      case 15: r = state15(&c); break;
      case 16: r = state16(&c); break;
      case 17: r = state17(&c); break;
      case 18: r = state18(&c); break;
      case 19: r = state19(&c); break;
      case 20: r = state20(&c); break;
      default: r = state255(&c); break;
    }
    if (r == END || b->state == s) break;
  }
  if (c.event) writeNetTraceInfo(((uint32_t)FB << 16) | c.event, b->lastOutputAxis, b->internalError);
  if (b->internalError) {
    b->errorLatch = 1;
    b->busyLatch = b->inOperation = 0;
  }
  b->Busy = b->busyLatch || b->inOperation;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
  b->InOperation = b->inOperation;
  b->RecordSelected = b->selectedLatch;
  b->RecordUpdated = b->updatedLatch;
  b->TrackOptionsUpdated = b->trackLatch;
  if (b->inOperation && b->state != 0u && b->state != MC_STATE_ERROR) {
    b->ActiveRecord = cyc_u8(b, b->readOffsetRecord);
    if (b->ReadOutputState && b->bitPos[0])
      b->OutputState = (uint8_t)((cyc_u8(b, b->readOffsetBits) >> (b->bitPos[0] - 1u)) & 1u);
  }
}
