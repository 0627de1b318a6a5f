/* MC_Home: homes an axis. A drive homing procedure (the mode's procedure code and fourth
 * option flag written into the axis structure, then the NC manager's homing command
 * 106/260, or 106/772 which sends every homing parameter first), a new position within the
 * period without a movement (mode 7: the period offset written to the drive), or the
 * restore of the endless position after power-up (mode 11: the record's words, the
 * encoder's position data block read again and a homing with the restore offset). After a
 * drive homing of a real axis the block reads the drive's general status bits (homing
 * still active) and, once they show the homing ended, the drive's home-valid word (466:
 * 512 when the homing succeeded), which a drive clears when a homing starts and sets in
 * the step that ends it; bit 0x200 of the general bits is the NC manager's controller
 * group's "end without marking the group" and no homing result. Where the application
 * keeps an endless-position record, the block then reads the encoder's data block, from
 * which it sets up the multiturn constants and the record. The arithmetic is in mc_home_calc.c and mc_multiturn.c; this file is the state
 * machine over the axis's records, in the common block cycle's conventions.
 * States: 0 idle, 1 wait for the axis, 2 select the mode, 3 start the drive homing, 4
 * homing runs, 5 select the data block, 6 wait, 7 read the data block, 8 evaluate it, 9
 * restore start, 10 restore runs, 11 period offset, 12 wait for it, 13 hold, 14 read the
 * status bits, 15 evaluate them, 16 read the home-valid word, 17 evaluate the homing, 255
 * error. The parameter-list lock is released only by the run that holds it (listHeld). */
#include "orv10/mc/mc_home.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_crc.h"
#include "mc_home_calc.h"
#include "mc_locks.h"
#include "mc_multiturn.h"
#include "mc_owner.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

#define PARID_GENERAL_BITS 178u
#define PARID_HOME_VALID 466u
#define HOME_VALID 512u
#define PARID_DATA_BLOCK 999u
#define PARID_DATA_INDEX 1219u
#define PARID_SEGMENT 1060u
#define PARID_LAST_SEGMENT 1061u
#define GEN_HOMING_ACTIVE 0x80u
#define SLOT_PERIOD_OFFSET 29u
#define READ_ENTRIES 7u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_Home_typ* p;
  ORV10AXIS_typ* ax;
  uint16_t event;
} Ctx;

static int simulated(const ORV10AXIS_typ* ax) {
  return mc_u8(ax, NC_AX_SIMULATION_ON) == 1 || mc_u8(ax, NC_AX_SIMULATION_ON + 1u) != 0;
}
static int controller_on(const ORV10AXIS_typ* ax) { return mc_u8(ax, NC_AX_CONTROLLER_ON) != 0; }
static int homing_ok(const ORV10AXIS_typ* ax) { return mc_u8(ax, NC_AX_HOMING_OK) == 1; }
static uint16_t movement(const ORV10AXIS_typ* ax) { return mc_u16(ax, NC_AX_DRIVE_CMD); }
static uint16_t answer_par(const ORV10AXIS_typ* ax) { return mc_u16(ax, NC_AX_SVC_ANSWER); }
static int new_edge(const MC_Home_typ* p) { return !p->executeMem && p->Execute; }
static int axis_changed(const MC_Home_typ* p) { return p->Axis != p->lastAxis; }
static uint8_t list_flag(const uint8_t* b) { return __atomic_load_n(b, __ATOMIC_ACQUIRE); }

static int fail(Ctx* c, uint16_t number) {
  MC_Home_typ* p = c->p;
  p->state = McEnterError(&p->internalError, &c->event, number);
  p->errorLatch = 1;
  p->Busy = 0;
  return END;
}

static void take_axis(MC_OBJ* o, MC_Home_typ* p) {
  o->plcState = mcAXIS_HOMING;
  p->ticket = McTakeAxis(o, mcFB_HOME);
  p->count = o->activeCount;
}
static int owns(const MC_OBJ* o, const MC_Home_typ* p) { return McOwns(o, mcFB_HOME, p->ticket, p->count); }

/* The parameter-list lock taken for this run (1), or busy (0). */
static int take_list(ORV10AXIS_typ* ax, MC_Home_typ* p) {
  if (!lockMcObjParArray(ax, &p->listTicket)) return 0;
  p->listHeld = 1;
  return 1;
}
/* Released when this run holds it: a ticket of an earlier run never frees another
 * block's lock. */
