/* The compensation check block MC_KV_CheckAutCompensation (FB 103): on a rising Execute
 * it has the slave drive's cam curve block (a CURVE instance 8 + k reserved for resource
 * id 103) evaluate a compensation-gears command with the given distances and limits, and
 * reads the command's status and result back with a read list: mode 1 only checks, mode
 * 2 returns the master distance the drive computed (in master units), modes 3 and 4 the
 * slave distance (in slave units). The block's compensation semaphore in the slave's
 * module record is held from the configuration until the result has been read, so a
 * second instance on the same slave waits for it.
 *
 * States: 0 start, 5 conversions, 1 configuration list, 2 its outcome, 3 read list, 4
 * its outcome (3 again while the command runs), 200 done, 255 error. The conversion of
 * the result is the pure McCompResult. */
#include <math.h>
#include <string.h>
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/mc/mc_errors.h"

#define FB 103u
#define ERR_INPUT  29217u
#define ERR_DRIVE  29226u
#define ERR_LIMITS 29310u
#define VLX_CURVE  5u
#define CURVE_BASE 38912u   /* CURVE instance 8 + k, parameter p: 38912 + 8p + k */
#define PARID_CREATE 777u
#define READ_ENTRIES 2u

static uint16_t curve_par(uint16_t k, unsigned p) { return (uint16_t)(CURVE_BASE + 8u * p + k); }

static void fail(MC_KV_CheckAutCompensation_typ* p, uint16_t n, int* ev) {
  if (p->SemaHeld && p->StoredSlave) UnlockSemaphore(&mc_obj_of(p->StoredSlave)->pMcMod->compCheckSema, p->SemaTicket);
  p->SemaHeld = 0;
  p->ErrorNumber = n;
  p->ErrorInt = 1;
  p->BusyInt = p->DoneInt = 0;
  p->State = MC_STATE_ERROR;
  *ev = 1;
}

static void release_sema(MC_KV_CheckAutCompensation_typ* p) {
  if (p->SemaHeld) UnlockSemaphore(&mc_obj_of(p->StoredSlave)->pMcMod->compCheckSema, p->SemaTicket);
  p->SemaHeld = 0;
}

/* The slave's list lock, taken with the block's ticket and given back only when held. */
static int take_list(MC_KV_CheckAutCompensation_typ* p) {
  if (!McParListFree(mc_obj_of(p->StoredSlave)) || !lockMcObjParArray(p->StoredSlave, &p->ListTicket)) return 0;
  p->ListHeld = 1;
  return 1;
}
static void release_list(MC_KV_CheckAutCompensation_typ* p) {
  if (p->ListHeld && p->StoredSlave) unlockMcObjParArray(p->StoredSlave, p->ListTicket);
  p->ListHeld = 0;
}

/* State 0: the axes, the mode, the copies. */
static void start(MC_KV_CheckAutCompensation_typ* p, int* ev) {
  p->ExecuteLatch = 1;
  p->ErrorInt = p->DoneInt = 0;
  p->ErrorNumber = 0;
  p->ResultInt = 0.0f;
  uint16_t e = 0;
  if (!axisValid(p->Slave, p->StoredSlave, &e)) return fail(p, e, ev);
  p->StoredSlave = p->Slave;
  if (p->Master) {
    if (!axisValid(p->Master, p->StoredMaster, &e)) return fail(p, e, ev);
    p->StoredMaster = p->Master;
  } else {
    p->StoredMaster = NULL;
  }
  if (p->Mode < 1 || p->Mode > 4) return fail(p, ERR_INPUT, ev);
  /* every REAL finite: a NaN takes no "below the floor takes the axis's value" meaning */
  if (McRealsFinite(9, (double)p->MaxMasterVelocity, (double)p->MasterCompDistance, (double)p->SlaveCompDistance,
                    (double)p->EntryGradient, (double)p->ExitGradient, (double)p->MaxSlaveCompVelocity,
                    (double)p->MinSlaveCompVelocity, (double)p->MaxSlaveCompAccel1, (double)p->MaxSlaveCompAccel2))
    return fail(p, ERR_INPUT, ev);
  p->ModeCopy = p->Mode;
  p->MaxMasterVelocityRaw = p->MaxMasterVelocity;
  p->MasterCompDistanceIn = p->MasterCompDistance;
  p->SlaveCompDistanceIn = p->SlaveCompDistance;
  p->EntryGradientCopy = p->EntryGradient;
  p->ExitGradientCopy = p->ExitGradient;
  p->MaxSlaveSpeedRaw = p->MaxSlaveCompVelocity;
  p->MinSlaveSpeedRaw = p->MinSlaveCompVelocity;
  p->Accel1Raw = p->MaxSlaveCompAccel1;
  p->Accel2Raw = p->MaxSlaveCompAccel2;
  p->BusyInt = 1;
  p->State = 5;
}

/* State 5: the distances in drive units, the speeds and accelerations with their floors;
 * 1 when it moved on. */
