/* The cyclic-data blocks of the application (orv10/mc/mc_cycuser.h): MC_KV_InitCyclicRead
 * and MC_KV_InitCyclicWrite set a ParID's transfer up once (the library copies between
 * the frame and the variable ever after), MC_KV_CyclicRead and MC_KV_CyclicWrite set it up
 * while enabled and copy the value themselves in each call. The slot work is the set-up
 * engines' (cyc/mc_cycinit.h): each block builds the engine's request from its instance
 * before the call and copies state, tickets, Busy and the slot's place back after it.
 * Transfers stay in place once done: their slots are valid and never released. A list
 * that another command aborts ends the set-up without an error, the locks released, and
 * the block waits for its Execute or Enable to fall. */
#include "orv10/mc/mc_cycuser.h"
#include <string.h>
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"

/* Of the blocks below only MC_KV_CyclicRead uses this state. The write blocks keep the engine's
   own state 10 in the same field, so they copy under STATE_DONE instead. */
#define STATE_RUNNING   10u   /* the Enable blocks' copying state */
/* For the Init blocks this means finished and waiting for Execute to fall; MC_KV_CyclicWrite
   copies its value in this state. */
#define STATE_DONE      30u
#define STATE_ENDED     31u   /* aborted by another command: waits for the input to fall */
#define CYC_CFG_RUNNING 9u
#define CAN_KIND        0u

/* 0, or the error of the read blocks' start checks. */
static uint16_t read_inputs(const ORV10AXIS_typ* ax, const void* address, uint16_t mode) {
  /* The address is checked before the mode, so a call with both wrong reports the address. The
     last check reads the axis structure, which is why callers come here only after axisTake has
     accepted the axis. */
  if (address == NULL) return mcERR_DATA_ADDRESS;
  if (mode > MC_CYCUSER_ALL_AREAS) return mcERR_SCALED_VALUE;
  if (mode == MC_CYCUSER_ALL_AREAS && ax->if_kind == CAN_KIND) return mcERR_NOT_ON_CAN;
  return 0;
}

/* CheckFunctSingle with the axis unchanged and initialised: 1 checked (*error 0 or the
 * number), 0 while the initialisation runs. */
static int check_axis(ORV10AXIS_typ* ax, ORV10AXIS_typ* last, uint16_t* error) {
  /* The check structure is zeroed so that members this helper does not set are not left with stack
     contents. */
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = ax;
  d.LastAxis = last;
  d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
  /* On 0 the error is left untouched. The callers simply stay in their state, Busy, and ask again
     in the next call. */
  if (!CheckFunctSingle(&d)) return 0;
  *error = d.ErrorID;
  return 1;
}

/* Gives back the parameter-list lock and the cyclic-data lock with the tickets last copied from
   the engine. It runs in each call spent in the error state, not just in the first. */
static void release_locks(ORV10AXIS_typ* last, uint8_t list_ticket, uint8_t cyc_ticket) {
  if (!mc_obj_if_bound(last)) return;  /* no axis kept, or the library unbound */
  unlockMcObjParArray(last, list_ticket);
  unlockCyclData(last, cyc_ticket);
}

/* The value exchange of the Enable blocks depends on this: without running cyclic data they report
   Valid FALSE and leave the values alone. */
static int cyc_running(const ORV10AXIS_typ* ax) {
  return mc_obj_of(ax)->pMcMod->cycCfgState == CYC_CFG_RUNNING;
}

