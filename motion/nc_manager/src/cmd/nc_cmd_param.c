/* The one-parameter steps: parameter writes, the drive's error queue, the homing result,
 * a refused action, the parameter sequence start and the controller switch-on, and the
 * exchange of one parameter that every step uses (see nc_cmd_param.h). */
#include "cmd/nc_cmd_param.h"
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"
#include "cmd/nc_par_list.h"
#include "cmd/nc_par_service.h"
#include "net/nc_net.h"
#include "nc_errrec.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* ---- one parameter ---- */

unsigned nc_step_exchange(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* marker, int write, uint16_t par_id,
                          const void* data, unsigned length, int* ok) {
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ele->index);
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  *ok = 0;
  /* Placing the request ends the call as busy, so an exchange takes at least two calls. If placing
     fails, the marker stays 0, and a busy error entry makes the next call place the request again. */
  if (*marker == 0) {
    cp->par_id = par_id;
    /* All six data bytes are zeroed first, so a two-byte write or a read carries no remains of the
       previous request. */
    memset(cp->req + 2, 0, 6);
    if (data && length) memcpy(cp->req + 2, data, length > 6 ? 6 : length);
    if (cyc_par_requ(mod, err, write ? 1u : 0u, (uint8_t)ele->obj_type, (uint8_t)ele->index) != 0)
      return write_and_clear_ncobj_cmd_err_rec(mod, ele) ? 1u : 0u;
    *marker = 1;
    return 1;
  }
  if (cyc_par_resp(mod, err, (uint8_t)ele->index) == 1) return 1;
  if (err->Number != 0) return write_and_clear_ncobj_cmd_err_rec(mod, ele) ? 1u : 0u;
  *ok = 1;
  /* The marker is still 1 here, so a step that needs a second exchange has to reset its marker
     first. */
  return 0;
}

/* Points into the channel's own response, not at a copy; the steps copy out what they keep. */
const uint8_t* nc_step_answer(NC_MOD* mod, const NC_OBJ_ELE* ele) { return nc_cyc_par(mod, ele->index)->resp + 2; }

static int real_axis(const NC_OBJ_ELE* ele) { return ele->obj_type == NC_OBJ_AXIS; }
static void plcopen_mark(NC_MOD* mod, NC_OBJ_ELE* ele, unsigned ofs) {
  if (mod->plcopen_state_mode) nc_axis_state(ele)[ofs] = 1;
}

/* ---- state 100 to 106 and 417: one parameter write ---- */

