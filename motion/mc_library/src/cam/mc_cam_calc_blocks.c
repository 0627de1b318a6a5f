/* The blocks over the cam calculations, none of them with an axis: the cam from sections
 * (MC_KV_CalcCamFromSections), the cam from points (MC_KV_CalcCamFromPoints, under the
 * equation-system lock), and a stored cam turned back into points with interpolation
 * parameters (MC_KV_CalcPointsFromCam) or into sections (MC_KV_CalcSectionsFromCam).
 * Each calculation runs whole within one call. Above the pure calculations and the
 * look-up by name; they use the core's trace and globals only. */
#include "orv10/mc/mc_cam.h"
#include <string.h>
#include "mc_cam_convert.h"
#include "mc_cam_lookup.h"
#include "mc_cam_points.h"
#include "mc_cam_sections.h"
#include "mc_cam_solver.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_globals.h"
#include "orv10/mc/mc_errors.h"

/* Four state machines, called again and again, that convert cams between forms. State 0 checks the
   inputs, state 1 calculates, and a done state (30 or 200) or the error state 255 holds the
   outcome until Execute falls. Progress lives in the instance's own fields, from which the outputs
   are rebuilt in the calls that pass the opening test. The two section blocks accept and calculate
   in one call, the two point blocks in separate calls. Results go straight to the caller's memory
   through 32-bit addresses. */
#define STATE_DONE 200u

static void trace(uint16_t fb, uint16_t event, uint16_t error) {
  writeNetTraceInfo(((uint32_t)fb << 16) | event, 0, error);
}

/* A name input copied into the block's own field, always terminated. */
static void copy_name(char* dst, const char* src) {
  /* The copy takes MC_CAM_STRING - 1 bytes whatever the length of the name, so src must be
     readable that far. */
  memcpy(dst, src, MC_CAM_STRING - 1u);
  dst[MC_CAM_STRING - 1u] = '\0';
}

/* ---- MC_KV_CalcCamFromSections ---- */
void MC_KV_CalcCamFromSections(MC_KV_CalcCamFromSections_typ* p) {
  /* An idle instance leaves here with its outputs untouched. When Execute falls, Done or Error is
     still set from the call before, so the block passes once more and can take its state back to
     0. */
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  p->Done = p->Busy = 0;
  if (p->state == 0 && p->Execute) {
    if (!p->Points || !p->DataAddress) {
      p->internalError = mcERR_DATA_ADDRESS;
      p->errorIndex = 0;
      p->state = 255;
      trace(mcFB_CALC_CAM_FROM_SECTIONS, MC_EVENT_ERROR, p->internalError);
    } else {
      p->Busy = 1;
      p->state = 1;
    }
  }
  /* A plain if, not an else: a request accepted above is calculated in this same call, so Busy is
     overtaken by the outcome before the caller can see it. */
  if (p->state == 1) {
    McCamCalcResult r = {0, 0};
    CalculateCamFromSections((const McCamPoint*)(uintptr_t)p->Points, (McCamProfileData*)(uintptr_t)p->DataAddress,
                             &r);
    if (r.error) {
      p->internalError = (uint16_t)r.error;
      /* The calculation tells which point it stopped at; ErrorPoint hands that on, while a missing
         address reports point 0. */
      p->errorIndex = (uint16_t)r.index;
      p->state = 255;
      trace(mcFB_CALC_CAM_FROM_SECTIONS, MC_EVENT_ERROR, p->internalError);
    } else {
      p->Done = 1;
      p->state = 30;
      trace(mcFB_CALC_CAM_FROM_SECTIONS, MC_EVENT_DONE, 0);
    }
  } else if (p->state == 30) {
    /* Done was cleared on entry, so it has to be set again in each call for as long as Execute
       stays high. */
    p->Done = 1;
    if (!p->Execute) {
      p->Done = 0;
      p->state = 0;
    }
  } else if (p->state == 255 && !p->Execute) {
    p->internalError = 0;
    p->errorIndex = 0;
    p->state = 0;
  }
  p->ErrorID = p->internalError;
  p->ErrorPoint = p->errorIndex;
  p->Error = p->internalError != 0;
  if (p->Error) p->Done = p->Busy = 0;
  if (p->Done) p->Busy = 0;
}

