/* Axis validation and admissibility checks (mc_validate.h). */
#include "mc_validate.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"

/* Decides whether a block's command may go ahead, reporting the first obstacle as an error number.
   A block first takes its axis through axisTake, which remembers the accepted pointer so that
   axisValid can pass it quickly on later calls. CheckFunctSingle and CheckFunctMulti then run the
   tests chosen by flags, sharing init_check, controller_on and homed. Later tests read the axis's
   record without testing for it, so validation or an initialisation flag has to come first. */
int axisValid(const ORV10AXIS_typ* axis, const ORV10AXIS_typ* last, uint16_t* error) {
  uint16_t e = 0;
  int ok = 0;
  if (!axis) e = mcERR_AXIS_INVALID;
  /* the axis validated last time is taken without the checks below, but only while the
   * library is bound without an initialisation error and the axis's record is linked:
   * an unbound library has freed the records, and every block then reports 29490 */
  else if (axis == last && p_nc_list && !initError && axis->element && axis->element->mc_obj) ok = 1;
  else if (!p_nc_list) e = mcERR_NOT_INITIALISED;
  else if (!axis->element) e = mcERR_AXIS_INTERNALS;
  else if (axis->element->data != axis || axis->element->self != axis->element || axis->element->mark != NC_ELE_MARK)
    e = mcERR_AXIS_INVALID;
  else if (initError) e = mcERR_NOT_INITIALISED;
  else if (!axis->element->mc_obj || axis->element->blocked || mc_obj_of(axis)->pMcMod->channelBlocked)
    e = mcERR_AXIS_INVALID;
  else ok = 1;
  /* The error pointer may be null; when given, it is written on success too, with 0. */
  if (error) *error = e;
  return ok;
}

/* Uses *last both as the shortcut for axisValid and as the place for the accepted axis, so a
   refused axis never becomes the remembered one. */
uint16_t axisTake(ORV10AXIS_typ* axis, ORV10AXIS_typ** last) {
  uint16_t e = 0;
  if (!axisValid(axis, *last, &e)) return e;
  *last = axis;
  return 0;
}

/* The order of the arguments matters. A first axis with a nonzero if_kind is accepted with any
   second axis, while a first axis of kind 0 needs a second of kind 0 on the same if_index: indices
   1 and 1 give 1, indices 1 and 2 give 0. */
int axesLinkable(const ORV10AXIS_typ* a, const ORV10AXIS_typ* b) {
  if (!a || !b) return 0;
  if (a->if_kind != 0) return 1;
  if (b->if_kind != 0) return 0;
  return a->if_index == b->if_index;
}

uint16_t initDone(const ORV10AXIS_typ* axis) {
  /* an unbound library has no record of the axis: every block reports 29490 */
  if (!p_nc_list || !axis || !axis->element || !axis->element->mc_obj) return mcERR_NOT_INITIALISED;
  const MC_OBJ* o = mc_obj_of(axis);
  /* The flag is loaded before initState on purpose: once it reads as set, the state read
     afterwards is the final one. In the opposite order an old state could be paired with a new
     flag, and a failed initialisation would look finished. */
  const uint8_t done = orv_atomic_acquire_u8(&o->initDoneFlag);  /* the cycle hook sets it after the state */
  /* Error numbers start at mcERR_AXIS_INVALID, so they cannot be confused with the results 0 and
     1. An error is returned even before the flag is set. */
  if (o->initState >= mcERR_AXIS_INVALID) return o->initState;
  return done ? 1u : 0u;
}


/* The initialisation check: 1 go on, 0 still running (ErrorID 0), -1 failed (ErrorID set). */
static int init_check(const ORV10AXIS_typ* axis, uint16_t* error) {
  const uint16_t r = initDone(axis);
  if (r == 1) return 1;
  if (r == 0) return 0;
  *error = r;
  return -1;
}

/* Only an axis that mc_real_axis accepts can fail here; the byte must be exactly 1. */
static uint16_t controller_on(const ORV10AXIS_typ* axis) {
  return (mc_real_axis(axis) && mc_live_u8(axis, NC_AX_CONTROLLER_ON) != 1) ? mcERR_CONTROLLER_OFF : 0;
}

/* A nonzero swLimitIgnore waives homing for a real axis. */
static uint16_t homed(const ORV10AXIS_typ* axis) {
  if (!mc_real_axis(axis) || mc_live_u8(axis, NC_AX_HOMING_OK) == 1 || mc_obj_of(axis)->swLimitIgnore != 0) return 0;
  return mcERR_NOT_HOMED;
}

/* A result of 1 means the checks are over, not that they passed; the caller has to read ErrorID as
   well. */
