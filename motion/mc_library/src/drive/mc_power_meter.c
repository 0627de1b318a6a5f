/* MC_KV_PowerMeter: measures a drive channel's electrical power and energy with a
 * power-meter function-block instance that it creates in the drive (a drive function-block
 * resource of the variables family, or of the comparator family with an external
 * trigger), configures with one list and, in the cyclic modes, reads over read slots of
 * its own (mc_pm_slots: one cycle-counter slot in each area it uses, seven value slots),
 * taking one result set over whenever the counters of all its areas show the same new
 * measurement. A stop writes drive mode 0 and keeps the slots, which the next Enable finds
 * by their keys; only a failure frees them. */
#include "orv10/mc/mc_drive.h"
#include "mc_axis_state.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycdata.h"
#include "mc_drive_fields.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_pm_slots.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Runs as a state machine that keeps its place in b->state between calls. A start goes through 0
   (checks and latching), 6 in cyclic modes (slots), 1 (one parameter list) and 9 (the list's
   outcome) to 2, where results are taken over. From 2 a changed Trigger goes through 3 and 11 and
   back; a stop or an error while measuring goes through 4 and 11. State 10 frees slots after a
   failed start. Locks stay held across calls, and the held flags in the instance tell release
   which ones to give back. */
#define PAR_CREATE 777u
#define PAR_MODE 1139u
#define PAR_PERIOD 1140u
#define PAR_TRIGGER_ID 1141u
#define PAR_COUNTER 1143u
#define PAR_CYC_AREA 234u
#define PAR_CYC_INDEX 235u
#define PAR_CYC_PARID 236u
#define VLX_TYPE_VARIABLES 17u
#define FIXED_PERIOD_US 600000000u
#define HW_TYPE_BYTE 79u
#define PM_VALUES 7u
#define PM_COUNTERS 8u

/* The index links key and result: valuePos[k] and valueArea[k] belong to value_keys[k], and
   take_over reads by the same index. 1143 is left out because it is the counter, placed once in
   each area used. */
static const uint16_t value_keys[PM_VALUES] = {1142, 1144, 1145, 1146, 1147, 1148, 1149};

static int mode_known(uint8_t m) { return m == 1 || m == 2 || m == 4 || m == 5 || m == 9 || m == 10 || m == 12 || m == 13; }
/* Bit 2 marks the modes without cyclic reading: 1, 2, 9 and 10 are cyclic, 4, 5, 12 and 13 are
   not. */
static int mode_cyclic(uint8_t m) { return (m & 4u) == 0; }
/* Folds the known modes onto 1 or 2: 13 becomes 5 and then 2, 12 becomes 4 and then 1, 10 becomes
   2. */
static uint8_t drive_mode(uint8_t m) {
  if (m > 8) m = (uint8_t)(m - 8u);
  if (m > 3) m = (uint8_t)(m - 3u);
  return m;
}
/* Bit 3 selects the fixed 600 s. Otherwise state 0 has limited the interval to 60000, so the
   product is at most 60000000 and fits 32 bits. */
static uint32_t period_us(const MC_KV_PowerMeter_typ* b) {
  return (b->mode & 8u) ? FIXED_PERIOD_US : (uint32_t)b->interval * 1000u;
}

/* The cycle time of the task class that serves the channel's cyclic data. */
static uint32_t class_us(const ORV10AXIS_typ* ax) {
  const MC_OBJ* o = mc_obj_of(ax);
  if (!p_nc_list) return 0;
  int8_t k = 0;
  if (o->pNode && o->pNode->pNcModule && o->pNode->pMcMod) {
    /* The channel number is the position of this channel's record in the module's array. A number
       out of range, or a task class outside 1 to 8, falls back to the general cycle time. */
    const unsigned ch = (unsigned)(o->pMcMod - o->pNode->pMcMod);
    if (ch < NC_AXIS_CHANNELS) k = o->pNode->pNcModule->cyc_data[ch].task_class;
  }
  if (k >= 1 && k <= 8) return p_nc_list->tc[k - 1].cycle_us;
  return p_nc_list->cycle_us;
}

/* The held flags decide what is really unlocked, so a path may ask for locks it does not hold, and
   no ticket is used twice. Unlocking goes through lastAxis, the axis taken at the start, not
   through the Axis input. */
