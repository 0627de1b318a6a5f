/* Waiting for a drive after the start of its operating system: cyclic communication
 * (POWERLINK state 5), parameter enable (bits 4 and 5 of ParID 178) and synchronisation
 * with the network master (status bit 20 in the cyclic frames); then the module's cyclic
 * operation and the manager's default values. A wait that runs out only enters an
 * information and lets the initialisation go on. */
#include "orv10/orv_atomic.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "nc_cycle_state.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "nc_trace.h"
#include "nc_util.h"
#include <string.h>

/* Takes drives from a started operating system to cyclic operation by polling against tick limits.
   The two WaitForState functions run a test per module until it returns 0 and stamp the start tick
   from which WaitPlkCycCommEnable measures its limit. The parameter and synchronisation waits take
   their start tick as an argument, so that one limit can cover a whole list. The last two
   functions set up the cyclic operation and the default values, among them the previous status
   word by which WaitDriveSynchron detects a change. */
#define NC_CYC_ENABLE_TICKS  4500u
#define NC_PAR_ENABLE_TICKS  15000u
#define NC_SYNC_TICKS        999u
#define NC_STATUS_NOT_ENABLED 0x30u
#define NC_STATUS_SYNCHRON   0x100000u

/* The unsigned difference stays right when the tick counter wraps: since 0xFFFFFF00 and now 0x100
   give 0x200, which is 512 ticks. */
static int passed(uint32_t since, uint32_t ticks) { return (uint32_t)(nc_boot_now() - since) >= ticks; }

void WaitForState_NcMod(NC_MOD* mod, NC_WAIT_TEST_FN test, int delay) {
  if (delay) nc_wait_ticks(500);
  NC_BOOT_MOD* b = nc_boot(mod);
  b->wait_in_progress = 1;
  b->last_pl_state = 0xFFFFu;
  /* Stamped after the delay, so its 500 ticks do not count against the test's limit. The loop
     below has no limit of its own: it ends only when the test returns 0. */
  b->wait_start_tick = nc_boot_now();
  while (test(mod) != 0) nc_wait_ticks(2);
  b->wait_in_progress = 0;
}

void WaitForState_AllNcMod(MC_NC_LIST* list, NC_WAIT_TEST_FN test, int delay) {
  if (delay) nc_wait_ticks(500);
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    NC_BOOT_MOD* b = nc_boot(m);
    /* Excluded modules start as finished, so the loop below never tests them. */
    b->wait_in_progress = !nc_boot_excluded(m);
    b->last_pl_state = 0xFFFFu;
    b->wait_start_tick = nc_boot_now();
  }
  for (;;) {
    int waiting = 0;
    for (NC_MOD* m = list->first_module; m; m = m->next) {
      NC_BOOT_MOD* b = nc_boot(m);
      /* A finished module is not tested again, so a test that ran out enters its information once
         and not on every further pass. */
      if (!b->wait_in_progress) continue;
      if (test(m) != 0) waiting = 1;
      else b->wait_in_progress = 0;
    }
    if (!waiting) break;
    nc_wait_ticks(2);
  }
}

unsigned WaitPlkCycCommEnable(NC_MOD* mod) {
  if (nc_boot_is_virtual(mod) || nc_boot_pl_state(mod) == 5) return 0;
  if (!passed(nc_boot(mod)->wait_start_tick, NC_CYC_ENABLE_TICKS)) return 1;
  /* Running out returns 0 just as state 5 does; only the information tells the two apart. */
  nc_boot_info(mod, NC_INF_CYC_ENABLE, 45);
  return 0;
}

unsigned WaitNcSysParEnable(NC_MOD* mod, ErrorRecord* err, uint32_t start_tick) {
  if (nc_boot_is_virtual(mod)) return 0;
  NC_BOOT_MOD* b = nc_boot(mod);
  for (;;) {
    uint32_t s = 0;
    if (nc_boot_read(mod, err, NC_PAR_GENERAL_STATUS, 4, 3, 1, &s, 4) != 0) return 1;
    /* Only a changed status is traced; otherwise the poll every 20 ticks would fill the trace with
       equal values. */
    if (s != b->last_status) {
      b->last_status = s;
      nc_boot_trace(mod, NC_PAR_GENERAL_STATUS, &s, 4);
    }
    if ((s & NC_STATUS_NOT_ENABLED) == 0) return 0;
    /* Checked after the read, so even a module whose start tick is long past gets one read. The
       information carries the bits still set: status 0x11 gives 0x10. */
    if (passed(start_tick, NC_PAR_ENABLE_TICKS)) {
      nc_boot_info(mod, NC_INF_PAR_ENABLE, s & NC_STATUS_NOT_ENABLED);
      return 0;
    }
    nc_wait_ticks(20);
  }
}

