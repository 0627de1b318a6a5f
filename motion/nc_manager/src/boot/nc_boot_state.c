/* The boot state of a drive: its read as a step machine that the callers poll (one module
 * or all of them in passes), and its change by the software reset into the boot loader
 * (ParID 1050) or the start of the operating system (ParID 1051 {24, 0}). Stands over the
 * boot's helpers, the network phase and the identification's cycle-time check. */
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "nc_util.h"
#include "net/nc_net.h"
#include <string.h>

/* Reads and changes a drive's boot state. ReadBootStateNcMod is the step machine; its callers set
   rbs_start_tick and rbs_step = 0 first, then poll it with waits in between until it returns 1,
   and find success or failure in the error record. ChangeBootState sends a change to one module
   and confirms it by such a read. ChangeBootStateAllNcMod only sends the changes and marks the
   modules in change_requested, by which the read of all modules can choose; TestBootStateAllNcMod
   compares the states reached. */
static void set_err(ErrorRecord* err, uint16_t par_id, uint16_t number, uint32_t info) {
  err->ParID = par_id;
  err->Number = number;
  err->Info = info;
}

/* The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
   gives 32 ticks. */
static int passed(uint32_t since, uint32_t ticks) { return (uint32_t)(nc_boot_now() - since) >= ticks; }

/* ---- reading the boot state ---- */

/* A request that could not be sent or was not answered: while the time-out has not
 * passed, the error is dropped and the read tried again after a wait (1); else the read
 * ends with the error (0). */
static int retry_later(NC_MOD* mod, ErrorRecord* err, uint32_t timeout) {
  NC_BOOT_MOD* b = nc_boot(mod);
  /* The time-out runs from rbs_start_tick and not from the latest attempt, so repeated tries
     cannot extend it. */
  if (passed(b->rbs_start_tick, timeout)) {
    b->rbs_step = 10;
    return 0;
  }
  *err = mod->empty_err;
  b->rbs_retry_tick = nc_boot_now();
  b->rbs_step = 6;
  return 1;
}

/* Returns 0 while busy and 1 when finished. Step 1 waits until the node allows acyclic access, 4
   sends the request, 5 awaits the answer, 6 pauses before a retry, 9 stores the state and 10 is
   the end. A break goes straight on to the next step; only a return 0 gives the processor back to
   the caller. */
unsigned ReadBootStateNcMod(NC_MOD* mod, ErrorRecord* err, uint32_t timeout, unsigned mode) {
  NC_BOOT_MOD* b = nc_boot(mod);
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  for (;;) {
    switch (b->rbs_step) {
      case 0:
        /* Mode 1 reads only modules whose change was requested, mode 2 only the others, mode 0
           all. A module left out ends at once and keeps its boot state. */
        if ((mode == 1 && !b->change_requested) || (mode == 2 && b->change_requested)) {
          b->rbs_step = 10;
          break;
        }
        b->last_pl_state = 0xFFFFu;
        mod->boot_state = 0;
        mod->netinit_step = 0;
        b->rbs_step = 1;
        break;
      case 1: {
        if (nc_boot_is_virtual(mod)) { b->rbs_step = 4; break; }
        const uint16_t s = nc_boot_pl_state(mod);
        b->last_pl_state = s;
        if (nc_boot_pl_acyclic(s)) { b->rbs_step = 4; break; }
        if (s == 0 && mod->list && mod->list->plGetNodeInfo) {
          set_err(err, 0, NC_ERR_NO_PLK_NODE, 0);
          b->rbs_step = 10;
          break;
        }
        /* States 2 and 3 restart the time-out, so it counts from the last time the node was seen
           in one of them. */
        if (s == 2 || s == 3) b->rbs_start_tick = nc_boot_now();
        if (!passed(b->rbs_start_tick, timeout)) return 0;
        /* The information is the time-out divided by 100: 5000 ticks give 50. */
        set_err(err, 0, NC_ERR_ACYC_ENABLE, timeout * 10u / 1000u);
        b->rbs_step = 10;
        break;
      }
      case 4: {
        uint32_t v = 0;
        /* The value is traced only when it differs from the last one seen, so retries do not fill
           the trace. */
        if (nc_boot_is_plk(mod) && nc_boot_info13(mod, &v) && v != b->last_info13) {
          b->last_info13 = v;
          nc_boot_trace(mod, NC_EV_INFO13, &v, 4);
        }
        int sent = 0;
        /* The channel is reset and a stale answer dropped before the request goes out, so that an
           old response cannot be taken for this one. If sending fails the flag is given back at
           once; a request on its way keeps it. */
        if (sem_alloc(&a->flag, mod->list ? mod->list->cs_cmd : 0)) {
          a->sequence = 0;
          a->resp_par_id = 0;
          a->max_resp_len = 10;
          nc_net_AcycRead(mod, 0);  /* drops a stale answer */
          a->outstanding = 0;
          sent = acyc_requ(mod, err, NC_PAR_BOOT_STATE, 0, 0, a->handle, 0, 0) == 0;
          if (!sent) a->flag = 0;
        }
        if (sent) { b->rbs_step = 5; return 0; }
        if (retry_later(mod, err, timeout)) return 0;
        break;
      }
      case 5: {
        if (acyc_resp(mod, err, NC_PAR_BOOT_STATE, 0, 2, 0) != 0) return 0;
        if (err->Number != 0) {
          if (retry_later(mod, err, timeout)) return 0;
          break;
        }
        /* The answer counts only if the node still allows acyclic access; otherwise the machine
           waits for that again and repeats the read. */
        b->rbs_step = (nc_boot_is_virtual(mod) || nc_boot_pl_acyclic(nc_boot_pl_state(mod))) ? 9 : 1;
        break;
      }
      case 6:
        /* A change of the node's state ends the pause early; without one it lasts 300 ticks. */
        if (nc_boot_is_plk(mod) && nc_boot_pl_state(mod) != b->last_pl_state) { b->rbs_step = 1; break; }
        if (!passed(b->rbs_retry_tick, 300)) return 0;
        b->rbs_step = 1;
        break;
      case 9: {
        uint16_t v = 0;
        memcpy(&v, a->resp + 4, 2);
        mod->boot_state = v;
        b->rbs_step = 10;
        break;
      }
      default:
        return 1;
    }
  }
}