static void release(MC_KV_PowerMeter_typ* b, int list, int pm, int cyc) {
  const ORV10AXIS_typ* ax = b->lastAxis;
  if (list && b->heldList) {
    unlockMcObjParArray(ax, b->listTicket);
    b->heldList = 0;
  }
  if (pm && b->heldPm) {
    unlockPowerMeter(ax, b->pmTicket);
    b->heldPm = 0;
  }
  if (cyc && b->heldCyc) {
    unlockCyclData(ax, b->cycTicket);
    b->heldCyc = 0;
  }
}

static void pm_fail(MC_KV_PowerMeter_typ* b, uint16_t number, uint16_t* ev) {
  b->errorLatch = 1;
  b->busyLatch = b->validLatch = 0;
  b->state = McEnterError(&b->internalError, ev, number);
}

static void clear_values(MC_KV_PowerMeter_typ* b) {
  b->CycleCounter = 0;
  b->CycleTime = 0;
  b->MeanActivePower = b->MeanReactivePower = b->MaxActivePower = b->MinActivePower = 0;
  b->ConsumedEnergy = b->ProducedEnergy = b->EnergyBalance = 0.0f;
  memset(b->reserved, 0, sizeof b->reserved);
  b->LostCycles = 0;
}

/* Returns 1 at once when the list is already held, as in state 1 after state 6. A 0 leaves the
   caller's state as it is, and the next call tries again. */
static int take_list(MC_KV_PowerMeter_typ* b, ORV10AXIS_typ* ax) {
  if (b->heldList) return 1;
  if (!McParListFree(mc_obj_of(ax)) || !lockMcObjParArray(ax, &b->listTicket)) return 0;
  b->heldList = 1;
  return 1;
}

static void add(ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint32_t v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, &v, NULL, len, par_id, 1);
}