/* ---- MC_KV_InitCyclicRead ---- */
static uint16_t init_read_engine(MC_KV_InitCyclicRead_typ* b) {
  /* The request lives on the stack for one call. What the engine must find again next time, namely
     state, tickets and Busy, has to be copied back below, or the set-up would lose its place and
     its locks. */
  MC_CYC_READ_REQ q;
  memset(&q, 0, sizeof q);
  q.axisInput = b->Axis;
  q.axis = b->lastAxis;
  q.expectedType = b->dataType;
  q.state = b->state;
  q.entry[0].ParID = b->parId;
  q.entry[0].size = 1;
  /* With a destination given, the library delivers the value itself. MC_KV_CyclicRead leaves this
     member NULL and copies in its own calls. */
  q.entry[0].dest = b->dataAddress;
  /* The engine writes the slot's place through these pointers straight into the instance, so it
     needs no copying back. */
  q.entry[0].pImgPos = &b->imgPos;
  q.entry[0].pArea = &b->area;
  q.cycTicket = b->cycTicket;
  q.listTicket = b->listTicket;
  q.mode = b->mode;
  /* Execute and its latch let the engine see a new press during the set-up; its answer is then
     MC_CYC_RESTART. */
  q.Execute = b->Execute;
  q.ExecuteLatch = b->executeLatch;
  q.Busy = b->Busy;
  const uint16_t r = CyclicReadInit(&q, mcFB_INIT_CYCLIC_READ);
  b->state = q.state;
  b->cycTicket = q.cycTicket;
  b->listTicket = q.listTicket;
  b->Busy = q.Busy;
  if (r == MC_CYC_ERROR) b->internalError = q.ErrorID;
  return r;
}

void MC_KV_InitCyclicRead(MC_KV_InitCyclicRead_typ* b) {
  /* STATE_ENDED is named here because Busy, Done and Error are all FALSE in it. Without the test
     the call would return early and the fall of Execute would not lead back to idle. */
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && b->state != STATE_ENDED) return;
  if (!b->Execute) b->executeLatch = 0;
  b->Busy = b->Done = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case MC_STATE_IDLE: {
        /* The latch keeps an Execute that has stayed TRUE from starting the set-up a second time. */
        if (!b->Execute || b->executeLatch) break;
        b->executeLatch = 1;
        uint16_t e = axisTake(ax, &b->lastAxis);
        /* Runs only when axisTake gave no error, because it may follow the axis pointer. */
        if (!e) e = read_inputs(ax, b->DataAddress, b->Mode);
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        /* The engine may need many calls; the copies keep it on the inputs that were valid at the
           edge. */
        b->parId = b->ParID;
        b->dataAddress = b->DataAddress;
        b->dataType = b->DataType;
        b->mode = b->Mode;
        b->internalError = b->doneLatch = b->errorLatch = 0;
        b->Busy = 1;
        b->state = MC_CYC_READ_START;
        again = 1;
        break;
      }
      case MC_CYC_READ_START:
      /* States 7 and 8 belong to the engine and come back through q.state. They need a case here,
         as the default branch would drop a half-done set-up to idle. */
      case 7:
      case 8: {
        b->Busy = 1;
        uint16_t e = 0;
        if (!check_axis(ax, b->lastAxis, &e)) break;
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          /* The second pass enters the error state in this call, so locks held by the set-up are
             released at once. */
          again = 1;
          break;
        }
        const uint16_t r = init_read_engine(b);
        if (r == MC_CYC_RESTART) {
          b->state = MC_STATE_IDLE;
          /* The latch is cleared so that idle accepts the Execute that is still TRUE and takes the
             new inputs in the same call. */
          b->executeLatch = 0;
          again = 1;
        } else if (r == MC_CYC_ERROR) {
          b->state = McEnterError(&b->internalError, &ev, b->internalError);
        } else if (r == MC_CYC_DONE) {
          b->Busy = 0;
          b->doneLatch = 1;
          b->state = STATE_DONE;
          ev = MC_EVENT_DONE;
          /* The further pass lets Done appear in the call that finished the set-up. */
          again = 1;
        } else if (r == MC_CYC_ABORTED) {
          b->Busy = 0;
          b->state = STATE_ENDED;
        }
        break;
      }
      case STATE_DONE:
        if (b->Execute) {
          b->Done = b->doneLatch;
        } else {
          /* Only the block's own state is reset. The slot stays allocated and the library goes on
             filling the variable, so that variable must outlive the block's use. */
          b->doneLatch = 0;
          b->state = MC_STATE_IDLE;
        }
        break;
      case STATE_ENDED:
        if (!b->Execute) b->state = MC_STATE_IDLE;
        break;
      case MC_STATE_ERROR:
        b->Busy = 0;
        release_locks(b->lastAxis, b->listTicket, b->cycTicket);
        if (!b->Execute) b->state = McLeaveError(&b->internalError, &b->errorLatch);
        break;
      default:
        b->state = MC_STATE_IDLE;
        break;
    }
  }
  /* A 0 from the network check ends the set-up from outside the states, so the locks are released
     here without waiting for the error state. */
  if (!checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, NULL)) {
    release_locks(b->lastAxis, b->listTicket, b->cycTicket);
    ev = MC_EVENT_ERROR;
  }
  McEndCall(mcFB_INIT_CYCLIC_READ, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy,
            &b->Error);
}