unsigned ReadBootState_WithLoop(NC_MOD* mod, ErrorRecord* err, uint32_t timeout) {
  /* An error already present in err or in the module ends the call with 1 before anything is read. */
  if (err->Number != 0 || mod->err_number != 0) return 1;
  NC_BOOT_MOD* b = nc_boot(mod);
  b->rbs_start_tick = nc_boot_now();
  b->rbs_step = 0;
  while (ReadBootStateNcMod(mod, err, timeout, 0) == 0) nc_wait_ticks(5);
  return err->Number != 0;
}

unsigned ReadBootStateStepFunction(NC_MOD* mod, ErrorRecord* err) {
  if (nc_boot_is_plk(mod) && !nc_boot_node_known(mod)) {
    set_err(err, 0, NC_ERR_NO_PLK_NODE, 0);
    return 1;
  }
  return ReadBootState_WithLoop(mod, err, NC_BOOT_TIMEOUT);
}

void ReadBootStateAllNcMod(MC_NC_LIST* list, uint32_t timeout, unsigned mode) {
  nc_wait_ticks(20);
  NC_BOOT_LIST* lb = nc_boot_list(list);
  lb->drive_answered = 0;
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    NC_BOOT_MOD* b = nc_boot(m);
    /* Step 10 keeps the polling loop below from touching an excluded module. */
    if (nc_boot_excluded(m)) { b->rbs_step = 10; continue; }
    b->rbs_start_tick = nc_boot_now();
    b->rbs_step = 0;
  }
  for (;;) {
    int all = 1;
    for (NC_MOD* m = list->first_module; m; m = m->next) {
      NC_BOOT_MOD* b = nc_boot(m);
      if (b->rbs_step == 10) continue;
      if (m->basis_init_off) { b->rbs_step = 10; continue; }
      /* A module that returns 1 stands at step 10 and is skipped from then on, so its outcome is
         noted once. A single module that ends without an error is enough to set the list's
         drive_answered. */
      if (ReadBootStateNcMod(m, &m->netinit_err, timeout, mode) == 0) { all = 0; continue; }
      if (m->netinit_err.Number != 0) b->read_failed = 1;
      else lb->drive_answered = 1;
    }
    if (all) break;
    nc_wait_ticks(20);
  }
}

static uint16_t wrong_state_error(uint16_t target) {
  return target == NC_BOOT_LOADER ? NC_ERR_BOOT_AFTER_RESET : NC_ERR_BOOT_AFTER_START;
}

void TestBootStateAllNcMod(MC_NC_LIST* list, uint16_t boot_state) {
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (nc_boot_excluded(m)) continue;
    if (m->boot_state == boot_state) nc_boot(m)->boot_at_step = m->boot_state;
    else set_err(&m->netinit_err, 0, wrong_state_error(boot_state), m->boot_state);
  }
}

/* ---- changing the boot state ---- */

/* Sends the change without repetition: 0 sent, 1 failed (the record tells why). */
static unsigned send_change(NC_MOD* mod, ErrorRecord* err, uint16_t target) {
  if (target == NC_BOOT_LOADER) return nc_boot_write(mod, err, NC_PAR_SW_RESET, NULL, 0, 0);
  const uint8_t start[2] = {24, 0};
  return nc_boot_write(mod, err, NC_PAR_CHANGE_BOOT, start, 2, 0);
}

static uint8_t change_phase(uint16_t target) { return target == NC_BOOT_LOADER ? 20u : 50u; }