/* State 6: 1 the slots are there (state 1 next), 0 failed or waiting (state set). */
static void find_or_place(MC_KV_PowerMeter_typ* b, ORV10AXIS_typ* ax, uint16_t* ev) {
  MC_OBJ* o = mc_obj_of(ax);
  const MC_CYC_LIMITS* l = o->pNode->pCycLimits;
  const MC_CYC_SECTION* c = &o->pMcMod->cyc;
  const unsigned na = l->v[MC_LIM_AREAS] < MC_CYC_AREAS ? l->v[MC_LIM_AREAS] : MC_CYC_AREAS;
  const unsigned spa = na ? (l->v[MC_LIM_SLOTS] * na <= MC_CYC_READ_SLOTS ? l->v[MC_LIM_SLOTS] : MC_CYC_READ_SLOTS / na) : 0u;
  unsigned found = 0;
  int first = 1;
  b->counterCount = 0;
  for (unsigned a = 0; a < na; ++a)
    for (unsigned i = 0; i < spa; ++i) {
      const MC_CYC_READ_SLOT* s = &c->read[a * spa + i];
      if (s->key < 1142 || s->key > 1149) continue;
      ++found;
      if (s->key == PAR_COUNTER) {
        if (b->counterCount < PM_COUNTERS) {
          b->counterPos[b->counterCount] = s->imgPos;
          b->counterArea[b->counterCount++] = (uint8_t)a;
        }
        if (first) b->firstSlot = (uint8_t)(a * spa + i);
        first = 0;
        /* placed still holds 7 from this instance's earlier start, so the slots are its own; state
           9 then leaves out their confirmation. */
        if (b->placed == PM_VALUES) b->reused = 1;
      } else {
        /* 1142 gives 0, 1144 gives 1 and 1149 gives 6, in step with value_keys. */
        const unsigned k = s->key == 1142 ? 0u : (unsigned)(s->key - 1143);
        b->valuePos[k] = s->imgPos;
        b->valueArea[k] = (uint8_t)a;
      }
    }
  /* Slots that already exist need no area, index and ParID entries, so configure then starts with
     an empty list. */
  b->entries = 0;
  /* The loop below puts at most three values into an area, so seven values need at least three
     areas and three counters: a full set has 10 slots or more. */
  if (found > PM_VALUES + 1u || b->reused) {
    b->state = 1;
    return;
  }
  if (found) {
    release(b, 0, 0, 1);
    pm_fail(b, mcERR_CYC_READ_FULL, ev);
    return;
  }
  b->counterCount = 0;
  b->placed = 0;
  b->reused = 0;
  const unsigned cap = c->readCap, max2 = l->v[MC_LIM_MAX2];
  const int cyclic = mode_cyclic(b->mode);
  for (unsigned a = 0; a < na; ++a) {
    /* The last area is left out: with 4 areas only 0 to 2 are tried. */
    if (a + 1u == na && b->placed < PM_VALUES) break;
    const MC_CYC_AREA* ar = &o->pMcMod->cyc.area[a];
    const unsigned used_slots = (unsigned)ar->n1 + ar->n2 + ar->n4;
    /* Asks for two free records, for the counter and a value. The 9 is the counter's 2 bytes plus
       the 7 that the value loop tests next. ar points at the live counts, which CycReadPMAlloc
       raises, so that loop sees the slots just placed. */
    if (!(ar->n2 < max2 && used_slots + 2u <= spa && ar->used + 9u < cap)) continue;
    int16_t pos = 0;
    uint8_t idx = 0;
    uint16_t e = CycReadPMAlloc(ax, PAR_COUNTER, 2, (uint8_t)a, &pos, &idx);
    if (e) {
      /* counterCount and placed are raised after a success, so state 10 frees just the slots that
         were really placed. */
      b->pendingError = e;
      b->state = 10;
      return;
    }
    if (b->counterCount == 0) b->firstSlot = (uint8_t)(a * spa + idx);
    b->counterPos[b->counterCount] = pos;
    b->counterArea[b->counterCount++] = (uint8_t)a;
    if (cyclic) {
      add(ax, &b->entries, PAR_CYC_AREA, a, 1);
      add(ax, &b->entries, PAR_CYC_INDEX, idx, 1);
      add(ax, &b->entries, PAR_CYC_PARID, PAR_COUNTER, 2);
    }
    /* An area without other 4-byte slots takes three values, with n4 at 0, 1 and 2 in the tests.
       If records and bytes allow, seven values spread as 3, 3 and 1, each group beside its own
       area's counter. */
    while (b->placed < PM_VALUES && ar->n4 <= 2u && ar->used + 7u < cap &&
           (unsigned)ar->n1 + ar->n2 + ar->n4 < spa) {
      const uint16_t key = value_keys[b->placed];
      e = CycReadPMAlloc(ax, (int16_t)key, 4, (uint8_t)a, &pos, &idx);
      if (e) {
        b->pendingError = e;
        b->state = 10;
        return;
      }
      b->valuePos[b->placed] = pos;
      b->valueArea[b->placed] = (uint8_t)a;
      if (cyclic) {
        add(ax, &b->entries, PAR_CYC_AREA, a, 1);
        add(ax, &b->entries, PAR_CYC_INDEX, idx, 1);
        add(ax, &b->entries, PAR_CYC_PARID, key, 2);
      }
      if (++b->placed == PM_VALUES) {
        b->lastSlot = (uint8_t)(a * spa + idx);
        b->state = 1;
        return;
      }
    }
  }
  b->pendingError = mcERR_CYC_READ_FULL;
  b->state = 10;
}

