/* The first basis initialisation's set-up besides the drives (see nc_basis_setup.h). */
#include "boot/nc_basis_setup.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "config/nc_config.h"
#include "net/nc_nwc.h"
#include "net/nc_hxr.h"
#include "net/nc_net_if.h"
#include "net/nc_net_pdo.h"
#include "net/nc_sim.h"
#include "netcyc/nc_netcyc_task.h"
#include "nc_trace.h"
#include "nc_tasks.h"
#include "nc_zr_funct.h"
#include "zr/anchor.h"
#include "zr/clock.h"
#include "zr/module.h"
#include "zr/plk.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <stdio.h>
#include <string.h>

#define NC_EV_OWN_VERSION  1010u
#define NC_EV_TASK_CLASS   65486u
#define NC_EV_CYCLE_TIME   65485u
#define NC_EV_CYCLE_MAX    65484u
#define NC_EV_ANCHOR_WORD  65481u
#define NC_MOD_WORD_OFS    14u   /* the module word in the module's header, big-endian */
#define NC_MOD_STAMP_OFS   7u    /* date and time in section 0 */
#define NC_MOD_STAMP_LEN   6u

typedef uint32_t (*TICK_FN)(void);
typedef void (*PLAIN_FN)(void);

static void global_info(MC_NC_LIST* list, uint16_t event, uint16_t v1, uint16_t v2, uint16_t v3) {
  write_global_info_net_trace(list, list->first_module, NC_TRC_KIND_GLOBAL, event, v1, v2, v3);
}
static void global_info32(MC_NC_LIST* list, uint16_t event, uint32_t v) {
  global_info(list, event, (uint16_t)v, (uint16_t)(v >> 16), 0);
}

/* A module of the module store by name: 0 when found (the start-up has the module
 * functions looked up; without them nothing is found). */
static unsigned find_module(const NC_ZR_FUNCT* f, const char* name, NC_MOD_PROPS* p) {
  memset(p, 0, sizeof *p);
  if (f->use_old_mo_funct ? !f->pMO_modul_search || !f->pMO_read : !f->pMoFindByName || !f->pMoOffset) return 1;
  get_ncmod_properties_by_name(f, name, p);
  return p->handle || p->adr ? 0u : 1u;
}

/* Six bytes at offset 7 of section 0 of a module: 0 when read. */
static unsigned module_stamp(const NC_ZR_FUNCT* f, const char* name, uint8_t out[NC_MOD_STAMP_LEN]) {
  NC_MOD_PROPS p;
  if (find_module(f, name, &p)) return 1;
  const uint8_t* d = NULL;
  uint32_t n = 0;
  if (nc_mod_section(f, &p, 0, &d, &n) != 0 || !d || n < NC_MOD_STAMP_OFS + NC_MOD_STAMP_LEN) return 1;
  memcpy(out, d + NC_MOD_STAMP_OFS, NC_MOD_STAMP_LEN);
  return 0;
}

void nc_basis_information_entries(MC_NC_LIST* list) {
  /* (the global network trace is the modules': without a module the entries go nowhere,
   * the output-synchronism decision is still taken) */
  const NC_ZR_FUNCT* f = &list->zr_funct;
  NC_MOD_PROPS own;
  find_module(f, NC_MAN_MODULE, &own);
  uint32_t word = 0;
  const uint8_t* hdr = (const uint8_t*)(uintptr_t)own.adr;
  if (hdr && MEM_range_in_section(own.adr + NC_MOD_WORD_OFS, 4) == 0)
    word = (uint32_t)hdr[NC_MOD_WORD_OFS] << 24 | (uint32_t)hdr[NC_MOD_WORD_OFS + 1] << 16 |
           (uint32_t)hdr[NC_MOD_WORD_OFS + 2] << 8 | hdr[NC_MOD_WORD_OFS + 3];
  global_info32(list, NC_EV_OWN_MODULE, word);
  global_info(list, NC_EV_OWN_VERSION, list->version, 0, 0);
  uint8_t stamp[NC_MOD_STAMP_LEN] = {0};
  module_stamp(f, NC_MAN_MODULE, stamp);
  uint16_t w[3];
  memcpy(w, stamp, sizeof w);
  global_info(list, NC_PAR_MOD_STAMP, w[0], w[1], w[2]);
  global_info(list, NC_EV_TASK_CLASS, list->cyc_task_class, 0, 0);
  global_info32(list, NC_EV_CYCLE_TIME, list->cycle_us);
  global_info32(list, NC_EV_CYCLE_MAX, list->tolerance_us);
  uint32_t a = 0;  /* the anchor's first word: the operating system's version */
  const uint8_t* anchor = (const uint8_t*)GetRpsAnchorAddress(0);
  if (anchor) memcpy(&a, anchor, 4);
  global_info32(list, NC_EV_ANCHOR_WORD, a);
  if (f->pSiosGetTickUsec) global_info32(list, NC_EV_TICK_USEC, ((TICK_FN)f->pSiosGetTickUsec)());
  if (list->nwc_ctrl[NC_NWC_CTRL_OS_TIME] && list->cyc_task_class == 1) nwc_init_tc1_output_synchron(list);
}

