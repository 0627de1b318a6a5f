/* The set-up engines of cyclic drive data (mc_cycinit.h). */
#include "mc_cycinit.h"
#include "orv10/orv_atomic.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_owner.h"
#include "orv10/mc/mc_errors.h"

#define ERR_WRONG_TYPE 29241u
#define ERR_CONFIG     29244u
#define ERR_DRIVE      29226u
#define PAR_CYC_TO_INDEX   232u
#define PAR_CYC_TO_PARID   207u
#define PAR_CYC_FROM_AREA  234u
#define PAR_CYC_FROM_INDEX 235u
#define PAR_CYC_FROM_PARID 236u

static int in(uint16_t fb, const uint16_t* set, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    if (set[i] == fb) return 1;
  return 0;
}
static const uint16_t type_check_ids[] = {11, 69};
static const uint16_t invalid_input_ids[] = {11, 43, 44, 69};
static const uint16_t commanding_ids[] = {23, 27, 28, 61, 62, 63, 64, 65, 94, 96, 100, 114, 126};
static const uint16_t enable_ids[] = {3, 26, 38, 43, 44, 58, 59, 60, 64, 65, 66, 69, 94, 100, 114, 126, 127, 128, 133};
#define IN(fb, set) in(fb, set, sizeof set / sizeof set[0])

static unsigned entries_of(const uint16_t* first, size_t stride) {
  unsigned n = 0;
  while (n < MC_CYC_ENTRIES && *(const uint16_t*)(const void*)((const uint8_t*)first + n * stride) != 0) ++n;
  return n;
}
static unsigned read_count(const MC_CYC_READ_REQ* r) { return entries_of(&r->entry[0].ParID, sizeof r->entry[0]); }
static unsigned write_count(const MC_CYC_WRITE_REQ* r) { return entries_of(&r->entry[0].ParID, sizeof r->entry[0]); }

static void release_reads(MC_CYC_READ_REQ* r, unsigned n) {
  while (n-- > 0) CyclicReadDealloc(r->axis, (int16_t)r->entry[n].ParID, r->mode);
}
static void release_writes(MC_CYC_WRITE_REQ* r, unsigned n) {
  while (n-- > 0) CyclicWriteDealloc(r->axis, (int16_t)r->entry[n].ParID);
}

static void add(const ORV10AXIS_typ* axis, uint16_t* idx, uint16_t par_id, uint32_t value, uint8_t length) {
  enterNewParamValueToParListForce(axis, idx, &value, NULL, length, par_id, 1);
}

/* The ParID's type and length from the NC manager (165/268): 1 the type fits (its length
 * into *size), 0 another type, -1 not asked yet (locks or manager busy: ask again next
 * call), -2 refused (the size stays unknown: the set-up cannot go on with a guess). */
static int type_check(ORV10AXIS_typ* axis, uint16_t par_id, uint16_t expected, uint8_t* size) {
  uint8_t t;
  if (!McParListFree(mc_obj_of(axis)) || !lockMcObjParArray(axis, &t)) return -1;
  axis->par_id = par_id;
  int result = -1;
  const uint16_t answer = McNcaction(axis, 165, 268, 0);
  if (answer != 0 && answer != mcNC_BUSY) {
    result = -2;
  } else if (answer == 0) {
    const uint16_t type = axis->par_type, length = axis->par_type2;
    const int differs = type != (expected & 0xFFu) || (type == 10 && length != (expected >> 8));
    if (expected != MC_CYC_ANY_TYPE && differs) {
      result = 0;
    } else {
      *size = (uint8_t)length;
      result = 1;
    }
  }
  unlockMcObjParArray(axis, t);
  return result;
}

/* Takes the list, record and cyclic-data locks in that order: 1 all taken, else 0 with none. */
static int take_locks(ORV10AXIS_typ* axis, uint8_t* list_ticket, uint8_t* cyc_ticket) {
  if (!lockMcObjParArray(axis, list_ticket)) return 0;
  if (!lockMcObj(axis)) {
    unlockMcObjParArray(axis, *list_ticket);
    return 0;
  }
  if (!lockCyclData(axis, cyc_ticket)) {
    unlockMcObj(axis);
    unlockMcObjParArray(axis, *list_ticket);
    return 0;
  }
  return 1;
}

static uint16_t read_fail(MC_CYC_READ_REQ* r, uint16_t number) {
  r->ErrorID = number;
  r->Error = 1;
  r->Busy = 0;
  return MC_CYC_ERROR;
}