static void release_list(ORV10AXIS_typ* ax, MC_Home_typ* p) {
  if (!p->listHeld) return;
  p->listHeld = 0;
  unlockMcObjParArray(ax, p->listTicket);
}
static void release_axis(MC_OBJ* o) {  /* the tickets stay */
  o->activeFbId = 0;
  mc_set_cmd_fb(o, 0);
}
static uint16_t resting_state(const ORV10AXIS_typ* ax) {
  return (mc_real_axis(ax) && !controller_on(ax)) ? mcAXIS_DISABLED : mcAXIS_STANDSTILL;
}

static int aborted(Ctx* c) {
  MC_Home_typ* p = c->p;
  p->CommandAborted = p->abortLatch = 1;
  p->doneLatch = 0;
  p->Busy = 0;
  p->state = 13;
  c->event = MC_EVENT_ABORTED;
  return END;
}

/* Stopping or ErrorStop of the axis: 1 when it ended the state. */
static int stopped(Ctx* c, int* r) {
  const uint16_t s = mc_obj_of(c->ax)->plcState;
  if (s == mcAXIS_STOPPING) *r = aborted(c);
  else if (s == mcAXIS_ERRORSTOP) *r = fail(c, mcERR_HOMING_NOT_POSSIBLE);
  else return 0;
  return 1;
}

/* The admissibility check: 1 checked without error, else 0 (waiting or failed, *r set). */
static int checked(Ctx* c, int* r) {
  CheckFunctSingleData k;
  memset(&k, 0, sizeof k);
  k.Axis = c->ax;
  k.LastAxis = c->p->lastAxis;
  k.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
  if (!CheckFunctSingle(&k)) {
    *r = END;
    return 0;
  }
  if (k.ErrorID) {
    *r = fail(c, k.ErrorID);
    return 0;
  }
  return 1;
}

/* Finishing under the record lock: END either way (a held record: next call). */
static int finish_locked(Ctx* c, MC_OBJ* o) {
  MC_Home_typ* p = c->p;
  o->plcState = resting_state(c->ax);
  release_axis(o);
  o->homedOnce = 1;
  p->Done = p->doneLatch = 1;
  p->Busy = 0;
  p->state = 13;
  return END;
}

/* The commanded split at the homed position (the axis structure's, in drive units). */
static void homed_split(const ORV10AXIS_typ* ax, MC_OBJ* o) {
  const MC_HOME_SPLIT s = McHomeSplit(ax->position, o->period, o->invFactor);
  o->cmdPeriodBase = s.base;
  o->cmdPeriodPos = s.pos;
  o->periodBase = 0;
  o->cmdTargetUnits = s.units;
}

static void record_words(MC_OBJ* o, const MC_MT_WORDS* w) {
  o->posInStep = w->posInStep;
  o->periodPhase = w->periodPhase;
  o->stepRem = w->stepRem;
  o->stepBase = w->stepBase;
}
static MC_MT_WORDS words_of(const MC_OBJ* o) {
  MC_MT_WORDS w = {o->posInStep, o->periodPhase, o->stepRem, o->stepBase, o->mtRefPos, o->mtRefRem};
  return w;
}
static void seal_record(MC_OBJ* o) {
  MC_ENDLESS_COPY* rec = o->pEndlessPos;
  rec[0].posInStep = o->posInStep;
  rec[0].periodPhase = o->periodPhase;
  rec[0].stepRem = o->stepRem;
  rec[0].stepBase = o->stepBase;
  CalculateChecksumEndlessPos(rec);
  o->endlessPosValid = 1;
}
static MC_ENC_BLOCK block_of(const MC_OBJ* o) {
  MC_ENC_BLOCK b;
  memcpy(&b, o->encData, sizeof b);
  return b;
}
static MC_MT_RANGE range_of(const MC_OBJ* o) {
  MC_MT_RANGE r;
  memset(&r, 0, sizeof r);
  r.mtRange = o->mtRange;
  r.ratioNum = o->ratioNum;
  r.stepDen = o->stepDen;
  r.stepInt = o->stepInt;
  r.stepNum = o->stepNum;
  r.stepIntInPeriod = o->stepIntInPeriod;
  r.stepNumInPeriod = o->stepNumInPeriod;
  r.rangeOverflow = o->rangeOverflow;
  r.encoderHalfRange = o->encoderHalfRange;
  r.periodBase = o->periodBase;
  return r;
}
static void put_range(MC_OBJ* o, const MC_MT_RANGE* r) {
  o->mtRange = r->mtRange;
  o->ratioNum = r->ratioNum;
  o->stepDen = r->stepDen;
  o->stepInt = r->stepInt;
  o->stepNum = r->stepNum;
  o->stepIntInPeriod = r->stepIntInPeriod;
  o->stepNumInPeriod = r->stepNumInPeriod;
  o->rangeOverflow = r->rangeOverflow;
  o->encoderHalfRange = r->encoderHalfRange;
  if (o->period != 0) o->periodBase = r->periodBase;
}

