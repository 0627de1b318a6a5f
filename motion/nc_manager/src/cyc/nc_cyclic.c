/* One cycle of the NC manager's cyclic task and the per-module and per-channel work
 * (see nc_cyclic.h). */
#include "orv10/orv_atomic.h"
#include "cyc/nc_cyclic.h"
#include "net/nc_nwc.h"
#include "boot/nc_boot.h"
#include "boot/nc_supervisor.h"
#include "cmd/nc_action.h"
#include "nc_steps.h"
#include "link/nc_cam.h"
#include "link/nc_link.h"
#include "trace/nc_mutrc_cmd.h"
#include "nc_errrec.h"
#include "nc_idle.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "netcyc/nc_netcyc.h"
#include "zr/anchor.h"
#include "zr/clock.h"
#include "nc_tasks.h"
#include <string.h>

typedef void (*HOOK_FN)(void* arg);
typedef void (*CYCDATA_FN)(uint32_t task_class, void* arg);
typedef void (*PLAIN_FN)(void);
typedef void (*USERLOG_FN)(uint32_t a, uint32_t event, uint32_t b, uint32_t c);
typedef uint32_t (*USEC_FN)(void);

/* Axis structure and axis state record fields. */
#define AX_CYC_ACTIVE   172u
#define AX_PHASE_ABOVE0 173u
#define AX_ANSWERED     174u
#define AX_INPUTS       328u   /* six bytes: status bits 0 to 5 */
#define AX_BIT19        441u
#define AX_CONTROLLER   442u
#define AX_SIM_ON       94u
#define AX_BIT18        1114u
#define AX_ERR_FLAG0    1112u
#define AX_ERR_FLAG1    1113u
#define AX_ERR_COUNTS   1116u
#define AX_MOVE_DETAIL_748 748u
#define AX_POSITION     1104u
#define AX_SPEED        1108u
#define AX_PLC_MODE     1176u
#define AX_PLC_STATE    1224u
#define MO_CYC_ACTIVE   92u
#define MO_PHASE_ABOVE0 93u
#define AS_PLC_PERIOD   0u
#define AS_STATE_WORD   20u
#define AS_HOMING       34u
#define AS_PLC_TRACED   43u
#define AS_STOP_WAIT    117u
#define AS_STOP_COUNT   118u
#define AS_STOP_FLAG    116u
#define AS_STOP_RECORD  112u
#define NG_NET_STATE    93u
#define NG_NET_READY    94u
#define NG_KEPT         98u
#define MOD_OPT_NO_SUPERVISION 0x100u
#define NC_MOD_KIND_HXR_NODE 1u

static uint32_t bit(uint32_t w, unsigned n) { return (w >> n) & 1u; }

static void user_log(MC_NC_LIST* l, uint32_t event) {
  USERLOG_FN f = (USERLOG_FN)l->zr_funct.pUserLogEvent;
  if (f) f(1, event, 0, 0);
}

static uint32_t trace_clock(MC_NC_LIST* l) {
  return l->zr_funct.pSiosGetTimeStamp ? l->zr_funct.pSiosGetTimeStamp() : RtkReadUsecCounter();
}

static NC_OBJ_ELE* ele_of(NC_MOD* mod, unsigned k) { return &mod->first_ele[k]; }

/* ---- the PLCopen axis state ---- */

static inline void plcopen_state(uint8_t* ax, uint8_t* as) {
  uint8_t code;
  const uint8_t* word = (const uint8_t*)(uintptr_t)nc_get32(as, AS_STATE_WORD);
  if (word) {
    code = word[1];
    if (code != as[AS_PLC_TRACED]) {
      as[AS_PLC_TRACED] = code;
      NC_OBJ_ELE* e = ((ORV10AXIS_typ*)ax)->element;
      if (e && e->module)
        write_info_net_trace_pardat1B(e->module, NC_TRC_KIND_OBJECT, e->obj_type, e->index, NC_EV_PLCOPEN_STATE, code);
    }
  } else {
    const uint16_t state = nc_live_get16(ax, AX_MOVE_KIND), detail = nc_live_get16(ax, AX_MOVE_SUBJECT);
    if (ax[AX_PLC_MODE] != 1) code = 1;
    else if (ax[AX_ERR_FLAG0]) code = 10;
    else if (!nc_live_get8(ax, AX_CONTROLLER)) code = 1;
    else if (state == 0) code = 2;
    else if (state == 106) code = 3;
    else if (state == 261) code = detail == 261 ? 5 : 4;
    else if (state == 130) {
      switch (detail) {
        case 131: case 132: case 219: case 8323: case 8324: case 12419: case 12420: code = 6; break;
        case 133: case 134: case 8325: case 8326: code = 7; break;
        default: code = 9;
      }
    } else {
      code = 9;
    }
  }
  ax[AX_PLC_STATE] = code;
}

