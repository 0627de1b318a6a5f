/* The automatic network initialisation of a module, one step per cycle of the cyclic task
 * while the module's request state is 0 or 1: wait for the module's commands to end, look
 * at the drive's POWERLINK state, have the idle task read the boot state (message 9),
 * choose the start step from it and from the step reached before, and hand the network
 * initialisation to the idle task (message 8). Also the cancelling of a module's commands
 * and the clearing of its axes' user status that this needs. Nothing here waits. */
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "boot/nc_supervisor.h"
#include "nc_idle.h"
#include "nc_trace.h"
#include "nc_util.h"
#include <string.h>

#define NC_EV_SUP_STEP     65463u
#define NC_EV_CMD_ORDINARY 65461u
#define NC_EV_CMD_HPRIO    65462u
#define NC_REQ_KIND_ALL    832u
#define MO_CMD_BYTE        336u
#define AX_ANSWERED        174u
#define ELE_CMD            384u
#define ELE_HP             396u

/* A command record {u8 busy, u8 flags, u16 state, u8 end marker} of an element. */
typedef struct NC_CMD_REC {
  uint8_t busy;
  uint8_t flags;
  uint16_t state;
  uint8_t end;
} NC_CMD_REC;
static NC_CMD_REC* rec_of(NC_OBJ_ELE* e, unsigned ofs) { return (NC_CMD_REC*)((uint8_t*)e + ofs); }
/* Last traced flags and state behind each record (ordinary +392/+394, high-priority
 * +404/+406). */
static uint8_t* traced_flags(NC_OBJ_ELE* e, unsigned ofs) { return (uint8_t*)e + ofs + 8; }
static uint16_t traced_state(NC_OBJ_ELE* e, unsigned ofs) {
  uint16_t v;
  memcpy(&v, (uint8_t*)e + ofs + 10, 2);
  return v;
}
static void set_traced_state(NC_OBJ_ELE* e, unsigned ofs, uint16_t v) { memcpy((uint8_t*)e + ofs + 10, &v, 2); }

void ResetCommand(NC_OBJ_ELE* e, unsigned ofs) {
  NC_CMD_REC* r = rec_of(e, ofs);
  if (!r->busy) return;
  if (r->flags) {
    r->flags = 0;
    r->end = 0;
  } else {
    r->flags = 2;
  }
}

void ResetCommandModObj(NC_OBJ_ELE* e, unsigned ofs) {
  NC_CMD_REC* r = rec_of(e, ofs);
  if (!r->busy) return;
  if (r->flags) r->flags |= 4u;
  else r->flags = 2;
}

void ResetCommandNcMod(MC_NC_LIST* list, NC_MOD* mod) {
  nc_cs_enter(list->cs_glvar);
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    if (!e) continue;
    if (k < 6) {
      if (!e->cmd_enabled) continue;
      ResetCommand(e, ELE_CMD);
      ResetCommand(e, ELE_HP);
    } else {
      if (e->data) ((uint8_t*)e->data)[MO_CMD_BYTE] &= 0x03u;
      ResetCommandModObj(e, ELE_CMD);
      ResetCommandModObj(e, ELE_HP);
    }
  }
  nc_cs_leave(list->cs_glvar);
}

unsigned TestCommand(NC_OBJ_ELE* e, unsigned ofs) {
  NC_CMD_REC* r = rec_of(e, ofs);
  if (r->flags == 2) return 1;
  if (r->flags == 3) {
    memset(r, 0, sizeof *r);
    return 0;
  }
  return 0;
}

unsigned TestCommandModObj(NC_OBJ_ELE* e, unsigned ofs) {
  NC_CMD_REC* r = rec_of(e, ofs);
  if (r->flags == 3) {
    memset(r, 0, sizeof *r);
    return 0;
  }
  return r->flags != 0;
}