/* ---- MC_KV_InitCyclicWrite ---- */
static uint16_t write_engine(ORV10AXIS_typ* last, uint16_t par_id, uint16_t type, const void* source, uint8_t* state,
                             uint8_t* slot, uint8_t* size, uint8_t* list_ticket, uint8_t* cyc_ticket, uint16_t* error,
                             uint16_t fb) {
  /* Both write blocks use this helper. Their instance types differ, so the fields the engine has
     to remember are passed one by one as pointers. */
  MC_CYC_WRITE_REQ q;
  memset(&q, 0, sizeof q);
  q.axis = last;
  q.expectedType = type;
  q.entry[0].ParID = par_id;
  /* The size goes in and out: the blocks start it at 0 and keep what the engine puts there for the
     following calls. */
  q.entry[0].size = *size;
  /* MC_KV_InitCyclicWrite gives the variable's address here; MC_KV_CyclicWrite gives NULL and
     writes the slot's value itself. */
  q.entry[0].source = source;
  q.entry[0].pSlot = slot;
  q.state = *state;
  q.cycTicket = *cyc_ticket;
  q.listTicket = *list_ticket;
  const uint16_t r = CyclicWriteInit(&q, fb);
  *state = q.state;
  *size = q.entry[0].size;
  *cyc_ticket = q.cycTicket;
  *list_ticket = q.listTicket;
  if (r == MC_CYC_ERROR) *error = q.ErrorID;
  return r;
}

