/* The axis parameters' initialisation, saving and loading: MC_KV_InitAxisPar has the NC
 * manager run the global initialisation of an axis's drive parameters from its axis
 * structure, MC_KV_InitAxisSubjectPar one parameter group, MC_KV_SaveAxisPar and
 * MC_KV_LoadAxisPar save and load the axis structure's init parameters as a module. The
 * four share one engine over a common record. After a successful initialisation the
 * engine takes the axis structure's new values over into the MC object (PLCopen
 * parameters, the move engine's shadow copies); after a failed one it spoils the shadow
 * copies so that the next movement sends those parameters again. */
#include "orv10/mc/mc_drive.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_list_shadows.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Global initialisation, save and load all start their NC action with this subject; only
   MC_KV_InitAxisSubjectPar replaces it with the caller's group. */
#define SUBJECT_GLOBAL 4u
#define ACTION_SAVE 341u
#define ACTION_LOAD 276u
/* The axis structure's init-parameter module record (+152): done, error, ident, name. */
#define AX_IPR_DONE  152u
#define AX_IPR_ERROR 153u
#define AX_IPR_IDENT 156u
#define AX_IPR_NAME  160u
#define AX_IPR_NAME_SIZE 12u
/* The stop-after-trigger values of the axis structure (ParID 416): source byte, distance. */
#define AX_TRIGG_SOURCE 785u
#define AX_TRIGG_DIST   788u

/* One row per parameter group that may be initialised alone; checks come on top of the
   axis-unchanged and init-done checks that ap_start sets for every block. */
typedef struct SubjectRow {
  uint16_t subject;
  /* Byte offset from the start of the axis structure, which ap_start turns into the pointer polled
     in state 2. */
  uint16_t doneFlag;   /* the group's init flag in the axis structure */
  uint32_t checks;
} SubjectRow;

/* The table is also the list of permitted groups: a subject without a row is refused with
   mcERR_SUBJECT. For example, 105 polls the byte at offset 440 and adds CHECK_REAL_AXIS, while 130
   adds no check. */
static const SubjectRow subjects[] = {
    {2, 372, CHECK_NO_DRIVE_COMMAND},
    {4, NC_AX_GLOBAL_INIT, CHECK_NO_DRIVE_COMMAND | CHECK_CONTROLLER_OFF},
    {102, 324, CHECK_REAL_AXIS | CHECK_NO_DRIVE_COMMAND | CHECK_CONTROLLER_OFF},
    {103, 356, CHECK_REAL_AXIS | CHECK_NO_DRIVE_COMMAND | CHECK_CONTROLLER_OFF},
    {105, 440, CHECK_REAL_AXIS},
    {106, 688, CHECK_NOT_HOMING | CHECK_REAL_AXIS},
    {130, 744, 0},
    {137, 784, CHECK_REAL_AXIS},
    {261, 652, CHECK_NO_DRIVE_COMMAND | CHECK_CONTROLLER_OFF},
};

static const SubjectRow* subject_row(uint16_t s) {
  for (unsigned i = 0; i < sizeof subjects / sizeof subjects[0]; ++i)
    if (subjects[i].subject == s) return &subjects[i];
  return NULL;
}

/* Built anew on the stack at each call. The pointers lead into the caller's function block, so
   state, ticket and flags survive between calls; name and moduleIdent are null for blocks that
   don't have them. */
typedef struct AxisParRec {
  ORV10AXIS_typ* axis;
  uint16_t subjectIn;
  const char* objectName;
  uint16_t* subject;
  char* name;
  uint32_t* moduleIdent;
  uint32_t* checkFlags;
  const uint8_t** doneFlag;
  const uint8_t** errorFlag;
  ORV10AXIS_typ** lastAxis;
  uint16_t* internalError;
  uint8_t *listTicket, *state, *done, *busy, *error, *errorLatch;
  uint16_t* errorId;
  uint8_t execute;
} AxisParRec;