static uint16_t read_start(MC_CYC_READ_REQ* r, uint16_t fb) {
  ORV10AXIS_typ* ax = r->axis;
  MC_OBJ* o = mc_obj_of(ax);
  r->Busy = 1;
  if (IN(fb, enable_ids) && !r->Enable) return MC_CYC_ENABLE_LOW;
  if (!r->ExecuteLatch && r->Execute) return MC_CYC_RESTART;
  if (IN(fb, type_check_ids)) {
    if (!mc_cyc_configured(&o->pMcMod->cyc)) return MC_CYC_PENDING;
    if (r->entry[0].ParID == 0) return read_fail(r, mcERR_SCALED_VALUE);
    const int t = type_check(ax, r->entry[0].ParID, r->expectedType, &r->entry[0].size);
    if (t == 0 || t == -2) return read_fail(r, ERR_WRONG_TYPE);
    if (t < 0) return MC_CYC_PENDING;
  }
  if (IN(fb, commanding_ids)) {
    /* the axis state and the commanding block, as the blocks and the cycle hook change
     * them: under the record lock (held elsewhere: the next call looks again) */
    if (!lockMcObj(ax)) return MC_CYC_PENDING;
    const int errorstop = o->plcState == mcAXIS_ERRORSTOP;
    const int taken = o->cmdFbId != fb || !McDrawnLastOf(o, r->cmdTicket, r->cmdCount);
    unlockMcObj(ax);
    if (errorstop) return read_fail(r, ERR_DRIVE);
    if (taken) {
      r->CommandAborted = r->aborted = 1;
      r->Busy = 0;
      return MC_CYC_ABORTED;
    }
  }
  if (!McParListFree(o) || !take_locks(ax, &r->listTicket, &r->cycTicket)) return MC_CYC_PENDING;
  const unsigned n = read_count(r), areas = CyclicAreas(ax);
  uint16_t idx = 0;
  for (unsigned i = 0; i < n; ++i) {
    MC_CYC_READ_ENTRY* e = &r->entry[i];
    int16_t img = 0;
    uint8_t area = 0, index = 0, valid = 0;
    const uint16_t err = CyclicReadAlloc(ax, (int16_t)e->ParID, e->size, e->dest, &img, &area, &index, &valid, r->mode);
    if (err) {
      release_reads(r, i);
      unlockCyclData(ax, r->cycTicket);
      unlockMcObj(ax);
      unlockMcObjParArray(ax, r->listTicket);
      return read_fail(r, err);
    }
    if (r->mode == MC_CYC_ALL_AREAS) {
      /* the first slot's index comes back; the slots lie at the same place of each area */
      index = CyclicIndexInArea(ax, 0, (int16_t)e->ParID);
      img = index < MC_CYC_READ_SLOTS ? mc_obj_of(ax)->pMcMod->cyc.read[index].imgPos : 0;
      area = 0;
    }
    if (e->pImgPos) *e->pImgPos = img;
    if (e->pArea) *e->pArea = area;
    if (e->pIndex) *e->pIndex = index;
    e->valid = valid;
    if (valid) continue;
    if (r->mode == MC_CYC_ALL_AREAS) {
      for (unsigned a = 0; a < areas; ++a) {
        add(ax, &idx, PAR_CYC_FROM_AREA, a, 1);
        add(ax, &idx, PAR_CYC_FROM_INDEX, CyclicIndexInArea(ax, a, (int16_t)e->ParID), 1);
        add(ax, &idx, PAR_CYC_FROM_PARID, e->ParID, 2);
      }
    } else {
      add(ax, &idx, PAR_CYC_FROM_AREA, area, 1);
      add(ax, &idx, PAR_CYC_FROM_INDEX, index, 1);
      add(ax, &idx, PAR_CYC_FROM_PARID, e->ParID, 2);
    }
  }
  if (idx == 0) {
    unlockMcObj(ax);
    unlockCyclData(ax, r->cycTicket);
    unlockMcObjParArray(ax, r->listTicket);
    return MC_CYC_DONE;
  }
  const uint16_t h = r->movementList ? McParListHandOver(ax, idx, 0, MC_LIST_MODE_MOVE, MC_ENTRY_PLAIN, MC_ACTION_WRITE, fb)
                                     : McParListHandOver(ax, idx, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, fb);
  unlockMcObj(ax);
  if (h != 0) {  /* busy: built again next call; an overflowed list never fits: final */
    unlockMcObjParArray(ax, r->listTicket);
    release_reads(r, n);
    unlockCyclData(ax, r->cycTicket);
    return h == mcERR_PAR_LIST_OVERFLOW ? read_fail(r, h) : MC_CYC_PENDING;
  }
  r->state = 7;
  return MC_CYC_PENDING;
}

