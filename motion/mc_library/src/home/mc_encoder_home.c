/* MC_KV_HomeOrvEncoder: homes one encoder of a drive channel (the virtual encoder or
 * encoders 1 to 3) independently of the axis position. The encoder's "home position
 * valid" bits reach the block through a bit function of the drive (a drive function block
 * of resource type 19, created once per channel and found again) read cyclically as one
 * byte; the block sends the encoder's homing command, waits until the bit may be trusted
 * (at least one full rotation of the cyclic read areas after the command), reads the
 * encoder's homing offset and, where the application registered an external-encoder
 * record, the encoder's data block, from which it fills the entry and seals the record;
 * mode 11 restores the encoder's position from the record. The block neither takes the
 * axis nor changes its state code: a count of starts per encoder lets a second instance on
 * the same encoder abort the first. The arithmetic is in mc_encoder_home_calc.c and
 * mc_multiturn.c.
 * States: 0 idle, 1 function block, 2 its list, 6-8 the cyclic read set-up, 10 homing
 * command, 20 its outcome, 30 refresh, 40 homed?, 50/60 offset read, 80/81 data block,
 * 70 done or aborted, 255 error. */
#include "orv10/mc/mc_home.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_crc.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_encoder_home_calc.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_multiturn.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Each call runs a chain of state functions over one Ctx until a step has to wait. The drive is
   reached through the axis's single parameter list or its service fields, so a step that issues a
   request keeps the list lock, identified by listTicket, until a later state has seen the answer.
   Most modes send the homing command first and update the encoder's entry and record afterwards;
   mode 11 on a real drive reads and evaluates the data block first, because that yields the offset
   to command. before_state guards the chain against a changed axis and a newer start on the same
   encoder. */
#define VLX_BIT_TYPE 19u
#define VLX_BIT_BASE 0xAA00u
#define PARID_CREATE_FB 777u
#define PARID_DATA_BLOCK 999u
#define PARID_DATA_INDEX 1219u

/* CONT runs the next state in the same call; END leaves the rest to the next call. */
enum { CONT = 0, END = 1 };

/* Per encoder index: homing command, homing offset, actual position, status bit. */
static const uint16_t cmd_par[4] = {1310, 1414, 1073, 1074};
static const uint16_t offset_par[4] = {0, 1416, 1058, 1059};
/* Entry 0 stands for no parameter: cyclic_setup reads a position only for index 1 and up. */
static const uint16_t position_par[4] = {0, 91, 423, 697};

typedef struct Ctx {
  MC_KV_HomeOrvEncoder_typ* p;
  ORV10AXIS_typ* ax;
  uint16_t event;
} Ctx;

static int simulated(const ORV10AXIS_typ* ax) { return mc_u8(ax, NC_AX_SIMULATION_ON + 1u) != 0; }
/* executeMem is cleared only by a call with Execute low, so an edge is seen only if the block was
   called in between. */
static int new_edge(const MC_KV_HomeOrvEncoder_typ* p) { return !p->executeMem && p->Execute; }
static uint8_t list_flag(const uint8_t* b) { return __atomic_load_n(b, __ATOMIC_ACQUIRE); }
static MC_MOD* mod_of(const ORV10AXIS_typ* ax) { return mc_obj_of(ax)->pMcMod; }
static MC_EXT_ENC* entry_of(const Ctx* c) { return &mod_of(c->ax)->extEnc[c->p->encIndex & 3u]; }
/* Bits follow the order of the operands in function_list. ParID 427, third for the other codes
   that list it, is second for code 128, so encoder 2 is found in bit 1 there. */
static uint8_t status_bit(const Ctx* c) {
  const uint8_t i = c->p->encIndex;
  return (i == 2 && mc_u8(c->ax, NC_AX_HARDWARE_CODE) == 128) ? 1u : i;
}
static void put16(void* rec, unsigned ofs, uint16_t v) { memcpy((uint8_t*)rec + ofs, &v, 2); }
static void put32(void* rec, unsigned ofs, uint32_t v) { memcpy((uint8_t*)rec + ofs, &v, 4); }

/* State 255 first runs on the next call, but the error is already output in this one because
   internalError is set. */
static int fail(Ctx* c, uint16_t number) {
  c->p->state = McEnterError(&c->p->internalError, &c->event, number);
  return END;
}
static int done(Ctx* c) {
  c->p->doneLatch = 1;
  c->p->state = 70;
  return CONT;
}