void set_PLCopen_AxState(void* axis, void* axis_state) {
  if (axis && axis_state) plcopen_state((uint8_t*)axis, (uint8_t*)axis_state);
}

/* ---- pending commands of a channel ---- */

/* Ends the element's command after its last step. */
static void end_command(NC_CHANNEL_CMD* c, NC_OBJ_ELE* e, int hp) {
  c->running = 0;
  c->step_taken = 0;
  if (hp) {
    e->hp_end = 0;
    e->hp_pending = 0;
    sem_free(&e->hp_busy, e->module->list->cs_cmd);
    if (c->pending_hp) --c->pending_hp;
  } else {
    e->cmd_end = 0;
    e->cmd_pending = 0;
    sem_free(&e->cmd_busy, e->module->list->cs_cmd);
    if (c->pending) --c->pending;
  }
}

/* Steps the channel's pending commands of one kind; answers 1 when a step was taken. */
static int continue_commands(NC_MOD* mod, NC_CHANNEL_CMD* c, int hp) {
  NC_STEP_FN step = hp ? nc_step_entries.hprio_command_execute : nc_step_entries.command_execute;
  int stepped = 0;
  unsigned ended = 0;
  for (unsigned guard = 0; guard < NC_ELE_PER_MODULE && ended < 2; ++guard) {
    if ((hp ? c->pending_hp : c->pending) == 0) break;
    uint16_t* next = hp ? &c->next_hp : &c->next;
    if (*next >= NC_ELE_PER_MODULE) *next = 0;
    NC_OBJ_ELE* e = ele_of(mod, *next);
    const uint8_t pending = hp ? e->hp_pending : e->cmd_pending;
    if (pending & 1u) {
      if (!step) return stepped;  /* the step is not there yet: the command stays pending */
      stepped = 1;
      c->step_taken = 1;
      if (!hp) c->running = 1;
      if (step(mod, e) != 0) return 1;
      end_command(c, e, hp);
      ++ended;
    }
    *next = e->next_on_channel;
  }
  return stepped;
}

static void hp_ended(NC_MOD* mod, unsigned ch, NC_CHANNEL_CMD* c) {
  if (c->pending_hp != 0) return;
  uint8_t* r = mod->hp_request[ch];
  if (!(r[1] & 0x80u)) return;
  NC_CYC_PAR_CHANNEL* cp = &mod->cyc_par[ch];
  const uint8_t* req = (const uint8_t*)cp + 44;
  const uint8_t* resp = (const uint8_t*)cp + 76;
  r[4] = req[11];
  r[5] = resp[11];
  memset((uint8_t*)cp, 0, 2);
  r[1] = 0;
}

/* ---- the status word ---- */

/* The movement bits b10 (detail), b11 and b12 of the status word w. */
static inline void movement(uint8_t* ax, uint32_t w, unsigned b10, unsigned b11, unsigned b12) {
  nc_live_put8(ax, AX_MOVE_DETAIL_748, (uint8_t)bit(w, b10));
  if (!(w & ((1u << b11) | (1u << b12)))) {
    nc_live_put16(ax, AX_MOVE_KIND, 0);
    nc_live_put16(ax, AX_MOVE_SUBJECT, 0);
  } else if (bit(w, b12)) {
    nc_live_put16(ax, AX_MOVE_KIND, 261);
    nc_live_put16(ax, AX_MOVE_SUBJECT, 136);
  } else if (nc_live_get16(ax, AX_MOVE_KIND) == 0) {
    nc_live_put16(ax, AX_MOVE_KIND, 1);
    nc_live_put16(ax, AX_MOVE_SUBJECT, 0);
  }
}