unsigned cmd_write(NC_MOD* mod, NC_OBJ_ELE* ele) {
  uint8_t* ax = ele->data;
  uint8_t* as = nc_axis_state(ele);
  const int real = real_axis(ele);
  const uint16_t param = ele->cmd_param;
  uint8_t d[6] = {0};
  unsigned n = 2;
  uint16_t pid;
  /* Default payload: states 100, 101 and 106 send the command parameter as it is, the other states
     overwrite it. */
  nc_put16(d, 0, param);
  switch (ele->cmd_state) {
    case 100:
      if (!real) {
        ax[AX_SIM_ON_BYTE] = param == 258u;
        plcopen_mark(mod, ele, AS_CMD_DONE);
        return 0;
      }
      pid = 110;
      break;
    case 101:
      if (!real) {
        nc_live_put8(ax, AX_VCTRL_ON, param == 258u);
        return 0;
      }
      pid = 93;
      break;
    case 102:
      pid = 185;
      d[0] = 0;
      /* Bytes 348 to 352 become bits 0 to 4, and only the value 1 counts as set: with 348 and 350
         at 1, d[0] is 1 + 4 = 5. */
      for (unsigned k = 0; k < 5; ++k)
        if (ax[348u + k] == 1) d[0] |= (uint8_t)(1u << k);
      n = 1;
      break;
    case 103:
      pid = real ? 116u : 782u;
      {  /* the override pair, as an application task wrote it */
        /* One 32-bit load keeps both halves of the pair from the same write; two separate loads
           could mix an old half with a new one. */
        const uint32_t pair = orv_atomic_acquire_u32((const uint32_t*)(const void*)(ax + 752));
        memcpy(d, &pair, 4);
        /* Recorded only while the request is unplaced. Later calls load the pair again, but the
           exchange ignores its data once the marker is 1. */
        if (ele->cmd_end == 0) memcpy(as + AS_OVERRIDE_SENT, &pair, 4);
      }
      n = 4;
      break;
    case 104:
      pid = 189;
      nc_put32(d, 0, mod->tolerance_2cycles);
      n = 4;
      break;
    case 105:
      pid = 416;
      d[0] = ax[788];
      d[1] = ax[789];
      d[2] = ax[790];
      d[3] = ax[791];
      d[4] = ax[785];
      d[5] = 0;
      n = 6;
      break;
    case 106: pid = real ? 1501u : 1502u; break;
    case 417:
      pid = 997;
      d[0] = 26;
      d[1] = 1;
      break;
    default: return 0;
  }
  int ok;
  /* The switch above runs again on every call while the answer is awaited, so cmd_state must not
     change until the exchange is over. */
  if (nc_step_exchange(mod, ele, &ele->cmd_end, 1, pid, d, n, &ok) == 1) return 1;
  switch (ele->cmd_state) {
    case 100: plcopen_mark(mod, ele, ok ? AS_CMD_DONE : AS_CMD_ERROR); break;
    /* A failed write leaves the request standing. */
    case 104: if (ok) mod->netctrl_request = 0; break;
    case 105:
      if (ok) ax[AX_STOP_TRIGGER] = 1;
      else plcopen_mark(mod, ele, AS_CMD_ERROR);
      break;
    case 106: ax[ok ? AX_CMD_ERR_FLAG1 : AX_CMD_ERR_FLAG2] = 1; break;
    default: break;
  }
  return 0;
}

/* ---- state 200: one record of the drive's error queue ---- */

unsigned cmd_read(NC_MOD* mod, NC_OBJ_ELE* ele) {
  const int real = real_axis(ele);
  uint32_t* status = &mod->status_rec[ele->index].status;
  const uint32_t bits = real ? 0x30000u : 0xC000u;
  /* The status bits are tested only before the request is placed; once it is out, its answer is
     collected even if they have dropped. */
  if (ele->cmd_end == 0 && !(*status & bits)) return 0;
  int ok;
  if (nc_step_exchange(mod, ele, &ele->cmd_end, 0, real ? 183u : 632u, NULL, 0, &ok) == 1) return 1;
  if (!ok) {
    /* Without this, the same status bits would let the next read start again. */
    if (nc_cyc_par(mod, ele->index)->resp_par_id == 0) *status &= ~bits;
    return 0;
  }
  const uint8_t* a = nc_step_answer(mod, ele);
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  err->ParID = 0;
  err->Number = nc_get16(a, 0);
  err->Info = nc_get32(a, 2);
  if (err->Number == 0) return 0;  /* the queue was empty */
  uint8_t* as = nc_axis_state(ele);
  /* A drive abort during a started sequence also ends the wait that cmd_par_sequ_init set up: the
     record is marked in byte 6, and the busy and wait flags fall. */
  if (err->Number == NC_ERR_DRIVE_SEQ_ABORT && as[AS_SEQ_DONE_WAIT]) {
    uint8_t* seq = (uint8_t*)(uintptr_t)nc_get32(as, AS_SEQ_RECORD);
    if (seq) seq[6] = 1;
    as[AS_SEQ_BUSY] = 0;
    as[AS_SEQ_DONE_WAIT] = 0;
  }
  return write_and_clear_ncobj_cmd_err_rec(mod, ele) ? 1u : 0u;
}

/* ---- state 403: the homing result ---- */