/* The three locks of state 1 (list, record, resources): 1 taken, else none held. */
static int take_three(Ctx* c) {
  /* Locks are taken in the order list, record, resources and given back in reverse when one is
     refused. A step that has to wait therefore holds none of them between calls. */
  if (!lockMcObjParArray(c->ax, &c->p->listTicket)) return 0;
  if (!lockMcObj(c->ax)) {
    unlockMcObjParArray(c->ax, c->p->listTicket);
    return 0;
  }
  if (!lockMcModVlx(c->ax)) {
    unlockMcObj(c->ax);
    unlockMcObjParArray(c->ax, c->p->listTicket);
    return 0;
  }
  return 1;
}
/* The list and record locks of a one-entry list or request: 1 taken. */
static int take_two(Ctx* c) {
  /* Tested before any lock is taken; state 1, which uses take_three, makes the same test itself. */
  if (!McParListFree(mc_obj_of(c->ax))) return 0;
  if (!lockMcObjParArray(c->ax, &c->p->listTicket)) return 0;
  if (!lockMcObj(c->ax)) {
    unlockMcObjParArray(c->ax, c->p->listTicket);
    return 0;
  }
  return 1;
}

/* The status function's list: create, operands, the encoders' status ParIDs, mode. */
static uint16_t function_list(Ctx* c) {
  ORV10AXIS_typ* ax = c->ax;
  const uint8_t code = mc_u8(ax, NC_AX_HARDWARE_CODE);
  /* Parameter k of the function lies at base + 8k. In slot 3 the base is 0xAA03, so k = 17 gives
     0xAA03 + 136 = 0xAA8B. */
  const uint16_t base = (uint16_t)(VLX_BIT_BASE + c->p->slot);
  uint16_t n = 0;
#define K(k) ((uint16_t)(base + 8u * (k)))
#define PUT32(k, v)                                                             \
  do {                                                                          \
    const uint32_t v_ = (v);                                                    \
    enterNewParamValueToParListForce(ax, &n, &v_, NULL, 4, K(k), 1);            \
  } while (0)
#define PUT16(k, v)                                                             \
  do {                                                                          \
    const uint16_t v_ = (v);                                                    \
    enterNewParamValueToParListForce(ax, &n, &v_, NULL, 2, K(k), 1);            \
  } while (0)
  const uint16_t create = base;
  enterNewParamValueToParListForce(ax, &n, &create, NULL, 2, PARID_CREATE_FB, 1);
  /* Operand i, from 0, takes three entries: the value 1 at k = 1 + i, its own number at k = 9 + i
     and the status ParID at k = 17 + i. Operand 2 thus uses k = 3, 11 and 19. */
  PUT32(1, 1);
  PUT32(9, 0);
  PUT32(2, 1);
  PUT32(10, 1);
  PUT16(17, code == 128 ? 292u : 1326u);
  PUT16(18, code == 128 ? 427u : 1415u);
  /* These codes get four operands and code 12 gets three; the remaining codes keep the two entered
     above. */
  if (code == 0 || code == 1 || code == 129) {
    PUT32(3, 1);
    PUT32(4, 1);
    PUT32(11, 2);
    PUT32(12, 3);
    PUT16(19, 427);
    PUT16(20, 709);
  } else if (code == 12) {
    PUT32(3, 1);
    PUT32(11, 2);
    PUT16(19, 427);
  }
  /* Appended last, so the list names all operands before the mode. */
  PUT32(0, 4);
#undef PUT16
#undef PUT32
#undef K
  return n;
}