static inline void stop_wait(uint8_t* as, uint32_t w, unsigned stop_bit) {
  if (!as || !as[AS_STOP_WAIT]) return;
  uint16_t n = nc_get16(as, AS_STOP_COUNT);
  if (n > 0) nc_put16(as, AS_STOP_COUNT, --n);
  if (n == 0) {
    as[AS_STOP_FLAG] = 0;
    if (bit(w, stop_bit)) {
      uint8_t* rec = (uint8_t*)(uintptr_t)nc_get32(as, AS_STOP_RECORD);
      if (rec) rec[4] = 1;
      as[AS_STOP_WAIT] = 0;
    }
  }
}

/* Bits 0 to 3 of v, one to a byte (bit n into byte n's bit 0). */
static inline uint32_t bits_to_bytes4(uint32_t v) { return ((v & 0xFu) * 0x00204081u) & 0x01010101u; }

static void status_bits(NC_MOD* mod, unsigned ch, const NC_CYC_AXES* a, int new_data) {
  uint8_t* ax = a->ax;
  uint8_t* vx = a->vx;
  uint8_t* as = a->as;
  NC_CYC_STATUS_REC* sr = &mod->status_rec[ch];
  const uint32_t w = sr->status;
  if (new_data) {
    const uint32_t in = bits_to_bytes4(w);  /* the inputs, status bits 0 to 5 */
    memcpy(ax + AX_INPUTS, &in, 4);
    ax[AX_INPUTS + 4] = (uint8_t)bit(w, 4);
    ax[AX_INPUTS + 5] = (uint8_t)bit(w, 5);
    nc_live_put8(ax, AX_CONTROLLER, (uint8_t)bit(w, 8));
    ax[AX_BIT19] = (uint8_t)bit(w, 19);
    ax[AX_SIM_ON] = (uint8_t)bit(w, 25);
    ax[AX_BIT18] = (uint8_t)bit(w, 18);
  }
  const NC_ERR_DISPLAY* ad = a->ad;
  const NC_ERR_DISPLAY* vd = a->vd;
  ax[AX_ERR_FLAG0] = (uint8_t)(bit(w, 16) || (ad && ad->counts[0]));
  ax[AX_ERR_FLAG1] = (uint8_t)(bit(w, 17) || (ad && ad->counts[1]));
  vx[AX_ERR_FLAG0] = (uint8_t)(bit(w, 14) || (vd && vd->counts[0]));
  vx[AX_ERR_FLAG1] = (uint8_t)(bit(w, 15) || (vd && vd->counts[1]));
  if (!mod->new_data_cycle) return;
  if (as) {
    if (bit(w, 9)) {
      if (as[AS_HOMING] == 0) nc_live_put8(ax, AX_HOMING_DETAIL, 1);
      else if (as[AS_HOMING] == 20) as[AS_HOMING] = 1;
    } else {
      nc_live_put8(ax, AX_HOMING_DETAIL, 0);
    }
  }
  /* the channel's motion masks (active, done, stop requested, started): while a
   * commanded movement is active its move status is the command's; a movement done and
   * neither started anew nor stopped leaves both masks */
  uint8_t* f = &sr->trace[0];
  const uint8_t f0 = f[0];
  if (!(f0 & 0x80u)) movement(ax, w, 10, 11, 12);
  if (!(f0 & 0x40u)) movement(vx, w, 22, 23, 24);
  const uint8_t done = (uint8_t)(f0 & f[1] & (uint8_t)~f[3] & (uint8_t)~f[2] & 0xC0u);
  if (done) {
    f[0] &= (uint8_t)~done;
    f[1] &= (uint8_t)~done;
  }
  stop_wait(as, w, 13);
  stop_wait(a->vs, w, 7);
}

/* ---- new commands from the drive's status ---- */