/* ---- the states ---- */

static int state0(Ctx* c) {
  MC_Home_typ* p = c->p;
  p->errorLatch = 0;
  p->internalError = 0;
  if (!p->Execute) return END;
  p->executeMem = 1;
  const uint16_t e = axisTake(c->ax, &p->lastAxis);
  if (e) return fail(c, e);
  p->Busy = 1;
  /* the state code is read under the record lock; a held record: the next call */
  if (!lockMcObj(c->ax)) return END;
  const MC_OBJ* o = mc_obj_of(c->ax);
  const uint16_t s = o->plcState;
  /* a restart on a new edge finds the axis homing under this block's own ticket: that is
   * accepted, since a restart would otherwise always meet its own 29207 */
  const int own = s == mcAXIS_HOMING && owns(o, p);
  unlockMcObj(c->ax);
  if (s > mcAXIS_STANDSTILL && !own) return fail(c, mcERR_MOVE_NOT_ALLOWED);
  p->positionCopy = p->Position;
  p->modeCopy = p->HomingMode;
  p->doneLatch = p->abortLatch = p->errorLatch = 0;
  p->internalError = 0;
  p->state = 1;
  return CONT;
}

static int state1(Ctx* c) {
  MC_Home_typ* p = c->p;
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  const uint16_t d = initDone(c->ax);
  if (d == 0) {
    p->Busy = 1;
    return END;
  }
  if (d != 1) {  /* the initialisation's error, reported without a trace event */
    p->internalError = d;
    p->Error = p->errorLatch = 1;
    p->Busy = 0;
    p->state = 255;
    return END;
  }
  const MC_OBJ* o = mc_obj_of(c->ax);
  const uint16_t e = McHomeDrivePosition(p->positionCopy, o->halfInvFactor, o->factor, &p->posDrv);
  if (e) return fail(c, e);
  p->state = 2;
  return CONT;
}

/* Mode 11's start: the record checked and loaded. */
static int restore_start(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  MC_ENDLESS_COPY* rec = o->pEndlessPos;
  int r = CONT;
  if (!rec) {
    r = fail(c, mcERR_PERMANENT_MEMORY);
  } else {
    o->endlessPosValid = (uint8_t)ValidateChecksumEndlessPos(rec);
    if (!o->endlessPosValid) {
      r = fail(c, mcERR_PERMANENT_MEMORY);
    } else {
      o->posInStep = rec[0].posInStep;
      o->periodPhase = rec[0].periodPhase;
      o->stepRem = rec[0].stepRem;
      o->stepBase = rec[0].stepBase;
      if (!mc_real_axis(ax) || simulated(ax)) {
        take_axis(o, p);
        p->state = 9;
        r = END;
      } else {
        p->state = 5;
      }
    }
  }
  unlockMcObj(ax);
  return r;
}

static int state2(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  int r = END;
  if (stopped(c, &r)) return r;
  MC_HOME_MODE m;
  const uint16_t e = McHomeMode(p->modeCopy, &m);
  if (e) return fail(c, e);
  MC_OBJ* o = mc_obj_of(ax);
  if (m.periodCheck && !McHomeInPeriod(p->posDrv, o->period)) return fail(c, mcERR_OUTSIDE_PERIOD);
  if (m.kind == MC_HOME_OFFSET) {
    p->state = 11;
    return CONT;
  }
  if (m.kind == MC_HOME_RESTORE) return restore_start(c);
  if (!lockMcObj(ax)) return END;
  uint8_t* b = (uint8_t*)ax;
  if (m.procWrite == MC_HOME_SET) b[NC_AX_HOMING_PROCEDURE] = m.procedure;
  else if (m.procWrite == MC_HOME_CONFIGURED) b[NC_AX_HOMING_PROCEDURE] = o->cfgHomingProcedure;
  if (m.flagWrite == MC_HOME_SET) b[NC_AX_HOMING_FLAGS + 3u] = m.flag4;
  else if (m.flagWrite == MC_HOME_CONFIGURED) b[NC_AX_HOMING_FLAGS + 3u] = o->cfgHomingFlag4;
  unlockMcObj(ax);
  p->state = 3;
  return CONT;
}