int CheckFunctSingle(CheckFunctSingleData* d) {
  const uint32_t f = d->Flags;
  const ORV10AXIS_typ* ax = d->Axis;
  d->ErrorID = 0;
  uint16_t* e = &d->ErrorID;
  if ((f & CHECK_AXIS_UNCHANGED) && d->Axis != d->LastAxis) { *e = mcERR_AXIS_CHANGED; return 1; }
  if (f & CHECK_INIT_DONE) {
    const int r = init_check(ax, e);
    /* Still running returns 0 with ErrorID 0, so the caller tries again; a failure returns 1 with
       the error already stored. */
    if (r <= 0) return r == 0 ? 0 : 1;
  }
  if ((f & CHECK_CONTROLLER_ON) && (*e = controller_on(ax)) != 0) return 1;
  if ((f & CHECK_HOMED) && (*e = homed(ax)) != 0) return 1;
  const MC_OBJ* o = mc_obj_of(ax);
  /* Read once, so that both drive-command tests below judge the same value. */
  const uint16_t drive_cmd = mc_live_u16(ax, NC_AX_DRIVE_CMD);
  if (f & CHECK_AXIS_DISABLED) {
    /* The limit itself is still allowed: a real axis may be at most in the disabled state, a
       virtual one at most in standstill. */
    const uint16_t top = mc_real_axis(ax) ? mcAXIS_DISABLED : mcAXIS_STANDSTILL;
    if (o->plcState > top) { *e = mcERR_PLC_STATE; return 1; }
  }
  if ((f & CHECK_REAL_AXIS) && ax->obj_type == NC_OBJ_V_AXIS) { *e = mcERR_AXIS_TYPE; return 1; }
  if ((f & CHECK_CONTROLLER_OFF) && mc_live_u8(ax, NC_AX_CONTROLLER_ON) != 0) { *e = mcERR_PLC_STATE; return 1; }
  if ((f & CHECK_NO_DRIVE_COMMAND) && drive_cmd != 0) { *e = mcERR_PLC_STATE; return 1; }
  if ((f & CHECK_NOT_HOMING) && drive_cmd == 106) { *e = mcERR_PLC_STATE; return 1; }
  static const uint32_t inputs[3] = {CHECK_INPUT1_UNCHANGED, CHECK_INPUT2_UNCHANGED, CHECK_INPUT3_UNCHANGED};
  for (unsigned i = 0; i < 3; ++i)
    if ((f & inputs[i]) && d->Input[i][0] != d->Input[i][1]) { *e = mcERR_INPUT_CHANGED; return 1; }
  /* The range test comes first and keeps the index inside sendChannels. */
  if ((f & CHECK_CHANNEL_VALID) && (d->Channel >= 3 || orv_atomic_relaxed_load_u8(&o->pMcMod->sendChannels[d->Channel].active) == 0))
    *e = mcERR_CHANNEL_INVALID;
  return 1;
}

/* All three fields must match; CheckFunctMulti then skips the channel test. */
static int same_drive(const ORV10AXIS_typ* a, const ORV10AXIS_typ* b) {
  return a->if_kind == b->if_kind && a->if_index == b->if_index && a->node == b->node;
}

/* The active byte of the master's send channel: its CAN interface's record for a CAN
 * master, else its channel's. */
static int master_channel_active(const ORV10AXIS_typ* master, uint8_t ch) {
  if (ch >= 3) return 0;
  const MC_OBJ* o = mc_obj_of(master);
  if (master->if_kind == 0) {
    const MC_LIST* l = o->pMcList;
    /* The interface index is checked against the count before it selects a record. */
    if (master->if_index >= l->canIfCount) return 0;
    return l->pCanIfs[master->if_index].send[ch].active != 0;
  }
  return orv_atomic_relaxed_load_u8(&o->pMcMod->sendChannels[ch].active) != 0;
}

int CheckFunctMulti(CheckFunctMultiData* d) {
  const uint32_t f = d->Flags;
  uint16_t* e = &d->ErrorID;
  *e = 0;
  if (f & CHECK_MASTER_UNCHANGED) {
    if (d->MasterParID != d->LastMasterParID) { *e = mcERR_MASTER_PARID_CHANGED; return 1; }
    /* A null LastMaster stands for the slave itself, so Master must then equal Slave to count as
       unchanged. */
    const ORV10AXIS_typ* expect = d->LastMaster ? d->LastMaster : d->Slave;
    if (d->Master != expect) { *e = mcERR_AXIS_CHANGED; return 1; }
  }
  if ((f & CHECK_SLAVE_UNCHANGED) && d->Slave != d->LastSlave) { *e = mcERR_AXIS_CHANGED; return 1; }
  if (f & CHECK_MASTER_INIT_DONE) {
    const int r = init_check(d->Master, e);
    if (r <= 0) return r == 0 ? 0 : 1;
  }
  if (f & CHECK_SLAVE_INIT_DONE) {
    const int r = init_check(d->Slave, e);
    if (r <= 0) return r == 0 ? 0 : 1;
  }
  if ((f & CHECK_SLAVE_CONTROLLER_ON) && (*e = controller_on(d->Slave)) != 0) return 1;
  if ((f & CHECK_SLAVE_HOMED) && (*e = homed(d->Slave)) != 0) return 1;
  if ((f & CHECK_CHANNEL_VALID) && !same_drive(d->Master, d->Slave) && !master_channel_active(d->Master, d->Channel))
    *e = mcERR_CHANNEL_INVALID;
  return 1;
}