static int is_module(uint16_t fb) { return fb == mcFB_KV_SAVE_AXIS_PAR || fb == mcFB_KV_LOAD_AXIS_PAR; }

/* The take-over after success, each group under the record lock (skipped when busy). */
static void take_over(ORV10AXIS_typ* ax, uint16_t fb, uint16_t subject) {
  MC_OBJ* o = mc_obj_of(ax);
  const int global = fb == mcFB_KV_INIT_AXIS_PAR;
  /* Factor from the axis structure's scale to the MC object's: with k = 0.1 a software end
     position of 5000 is stored as 500.0. */
  const float k = o->invFactor;
  if ((global || subject == 4 || subject == 130) && lockMcObj(ax)) {
    McBasisShadowsTake(o, ax);
    for (unsigned i = 0; i < MC_SH_BASIS_COUNT; ++i) o->basis[i] = mc_f32(ax, NC_AX_BASIS_MOVES + 4u * i) * k;
    o->overrideValue = (float)mc_u16(ax, NC_AX_OVERRIDE_V);
    unlockMcObj(ax);
  }
  if ((global || subject == 2 || subject == 4) && lockMcObj(ax)) {
    o->swEndPos = (float)mc_i32(ax, NC_AX_SW_END_POS) * k;
    o->swEndNeg = (float)mc_i32(ax, NC_AX_SW_END_NEG) * k;
    o->lagError = mc_f32(ax, NC_AX_LAG_ERROR) * k;
    o->maxVelPos = o->maxVelNeg = mc_f32(ax, NC_AX_LIMITS) * k;
    o->maxAccPos = o->maxAccNeg = mc_f32(ax, NC_AX_LIMITS + 8u) * k;
    o->maxDecPos = o->maxDecNeg = mc_f32(ax, NC_AX_LIMITS + 12u) * k;
    const float jolt = mc_f32(ax, NC_AX_JOLT_TIME), cyc = o->pNode ? o->pNode->cycleTime : 0.0f;
    /* The jolt time counts as at least one cycle. With k = 1, acceleration 1000, jolt time 0.002
       and cycle 0.01, t is 0.01 and the jerk 100000. If both times are zero the jerk becomes 0
       instead of a division by zero. */
    const float t = jolt > cyc ? jolt : cyc;
    o->maxJerkUnits = t > 0.0f ? k * mc_f32(ax, NC_AX_LIMITS + 8u) / t : 0.0f;
    /* These two limits stay in the axis structure's own scale, without k, and only objects of type
       NC_OBJ_AXIS take them. */
    if (ax->obj_type == NC_OBJ_AXIS) {
      o->speedLimitPos = mc_f32(ax, NC_AX_LIMITS);
      o->speedLimitNeg = mc_f32(ax, NC_AX_LIMITS + 4u);
    }
    unlockMcObj(ax);
  }
  /* The shadow holds four distance bytes followed by the source byte; spoil relies on the same
     layout. The global initialisation leaves it untouched. */
  if (!global && subject == 137 && lockMcObj(ax)) {
    memcpy(o->listShadows + MC_SH_TRIGG, (const uint8_t*)ax + AX_TRIGG_DIST, 4);
    o->listShadows[MC_SH_TRIGG + 4] = mc_u8(ax, AX_TRIGG_SOURCE);
    unlockMcObj(ax);
  }
}