/* The rotation of the read areas begins: from the from-drive counter as it stands to the
 * to-drive counter last sent plus the areas in rotation. The from-drive counter is read
 * first: the cyclic-data hook stores it after the to-drive counter of the same frame
 * (release), so the to-drive counter read next is at least the one it answers, and a
 * frame that the hook processes between the two reads cannot put the start on the target
 * (where the rotation would never end). */
static void rotation_begin(MC_CYC_SECTION* c) {
  c->rotationFrom = mc_cyc_received(c);
  c->rotationTarget = (uint8_t)(mc_cyc_rotation(c) + mc_cyc_sent(c));
}

static uint16_t read_sent(MC_CYC_READ_REQ* r, uint16_t fb) {
  ORV10AXIS_typ* ax = r->axis;
  MC_OBJ* o = mc_obj_of(ax);
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  const unsigned n = read_count(r);
  r->Busy = 1;
  if (!lockMcObj(ax)) return MC_CYC_PENDING;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    unlockMcObjParArray(ax, r->listTicket);
    unlockMcObj(ax);
    if (ax->if_kind != 0) {
      rotation_begin(&o->pMcMod->cyc);
      r->state = 8;
      return MC_CYC_PENDING;
    }
    for (unsigned i = 0; i < n; ++i) {
      const uint16_t e = CyclicReadValid(ax, (int16_t)r->entry[i].ParID, r->mode);
      if (e) {
        unlockCyclData(ax, r->cycTicket);
        return read_fail(r, e);
      }
    }
    unlockCyclData(ax, r->cycTicket);
    return MC_CYC_DONE;
  }
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
    const int rejected = orv_atomic_acquire_u8(&h->rejected) != 0;
    unlockMcObjParArray(ax, r->listTicket);
    release_reads(r, n);
    unlockCyclData(ax, r->cycTicket);
    unlockMcObj(ax);
    if (rejected) return read_fail(r, IN(fb, invalid_input_ids) ? mcERR_SCALED_VALUE : mcERR_PAR_LIST_OVERFLOW);
    if (IN(fb, commanding_ids)) r->CommandAborted = r->aborted = 1;
    r->Busy = 0;
    return MC_CYC_ABORTED;
  }
  unlockMcObj(ax);
  return MC_CYC_PENDING;
}

static uint16_t read_rotation(MC_CYC_READ_REQ* r, uint16_t fb) {
  ORV10AXIS_typ* ax = r->axis;
  MC_CYC_SECTION* c = &mc_obj_of(ax)->pMcMod->cyc;
  const unsigned n = read_count(r);
  r->Busy = 1;
  if (IN(fb, enable_ids) && !r->Enable) {
    release_reads(r, n);
    unlockCyclData(ax, r->cycTicket);
    return MC_CYC_ENABLE_LOW;
  }
  /* a start that stood on its target already (a stale echo that happened to equal it)
   * measures nothing: the rotation begins again from the counters as they stand now */
  if (c->rotationFrom == c->rotationTarget) {
    rotation_begin(c);
    return MC_CYC_PENDING;
  }
  const uint8_t received = mc_cyc_received(c);
  if (!mc_cyc_rotation_done(c->rotationFrom, c->rotationTarget, received)) return MC_CYC_PENDING;
  c->rotationTarget = 0;
  /* the slots are confirmed under the cyclic-data lock, as every slot change: another
   * task's block may be placing slots of the same section */
  for (unsigned i = 0; i < n; ++i)
    if (CyclicReadValid(ax, (int16_t)r->entry[i].ParID, r->mode)) {
      unlockCyclData(ax, r->cycTicket);
      return read_fail(r, ERR_CONFIG);
    }
  unlockCyclData(ax, r->cycTicket);
  return MC_CYC_DONE;
}

uint16_t CyclicReadInit(MC_CYC_READ_REQ* r, uint16_t fb_id) {
  switch (r->state) {
    case MC_CYC_READ_START: return read_start(r, fb_id);
    case 7: return read_sent(r, fb_id);
    case 8: return read_rotation(r, fb_id);
    default: return MC_CYC_PENDING;
  }
}

static uint16_t write_fail(MC_CYC_WRITE_REQ* r, uint16_t number) {
  r->ErrorID = number;
  return MC_CYC_ERROR;
}