void MC_KV_InitCyclicWrite(MC_KV_InitCyclicWrite_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && b->state != STATE_ENDED) return;
  /* Worked out before the idle state sets the latch, and not renewed within the call. It therefore
     stays TRUE through all passes of the call that saw the press. */
  const uint8_t edge = b->Execute && !b->executeLatch;
  if (!b->Execute) b->executeLatch = 0;
  b->Busy = b->Done = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case MC_STATE_IDLE: {
        if (!b->Execute || b->executeLatch) break;
        b->executeLatch = 1;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (!e && b->DataAddress == NULL) e = mcERR_DATA_ADDRESS;
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        b->parId = b->ParID;
        b->dataAddress = b->DataAddress;
        b->dataType = b->DataType;
        b->size = 0;
        b->internalError = b->doneLatch = b->errorLatch = 0;
        b->Busy = 1;
        /* There must be no second pass from here. The edge is still TRUE in this call, so the
           start state would take it for a new press and go back to idle, where the latch just set
           would keep the block from starting. */
        b->state = MC_CYC_WRITE_START;
        break;
      }
      case MC_CYC_WRITE_START:
      case 10: {
        b->Busy = 1;
        /* A new press before the engine has left its start state takes the inputs afresh through
           idle. In state 10 the running set-up goes on with the old ones. */
        if (b->state == MC_CYC_WRITE_START && edge) {
          b->state = MC_STATE_IDLE;
          again = 1;
          break;
        }
        uint16_t e = 0;
        if (!check_axis(ax, b->lastAxis, &e)) break;
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          again = 1;
          break;
        }
        /* The slot and size found by the engine land in the instance; on MC_CYC_ERROR
           internalError holds the engine's number, which is entered below. */
        const uint16_t r = write_engine(b->lastAxis, b->parId, b->dataType, b->dataAddress, &b->state, &b->slot, &b->size,
                                        &b->listTicket, &b->cycTicket, &b->internalError, mcFB_INIT_CYCLIC_WRITE);
        if (r == MC_CYC_ERROR) {
          b->state = McEnterError(&b->internalError, &ev, b->internalError);
        } else if (r == MC_CYC_DONE) {
          b->Busy = 0;
          b->doneLatch = 1;
          b->state = STATE_DONE;
          ev = MC_EVENT_DONE;
          again = 1;
        } else if (r == MC_CYC_ABORTED) {
          /* An abort is neither Done nor Error: all outputs are FALSE and only the state remembers
             that Execute has to fall first. */
          b->Busy = 0;
          b->state = STATE_ENDED;
        }
        break;
      }
      case STATE_DONE:
        if (b->Execute) {
          b->Done = b->doneLatch;
        } else {
          b->doneLatch = 0;
          b->state = MC_STATE_IDLE;
        }
        break;
      case STATE_ENDED:
        if (!b->Execute) b->state = MC_STATE_IDLE;
        break;
      case MC_STATE_ERROR:
        b->Busy = 0;
        /* Locks may still be held if the set-up failed midway. They are released while Execute is
           still TRUE, so other users need not wait for its fall. */
        release_locks(b->lastAxis, b->listTicket, b->cycTicket);
        if (!b->Execute) b->state = McLeaveError(&b->internalError, &b->errorLatch);
        break;
      default:
        b->state = MC_STATE_IDLE;
        break;
    }
  }
  if (!checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, NULL)) {
    release_locks(b->lastAxis, b->listTicket, b->cycTicket);
    ev = MC_EVENT_ERROR;
  }
  McEndCall(mcFB_INIT_CYCLIC_WRITE, ev, b->lastAxis, &b->internalError, &b->ErrorID, &b->errorLatch, &b->Busy,
            &b->Error);
}

/* ---- the Enable blocks ---- */
/* The end of an Enable block's call: on an error Valid and Busy FALSE and Error TRUE,
 * else the outputs follow the latches. */
static void enable_outputs(uint16_t fb, uint16_t ev, ORV10AXIS_typ* last, uint16_t internal_error, uint16_t* error_id,
                           uint8_t* valid_latch, uint8_t* busy_latch, uint8_t* error_latch, uint8_t* valid,
                           uint8_t* busy, uint8_t* error) {
  if (ev) writeNetTraceInfo(((uint32_t)fb << 16) | ev, last, internal_error);
  *error_id = internal_error;
  /* The latches themselves are changed, not just the outputs, so Error persists over the following
     calls until McLeaveError runs. */
  if (internal_error) {
    *valid_latch = *busy_latch = 0;
    *error_latch = 1;
  }
  *valid = *valid_latch;
  *busy = *busy_latch;
  *error = *error_latch;
}

/* The value of the read block's slot from the read image into its variable: in one area
 * the slot the set-up placed, in all areas the key's slot of the area unpacked last. */