#define NC_STATE_READ_MESSAGE 200u
#define NC_STATE_HOMING_STATUS 403u
#define NC_HP_NET_CONTROL 502u

#define NC_STATE_OVERRIDE 103u
#define NC_STATE_SETUP_STATE 414u
#define AX_OVERRIDE 752u
#define AS_OVERRIDE_SENT 28u
#define AS_OVERRIDE_COUNT 32u
#define AS_OVERRIDE_OFF 41u

/* Lowers the u16 countdown while above 0; 1 once it has run down. */
static int countdown(uint8_t* rec, unsigned ofs) {
  uint16_t n = nc_get16(rec, ofs);
  if (n > 0) nc_put16(rec, ofs, --n);
  return n == 0;
}

/* Starts an ordinary (or high-priority) command of the element when its busy byte can
 * be taken. */
static int start_command(MC_NC_LIST* list, NC_MOD* mod, unsigned k, uint16_t state, int hp) {
  NC_OBJ_ELE* e = ele_of(mod, k);
  NC_CHANNEL_CMD* c = &mod->channel[e->index % NC_AXIS_CHANNELS];
  if (!sem_alloc(hp ? &e->hp_busy : &e->cmd_busy, list->cs_cmd)) return 0;
  if (hp) {
    e->hp_state = state;
    e->hp_end = 0;
    e->hp_pending |= 1u;
    ++c->pending_hp;
  } else {
    e->cmd_state = state;
    e->cmd_end = 0;
    e->cmd_pending |= 1u;
    ++c->pending;
  }
  return 1;
}

static void new_commands(MC_NC_LIST* list, NC_MOD* mod, unsigned ch, const NC_CYC_AXES* a) {
  const uint32_t w = mod->status_rec[ch].status;
  uint8_t* as = a->as;
  uint8_t* vs = a->vs;
  if ((w & 0x30000u) && as && as[AS_NO_DRIVE_ERRORS] == 0) start_command(list, mod, ch, NC_STATE_READ_MESSAGE, 0);
  if ((w & 0xC000u) && vs && vs[AS_NO_DRIVE_ERRORS] == 0) start_command(list, mod, ch + 3, NC_STATE_READ_MESSAGE, 0);
  if (ch == 0 && mod->netctrl_request) start_command(list, mod, 0, NC_HP_NET_CONTROL, 1);
  if (as && as[AS_HOMING] == 1 && start_command(list, mod, ch, NC_STATE_HOMING_STATUS, 0)) as[AS_HOMING] = 2;
  /* an override that differs from the one sent, after its countdown; the override pair
   * is written by application tasks (the motion library's SetOverride) */
  for (unsigned i = 0; i < 2; ++i) {
    const uint8_t* x = i ? a->vx : a->ax;
    uint8_t* s = i ? vs : as;
    const uint16_t override_v = (uint16_t)orv_atomic_acquire_u32((const uint32_t*)(const void*)(x + AX_OVERRIDE));
    if (!s || override_v == nc_get16(s, AS_OVERRIDE_SENT) || s[AS_OVERRIDE_OFF]) continue;
    if (countdown(s, AS_OVERRIDE_COUNT)) start_command(list, mod, ch + 3 * i, NC_STATE_OVERRIDE, 0);
  }
  /* a running setup's state, after its countdown */
  if (as && as[AS_SETUP_ACTIVE] && countdown(as, AS_SETUP_COUNTDOWN))
    start_command(list, mod, ch, NC_STATE_SETUP_STATE, 0);
}

/* The module's copy of its channels' record addresses, filled from the elements when it
 * is not valid. */
static const NC_CYC_AXES* cyc_axes(NC_MOD* mod, unsigned ch) {
  NC_CYC_MOD* cm = nc_cyc_mod(mod);
  if (!cm->valid) {
    for (unsigned k = 0; k < NC_AXIS_CHANNELS; ++k) {
      const NC_OBJ_ELE* re = ele_of(mod, k);
      const NC_OBJ_ELE* ve = ele_of(mod, k + 3);
      const NC_OBJ_ELE* me = ele_of(mod, k + 6);
      cm->channel[k] = (NC_CYC_AXES){(uint8_t*)re->data, (uint8_t*)ve->data, (uint8_t*)me->data,
                                     (uint8_t*)re->axis_state, (uint8_t*)ve->axis_state, re->err_display,
                                     ve->err_display};
    }
    cm->valid = 1;
  }
  return &cm->channel[ch];
}