static int state0(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  /* Also runs with Execute low, which is how the result of the last command is cleared. */
  p->doneLatch = p->busyLatch = p->abortLatch = p->errorLatch = 0;
  p->internalError = 0;
  p->offsetRead = 0;
  if (!p->Execute) return END;
  /* Set before the checks, so a refused start is not repeated while Execute stays high. */
  p->executeMem = 1;
  uint16_t e = axisTake(ax, &p->lastAxis);
  if (e) return fail(c, e);
  if (ax->obj_type != NC_OBJ_AXIS) return fail(c, mcERR_AXIS_TYPE);
  uint8_t index = 0;
  if ((e = McEncoderHomeIndex(mc_u8(ax, NC_AX_HARDWARE_CODE), p->Encoder, &index)) != 0) return fail(c, e);
  p->encIndex = index;
  /* Bytes 0 to 3 hold the position in drive units, byte 4 the procedure and byte 5 the flags;
     state 10 sends them in the same layout. */
  uint8_t cmd[6];
  if ((e = McEncoderHomeCommand(p->HomingMode, p->Position, p->Offset, simulated(ax), cmd)) != 0) return fail(c, e);
  p->procedure = cmd[4];
  p->flags = cmd[5];
  memcpy(&p->posDrv, cmd, 4);
  MC_EXT_ENC* h = entry_of(c);
  if (p->HomingMode == 11) {
    if (!h->pRecord) return fail(c, mcERR_PERMANENT_MEMORY);
    /* With the lock busy the state stays 0, and the next call repeats the whole start; no start
       has been counted yet. */
    if (!lockMcObj(ax)) return END;
    ValidateChecksumEndlessPosExtEnc(h);
    /* The entry takes over the record only when its checksum holds; these values are what evaluate
       later corrects against the encoder's present position. */
    if (h->valid) {
      const MC_EXT_ENDLESS_COPY* r = h->pRecord;
      h->pos = r->pos;
      h->rem = r->rem;
      h->base = r->base;
      memcpy(h->zero, r->zero, sizeof h->zero);
    }
    unlockMcObj(ax);
    /* Tested after the unlock, so the failure leaves no record lock behind. */
    if (!h->valid) return fail(c, mcERR_PERMANENT_MEMORY);
  }
  /* the start count changes under the record lock; the other instances read it atomically */
  if (!lockMcObj(ax)) return END;
  uint8_t* owner = &mod_of(ax)->encHomeOwner[index];
  /* The count wraps from 255 to 0, which suits before_state because it compares for equality only. */
  p->ownerCount = (uint8_t)(orv_atomic_acquire_u8(owner) + 1u);
  orv_atomic_release_u8(owner, p->ownerCount);
  unlockMcObj(ax);
  /* The running command works with these copies, so later changes of the inputs have no effect on
     it. */
  p->modeCopy = p->HomingMode;
  p->offsetCopy = p->Offset;
  p->readOffset = index == 0 ? 0u : p->ReadEncoderOffset;
  p->busyLatch = 1;
  /* The entry stays inactive while its values are being renewed; state 70 sets it active again. */
  orv_atomic_release_u8(&h->active, 0);
  p->state = 1;
  return CONT;
}

static int state1(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  if (!McParListFree(mc_obj_of(ax))) return END;
  if (!take_three(c)) return END;
  uint16_t slot = 0;
  const uint16_t e = VlxFindAlloc(NULL, ax, mcFB_HOME_ENCODER, VLX_BIT_TYPE, 1, &slot);
  if (e) {
    p->slot = 0;
    unlockMcModVlx(ax);
    unlockMcObj(ax);
    unlockMcObjParArray(ax, p->listTicket);
    return fail(c, e);
  }
  p->slot = slot;
  MC_VLX_STACK* stack = NULL;
  SelectVlxResource(ax, VLX_BIT_TYPE, &stack);
  /* The function is created once per channel, so a later start finds the flag, frees its locks and
     goes straight to the cyclic read. */
  const int created = stack && stack->created[slot & 7u];
  unlockMcModVlx(ax);
  if (created) {
    unlockMcObj(ax);
    unlockMcObjParArray(ax, p->listTicket);
    p->state = 6;
    return CONT;
  }
  const uint16_t n = function_list(c);
  /* Only filling and handing over the list needs the record lock. The list lock stays held until
     state 2 has seen the outcome. */
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, mcFB_HOME_ENCODER);
  unlockMcObj(ax);
  if (r == 0) p->state = 2;
  else unlockMcObjParArray(ax, p->listTicket);
  return END;
}

static int state2(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  if (list_flag(&h->accepted)) {
    /* With the resource lock busy, state 2 is repeated with the list lock still held, so the
       accepted flag remains readable. */
    if (!lockMcModVlx(ax)) return END;
    MC_VLX_STACK* stack = NULL;
    /* Marked only after the drive took the list. After a rejection the flag stays 0, and the next
       start sends the list again. */
    if (SelectVlxResource(ax, VLX_BIT_TYPE, &stack) == 0 && stack) stack->created[p->slot & 7u] = 1;
    unlockMcModVlx(ax);
    unlockMcObjParArray(ax, p->listTicket);
    p->state = 6;
    return CONT;
  }
  if (list_flag(&h->rejected) || list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, p->listTicket);
    return fail(c, mcERR_PAR_LIST_OVERFLOW);
  }
  return END;
}