static int convert(MC_KV_CheckAutCompensation_typ* p, int* ev) {
  uint16_t d = initDone(p->StoredSlave);
  if (d == 0) return 0;
  if (d != 1) return fail(p, d, ev), 0;
  if (p->StoredMaster) {
    d = initDone(p->StoredMaster);
    if (d == 0) return 0;
    if (d != 1) return fail(p, d, ev), 0;
    const MC_OBJ* m = mc_obj_of(p->StoredMaster);
    const float f = (float)m->factor;
    p->MaxMasterVelocityRaw = p->MaxMasterVelocity * f;
    const double v = trunc(((double)p->MasterCompDistanceIn + (double)m->halfInvFactor) * (double)f);
    if (!(v > -2147483649.0 && v < 2147483648.0)) return fail(p, ERR_INPUT, ev), 0;
    p->MasterDistance = (int32_t)v;
  } else {
    const double v = trunc((double)p->MasterCompDistanceIn + 0.5);
    if (!(v > -2147483649.0 && v < 2147483648.0)) return fail(p, ERR_INPUT, ev), 0;
    p->MasterDistance = (int32_t)v;
  }
  const MC_OBJ* so = mc_obj_of(p->StoredSlave);
  if (McAutRuleM(so, p->SlaveCompDistanceIn, &p->SlaveDistance)) return fail(p, ERR_INPUT, ev), 0;
  const ORV10AXIS_typ* ax = p->StoredSlave;
  const unsigned g = mc_real_axis(ax) ? NC_AX_LIMITS : NC_AX_BASIS_MOVES;
  p->MaxSlaveSpeedRaw = McAutRuleV(so, p->MaxSlaveCompVelocity);
  p->MinSlaveSpeedRaw = McAutRuleV(so, p->MinSlaveCompVelocity);
  p->Accel1Raw = McAutRuleV(so, p->MaxSlaveCompAccel1);
  p->Accel2Raw = McAutRuleV(so, p->MaxSlaveCompAccel2);
  if (!(p->MaxSlaveSpeedRaw >= 0.5f)) p->MaxSlaveSpeedRaw = mc_f32(ax, g);
  if (!(p->Accel1Raw >= 0.1f)) p->Accel1Raw = mc_f32(ax, g + 8u);
  if (!(p->Accel2Raw >= 0.1f)) p->Accel2Raw = mc_f32(ax, g + 8u);
  p->State = 1;
  return 1;
}

static void put(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, v, NULL, len, par, 1);
}

/* State 1: the CURVE instance configured and its command written last. */
static void configure(MC_KV_CheckAutCompensation_typ* p, int* ev) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!take_list(p)) return;
  if (!LockSemaphore(&o->pMcMod->compCheckSema, &p->SemaTicket)) {
    release_list(p);
    return;
  }
  p->SemaHeld = 1;
  /* both record locks are try-locks: only the one taken in this call is given back, and
   * the step is tried again in the next call */
  if (!lockMcObj(ax)) {
    release_sema(p);
    release_list(p);
    return;
  }
  if (!lockMcModVlx(ax)) {
    unlockMcObj(ax);
    release_sema(p);
    release_list(p);
    return;
  }
  uint16_t k = 0;
  uint16_t e = VlxFind(NULL, ax, (uint8_t)FB, VLX_CURVE, 1, &k);
  if (e == MC_VLX_NOT_FOUND) e = VlxAlloc(NULL, ax, (uint8_t)FB, VLX_CURVE, 1, &k);
  unlockMcModVlx(ax);
  if (e) {
    p->Slot = 0;
    unlockMcObj(ax);
    release_list(p);
    return fail(p, e, ev);
  }
  p->Slot = k;
  uint16_t n = 0;
  const uint16_t create = (uint16_t)(CURVE_BASE + k);
  put(ax, &n, PARID_CREATE, &create, 2);
  if (p->ModeCopy == 1 || p->ModeCopy >= 3) put(ax, &n, curve_par(k, 13), &p->MasterDistance, 4);
  if (p->ModeCopy <= 2) put(ax, &n, curve_par(k, 14), &p->SlaveDistance, 4);
  put(ax, &n, curve_par(k, 15), &p->EntryGradientCopy, 4);
  put(ax, &n, curve_par(k, 16), &p->ExitGradientCopy, 4);
  put(ax, &n, curve_par(k, 17), &p->MaxMasterVelocityRaw, 4);
  put(ax, &n, curve_par(k, 18), &p->MaxSlaveSpeedRaw, 4);
  put(ax, &n, curve_par(k, 19), &p->MinSlaveSpeedRaw, 4);
  put(ax, &n, curve_par(k, 20), &p->Accel1Raw, 4);
  put(ax, &n, curve_par(k, 21), &p->Accel2Raw, 4);
  put(ax, &n, curve_par(k, 12), &p->ModeCopy, 2);
  const uint16_t r = McParListHandOver(ax, n, 1, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB);
  unlockMcObj(ax);
  if (r == 0) {
    p->State = 2;
    return;
  }
  release_sema(p);
  release_list(p);
  if (r == mcERR_PAR_LIST_OVERFLOW) fail(p, r, ev);
}

