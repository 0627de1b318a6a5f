/* The network phase of one NC module: `set_net_phase` keeps the module's phase, its
 * command locks and the network bytes of its axis structures in one place. Every part of
 * the boot that moves a drive on sets the phase through it; it stands right above the
 * boot's helpers. */
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "net/nc_net.h"
#include "nc_util.h"
#include <string.h>

/* Moves a module and its objects to a network phase. set_net_phase is the entry: it marks the
   objects ready or not, sets the module's state and command locks for phases 0, 1 and 90, and
   calls mirror last, since that copies the step, answer and restart values just set into the axis
   data. Phase 1 holds netinit_running; phases 0 and 90 free it. */
#define AX_NET_INIT     172u
#define AX_NET_PHASE    173u
#define AX_ANSWERED     174u
#define AX_RESTART      175u
#define AX_SWITCHES     176u
#define AX_STEP         178u
#define MO_NET_INIT     92u
#define MO_NET_PHASE    93u
static void lock_commands(NC_OBJ_ELE* e) {
  e->cmd_enabled = 0;
  e->enable_bits |= NC_ENABLE_LINK_HELD;
  e->cmd_busy |= 1u;
  e->hp_busy |= 1u;
}

static void enable_commands(NC_OBJ_ELE* e, uint8_t set, uint8_t clear) {
  e->cmd_enabled = 1;
  /* The bits in set are added before those in clear are removed, so a bit named in both ends up
     cleared. */
  e->enable_bits = (uint8_t)((e->enable_bits | set) & ~clear);
  e->cmd_busy &= (uint8_t)~1u;
  e->hp_busy &= (uint8_t)~1u;
}

static void mirror(NC_MOD* mod, uint8_t phase) {
  for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) {
    const int present = mod->channel[c].present != 0;
    /* A channel owns every third element: channel 1 has 1, 4 and so on. Elements from 6 on use the
       MO_ offsets, the lower ones the AX_ offsets. */
    for (unsigned k = c; k < NC_ELE_PER_MODULE; k += 3) {
      NC_OBJ_ELE* e = nc_boot_ele(mod, k);
      uint8_t* d = e ? (uint8_t*)e->data : NULL;
      if (!d) continue;
      if (k >= 6) {
        if (!present) d[MO_NET_INIT] = d[MO_NET_PHASE] = 0;
        else if (phase != 90) { d[MO_NET_PHASE] = phase; d[MO_NET_INIT] = 0; }
        continue;
      }
      if (!present) {
        /* The first three elements have four bytes to clear, offsets 172 to 175; elements 3 to 5
           only the first two, plus the restart byte below. */
        memset(d + AX_NET_INIT, 0, k < 3 ? 4u : 2u);
        d[AX_RESTART] = 0;
        continue;
      }
      /* Taken before the byte is cleared below, because it decides which step value is shown at
         the end. */
      const int was_init = d[AX_NET_INIT] == 1;
      if (phase != 90) {
        d[AX_NET_PHASE] = phase;
        d[AX_NET_INIT] = 0;
        if (k < 3) d[AX_ANSWERED] = mod->drive_answered;
      }
      d[AX_RESTART] = mod->restart_ack;
      if (k >= 3) continue;
      if (phase != 0) memcpy(d + AX_SWITCHES, &mod->netinit_bits, 2);
      const uint16_t step = was_init ? nc_boot(mod)->cyc_other_class : mod->netinit_step;
      memcpy(d + AX_STEP, &step, 2);
    }
  }
}

void set_net_phase(NC_MOD* mod, uint8_t phase) {
  nc_boot_trace(mod, NC_EV_NET_PHASE, &phase, 1);
  uint8_t* initialised = nc_mod_initialised(mod);
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {  /* the objects communicate only in phase 90 */
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    if (e) e->ready = (uint8_t)(phase == 90 && mod->channel[e->index % NC_AXIS_CHANNELS].present);
  }
  if (phase == 90) {
    *initialised = 1;
    mod->net_phase = 90;
    for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
      NC_OBJ_ELE* e = nc_boot_ele(mod, k);
      if (e && mod->channel[e->index % NC_AXIS_CHANNELS].present)
        enable_commands(e, 0, NC_ENABLE_LINK_HELD | NC_ENABLE_LINK);
    }
    mod->netinit_step = NC_NI_STEP_DONE;
    sem_free(&mod->netinit_running, mod->list ? mod->list->cs_cmd : 0);
    mod->auto_init_step = 0;
    mod->idle_handshake = 0;
    /* Five times the cycles of 100 ms, so 250 cycles per 100 ms give a wait of 1250. */
    mod->wait_cycles = 5u * mod->cycles_100ms;
    mod->drive_answered = 1;
    mod->init_request = 0;
  } else if (phase == 0 || phase == 1) {
    *initialised = 0;
    mod->net_phase = phase;
    if (phase == 1) {
      for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) {
        NC_CHANNEL_CMD* ch = &mod->channel[c];
        ch->running = ch->step_taken = 0;
        ch->pending = ch->pending_hp = 0;
        /* The cyclic parameter request goes back to NC_PAR_BOOT_STATE with no response awaited, so
           nothing of an earlier exchange is carried into the new initialisation. */
        NC_CYC_PAR_REQ* r = nc_cyc_par(mod, c);
        r->waiting = 0;
        const uint16_t boot = NC_PAR_BOOT_STATE;
        memcpy(r->req, &boot, 2);
        r->req[10] = r->req[11] = 0;
        memset(mod->status_rec[c].trace, 0, 7);
      }
      mod->drive_answered = 0;
      sem_hold(&mod->netinit_running, mod->list ? mod->list->cs_cmd : 0);
      for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k)
        if (nc_boot_ele(mod, k)) lock_commands(nc_boot_ele(mod, k));
    } else {
      nc_boot(mod)->sup_step_seen = 0xFFFFu;
      nc_boot(mod)->last_pl_state = 0xFFFFu;
      for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
        NC_OBJ_ELE* e = nc_boot_ele(mod, k);
        if (!e) continue;
        /* In phase 0 an object with busy bit 0 set has its commands enabled with both link bits
           set; the others are locked. */
        if (e->busy & 1u) enable_commands(e, NC_ENABLE_LINK | NC_ENABLE_LINK_HELD, 0);
        else lock_commands(e);
      }
      sem_free(&mod->netinit_running, mod->list ? mod->list->cs_cmd : 0);
      mod->drive_answered = 0;
      mod->init_request = 0;
    }
  } else {
    *initialised = 0;
  }
  mod->cyclic_active = phase == 90;
  /* net_phase changes only for 0, 1 and 90; intermediate phases such as 10, 20 or 50 appear only
     here and in the axis data. */
  mod->net_phase_above0 = phase;
  mirror(mod, phase);
}
