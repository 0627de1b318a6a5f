/* The loader's entries of the NC manager: phase 0 (nc_man_init_sys1), phase 1
 * (nc_man_init_sys2) and the exit. Failures before the NC list exists end the start-up
 * with a logger entry; failures after it become the start-up error at NC list +3668,
 * which every object and allocation then reports. The anchor's element receives its
 * allocation entry only once the list is complete, so ncalloc never sees a half-built
 * list. */
#include "startup/nc_startup.h"
#include "config/nc_config.h"
#include "config/nc_initpar.h"
#include "config/nc_msg_text.h"
#include "cmd/nc_par_data.h"
#include "cyc/nc_cyclic.h"
#include "link/nc_link.h"
#include "net/nc_hxr.h"
#include "net/nc_net_pdo.h"
#include "net/nc_sim.h"
#include "diag/nc_diag.h"
#include "nc_anchor.h"
#include "startup/nc_alloc.h"
#include "nc_errrec.h"
#include "startup/nc_idle_task.h"
#include "startup/nc_list_init.h"
#include "nc_trace.h"
#include "netcyc/nc_cam_task.h"
#include "netcyc/nc_netcyc_task.h"
#include "zr/anchor.h"
#include "zr/sm.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <stdio.h>
#include <string.h>

#define NC_CTRL_USERLOG      0x400000u
#define NC_CTRL_NETCYC_OPT   0x80000000u  /* the network-cycle task streams the lists */
#define NC_CTRL_NETCYC_OFF   0x40000000u  /* the network-cycle task is not looked for */
/* The network-cycle switch bits (NC list +4492): lists streamed and images copied, and
 * parallel cam transfers served in the network cycle. */
#define NC_NETCYC_OPT_LISTS  0x01u
#define NC_NETCYC_OPT_CAM    0x02u
#define NC_FIFO_BYTES_PER_MODULE 160u
#define NC_OTHER_DRIVER "YdnOrvDrv"
#define NC_MC_MODULE    "orv10_mc"
#define NC_SAFETY_MODULE "AegisMC"

/* The configuration reading's answer, for the class of the phase's logger entry. */
static uint32_t g_cfg_result;

static const uint8_t* anchor(void) { return (const uint8_t*)GetRpsAnchorAddress(0); }
static int stopped(void) { return anchor()[ZR_ANCHOR_OFS_STOP] != 0; }
static void log_man(uint32_t number, uint32_t info, unsigned cls) { ER_write_string(number, info, cls, "ORV10MAN"); }

static const NC_CFG_SEC* list_sec(const MC_NC_LIST* l) {
  return (const NC_CFG_SEC*)(uintptr_t)((uint32_t)l->cfg_data[0] | (uint32_t)l->cfg_data[1] << 16);
}
static int module_exists(const NC_ZR_FUNCT* f, const char* name, NC_MOD_PROPS* p) {
  get_ncmod_properties_by_name(f, name, p);
  return p->handle != 0 || p->adr != 0;
}
static void startup_error(MC_NC_LIST* l, uint16_t nr, uint32_t info) {
  l->startup_err = nr;
  l->startup_info = (uint16_t)info;
}

/* Step 13: the tables of the NC manager's data module, named by its module's last data
 * section (absent: the built-in tables serve). */
static void read_data_module_tables(MC_NC_LIST* l, const NC_ZR_FUNCT* f, const NC_MOD_PROPS* own) {
  uint32_t ofs = 0, len = 0, last = 0;
  if (!f->pMoOffset || !own->handle) return;
  while (last < 64 && f->pMoOffset(own->handle, last, &ofs, &len) == 0) ++last;
  if (last == 0 || f->pMoOffset(own->handle, last - 1, &ofs, &len) != 0 || len == 0) return;
  char name[12] = {0};
  memcpy(name, (const uint8_t*)(uintptr_t)own->adr + ofs, len < sizeof name - 1 ? len : sizeof name - 1);
  NC_MOD_PROPS dm;
  if (!name[0] || !module_exists(f, name, &dm)) return;
  uint32_t* slots[6][2] = {{&l->tables[0], NULL},        {&l->tables[1], NULL},
                           {&l->tables[2], &l->tables[3]}, {&l->tables[4], &l->tables[5]},
                           {&l->tables[6], &l->tables[7]}, {(uint32_t*)(void*)&l->table5, &l->table5_len}};
  for (uint32_t s = 1; s <= 6; ++s) {
    const uint8_t* d = NULL;
    uint32_t n = 0;
    if (nc_mod_section(f, &dm, s, &d, &n) != 0 || !d || !n) continue;
    *slots[s - 1][0] = (uint32_t)(uintptr_t)d;
    if (slots[s - 1][1]) *slots[s - 1][1] = n;
  }
  if (l->tables[0]) nc_list_init_pardatlen(l);
}

