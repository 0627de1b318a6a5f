/* Movements, homing and their stops (see nc_cmd_steps.h).
 *
 * A movement or homing command (states 301, 300) of mode 1 first writes the 'stop after
 * trigger' mode of a CNC movement (mode 2) and initialises its parameter group (mode 3),
 * then starts it on the drive (mode 0); the channel's masks tell the cyclic task and the
 * motion library whether it was started (motion-command-done) or stopped meanwhile
 * (stop-requested), in which case it ends without its start. A high-priority stop or halt
 * (500, 501) and a setup stop (503) send their one command. */
#include "cmd/nc_cmd_move.h"
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"
#include "nc_errrec.h"
#include <string.h>

#define MODE_START 0u
#define MODE_CHECK 1u
#define MODE_TRIGGER 2u
#define MODE_INIT 3u

typedef struct Masks {
  uint8_t bit;
  uint8_t *started, *stop, *done;
} Masks;

static Masks masks_of(NC_OBJ_ELE* ele) {
  Masks m = {ele->channel_bit, nc_mask(ele, MASK_MOTION_START), nc_mask(ele, MASK_STOP_REQUEST),
             nc_mask(ele, MASK_MOTION_DONE)};
  return m;
}

static void restore_move_status(NC_OBJ_ELE* ele) {
  const uint8_t* as = nc_axis_state(ele);
  nc_live_put16(ele->data, AX_MOVE_KIND, nc_get16(as, AS_MOVE_SAVED));
  nc_live_put16(ele->data, AX_MOVE_SUBJECT, nc_get16(as, AS_MOVE_SAVED + 2));
}

static void started_cleared(const Masks* m) { *m->started &= (uint8_t)~m->bit; }
static void done_set(const Masks* m) {
  *m->done |= m->bit;
  started_cleared(m);
}

/* The command ends without a started movement (before its start, or the start failed). */
static unsigned end_path(NC_OBJ_ELE* ele) {
  const Masks m = masks_of(ele);
  if (*m.stop & m.bit) {
    started_cleared(&m);
    return 0;
  }
  restore_move_status(ele);
  done_set(&m);
  return 0;
}

/* The start request's ParID and data. */
static uint16_t start_request(NC_OBJ_ELE* ele, uint8_t d[6], unsigned* n) {
  const uint8_t* ax = ele->data;
  const int real = ele->obj_type == NC_OBJ_AXIS;
  memset(d, 0, 6);
  *n = 6;
  if (ele->cmd_state == 300u) {
    memcpy(d, ax + AX_HOMING_START, 4);
    if (!real) {
      *n = 4;
      return 577;
    }
    d[4] = ax[NC_AX_HOMING_PROCEDURE];
    for (unsigned k = 0; k < 5; ++k)
      if (ax[NC_AX_HOMING_FLAGS + k] == 1) d[5] |= (uint8_t)(1u << k);
    return 167;
  }
  const uint16_t s = ele->cmd_param;
  uint16_t pid_real, pid_virtual;
  unsigned ofs = AX_MOVE_TARGET;
  switch (s) {
    case 131: case 8323: case 12419: pid_real = 168; pid_virtual = 401; break;
    case 132: case 8324: case 12420: pid_real = 115; pid_virtual = 400; break;
    case 133: case 8325: pid_real = 170; pid_virtual = 403; ofs = AX_MOVE_NEG_SPEED; break;
    case 134: case 8326: pid_real = 169; pid_virtual = 402; ofs = AX_MOVE_POS_SPEED; break;
    default: return 0;
  }
  memcpy(d, ax + ofs, 4);
  if (!real) {
    *n = 4;
    return pid_virtual;
  }
  if (s & 0x2000u) d[4] = (s & 0x1000u) ? 2u : 1u;
  return pid_real;
}

/* Mode 0: the start goes out and its answer is taken. */
static unsigned start(NC_MOD* mod, NC_OBJ_ELE* ele) {
  const Masks m = masks_of(ele);
  if (ele->cmd_end == 0 && !(*m.started & m.bit)) return 0;  /* stopped before the start */
  uint8_t d[6];
  unsigned n;
  const uint16_t pid = start_request(ele, d, &n);
  if (pid == 0) return end_path(ele);
  const uint8_t placed = ele->cmd_end;
  int ok;
  if (nc_step_exchange(mod, ele, &ele->cmd_end, 1, pid, d, n, &ok) == 1) return 1;
  /* refused, or answered with an error: entered, and the command ends as before a start */
  if (!placed || !ok) return end_path(ele);
  if (ele->cmd_state == 300u) {
    if (ele->obj_type == NC_OBJ_AXIS) {
      nc_axis_state(ele)[AS_HOMING_PHASE] = 20;
    } else {
      nc_live_put16(ele->data, AX_MOVE_KIND, 0);
      nc_live_put8(ele->data, AX_HOMING_DETAIL, 1);
    }
  }
  if (*m.stop & m.bit) started_cleared(&m);
  else done_set(&m);
  return 0;
}