static void trace_change(NC_MOD* mod, NC_OBJ_ELE* e, unsigned ofs, uint16_t event) {
  NC_CMD_REC* r = rec_of(e, ofs);
  if (!r->busy || (*traced_flags(e, ofs) == r->flags && traced_state(e, ofs) == r->state)) return;
  *traced_flags(e, ofs) = r->flags;
  set_traced_state(e, ofs, r->state);
  const uint32_t v = r->flags + 1000u * r->state;
  write_info_net_trace_pardat4B(mod, NC_TRC_KIND_OBJECT, e->obj_type, e->index, event, &v);
}

unsigned TestCommandNcMod(MC_NC_LIST* list, NC_MOD* mod) {
  unsigned busy = 0;
  nc_cs_enter(list->cs_glvar);
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    if (!e) continue;
    trace_change(mod, e, ELE_CMD, NC_EV_CMD_ORDINARY);
    trace_change(mod, e, ELE_HP, NC_EV_CMD_HPRIO);
    unsigned (*test)(NC_OBJ_ELE*, unsigned) = k < 6 ? TestCommand : TestCommandModObj;
    if (test(e, ELE_CMD)) busy = 1;
    if (test(e, ELE_HP)) busy = 1;
  }
  nc_cs_leave(list->cs_glvar);
  return busy;
}

void DeleteInitStatusAxObj(NC_OBJ_ELE* e) {
  static const uint16_t ofs[] = {148, 324, 356, 372, 440, 652, 688, 744};
  uint8_t* d = (uint8_t*)e->data;
  if (!d) return;
  for (unsigned i = 0; i < sizeof ofs / sizeof ofs[0]; ++i) d[ofs[i]] = 0;
  e->init_groups &= (uint16_t)~0x7Fu;
}

void DeleteInitStatusModObj(NC_OBJ_ELE* e) { (void)e; }

void NetworkInit_ResetUserStatusNcMod(NC_MOD* mod) {
  for (unsigned k = 0; k < 6; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    if (!e) continue;
    DeleteInitStatusAxObj(e);
    if (k >= 3 && e->data) ((uint8_t*)e->data)[94] = ((uint8_t*)e->data)[442] = 0;
  }
}

/* ---- the step machine ---- */

static void wait_set(NC_MOD* mod) { mod->wait_cycles = 5u * mod->cycles_100ms; }
static int waiting(NC_MOD* mod) {
  if (mod->wait_cycles == 0) return 0;
  --mod->wait_cycles;
  return 1;
}
static void go(NC_MOD* mod, uint16_t step, uint32_t start) {
  mod->auto_init_step = step;
  mod->idle_msg.arg2 = start;
}

static uint32_t start_of(NC_MOD* mod) {
  if (mod->boot_state == NC_BOOT_SYSTEM) {
    if (mod->netinit_step == NC_NI_STEP_DONE) return NC_NI_STEP_REINIT;
    return mod->netinit_step >= 500 && mod->netinit_step < 800 ? 500u : 100u;
  }
  if (mod->boot_state == NC_BOOT_LOADER) {
    mod->netinit_step = 100;
    return 200;
  }
  mod->netinit_step = 0;
  return 0;
}