void TK_begin_channel(MC_NC_LIST* list, NC_MOD* mod, unsigned ch) {
  NC_CHANNEL_CMD* c = &mod->channel[ch];
  if (!c->present) return;
  const NC_CYC_AXES a = *cyc_axes(mod, ch);
  uint8_t* ax = a.ax;
  uint8_t* vx = a.vx;
  uint8_t* mo = a.mo;
  /* 1. the network bytes */
  const uint8_t active = mod->cyclic_active, above0 = mod->net_phase_above0;
  ax[AX_CYC_ACTIVE] = vx[AX_CYC_ACTIVE] = active;
  ax[AX_PHASE_ABOVE0] = vx[AX_PHASE_ABOVE0] = above0;
  if (mo) {
    mo[MO_CYC_ACTIVE] = active;
    mo[MO_PHASE_ABOVE0] = above0;
  }
  orv_atomic_release_u8(&ax[AX_ANSWERED], mod->drive_answered);  /* read by application tasks */
  /* 2. the status word and the positions */
  const int new_data = mod->new_data != 0;
  NC_CYC_STATUS_REC* sr = &mod->status_rec[ch];
  if (new_data) {
    const NC_CYC_PAR_CHANNEL* cp = &mod->cyc_par[ch];
    const uint32_t status = cp->drive_status;
    sr->status = status;
    if (status != sr->prev_status) {
      sr->prev_status = status;
      const NC_OBJ_ELE* me = ele_of(mod, ch + 6);
      write_info_net_trace_pardat4B(mod, NC_TRC_KIND_OBJECT, me->obj_type, me->index, NC_EV_STATUS_WORD, &sr->status);
    }
    nc_live_put32(ax, AX_POSITION, &cp->pos_real);  /* read by the blocks (the master's value) */
    nc_live_put32(ax, AX_SPEED, &cp->speed_real);  /* the blocks' monitored speed */
    nc_live_put32(vx, AX_POSITION, &cp->pos_virtual);
    nc_live_put32(vx, AX_SPEED, &cp->speed_virtual);
  }
  /* 3. the pending commands */
  const RTK_HANDLE glvar = list->cs_glvar;
  nc_cs_enter(glvar);
  if (c->pending || c->pending_hp) {
    int stepped = 0;
    if (c->pending && !(c->pending_hp && !c->running)) stepped = continue_commands(mod, c, 0);
    /* an ordinary step that held back for a high-priority command cleared step_taken */
    if ((!stepped || (c->running && !c->step_taken)) && c->pending_hp) {
      continue_commands(mod, c, 1);
      hp_ended(mod, ch, c);
    }
  }
  /* 4., 5. the status bits */
  status_bits(mod, ch, &a, new_data);
  /* 6. new commands */
  if (mod->cyclic_active) new_commands(list, mod, ch, &a);
  /* 7. the PLCopen state */
  const uint8_t plc_mode = mod->plcopen_state_mode;
  if (plc_mode == 0) {
    if (ax[AX_PLC_MODE] == 1 && a.as) plcopen_state(ax, a.as);
    if (vx[AX_PLC_MODE] == 1 && a.vs) plcopen_state(vx, a.vs);
  } else if (plc_mode == 1) {
    set_PLCopen_AxState(ax, a.as);
    set_PLCopen_AxState(vx, a.vs);
  }
  /* 8. the module-object commands */
  if (nc_step_entries.mod_command_step) {
    nc_step_entries.mod_command_step(mod, ele_of(mod, ch + 6));
  }
  nc_cs_leave(glvar);
}

/* ---- one module ---- */

