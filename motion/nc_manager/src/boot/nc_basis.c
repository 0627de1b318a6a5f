/* The basis initialisation (idle message 5): all modules booted together, each wait and
 * each boot-state change covering every drive at once, in a fixed order up to network
 * phase 90; its prologue (called by the cyclic task for runs of kind 8 and 9 until every
 * included module's commands have stopped) and its epilogue. A failing module does not
 * stop the run: its error stays in its network-initialisation error record and the later
 * steps skip it. The network globals' byte 93 shows the run's phase. */
#include "orv10/orv_atomic.h"
#include "boot/nc_basis_setup.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "boot/nc_boot_cycpar.h"
#include "boot/nc_hwinfo.h"
#include "boot/nc_orvparinit.h"
#include "boot/nc_supervisor.h"
#include "boot/nc_sysmod.h"
#include "nc_cycle_state.h"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "net/nc_net_open.h"
#include "netcyc/nc_netcyc_task.h"
#include "net/nc_sim.h"
#include "nc_trace.h"
#include "nc_util.h"
#include <string.h>

static void ng_phase(MC_NC_LIST* list, uint8_t phase) {
  if (list->net_global) ((uint8_t*)list->net_global)[NC_NG_BASIS_PHASE] = phase;
}

static int included(const NC_MOD* m) { return !nc_boot_excluded(m); }

/* A download of every module: a module that failed carries 0xFFFF (the download has
 * reported the error itself). */
static void download_all(MC_NC_LIST* list, const char* name, unsigned kind) {
  nc_boot_list(list)->single_target = NULL;
  (nc_boot_entries.transfer_ncsysmod ? nc_boot_entries.transfer_ncsysmod : transfer_ncsysmod)(list, name, kind);
}

/* Step 3.2: every POWERLINK interface; a failed one hands its error to the modules of
 * the interface that have none yet. */
static void setup_interfaces(MC_NC_LIST* list) {
  NC_NET_LIST* nl = nc_net_list(list);
  for (unsigned i = 0; i < list->plk_count; ++i) {
    if (!nc_net_if_init(list, i)) continue;
    for (NC_MOD* m = list->first_module; m; m = m->next)
      if (m->kind == NC_MOD_KIND_PLK && m->if_index == i && !m->netinit_err.Number) m->netinit_err = nl->bi_err;
    nl->bi_err = list->err_template;
  }
}