/* ---- MC_KV_CalcCamFromPoints ---- */
void MC_KV_CalcCamFromPoints(MC_KV_CalcCamFromPoints_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  p->Done = p->Busy = p->Error = 0;
  p->ErrorID = 0;
  uint16_t ev = 0;
  switch (p->state) {
    case 0:
      if (!p->Execute) break;
      p->doneLatch = p->busyLatch = p->errorLatch = 0;
      if (!p_mc_list || !p_mc_list->pEquSys) {
        p->internalError = mcERR_NOT_INITIALISED;
      } else if (!p->SlavePositions || !p->DataAddress) {
        p->internalError = mcERR_DATA_ADDRESS;
      } else {
        /* The calculation runs in a later call, so the parameters are copied now and a change made
           in between has no effect on it. */
        p->parCopy = p->Parameters;
        p->busyLatch = 1;
        p->state = 1;
        break;
      }
      p->errorLatch = 1;
      p->state = 255;
      ev = MC_EVENT_ERROR;
      break;
    case 1: {
      /* The list is looked up again because at least one call lies between the check in state 0
         and this use. */
      CMmaLinearEquations* eq = p_mc_list ? p_mc_list->pEquSys : 0;
      if (!eq) {
        p->internalError = mcERR_NOT_INITIALISED;
      } else {
        /* Leaving here keeps state 1 and busyLatch, so Busy stays set and the lock is tried again,
           without a limit on the number of attempts. */
        if (!lockMcEquSys(eq, &p->ticket)) break; /* busy: the next cycle */
        /* A byte copy between two parameter types: the block's type must keep the 24-byte layout
           asserted for McCamIpParams. */
        McCamIpParams par;
        memcpy(&par, &p->parCopy, sizeof par);
        p->internalError = CalculateCamFromPoints(eq, (McCamTaip*)p_mc_list->pTaip,
                                                  (const float*)(uintptr_t)p->MasterPositions,
                                                  (const float*)(uintptr_t)p->SlavePositions, p->NumberOfPoints,
                                                  &par, (McCamProfileData*)(uintptr_t)p->DataAddress);
        /* Success and failure both come through here, since the calculation's error is only stored
           and not acted on until the lock is given back. */
        unlockMcEquSys(eq, p->ticket);
      }
      p->busyLatch = 0;
      if (p->internalError) {
        p->errorLatch = 1;
        p->state = 255;
        ev = MC_EVENT_ERROR;
      } else {
        p->doneLatch = 1;
        p->state = 30;
        ev = MC_EVENT_DONE;
      }
      break;
    }
    case 30:
    case 255:
      if (p->Execute) break;
      p->internalError = 0;
      p->doneLatch = p->errorLatch = 0;
      p->state = 0;
      break;
    default:
      p->state = 0;
      break;
  }
  if (ev) trace(mcFB_CALC_CAM_FROM_POINTS, ev, p->internalError);
  p->ErrorID = p->internalError;
  /* An error wins: Done and Busy were cleared on entry and are filled from the latches only
     without one. */
  if (p->internalError) {
    p->Error = 1;
  } else {
    p->Done = p->doneLatch;
    p->Busy = p->busyLatch;
  }
}