/* Runs the set-up steps of CyclicReadInit for states 6 to 8. The request is rebuilt on every call,
   so state and tickets are copied in before and back out after it; without that the next call
   would lose its place and its locks. */
static int cyclic_setup(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  MC_EXT_ENC* h = entry_of(c);
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = r.axis = ax;
  r.ErrorID = p->internalError;
  r.state = p->state;
  r.expectedType = MC_CYC_ANY_TYPE;
  /* This is the function's parameter k = 25, since 8 * 25 = 200; its one byte carries the status
     bits of all operands. */
  r.entry[0].ParID = (uint16_t)(VLX_BIT_BASE + p->slot + 200u);
  r.entry[0].size = 1;
  r.entry[0].pImgPos = &p->imgPos;
  r.entry[0].pArea = &p->area;
  /* The encoder's position is read as well when a record has to follow it. Its place in the image
     goes into the shared entry, not into the block. */
  if (h->pRecord && p->encIndex >= 1) {
    r.entry[1].ParID = position_par[p->encIndex & 3u];
    r.entry[1].size = 4;
    r.entry[1].pImgPos = (int16_t*)(void*)&h->imgPos;
    r.entry[1].pArea = &h->area;
  }
  r.Execute = p->Execute;
  r.ExecuteLatch = p->executeMem;
  r.Busy = p->busyLatch;
  r.cycTicket = p->cycTicket;
  r.listTicket = p->listTicket;
  const uint8_t before = p->state;
  const uint16_t res = CyclicReadInit(&r, mcFB_HOME_ENCODER);
  p->state = r.state;
  p->cycTicket = r.cycTicket;
  p->listTicket = r.listTicket;
  switch (res) {
    case MC_CYC_DONE:
      /* On a real drive, mode 11 must pass through state 80 first, as evaluate puts the offset
         that state 10 sends into offsetCopy. In simulation the offset from the input is sent
         directly. */
      p->state = (p->modeCopy == 11 && !simulated(ax)) ? 80 : 10;
      return CONT;
    case MC_CYC_ERROR: return fail(c, r.ErrorID);
    case MC_CYC_RESTART: p->state = 0; return CONT;
    case MC_CYC_ABORTED:
      p->abortLatch = 1;
      c->event = MC_EVENT_ABORTED;
      p->state = 70;
      return CONT;
    /* A changed state means progress, so the next set-up step runs in the same call. */
    default: return p->state != before ? CONT : END;
  }
}

static int state10(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  if (!take_two(c)) return END;
  uint8_t v[6];
  /* Modes 4 and 11 command an offset, the others the position converted in state 0. For mode 11 on
     a real drive, offsetCopy is already the corrected base. */
  const int32_t pos = (p->modeCopy == 4 || p->modeCopy == 11) ? p->offsetCopy : p->posDrv;
  memcpy(v, &pos, 4);
  v[4] = p->procedure;
  v[5] = p->flags;
  uint16_t n = 0;
  enterNewParamValueToParListForce(ax, &n, v, NULL, 6, cmd_par[p->encIndex & 3u], 1);
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, mcFB_HOME_ENCODER);
  unlockMcObj(ax);
  /* The list lock goes on to state 20, which frees it once the drive has answered. */
  if (r == 0) p->state = 20;
  else unlockMcObjParArray(ax, p->listTicket);
  return END;
}

static uint32_t cycle_counter(void) { return p_nc_list ? orv_atomic_acquire_u32(&p_nc_list->cycle_counter) : 0u; }

static int state20(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  if (list_flag(&h->accepted)) {
    unlockMcObjParArray(ax, p->listTicket);
    /* Start of the waiting time that state 30 measures; it counts from the drive's acceptance, not
       from the issue. */
    p->timeStamp = cycle_counter();
    if (p->modeCopy == 11) {
      MC_EXT_ENC* e = entry_of(c);
      int32_t a = 0;
      MC_ENC_BLOCK b;
      memcpy(&b, e->encData, sizeof b);
      /* Seeds the raw position after a restore: an absolute position of 1000 with an offset of
         -200 gives 800. The sum is formed unsigned so that it wraps instead of overflowing a
         signed type. */
      if (simulated(ax)) e->lastRaw = p->offsetCopy;
      else if (CalculateAbsoluteEncoderPosition(&b, &a) == 0) e->lastRaw = (int32_t)((uint32_t)a + (uint32_t)p->offsetCopy);
      else return fail(c, mcERR_HOMING_NOT_POSSIBLE);
    }
    p->state = 30;
    return CONT;
  }
  if (list_flag(&h->rejected) || list_flag(&h->aborted)) {
    unlockMcObjParArray(ax, p->listTicket);
    return fail(c, mcERR_DRIVE_ERROR);
  }
  return END;
}