static void copy_read(const MC_KV_CyclicRead_typ* b) {
  const ORV10AXIS_typ* ax = b->lastAxis;
  const MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_SECTION* c = &o->pMcMod->cyc;
  const MC_CYC_LIMITS* lim = o->pNode ? o->pNode->pCycLimits : NULL;
  /* Without the limits the number of slots per area is unknown and no slot can be found; the
     variable keeps its value. */
  if (!lim) return;
  const int all = b->mode == MC_CYCUSER_ALL_AREAS;
  /* The area unpacked last can change between calls, so it is loaded once and this one value
     serves both the search for the key and the slot position. */
  const unsigned area = all ? orv_atomic_relaxed_load_u8(&c->lastArea) : b->area;
  const uint8_t index = all ? CyclicIndexInArea(ax, area, (int16_t)b->parId) : b->index;
  /* The slots of all areas lie in one array: with 6 slots per area, index 3 of area 2 is slot 15. */
  const unsigned at = area * lim->v[MC_LIM_SLOTS] + index;
  /* 0xFF means that the key has no slot in this area. */
  if (index == 0xFFu || at >= MC_CYC_READ_SLOTS) return;
  const MC_CYC_READ_SLOT* s = &c->read[at];
  const int16_t pos = all ? s->imgPos : b->imgPos;
  /* The key is compared again because the slot must still carry this block's ParID. The other
     tests keep the read inside the image and limit the copy to 4 bytes; on any mismatch the
     variable keeps its last value. */
  if (s->key != (int16_t)b->parId || pos < 0 || pos + s->size > (int)MC_CYC_IMAGE || s->size > 4) return;
  mc_cyc_image_load(&c->image[pos], b->dataAddress, s->size);  /* whole, as the frame hook stores it */
}

void MC_KV_CyclicRead(MC_KV_CyclicRead_typ* b) {
  if (!b->Enable && !b->busyLatch && !b->errorLatch && b->state != STATE_ENDED) return;
  uint16_t ev = 0;
  /* In the Enable blocks the network check comes before the states, so an error it enters is
     handled, and its locks released, in this same call. */
  if (!checkNWStatus(b->lastAxis, b->lastAxis, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL))
    ev = MC_EVENT_ERROR;
  /* Valid has to be earned anew in each call and is set only in the copying state. */
  b->validLatch = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case MC_STATE_IDLE: {
        b->busyLatch = 0;
        if (!b->Enable) break;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (!e) e = read_inputs(ax, b->DataAddress, b->Mode);
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          again = 1;
          break;
        }
        b->parId = b->ParID;
        b->dataAddress = b->DataAddress;
        b->dataType = b->DataType;
        b->mode = b->Mode;
        b->internalError = b->errorLatch = 0;
        b->busyLatch = 1;
        /* While the initialisation runs the state stays idle with Busy TRUE, so the next call
           reads all inputs again. They are fixed only when the set-up starts. */
        const uint16_t init = initDone(ax);
        if (init == 1) {
          b->state = MC_CYC_READ_START;
          again = 1;
        } else if (init) {
          b->state = McEnterError(&b->internalError, &ev, init);
          again = 1;
        }
        break;
      }
      case MC_CYC_READ_START:
      case 7:
      case 8: {
        b->busyLatch = 1;
        if (ax != b->lastAxis) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
          again = 1;
          break;
        }
        MC_CYC_READ_REQ q;
        memset(&q, 0, sizeof q);
        q.axisInput = b->Axis;
        q.axis = b->lastAxis;
        q.expectedType = b->dataType;
        q.state = b->state;
        q.entry[0].ParID = b->parId;
        q.entry[0].size = 1;
        q.entry[0].pImgPos = &b->imgPos;
        q.entry[0].pArea = &b->area;
        /* The index within the area is requested because copy_read has to find the slot again in
           each call. */
        q.entry[0].pIndex = &b->index;
        q.cycTicket = b->cycTicket;
        q.listTicket = b->listTicket;
        q.mode = b->mode;
        q.Enable = b->Enable;
        q.Busy = b->busyLatch;
        const uint16_t r = CyclicReadInit(&q, mcFB_CYCLIC_READ);
        b->state = q.state;
        b->cycTicket = q.cycTicket;
        b->listTicket = q.listTicket;
        b->busyLatch = q.Busy;
        if (r == MC_CYC_ERROR) {
          b->state = McEnterError(&b->internalError, &ev, q.ErrorID);
          again = 1;
        } else if (r == MC_CYC_ENABLE_LOW) {
          b->busyLatch = 0;
          b->state = MC_STATE_IDLE;
        } else if (r == MC_CYC_DONE) {
          b->state = STATE_RUNNING;
          ev = MC_EVENT_DONE;
          again = 1;
        } else if (r == MC_CYC_ABORTED) {
          b->busyLatch = 0;
          b->state = STATE_ENDED;
        }
        break;
      }
      case STATE_RUNNING:
        if (!b->Enable) {
          b->busyLatch = 0;
          b->state = MC_STATE_IDLE;
          /* The slot is not given back: the parameter goes on being transferred, and only the copy
             into the variable stops. */
          break;
        }
        if (ax != b->lastAxis) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
          again = 1;
          break;
        }
        b->busyLatch = 1;
        if (!cyc_running(ax)) break;
        b->validLatch = 1;
        /* The variable may be moved while the block is enabled. A NULL input keeps the last
           address, so the copy has a target in any case. */
        if (b->DataAddress != NULL) b->dataAddress = b->DataAddress;
        copy_read(b);
        break;
      case STATE_ENDED:
        if (!b->Enable) b->state = MC_STATE_IDLE;
        break;
      case MC_STATE_ERROR:
        b->busyLatch = 0;
        release_locks(b->lastAxis, b->listTicket, b->cycTicket);
        if (!b->Enable) b->state = McLeaveError(&b->internalError, &b->errorLatch);
        break;
      default:
        b->state = MC_STATE_IDLE;
        break;
    }
  }
  enable_outputs(mcFB_CYCLIC_READ, ev, b->lastAxis, b->internalError, &b->ErrorID, &b->validLatch, &b->busyLatch,
                 &b->errorLatch, &b->Valid, &b->Busy, &b->Error);
}