/* Steps 14 to 16: the message FIFO, the idle task and the critical sections; 0, or the
 * start-up error entered. */
static unsigned create_kernel_objects(MC_NC_LIST* l) {
  RTK_HANDLE h = 0;
  RTK_STATUS s;
  if (RtkGetIdent("Orv10MsgFifo", &h) == RTK_OK) return startup_error(l, NC_ERR_FIFO_EXISTS, 0), 1;
  const UDINT room = NC_FIFO_BYTES_PER_MODULE * (l->module_count ? l->module_count : 1u);
  if ((s = RtkCreateFifo("Orv10MsgFifo", room, &h)) != RTK_OK) return startup_error(l, NC_ERR_FIFO_CREATE, s), 1;
  l->msg_fifo = h;
  if (RtkGetIdent("Orv10NcIdleTask", &h) == RTK_OK) return startup_error(l, NC_ERR_IDLE_EXISTS, 0), 1;
  unsigned prio = l->idle_prio;
  char buf[48];
  if (prio == 0) {
    prio = NC_IDLE_PRIO_DEFAULT;
  } else if (prio < NC_IDLE_PRIO_DEFAULT) {
    snprintf(buf, sizeof buf, "PrioNcIdleTask < %u => %u", NC_IDLE_PRIO_DEFAULT, NC_IDLE_PRIO_DEFAULT);
    ER_write_string(NC_LOG_WARN, prio, 2, buf);
    prio = NC_IDLE_PRIO_DEFAULT;
  } else if (prio > NC_IDLE_PRIO_MAX) {
    snprintf(buf, sizeof buf, "PrioNcIdleTask > 220 => %u", NC_IDLE_PRIO_DEFAULT);
    ER_write_string(NC_LOG_WARN, prio, 2, buf);
    prio = NC_IDLE_PRIO_DEFAULT;
  }
  l->idle_prio = (uint16_t)prio;
  snprintf(l->idle_task.name, sizeof l->idle_task.name, "%s", "Orv10NcIdleTask");
  if ((s = RtkCreateTask(l->idle_task.name, prio, NC_IDLE_STACK, nc_man, l, &h)) != RTK_OK)
    return startup_error(l, NC_ERR_IDLE_CREATE, s), 1;
  l->idle_task.ident = h;
  static const struct { const char* name; size_t ofs; uint16_t exists; } cs[4] = {
      {"Orv10CmdSema", offsetof(MC_NC_LIST, cs_cmd), NC_ERR_CMDSEMA_EXISTS},
      {"Orv10NetTrCritS", offsetof(MC_NC_LIST, cs_nettr), NC_ERR_NETTR_EXISTS},
      {"Orv10GlVarCritS", offsetof(MC_NC_LIST, cs_glvar), NC_ERR_GLVAR_EXISTS},
      {"Orv10NwcCritS", offsetof(MC_NC_LIST, cs_nwc), NC_ERR_NWC_EXISTS}};
  for (int i = 0; i < 4; ++i) {
    if (RtkGetIdent(cs[i].name, &h) == RTK_OK) return startup_error(l, cs[i].exists, 0), 1;
    if ((s = RtkCreateCriticalSection(cs[i].name, &h)) != RTK_OK)
      return startup_error(l, (uint16_t)(cs[i].exists + 1u), s), 1;
    memcpy((uint8_t*)l + cs[i].ofs, &h, 4);
  }
  return 0;
}