static int status_set(const Ctx* c) {
  const uint16_t byte = mc_cyc_image_u16(mod_of(c->ax), c->p->imgPos);
  return (byte >> status_bit(c)) & 1u;
}

static int state30(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  /* A clear bit cannot be left over from an earlier homing, so state 40 may wait for it to be set
     without the delay. */
  if (!status_set(c)) {
    p->state = 40;
    return CONT;
  }
  /* a bit still set from an earlier homing counts only after a full rotation */
  const MC_OBJ* o = mc_obj_of(ax);
  const uint32_t areas = mod_of(ax)->cyc.areasInRotation;
  const uint32_t t_cyc = p_nc_list ? p_nc_list->cycle_us : 0u, t_list = p_nc_list ? p_nc_list->tc[0].cycle_us : 0u;
  const NC_MOD* m = o->pNode ? o->pNode->pNcModule : NULL;
  const uint32_t t_mod = m ? m->cycle_us : 0u;
  const uint32_t l2 = McRefreshLimitModule(t_mod, mod_of(ax)->cyc.divReload, areas, t_cyc);
  const uint32_t l1 = McRefreshLimitList(t_list, areas, t_cyc);
  /* The unsigned difference stays right when the counter wraps: 0x10 - 0xFFFFFFF0 gives 32 cycles. */
  const uint32_t elapsed = cycle_counter() - p->timeStamp;
  /* The time must exceed the limit, not just reach it: with l2 = 10, 10 cycles still wait and 11
     pass. For if_kind 0, exceeding l1 is enough, so with l1 = 6 the wait ends at 7. */
  if (elapsed <= l2 && !(ax->if_kind == 0 && elapsed > l1)) return END;
  p->state = 40;
  return CONT;
}

static int state40(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  if (!status_set(c)) return END;
  const int record = entry_of(c)->pRecord != NULL;
  /* Mode 11 needs no further read, because on a real drive its record was already renewed in state
     81, before the command. */
  if (p->modeCopy == 11) return done(c);
  /* A record needs the offset even if the application did not ask for it, since evaluate stores it
     as the new base. */
  if (p->readOffset || record) {
    p->state = 50;
    return CONT;
  }
  return done(c);
}

static int state50(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  if (!take_two(c)) return END;
  ax->par_id = offset_par[p->encIndex & 3u];
  /* An answer from an earlier request must be cleared before the new one is issued, or state 60
     would take it for this one. */
  memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
  /* The value is delivered into the block itself, so the instance must stay in place until state
     60 has its answer. */
  ax->par_pointer = &p->offsetRead;
  const uint16_t r = McNcaction(ax, 165, 265, mcFB_HOME_ENCODER);
  unlockMcObj(ax);
  if (r == 0) p->state = 60;
  else unlockMcObjParArray(ax, p->listTicket);
  return END;
}

static int state60(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  const uint16_t answer = mc_u16(ax, NC_AX_SVC_ANSWER);
  if (answer == 0) return END;
  unlockMcObjParArray(ax, p->listTicket);
  /* A successful answer repeats the requested ParID; another non-zero value means the read failed. */
  if (answer != ax->par_id) return fail(c, mcERR_PAR_LIST_OVERFLOW);
  if (simulated(ax) || !entry_of(c)->pRecord) return done(c);
  p->state = 80;
  return CONT;
}

