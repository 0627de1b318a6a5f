/* The cam download into a drive channel's cam table: the shared engine DownloadCam of
 * MC_KV_DownloadCamProfileObj (a cam data object by name) and MC_KV_DownloadCamProfileData
 * (cam data in application memory), and MC_CamTableSelect, which picks a place among 1 to
 * 14 for a named cam itself. The request in the axis's MC object is handed to the NC
 * manager with subject 282, action 339; the axis's download semaphore is held from the
 * issue of the command until its outcome has been seen, and the channel's cam table is
 * written only then, under the channel's cam-table lock (lockMcModCam), which every
 * reader of an entry takes too. Names longer than the table's field (10 characters) are refused
 * with 29217 before anything is copied. Above the cam data (mc_cam_data) and the core's
 * command path, validation and locks. */
#include "orv10/mc/mc_cam.h"
#include <string.h>
#include "mc_block.h"
#include "mc_cam_data.h"
#include "mc_command.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"

/* Brings a cam into a channel's table in two steps: a request in the axis's MC object is issued as
   an NC action, then later calls poll its done and error flags. The two download blocks load their
   instance fields into a CamDownload record on the stack, run DownloadCam and store the fields
   back; MC_CamTableSelect runs its own machine with the same states. Locks are taken in the order
   semaphore, MC object, cam table. If one is busy, the call gives back what it took in that call
   and tries again in the next. */
#define SUBJECT_DATA_BLOCK 282u
#define ACTION_DOWNLOAD 339u
#define SELECT_PLACES 14u

/* ---- the engine record, shared by both download blocks ---- */
typedef struct CamDownload {
  /* Inputs come first, then the outputs, and from lastAxis on what must survive between calls. As
     the record lasts for one call only, a surviving field must be copied both in and out by the
     block that uses it. */
  ORV10AXIS_typ* Axis;
  const char* ObjectName;   /* by name; 0 from memory */
  uint32_t DataAddress;
  uint16_t Index;
  uint8_t Execute, Periodic;
  uint16_t ErrorID;
  uint8_t Done, Busy, Error;
  ORV10AXIS_typ* lastAxis;
  char nameCopy[MC_CAM_TABLE_NAME];
  /* 0 marks a download by name; the later states choose their branch by this value and no longer
     look at the inputs. */
  uint32_t camAddress;
  uint8_t ticket;
  uint16_t index;
  uint16_t internalError;
  uint8_t state;
  uint8_t errorLatch;
  uint8_t periodic;
} CamDownload;

/* The scan gives up after max + 1 characters, so a result of max or more means that the name and
   its terminator do not fit into max bytes. */
static size_t bounded_len(const char* s, size_t max) {
  size_t n = 0;
  while (n <= max && s[n]) ++n;
  return n;
}

static const McCamProfileData* cam_at(uint32_t a) { return (const McCamProfileData*)(uintptr_t)a; }

/* The state-0 checks: 0 accepted, else the error number. */
static uint16_t accept(CamDownload* d) {
  /* The copies at the end are made only once the checks have passed; before that only lastAxis
     changes, as soon as the axis is found valid. */
  uint16_t e = 0;
  if (!axisValid(d->Axis, d->lastAxis, &e)) return e;
  d->lastAxis = d->Axis;
  const int byName = d->ObjectName != 0;
  if (!byName && !d->DataAddress) return mcERR_DATA_ADDRESS;
  if (byName && !d->ObjectName[0]) return mcERR_NO_CAM_NAME;
  if (byName && bounded_len(d->ObjectName, MC_CAM_TABLE_NAME) >= MC_CAM_TABLE_NAME) return mcERR_SCALED_VALUE;
  /* For cam data in memory bit 15 of Index is dropped, so 0x8005 means place 5; by name the whole
     value has to be in range. */
  const uint16_t index = byName ? d->Index : (uint16_t)(d->Index & 0x7FFFu);
  if (index < 1u || index > MC_CAM_TABLE_PLACES) return mcERR_DATOBJ_INDEX;
  if (!byName) {
    /* The count is checked before the coefficients are read, as it decides how far that loop runs. */
    const uint32_t n = cam_at(d->DataAddress)->n;
    if (n < 1u || n > MC_CAM_MAX_POLY) return mcERR_CAM_DOWNLOAD_POLY;
    /* a coefficient that is not finite never reaches the drive */
    if (!camCoefficientsFinite(cam_at(d->DataAddress), n)) return mcERR_SCALED_VALUE;
  }
  /* The whole field is cleared first because it is later copied at full length into the request
     and the table entry. */
  memset(d->nameCopy, 0, sizeof d->nameCopy);
  if (byName) memcpy(d->nameCopy, d->ObjectName, bounded_len(d->ObjectName, MC_CAM_TABLE_NAME));
  d->camAddress = byName ? 0u : d->DataAddress;
  d->index = index;
  d->periodic = d->Periodic ? 1u : 0u;
  return mcERR_NONE;
}

