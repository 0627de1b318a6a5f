/* The application's parameter lists and parameter tables: MC_KV_InitParList writes a
 * list that the application prepared (its descriptor's words become the axis list's
 * header, the entries stay in application memory), MC_KV_ReadParList reads one back,
 * MC_KV_InitParTabObj downloads a drive parameter table stored as a data object. The
 * three share one engine over a common record; the NC manager does the transfers. */
#include "orv10/mc/mc_drive.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define SUBJECT_TABLE 566u
#define ACTION_DOWNLOAD 339u
#define ACTION_READ_LIST 265u
#define DESCRIPTOR_WORDS_AT 12u

typedef struct ParTabRec {
  ORV10AXIS_typ* axis;
  const MC_PAR_DESCRIPTOR_typ* dataAddress;
  const char* objectName;
  const MC_PAR_DESCRIPTOR_typ* address;
  char* name;
  ORV10AXIS_typ** lastAxis;
  uint16_t* internalError;
  uint8_t *ticket, *state, *done, *busy, *error, *errorLatch;
  uint16_t* errorId;
  uint8_t execute;
} ParTabRec;

static int is_list(uint16_t fb) { return fb != mcFB_KV_INIT_PAR_TAB_OBJ; }

static void release(const ParTabRec* r, uint16_t fb) {
  if (is_list(fb)) unlockMcObjParArray(*r->lastAxis, *r->ticket);
  else UnlockSemaphore(&mc_obj_of(*r->lastAxis)->downloadSema, *r->ticket);
}

static void fail(const ParTabRec* r, uint16_t number, uint16_t* ev) {
  *r->busy = 0;
  *r->errorLatch = 1;
  *r->state = McEnterError(r->internalError, ev, number);
}

/* The command of state 1: 1 issued (locks held as the outcome needs them), 0 retry. */
static int issue(const ParTabRec* r, uint16_t fb) {
  ORV10AXIS_typ* ax = r->axis;
  MC_OBJ* o = mc_obj_of(ax);
  if (is_list(fb)) {
    if (!McParListFree(o) || !lockMcObjParArray(ax, r->ticket)) return 0;
  } else if (!LockSemaphore(&o->downloadSema, r->ticket)) {
    return 0;
  }
  if (!lockMcObj(ax)) {
    release(r, fb);
    return 0;
  }
  uint16_t subject, action;
  if (is_list(fb)) {
    MC_PAR_LIST_HDR* h = &o->parList.hdr;
    h->transferred = 0;
    h->accepted = h->rejected = h->aborted = 0;
    memcpy((uint8_t*)h + DESCRIPTOR_WORDS_AT, r->address->words, sizeof r->address->words);
    ax->par_pointer = h;
    subject = MC_SUBJECT_PAR_LIST;
    action = fb == mcFB_KV_READ_PAR_LIST ? ACTION_READ_LIST : MC_ACTION_WRITE;
  } else {
    MC_DOWNLOAD_REQ* q = &o->downloadReq;
    memset(q, 0, sizeof *q);
    memcpy(q->name, r->name, MC_DRV_NAME_MAX);
    ax->par_pointer = q;
    subject = SUBJECT_TABLE;
    action = ACTION_DOWNLOAD;
  }
  const uint16_t res = McNcaction(ax, subject, action, fb);
  unlockMcObj(ax);
  if (res != 0) {
    release(r, fb);
    return 0;
  }
  return 1;
}