void nwc_init_tc1_output_synchron(MC_NC_LIST* list) {
  const NC_ZR_FUNCT* f = &list->zr_funct;
  if (!f->pSiosGetTickUsec) return;
  UDINT cycle = 0;
  if (GetTaskclassCycleTime(1, &cycle) != 0) return;
  const uint32_t tick = ((TICK_FN)f->pSiosGetTickUsec)();
  if (!tick) return;
  int64_t displacement = 0;
  if (f->pTcInfoGetCycleOutputReleaseDisplacement) {
    if (!f->pTcNo2Name || !f->pTcGetHandle) return;
    char name[32] = {0};
    if (!((NC_TC_NO2NAME_FN)f->pTcNo2Name)(1, name, sizeof name)) return;
    name[sizeof name - 1] = '\0';
    void* tc = ((NC_TC_GET_HANDLE_FN)f->pTcGetHandle)(name);
    if (!tc) return;
    displacement = ((NC_TC_OUT_DISPLACEMENT_FN)f->pTcInfoGetCycleOutputReleaseDisplacement)(tc);
  } else if (f->pZRRegDirectGetLong) {
    int32_t v = 0;
    if (((NC_REG_GET_LONG_FN)f->pZRRegDirectGetLong)(NC_TC1_DISPLACEMENT_KEY, &v) != 0) return;
    displacement = v;
  } else {
    return;
  }
  NC_NET_LIST* nl = nc_net_list(list);
  if ((int64_t)tick >= (int64_t)cycle - displacement) nl->tc1_out_sync = 1;
  global_info32(list, NC_EV_TC1_DISPLACEMENT, (uint32_t)displacement);
  global_info(list, NC_EV_TC1_OUT_SYNC, nl->tc1_out_sync, 0, 0);
}

/* ---- the device-controller library ---- */

void nc_hxr_sections(MC_NC_LIST* list, NC_HXR_SECTIONS* s) {
  static const char* const names[2] = {NC_HXR_MODULE, NC_HXR2_MODULE};
  memset(s, 0, sizeof *s);
  for (unsigned i = 0; i < 2; ++i) {
    NC_MOD_PROPS p;
    s->exists[i] = find_module(&list->zr_funct, names[i], &p) == 0;
    if (!s->exists[i]) continue;
    const uint8_t* d = NULL;
    uint32_t n = 0;
    if (nc_mod_section(&list->zr_funct, &p, 1, &d, &n) == 0) s->sec1[i] = (uint32_t)(uintptr_t)d;
    if (nc_mod_section(&list->zr_funct, &p, 2, &d, &n) == 0) s->sec2[i] = (uint32_t)(uintptr_t)d;
  }
}

void nc_hxr_move_start_functions(MC_NC_LIST* list, const NC_HXR_SECTIONS* s) {
  HXR_NcCfg* r1 = &list->hxr[0];
  if (!s->exists[0] || !s->exists[1] || !r1->start_fn) return;
  /* one module's section 1 unknown and the other's known would make an address that is
   * then called; neither known (modules without sections) moves nothing */
  if ((s->sec1[0] == 0) != (s->sec1[1] == 0)) return;
  const uint32_t start = (uint32_t)(uintptr_t)r1->start_fn;
  if (start > s->sec1[1] && start < s->sec2[1]) r1->start_fn = (void*)(uintptr_t)(start - s->sec1[1] + s->sec1[0]);
  if (list->hxr[1].if_count)
    list->hxr[1].start_fn = (void*)(uintptr_t)((uint32_t)(uintptr_t)r1->start_fn - s->sec1[0] + s->sec1[1]);
}