static void cyclic_timeout(NC_MOD* mod) {
  ErrorRecord r = mod->empty_err;
  r.Number = NC_ERR_CYCLIC_TIMEOUT;
  r.Info = ((uint32_t)mod->allowed_missed + 1u) * mod->cycle_us;
  if (mod->net_err_to_objects) write_err_rec_all(mod, &r, 0, 1);
  else write_ncman_err_net_trace(mod, &r, 0, 0);
  mod->timeout_latched = 1;
  mod->net_phase = 0;
  for (unsigned k = 0; mod->first_ele && k < NC_ELE_PER_MODULE; ++k) mod->first_ele[k].ready = 0;  /* not communicating */
}

static void unchecked_objects(MC_NC_LIST* list, NC_MOD* mod) {
  nc_cs_enter(list->cs_glvar);
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS && mod->unchecked_in_use > 0; ++ch) {
    for (unsigned k = ch; k < NC_ELE_PER_MODULE && mod->unchecked_in_use > 0; k += 3) {
      NC_OBJ_ELE* e = ele_of(mod, k);
      if (e->in_use != 1) continue;
      if (!mod->channel[ch].present) {
        ErrorRecord r = {0, NC_ERR_CHANNEL_TOO_HIGH, mod->drive_channels};
        write_err_rec(e, &r);
      }
      e->in_use = 2;
      --mod->unchecked_in_use;
    }
  }
  nc_cs_leave(list->cs_glvar);
}

void TK_begin(MC_NC_LIST* list, NC_MOD* mod) {
  /* 1. new cyclic data */
  if (mod->frame_counter != mod->last_frame_counter) {
    mod->last_frame_counter = mod->frame_counter;
    mod->new_data = mod->new_data_cycle = 1;
  }
  /* 2. supervision */
  if (mod->node_kind == NC_MOD_KIND_HXR_NODE) {
    mod->new_data = mod->new_data_cycle = 1;
    mod->missed_cycles = 0;
    mod->timeout_latched = 0;
  } else if (mod->new_data) {
    mod->missed_cycles = 0;
    mod->timeout_latched = 0;
  } else if (!mod->timeout_latched && !(mod->options & MOD_OPT_NO_SUPERVISION)) {
    if (mod->missed_cycles < 0xFFu) ++mod->missed_cycles;
    if (mod->missed_cycles > mod->allowed_missed && mod->cyclic_active) cyclic_timeout(mod);
  }
  /* 3. the channels */
  for (unsigned ch = 0; ch < mod->drive_channels && ch < NC_AXIS_CHANNELS; ++ch) TK_begin_channel(list, mod, ch);
  /* 4. objects taken into use without deployment entry */
  if (mod->unchecked_in_use > 0) unchecked_objects(list, mod);
  /* 5. */
  mod->new_data = mod->new_data_cycle = 0;
}

/* ---- the cycle states ---- */

static void basis_done(MC_NC_LIST* list) {
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (m->netinit_err.Number == 0) continue;
    if (m->net_phase > 0) m->net_phase = 0;
    if (m->netinit_err.Number != 0xFFFFu) write_err_rec_into_NcObjects_and_NetTrace(m, &m->netinit_err, NULL);
    ErrorRecord r = m->empty_err;
    r.Number = NC_ERR_BASIS_ABORTED;
    write_ncman_err_net_trace(m, &r, 0, 0);
    m->netinit_err = m->empty_err;
    m->net_err = m->empty_err;
  }
}

static void startup_checks(MC_NC_LIST* list) {
  for (unsigned i = 0; i < list->element_count; ++i) {
    NC_OBJ_ELE* e = &list->first_element[i];
    if (e->data && *(NC_OBJ_ELE**)e->data != e) {
      ErrorRecord r = {list->err_template.ParID, NC_ERR_OBJECT_DATA, list->err_template.Info};
      write_err_rec(e, &r);
    }
  }
  NET_TRACE_RING_SHORT* rs = list->trace_short;
  NET_TRACE_RING_LONG* rl = list->trace_long;
  if (list->keep_startup_trace && !list->trace_wrapped && list->trace_retained == 0 && (rs || rl)) {
    const uint32_t cap = rs ? rs->capacity : rl->capacity;
    const uint32_t start = (rs ? rs->wr : rl->wr) + 1u;
    if (start < cap / 2) {
      list->trace_retained = start;
      if (rs) rs->retained = (uint16_t)start;
      else rl->retained = start;
      write_global_info_net_trace(list, list->first_module, NC_TRC_KIND_GLOBAL, NC_EV_STARTUP_KEPT,
                                  (uint16_t)start, 0, 0);
      if (list->net_global) ((uint8_t*)list->net_global)[NG_KEPT] = 1;
    }
  }
  if (list->net_global) {
    ((uint8_t*)list->net_global)[NG_NET_STATE] = 90;
    ((uint8_t*)list->net_global)[NG_NET_READY] = 1;
  }
  orv_atomic_release_u8(&list->cycle_state, NC_CYC_STATE_RUN);
}