/* Returns the state to enter and does not touch the semaphore; a caller that holds it gives it
   back first. */
static uint8_t enter_error(CamDownload* d, uint16_t number, uint16_t* ev) {
  d->internalError = number;
  d->errorLatch = 1;
  d->Busy = 0;
  *ev = MC_EVENT_ERROR;
  return MC_STATE_ERROR;
}

/* Issues the command under the semaphore: 1 taken (the semaphore stays held). */
static int issue(CamDownload* d, uint16_t fbId) {
  MC_OBJ* o = mc_obj_of(d->Axis);
  /* The semaphore guards the request across calls, the object lock only while the command is being
     issued. Each failure path gives back what was taken, so a return of 0 leaves nothing held. */
  if (!LockSemaphore(&o->downloadSema, &d->ticket)) return 0;
  if (!lockMcObj(d->Axis)) {
    UnlockSemaphore(&o->downloadSema, d->ticket);
    return 0;
  }
  MC_DOWNLOAD_REQ* r = &o->downloadReq;
  /* Clearing also wipes done, error and status of the previous download; otherwise state 2 would
     take the old outcome for the new one. */
  memset(r, 0, sizeof *r);
  r->index = d->index;
  if (d->camAddress) {
    r->dataAddress = d->camAddress;
    /* The 12-byte header plus 36 bytes for each polynomial: a cam with n = 4 is 156 bytes long. */
    r->dataLength = 36u * cam_at(d->camAddress)->n + 12u;
  } else {
    memcpy(r->name, d->nameCopy, sizeof d->nameCopy);
  }
  /* The request lies in the MC object and not on the stack because its outcome is written after
     this call has returned. */
  d->Axis->par_pointer = r;
  const int taken = McNcaction(d->Axis, SUBJECT_DATA_BLOCK, ACTION_DOWNLOAD, fbId) == 0;
  unlockMcObj(d->Axis);
  if (!taken) UnlockSemaphore(&o->downloadSema, d->ticket);
  return taken;
}