static uint16_t write_start(MC_CYC_WRITE_REQ* r, uint16_t fb) {
  ORV10AXIS_typ* ax = r->axis;
  MC_OBJ* o = mc_obj_of(ax);
  if (fb == 12 || fb == 70) {
    if (!mc_cyc_configured(&o->pMcMod->cyc)) return MC_CYC_PENDING;
    if (r->entry[0].ParID == 0) return write_fail(r, mcERR_SCALED_VALUE);
    const int t = type_check(ax, r->entry[0].ParID, r->expectedType, &r->entry[0].size);
    if (t == 0 || t == -2) return write_fail(r, ERR_WRONG_TYPE);
    if (t < 0) return MC_CYC_PENDING;
  }
  if (!McParListFree(o) || !take_locks(ax, &r->listTicket, &r->cycTicket)) return MC_CYC_PENDING;
  const unsigned n = write_count(r);
  uint16_t idx = 0;
  for (unsigned i = 0; i < n; ++i) {
    MC_CYC_WRITE_ENTRY* e = &r->entry[i];
    uint8_t slot = 0, valid = 0;
    const uint16_t err = CyclicWriteAlloc(ax, (int16_t)e->ParID, e->size, e->source, &slot, &valid);
    if (err) {
      release_writes(r, i);
      unlockCyclData(ax, r->cycTicket);
      unlockMcObj(ax);
      unlockMcObjParArray(ax, r->listTicket);
      return write_fail(r, err);
    }
    if (e->pSlot) *e->pSlot = slot;
    e->valid = valid;
    if (valid) continue;
    add(ax, &idx, PAR_CYC_TO_INDEX, slot, 1);
    add(ax, &idx, PAR_CYC_TO_PARID, e->ParID, 2);
  }
  if (idx == 0) {
    unlockMcObj(ax);
    unlockCyclData(ax, r->cycTicket);
    unlockMcObjParArray(ax, r->listTicket);
    return MC_CYC_DONE;
  }
  const uint16_t mode = r->movementList ? MC_LIST_MODE_MOVE : MC_LIST_MODE_PAR;
  const uint16_t h = McParListHandOver(ax, idx, 0, mode, MC_ENTRY_PLAIN, MC_ACTION_WRITE, fb);
  unlockMcObj(ax);
  if (h != 0) {  /* busy: built again next call; an overflowed list never fits: final */
    unlockMcObjParArray(ax, r->listTicket);
    release_writes(r, n);
    unlockCyclData(ax, r->cycTicket);
    return h == mcERR_PAR_LIST_OVERFLOW ? write_fail(r, h) : MC_CYC_PENDING;
  }
  r->state = 10;
  return MC_CYC_PENDING;
}

static void write_unlock(MC_CYC_WRITE_REQ* r) {
  unlockCyclData(r->axis, r->cycTicket);
  unlockMcObj(r->axis);
  unlockMcObjParArray(r->axis, r->listTicket);
}

static uint16_t write_sent(MC_CYC_WRITE_REQ* r, uint16_t fb) {
  ORV10AXIS_typ* ax = r->axis;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  const unsigned n = write_count(r);
  if (!lockMcObj(ax)) return MC_CYC_PENDING;
  if (orv_atomic_acquire_u8(&h->accepted)) {
    for (unsigned i = 0; i < n; ++i) {
      const uint16_t e = CyclicWriteValid(ax, (int16_t)r->entry[i].ParID);
      if (e) {
        write_unlock(r);
        return write_fail(r, e);
      }
    }
    write_unlock(r);
    return MC_CYC_DONE;
  }
  if (orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted)) {
    const int rejected = orv_atomic_acquire_u8(&h->rejected) != 0;
    release_writes(r, n);
    write_unlock(r);
    if (rejected) return write_fail(r, (fb == 12 || fb == 70) ? mcERR_SCALED_VALUE : mcERR_PAR_LIST_OVERFLOW);
    return MC_CYC_ABORTED;
  }
  unlockMcObj(ax);
  return MC_CYC_PENDING;
}

uint16_t CyclicWriteInit(MC_CYC_WRITE_REQ* r, uint16_t fb_id) {
  switch (r->state) {
    case MC_CYC_WRITE_START: return write_start(r, fb_id);
    case 10: return write_sent(r, fb_id);
    default: return MC_CYC_PENDING;
  }
}

uint16_t GetParIDInfo(MC_NC_LIST* list, MC_PARID_INFO* info, uint16_t fb_id) {
  if (!p_McNcaction_pParStruct) return mcNC_NO_MANAGER;
  return p_McNcaction_pParStruct(list, info, 0, 16, 268, fb_id);
}