static int state80(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  if (new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  if (!McParListFree(mc_obj_of(ax))) return END;
  if (!lockMcObjParArray(ax, &p->listTicket)) return END;
  uint8_t* b = (uint8_t*)ax;
  /* Cleared before the request, because state 81 would otherwise act on the flags of an earlier
     transfer. */
  b[NC_AX_DB_DONE] = b[NC_AX_DB_ERROR] = 0;
  put16(ax, NC_AX_DB_PARID, PARID_DATA_BLOCK);
  put16(ax, NC_AX_DB_IDX1_PAR, PARID_DATA_INDEX);
  put16(ax, NC_AX_DB_IDX1, p->encIndex);
  put16(ax, NC_AX_DB_IDX2_PAR, 0);
  put16(ax, NC_AX_DB_IDX2, 0);
  put32(ax, NC_AX_DB_BUF_LEN, sizeof entry_of(c)->encData);
  /* The buffer belongs to the axis's encoder entry, not to the stack, because the data arrives
     after this call has returned. */
  mc_put_ptr(ax, NC_AX_DB_BUF_ADR, entry_of(c)->encData);
  if (McNcaction(ax, 162, 265, mcFB_HOME_ENCODER) == 0) p->state = 81;
  else unlockMcObjParArray(ax, p->listTicket);
  return END;
}

/* The entry from the data block just read, and the record sealed. */
static uint16_t evaluate(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  MC_EXT_ENC* h = entry_of(c);
  MC_ENC_BLOCK b;
  memcpy(&b, h->encData, sizeof b);
  int64_t range = 0, raw = 0;
  uint32_t rem = 0;
  uint16_t e = McExtEncoderRange(b.turnRange, b.ratioNum, b.ratioDen, &range, &rem);
  if (!e) e = CalculateAbsoluteEncoderPositionLL(&b, &raw);
  /* Both calculations come before the first change, so an error leaves entry and record as they
     were. */
  if (e) return e;
  h->stepLen = range;
  h->stepNum = rem;
  int64_t pos = h->pos;
  int32_t acc = h->rem, base = h->base;
  /* Mode 11 corrects the stored base by the encoder's present position, and state 10 then commands
     the result. After any other homing the count starts afresh, with remainder 0 and the offset
     just read as base. */
  if (p->modeCopy == 11) {
    McExtEncoderCorrect(raw, range, rem, b.ratioDen, &pos, &acc, &base);
    p->offsetCopy = base;
  } else {
    h->lastRaw = b.reference;
    acc = 0;
    base = p->offsetRead;
  }
  h->pos = raw;
  h->rem = acc;
  h->base = base;
  memset(h->zero, 0, sizeof h->zero);
  MC_EXT_ENDLESS_COPY* r = h->pRecord;
  r->pos = h->pos;
  r->rem = h->rem;
  r->base = h->base;
  memset(r->zero, 0, sizeof r->zero);
  /* Comes last so that the checksum covers the values just written; state 0 relies on it when mode
     11 is started later. */
  CalculateChecksumEndlessPosExtEnc(h);
  return 0;
}

static int state81(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  ORV10AXIS_typ* ax = c->ax;
  const uint8_t* b = (const uint8_t*)ax;
  if (__atomic_load_n(&b[NC_AX_DB_ERROR], __ATOMIC_ACQUIRE)) {
    unlockMcObjParArray(ax, p->listTicket);
    return fail(c, mcERR_PAR_LIST_OVERFLOW);
  }
  if (!__atomic_load_n(&b[NC_AX_DB_DONE], __ATOMIC_ACQUIRE)) return END;
  /* If the record lock is busy, state 81 is repeated. The list lock is kept meanwhile, so the
     block just read waits for evaluation. */
  if (!lockMcObj(ax)) return END;
  const uint16_t e = evaluate(c);
  unlockMcObj(ax);
  unlockMcObjParArray(ax, p->listTicket);
  if (e) return fail(c, e);
  /* For mode 11 the homing command is still to come; for the other modes it was carried out before
     this read. */
  if (p->modeCopy == 11) {
    p->state = 10;
    return CONT;
  }
  return done(c);
}

static int state70(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  if (p->lastAxis) orv_atomic_release_u8(&entry_of(c)->active, 1);
  if (!p->Execute || new_edge(p)) {
    p->state = 0;
    return CONT;
  }
  return END;
}

static int state255(Ctx* c) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  p->errorLatch = 1;
  uint16_t e = 0;
  /* A failure can strike while a step still holds its list or cyclic lock, for instance when the
     check before state 20 reports an error. The axis is validated first because it may be the
     cause of the failure. */
  if (p->lastAxis && axisValid(p->lastAxis, p->lastAxis, &e)) {
    unlockMcObjParArray(p->lastAxis, p->listTicket);
    unlockCyclData(p->lastAxis, p->cycTicket);
  }
  if (p->Execute) return END;
  p->state = 0;
  return CONT;
}