/* Step 8's HXR task classes: a second class copies the device-controller module. */
static void hxr_classes(MC_NC_LIST* l, const NC_ZR_FUNCT* f) {
  char buf[48];
  for (int i = 0; i < 2; ++i) {
    if (!l->hxr_task_class[i]) continue;
    snprintf(buf, sizeof buf, i == 0 ? "ORV10HXR: TaskClassNumber = %u" : "ORV10HXR2: TaskClassNumber = %u",
             (unsigned)l->hxr_task_class[i]);
    ER_write_string(NC_LOG_WARN, 0, 3, buf);
  }
  if (!l->hxr_task_class[1]) return;
  l->hxr_task.task_class = l->hxr_task_class[1];  /* the extra HXR task runs the second record */
  if (f->pCopyKvmModuleByName) {
    const UINT s = ((UINT(*)(const char*, const char*))f->pCopyKvmModuleByName)("orv10hxr", "orv10hxr2");
    ER_write_string(NC_LOG_WARN, s, 3, "CopyKvModule(orv10hxr)");
  }
  UDINT c = 0, t = 0;
  if (GetTaskclassCycleTime(l->hxr_task_class[1], &c) == 0) l->hxr[1].cycle_us = c;
  if (GetTaskclassMaxCycleTime(l->hxr_task_class[1], &t) == 0) l->hxr[1].tolerance_us = t;
}

static unsigned enter_initpar(MC_NC_LIST* l, const NC_ZR_FUNCT* f) {
  /* the INIT records of every object stay with the list: a later reload reads them */
  const uint32_t n = (uint32_t)l->element_count + 1u;
  NC_INITPAR_CTX* ctx = (NC_INITPAR_CTX*)SM_malloc(1, sizeof *ctx + n * sizeof(NC_INITPAR_OBJ));
  if (!ctx) {
    log_man(NC_ERR_NO_MEMORY, sizeof *ctx + n * sizeof(NC_INITPAR_OBJ), 1);
    return 1;
  }
  memset(ctx, 0, sizeof *ctx + n * sizeof(NC_INITPAR_OBJ));
  ctx->zr_funct = f;
  ctx->enter_err = EnterErrorRecord;
  ctx->objs = (NC_INITPAR_OBJ*)(void*)(ctx + 1);
  ctx->nobjs = n;
  l->initpar = ctx;
  read_initpar_mod(l, ctx);
  nc_obj_init_after_read_initpar_mod(l);
  return 0;
}