void WaitNcSysParEnableAllNcMod(MC_NC_LIST* list) {
  /* The modules are waited for one after another but share this start, so a slow one uses up the
     time of those behind it and the limits do not add up. */
  const uint32_t start = nc_boot_now();
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (nc_boot_excluded(m)) continue;
    nc_boot(m)->last_status = 0xFFFFFFFFu;
    WaitNcSysParEnable(m, &m->netinit_err, start);
  }
}

unsigned WaitDriveSynchron(NC_MOD* mod, uint32_t start_tick) {
  if (nc_boot_is_virtual(mod)) return 0;
  NC_CYC_STATUS_REC* sr = &mod->status_rec[0];
  /* One less than the counter makes the first pass evaluate the status already received instead of
     waiting for another frame. */
  uint32_t frames = mod->frame_counter - 1u;
  for (;;) {
    if (mod->frame_counter != frames) {
      frames = mod->frame_counter;
      const uint32_t s = mod->cyc_par[0].drive_status;
      if (s != sr->prev_status) {
        sr->prev_status = s;
        /* The previous status is updated in any case, but the trace entry is written only while
           the manager's cycle is not yet running. */
        if (mod->list && orv_atomic_acquire_u8(&mod->list->cycle_state) != NC_CYC_STATE_RUN) {
          const NC_OBJ_ELE* me = nc_boot_ele(mod, 6);
          write_info_net_trace_pardat4B(mod, NC_TRC_KIND_OBJECT, me ? me->obj_type : 0, 0, NC_EV_STATUS_WORD, &s);
        }
      }
      if (s & NC_STATUS_SYNCHRON) return 0;
    }
    if (passed(start_tick, NC_SYNC_TICKS)) {
      nc_boot_info(mod, NC_INF_NOT_SYNCHRON, 10);
      return 0;
    }
    nc_wait_ticks(2);
  }
}

void WaitDriveSynchronAllNcMod(MC_NC_LIST* list) {
  const uint32_t start = nc_boot_now();
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (!nc_boot_excluded(m)) WaitDriveSynchron(m, start);
}

unsigned NetworkInit_InitCyclicPlkOperation(NC_MOD* mod, ErrorRecord* err) {
  NC_BOOT_MOD* b = nc_boot(mod);
  if (nc_boot_is_plk(mod)) {
    /* An entry set in nc_boot_entries takes the place of the built-in function and must keep its
       contract: nonzero means failure. */
    if ((nc_boot_entries.net_CECreate_NcMod ? nc_boot_entries.net_CECreate_NcMod : nc_net_InitCyclic_NcMod)(mod, err) != 0)
      return 1;
    b->net_cycle_us = nc_boot_if_cycle_us(mod);
    uint32_t flags = 0;
    const NC_PLK_FUNCT* f = (const NC_PLK_FUNCT*)mod->if_functions;
    /* The node ident is usable only once the idents are read. Without it, or when the call fails,
       the module counts as not multiplexed and gets prescale 1. */
    const int mux = f && f->plAction && b->idents_read &&
                    f->plAction(b->node_ident, 12u /* station flags */, &flags, 4) == 0 && (flags & 0x20u);
    b->multiplex = (uint8_t)(mux ? nc_boot_mux_prescale(mod) : 1u);
    if (mod->net_phase_above0 >= 50) nc_boot_trace(mod, NC_EV_MULTIPLEX, &b->multiplex, 1);
    return 0;
  }
  b->multiplex = 1;
  b->net_cycle_us = mod->cycle_us;
  b->cyc_other_class = 0;
  return 0;
}

void NetworkInit_InitNcManDefaultValues(NC_MOD* mod) {
  mod->missed_cycles = 0;
  for (unsigned k = 0; k < 6; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    uint8_t* s = e ? (uint8_t*)e->axis_state : NULL;
    if (!s) continue;
    const uint16_t full = 10000, zero = 0;
    memcpy(s + 28, &full, 2);
    memcpy(s + 30, &full, 2);
    memcpy(s + 24, &zero, 2);
    memcpy(s + 26, &zero, 2);
    if (k < 3) s[35] = 1;
  }
  /* All ones as the previous status makes the first status word received count as a change. */
  for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) mod->status_rec[c].prev_status = 0xFFFFFFFFu;
}