/* Before each state but 0, 60 and 255: the admissibility check and the encoder's owner.
 * 1 when the state runs. */
static int before_state(Ctx* c, int* r) {
  MC_KV_HomeOrvEncoder_typ* p = c->p;
  const uint8_t s = p->state;
  /* State 0 has no axis or start count to check yet, state 60 must be able to collect its answer
     and free the list lock, and state 255 must remain leavable when the axis is at fault. */
  if (s == 0 || s == 60 || s == 255) return 1;
  CheckFunctSingleData k;
  memset(&k, 0, sizeof k);
  k.Axis = c->ax;
  k.LastAxis = p->lastAxis;
  k.Flags = s == 1 ? (CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE) : CHECK_AXIS_UNCHANGED;
  if (!CheckFunctSingle(&k)) {
    *r = END;
    return 0;
  }
  if (k.ErrorID) {
    if (!p->internalError) *r = fail(c, k.ErrorID);
    else *r = END;
    return 0;
  }
  /* If this start stored 5 and another instance raises the count to 6, the next check here sees 6
     and aborts. State 70 is left out so that a finished command keeps its result. */
  if (s != 70 && orv_atomic_acquire_u8(&mod_of(c->ax)->encHomeOwner[p->encIndex & 3u]) != p->ownerCount) {
    /* another start on this encoder: the locks of a running step go with this one */
    unlockMcObjParArray(c->ax, p->listTicket);
    unlockCyclData(c->ax, p->cycTicket);
    p->abortLatch = 1;
    c->event = MC_EVENT_ABORTED;
    p->state = 70;
    *r = END;
    return 0;
  }
  return 1;
}

void MC_KV_HomeOrvEncoder(MC_KV_HomeOrvEncoder_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->CommandAborted && !p->Error) return;
  if (!p->Execute) p->executeMem = 0;
  /* The outputs are rebuilt from the latches on each call, so the latches and not the outputs
     carry the result from call to call. */
  p->Done = p->Busy = p->CommandAborted = p->Error = 0;
  p->ErrorID = 0;
  p->EncoderOffset = 0;
  Ctx c = {p, p->Axis, 0};
  /* Bounds the states run in one call, so a chain that keeps returning CONT cannot hold up the
     task. */
  for (int guard = 0; guard < 24; ++guard) {
    const uint8_t s = p->state;
    int r = END;
    if (before_state(&c, &r)) {
      switch (s) {
        case 0: r = state0(&c); break;
        case 1: r = state1(&c); break;
        case 2: r = state2(&c); break;
        case 6: case 7: case 8: r = cyclic_setup(&c); break;
        case 10: r = state10(&c); break;
        case 20: r = state20(&c); break;
        case 30: r = state30(&c); break;
        case 40: r = state40(&c); break;
        case 50: r = state50(&c); break;
        case 60: r = state60(&c); break;
        case 70: r = state70(&c); break;
        case 80: r = state80(&c); break;
        case 81: r = state81(&c); break;
        case 255: r = state255(&c); break;
        default: p->state = 0; r = CONT; break;
      }
    }
    /* CONT without a change of state also ends the call; otherwise the same step would be repeated
       at once. */
    if (r == END || p->state == s) break;
  }
  if (!p->abortLatch && p->lastAxis)
    checkNWStatus(p->lastAxis, p->lastAxis, &p->busyLatch, &p->errorLatch, &p->internalError, &p->state, NULL);
  if (c.event) writeNetTraceInfo(((uint32_t)mcFB_HOME_ENCODER << 16) | c.event, p->lastAxis, p->internalError);
  if (p->internalError) {
    p->Error = p->errorLatch = 1;
    p->ErrorID = p->internalError;
    /* An error takes precedence over done and aborted, so these are not shown together. */
    p->doneLatch = p->abortLatch = 0;
    p->busyLatch = 0;
  } else {
    if (p->doneLatch || p->abortLatch) p->busyLatch = 0;
    p->Done = p->doneLatch;
    p->CommandAborted = p->abortLatch;
    p->Error = p->errorLatch;
    p->Busy = p->busyLatch;
  }
  /* Stays 0 until an offset has been read, as state 0 clears offsetRead at each start. */
  p->EncoderOffset = p->offsetRead;
}