static void DownloadCam(CamDownload* d, uint16_t fbId) {
  d->Done = d->Busy = 0;
  uint16_t ev = 0;
  CheckFunctSingleData c;
  switch (d->state) {
    case 0: {
      if (!d->Execute) break;
      const uint16_t e = accept(d);
      if (e) {
        d->state = enter_error(d, e, &ev);
        break;
      }
      d->Busy = 1;
      d->state = 1;
      break;
    }
    case 1:
      memset(&c, 0, sizeof c);
      c.Axis = d->Axis;
      c.LastAxis = d->lastAxis;
      c.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
      d->Busy = 1;
      /* Until the check has finished, the block stays in state 1 with Busy set. The semaphore is
         not held yet, so an error here has nothing to release. */
      if (!CheckFunctSingle(&c)) break;
      if (c.ErrorID) {
        d->state = enter_error(d, c.ErrorID, &ev);
        break;
      }
      /* A busy lock or a refused command keeps state 1, and the next call starts again with the
         check. */
      if (issue(d, fbId)) d->state = 2;
      break;
    case 2: {
      memset(&c, 0, sizeof c);
      c.Axis = d->Axis;
      c.LastAxis = d->lastAxis;
      c.Flags = CHECK_AXIS_UNCHANGED;
      /* Taken from lastAxis, the axis on which the semaphore was locked; the Axis input may have
         changed since then. */
      MC_OBJ* o = mc_obj_of(d->lastAxis);
      /* Only ErrorID counts here: the outcome of the running command is polled whether or not the
         check reports itself finished. */
      CheckFunctSingle(&c);
      if (c.ErrorID) {
        UnlockSemaphore(&o->downloadSema, d->ticket);
        d->state = enter_error(d, c.ErrorID, &ev);
        break;
      }
      MC_DOWNLOAD_REQ* r = &o->downloadReq;
      /* the entry changes under the channel's cam-table lock, which the couplings' start
       * copies it under (busy: the outcome is taken in the next call) */
      if (orv_atomic_acquire_u8(&r->done) == 1u) {  /* the NC manager's outcome, released last */
        /* done stays set in the request, so the outcome is not lost when the table is busy. */
        if (!lockMcModCam(d->lastAxis)) {
          d->Busy = 1;
          break;
        }
        /* Places count from 1 and the array from 0: place 1 is camTable[0]. */
        MC_CAM_TABLE_ENTRY* t = &o->pMcMod->camTable[d->index - 1u];
        if (d->camAddress) {
          memset(t->name, 0, sizeof t->name);
          t->name[0] = MC_CAM_FROM_MEMORY;
          /* The periods are read from the application's memory only now, so the cam data must stay
             unchanged until Done. By name, the periods are not written here. */
          t->masterPeriod = (int32_t)cam_at(d->camAddress)->masterPeriod;
          t->slavePeriod = cam_at(d->camAddress)->slavePeriod;
        } else {
          memcpy(t->name, d->nameCopy, sizeof t->name);
        }
        t->periodic = d->periodic;
        unlockMcModCam(d->lastAxis);
        if (r->status == 0) r->status = 1;
        /* Released only after the entry is complete, because the next holder clears the request
           for its own download. */
        UnlockSemaphore(&o->downloadSema, d->ticket);
        d->Done = 1;
        d->state = 3;
        ev = MC_EVENT_DONE;
      } else if (orv_atomic_acquire_u8(&r->error)) {
        UnlockSemaphore(&o->downloadSema, d->ticket);
        d->state = enter_error(d, mcERR_CAM_DOWNLOAD, &ev);
      } else {
        d->Busy = 1;
      }
      break;
    }
    case 3:
      d->Done = 1;
      if (!d->Execute) {
        d->Done = 0;
        d->state = 0;
      }
      break;
    case MC_STATE_ERROR: {
      uint16_t e = 0;
      /* The unlocks in state 2 do not run when checkNWStatus below changes the state, so the
         semaphore is given back here. The axis is validated before its MC object is used; lastAxis
         is 0 if none was ever accepted. */
      if (d->lastAxis && axisValid(d->lastAxis, 0, &e)) UnlockSemaphore(&mc_obj_of(d->lastAxis)->downloadSema, d->ticket);
      if (!d->Execute) d->state = McLeaveError(&d->internalError, &d->errorLatch);
      break;
    }
    default:
      d->state = 0;
      break;
  }
  /* checkNWStatus gets the state by address; comparing before and after shows whether it raised an
     error that still has to be traced. */
  const uint8_t before = d->state;
  checkNWStatus(d->lastAxis, 0, &d->Busy, &d->errorLatch, &d->internalError, &d->state, 0);
  if (before != d->state) ev = MC_EVENT_ERROR;
  if (ev) writeNetTraceInfo(((uint32_t)fbId << 16) | ev, d->lastAxis, d->internalError);
  d->ErrorID = d->internalError;
  d->Error = d->errorLatch;
  if (d->Error) d->Done = d->Busy = 0;
}

void MC_KV_DownloadCamProfileObj(MC_KV_DownloadCamProfileObj_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  CamDownload d;
  /* Zeroing leaves DataAddress and camAddress at 0, which selects the download by name in every
     state. */
  memset(&d, 0, sizeof d);
  d.Axis = p->Axis;
  d.ObjectName = p->ObjectName;
  d.Index = p->Index;
  d.Execute = p->Execute;
  d.Periodic = p->Periodic;
  d.lastAxis = p->lastAxis;
  memcpy(d.nameCopy, p->nameCopy, sizeof d.nameCopy);
  d.ticket = p->ticket;
  d.index = p->index;
  d.internalError = p->internalError;
  d.state = p->state;
  d.errorLatch = p->errorLatch;
  d.periodic = p->periodic;
  DownloadCam(&d, mcFB_DOWNLOAD_CAM_OBJ);
  p->ErrorID = d.ErrorID;
  p->Done = d.Done;
  p->Busy = d.Busy;
  p->Error = d.Error;
  p->lastAxis = d.lastAxis;
  /* Cleared first, so that bytes of the block's field beyond the record's shorter or equal length
     do not keep old content. */
  memset(p->nameCopy, 0, sizeof p->nameCopy);
  memcpy(p->nameCopy, d.nameCopy, sizeof d.nameCopy);
  p->ticket = d.ticket;
  p->index = d.index;
  p->internalError = d.internalError;
  p->state = d.state;
  p->errorLatch = d.errorLatch;
  p->periodic = d.periodic;
}