static int state3(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  int r = END;
  if (stopped(c, &r)) return r;
  if (!checked(c, &r)) return r;
  if (!mc_real_axis(ax) && !McHomeVirtualModeAllowed(p->modeCopy)) return fail(c, mcERR_SCALED_VALUE);
  if (mc_real_axis(ax) && !controller_on(ax) && !McHomeControllerOffAllowed(mc_u8(ax, NC_AX_HOMING_PROCEDURE)))
    return fail(c, mcERR_CONTROLLER_OFF);
  if (!lockMcObj(ax)) return END;
  uint16_t action = 772u;
  if (p->modeCopy != 12) {
    mc_put_i32(ax, NC_AX_HOMING_POSITION, p->posDrv);
    action = 260u;
  }
  if (McNcaction(ax, 106, action, mcFB_HOME) == 0) {
    take_axis(mc_obj_of(ax), p);
    p->state = 4;
  }
  unlockMcObj(ax);
  return END;
}

static int state4(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  if (axis_changed(p)) return fail(c, mcERR_AXIS_CHANGED);
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  if (homing_ok(ax) || !mc_real_axis(ax)) {
    ax->par_id = answer_par(ax);
    p->statusBuffer |= GEN_HOMING_ACTIVE;
    p->state = 15;
    return CONT;
  }
  if (movement(ax) != 0) return END;
  p->state = 14;  /* the movement ended without HomingOK */
  return CONT;
}

/* States 14 and 16: the one-parameter read of drive ParID `id` into the status buffer
 * under the list lock, kept until the answer (state `next`). */
static int read_status(Ctx* c, uint16_t id, uint8_t next) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  int r = END;
  if (stopped(c, &r)) return r;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o)) return END;
  if (!take_list(ax, p)) return END;
  if (!lockMcObj(ax)) {
    release_list(ax, p);
    return END;
  }
  p->statusBuffer = 0;
  ax->par_pointer = &p->statusBuffer;
  ax->par_id = id;
  memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
  const uint16_t a = McNcaction(ax, 165, 265, mcFB_HOME);
  unlockMcObj(ax);
  if (a == 0) p->state = next;
  else release_list(ax, p);
  return END;
}

static int state14(Ctx* c) { return read_status(c, PARID_GENERAL_BITS, 15); }
static int state16(Ctx* c) { return read_status(c, PARID_HOME_VALID, 17); }

/* The homing failed on the drive: ErrorStop, the axis released. */
static int drive_failed(Ctx* c) {
  ORV10AXIS_typ* ax = c->ax;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  o->plcState = mcAXIS_ERRORSTOP;
  release_axis(o);
  unlockMcObj(ax);
  return fail(c, mcERR_HOMING_NOT_POSSIBLE);
}

/* The read's answer in states 15 and 17: 1 when it came (the list lock released), else 0
 * with *r set (waiting, or the refused read's ErrorStop). */
static int answered(Ctx* c, int* r) {
  ORV10AXIS_typ* ax = c->ax;
  const uint16_t answer = answer_par(ax);
  *r = END;
  if (answer == ax->par_id) {
    release_list(ax, c->p);
    return 1;
  }
  if (answer == 0xFFFFu) {
    release_list(ax, c->p);
    *r = drive_failed(c);
  }
  return 0;
}

/* The drive homed the axis: once HomingOK is 1, the commanded split at the homed
 * position, then the finish or, for a real axis with an endless-position record, the
 * data block (state 5). */