unsigned nc_man_init_sys1(void) {
  g_cfg_result = 0;
  nc_slots_enter();
  /* 1. */
  if (!ZR_has_min_version((const char*)anchor() + ZR_ANCHOR_OFS_VERSION, NC_MAN_MIN_OS)) {
    ER_write_string(NC_LOG_ERR, 0, 1, "ORV10MAN: WQ4 ZR < V2.82");
    return NC_ERR_STARTUP;
  }
  /* 2. */
  NC_ZR_FUNCT ft;
  if (InitZrFunct(&ft)) return NC_ERR_STARTUP;
  /* 3. */
  NC_MOD_PROPS own, other;
  if (!module_exists(&ft, NC_MAN_MODULE, &own)) {
    log_man(NC_ERR_OWN_MODULE, 128, 1);
    return NC_ERR_STARTUP;
  }
  if (module_exists(&ft, NC_OTHER_DRIVER, &other)) {
    ER_write_string(NC_LOG_ERR, 128, 1, "\"orv10man\" and \"YdnOrvDrv\" exist on target");
    return NC_ERR_STARTUP;
  }
  /* 4. */
  nc_list_ele *ele = NULL, *prev = NULL;
  unsigned r = get_p_nc_list_ele(&ele, &prev);
  if (r) {
    log_man(r, 0, 1);
    return NC_ERR_STARTUP;
  }
  if (ele) reset_nc_list_ele(ele);
  if (stopped()) return 0;
  /* 5. */
  if ((r = nc_list_ele_create(&ele)) != 0) {
    log_man(r, r == NC_ERR_NO_MEMORY ? 128u : 0u, 1);
    return NC_ERR_STARTUP;
  }
  /* 6. */
  NC_CFG_INFO info;
  memset(&info, 0, sizeof info);
  info.zr_funct = &ft;
  info.sim_target = anchor()[ZR_ANCHOR_OFS_TARGET] == ZR_TARGET_SIM;
  NC_MOD_PROPS mc;
  const int mc_loaded = module_exists(&ft, NC_MC_MODULE, &mc);
  /* 7. */
  uint8_t* copy = NULL;
  uint32_t sec_len = 0;
  NC_CFG_ERR_REC cerr = {0, 0, 0};
  g_cfg_result = read_nc_cfg(&own, &copy, &cerr, &info, &sec_len);
  if (g_cfg_result == 1) {
    if (cerr.nr) log_man(10550u, cerr.nr, 1);
    nc_cfg_free(&info);
    return NC_ERR_STARTUP;
  }
  if (cerr.nr) log_man(10551u, cerr.nr, g_cfg_result == 2 ? 2u : 1u);
  if (info.can_count || (!info.plk_count && !info.hxr_count)) {
    log_man(10550u, info.can_count ? NC_ERR_CFG_CAN : NC_ERR_CFG_NO_IF, 1);
    nc_cfg_free(&info);
    return NC_ERR_STARTUP;
  }
  /* 8. and 9. */
  unsigned lerr = 0;
  MC_NC_LIST* l = nc_list_alloc(&info, own.version, &lerr);
  if (!l) {
    NC_LIST_LAYOUT lay;
    nc_list_layout(&info, &lay);
    log_man(NC_ERR_NO_MEMORY, lay.size, 1);
    nc_cfg_free(&info);
    return NC_ERR_STARTUP;
  }
  l->mc_loaded = (uint8_t)mc_loaded;
  /* with the motion library the PLCopen state is kept for both axes of every channel,
   * and the command steps report their end in the axis state record */
  for (NC_MOD* m = l->first_module; m; m = m->next) m->plcopen_state_mode = (uint8_t)(mc_loaded ? 1u : 0u);
  NC_LIST_LAYOUT lay;
  nc_list_layout(&info, &lay);
  nc_hxr_init_records(l, &info, (uint8_t*)l + lay.hxr_area);
  hxr_classes(l, &ft);
  if (info.sim_target) {
    ER_write_string(NC_LOG_WARN, 0, 3, "ZRsim: ORVANT Simulation");
    write_global_info_net_trace(l, l->first_module, NC_TRC_KIND_GLOBAL, NC_EV_SIM_TARGET, 1, 0, 0);
  }
  /* 10. */
  if (!(l->ctrl_bits & NC_CTRL_USERLOG)) l->zr_funct.pUserLogEvent = NULL;
  for (unsigned k = 1; k <= 8; ++k)
    snprintf(l->cycdata_task[k - 1].task.name, sizeof l->cycdata_task[k - 1].task.name, "Orv10McCycTC%u", k % 10u);
  /* 11. */
  if (Init_SIM_NcCfg(l)) return NC_ERR_STARTUP;
  if (nc_net_read_plk_fkt(l)) return NC_ERR_STARTUP;
  if (enter_initpar(l, &l->zr_funct)) return NC_ERR_STARTUP;
  /* 12. */
  nc_list_ele_enter(ele, l);
  /* 13. */
  read_data_module_tables(l, &l->zr_funct, &own);
  if (read_nc_etx(l, &l->zr_funct)) return 0;
  /* 14. to 16. */
  if (create_kernel_objects(l)) return 0;
  /* 17. */
  if (l->startup_err) return 0;
  const NC_CFG_SEC* sec = list_sec(l);
  if (info.orv_par_cfg_disabled) {
    write_global_info_net_trace(l, l->first_module, NC_TRC_KIND_GLOBAL, NC_EV_ORVPAR_DISABLED,
                                (uint16_t)info.orv_par_cfg_disabled, 0, 0);
  } else if (sec) {
    const uint8_t* psec = NULL;
    uint32_t plen = 0;
    read_p_cfg_orv_par(l, &l->zr_funct, NULL, NULL, &psec, &plen);
  }
  note_dbl_mod_dat(l, &l->zr_funct);
  TqbMotionInit(l);
  return 0;
}

/* Phase 1 step 4: a cyclic task in its two forms; 0 or 1 after the logger entry. */
static unsigned install_task(MC_NC_LIST* l, unsigned k, NC_TASK_REC* rec, NC_TASK_BODY cyp, NC_TASK_BODY body) {
  const unsigned r = l->zr_funct.dyn_cyc_prog ? nc_task_function_install_cyp(l, k, rec, cyp, l, 0)
                                              : nc_task_install(k, rec, body, l);
  if (r) {
    char buf[48];
    snprintf(buf, sizeof buf, "%s: Installation", rec->name);
    ER_write_string(NC_LOG_ERR, 0, 1, buf);
  }
  return r;
}