void MC_KV_DownloadCamProfileData(MC_KV_DownloadCamProfileData_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  CamDownload d;
  memset(&d, 0, sizeof d);
  d.Axis = p->Axis;
  d.DataAddress = p->DataAddress;
  d.Index = p->Index;
  d.Execute = p->Execute;
  d.Periodic = p->Periodic;
  d.lastAxis = p->lastAxis;
  /* This has to survive the calls: a 0 here would make the later states treat the cam as one by
     name. ObjectName stays 0 in the record, which selects cam data in memory. */
  d.camAddress = p->camAddress;
  d.ticket = p->ticket;
  d.index = p->index;
  d.internalError = p->internalError;
  d.state = p->state;
  d.errorLatch = p->errorLatch;
  d.periodic = p->periodic;
  DownloadCam(&d, mcFB_DOWNLOAD_CAM_DATA);
  p->ErrorID = d.ErrorID;
  p->Done = d.Done;
  p->Busy = d.Busy;
  p->Error = d.Error;
  p->lastAxis = d.lastAxis;
  p->camAddress = d.camAddress;
  p->ticket = d.ticket;
  p->index = d.index;
  p->internalError = d.internalError;
  p->state = d.state;
  p->errorLatch = d.errorLatch;
  p->periodic = d.periodic;
}

/* ---- MC_CamTableSelect ---- */

/* The first of places 1 to 14 that is unused or holds the name with the same Periodic
 * flag (a cam from memory never matches), else 0. The caller holds the channel's
 * cam-table lock. */
static uint16_t select_place(const MC_MOD* mm, const char* name, uint8_t periodic) {
  /* The first hit decides, whichever kind it is: with place 2 unused and the same cam in place 5,
     the result is 2. */
  for (uint16_t i = 0; i < SELECT_PLACES; ++i) {
    const MC_CAM_TABLE_ENTRY* t = &mm->camTable[i];
    if (t->name[0] == 0) return (uint16_t)(i + 1u);
    if (t->name[0] != MC_CAM_FROM_MEMORY && strncmp(t->name, name, sizeof t->name) == 0 && t->periodic == periodic)
      return (uint16_t)(i + 1u);
  }
  return 0;
}