/* State 1: the drive function block and the measurement configured in one list. */
static void configure(MC_KV_PowerMeter_typ* b, ORV10AXIS_typ* ax, uint16_t* ev) {
  if (!take_list(b, ax)) return;
  if (!lockMcObj(ax)) return;
  if (!b->heldPm) {
    /* The holder keeps this lock as long as it measures, so a refusal ends the start with an error
       instead of a retry. */
    if (!lockPowerMeter(ax, &b->pmTicket)) {
      unlockMcObj(ax);
      release(b, 1, 0, 1);
      pm_fail(b, mcERR_FB_ACTIVE, ev);
      return;
    }
    b->heldPm = 1;
  }
  if (!lockMcModVlx(ax)) {
    release(b, 0, 1, 0);
    unlockMcObj(ax);
    return;
  }
  uint16_t slot = 0;
  const uint16_t e = VlxFindAlloc(NULL, ax, mcFB_KV_POWER_METER, VLX_TYPE_VARIABLES, 1, &slot);
  unlockMcModVlx(ax);
  if (e) {
    unlockMcObj(ax);
    b->pendingError = e;
    b->state = 10;
    return;
  }
  b->vlxSlot = slot;
  const uint16_t n = slot;
  /* Without an external trigger the measurement follows ParID 0x8840 + n, to which state 3 writes
     the Trigger level. Slot 2 gives 0x8802 for the creation and 0x8842 for the trigger. */
  if (b->trigger.ParID == 0) {
    add(ax, &b->entries, PAR_CREATE, 0x8800u + n, 2);
    add(ax, &b->entries, PAR_TRIGGER_ID, 0x8840u + n, 2);
  } else {
    add(ax, &b->entries, PAR_CREATE, 0x9220u + n, 2);
    add(ax, &b->entries, (uint16_t)(0x9220u + n), b->trigger.Edge ? 2u : 4u, 2);
    add(ax, &b->entries, (uint16_t)(0x9200u + n), b->trigger.ParID, 2);
    add(ax, &b->entries, PAR_TRIGGER_ID, 0x9228u + n, 2);
  }
  add(ax, &b->entries, PAR_PERIOD, period_us(b), 4);
  add(ax, &b->entries, PAR_MODE, drive_mode(b->mode), 1);
  const uint16_t r =
      McParListHandOver(ax, b->entries, 1, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, mcFB_KV_POWER_METER);
  unlockMcObj(ax);
  if (r == 0) {
    b->state = 9;
  } else {
    /* A return of 1 sets no error: state 10 frees the slots and goes back to state 0, where an
       Enable still set starts over on the next call. */
    if (r != 1) b->pendingError = mcERR_SCALED_VALUE;
    release(b, 1, 0, 0);
    b->state = 10;
  }
}

/* A one-entry list of state 3 or 4: 1 handed over. */
static int send_one(MC_KV_PowerMeter_typ* b, ORV10AXIS_typ* ax, uint16_t par_id, uint32_t v, uint8_t len) {
  if (!take_list(b, ax)) return 0;
  if (!lockMcObj(ax)) return 0;
  b->entries = 0;
  add(ax, &b->entries, par_id, v, len);
  const uint16_t r =
      McParListHandOver(ax, b->entries, 1, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, mcFB_KV_POWER_METER);
  unlockMcObj(ax);
  if (r != 0) {
    release(b, 1, 0, 0);
    return 0;
  }
  return 1;
}

static int outcome(const ORV10AXIS_typ* ax) {
  const MC_PAR_LIST_HDR* h = &mc_obj_of(ax)->parList.hdr;
  if (orv_atomic_acquire_u8(&h->accepted)) return 1;
  if (orv_atomic_acquire_u8(&h->rejected)) return -1;
  return 0;
}

/* The helper delivers a float whose bits are copied, not converted: 0x3F800000 comes out as
   1065353216, not as 1. */
static uint32_t image_u32(const MC_MOD* m, int16_t pos) {
  const float f = mc_cyc_image_f32(m, pos);
  uint32_t v;
  memcpy(&v, &f, 4);
  return v;
}

/* State 2's take-over of one result set when all counters show the same new value. */
static void take_over(MC_KV_PowerMeter_typ* b, const ORV10AXIS_typ* ax) {
  const MC_MOD* m = mc_obj_of(ax)->pMcMod;
  if (b->counterCount == 0) return;
  const uint16_t c0 = mc_cyc_image_u16(m, b->counterPos[0]);
  if (c0 == b->lastCounter) return;
  /* One area may still show the previous measurement. Until the counters agree nothing is changed
     and the next call compares again; otherwise a result set could mix two measurements. */
  for (unsigned k = 1; k < b->counterCount; ++k)
    if (mc_cyc_image_u16(m, b->counterPos[k]) != c0) return;
  /* Counts the measurements skipped: from 5 to 8 adds 2, and the 16-bit cast carries it over the
     wrap, from 65534 to 2 adds 3. A counter of 0 or 1 counts as a fresh start and clears the sum,
     as a step from 500 to 1 would add 65036. */
  b->LostCycles = (uint16_t)(b->LostCycles + (uint16_t)(c0 - b->lastCounter - 1u));
  if (c0 <= 1) b->LostCycles = 0;
  b->lastCounter = c0;
  b->CycleCounter = c0;
  /* The indexes follow value_keys, where the minimum comes before the maximum. The division
     truncates: 1234567 becomes 1234. */
  b->CycleTime = (int32_t)image_u32(m, b->valuePos[0]) / 1000;
  b->MeanActivePower = image_u32(m, b->valuePos[1]);
  b->MinActivePower = image_u32(m, b->valuePos[2]);
  b->MaxActivePower = image_u32(m, b->valuePos[3]);
  b->MeanReactivePower = image_u32(m, b->valuePos[4]);
  b->ConsumedEnergy = mc_cyc_image_f32(m, b->valuePos[5]);
  b->ProducedEnergy = mc_cyc_image_f32(m, b->valuePos[6]);
  b->EnergyBalance = b->ConsumedEnergy - b->ProducedEnergy;
  b->validLatch = 1;
}