unsigned ChangeBootState(NC_MOD* mod, ErrorRecord* err, uint16_t target, int only_armed, int skip_if_reached) {
  if (skip_if_reached && mod->boot_state == target) return 0;
  if (only_armed && !nc_boot(mod)->sysmod_assigned) return 0;
  /* The cycle-time mode is written before the operating system is started; if that fails, no start
     is sent. */
  if (target == NC_BOOT_SYSTEM && !drive_cycle_time_mode_ok(mod, err)) return 1;
  if (send_change(mod, err, target) != 0) {
    /* With a protocol version above 1 a failed send is not final: its error is dropped and the
       boot state read below decides. Up to version 1 it ends the change. */
    if (nc_boot_protocol_version(mod) <= 1) return 1;
    *err = mod->empty_err;
  }
  if (!only_armed) set_net_phase(mod, change_phase(target));
  if (ReadBootState_WithLoop(mod, err, NC_BOOT_TIMEOUT) != 0) return 1;
  if (mod->boot_state == target) {
    if (target == NC_BOOT_SYSTEM) mod->restart_ack = 1;
    return 0;
  }
  set_err(err, 0, wrong_state_error(target), mod->boot_state);
  return 1;
}

/* Steps 3 to 6 of a module's change in the all-modules form. */
static void change_one(MC_NC_LIST* list, NC_MOD* mod, uint16_t target, int only_armed, int skip_if_reached) {
  for (;;) {
    mod->boot_state = 0;
    ErrorRecord e = mod->empty_err;
    /* A change that was sent leaves the loop at once with boot_state 0. The rest of the loop
       handles a failed send: it waits until the drive's boot state can be read and then decides
       whether to send again. */
    if (send_change(mod, &e, target) == 0) break;
    const uint32_t note = nc_boot_now();
    nc_wait_ticks(5);
    int over = 0, have = 0;
    for (;;) {
      /* The time is tested before the read and acted on after it, so one last read is still tried
         once the time-out has passed. */
      over = passed(note, NC_BOOT_TIMEOUT);
      if (nc_boot_pl_acyclic(nc_boot_pl_state(mod))) {
        uint8_t v[2] = {0};
        ErrorRecord r = mod->empty_err;
        if (nc_boot_read(mod, &r, NC_PAR_BOOT_STATE, 2, 0, 1, v, 2) == 0) {
          have = 1;
          mod->boot_state = (uint16_t)(v[0] | v[1] << 8);
          break;
        }
      }
      nc_wait_ticks(5);
      if (over) break;
    }
    if (!have) break;
    nc_boot_trace(mod, NC_PAR_BOOT_STATE, &mod->boot_state, 2);
    if (over || (skip_if_reached && mod->boot_state == target)) break;
    /* For armed modules without the skip, sending is repeated only while the burn status is 16;
       any other value or a failed read ends the change here. */
    if (only_armed && !skip_if_reached) {
      uint8_t burn[2] = {0};
      ErrorRecord r = mod->empty_err;
      if (nc_boot_read(mod, &r, NC_PAR_BURN_STATUS, 2, 3, 0, burn, 2) != 0 || burn[0] != 16) {
        mod->netinit_err = mod->empty_err;
        if (target == NC_BOOT_SYSTEM) mod->restart_ack = 1;
        return;
      }
    }
    if (nc_boot_protocol_version(mod) == 1 && !only_armed && list->netinit[3])
      nc_boot_info(mod, target == NC_BOOT_LOADER ? NC_INF_DELAY_RESET : NC_INF_DELAY_START, 0);
  }
  /* Send errors are dropped and the target state is not checked here; that comparison is made by
     TestBootStateAllNcMod. */
  mod->netinit_err = mod->empty_err;
  if (!only_armed) set_net_phase(mod, change_phase(target));
  if (target == NC_BOOT_SYSTEM) mod->restart_ack = 1;
}

void ChangeBootStateAllNcMod(MC_NC_LIST* list, uint16_t target, int only_armed, int skip_if_reached) {
  NC_BOOT_LIST* lb = nc_boot_list(list);
  lb->boot_changed = 0;
  unsigned count = 0;
  for (NC_MOD* m = list->first_module; m; m = m->next) ++count;
  /* The list is linked forwards only in this walk, so each round counts from the first module to
     reach the last one not yet served: three modules are taken in the order 3, 2, 1. */
  while (count-- > 0) {
    NC_MOD* m = list->first_module;
    for (unsigned i = 0; i < count; ++i) m = m->next;
    NC_BOOT_MOD* b = nc_boot(m);
    b->change_requested = 0;
    if (nc_boot_excluded(m) || (skip_if_reached && m->boot_state == target) || (only_armed && !b->sysmod_assigned))
      continue;
    /* Marked before the cycle-time check, so a module that fails the check still counts as
       requested for the read modes 1 and 2; its error stays in netinit_err. */
    b->change_requested = 1;
    lb->boot_changed = 1;
    if (target == NC_BOOT_SYSTEM && !drive_cycle_time_mode_ok(m, &m->netinit_err)) continue;
    nc_wait_ticks(1);
    change_one(list, m, target, only_armed, skip_if_reached);
  }
}