static uint16_t module_version(MC_NC_LIST* list, const char* name) {
  NC_MOD_PROPS p;
  find_module(&list->zr_funct, name, &p);
  return p.version;
}

/* A node's system-module data; an error of it goes into the node's network-initialisation
 * record unless that already holds an earlier one, which stays. */
static void node_sysmod_data(NC_MOD* m, uint16_t version, uint8_t drive_id, const char* library) {
  ErrorRecord r = m->empty_err;
  HXR_Node_InitNcSysModDat(m, &r, version, drive_id, library);
  if (r.Number && !m->netinit_err.Number) m->netinit_err = r;
}

/* The nodes of the record's task class: their system-module data, or the record's error. */
static void hxr_nodes(MC_NC_LIST* list, const HXR_NcCfg* rec, const char* library, uint8_t drive_id) {
  const ErrorRecord* e = &nc_net_list(list)->bi_err;
  /* the version word the library entered into its record; a copy that entered none: its module's */
  const uint16_t version = rec->version ? rec->version : module_version(list, library);
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (m->node_kind != NC_NODE_HXR || m->hxr_task_class != rec->task_class) continue;
    if (!e->Number) node_sysmod_data(m, version, drive_id, library);
    else if (!m->netinit_err.Number) m->netinit_err = *e;
  }
}

/* One record's start: task-class data, the library's presence, its interfaces, its start. */
static void hxr_start(MC_NC_LIST* list, unsigned r, const char* library, const char* start_name) {
  HXR_NcCfg* rec = &list->hxr[r];
  ErrorRecord* e = &nc_net_list(list)->bi_err;
  if (!e->Number) {
    uint32_t c = 0, t = 0;
    e->Number = (uint16_t)nc_get_taskclass_info(rec->task_class, &c, &t);
    if (!e->Number) {
      rec->cycle_us = c;
      rec->tolerance_us = t;
    }
  }
  if (!e->Number) {
    NC_MOD_PROPS p;
    if (find_module(&list->zr_funct, library, &p)) {
      if (r == 0) {
        ER_write_string(NC_LOG_ERR, 0, 1, "HXR object 'orv10hxr' does not exist");
        e->Number = NC_ERR_HXR_MISSING;
      } else {
        ER_write_string(NC_LOG_ERR, 0, 1, "Library orv10hxr2 does not exist");
        e->Number = NC_ERR_HXR_START;
      }
    }
  }
  if (!e->Number) {
    const unsigned first = r == 0 ? 0u : list->hxr[0].if_count;
    for (unsigned i = 0; i < rec->if_count && first + i < list->hxr_count; ++i)
      HXR_IF_Init(list, first + i, rec, &rec->ifs[i]);
    if (HXR_CallStartFunction(list, rec, start_name)) e->Number = NC_ERR_HXR_START;
  }
  hxr_nodes(list, rec, library, NC_DRIVE_ID_HXR);
}

void nc_basis_setup_hxr(MC_NC_LIST* list) {
  NC_NET_LIST* nl = nc_net_list(list);
  NC_HXR_SECTIONS s;
  nc_hxr_sections(list, &s);
  const uint8_t extra = list->hxr_task.task_class;
  /* Both are needed by the second record also when the first one is not in use: the
   * libraries enter their start functions into the first record, and the extra task is
   * the only one that runs the second record's class. */
  nc_hxr_move_start_functions(list, &s);
  if (list->hxr[0].if_count) {
    nl->bi_err = list->err_template;
    if (extra) {
      extra_HXR_task_install(list);
      if (list->hxr[0].task_class == extra) nl->bi_err = list->hxr_task_err;
    }
    hxr_start(list, 0, NC_HXR_MODULE, "ORV10HXR");
  }
  if (list->hxr[1].if_count) {
    nl->bi_err = list->err_template;
    if (extra && list->hxr[1].task_class == extra) {
      if (!list->hxr[0].if_count) extra_HXR_task_install(list);
      nl->bi_err = list->hxr_task_err;
    }
    hxr_start(list, 1, NC_HXR2_MODULE, "ORV10HXR2");
  }
  nl->bi_err = list->err_template;
}