/* State 3: the read list of the command's status and result. */
static void read_list(MC_KV_CheckAutCompensation_typ* p) {
  ORV10AXIS_typ* ax = p->StoredSlave;
  MC_OBJ* o = mc_obj_of(ax);
  if (!take_list(p)) return;
  if (!lockMcObj(ax)) {
    release_list(p);
    return;
  }
  MC_PAR_LIST* l = &o->parList;
  MC_READ_ENTRY* e = (MC_READ_ENTRY*)(void*)&l->entry[MC_PAR_LIST_ENTRIES - 1u];
  memset(e, 0, READ_ENTRIES * sizeof *e);
  e[0].ParID = curve_par(p->Slot, 22);
  e[0].pDest = &p->StatusRead;
  e[1].ParID = curve_par(p->Slot, 23);
  e[1].pDest = &p->ResultRead;
  l->hdr.length = READ_ENTRIES * sizeof *e;
  l->hdr.pEntries = (MC_PAR_ENTRY*)(void*)e;
  l->hdr.tailCount = 0;
  l->hdr.listMode = MC_LIST_MODE_PAR;
  l->hdr.entryFormat = 0;
  ax->par_pointer = &l->hdr;
  const uint16_t r = McNcaction(ax, MC_SUBJECT_PAR_LIST, 2313u, FB);
  unlockMcObj(ax);
  if (r == 0) p->State = 4;
  else release_list(p);
}

float McCompResult(uint16_t mode, float word, const MC_OBJ* master, const MC_OBJ* slave) {
  if (mode == 2) return master ? word * master->invFactor : word;
  if (mode == 3 || mode == 4) return word * slave->invFactor;
  return 0.0f;
}

static void outcome(MC_KV_CheckAutCompensation_typ* p, int* ev) {
  const enum McListOutcome out = McCoupleListOutcome(p->StoredSlave);
  if (out == MC_LIST_PENDING) return;
  release_list(p);
  if (p->State == 2) {
    if (out == MC_LIST_ACCEPTED) p->State = 3;
    else fail(p, ERR_DRIVE, ev);
    return;
  }
  if (out != MC_LIST_ACCEPTED) return fail(p, ERR_DRIVE, ev);
  if (p->StatusRead == 1) {
    p->State = 3;  /* the command still runs: read again */
    return;
  }
  if (p->StatusRead != 0) return fail(p, ERR_LIMITS, ev);
  p->ResultInt = McCompResult(p->ModeCopy, p->ResultRead, p->StoredMaster ? mc_obj_of(p->StoredMaster) : NULL,
                              mc_obj_of(p->StoredSlave));
  release_sema(p);
  p->DoneInt = 1;
  p->BusyInt = 0;
  p->State = 200;
}

void MC_KV_CheckAutCompensation(MC_KV_CheckAutCompensation_typ* p) {
  if (!p) return;
  if (!p->Execute) p->ExecuteLatch = 0;
  int ev = 0;
  for (int guard = 0; guard < 6; ++guard) {
    const uint8_t before = p->State;
    switch (p->State) {
      case 0:
        p->DoneInt = p->ErrorInt = p->BusyInt = 0;
        p->ErrorNumber = 0;
        p->ResultInt = 0.0f;
        if (p->Execute && !p->ExecuteLatch) start(p, &ev);
        break;
      case 5:
        if (p->Execute && !p->ExecuteLatch) p->State = 0;
        else convert(p, &ev);
        break;
      case 1: configure(p, &ev); break;
      case 2:
      case 4: outcome(p, &ev); break;
      case 3: read_list(p); break;
      default:
        /* 200 and 255: the list lock a network loss left with the list in flight */
        if (p->State == MC_STATE_ERROR) release_list(p);
        if (!p->Execute || !p->ExecuteLatch) {
          p->State = 0;
          p->DoneInt = p->ErrorInt = 0;
          p->ErrorNumber = 0;
          p->ResultInt = 0.0f;
        }
        break;
    }
    if (p->State == before || ev || p->State == 2 || p->State == 4 || p->State == 200 ||
        (p->State == 0 && !(p->Execute && !p->ExecuteLatch)))
      break;
  }
  if (p->StoredSlave) {
    const uint8_t before = p->State;
    checkNWStatus(p->StoredSlave, p->StoredMaster, &p->BusyInt, &p->ErrorInt, &p->ErrorNumber, &p->State, &p->BusyInt);
    if (before != p->State && p->State == MC_STATE_ERROR) {
      release_sema(p);
      ev = 1;
    }
  }
  if (ev) {
    uint16_t e = 0;
    ORV10AXIS_typ* ax = (p->StoredSlave && axisValid(p->StoredSlave, NULL, &e)) ? p->StoredSlave : NULL;
    writeNetTraceInfo((uint32_t)FB << 16 | MC_EVENT_ERROR, ax, p->ErrorNumber);
  }
  p->Error = p->ErrorInt;
  p->ErrorID = p->ErrorInt ? p->ErrorNumber : 0;
  p->Done = p->ErrorInt ? 0 : p->DoneInt;
  p->Busy = p->ErrorInt ? 0 : p->BusyInt;
  p->Result = (p->ErrorInt || !p->DoneInt) ? 0.0f : p->ResultInt;
}
