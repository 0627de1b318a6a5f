/* MC_KV_CyclicReadDataInfo (orv10/mc/mc_cycuser.h): the state of an axis channel's cyclic
 * read areas for diagnosis, taken under the channel's cyclic-data lock as one snapshot per
 * call: the areas in rotation, the slot allocations, each area's bytes, slot counts and
 * slot keys, the area requested last, the time between two frames of the channel (the
 * cycle of its PLCopen cyclic-data task class times the frame divider) and the rotation
 * time until every area was sent once. */
#include <string.h>
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_cycuser.h"
#include "orv10/mc/mc_errors.h"

#define STATE_START   10u
#define STATE_RUNNING 20u
#define CYC_CFG_RUNNING 9u

static void clear_outputs(MC_KV_CyclicReadDataInfo_typ* b) {
  b->AreaCount = b->SlotAllocations = b->CurrentArea = 0;
  b->FrameTime = b->RotationTime = 0;
  memset(b->AreaInfo, 0, sizeof b->AreaInfo);
}

/* The cycle time of a task class: the NC manager's own for key 0, else its table's. */
static uint32_t class_cycle(int8_t key) {
  if (!p_nc_list) return 0;
  if (key == 0) return p_nc_list->cycle_us;
  return key >= 1 && key <= 8 ? p_nc_list->tc[key - 1].cycle_us : 0u;
}

static void take_task_class(MC_KV_CyclicReadDataInfo_typ* b, const ORV10AXIS_typ* ax) {
  const MC_OBJ* o = mc_obj_of(ax);
  b->taskClass = 0;
  if (ax->if_kind != 0 && o->pNode && o->pNode->pNcModule) {
    const unsigned channel = (unsigned)(o->pMcMod - o->pNode->pMcMod);
    if (channel < NC_AXIS_CHANNELS) b->taskClass = o->pNode->pNcModule->cyc_data[channel].task_class;
  }
  b->cycleTime = class_cycle(b->taskClass);
}

/* The snapshot, taken under the cyclic-data lock: 1 taken (Valid), 0 not. */
static int snapshot(MC_KV_CyclicReadDataInfo_typ* b, const ORV10AXIS_typ* ax) {
  const MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_SECTION* c = &o->pMcMod->cyc;
  const MC_CYC_LIMITS* lim = o->pNode ? o->pNode->pCycLimits : NULL;
  uint8_t ticket = 0;
  if (!lim || !lockCyclData(ax, &ticket)) return 0;
  const int running = o->pMcMod->cycCfgState == CYC_CFG_RUNNING;
  if (running) {
    const unsigned rotation = c->areasInRotation < MC_CYC_AREAS ? c->areasInRotation : MC_CYC_AREAS;
    const unsigned spa = lim->v[MC_LIM_SLOTS] < 16u ? lim->v[MC_LIM_SLOTS] : 16u;
    b->AreaCount = c->areasInRotation;
    b->SlotAllocations = c->allocations;
    memset(b->AreaInfo, 0, sizeof b->AreaInfo);
    if (rotation) {
      const unsigned requested = (uint8_t)(c->areaSelector - 1u);
      b->CurrentArea = (uint16_t)(requested < rotation ? requested : rotation - 1u);
      for (unsigned a = 0; a < rotation; ++a) {
        MC_CYC_AREA_INFO* i = &b->AreaInfo[a];
        i->BytesUsed = c->area[a].used;
        i->Slots1 = c->area[a].n1;
        i->Slots2 = c->area[a].n2;
        i->Slots4 = c->area[a].n4;
        for (unsigned s = 0; s < spa && a * spa + s < MC_CYC_READ_SLOTS; ++s)
          i->ParID[s] = (uint16_t)c->read[a * spa + s].key;
      }
      b->FrameTime = ax->if_kind == 0 ? b->cycleTime : b->cycleTime * c->divReload;
      b->RotationTime = b->FrameTime * b->AreaCount;
    }
  }
  unlockCyclData(ax, ticket);
  return running;
}

void MC_KV_CyclicReadDataInfo(MC_KV_CyclicReadDataInfo_typ* b) {
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  b->validLatch = 0;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case MC_STATE_IDLE:
        clear_outputs(b);
        b->busyLatch = 0;
        b->state = STATE_START;
        again = b->Enable;
        break;
      case STATE_START: {
        if (!b->Enable) break;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        b->internalError = b->errorLatch = 0;
        b->busyLatch = 1;
        e = initDone(ax);
        if (e == 1) {
          take_task_class(b, ax);
          b->state = STATE_RUNNING;
          ev = MC_EVENT_DONE;
          again = 1;
        } else if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
        }
        break;
      }
      case STATE_RUNNING:
        if (!b->Enable) {
          b->state = MC_STATE_IDLE;
          again = 1;
          break;
        }
        if (ax != b->lastAxis) {
          b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED);
          break;
        }
        b->busyLatch = 1;
        b->validLatch = (uint8_t)snapshot(b, ax);
        break;
      case MC_STATE_ERROR:
        if (!b->Enable) {
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
          again = 1;
        }
        break;
      default:
        b->state = MC_STATE_IDLE;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_CYCLIC_READ_DATA_INFO << 16) | ev, b->lastAxis, b->internalError);
  b->ErrorID = b->internalError;
  if (b->internalError) {
    b->validLatch = b->busyLatch = 0;
    b->errorLatch = 1;
    clear_outputs(b);
  }
  b->Valid = b->validLatch;
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
}
