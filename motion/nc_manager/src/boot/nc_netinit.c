/* The network initialisation of one NC module (`NetworkInit`, idle message 8): a sequence
 * of steps from a start step to network phase 90, each step falling through into the
 * next, so that the supervisor can resume a drive where its boot state and the step it
 * reached allow. `set_net_phase` keeps the module's phase, its command locks and the
 * network bytes of its axis structures in one place. */
#include "boot/nc_boot.h"
#include "boot/nc_hwinfo.h"
#include "boot/nc_boot_acyc.h"
#include "boot/nc_boot_cycpar.h"
#include "boot/nc_orvparinit.h"
#include "boot/nc_sysmod.h"
#include "config/nc_initpar.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "nc_trace.h"
#include "nc_util.h"
#include <string.h>

NC_BOOT_ENTRIES nc_boot_entries = {.transfer_ncsysmod = transfer_ncsysmod,
                                   .net_CECreate_NcMod = nc_net_InitCyclic_NcMod,
                                   .OrvHwInfo_NcMod = OrvHwInfo_NcMod,
                                   .OrvHwInfo_AllNcMod = OrvHwInfo_AllNcMod,
                                   .OrvParInit_transfer_par_NcMod = OrvParInit_transfer_par_NcMod,
                                   .OrvParInit_transfer_par_AllNcMod = OrvParInit_transfer_par_AllNcMod};

#define AX_NET_INIT     172u
#define AX_NET_PHASE    173u
#define AX_ANSWERED     174u
#define AX_RESTART      175u
#define AX_SWITCHES     176u
#define AX_STEP         178u
#define MO_NET_INIT     92u
#define MO_NET_PHASE    93u
#define OBJ_HW_INFO     76u
#define OBJ_HW_INFO_LEN 16u

static void lock_commands(NC_OBJ_ELE* e) {
  e->cmd_enabled = 0;
  e->enable_bits |= NC_ENABLE_LINK_HELD;
  e->cmd_busy |= 1u;
  e->hp_busy |= 1u;
}

static void enable_commands(NC_OBJ_ELE* e, uint8_t set, uint8_t clear) {
  e->cmd_enabled = 1;
  e->enable_bits = (uint8_t)((e->enable_bits | set) & ~clear);
  e->cmd_busy &= (uint8_t)~1u;
  e->hp_busy &= (uint8_t)~1u;
}

static void mirror(NC_MOD* mod, uint8_t phase) {
  for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) {
    const int present = mod->channel[c].present != 0;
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
        memset(d + AX_NET_INIT, 0, k < 3 ? 4u : 2u);
        d[AX_RESTART] = 0;
        continue;
      }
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
  if (phase == 90) {
    *initialised = 1;
    mod->net_phase = 90;
    for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
      NC_OBJ_ELE* e = nc_boot_ele(mod, k);
      if (e && mod->channel[e->index % NC_AXIS_CHANNELS].present)
        enable_commands(e, 0, NC_ENABLE_LINK_HELD | NC_ENABLE_LINK);
    }
    mod->netinit_step = NC_NI_STEP_DONE;
    mod->netinit_running = 0;
    mod->auto_init_step = 0;
    mod->idle_handshake = 0;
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
        NC_CYC_PAR_REQ* r = nc_cyc_par(mod, c);
        r->waiting = 0;
        const uint16_t boot = NC_PAR_BOOT_STATE;
        memcpy(r->req, &boot, 2);
        r->req[10] = r->req[11] = 0;
        memset(mod->status_rec[c].trace, 0, 7);
      }
      mod->drive_answered = 0;
      mod->netinit_running = 1;
      for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k)
        if (nc_boot_ele(mod, k)) lock_commands(nc_boot_ele(mod, k));
    } else {
      nc_boot(mod)->sup_step_seen = 0xFFFFu;
      nc_boot(mod)->last_pl_state = 0xFFFFu;
      for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
        NC_OBJ_ELE* e = nc_boot_ele(mod, k);
        if (!e) continue;
        if (e->busy & 1u) enable_commands(e, NC_ENABLE_LINK | NC_ENABLE_LINK_HELD, 0);
        else lock_commands(e);
      }
      mod->netinit_running = 0;
      mod->drive_answered = 0;
      mod->init_request = 0;
    }
  } else {
    *initialised = 0;
  }
  mod->cyclic_active = phase == 90;
  mod->net_phase_above0 = phase;
  mirror(mod, phase);
}

void SetNetInitReachedStepAllNcMod(MC_NC_LIST* list, uint16_t step) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (!nc_boot_excluded(m)) m->netinit_step = step;
}

uint16_t get_plState_and_write_change_into_net_trace(NC_MOD* mod) {
  if (nc_boot_is_virtual(mod)) return 5;
  const uint16_t s = nc_boot_pl_state(mod);
  NC_BOOT_MOD* b = nc_boot(mod);
  if (s != b->last_pl_state) {
    b->last_pl_state = s;
    nc_boot_trace(mod, NC_EV_PL_STATE, &s, 2);
  }
  return s;
}

void delete_orv_hw_inf_nc_mod(NC_MOD* mod) {
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    if (e && e->data) memset((uint8_t*)e->data + OBJ_HW_INFO, 0, OBJ_HW_INFO_LEN);
  }
}

/* The module data's requests: blocking writes with three repetitions. */
static uint32_t module_data_write(NC_MOD* mod, uint16_t par_id, const uint8_t* data, uint32_t len,
                                  ErrorRecord* err, void* arg) {
  (void)arg;
  return nc_boot_write(mod, err, par_id, data, len, 3);
}