/* The invalidation after a failure: the next movement sends these values again. */
static void spoil(ORV10AXIS_typ* ax, uint16_t fb, uint16_t subject) {
  /* A failed save or load matches neither condition below, so it leaves the shadows as they are. */
  MC_OBJ* o = mc_obj_of(ax);
  if (fb == mcFB_KV_INIT_AXIS_PAR || (fb == mcFB_KV_INIT_AXIS_SUBJECT_PAR && subject == 130)) {
    for (unsigned i = 0; i < MC_SH_BASIS_COUNT; ++i) *McBasisShadow(o, i) = -1.0f;
  }
  if (fb == mcFB_KV_INIT_AXIS_SUBJECT_PAR && subject == 137) {
    uint32_t d;
    memcpy(&d, o->listShadows + MC_SH_TRIGG, 4);
    /* The unsigned addition may wrap but always yields a different value, so the shadow can't
       match the old distance: 1000 becomes 0x800003E7. */
    d += 0x7FFFFFFFu;
    memcpy(o->listShadows + MC_SH_TRIGG, &d, 4);
    o->listShadows[MC_SH_TRIGG + 4] = 0;
  }
}

static uint16_t fail_number(uint16_t fb) {
  switch (fb) {
    case mcFB_KV_INIT_AXIS_PAR: return mcERR_GLOBAL_INIT;
    case mcFB_KV_SAVE_AXIS_PAR: return mcERR_INITPAR_SAVE;
    case mcFB_KV_LOAD_AXIS_PAR: return mcERR_INITPAR_LOAD;
    default: return mcERR_SUBJECT_INIT;
  }
}

/* Shared way into the error state. The event left in ev is written to the trace once, at the end
   of the engine call. */
static void ap_fail(AxisParRec* r, uint16_t number, uint16_t* ev) {
  *r->busy = 0;
  *r->errorLatch = 1;
  *r->state = McEnterError(r->internalError, ev, number);
}

/* State 0: the inputs checked, the flags to watch chosen; 0 or the refusal. */
static uint16_t ap_start(AxisParRec* r, uint16_t fb) {
  /* Runs only after axisTake has accepted the axis. Subject and object name are copied here, so
     the later states work with the values from the start even if the caller changes its inputs
     meanwhile. */
  ORV10AXIS_typ* ax = r->axis;
  const uint8_t* as = (const uint8_t*)ax->element->axis_state;
  uint32_t checks = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
  uint16_t done = 0;
  if (fb == mcFB_KV_INIT_AXIS_PAR) {
    checks |= CHECK_AXIS_DISABLED;
    done = NC_AX_GLOBAL_INIT;
  } else if (fb == mcFB_KV_INIT_AXIS_SUBJECT_PAR) {
    const SubjectRow* row = subject_row(r->subjectIn);
    if (!row) return mcERR_SUBJECT;
    checks |= row->checks;
    done = row->doneFlag;
    *r->subject = r->subjectIn;
  } else {
    const uint16_t e = mc_drv_name_check(r->objectName, 14);
    if (e) return e;
    memset(r->name, 0, 14);
    memcpy(r->name, r->objectName, MC_DRV_NAME_MAX);
    done = AX_IPR_DONE;
  }
  *r->checkFlags = checks;
  *r->doneFlag = (const uint8_t*)ax + done;
  *r->errorFlag = is_module(fb) ? (const uint8_t*)ax + AX_IPR_ERROR : as + NC_AXST_CMD_ERROR;
  return 0;
}

/* Step sequence: 0 starts, 1 waits for the checks and the list lock and then issues the action, 2
   polls the done and error flags, 3 holds Done, 255 holds the error. The list lock taken in state
   1 is kept until state 2 ends. */