unsigned cmd_move(NC_MOD* mod, NC_OBJ_ELE* ele) {
  const uint16_t state = ele->cmd_state, subject = ele->cmd_param;
  const int homing = state == 300u;
  if (ele->cmd_mode == MODE_CHECK) {
    const Masks m = masks_of(ele);
    if (!(*m.started & m.bit)) return 0;
    const int trigger = !homing && ele->obj_type == NC_OBJ_AXIS && (subject & 0x2000u);
    ele->cmd_mode = trigger ? MODE_TRIGGER : MODE_INIT;
    ele->cmd_end = 0;
  }
  if (ele->cmd_mode == MODE_TRIGGER) {
    ele->cmd_state = 105;
    const unsigned r = cmd_write(mod, ele);
    ele->cmd_state = state;
    ele->cmd_param = subject;
    if (r == 1) return 1;
    ele->cmd_end = 0;
    if (!((uint8_t*)ele->data)[AX_STOP_TRIGGER]) {
      ele->cmd_mode = MODE_START;
      return end_path(ele);
    }
    ele->cmd_mode = MODE_INIT;
    return 1;
  }
  if (ele->cmd_mode == MODE_INIT) {
    ele->cmd_state = homing ? 7u : 5u;
    const unsigned r = cmd_init(mod, ele, 1);
    ele->cmd_state = state;
    ele->cmd_param = subject;
    if (r == 1) return 1;
    ele->cmd_end = 0;
    ele->cmd_mode = MODE_START;
    if (nc_chan_par_list(mod, ele->index)->result == 0) return end_path(ele);
  }
  if (ele->cmd_mode != MODE_START) return 0;
  return start(mod, ele);
}

/* ---- high-priority stops ---- */

unsigned hprio_cmd_move_stop(NC_MOD* mod, NC_OBJ_ELE* ele) {
  const uint8_t* ax = ele->data;
  uint8_t* as = nc_axis_state(ele);
  const int real = ele->obj_type == NC_OBJ_AXIS;
  const uint16_t state = ele->hp_state;
  uint8_t d[6] = {0};
  unsigned n = 0;
  uint16_t pid;
  const uint8_t mode = as[AS_STOP_MODE];
  if (state == 501u) {
    pid = 191;
  } else if (state == 503u) {
    pid = 997;
    d[0] = 5;
    d[1] = 1;
    n = 2;
  } else if (real) {
    if (mode == 0) {
      pid = 176;
      d[0] = ax[AX_STOP_INDEX];
      n = 1;
    } else if (mode & 1u) {
      pid = 524;
    } else {
      pid = 1065;
      memcpy(d, as + AS_STOP_PARAMS, 4);
      n = 4;
    }
  } else if (mode != 0) {
    pid = 1066;
    memcpy(d, as + AS_STOP_PARAMS, 4);
    n = 4;
  } else {
    pid = 576;
    d[0] = ax[AX_STOP_INDEX];
    n = 1;
  }
  int ok;
  if (nc_step_exchange(mod, ele, &ele->hp_end, 1, pid, d, n, &ok) == 1) return 1;
  if (!ok) restore_move_status(ele);
  const Masks m = masks_of(ele);
  if (state == 503u) {
    *nc_mask(ele, MASK_SETUP_STOP) &= (uint8_t)~m.bit;
    return 0;
  }
  *m.done |= m.bit;
  *m.stop &= (uint8_t)~m.bit;
  *m.started &= (uint8_t)~m.bit;
  if (state == 500u) {
    /* the stop configuration is free again: its request, busy and lock bytes */
    as[AS_STOP_MODE] = 0;
    as[AS_STOP_REQUEST] = 0;
    as[NC_AXST_STOP_LOCK] = 0;
  }
  return 0;
}

unsigned hprio_cmd_set_t_nw_ctrl(NC_MOD* mod, NC_OBJ_ELE* ele) {
  static const uint8_t off[4] = {255, 255, 255, 255};  /* no live-sign control */
  int ok;
  if (nc_step_exchange(mod, ele, &ele->hp_end, 1, 189, off, 4, &ok) == 1) return 1;
  if (ok) mod->netctrl_request = 0;
  return 0;
}