/* The write block's value into its slot's own value, and with Mode 256 into the current
 * to-drive frame at the slot's place. */
static void copy_write(const MC_KV_CyclicWrite_typ* b) {
  const ORV10AXIS_typ* ax = b->lastAxis;
  MC_OBJ* o = mc_obj_of(ax);
  MC_CYC_SECTION* c = &o->pMcMod->cyc;
  /* A size of 0 means that the engine has not placed a value. More than 4 bytes would not fit the
     slot's own value. */
  if (b->slot >= MC_CYC_WRITE_SLOTS || b->size == 0 || b->size > 4) return;
  MC_CYC_WRITE_SLOT* w = &c->write[b->slot];
  const uint8_t* v = (const uint8_t*)b->dataAddress;
  for (unsigned k = 0; k < b->size; ++k) w->own[k] = v[k];
  /* Without Mode 256 the value waits in the slot for a later frame. With it, the value is also put
     into the frame that lies ready now. */
  if (b->mode != MC_CYCUSER_WRITE_NOW || !o->pNode || !o->pNode->pNcModule) return;
  /* The channel number is the distance between the object's channel structure and the first one of
     its node; the same index selects the frame record. */
  const unsigned channel = (unsigned)(o->pMcMod - o->pNode->pMcMod);
  if (channel >= NC_AXIS_CHANNELS) return;
  const NC_CYC_DATA_REC* f = &o->pNode->pNcModule->cyc_data[channel];
  /* The slot's offsets count from 2 bytes into the frame. An offset of 6 with 4 bytes fills bytes
     8 to 11, so the frame must be at least 12 bytes long. */
  if (!f->to_present || !f->to_frame || 2u + w->frameOfs + b->size > f->to_length) return;
  for (unsigned k = 0; k < b->size; ++k) f->to_frame[2u + w->frameOfs + k] = v[k];
}