static unsigned install_tasks(MC_NC_LIST* l) {
  const unsigned k = l->cyc_task_class;
  snprintf(l->cyclic_task.name, sizeof l->cyclic_task.name, "Orv10CyclicTC%u", k % 10u);
  if (install_task(l, k, &l->cyclic_task, nc_appl_task_TK_begin_cyp, nc_appl_task_TK_begin)) return 1;
  uint32_t c = 0, t = 0;
  if (nc_get_taskclass_info(k, &c, &t)) return 1;
  l->cycle_us = c;
  l->tolerance_us = t;
  for (NC_MOD* m = l->first_module; m; m = m->next) init_tk_values(m, c, t);
  if (k >= 1 && k <= 8) l->tc[k - 1].cycle_us = c;
  l->task_class = (uint8_t)k;
  snprintf(l->link_task.name, sizeof l->link_task.name, "%s", "Orv10NcLinkTask");
  return install_task(l, NC_LINK_TASK_CLASS, &l->link_task, nc_link_task_TK_begin_cyp, nc_link_task_TK_begin);
}

/* Step 8: the cycle time stamp from the network's system time, else from the clock. */
static void nwc_init_global_timing_conditions(MC_NC_LIST* l) {
  const NC_PLK_FUNCT* f = nc_net_plk_funct();
  uint8_t tc[40];
  const int sim = anchor()[ZR_ANCHOR_OFS_TARGET] == ZR_TARGET_SIM;
  const uint16_t s = f->plAction ? f->plAction(0, 26, tc, sizeof tc) : 20906u;
  if (s != 20906u && f->plCECreate) {
    uint32_t h = 0;
    const uint16_t c = f->plCECreate("%ID.SYSTIME", &l->cycle_stamp_us, l->cyc_task_class, &h);
    if (c == 0) return;
    if (!sim) {
      char buf[48];
      snprintf(buf, sizeof buf, "plCECreate(%s)=%u", "%ID.SYSTIME", (unsigned)c);
      ER_write_string(NC_LOG_WARN, c, 3, buf);
    }
  }
  l->nwc_ctrl[4] = 1;  /* +5312: the cyclic task takes its time stamp from the operating system */
}

static void module_errors_to_objects(MC_NC_LIST* l) {
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    if (l->startup_err) {
      const ErrorRecord e = {l->startup_parid, l->startup_err, l->startup_info};
      m->net_err = e;
      write_err_rec_all(m, &e, 0, 1);
      m->err_number = l->startup_err;
      m->err_info = l->startup_info;
      m->err_parid = l->startup_parid;
    } else if (m->err_number) {
      const ErrorRecord e = {m->err_parid, m->err_number, m->err_info};
      m->net_err = e;
      write_err_rec_all(m, &e, 0, 1);
      m->net_err = m->empty_err;
      m->net_phase = 0;
    } else {
      m->net_phase = m->basis_init_off ? 0 : 1;
    }
  }
}