void BasisInitExecute(MC_NC_LIST* list, unsigned kind) {
  NC_BOOT_LIST* lb = nc_boot_list(list);
  /* 1., 2. */
  if (kind == 10) nc_basis_information_entries(list);
  if (list->startup_err) return;
  /* 3. the set-up of the first run */
  if (kind == 10) {
    HXR_NcCfg_SpecialPar_Info(list);
    setup_interfaces(list);
    nc_net_install_netcyc_tasks(list);
    nc_basis_setup_hxr(list);
    nc_basis_setup_sim(list);
  }
  /* 4. */
  if (kind == 9) lb->sysmod_check = 0;
  /* 5. the nodes' identifiers and acyclic channels */
  nc_net_GetPlActionIdentAllNcMod(list);
  nc_net_AcycOpenAllNcMod(list);
  /* 6. the boot states, again while no drive answers and the switch asks to wait */
  ng_phase(list, 9);
  for (;;) {
    for (NC_MOD* m = list->first_module; m; m = m->next) {
      if (!m->basis_init_off) set_net_phase(m, 9);
      if (nc_boot(m)->read_failed) {
        nc_boot(m)->read_failed = 0;
        m->netinit_err = m->empty_err;
      }
    }
    ReadBootStateAllNcMod(list, NC_BOOT_TIMEOUT, 0);
    if (!(list->netinit[2] && !lb->drive_answered)) break;
    nc_wait_ticks(500);
  }
  /* 7. */
  SetNetInitReachedStepAllNcMod(list, 100);
  TestOrvantResetAfterNcSysDL_AllNcMod(list);
  /* 8. the software reset */
  if (!(list->ctrl_bits & NC_CTRL_NO_RESET)) {
    if (list->ctrl_bits & NC_CTRL_REWRITE_16)
      for (NC_MOD* m = list->first_module; m; m = m->next)
        if (m->boot_state == NC_BOOT_LOADER) m->boot_state = NC_BOOT_LOADER_KEPT;
    ChangeBootStateAllNcMod(list, NC_BOOT_LOADER, 0, 1);
    if (lb->boot_changed) {
      ReadBootStateAllNcMod(list, NC_BOOT_TIMEOUT, 1);
      ReadBootStateAllNcMod(list, NC_BOOT_TIMEOUT, 2);
    }
  }
  /* 9. the system-module data */
  BootCycPar_GetNcSysModDat_Enable_AllNcMod(list);
  GetNcSysModDat_Acyclic_AllNcMod(list, 0);
  BootCycPar_GetNcSysModDat_AllNcMod(list);
  GetNcSysModDat_Acyclic_AllNcMod(list, 1);
  /* 10. */
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (nc_boot(m)->restore_mark || included(m)) continue;
    if (!m->restart_request) set_net_phase(m, 0);
    if (m->netinit_err.Number) m->boot_state = 0;
  }
  /* 11. */
  if (!lb->sysmod_check) return;
  /* 12., 13. the downloads and the checks */
  download_all(list, "orv10bsl", 1);
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (included(m) && nc_boot(m)->dl.err.Number) m->netinit_err.Number = 0xFFFFu;
  download_all(list, "orv10sys", 2);
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!included(m)) continue;
    if (nc_boot(m)->dl.err.Number) {
      m->netinit_err.Number = 0xFFFFu;
      continue;
    }
    if (ncsys_error(list, m, &m->netinit_err) == 0 && plk_PDO_Mapping_defined_ok(m, &m->netinit_err))
      m->netinit_step = 400;
  }
  /* 14. the start of the operating systems */
  ng_phase(list, 50);
  ChangeBootStateAllNcMod(list, NC_BOOT_SYSTEM, 0, 1);
  if (lb->boot_changed) ReadBootStateAllNcMod(list, NC_BOOT_TIMEOUT, 0);
  TestBootStateAllNcMod(list, NC_BOOT_SYSTEM);
  /* 15. */
  WaitForState_AllNcMod(list, WaitPlkCycCommEnable, 0);
  WaitNcSysParEnableAllNcMod(list);
  /* 16. */
  ng_phase(list, 60);
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!included(m)) continue;
    m->netinit_step = 500;
    set_net_phase(m, 60);
    if (NetworkInit_InitCyclicPlkOperation(m, &m->netinit_err) == 0) {
      NetworkInit_InitNcManDefaultValues(m);
      m->netinit_step = 600;
    }
  }
  /* 17. */
  WaitDriveSynchronAllNcMod(list);
  BootCycPar_InitOrvantDefaultValues_AllNcMod(list);
  /* 18. */
  ng_phase(list, 70);
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!included(m)) continue;
    m->netinit_step = 700;
    set_net_phase(m, 70);
    nc_boot_module_data(list, m, &m->netinit_err);
  }
  (nc_boot_entries.OrvParInit_transfer_par_AllNcMod ? nc_boot_entries.OrvParInit_transfer_par_AllNcMod
                                                     : OrvParInit_transfer_par_AllNcMod)(list);
  WaitNcSysParEnableAllNcMod(list);
  /* 19. */
  ng_phase(list, 80);
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!included(m)) continue;
    m->netinit_step = 750;
    set_net_phase(m, 80);
  }
  (nc_boot_entries.OrvHwInfo_AllNcMod ? nc_boot_entries.OrvHwInfo_AllNcMod : OrvHwInfo_AllNcMod)(list);
  /* 20. */
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (nc_boot(m)->restore_mark) continue;
    if (included(m)) {
      m->netinit_step = NC_NI_STEP_DONE;
      set_net_phase(m, 90);
    } else if (m->basis_init_off && !m->restart_request) {
      set_net_phase(m, 0);
      m->boot_state = 0;
    }
  }
  ng_phase(list, 90);
}

unsigned BasisInitPrologue(MC_NC_LIST* list, NC_MOD* mod, uint8_t init_mode) {
  (void)list;
  NC_BOOT_MOD* b = nc_boot(mod);
  if (b->prologue_mark) {
    if (b->prologue_mark == NC_PROLOGUE_LEFT_OUT) return 0;
    return mod->auto_init_step == 1200 ? 0u : 1u;
  }
  if (mod->err_number) {
    b->prologue_mark = NC_PROLOGUE_LEFT_OUT;
    return 0;
  }
  if (init_mode == 8 && mod->cyclic_active_snap && !mod->basis_init_off) {
    mod->basis_init_off = 1;
    b->restore_mark = 1;
  } else if (mod->basis_init_off && !b->restore_mark) {
    b->prologue_mark = NC_PROLOGUE_LEFT_OUT;
    return 0;
  }
  b->prologue_mark = 1;
  mod->netinit_err = mod->empty_err;
  mod->auto_init_step = 1000;
  mod->net_phase = 1;
  NetworkInit_ResetUserStatusNcMod(mod);
  return 1;
}

void BasisInitEpilogue(MC_NC_LIST* list, unsigned kind) {
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!m->restart_request) continue;
    m->basis_init_off = 0;
    m->restart_request = 0;
    set_net_phase(m, 0);
    nc_acyc(m)->outstanding = 0;
  }
  if (kind != 8 && kind != 9) return;
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    NC_BOOT_MOD* b = nc_boot(m);
    if (b->prologue_mark != NC_PROLOGUE_LEFT_OUT) {
      if (b->restore_mark) {
        b->restore_mark = 0;
        m->basis_init_off = 0;
        set_net_phase(m, 90);
      }
      m->auto_init_step = 0;
      m->idle_handshake = 0;
      m->wait_cycles = 5u * m->cycles_100ms;
    }
    b->prologue_mark = 0;
  }
}

void nc_idle_basis_init(MC_NC_LIST* list, unsigned kind) {
  orv_atomic_release_u8(&list->cycle_state, NC_CYC_STATE_BASIS_RUN);
  BasisInitExecute(list, kind);
  BasisInitEpilogue(list, kind);
  orv_atomic_release_u8(&list->cycle_state, NC_CYC_STATE_BASIS_DONE);
}