static void SaveLoadInitAxisPar(AxisParRec* r, uint16_t fb) {
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = r->axis;
  *r->done = 0;
  /* Only the step from state 0 to state 1 continues within the same call; every other transition
     waits for the next call. */
  for (int again = 1; again;) {
    again = 0;
    switch (*r->state) {
      case 0: {
        *r->busy = 0;
        if (!r->execute) break;
        *r->internalError = 0;
        *r->errorLatch = 0;
        if (r->moduleIdent) *r->moduleIdent = 0;
        uint16_t e = axisTake(ax, r->lastAxis);
        if (e == 0) e = ap_start(r, fb);
        if (e) {
          ap_fail(r, e, &ev);
          break;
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
        d.Flags = *r->checkFlags;
        /* A zero return means no result yet: the block stays busy in state 1 and asks again at the
           next call. */
        if (!CheckFunctSingle(&d)) break;
        if (d.ErrorID) {
          ap_fail(r, d.ErrorID, &ev);
          break;
        }
        MC_OBJ* o = mc_obj_of(ax);
        /* The lock is tried only when the parameter list is free; if either fails, the whole
           state, checks included, is repeated at the next call. */
        if (!McParListFree(o) || !lockMcObjParArray(ax, r->listTicket)) break;
        uint16_t subject = SUBJECT_GLOBAL, action = MC_ACTION_WRITE;
        if (fb == mcFB_KV_INIT_AXIS_SUBJECT_PAR) subject = *r->subject;
        if (is_module(fb)) {
          /* The name has to be in the axis structure before the action starts, and it is written
             under the list lock so that no other holder's name is overwritten. */
          memcpy((uint8_t*)ax + AX_IPR_NAME, r->name, AX_IPR_NAME_SIZE);
          action = fb == mcFB_KV_SAVE_AXIS_PAR ? ACTION_SAVE : ACTION_LOAD;
        }
        /* A non-zero result means the action was not accepted. The lock is given back so that
           others are not held up, and the next call tries again. */
        if (McNcaction(ax, subject, action, fb) != 0) {
          unlockMcObjParArray(ax, *r->listTicket);
          break;
        }
        *r->state = 2;
        break;
      }
      case 2: {
        CheckFunctSingleData d = {0};
        d.Axis = ax;
        d.LastAxis = *r->lastAxis;
        d.Flags = CHECK_AXIS_UNCHANGED;
        /* Here a zero return does not hold up the polling below; only a reported error ends the
           job. The lock is released through lastAxis, because the Axis input may no longer be the
           axis it was taken for. */
        if (CheckFunctSingle(&d) && d.ErrorID) {
          unlockMcObjParArray(*r->lastAxis, *r->listTicket);
          ap_fail(r, d.ErrorID, &ev);
          break;
        }
        const uint16_t subject = fb == mcFB_KV_INIT_AXIS_SUBJECT_PAR ? *r->subject : 0u;
        /* The acquire read ensures that the values read afterwards are at least as new as the
           flag. Done is tested before the error flag and wins if both are set. */
        if (orv_atomic_acquire_u8(*r->doneFlag) == 1) {
          if (!is_module(fb)) take_over(ax, fb, subject);
          /* The ident is read only once the done flag is seen, and before the lock is released, so
             that another job can't replace it first. */
          if (fb == mcFB_KV_SAVE_AXIS_PAR) *r->moduleIdent = mc_u32(ax, AX_IPR_IDENT);
          unlockMcObjParArray(ax, *r->listTicket);
          *r->done = 1;
          *r->busy = 0;
          ev = MC_EVENT_DONE;
          *r->state = 3;
        } else if (orv_atomic_acquire_u8(*r->errorFlag) == 1) {
          /* The shadows are spoiled before the lock is released, so the next holder of the list
             already sees them as invalid. */
          spoil(ax, fb, subject);
          unlockMcObjParArray(ax, *r->listTicket);
          ap_fail(r, fail_number(fb), &ev);
        }
        break;
      }
      case 3:
        *r->busy = 0;
        /* If Execute fell while the job was running, Done still shows for the one call in which
           state 2 finished; this state then clears it and returns to 0. */
        if (r->execute) {
          *r->done = 1;
        } else {
          if (r->moduleIdent) *r->moduleIdent = 0;
          *r->state = 0;
        }
        break;
      case 255: {
        *r->busy = 0;
        uint16_t e;
        /* lastAxis can still be null when the very first start was refused, so it is tested before
           the lock is released. */
        if (*r->lastAxis && axisValid(*r->lastAxis, NULL, &e)) unlockMcObjParArray(*r->lastAxis, *r->listTicket);
        /* The error stays until Execute is taken away, so a new attempt needs a fresh Execute. */
        if (!r->execute) *r->state = McLeaveError(r->internalError, r->errorLatch);
        break;
      }
      default:
        *r->state = 0;
        break;
    }
  }
  /* Receives pointers to the state and error fields, hence its place after the state switch and
     before the error outputs are set. */
  if (!is_module(fb))
    checkNWStatus(*r->lastAxis, *r->lastAxis, r->busy, r->errorLatch, r->internalError, r->state, r->busy);
  /* The block number fills the upper 16 bits and the event the lower: block 0x0012 with event 3
     gives 0x00120003. */
  if (ev) writeNetTraceInfo(((uint32_t)fb << 16) | ev, *r->lastAxis, *r->internalError);
  if (*r->internalError) *r->errorLatch = 1;
  *r->error = *r->errorLatch;
  *r->errorId = *r->internalError;
}

void MC_KV_InitAxisPar(MC_KV_InitAxisPar_typ* b) {
  /* An idle block costs nothing. While Done, Busy or Error is still set the engine must run even
     without Execute, since only it clears them. */
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  uint16_t subject = 0;
  /* Not kept in the block, so it is rebuilt at each call for state 1. It must equal what ap_start
     computes for this block; change both together. */
  uint32_t checks = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE | CHECK_AXIS_DISABLED;
  AxisParRec r = {b->Axis, 0, NULL, &subject, NULL, NULL, &checks, &b->doneFlag, &b->errorFlag, &b->lastAxis,
                  &b->internalError, &b->listTicket, &b->state, &b->Done, &b->Busy, &b->Error, &b->errorLatch,
                  &b->ErrorID, b->Execute};
  SaveLoadInitAxisPar(&r, mcFB_KV_INIT_AXIS_PAR);
}

void MC_KV_InitAxisSubjectPar(MC_KV_InitAxisSubjectPar_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  /* Subject and check flags live in the block here, because they depend on the chosen table row
     and are needed again in later calls. */
  AxisParRec r = {b->Axis, b->Subject, NULL, &b->subject, NULL, NULL, &b->checkFlags, &b->doneFlag, &b->errorFlag,
                  &b->lastAxis, &b->internalError, &b->listTicket, &b->state, &b->Done, &b->Busy, &b->Error,
                  &b->errorLatch, &b->ErrorID, b->Execute};
  SaveLoadInitAxisPar(&r, mcFB_KV_INIT_AXIS_SUBJECT_PAR);
}

void MC_KV_SaveAxisPar(MC_KV_SaveAxisPar_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  uint16_t subject = 0;
  /* Must match the checks ap_start sets for the module blocks, as state 1 in a later call sees
     only this value. */
  uint32_t checks = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
  AxisParRec r = {b->Axis, 0, b->ObjectName, &subject, b->name, &b->ModuleIdent, &checks, &b->doneFlag, &b->errorFlag,
                  &b->lastAxis, &b->internalError, &b->listTicket, &b->state, &b->Done, &b->Busy, &b->Error,
                  &b->errorLatch, &b->ErrorID, b->Execute};
  SaveLoadInitAxisPar(&r, mcFB_KV_SAVE_AXIS_PAR);
}

void MC_KV_LoadAxisPar(MC_KV_LoadAxisPar_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  uint16_t subject = 0;
  uint32_t checks = CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE;
  /* The null stands for the module ident, which only the save block returns; the engine tests for
     it before clearing. */
  AxisParRec r = {b->Axis, 0, b->ObjectName, &subject, b->name, NULL, &checks, &b->doneFlag, &b->errorFlag,
                  &b->lastAxis, &b->internalError, &b->listTicket, &b->state, &b->Done, &b->Busy, &b->Error,
                  &b->errorLatch, &b->ErrorID, b->Execute};
  SaveLoadInitAxisPar(&r, mcFB_KV_LOAD_AXIS_PAR);
}