void TcNetInitFunction(MC_NC_LIST* list, NC_MOD* mod) {
  const uint16_t step = mod->auto_init_step;
  const int diff = (int)step - (int)mod->last_traced_step;
  if (diff > 10 || diff < -10) {
    mod->last_traced_step = step;
    write_info_net_trace(mod, 0, 0, NC_EV_SUP_STEP, step, 0, 0);
  }
  if (mod->init_request == 1) {
    mod->auto_init_step = 0;
    ResetCommandNcMod(list, mod);
    set_net_phase(mod, 1);
    mod->init_request = 2;
  }
  const int request = mod->init_request != 0;
  switch (mod->auto_init_step) {
    case 0:
      if (mod->net_phase_above0)
        for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) mod->channel[c].pending = mod->channel[c].pending_hp = 0;
      if (TestCommandNcMod(list, mod)) return;
      if (!request) {
        wait_set(mod);
        go(mod, 100, 0);
      } else if (mod->request_kind == NC_REQ_KIND_ALL) {
        go(mod, 300, 0);
      } else if (mod->cyclic_active) {
        go(mod, 300, NC_NI_STEP_DONE);
      } else {
        mod->wait_cycles = 0;
        go(mod, 100, 0);
      }
      return;
    case 100: {
      if (waiting(mod)) return;
      const uint16_t s = get_plState_and_write_change_into_net_trace(mod);
      if (nc_boot_pl_acyclic(s)) {
        if (nc_idle_post(list, NC_IDLE_MSG_READ_BOOT, (uint32_t)(uintptr_t)mod, 0, 0) != RTK_OK) return;
        mod->idle_handshake = 1;
        mod->auto_init_step = 110;
      } else if (request) {
        mod->boot_state = 0;
        go(mod, 300, 0);
      }
      return;
    }
    case 110:
      if (mod->idle_handshake != 2) return;
      if (mod->boot_state != 0) {
        if (!sem_taken(&mod->netinit_running, list->cs_cmd)) {
          mod->drive_answered = 1;
          if (mod->drive_channels == 0)
            for (unsigned k = 0; k < 3; ++k) {
              NC_OBJ_ELE* e = nc_boot_ele(mod, k);
              if (e && e->data) ((uint8_t*)e->data)[AX_ANSWERED] = 1;
            }
        }
        list->auto_init_boot_seen = 1;
        mod->auto_init_step = 200;
      } else {
        wait_set(mod);
        if (request) go(mod, 300, 0);
        else mod->auto_init_step = 100;
      }
      return;
    case 200: {
      const uint32_t start = start_of(mod);
      const uint16_t next = (mod->auto_init_off && !request && start != NC_NI_STEP_REINIT) ? 400u : 300u;
      go(mod, next, start);
      return;
    }
    case 300: {
      if (sem_taken(&mod->netinit_running, list->cs_cmd) && !request) return;
      const uint32_t start = mod->idle_msg.arg2;
      if (nc_idle_post(list, NC_IDLE_MSG_NET_INIT, (uint32_t)(uintptr_t)mod, start, 0) != RTK_OK) return;
      mod->idle_handshake = 1;
      if (start != NC_NI_STEP_DONE && start != NC_NI_STEP_REINIT) NetworkInit_ResetUserStatusNcMod(mod);
      set_net_phase(mod, 1);
      mod->auto_init_step = 310;
      return;
    }
    case 310:
      if (mod->idle_handshake != 0) return;
      sem_free(&mod->netinit_running, list->cs_cmd);
      wait_set(mod);
      mod->auto_init_step = 0;
      return;
    case 400:
      if (nc_boot_pl_acyclic(get_plState_and_write_change_into_net_trace(mod))) return;
      mod->drive_answered = 0;
      mod->auto_init_step = 100;
      return;
    case 1000:
      ResetCommandNcMod(list, mod);
      set_net_phase(mod, 1);
      mod->auto_init_step = 1100;
      return;
    case 1100:
      if (!TestCommandNcMod(list, mod)) mod->auto_init_step = 1200;
      return;
    default:
      return;
  }
}

void TK_begin_net_init(MC_NC_LIST* list, NC_MOD* mod) {
  if (!list || !mod || mod->err_number != 0) return;
  TcNetInitFunction(list, mod);
}

/* ---- the idle task's side ---- */

void nc_idle_net_init(MC_NC_LIST* list, NC_MOD* mod, uint32_t start_step) {
  ErrorRecord err = mod->empty_err;
  if (NetworkInit(list, mod, &err, start_step) != 0) {
    if (err.Number != 0) write_err_rec_all(mod, &err, 0, 1);
    set_net_phase(mod, 0);
  }
  mod->idle_handshake = 0;
}

void nc_idle_read_boot_state(MC_NC_LIST* list, NC_MOD* mod) {
  (void)list;
  ErrorRecord err = mod->empty_err;
  uint8_t v[2] = {0};
  mod->boot_state = 0;
  if (nc_boot_read_boot_state(mod, &err, v) == 0) mod->boot_state = (uint16_t)(v[0] | v[1] << 8);
  mod->idle_handshake = 2;
}