static void normal_operation(MC_NC_LIST* list) {
  const uint8_t k = list->cyc_task_class;
  if (list->nwc_ctrl[NC_NWC_CTRL_SELECT]) nw_coupling_copy_function(list, k, list->nwc_ctrl[NC_NWC_CTRL_SELECT]);
  if (list->own_cycdata_hook.fn && k >= 1 && k <= 8) {
    const NC_HOOK_PAIR* p = list->cycdata_task[k - 1].hooks;
    if (p && p->fn) ((CYCDATA_FN)p->fn)(k, p->arg);
  }
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!m->task_class) continue;
    if (m->netcyc_task_class == (int8_t)k && nc_cyc_entries.NcNetCyc_NcMod_Funct)
      nc_cyc_entries.NcNetCyc_NcMod_Funct(list, m);
    if (m->link_switches && nc_cyc_entries.NcLink_switch) nc_cyc_entries.NcLink_switch(list, m);
    if (m->net_phase == 0 || m->net_phase == 1) {
      if (nc_cyc_entries.TK_begin_net_init) nc_cyc_entries.TK_begin_net_init(list, m);
      TK_begin(list, m);
    } else if (m->net_phase == 90) {
      TK_begin(list, m);
    }
  }
  if (nc_cyc_entries.mutrc_command_execute) nc_cyc_entries.mutrc_command_execute(list);
}

static void cycle_state(MC_NC_LIST* list) {
  /* The idle task and the initialisation calls set the state too: each state has one
   * thread that moves it on, and every move is a release store read with acquire. */
  const uint8_t s = orv_atomic_acquire_u8(&list->cycle_state);
  switch (s) {
    case 8: case 9: case 10:
      orv_atomic_release_u8(&list->cycle_state, NC_CYC_STATE_POSTED);
      if (nc_idle_post(list, NC_IDLE_MSG_BASIS_INIT, s, 0, 0) != RTK_OK) orv_atomic_release_u8(&list->cycle_state, s);
      break;
    case NC_CYC_STATE_BASIS_DONE:
      basis_done(list);
      orv_atomic_release_u8(&list->cycle_state, NC_CYC_STATE_CHECKS);
      break;
    case NC_CYC_STATE_CHECKS:
      startup_checks(list);
      break;
    case NC_CYC_STATE_PROLOGUE: {
      int done = 1;
      if (nc_cyc_entries.BasisInitPrologue)
        for (NC_MOD* m = list->first_module; m; m = m->next)
          if (nc_cyc_entries.BasisInitPrologue(list, m, list->prologue_next) != 0) done = 0;
      if (done && nc_cyc_entries.BasisInitPrologue) orv_atomic_release_u8(&list->cycle_state, list->prologue_next);
      normal_operation(list);
      break;
    }
    case NC_CYC_STATE_RUN:
      normal_operation(list);
      break;
    default:
      break;
  }
}

/* Asks the safety logbook for news; a new entry hands the reading to the idle task,
 * which clears the request byte when it has read up to the newest entry. */