void MC_KV_CyclicWrite(MC_KV_CyclicWrite_typ* b) {
  if (!b->Enable && !b->busyLatch && !b->errorLatch && b->state != STATE_ENDED) return;
  uint16_t ev = 0;
  if (!checkNWStatus(b->lastAxis, b->lastAxis, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, NULL))
    ev = MC_EVENT_ERROR;
  b->validLatch = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case MC_STATE_IDLE: {
        b->busyLatch = 0;
        if (!b->Enable) break;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (!e && b->DataAddress == NULL) e = mcERR_DATA_ADDRESS;
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          again = 1;
          break;
        }
        b->parId = b->ParID;
        b->dataAddress = b->DataAddress;
        b->dataType = b->DataType;
        b->mode = b->Mode;
        b->size = 0;
        b->internalError = b->errorLatch = 0;
        b->busyLatch = 1;
        b->state = MC_CYC_WRITE_START;
        /* Unlike MC_KV_InitCyclicWrite, this block tests no edge in its start state, so it may go
           on at once. */
        again = 1;
        break;
      }
      case MC_CYC_WRITE_START:
      case 10: {
        b->busyLatch = 1;
        uint16_t e = 0;
        if (!check_axis(ax, b->lastAxis, &e)) break;
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          again = 1;
          break;
        }
        const uint16_t r = write_engine(b->lastAxis, b->parId, b->dataType, NULL, &b->state, &b->slot, &b->size,
                                        &b->listTicket, &b->cycTicket, &b->internalError, mcFB_CYCLIC_WRITE);
        if (r == MC_CYC_ERROR) {
          b->state = McEnterError(&b->internalError, &ev, b->internalError);
          again = 1;
        } else if (r == MC_CYC_DONE) {
          b->state = STATE_DONE;
          ev = MC_EVENT_DONE;
          /* The first value is copied in the call that completes the set-up, provided the cyclic
             data is running. */
          again = 1;
        } else if (r == MC_CYC_ABORTED) {
          b->busyLatch = 0;
          b->state = STATE_ENDED;
        }
        break;
      }
      case STATE_DONE: {
        /* Detaches the slot from a source address when the block is switched off. The slot itself
           stays placed, and the index is checked before it is used. */
        if (!b->Enable) {
          MC_CYC_SECTION* c = &mc_obj_of(b->lastAxis)->pMcMod->cyc;
          if (b->slot < MC_CYC_WRITE_SLOTS) c->write[b->slot].source = NULL;
          b->busyLatch = 0;
          b->state = MC_STATE_IDLE;
          break;
        }
        b->busyLatch = 1;
        uint16_t e = 0;
        CheckFunctSingleData d;
        memset(&d, 0, sizeof d);
        d.Axis = ax;
        d.LastAxis = b->lastAxis;
        /* Only the change of axis is checked here; the initialisation was already confirmed during
           the set-up. */
        d.Flags = CHECK_AXIS_UNCHANGED;
        if (CheckFunctSingle(&d)) e = d.ErrorID;
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          again = 1;
          break;
        }
        /* Valid stays FALSE and nothing is written while the channel's cyclic data is not running;
           Busy stays TRUE and the next call looks again. */
        if (!cyc_running(ax)) break;
        b->validLatch = 1;
        if (b->DataAddress != NULL) b->dataAddress = b->DataAddress;
        copy_write(b);
        break;
      }
      case STATE_ENDED:
        if (!b->Enable) b->state = MC_STATE_IDLE;
        break;
      case MC_STATE_ERROR:
        b->busyLatch = 0;
        release_locks(b->lastAxis, b->listTicket, b->cycTicket);
        /* The error is left only when Enable falls, so a faulty input does not restart the set-up
           in each call. */
        if (!b->Enable) b->state = McLeaveError(&b->internalError, &b->errorLatch);
        break;
      default:
        b->state = MC_STATE_IDLE;
        break;
    }
  }
  enable_outputs(mcFB_CYCLIC_WRITE, ev, b->lastAxis, b->internalError, &b->ErrorID, &b->validLatch, &b->busyLatch,
                 &b->errorLatch, &b->Valid, &b->Busy, &b->Error);
}