unsigned nc_boot_module_data(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err) {
  if (nc_boot_entries.transfer_dbl_mod_dat) return nc_boot_entries.transfer_dbl_mod_dat(list, mod, err);
  /* without the module functions there is no data module to look for */
  const NC_ZR_FUNCT* f = &list->zr_funct;
  if (!f->use_old_mo_funct && (!f->pMoGetFirst || !f->pMoGetNext)) return 0;
  return transfer_dbl_mod_dat(list, mod, err, f, module_data_write, NULL) != 0;
}

static unsigned download(MC_NC_LIST* list, NC_MOD* mod, const char* name, unsigned kind) {
  if (!nc_boot_entries.transfer_ncsysmod) return 0;
  nc_boot_list(list)->single_target = mod;
  nc_boot_entries.transfer_ncsysmod(list, name, kind);
  nc_boot_list(list)->single_target = NULL;
  return nc_boot(mod)->dl.err.Number != 0;
}

static void hw_info(NC_MOD* mod) {
  if (nc_boot_entries.OrvHwInfo_NcMod) nc_boot_entries.OrvHwInfo_NcMod(mod);
}

unsigned NetworkInit(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err, uint32_t start_step) {
  NC_BOOT_MOD* b = nc_boot(mod);
  switch (start_step) {
    case 0:
      mod->netinit_step = 0;
      mod->boot_state = 0;
      if (ReadBootStateStepFunction(mod, err) != 0) return 1;
      /* fall through */
    case 100:
      delete_orv_hw_inf_nc_mod(mod);
      mod->netinit_step = 100;
      if (!nc_boot_list(list)->reset_after_dl && TestOrvantResetAfterNcSysDL_NcMod(mod, err) != 0) return 1;
      if (mod->options & NC_MODOPT_NO_RESET) {
        if (ReadBootStateStepFunction(mod, err) != 0) return 1;
      } else {
        if ((list->ctrl_bits & NC_CTRL_REWRITE_16) && mod->boot_state == NC_BOOT_LOADER)
          mod->boot_state = NC_BOOT_LOADER_KEPT;
        if (ChangeBootState(mod, err, NC_BOOT_LOADER, 0, 1) != 0) return 1;
      }
      nc_boot_list(list)->sysmod_check = 1;
      set_net_phase(mod, 10);
      /* fall through */
    case 200:
      b->boot_at_step = mod->boot_state;
      mod->netinit_step = 200;
      if (!nc_boot_is_virtual(mod)) {
        if (read_orvant_ident_data(mod, 0) != 0) {
          if (abort_drv_block_access(mod, err) != 0) return 1;
          if (read_drv_sysmod_dat(mod, NC_PAR_MOD_BSL, &b->bsl, err) != 0) { b->bsl.err = *err; return 1; }
          if (read_drv_sysmod_dat(mod, NC_PAR_MOD_SYS, &b->os, err) != 0) { b->os.err = *err; return 1; }
          init_ncmod_max_channel(mod, err);
        }
      }
      /* fall through */
    case 300:
      mod->netinit_step = 300;
      if (nc_boot_is_plk(mod)) {
        if (download(list, mod, "orv10bsl", 1) != 0) { *err = b->dl.err; return 1; }
        if (download(list, mod, "orv10sys", 2) != 0) { *err = b->dl.err; return 1; }
      }
      if (ncsys_error(list, mod, err) != 0) return 1;
      if (!plk_PDO_Mapping_defined_ok(mod, err)) return 1;
      /* fall through */
    case 400:
      mod->netinit_step = 400;
      if (ChangeBootState(mod, err, NC_BOOT_SYSTEM, 0, 1) != 0) return 1;
      /* fall through */
    case 500:
      b->boot_at_step = mod->boot_state;
      mod->netinit_step = 500;
      WaitForState_NcMod(mod, WaitPlkCycCommEnable, 0);
      b->last_status = 0xFFFFFFFFu;
      if (WaitNcSysParEnable(mod, err, nc_boot_now()) != 0) return 1;
      set_net_phase(mod, 60);
      if (NetworkInit_InitCyclicPlkOperation(mod, err) != 0) return 1;
      NetworkInit_InitNcManDefaultValues(mod);
      /* fall through */
    case 600:
      mod->netinit_step = 600;
      WaitDriveSynchron(mod, nc_boot_now());
      BootCycPar_InitOrvantDefaultValues_NcMod(mod, err);
      if (err->Number != 0) return 1;
      /* fall through */
    case 700:
      mod->netinit_step = 700;
      set_net_phase(mod, 70);
      if (nc_boot_module_data(list, mod, err) != 0) return 1;
      if (nc_boot_entries.OrvParInit_transfer_par_NcMod) nc_boot_entries.OrvParInit_transfer_par_NcMod(mod);
      if (WaitNcSysParEnable(mod, err, nc_boot_now()) != 0) return 1;
      /* fall through */
    case 750:
      mod->netinit_step = 750;
      set_net_phase(mod, 80);
      hw_info(mod);
      /* fall through */
    case 800:
      mod->netinit_step = NC_NI_STEP_DONE;
      set_net_phase(mod, 90);
      return 0;
    case 900:
      WaitForState_NcMod(mod, WaitPlkCycCommEnable, 0);
      WaitDriveSynchron(mod, nc_boot_now());
      if (WaitNcSysParEnable(mod, err, nc_boot_now()) != 0) return 1;
      if (BootCycPar_ReadParTestCycComm(mod, err) != 0) return 1;
      hw_info(mod);
      set_net_phase(mod, 90);
      return 0;
    default:
      return 0;
  }
}