static int homed_tail(Ctx* c) {
  ORV10AXIS_typ* ax = c->ax;
  if (!homing_ok(ax)) return END;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  homed_split(ax, o);
  int r = END;
  if (!o->pEndlessPos) {
    r = finish_locked(c, o);
  } else if (!mc_real_axis(ax)) {
    o->posInStep = ax->position;
    seal_record(o);
    r = finish_locked(c, o);
  } else {
    c->p->state = 5;
    r = CONT;
  }
  unlockMcObj(ax);
  return r;
}

static int state15(Ctx* c) {
  MC_Home_typ* p = c->p;
  p->Busy = 1;
  if (axis_changed(p)) return fail(c, mcERR_AXIS_CHANGED);
  int r = END;
  if (!answered(c, &r)) return r;
  if (!mc_real_axis(c->ax)) return homed_tail(c);
  /* still homing (or the marker of state 4): the general bits again; else the result */
  p->state = (p->statusBuffer & GEN_HOMING_ACTIVE) ? 14 : 16;
  return CONT;
}

static int state17(Ctx* c) {
  MC_Home_typ* p = c->p;
  p->Busy = 1;
  if (axis_changed(p)) return fail(c, mcERR_AXIS_CHANGED);
  int r = END;
  if (!answered(c, &r)) return r;
  if ((p->statusBuffer & 0xFFFFu) != HOME_VALID) return drive_failed(c);
  return homed_tail(c);
}

static int state5(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  if (axis_changed(p)) return fail(c, mcERR_AXIS_CHANGED);
  int r = END;
  if (stopped(c, &r)) return r;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o)) return END;
  if (!take_list(ax, p)) return END;
  if (!lockMcObj(ax)) {
    release_list(ax, p);
    return END;
  }
  uint16_t n = 0;
  const uint16_t index = 0;
  enterNewParamValueToParListForce(ax, &n, &index, NULL, 2, PARID_DATA_INDEX, 1);
  if (McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, mcFB_HOME) == 0) {
    take_axis(o, p);
    p->state = 6;
  } else {
    release_list(ax, p);
  }
  unlockMcObj(ax);
  return END;
}

static int state6(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  if (axis_changed(p)) return fail(c, mcERR_AXIS_CHANGED);
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  int r = END;
  if (list_flag(&h->accepted)) {
    p->state = 7;
    r = CONT;
  } else if (list_flag(&h->rejected) || list_flag(&h->aborted)) {
    release_list(ax, p);
    r = fail(c, mcERR_PAR_LIST_OVERFLOW);
  }
  unlockMcObj(ax);
  return r;
}

/* The read list of the data block: 999 into the word behind it, five segments of six
 * bytes, the last segment into bytes 30 to 35. */
static void read_list(ORV10AXIS_typ* ax, MC_OBJ* o) {
  MC_PAR_LIST* l = &o->parList;
  MC_READ_ENTRY* e = (MC_READ_ENTRY*)(void*)&l->entry[MC_PAR_LIST_ENTRIES - 3u];
  uint8_t* data = (uint8_t*)o->encData;
  memset(e, 0, READ_ENTRIES * sizeof *e);
  e[0].ParID = PARID_DATA_BLOCK;
  e[0].pDest = &o->encScratch;
  for (unsigned k = 0; k < 5; ++k) {
    e[1 + k].ParID = PARID_SEGMENT;
    e[1 + k].pDest = data + 6u * k;
  }
  e[6].ParID = PARID_LAST_SEGMENT;
  e[6].pDest = data + 30;
  l->hdr.length = READ_ENTRIES * sizeof *e;
  l->hdr.pEntries = (MC_PAR_ENTRY*)(void*)e;
  l->hdr.tailCount = 0;
  l->hdr.listMode = MC_LIST_MODE_PAR;
  l->hdr.entryFormat = 0;
  ax->par_pointer = &l->hdr;
}

static int state7(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  if (axis_changed(p)) return fail(c, mcERR_AXIS_CHANGED);
  int r = END;
  if (stopped(c, &r)) {
    release_list(ax, p);
    return r;
  }
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  read_list(ax, o);
  if (McNcaction(ax, MC_SUBJECT_PAR_LIST, 265, mcFB_HOME) == 0) p->state = 8;
  else release_list(ax, p);
  unlockMcObj(ax);
  return END;
}