void nc_basis_setup_sim(MC_NC_LIST* list) {
  if (!list->sim.if_count) return;
  if (nc_sim_basis_setup(list) == 0) {
    const uint16_t version = module_version(list, NC_SIM_MODULE);
    for (NC_MOD* m = list->first_module; m; m = m->next)
      if (m->node_kind == NC_NODE_SIM) node_sysmod_data(m, version, NC_DRIVE_ID_SIM, NC_SIM_MODULE);
  }
  nc_net_list(list)->bi_err = list->err_template;
}

unsigned HXR_Node_InitNcSysModDat(NC_MOD* mod, ErrorRecord* err, uint16_t version, uint8_t drive_id,
                                  const char* library) {
  NC_BOOT_MOD* b = nc_boot(mod);
  b->drive_id = drive_id;
  for (NC_SYSMOD_REC* rec = &b->bsl; rec <= &b->os; ++rec) {
    rec->version = version;
    rec->ident[0] = drive_id;
    rec->state = NC_SYSMOD_VALID;
  }
  nc_boot_trace(mod, NC_EV_DRIVE_ID, &drive_id, 1);
  nc_boot_trace(mod, NC_PAR_MOD_VERSION, &version, 2);
  uint8_t stamp[NC_MOD_STAMP_LEN];
  if (mod->list && module_stamp(&mod->list->zr_funct, library, stamp) == 0)
    nc_boot_trace(mod, NC_PAR_MOD_STAMP, stamp, NC_MOD_STAMP_LEN);
  init_ncmod_max_channel(mod, err);
  return 0;
}

/* ---- the extra HXR task ---- */

static MC_NC_LIST* extra_task_list(void* task_record) {
  return (MC_NC_LIST*)(void*)((uint8_t*)task_record - offsetof(MC_NC_LIST, hxr_task));
}

unsigned extra_HXR_task_install(MC_NC_LIST* list) {
  const uint8_t k = list->hxr_task.task_class;
  list->hxr_task_err = list->err_template;
  if (!list->nwc_ctrl[NC_NWC_CTRL_OS_TIME]) {
    const NC_PLK_FUNCT* f = nc_net_plk_funct();
    uint32_t h = 0;
    const uint16_t s = f && f->plCECreate ? f->plCECreate("%ID.SYSTIME", &list->hxr_task_stamp_us, k, &h)
                                          : (uint16_t)PL_ERR_NOT_AVAILABLE;
    if (s != 0) {
      char buf[64];
      snprintf(buf, sizeof buf, "plCECreate(%s)=%u for tc_no=%u", "%ID.SYSTIME", (unsigned)s, (unsigned)k);
      ER_write_string(NC_LOG_ERR, s, 3, buf);
      list->hxr_task_err.Number = NC_ERR_HXR_START;
      return 1;
    }
  }
  if (nc_install_mc_taskclass(list, k, &list->hxr_task_err)) return 1;
  NC_CYCDATA_TASK_REC* rec = &list->cycdata_task[k - 1];
  *nc_cycdata_extra_arg(rec) = &list->hxr_task;
  *nc_cycdata_extra_fn(rec) = extra_HXR_task_TK_begin_funct;
  return 0;
}

void extra_HXR_task_TK_begin_funct(void* task_record, uint32_t flags) {
  if (!task_record) return;
  MC_NC_LIST* list = extra_task_list(task_record);
  const NC_TASK_REC* t = (const NC_TASK_REC*)task_record;
  /* without either, the cyclic entry "%ID.SYSTIME" of the installation writes the stamp */
  if ((flags & 1u) && list->nwc_ctrl[NC_NWC_CTRL_OS_TIME]) {
    const TICK_FN us = (TICK_FN)list->zr_funct.pSiosGetTimeUsec;
    list->hxr_task_stamp_us = us ? us() : RtkReadUsecCounter();
  } else if ((flags & 1u) && (list->nwc_ctrl[NC_NWC_CTRL_STAMP] & 1u)) {
    nw_coupling_timestamp_function(list, t->task_class, &list->hxr_task_stamp_us);
  }
  if ((flags & 1u) && list->nwc_ctrl[NC_NWC_CTRL_SELECT])
    nw_coupling_copy_function(list, t->task_class, list->nwc_ctrl[NC_NWC_CTRL_SELECT]);
  if ((flags & 2u) && list->hxr[1].cyclic_fn) ((PLAIN_FN)list->hxr[1].cyclic_fn)();
}