/* again runs the next state in the same call when there is nothing to wait for. The other inputs
   are latched in state 0, while Enable and Trigger are still followed during the measurement. */
void MC_KV_PowerMeter(MC_KV_PowerMeter_typ* b) {
  checkNWStatus(b->lastAxis, b->lastAxis, &b->busyLatch, &b->errorLatch, &b->internalError, &b->state, &b->validLatch);
  if (!b->Enable && !b->Valid && !b->Busy && !b->Error && !b->errorLatch && b->state == 0) return;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->validLatch = b->busyLatch = 0;
        if (!b->Enable) break;
        clear_values(b);
        b->lastCounter = 0;
        b->reused = 0;
        b->internalError = b->pendingError = 0;
        b->errorLatch = 0;
        uint16_t e = axisTake(ax, &b->lastAxis);
        if (e == 0) {
          /* 0 means not finished yet: the state stays 0 and the next call repeats the checks. 1
             means finished and is turned into no error. */
          e = initDone(ax);
          if (e == 0) {
            b->busyLatch = 1;
            break;
          }
          if (e == 1) e = 0;
        }
        if (e == 0) {
          const uint8_t hw = mc_u8(ax, NC_AX_HARDWARE_CODE);
          if (!(hw == 5 || hw == 6 || hw == 8 || hw == 9)) e = mcERR_AXIS_TYPE;
        }
        if (e == 0 && !mode_known(b->Mode)) e = mcERR_SCALED_VALUE;
        if (e == 0 && !(b->Mode & 8u) && (b->IntervalTime < 20u || b->IntervalTime > 60000u)) e = mcERR_SCALED_VALUE;
        if (e) {
          pm_fail(b, e, &ev);
          break;
        }
        b->mode = b->Mode;
        b->interval = b->IntervalTime;
        b->trigger = b->TriggerSource;
        if (b->trigger.ParID == 0) b->trigger.Edge = 0;
        /* A Trigger already set at the start sends nothing; only a later change does. */
        b->triggerLatch = b->Trigger;
        b->classUs = class_us(ax);
        b->busyLatch = 1;
        ev = MC_EVENT_DONE;
        b->state = mode_cyclic(b->mode) ? 6 : 1;
        again = 1;
        break;
      }
      case 6: {
        if (!take_list(b, ax)) break;
        if (!b->heldCyc) {
          /* The list goes back as well, so that other blocks can use it while this one waits. */
          if (!lockCyclData(ax, &b->cycTicket)) {
            release(b, 1, 0, 0);
            break;
          }
          b->heldCyc = 1;
        }
        find_or_place(b, ax, &ev);
        again = b->state != 6 && b->state != MC_STATE_ERROR;
        break;
      }
      case 1:
        configure(b, ax, &ev);
        again = b->state == 10;
        break;
      case 9: {
        const int r = outcome(ax);
        if (r == 0) break;
        if (r < 0) {
          release(b, 1, 0, 1);
          pm_fail(b, mcERR_SCALED_VALUE, &ev);
          break;
        }
        /* Confirms the slots placed by this start, now that the drive has accepted their area,
           index and ParID. */
        if (mode_cyclic(b->mode) && !b->reused && b->placed == PM_VALUES) {
          const MC_CYC_SECTION* c = &mc_obj_of(ax)->pMcMod->cyc;
          for (unsigned g = b->firstSlot; g <= b->lastSlot && g < MC_CYC_READ_SLOTS; ++g) {
            if (!c->read[g].key) continue;
            const uint16_t e = CyclicReadValid(ax, c->read[g].key, 0);
            if (e) b->pendingError = e;
          }
        }
        release(b, 1, 0, 1);
        /* Without an error the power-meter lock stays held for the whole measurement. After a
           failed confirmation state 4 first writes mode 0, and state 11 then reports pendingError. */
        if (b->pendingError) release(b, 0, 1, 0);
        b->state = b->pendingError ? 4 : 2;
        break;
      }
      case 2: {
        if (!b->Enable) {
          release(b, 0, 1, 0);
          b->state = 4;
          again = 1;
          break;
        }
        if (b->trigger.ParID == 0 && b->Trigger != b->triggerLatch) {
          b->triggerLatch = b->Trigger;
          b->state = 3;
          again = 1;
          break;
        }
        if (mode_cyclic(b->mode)) {
          const MC_MOD* m = mc_obj_of(ax)->pMcMod;
          if (!(b->mode & 8u)) {
            /* One round of the areas must be shorter than the interval, or a measurement could
               pass unread. 2000 us * 5 areas * divReload 2 makes 20000 us, which stops a
               measurement with interval 20, since equality counts. */
            const uint64_t rot =
                (uint64_t)b->classUs * orv_atomic_relaxed_load_u8(&m->cyc.areasInRotation) * m->cyc.divReload;
            if (rot >= (uint64_t)b->interval * 1000u) {
              b->pendingError = mcERR_INTERVAL_TOO_SMALL;
              b->validLatch = 0;
              release(b, 0, 1, 0);
              b->state = 4;
              again = 1;
              break;
            }
          }
          take_over(b, ax);
        }
        if (mc_obj_of(ax)->plcState <= mcAXIS_DISABLED && mc_u8(ax, HW_TYPE_BYTE) == 0) b->validLatch = 0;
        break;
      }
      case 3:
        if (!b->Enable) {
          release(b, 0, 1, 0);
          b->state = 4;
          again = 1;
          break;
        }
        if (send_one(b, ax, (uint16_t)(0x8840u + b->vlxSlot), b->triggerLatch, 2)) {
          b->returnState = 2;
          b->state = 11;
        }
        break;
      case 4:
        if (send_one(b, ax, PAR_MODE, 0, 1)) {
          /* pendingError tells a failure from a normal stop; both write drive mode 0 first. */
          b->returnState = b->pendingError ? MC_STATE_ERROR : 0;
          b->state = 11;
        }
        break;
      case 11: {
        const int r = outcome(ax);
        if (r == 0) break;
        release(b, 1, 0, 0);
        if (r < 0) {
          pm_fail(b, mcERR_SCALED_VALUE, &ev);
          break;
        }
        if (b->returnState == MC_STATE_ERROR) {
          pm_fail(b, b->pendingError, &ev);
          b->pendingError = 0;
        } else {
          b->state = b->returnState;
          if (b->state == 0) b->validLatch = 0;
        }
        break;
      }
      case 10: {
        /* The slots are freed before the cyclic-data lock is given back below. A key that is not
           in its area is passed over. */
        for (unsigned k = 0; k < b->placed; ++k) CycReadPMDeAlloc(ax, b->valueArea[k], (int16_t)value_keys[k]);
        for (unsigned k = 0; k < b->counterCount; ++k) CycReadPMDeAlloc(ax, b->counterArea[k], PAR_COUNTER);
        b->placed = 0;
        b->counterCount = 0;
        release(b, 0, 0, 1);
        if (b->pendingError) {
          release(b, 1, 1, 0);
          pm_fail(b, b->pendingError, &ev);
          b->pendingError = 0;
        } else {
          release(b, 1, 1, 0);
          b->busyLatch = 0;
          b->state = 0;
        }
        break;
      }
      case 255: {
        uint16_t e;
        /* The locks are reached through the axis, so they are given back only while its pointer is
           valid. */
        if (b->lastAxis && axisValid(b->lastAxis, NULL, &e)) release(b, 1, 1, 1);
        if (b->pendingError) {
          b->internalError = b->pendingError;
          b->pendingError = 0;
        }
        b->validLatch = b->busyLatch = 0;
        if (!b->Enable) b->state = McLeaveError(&b->internalError, &b->errorLatch);
        break;
      }
      default:
        b->state = 0;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_POWER_METER << 16) | ev, b->lastAxis, b->internalError);
  if (b->internalError) {
    b->errorLatch = 1;
    b->Valid = b->Busy = 0;
    b->Error = 1;
    clear_values(b);
  } else {
    b->Valid = b->validLatch;
    /* Busy stays 1 beside Valid, as the block goes on measuring. */
    b->Busy = b->validLatch ? 1u : b->busyLatch;
    b->Error = b->errorLatch;
  }
  b->ErrorID = b->internalError;
}