/* The range set-up and the record from the data block just read. */
static uint16_t evaluate_block(MC_Home_typ* p, ORV10AXIS_typ* ax, MC_OBJ* o) {
  const MC_ENC_BLOCK b = block_of(o);
  MC_MT_RANGE rg = range_of(o);
  uint16_t e = McMtRangeSetup(&b, o->period, o->invFactor, ax->position, &rg);
  if (e) return e;
  put_range(o, &rg);
  if (p->modeCopy == 11) {
    seal_record(o);
    return 0;
  }
  MC_MT_WORDS w = words_of(o);
  e = McMtRecordInit(&b, &rg, o->period, ax->position, mc_i32(ax, NC_AX_HOMING_OFFSET), &w);
  if (e) return e;
  record_words(o, &w);
  o->mtRefPos = w.mtRefPos;
  o->mtRefRem = w.mtRefRem;
  seal_record(o);
  return 0;
}

static int state8(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  int r = END;
  if (list_flag(&h->rejected) || list_flag(&h->aborted)) {
    release_list(ax, p);
    r = fail(c, mcERR_DRIVE_ERROR);
  } else if (list_flag(&h->accepted)) {
    release_list(ax, p);
    const uint16_t e = evaluate_block(p, ax, o);
    if (e) {
      r = fail(c, e);
    } else if (p->modeCopy == 11) {
      p->state = 9;
      r = CONT;
    } else {
      r = finish_locked(c, o);
    }
  }
  unlockMcObj(ax);
  return r;
}

static int state9(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  int r = END;
  if (!checked(c, &r)) return r;
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  uint8_t* b = (uint8_t*)ax;
  if (!mc_real_axis(ax) || simulated(ax)) {
    b[NC_AX_HOMING_PROCEDURE] = 0;
    mc_put_i32(ax, NC_AX_HOMING_POSITION, o->posInStep);
  } else {
    const MC_ENC_BLOCK blk = block_of(o);
    const MC_MT_RANGE rg = range_of(o);
    MC_MT_WORDS w = words_of(o);
    int32_t offset = 0;
    const uint16_t e = McMtRestoreOffset(&blk, &rg, o->period, &w, &offset);
    if (e) {
      unlockMcObj(ax);
      return fail(c, e);
    }
    record_words(o, &w);
    o->restoreOffset = offset;
    mc_put_i32(ax, NC_AX_HOMING_POSITION, offset);
    b[NC_AX_HOMING_PROCEDURE] = 5;
  }
  if (McNcaction(ax, 106, 260, mcFB_HOME) == 0) p->state = 10;
  unlockMcObj(ax);
  return END;
}

static int state10(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  if (axis_changed(p)) return fail(c, mcERR_AXIS_CHANGED);
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  if (!lockMcObj(ax)) return END;
  MC_OBJ* o = mc_obj_of(ax);
  int r = END;
  if (homing_ok(ax)) {
    homed_split(ax, o);
    if (!mc_real_axis(ax) || simulated(ax)) {
      o->posInStep = ax->position;
    } else if (o->period != 0 || !o->rangeOverflow) {
      const MC_ENC_BLOCK blk = block_of(o);
      int64_t m = 0;
      if (RecoverMTPhase(&blk, o->mtRange, &m) == 0) {
        const int32_t ms = blk.direction == 255 ? (int32_t)(0u - (uint32_t)m) : (int32_t)m;
        o->mtRefPos = (int32_t)((uint32_t)ax->position - (uint32_t)ms);
        o->posInStep = ms;
      }
    }
    r = finish_locked(c, o);
  } else if (o->plcState == mcAXIS_ERRORSTOP) {
    release_axis(o);
    unlockMcObj(ax);
    return fail(c, mcERR_HOMING_NOT_POSSIBLE);
  }
  unlockMcObj(ax);
  return r;
}

static int state11(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  MC_OBJ* o = mc_obj_of(ax);
  if (!McParListFree(o)) return END;
  if (!take_list(ax, p)) return END;
  if (!lockMcObj(ax)) {
    release_list(ax, p);
    return END;
  }
  /* the modulo record's new offset */
  const int32_t base = McHomeOffsetBase(ax->position, p->posDrv);
  o->periodBase = o->cmdPeriodBase = base;
  o->periodPos = o->cmdPeriodPos = p->posDrv;
  uint16_t n = 0;
  const uint16_t pid = o->pParIdTab ? o->pParIdTab[SLOT_PERIOD_OFFSET] : 0;
  enterNewParamValueToParListForce(ax, &n, &base, NULL, 4, pid, 1);
  if (McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, mcFB_HOME) == 0) p->state = 12;
  else release_list(ax, p);
  unlockMcObj(ax);
  return END;
}