static void safety_logbook(MC_NC_LIST* list) {
  uint8_t* s = list->safety;
  if (!s[NC_SAFETY_AVAILABLE] || orv_atomic_acquire_u8(&list->cycle_state) != NC_CYC_STATE_RUN) return;
  user_log(list, 0x8004u);
  if (s[NC_SAFETY_REQUEST]) return;
  NC_ZRLOG_GETINFO_FN info = (NC_ZRLOG_GETINFO_FN)list->zr_funct.pZrLogGetInfo;
  uint32_t newest = 0;
  if (!info || info(NC_SAFETY_LOGBOOK, &newest) != 0) return;
  nc_put32(s, NC_SAFETY_NEWEST, newest);
  if (newest == nc_get32(s, NC_SAFETY_LAST_READ)) return;
  s[NC_SAFETY_REQUEST] = 1;
  if (nc_idle_post(list, NC_IDLE_MSG_SAFETY_LOG, 0, 0, 0) != RTK_OK) s[NC_SAFETY_REQUEST] = 0;
}

void nc_appl_task_TK_begin_funct(MC_NC_LIST* list) {
  if (!list) return;
  /* 1. the time stamp */
  if (list->nwc_ctrl[NC_NWC_CTRL_OS_TIME]) {
    USEC_FN us = (USEC_FN)list->zr_funct.pSiosGetTimeUsec;
    list->cycle_stamp_us = us ? us() : RtkReadUsecCounter();
  } else if (list->nwc_ctrl[NC_NWC_CTRL_STAMP] & 1u) {
    nw_coupling_timestamp_function(list, list->cyc_task_class, &list->cycle_stamp_us);
  }
  /* 2. */
  ++list->cycle_counter;
  memcpy(&list->sys_tick, (const uint8_t*)GetRpsAnchorAddress(0) + ZR_ANCHOR_OFS_TICK, 4);
  /* 3. the newest trace entry's time is written by every thread that traces, under the
   * trace's section */
  nc_cs_enter(list->cs_nettr);
  const uint32_t newest_us = list->trace_newest_us;
  nc_cs_leave(list->cs_nettr);
  if ((uint32_t)(trace_clock(list) - newest_us) > 0x7F000000u)
    write_global_info_net_trace(list, list->first_module, NC_TRC_KIND_GLOBAL, NC_EV_TIME_REFRESH, 0, 0, 0);
  /* 4. */
  cycle_state(list);
  /* 5. the motion library's cycle hook */
  if (list->cycle_hook) {
    user_log(list, 0x8001u);
    nc_hook_mark(list, 1);
    ((HOOK_FN)list->cycle_hook)(list->cycle_hook_arg);
    nc_hook_mark(list, 0);
  }
  /* 6. the device-controller library and the simulation object */
  if (list->hxr[0].task_class == list->cyc_task_class && list->hxr[0].cyclic_fn) {
    user_log(list, 0x8002u);
    ((PLAIN_FN)list->hxr[0].cyclic_fn)();
  }
  if (list->sim.cyclic_fn) {
    user_log(list, 0x8003u);
    ((PLAIN_FN)list->sim.cyclic_fn)();
  }
  /* 7. */
  if (list->netcyc_opts[3] == 0 && nc_cyc_entries.cam_transfer_control) nc_cyc_entries.cam_transfer_control(list);
  /* 8. the safety logbook */
  safety_logbook(list);
}

void nc_link_task_TK_begin_funct(MC_NC_LIST* list) {
  if (!list) return;
  uint32_t word;
  memcpy(&word, (const uint8_t*)list + 3602, 4);
  if (word && nc_cyc_entries.nclink_cmd_tst) nc_cyc_entries.nclink_cmd_tst(list);
}

/* ---- task bodies ---- */
void nc_appl_task_TK_begin(void* list) {
  for (;;) {
    nc_task_wait_cycle();
    nc_appl_task_TK_begin_funct((MC_NC_LIST*)list);
  }
}
void nc_appl_task_TK_begin_cyp(void* list) { nc_appl_task_TK_begin_funct((MC_NC_LIST*)list); }
void nc_link_task_TK_begin(void* list) {
  for (;;) {
    nc_task_wait_cycle();
    nc_link_task_TK_begin_funct((MC_NC_LIST*)list);
  }
}
void nc_link_task_TK_begin_cyp(void* list) { nc_link_task_TK_begin_funct((MC_NC_LIST*)list); }