/* ---- MC_KV_CalcPointsFromCam ---- */
void MC_KV_CalcPointsFromCam(MC_KV_CalcPointsFromCam_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  MC_CAM_IP_PARAMETERS* out = (MC_CAM_IP_PARAMETERS*)(uintptr_t)p->Parameters;
  /* The caller's structure is zeroed first and written from built at the end, so it holds values
     only while the block is done. An address of 0 means that no parameters are delivered. */
  if (out) memset(out, 0, sizeof *out);
  p->Done = p->Busy = p->Error = 0;
  uint16_t ev = 0;
  switch (p->state) {
    case 0: {
      p->doneLatch = p->busyLatch = p->errorLatch = 0;
      p->internalError = 0;
      memset(&p->built, 0, sizeof p->built);
      if (!p->Execute) break;
      const float* masters = (const float*)(uintptr_t)p->MasterPositions;
      /* Checked before the look-up by name. Its demand for more than two points also keeps the
         later division by n - 1 from dividing by zero. */
      uint16_t e = camPointsCheck(masters, (const float*)(uintptr_t)p->SlavePositions, p->NumberOfPoints);
      const McCamProfileData* cam = 0;
      if (!e) {
        copy_name(p->nameCopy, p->ObjectName);
        e = getCamProfileDataAddress(p->nameCopy, &cam);
      }
      if (e) {
        p->errorLatch = 1;
        p->state = McEnterError(&p->internalError, &ev, e);
        break;
      }
      /* The calculation works on these latched values in the next call. Of the cam only the
         address is kept, so its data must stay in place until then. */
      p->masterArray = p->MasterPositions;
      p->slaveArray = p->SlavePositions;
      p->count = p->NumberOfPoints;
      p->camAddress = (uint32_t)(uintptr_t)cam;
      p->busyLatch = 1;
      p->state = 1;
      break;
    }
    case 1: {
      McCamIpParams par;
      const uint16_t e = camPointsFromCam((const McCamProfileData*)(uintptr_t)p->camAddress,
                                          (const float*)(uintptr_t)p->masterArray, (float*)(uintptr_t)p->slaveArray,
                                          p->count, &par);
      p->busyLatch = 0;
      if (e) {
        p->errorLatch = 1;
        p->state = McEnterError(&p->internalError, &ev, e);
        break;
      }
      /* Taken over only on success; on an error built stays zero from state 0. */
      memcpy(&p->built, &par, sizeof par);
      p->doneLatch = 1;
      p->state = STATE_DONE;
      ev = MC_EVENT_DONE;
      break;
    }
    case STATE_DONE:
    case 255:
      if (p->Execute) break;
      p->internalError = 0;
      p->doneLatch = p->errorLatch = 0;
      memset(&p->built, 0, sizeof p->built);
      p->state = 0;
      break;
    default:
      p->state = 0;
      break;
  }
  if (ev) trace(mcFB_CALC_POINTS_FROM_CAM, ev, p->internalError);
  p->ErrorID = p->internalError;
  if (p->internalError) {
    p->Error = 1;
    memset(&p->built, 0, sizeof p->built);
  } else {
    p->Done = p->doneLatch;
    p->Busy = p->busyLatch;
  }
  /* In the call that sees Execute fall, built has just been cleared, so the caller's structure
     ends up zeroed; later idle calls no longer touch it. */
  if (out) *out = p->built;
}

/* ---- MC_KV_CalcSectionsFromCam ---- */
void MC_KV_CalcSectionsFromCam(MC_KV_CalcSectionsFromCam_typ* p) {
  if (!p->Execute && !p->Done && !p->Busy && !p->Error) return;
  p->Done = p->Busy = p->Error = 0;
  p->ErrorID = 0;
  uint16_t ev = 0;
  if (p->state == 0) {
    p->doneLatch = p->busyLatch = p->errorLatch = 0;
    p->internalError = 0;
    if (p->Execute) {
      const McCamProfileData* cam = 0;
      uint16_t e = p->Points ? mcERR_NONE : mcERR_DATA_ADDRESS;
      if (!e) {
        copy_name(p->nameCopy, p->ObjectName);
        e = getCamProfileDataAddress(p->nameCopy, &cam);
      }
      if (e) {
        p->errorLatch = 1;
        p->state = McEnterError(&p->internalError, &ev, e);
      } else {
        p->pointsAddress = p->Points;
        p->camAddress = (uint32_t)(uintptr_t)cam;
        p->busyLatch = 1;
        p->state = 1;
      }
    }
  }
  /* Tested afresh after state 0, so acceptance and calculation share one call and busyLatch is
     cleared before the outputs are set. */
  if (p->state == 1) {
    /* A cam of n polynomials fills n + 1 points, so the caller's array needs room for up to 129. */
    const uint16_t e = camSectionsFromCam((const McCamProfileData*)(uintptr_t)p->camAddress,
                                          (McCamPoint*)(uintptr_t)p->pointsAddress);
    p->busyLatch = 0;
    if (e) {
      p->errorLatch = 1;
      p->state = McEnterError(&p->internalError, &ev, e);
    } else {
      p->doneLatch = 1;
      p->state = STATE_DONE;
      ev = MC_EVENT_DONE;
    }
  } else if ((p->state == STATE_DONE || p->state == 255) && !p->Execute) {
    p->internalError = 0;
    p->doneLatch = p->errorLatch = 0;
    p->state = 0;
  }
  if (ev) trace(mcFB_CALC_SECTIONS_FROM_CAM, ev, p->internalError);
  p->ErrorID = p->internalError;
  if (p->internalError) {
    p->Error = 1;
  } else {
    p->Done = p->doneLatch;
    p->Busy = p->busyLatch;
  }
}