unsigned cmd_read_homing_status(NC_MOD* mod, NC_OBJ_ELE* ele) {
  uint8_t* ax = ele->data;
  /* cmd_end holds both the parameter and its progress: 0 and 1 are the first parameter, 2 and 3
     the second. A value of 3 gives marker 1 with 172, an answer being awaited. */
  uint8_t marker = ele->cmd_end >= 2 ? (uint8_t)(ele->cmd_end - 2) : ele->cmd_end;
  const int second = ele->cmd_end >= 2;
  int ok;
  const unsigned r = nc_step_exchange(mod, ele, &marker, 0, second ? 172u : 151u, NULL, 0, &ok);
  /* Stored before any return, because the exchange advanced only the local marker. */
  ele->cmd_end = (uint8_t)(second ? marker + 2u : marker);
  if (r == 1) return 1;
  if (!ok) return 0;
  memcpy(ax + AX_HOMING_RESULT + (second ? 4u : 0u), nc_step_answer(mod, ele), 4);
  if (!second) {
    ele->cmd_end = 2;
    /* Recurses one level at most, since cmd_end is now 2, and places the second request within the
       same call. */
    return cmd_read_homing_status(mod, ele) == 1 ? 1u : 0u;
  }
  /* Reached only after both values are stored; a failure of either read leaves the detail byte and
     the phase as they were. */
  nc_live_put8(ax, AX_HOMING_DETAIL, 1);
  nc_axis_state(ele)[AS_HOMING_PHASE] = 0;
  return 0;
}

/* ---- state 404: an action refused for the object ---- */

unsigned cmd_action_error(NC_MOD* mod, NC_OBJ_ELE* ele) {
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  err->ParID = 0;
  err->Number = ele->cmd_param;
  err->Info = 0;
  return write_and_clear_ncobj_cmd_err_rec(mod, ele) ? 1u : 0u;
}

/* ---- state 405: start of a parameter sequence ---- */

unsigned cmd_par_sequ_init(NC_MOD* mod, NC_OBJ_ELE* ele) {
  uint8_t* as = nc_axis_state(ele);
  const uint8_t* seq = (const uint8_t*)(uintptr_t)nc_get32(as, AS_SEQ_RECORD);
  if (!seq) {
    write_err_rec_cmd(mod, ele, NC_ERR_SEQ_RECORD_ZERO, 752);
    as[AS_SEQ_BUSY] = 0;
    return 0;
  }
  int ok;
  if (nc_step_exchange(mod, ele, &ele->cmd_end, 1, real_axis(ele) ? 752u : 636u, seq + 32, 2, &ok) == 1) return 1;
  if (ok) {
    /* The busy flag stays set on success; this wait flag is what cmd_read checks when the drive
       reports an abort. */
    as[AS_SEQ_DONE_WAIT] = 1;
    nc_put16(as, AS_SEQ_WAIT_COUNT, 1);
  } else {
    as[AS_SEQ_BUSY] = 0;
  }
  return 0;
}

/* ---- state 411: initialise the controller, then switch it on ---- */

unsigned cmd_contr_init_sw_on(NC_MOD* mod, NC_OBJ_ELE* ele) {
  /* cmd_mode is the phase: 0 initialises, 1 switches on. */
  if (ele->cmd_mode == 0) {
    ele->cmd_state = 2;
    const unsigned r = cmd_init(mod, ele, 1);
    /* Restored before the busy return, so that the next call comes back to this step. */
    ele->cmd_state = 411;
    if (r == 1) return 1;
    if (nc_chan_par_list(mod, ele->index)->result == 0) return 0;
    /* Left nonzero, cmd_end would make the exchange await an answer to a switch-on request that
       was not placed. */
    ele->cmd_end = 0;
    ele->cmd_mode = 1;
    return 1;
  }
  if (ele->cmd_mode != 1) return 0;
  /* cmd_write selects its parameter by cmd_state, so state 101 is lent to it for the call: a real
     axis gets 258 written to parameter 93, any other object has its AX_VCTRL_ON byte set to 1. */
  ele->cmd_state = 101;
  ele->cmd_param = 258;
  const unsigned r = cmd_write(mod, ele);
  ele->cmd_state = 411;
  return r;
}