static int state12(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 1;
  if (!lockMcObj(ax)) return END;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  int r = END;
  if (list_flag(&h->accepted)) {
    release_list(ax, p);
    p->Done = p->doneLatch = 1;
    p->Busy = 0;
    p->state = 13;
  } else if (list_flag(&h->rejected) || list_flag(&h->aborted)) {
    release_list(ax, p);
    r = fail(c, mcERR_DRIVE_ERROR);
  }
  unlockMcObj(ax);
  return r;
}

static int state13(Ctx* c) {
  MC_Home_typ* p = c->p;
  if (!p->Execute || new_edge(p)) {
    p->doneLatch = p->abortLatch = p->errorLatch = 0;
    p->internalError = 0;
    p->state = 0;
    return CONT;
  }
  p->Done = p->doneLatch;
  p->CommandAborted = p->abortLatch;
  return END;
}

static int state255(Ctx* c) {
  MC_Home_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  p->Busy = 0;
  uint16_t e = 0;
  const int valid = axisValid(p->lastAxis, p->lastAxis, &e) && p->lastAxis;
  if (valid) {
    MC_OBJ* o = mc_obj_of(p->lastAxis);
    if (!lockMcObj(p->lastAxis)) return END;
    if (o->plcState == mcAXIS_HOMING) {
      o->plcState = resting_state(p->lastAxis);
      if (owns(o, p)) release_axis(o);
    }
    unlockMcObj(p->lastAxis);
    release_list(p->lastAxis, p);
  }
  (void)ax;
  p->state = 13;
  return CONT;
}

/* States whose ownership of the axis is checked at the entry of a call. */
static int owning_state(uint8_t s) {
  return s == 4 || s == 6 || s == 8 || s == 9 || s == 10 || (s >= 14 && s <= 17);
}

/* Another block took the axis: 1 when the call goes on (aborted or not), 0 when a held
 * record leaves the check to the next call. */
static int ownership(Ctx* c) {
  MC_Home_typ* p = c->p;
  if (!owning_state(p->state)) return 1;
  if (!lockMcObj(p->lastAxis)) return 0;
  const MC_OBJ* o = mc_obj_of(p->lastAxis);
  const int lost = !owns(o, p);
  unlockMcObj(p->lastAxis);
  if (lost) {
    aborted(c);
    release_list(p->lastAxis, p);
  }
  return 1;
}

void MC_Home(MC_Home_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->CommandAborted && !p->Error && !p->errorLatch) return;
  if (!p->Execute) p->executeMem = 0;
  p->Done = p->Busy = p->CommandAborted = p->Error = 0;
  p->ErrorID = 0;
  Ctx c = {p, p->Axis, 0};
  if (ownership(&c)) {
    for (int guard = 0; guard < 16; ++guard) {
      const uint8_t s = p->state;
      int r;
      switch (s) {
        case 0: r = state0(&c); break;
        case 1: r = state1(&c); break;
        case 2: r = state2(&c); break;
        case 3: r = state3(&c); break;
        case 4: r = state4(&c); break;
        case 5: r = state5(&c); break;
        case 6: r = state6(&c); break;
        case 7: r = state7(&c); break;
        case 8: r = state8(&c); break;
        case 9: r = state9(&c); break;
        case 10: r = state10(&c); break;
        case 11: r = state11(&c); break;
        case 12: r = state12(&c); break;
        case 13: r = state13(&c); break;
        case 14: r = state14(&c); break;
        case 15: r = state15(&c); break;
        case 16: r = state16(&c); break;
        case 17: r = state17(&c); break;
        case 255: r = state255(&c); break;
        default: r = END; break;
      }
      if (r == END || p->state == s) break;
    }
  }
  if (!p->abortLatch && p->lastAxis)
    checkNWStatus(p->lastAxis, p->lastAxis, &p->Busy, &p->errorLatch, &p->internalError, &p->state, NULL);
  McEndCall(mcFB_HOME, c.event, p->lastAxis, &p->internalError, &p->ErrorID, &p->errorLatch, &p->Busy, &p->Error);
}
