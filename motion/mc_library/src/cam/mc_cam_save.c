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

typedef struct SaveDatMod {
  const char* ObjectName;
  uint32_t DataAddress;
  uint16_t Version;
  uint8_t Execute;
  uint16_t ErrorID;
  MC_ERROR_RECORD_OUT ErrorRecord;
  uint32_t ObjectIdent;
  uint8_t Done, Busy, Error;
  MC_KV_SaveCamProfileObj_typ* self;  /* the internal words */
} SaveDatMod;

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

static void SaveDatModFun(SaveDatMod* s, uint16_t fbId) {
  MC_KV_SaveCamProfileObj_typ* w = s->self;
  s->Done = s->Busy = s->Error = 0;
  s->ErrorID = 0;
  memset(&s->ErrorRecord, 0, sizeof s->ErrorRecord);
  s->ObjectIdent = 0;
  MC_DATOBJ_SAVE_REQ* req = IsGlobalPointerAvailable(SERVICE_SAVE) ? p_mc_list->pDatObjSave : 0;
  uint16_t ev = 0;
  switch (w->state) {
    case 0: {
      w->doneLatch = w->busyLatch = w->errorLatch = 0;
      w->internalError = 0;
      memset(&w->recordCopy, 0, sizeof w->recordCopy);
      w->ident = 0;
      if (!s->Execute) break;
      if (!req) {
        w->state = fail(w, mcERR_NOT_INITIALISED, &ev);
        break;
      }
      const size_t len = bounded_len(s->ObjectName, SAVE_NAME_MAX);
      if (len > SAVE_NAME_MAX) {
        w->state = fail(w, mcERR_SCALED_VALUE, &ev);
        break;
      }
      memset(w->nameCopy, 0, sizeof w->nameCopy);
      memcpy(w->nameCopy, s->ObjectName, len);
      if (!s->DataAddress) {
        w->state = fail(w, mcERR_DATA_ADDRESS, &ev);
        break;
      }
      if (s->Version >= 10000u) {
        w->state = fail(w, mcERR_SCALED_VALUE, &ev);
        break;
      }
      const uint32_t n = ((const McCamProfileData*)(uintptr_t)s->DataAddress)->n;
      if (n < 1u || n > MC_CAM_MAX_POLY) {
        w->state = fail(w, mcERR_CAM_DOWNLOAD_POLY, &ev);
        break;
      }
      w->camAddress = s->DataAddress;
      w->version = s->Version;
      w->encodedVersion = dec2hex(s->Version);
      w->busyLatch = 1;
      w->state = 10;
      break;
    }
    case 10: {
      if (!req || !LockSemaphore(&req->lock, &w->ticket)) break;
      const uint32_t n = ((const McCamProfileData*)(uintptr_t)w->camAddress)->n;
      w->dataLength = 36u * n + 12u;
      memset(req->name, 0, sizeof req->name);
      memcpy(req->name, w->nameCopy, SAVE_NAME_MAX);
      req->type = MC_CAM_DATOBJ_TYPE;
      req->typeRecord = SAVE_TYPE_WORD;
      req->version = w->encodedVersion;
      req->dataLength = w->dataLength;
      req->dataAddress = w->camAddress;
      const int taken = p_McNcaction_pParStruct &&
                        p_McNcaction_pParStruct(p_nc_list, req, 0, SERVICE_SAVE, ACTION_SAVE, fbId) == 0;
      if (taken) w->state = 20;
      else UnlockSemaphore(&req->lock, w->ticket);
      break;
    }
    case 20:
      if (!req) break;
      if (req->done == 1u) {
        w->ident = req->ident;
        w->busyLatch = 0;
        w->doneLatch = 1;
        w->state = STATE_DONE;
        ev = MC_EVENT_DONE;
        UnlockSemaphore(&req->lock, w->ticket);
      } else if (req->error == 1u) {
        MC_ERROR_REPORT r;
        memset(&r, 0, sizeof r);
        r.rec = req->err;
        GetErrorType(&r);
        w->recordCopy.ParID = r.rec.ParID;
        w->recordCopy.Number = r.rec.Number;
        w->recordCopy.Info = r.rec.Info;
        w->recordCopy.Type = r.type;
        w->state = fail(w, mcERR_SEE_ERROR_RECORD, &ev);
        UnlockSemaphore(&req->lock, w->ticket);
      }
      break;
    case STATE_DONE:
    case 255:
      if (s->Execute) break;
      w->state = 0;
      w->internalError = 0;
      w->doneLatch = w->errorLatch = 0;
      break;
    default:
      w->state = 0;
      break;
  }
  if (ev == MC_EVENT_ERROR) writeNetTraceInfo(((uint32_t)fbId << 16) | ev, 0, w->internalError);
  s->ErrorID = w->internalError;
  s->ErrorRecord = w->recordCopy;
  if (w->internalError) {
    s->Error = 1;
  } else {
    s->Done = w->doneLatch;
    s->Busy = w->busyLatch;
    s->ObjectIdent = w->doneLatch ? w->ident : 0u;
  }
}

void MC_KV_SaveCamProfileObj(MC_KV_SaveCamProfileObj_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  SaveDatMod s;
  memset(&s, 0, sizeof s);
  s.ObjectName = p->ObjectName;
  s.DataAddress = p->DataAddress;
  s.Version = p->Version;
  s.Execute = p->Execute;
  s.self = p;
  SaveDatModFun(&s, mcFB_SAVE_CAM_PROFILE_OBJ);
  p->ErrorID = s.ErrorID;
  p->ErrorRecord = s.ErrorRecord;
  p->ObjectIdent = s.ObjectIdent;
  p->Done = s.Done;
  p->Busy = s.Busy;
  p->Error = s.Error;
}
