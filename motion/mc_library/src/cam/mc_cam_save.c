/* Saving a cam profile of application memory as a data object of type 27: the engine
 * SaveDatModFun of MC_KV_SaveCamProfileObj fills the library's one data-object save
 * request and hands it to the NC manager's service without axis (301, 341), whose idle
 * task creates the object; the request's own semaphore keeps one save at a time. A name
 * longer than the request's field (11 characters) and a polynomial count outside 1 to
 * 128 are refused before the request is filled. Above the cam data and the core's
 * command path, globals and locks. */
#include "orv10/mc/mc_cam.h"
#include <string.h>
#include "mc_cam_data.h"
#include "mc_cam_save.h"
#include "mc_command.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"

#define SERVICE_SAVE 301u
#define ACTION_SAVE 341u
#define SAVE_NAME_MAX 11u
#define SAVE_TYPE_WORD 0x8000u
#define STATE_DONE 200u

uint16_t dec2hex(uint16_t version) {
  uint16_t r = 0;
  for (unsigned shift = 0; version && shift < 16u; shift += 4u, version /= 10u)
    r = (uint16_t)(r | (uint16_t)((version % 10u) << shift));
  return r;
}

static uint8_t fail(MC_KV_SaveCamProfileObj_typ* w, uint16_t number, uint16_t* ev) {
  w->internalError = number;
  w->errorLatch = 1;
  w->busyLatch = 0;
  *ev = MC_EVENT_ERROR;
  return 255;
}

static size_t bounded_len(const char* s, size_t max) {
  size_t n = 0;
  while (n <= max && s[n]) ++n;
  return n;
}

/* The engine over the block's instance: its inputs and outputs, its own words. */
static void SaveDatModFun(MC_KV_SaveCamProfileObj_typ* p, uint16_t fbId) {
  p->Done = p->Busy = p->Error = 0;
  p->ErrorID = 0;
  memset(&p->ErrorRecord, 0, sizeof p->ErrorRecord);
  p->ObjectIdent = 0;
  MC_DATOBJ_SAVE_REQ* req = IsGlobalPointerAvailable(SERVICE_SAVE) ? p_mc_list->pDatObjSave : 0;
  uint16_t ev = 0;
  switch (p->state) {
    case 0: {
      p->doneLatch = p->busyLatch = p->errorLatch = 0;
      p->internalError = 0;
      memset(&p->recordCopy, 0, sizeof p->recordCopy);
      p->ident = 0;
      if (!p->Execute) break;
      if (!req) {
        p->state = fail(p, mcERR_NOT_INITIALISED, &ev);
        break;
      }
      const size_t len = bounded_len(p->ObjectName, SAVE_NAME_MAX);
      if (len > SAVE_NAME_MAX) {
        p->state = fail(p, mcERR_SCALED_VALUE, &ev);
        break;
      }
      memset(p->nameCopy, 0, sizeof p->nameCopy);
      memcpy(p->nameCopy, p->ObjectName, len);
      if (!p->DataAddress) {
        p->state = fail(p, mcERR_DATA_ADDRESS, &ev);
        break;
      }
      if (p->Version >= 10000u) {
        p->state = fail(p, mcERR_SCALED_VALUE, &ev);
        break;
      }
      const uint32_t n = ((const McCamProfileData*)(uintptr_t)p->DataAddress)->n;
      if (n < 1u || n > MC_CAM_MAX_POLY) {
        p->state = fail(p, mcERR_CAM_DOWNLOAD_POLY, &ev);
        break;
      }
      /* a cam with a coefficient that is not finite is not stored */
      if (!camCoefficientsFinite((const McCamProfileData*)(uintptr_t)p->DataAddress, n)) {
        p->state = fail(p, mcERR_SCALED_VALUE, &ev);
        break;
      }
      p->camAddress = p->DataAddress;
      p->version = p->Version;
      p->encodedVersion = dec2hex(p->Version);
      p->busyLatch = 1;
      p->state = 10;
      break;
    }
    case 10: {
      if (!req || !LockSemaphore(&req->lock, &p->ticket)) break;
      const uint32_t n = ((const McCamProfileData*)(uintptr_t)p->camAddress)->n;
      p->dataLength = 36u * n + 12u;
      memset(req->name, 0, sizeof req->name);
      memcpy(req->name, p->nameCopy, SAVE_NAME_MAX);
      req->type = MC_CAM_DATOBJ_TYPE;
      req->typeRecord = SAVE_TYPE_WORD;
      req->version = p->encodedVersion;
      req->dataLength = p->dataLength;
      req->dataAddress = p->camAddress;
      const int taken = p_McNcaction_pParStruct &&
                        p_McNcaction_pParStruct(p_nc_list, req, 0, SERVICE_SAVE, ACTION_SAVE, fbId) == 0;
      if (taken) p->state = 20;
      else UnlockSemaphore(&req->lock, p->ticket);
      break;
    }
    case 20:
      if (!req) break;
      if (orv_atomic_acquire_u8(&req->done) == 1u) {  /* released by the NC manager after the ident */
        p->ident = req->ident;
        p->busyLatch = 0;
        p->doneLatch = 1;
        p->state = STATE_DONE;
        ev = MC_EVENT_DONE;
        UnlockSemaphore(&req->lock, p->ticket);
      } else if (orv_atomic_acquire_u8(&req->error) == 1u) {
        MC_ERROR_REPORT r;
        memset(&r, 0, sizeof r);
        r.rec = req->err;
        GetErrorType(&r);
        p->recordCopy.ParID = r.rec.ParID;
        p->recordCopy.Number = r.rec.Number;
        p->recordCopy.Info = r.rec.Info;
        p->recordCopy.Type = r.type;
        p->state = fail(p, mcERR_SEE_ERROR_RECORD, &ev);
        UnlockSemaphore(&req->lock, p->ticket);
      }
      break;
    case STATE_DONE:
    case 255:
      if (p->Execute) break;
      p->state = 0;
      p->internalError = 0;
      p->doneLatch = p->errorLatch = 0;
      break;
    default:
      p->state = 0;
      break;
  }
  if (ev == MC_EVENT_ERROR) writeNetTraceInfo(((uint32_t)fbId << 16) | ev, 0, p->internalError);
  p->ErrorID = p->internalError;
  p->ErrorRecord = p->recordCopy;
  if (p->internalError) {
    p->Error = 1;
  } else {
    p->Done = p->doneLatch;
    p->Busy = p->busyLatch;
    p->ObjectIdent = p->doneLatch ? p->ident : 0u;
  }
}

void MC_KV_SaveCamProfileObj(MC_KV_SaveCamProfileObj_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  SaveDatModFun(p, mcFB_SAVE_CAM_PROFILE_OBJ);
}
