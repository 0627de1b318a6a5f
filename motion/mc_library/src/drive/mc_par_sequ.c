/* The drive's parameter sequences: MC_KV_DownloadParSequ downloads a sequence that the
 * application prepared into one of the drive's ten sequence places and records its size
 * per place in the channel's MC module record; MC_KV_InitParSequ has the drive execute
 * the sequence of a place that holds one. Both hand the descriptor's words to the
 * axis's download request under its semaphore. */
#include "orv10/mc/mc_drive.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define SUBJECT_SEQUENCE 565u
#define ACTION_DOWNLOAD 339u
#define SEQ_PLACES 10u
#define SEQ_RECORD 6u
#define DESCRIPTOR_WORDS_AT 12u

/* The size a place records from the request's status word (records of 6 bytes). */
static uint16_t seq_size(int32_t status) { return (uint16_t)((uint16_t)status / SEQ_RECORD); }

static void seq_fail(MC_KV_DownloadParSequ_typ* b, uint16_t number, uint16_t* ev) {
  b->Busy = 0;
  b->errorLatch = 1;
  b->state = McEnterError(&b->internalError, ev, number);
}

static void seq_release(MC_KV_DownloadParSequ_typ* b) {
  UnlockSemaphore(&mc_obj_of(b->lastAxis)->downloadSema, b->ticket);
}

/* One call of either block: `init` 0 downloads, 1 executes. */
static void seq_block(MC_KV_DownloadParSequ_typ* b, int init) {
  const uint16_t fb = init ? mcFB_KV_INIT_PAR_SEQU : mcFB_KV_DOWNLOAD_PAR_SEQU;
  if (init) checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  b->Done = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->Busy = 0;
        if (!b->Execute) break;
        b->internalError = 0;
        b->errorLatch = 0;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (e == 0 && b->DataAddress == NULL) e = mcERR_DATA_ADDRESS;
        if (e) {
          seq_fail(b, e, &ev);
          break;
        }
        b->address = b->DataAddress;
        b->Busy = 1;
        b->state = 1;
        again = 1;
        break;
      }
      case 1: {
        uint16_t e;
        if (!axisValid(ax, b->lastAxis, &e)) {
          seq_fail(b, e, &ev);
          break;
        }
        const uint16_t r = initDone(ax);
        if (r > 1) {
          seq_fail(b, r, &ev);
          break;
        }
        if (r == 0) break;
        MC_OBJ* o = mc_obj_of(ax);
        if (!LockSemaphore(&o->downloadSema, &b->ticket)) break;
        if (!lockMcObj(ax)) {
          seq_release(b);
          break;
        }
        MC_DOWNLOAD_REQ* q = &o->downloadReq;
        memset(q, 0, DESCRIPTOR_WORDS_AT);
        memcpy((uint8_t*)q + DESCRIPTOR_WORDS_AT, b->address->words, sizeof b->address->words);
        const uint16_t place = q->index;
        if (place < 1 || place > SEQ_PLACES || (init && o->pMcMod->seqSizes[place - 1] == 0)) {
          unlockMcObj(ax);
          seq_release(b);
          seq_fail(b, mcERR_DATOBJ_INDEX, &ev);
          break;
        }
        q->flags = 0;
        if (init) q->format = 0;
        b->index = place;
        ax->par_pointer = q;
        const uint16_t res = McNcaction(ax, SUBJECT_SEQUENCE, init ? MC_ACTION_WRITE : ACTION_DOWNLOAD, fb);
        unlockMcObj(ax);
        if (res != 0) {
          seq_release(b);
          break;
        }
        b->state = 2;
        break;
      }
      case 2: {
        if (ax != b->lastAxis) {
          seq_release(b);
          seq_fail(b, mcERR_AXIS_CHANGED, &ev);
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        MC_DOWNLOAD_REQ* q = &o->downloadReq;
        const uint8_t* done = init ? &q->res4 : &q->done;
        if (orv_atomic_acquire_u8(done) == 1) {
          if (!init) {
            if (!lockMcObj(ax)) break;
            o->pMcMod->seqSizes[b->index - 1] = seq_size(q->status);
            unlockMcObj(ax);
          }
          seq_release(b);
          b->Done = 1;
          b->Busy = 0;
          ev = MC_EVENT_DONE;
          b->state = 3;
        } else if (orv_atomic_acquire_u8(&q->error) == 1) {
          seq_release(b);
          seq_fail(b, init ? mcERR_PAR_SEQU_INIT : mcERR_PAR_SEQU_DOWNLOAD, &ev);
        }
        break;
      }
      case 3:
        b->Busy = 0;
        if (b->Execute) b->Done = 1;
        else b->state = 0;
        break;
      case 255: {
        b->Busy = 0;
        uint16_t e;
        if (b->lastAxis && axisValid(b->lastAxis, NULL, &e)) seq_release(b);
        if (!b->Execute) b->state = McLeaveError(&b->internalError, &b->errorLatch);
        break;
      }
      default:
        b->state = 0;
        break;
    }
  }
  if (!init) checkNWStatus(b->lastAxis, b->lastAxis, &b->Busy, &b->errorLatch, &b->internalError, &b->state, &b->Busy);
  if (ev) writeNetTraceInfo(((uint32_t)fb << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) b->errorLatch = 1;
  b->Error = b->errorLatch;
  b->ErrorID = b->internalError;
}

void MC_KV_DownloadParSequ(MC_KV_DownloadParSequ_typ* b) { seq_block(b, 0); }
void MC_KV_InitParSequ(MC_KV_InitParSequ_typ* b) { seq_block(b, 1); }