static void InitParTabList(ParTabRec* r, uint16_t fb) {
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = r->axis;
  *r->done = 0;
  for (int again = 1; again;) {
    again = 0;
    switch (*r->state) {
      case 0: {
        *r->busy = 0;
        if (!r->execute) break;
        *r->internalError = 0;
        *r->errorLatch = 0;
        uint16_t e = axisTake(ax, r->lastAxis);
        if (e == 0 && !is_list(fb)) e = mc_drv_name_check(r->objectName, 14);
        if (e == 0 && is_list(fb) && r->dataAddress == NULL) e = mcERR_DATA_ADDRESS;
        if (e) {
          fail(r, e, &ev);
          break;
        }
        if (is_list(fb)) {
          r->address = r->dataAddress;
        } else {
          memset(r->name, 0, 14);
          memcpy(r->name, r->objectName, MC_DRV_NAME_MAX);
        }
        *r->busy = 1;
        *r->state = 1;
        again = 1;
        break;
      }
      case 1: {
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = *r->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
        if (!CheckFunctSingle(&d)) break;
        if (d.ErrorID) {
          fail(r, d.ErrorID, &ev);
          break;
        }
        if (issue(r, fb)) *r->state = 2;
        break;
      }
      case 2: {
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = *r->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED;
        if (CheckFunctSingle(&d) && d.ErrorID) {
          release(r, fb);
          fail(r, d.ErrorID, &ev);
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        if (is_list(fb)) {
          const MC_PAR_LIST_HDR* h = &o->parList.hdr;
          if (orv_atomic_relaxed_load_u32(&h->transferred) != 0 && orv_atomic_acquire_u8(&h->accepted) == 1) {
            release(r, fb);
            *r->done = 1;
            *r->busy = 0;
            ev = MC_EVENT_DONE;
            *r->state = 3;
          } else if (orv_atomic_acquire_u8(&h->rejected)) {
            release(r, fb);
            fail(r, fb == mcFB_KV_INIT_PAR_LIST ? mcERR_PAR_LIST_INIT : mcERR_SCALED_VALUE, &ev);
          }
        } else {
          MC_DOWNLOAD_REQ* q = &o->downloadReq;
          if (orv_atomic_acquire_u8(&q->done) == 1) {
            if (q->status == 0) q->status = 1;
            release(r, fb);
            *r->done = 1;
            *r->busy = 0;
            ev = MC_EVENT_DONE;
            *r->state = 3;
          } else if (orv_atomic_acquire_u8(&q->error) == 1) {
            release(r, fb);
            fail(r, mcERR_PAR_TABLE_DOWNLOAD, &ev);
          }
        }
        break;
      }
      case 3:
        *r->busy = 0;
        if (r->execute) *r->done = 1;
        else *r->state = 0;
        break;
      case 255: {
        *r->busy = 0;
        uint16_t e;
        if (*r->lastAxis && axisValid(*r->lastAxis, NULL, &e)) release(r, fb);
        if (!r->execute) *r->state = McLeaveError(r->internalError, r->errorLatch);
        break;
      }
      default:
        *r->state = 0;
        break;
    }
  }
  checkNWStatus(*r->lastAxis, *r->lastAxis, r->busy, r->errorLatch, r->internalError, r->state, r->busy);
  if (ev) writeNetTraceInfo(((uint32_t)fb << 16) | ev, *r->lastAxis, *r->internalError);
  if (*r->internalError) *r->errorLatch = 1;
  *r->error = *r->errorLatch;
  *r->errorId = *r->internalError;
}

static void list_block(MC_KV_InitParList_typ* b, uint16_t fb) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  ParTabRec r = {b->Axis, b->DataAddress, NULL, b->address, NULL, &b->lastAxis, &b->internalError,
                 &b->listTicket, &b->state, &b->Done, &b->Busy, &b->Error, &b->errorLatch, &b->ErrorID, b->Execute};
  InitParTabList(&r, fb);
  b->address = r.address;
}

void MC_KV_InitParList(MC_KV_InitParList_typ* b) { list_block(b, mcFB_KV_INIT_PAR_LIST); }
void MC_KV_ReadParList(MC_KV_ReadParList_typ* b) { list_block(b, mcFB_KV_READ_PAR_LIST); }

void MC_KV_InitParTabObj(MC_KV_InitParTabObj_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  ParTabRec r = {b->Axis, NULL, b->ObjectName, NULL, b->name, &b->lastAxis, &b->internalError,
                 &b->ticket, &b->state, &b->Done, &b->Busy, &b->Error, &b->errorLatch, &b->ErrorID, b->Execute};
  InitParTabList(&r, mcFB_KV_INIT_PAR_TAB_OBJ);
}