unsigned nc_man_init_sys2(void) {
  /* 1. */
  nc_list_ele *ele = NULL;
  if (stopped() || get_p_nc_list_ele(&ele, NULL) != 0 || !ele || !ele->ncalloc_hw) return 0;
  MC_NC_LIST* l = (MC_NC_LIST*)ele->nc_list;
  /* 2. */
  get_p_global_function("plGetNodeInfo", &l->plGetNodeInfo, 0);
  if (!l->startup_err)
    for (NC_MOD* m = l->first_module; m; m = m->next) {
      if (m->err_number) continue;
      if (nc_net_Init_PDO_Mapping(l, m, &m->net_err)) {
        m->err_number = m->net_err.Number;
        m->err_info = (uint16_t)m->net_err.Info;
        m->err_parid = m->net_err.ParID;
        m->net_err = m->empty_err;
      }
    }
  /* 3. */
  if (nc_read_ncda_fun(l)) return NC_ERR_STARTUP;
  nc_read_tamberlo_fun(l);
  nclink_init(l);
  l->nclink.phase2 = 1;
  l->nclink_started = 1;
  l->nclink.state = 0;
  /* 4. */
  if (!l->startup_err && install_tasks(l)) return NC_ERR_STARTUP;
  /* 5. */
  const uint32_t ctrl = l->ctrl_bits;
  l->netcyc_opts[0] = (ctrl & NC_CTRL_NETCYC_OPT) ? NC_NETCYC_OPT_LISTS : 0u;
  l->netcyc_opts[1] = !(ctrl & NC_CTRL_NETCYC_OFF) && l->plGetNodeInfo && NcNetCyc_SIOS_GetZrFunct(l) == 0;
  l->netcyc_opts[2] = (uint8_t)((ctrl >> 24) & 7u) ? (uint8_t)((ctrl >> 24) & 7u) : 2u;
  if (!l->netcyc_opts[1]) l->netcyc_opts[0] = 0;
  else {
    if (l->cam_parallel) l->netcyc_opts[0] |= NC_NETCYC_OPT_CAM;
    if (l->mc_loaded) l->netcyc_opts[0] |= NC_NETCYC_OPT_LISTS;
  }
  /* 6. */
  if (l->cam_parallel && l->plk_count) {
    if (!l->netcyc_opts[1]) {
      l->cam_parallel = 0;
      ER_write_string(NC_LOG_WARN, 0, 3, "Parallel transfer of CAM data not possible");
    } else if (CamTransfer_TaskInstall(l)) {
      ER_write_string(NC_LOG_ERR, 0, 1, NC_CAM_TASK_NAME ": Install error");
    } else {
      ER_write_string(NC_LOG_WARN, 0, 3, NC_CAM_TASK_NAME ": Install OK");
    }
  }
  /* 7. */
  NC_MOD_PROPS safety;
  if (module_exists(&l->zr_funct, NC_SAFETY_MODULE, &safety) && safety.version < l->version) {
    char buf[64];
    snprintf(buf, sizeof buf, "ORV10MAN: AegisMC version < %u.%02u", (unsigned)(l->version >> 8),
             (unsigned)(l->version & 0xFF));
    ER_write_string(NC_LOG_ERR, safety.version, 1, buf);
    if (!l->startup_err) startup_error(l, NC_ERR_SAFETY_VERSION, 0);
  }
  const NC_CFG_SEC* sec = list_sec(l);
  if (sec && sec->safety_logbook) nc_safety_logger_open(l);
  /* 8. */
  nwc_init_global_timing_conditions(l);
  /* 9. */
  module_errors_to_objects(l);
  return 0;
}

long nc_man_init(long phase) {
  const unsigned r = phase == 0 ? nc_man_init_sys1() : phase == 1 ? nc_man_init_sys2() : 0u;
  if (r) {
    log_man(r, 128, g_cfg_result == 2 ? 2u : 1u);
    nc_list_ele* ele = NULL;
    if (get_p_nc_list_ele(&ele, NULL) == 0 && ele) reset_nc_list_ele(ele);
  }
  return 0;
}

long nc_man_exit(long phase) {
  if (phase != 1) return 0;
  nc_list_ele* ele = NULL;
  if (get_p_nc_list_ele(&ele, NULL) != 0 || !ele || !ele->nc_list) return 0;
  MC_NC_LIST* l = (MC_NC_LIST*)ele->nc_list;
  nc_task_delete(l, &l->link_task);
  nc_task_delete(l, &l->cyclic_task);
  nc_task_delete(l, &l->idle_task);
  if (l->netcyc_handle && l->zr_funct.pSiosUnsubscribeNotification)
    ((NC_SIOS_HANDLE_FN)l->zr_funct.pSiosUnsubscribeNotification)(l->netcyc_handle);
  l->netcyc_handle = 0;
  nc_task_delete(l, &l->netcyc_task);
  for (unsigned k = 0; k < 8; ++k) nc_task_delete(l, &l->cycdata_task[k].task);
  nc_task_delete(l, &l->diag_task);
  if (l->diag_close_fn) ((void (*)(uint32_t))l->diag_close_fn)(l->diag_close_arg);
  nc_task_delete(l, &l->cam_task);
  nc_task_delete(l, &l->hxr_task);
  reset_nc_list_ele(ele);
  ele->type = 0;
  return 0;
}