void MC_CamTableSelect(MC_CamTableSelect_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  p->Done = p->Busy = 0;
  uint16_t ev = 0;
  CheckFunctSingleData c;
  switch (p->state) {
    case 0: {
      if (!p->Execute) break;
      uint16_t e = 0;
      if (!axisValid(p->Slave, p->lastSlave, &e)) {
        p->state = McEnterError(&p->internalError, &ev, e);
        break;
      }
      p->lastSlave = p->Slave;
      p->lastMaster = p->Master;
      /* Only the length is checked here; an empty name passes and is refused in state 1. */
      if (bounded_len(p->CamTable, MC_CAM_TABLE_NAME) >= MC_CAM_TABLE_NAME) {
        p->state = McEnterError(&p->internalError, &ev, mcERR_SCALED_VALUE);
        break;
      }
      p->periodic = p->Periodic ? 1u : 0u;
      memset(p->nameCopy, 0, sizeof p->nameCopy);
      memcpy(p->nameCopy, p->CamTable, bounded_len(p->CamTable, MC_CAM_TABLE_NAME));
      p->state = 1;
      break;
    }
    case 1: {
      p->Busy = 1;
      memset(&c, 0, sizeof c);
      c.Axis = p->Slave;
      c.LastAxis = p->lastSlave;
      c.Flags = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
      if (!CheckFunctSingle(&c)) break;
      if (c.ErrorID) {
        p->state = McEnterError(&p->internalError, &ev, c.ErrorID);
        break;
      }
      if (!p->nameCopy[0]) {
        p->state = McEnterError(&p->internalError, &ev, mcERR_NO_CAM_NAME);
        break;
      }
      MC_OBJ* o = mc_obj_of(p->Slave);
      /* Three locks in a fixed order. Each way out below gives back those already taken and keeps
         state 1, unless no place was found. */
      if (!LockSemaphore(&o->downloadSema, &p->ticket)) break;
      if (!lockMcObj(p->Slave)) {
        UnlockSemaphore(&o->downloadSema, p->ticket);
        break;
      }
      if (!lockMcModCam(p->Slave)) {  /* another download changes the table: next call */
        unlockMcObj(p->Slave);
        UnlockSemaphore(&o->downloadSema, p->ticket);
        break;
      }
      const uint16_t place = select_place(o->pMcMod, p->nameCopy, p->periodic);
      /* The table lock covers only the search; the entry itself is written in state 2 under a new
         lock. */
      unlockMcModCam(p->Slave);
      if (!place) {
        unlockMcObj(p->Slave);
        UnlockSemaphore(&o->downloadSema, p->ticket);
        /* Having no place left is reported with the same number as a failed download. */
        p->state = McEnterError(&p->internalError, &ev, mcERR_CAM_DOWNLOAD);
        break;
      }
      MC_DOWNLOAD_REQ* r = &o->downloadReq;
      memset(r, 0, sizeof *r);
      memcpy(r->name, p->nameCopy, MC_CAM_TABLE_NAME);
      r->index = place;
      /* Kept in the instance because state 2 writes the entry and CamTableID from it. */
      p->place = place;
      p->Slave->par_pointer = r;
      const int taken = McNcaction(p->Slave, SUBJECT_DATA_BLOCK, ACTION_DOWNLOAD, mcFB_CAM_TABLE_SELECT) == 0;
      unlockMcObj(p->Slave);
      if (taken) p->state = 2;
      else UnlockSemaphore(&o->downloadSema, p->ticket);
      break;
    }
    case 2: {
      p->Busy = 1;
      memset(&c, 0, sizeof c);
      c.Axis = p->Slave;
      c.LastAxis = p->lastSlave;
      c.Flags = CHECK_AXIS_UNCHANGED;
      MC_OBJ* o = mc_obj_of(p->lastSlave);
      CheckFunctSingle(&c);
      if (c.ErrorID) {
        UnlockSemaphore(&o->downloadSema, p->ticket);
        p->state = McEnterError(&p->internalError, &ev, c.ErrorID);
        break;
      }
      /* Unlike DownloadCam, this block reads the outcome under the object lock; if it is busy, the
         request is looked at in the next call. */
      if (!lockMcObj(p->lastSlave)) break;
      MC_DOWNLOAD_REQ* r = &o->downloadReq;
      /* done (released by the NC manager after the status word) */
      if (orv_atomic_acquire_u8(&r->done) == 1u && r->status != 0) {
        if (!lockMcModCam(p->lastSlave)) {  /* the cam-table lock busy: the next call */
          unlockMcObj(p->lastSlave);
          break;
        }
        MC_CAM_TABLE_ENTRY* t = &o->pMcMod->camTable[p->place - 1u];
        memcpy(t->name, p->nameCopy, sizeof t->name);
        t->periodic = p->periodic;
        unlockMcModCam(p->lastSlave);
        UnlockSemaphore(&o->downloadSema, p->ticket);
        p->Busy = 0;
        p->Done = 1;
        /* Valid together with Done: it is cleared when Execute falls and in the error state. */
        p->CamTableID = p->place;
        p->state = 3;
        ev = MC_EVENT_DONE;
      } else if (orv_atomic_acquire_u8(&r->error)) {
        UnlockSemaphore(&o->downloadSema, p->ticket);
        p->state = McEnterError(&p->internalError, &ev, mcERR_CAM_DOWNLOAD);
      }
      unlockMcObj(p->lastSlave);
      break;
    }
    case 3:
      p->Done = 1;
      if (!p->Execute) {
        p->Done = 0;
        p->CamTableID = 0;
        p->state = 0;
      }
      break;
    case MC_STATE_ERROR: {
      uint16_t e = 0;
      if (p->lastSlave && axisValid(p->lastSlave, 0, &e)) UnlockSemaphore(&mc_obj_of(p->lastSlave)->downloadSema, p->ticket);
      p->CamTableID = 0;
      if (!p->Execute) p->state = McLeaveError(&p->internalError, &p->errorLatch);
      break;
    }
    default:
      p->state = 0;
      break;
  }
  /* The McEnterError calls above are not given errorLatch or Busy, so both are brought into line
     here, before checkNWStatus receives them. */
  if (p->internalError) {
    p->errorLatch = 1;
    p->Busy = 0;
  }
  const uint8_t before = p->state;
  checkNWStatus(p->lastSlave, 0, &p->Busy, &p->errorLatch, &p->internalError, &p->state, 0);
  if (before != p->state) ev = MC_EVENT_ERROR;
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_CAM_TABLE_SELECT << 16) | ev, p->lastSlave, p->internalError);
  p->ErrorID = p->internalError;
  p->Error = p->errorLatch;
  /* checkNWStatus may have set the error after Done was already set in this call, so the outputs
     are settled last. */
  if (p->Error) p->Done = p->Busy = 0;
}
