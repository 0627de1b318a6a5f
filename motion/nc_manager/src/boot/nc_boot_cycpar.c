/* Boot parameter lists over the cyclic parameter channels (see nc_boot_cycpar.h): the
 * list's step machine, the drive's default values, the test read, and the module data
 * read over the cyclic channel after the drive has become synchronous. The idle task polls
 * a list in passes, giving the rest of each pass to the cyclic task that carries the
 * requests, until no list of the modules served is busy. */
#include "boot/nc_boot_cycpar.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "net/nc_net_pdo.h"
#include "nc_cycle_state.h"
#include "nc_trace.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "nc_errrec.h"
#include "zr/task.h"
#include "zr/sm.h"
#include <string.h>

#define PARID_TRACE_MAX_LEN  144u   /* Trace: maximum length of data */
#define PARID_SIM_MODE       110u   /* Simulation mode: command */
#define PARID_OS_START       1051u
#define PARID_CYCLE_FACTOR   626u   /* Network coupling: multiplication factor of cycle time */
#define PARID_LIVE_SIGN      189u   /* Time for network live sign control */
#define PARID_STOP_MIN_TIME  1179u  /* Movement stop: minimum time for 'stop after drive event' */
#define STOP_MIN_TIME_MAX    200000u
#define MODOBJ_TRACE_MAX_LEN 100u   /* module object data: the drive's trace length */
#define OBJ_TYPE_DEFAULTS    NC_OBJ_MODULE
#define OBJ_TYPE_NETWORK     0u

static NC_CYCPAR_LIST** list_slot(NC_MOD* mod) {
  return (NC_CYCPAR_LIST**)(void*)((uint8_t*)mod + NC_BOOT_CYCPAR_OFS);
}

NC_CYCPAR_LIST* nc_boot_cycpar_list(NC_MOD* mod) {
  NC_CYCPAR_LIST** slot = list_slot(mod);
  if (!*slot) {
    *slot = (NC_CYCPAR_LIST*)SM_malloc(1, sizeof(NC_CYCPAR_LIST));
    if (*slot) memset(*slot, 0, sizeof(NC_CYCPAR_LIST));
  }
  return *slot;
}

void nc_cycpar_clear(NC_CYCPAR_LIST* list) { memset(list, 0, sizeof *list); }

NC_CYCPAR_ENTRY* nc_cycpar_add(NC_CYCPAR_LIST* list, uint16_t par_id, uint8_t write, uint8_t length,
                               uint8_t obj_type, uint8_t channel) {
  if (list->count >= NC_CYCPAR_ENTRIES) return NULL;
  NC_CYCPAR_ENTRY* e = &list->entry[list->count++];
  memset(e, 0, sizeof *e);
  e->par_id = par_id;
  e->write = write;
  e->length = length;
  e->obj_type = obj_type;
  e->channel = channel;
  return e;
}

static int copy_length(uint8_t length) {
  return length == 1 || length == 2 || length == 4 || length == 5 || length == 6;
}

static unsigned send_entry(NC_MOD* mod, NC_CYCPAR_LIST* list, ErrorRecord* err) {
  const NC_CYCPAR_ENTRY* e = &list->entry[list->index];
  if (e->channel >= NC_AXIS_CHANNELS) {
    list->state = NC_CYCPAR_NOT_SENT;
    return 0;
  }
  NC_CYC_PAR_REQ* r = nc_cyc_par(mod, e->channel);
  r->par_id = e->par_id;
  if (e->write) {
    const uint8_t n = e->length <= 6 ? e->length : 6;
    memcpy(r->req + 2, e->address ? (const uint8_t*)e->address : e->data, n);
  }
  r->trace_on_error = e->no_trace;
  if (cyc_par_requ(mod, err, e->write ? 1u : 0u, e->obj_type, e->channel) != 0) {
    list->state = NC_CYCPAR_NOT_SENT;
    return 0;
  }
  list->state = NC_CYCPAR_WAIT;
  return 1;
}

unsigned BootCycParTransfer(NC_MOD* mod, NC_CYCPAR_LIST* list, ErrorRecord* err) {
  for (;;) {
    if (list->state == NC_CYCPAR_SEND) {
      if (list->index >= list->count) {
        list->state = NC_CYCPAR_DONE;
        return 0;
      }
      return send_entry(mod, list, err);
    }
    if (list->state != NC_CYCPAR_WAIT) return 0;
    const NC_CYCPAR_ENTRY* e = &list->entry[list->index];
    NC_CYC_PAR_REQ* r = nc_cyc_par(mod, e->channel);
    if (r->waiting && cyc_par_resp(mod, err, e->channel) == 1) return 1;
    if (r->resp_par_id == NC_NET_PARID_ERROR || r->resp_par_id == 0) {
      list->state = r->resp_par_id ? NC_CYCPAR_DRIVE_ERR : NC_CYCPAR_NO_ANSWER;
      return 0;
    }
    if (!e->write && copy_length(e->length)) {
      uint8_t* dst = e->address ? (uint8_t*)e->address : list->entry[list->index].data;
      memcpy(dst, r->resp + 2, e->length);
      if (e->compare && memcmp(dst, e->cmp, e->length) != 0) {
        list->state = NC_CYCPAR_DIFFERS;
        return 0;
      }
    }
    ++list->index;
    list->state = NC_CYCPAR_SEND;
  }
}

/* ---- polling ---- */

/* The list could not be had: the error says so and nothing is sent. */
static void no_list(ErrorRecord* err) {
  err->ParID = 0;
  err->Number = NC_ERR_NO_MEMORY;
  err->Info = sizeof(NC_CYCPAR_LIST);
}

/* Gives the rest of the pass to the cyclic task that carries the requests. */
static void next_pass(void) { RtkSleepTaskUsec(0); }

void nc_boot_poll_modules(MC_NC_LIST* list, NC_BOOT_SERVED_FN served, NC_BOOT_STEP_FN step) {
  for (;;) {
    unsigned busy = 0;
    for (NC_MOD* m = list->first_module; m; m = m->next)
      if (served(m)) busy |= step(m);
    if (!busy) return;
    next_pass();
  }
}

/* ---- default values ---- */

static int present(NC_MOD* mod, unsigned k) { return mod->channel[k].present != 0; }

static const ORV10AXIS_typ* axis_of(NC_MOD* mod, unsigned k) {
  const NC_OBJ_ELE* e = nc_boot_ele(mod, k);
  return e && e->obj_type == NC_OBJ_AXIS ? (const ORV10AXIS_typ*)e->data : NULL;
}

static void put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

void BootCycPar_InitOrvantDefaultValues_NcMod_Init(NC_MOD* mod) {
  NC_CYCPAR_LIST* l = nc_boot_cycpar_list(mod);
  if (!l) return;
  nc_cycpar_clear(l);
  NC_CYCPAR_ENTRY* e;
  /* 1. the channels whose simulation is on */
  for (unsigned k = 0; k < NC_AXIS_CHANNELS && k < mod->drive_channels; ++k) {
    const ORV10AXIS_typ* ax = axis_of(mod, k);
    if (!present(mod, k) || !ax || !ax->sim_on) continue;
    if (k > 0 && (e = nc_cycpar_add(l, PARID_OS_START, 1, 2, OBJ_TYPE_DEFAULTS, (uint8_t)k)) != NULL) e->data[0] = 24;
    if ((e = nc_cycpar_add(l, PARID_SIM_MODE, 1, 2, OBJ_TYPE_DEFAULTS, (uint8_t)k)) != NULL) e->data[0] = ax->sim_mode;
  }
  /* 2. the drive's trace length into the channel's module object */
  for (unsigned k = 0; k < NC_AXIS_CHANNELS; ++k) {
    if (!present(mod, k) || (e = nc_cycpar_add(l, PARID_TRACE_MAX_LEN, 0, 4, OBJ_TYPE_DEFAULTS, (uint8_t)k)) == NULL)
      continue;
    NC_OBJ_ELE* mo = nc_boot_ele(mod, 6u + k);
    if (mo && mo->data) e->address = (uint8_t*)mo->data + MODOBJ_TRACE_MAX_LEN;
  }
  /* 3. the network's cycle multiplication */
  if (nc_boot_is_plk(mod) && (e = nc_cycpar_add(l, PARID_CYCLE_FACTOR, 1, 4, OBJ_TYPE_NETWORK, 0)) != NULL)
    put32(e->data, nc_net_mod(mod)->info.mux_prescale);
  /* 4. the live sign: the manager's own control, or none on the drive */
  if (mod->list && mod->list->netinit[4]) {
    mod->net_err_to_objects = 1;
  } else {
    mod->net_err_to_objects = 0;
    nc_cycpar_add(l, PARID_LIVE_SIGN, 1, 4, OBJ_TYPE_DEFAULTS, 0);
  }
  /* 5. the shortest stop after a drive event: the cycles the module may miss */
  const uint32_t cycle = mod->list ? mod->list->cycle_us : mod->cycle_us;
  uint64_t t = (uint64_t)cycle * (1u + (uint32_t)mod->allowed_missed);
  if (t > STOP_MIN_TIME_MAX) t = STOP_MIN_TIME_MAX;
  for (unsigned k = 0; k < NC_AXIS_CHANNELS && k < mod->drive_channels; ++k)
    if (present(mod, k) && (e = nc_cycpar_add(l, PARID_STOP_MIN_TIME, 1, 4, OBJ_TYPE_DEFAULTS, (uint8_t)k)) != NULL)
      put32(e->data, (uint32_t)t);
}

unsigned BootCycPar_InitOrvantDefaultValues_NcMod_Execute(NC_MOD* mod, ErrorRecord* err) {
  NC_CYCPAR_LIST* l = *list_slot(mod);  /* built by _Init, which takes the memory */
  if (!l) {
    no_list(err);
    return 0;
  }
  if (l->phase == 0) {
    if (BootCycParTransfer(mod, l, err) != 0) return 1;
    l->phase = 2;
  } else if (l->phase == 1) {
    l->phase = 2;
  }
  return 0;
}

void BootCycPar_InitOrvantDefaultValues_NcMod(NC_MOD* mod, ErrorRecord* err) {
  BootCycPar_InitOrvantDefaultValues_NcMod_Init(mod);
  while (BootCycPar_InitOrvantDefaultValues_NcMod_Execute(mod, err) != 0) next_pass();
}

static unsigned defaults_step(NC_MOD* mod) { return BootCycPar_InitOrvantDefaultValues_NcMod_Execute(mod, &mod->netinit_err); }

void BootCycPar_InitOrvantDefaultValues_AllNcMod(MC_NC_LIST* list) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (!nc_boot_excluded(m)) BootCycPar_InitOrvantDefaultValues_NcMod_Init(m);
  nc_boot_poll_modules(list, nc_boot_included, defaults_step);
}

/* ---- test read ---- */

unsigned BootCycPar_ReadParTestCycComm(NC_MOD* mod, ErrorRecord* err) {
  NC_CYCPAR_LIST* l = nc_boot_cycpar_list(mod);
  if (!l) {
    no_list(err);
    return err->Number;
  }
  nc_cycpar_clear(l);
  for (unsigned k = 0; k < NC_AXIS_CHANNELS; ++k)
    if (present(mod, k)) nc_cycpar_add(l, PARID_TRACE_MAX_LEN, 0, 4, OBJ_TYPE_DEFAULTS, (uint8_t)k);
  while (BootCycParTransfer(mod, l, err) != 0) next_pass();
  return l->state == NC_CYCPAR_DONE ? 0u : err->Number;
}

/* ---- module data over the cyclic channel ---- */

#define NC_MODOPT_ACYC_SYSMOD 0x8u      /* module option: read the module data acyclically */
#define INFO13_NO_CYCLIC      4553u
#define SYNC_TICKS            999u
#define STATUS_SYNCHRON       0x100000u
#define STATUS_READY          0x01u
#define STATUS_NOT_ENABLED    0x10u
#define SECTION_IDENT_OFS     29u
#define OBJ_TYPE_SYSMOD       0u
#define DRV_ERR_ABSENT        2u      /* the drive's answer: the module is not on the drive */

/* Phases of the cyclic reading. */
enum { SM_START = 0, SM_SYNC = 1, SM_READ = 2, SM_RESULT = 3, SM_END = 4 };

static uint32_t* read_start_tick(NC_MOD* mod) {
  return (uint32_t*)(void*)((uint8_t*)mod + NC_BOOT_SYSMOD_TICK_OFS);
}

static int sync_time_out(NC_MOD* mod) { return (uint32_t)(nc_boot_now() - *read_start_tick(mod)) >= SYNC_TICKS; }

static void not_synchron(ErrorRecord* err) {
  err->ParID = 0;
  err->Number = NC_INF_NOT_SYNCHRON;
  err->Info = 10;
}

/* Channel 0's cyclic status word into its status record, traced when it changed. */
static uint32_t cyclic_status(NC_MOD* mod) {
  NC_CYC_STATUS_REC* sr = &mod->status_rec[0];
  const uint32_t s = mod->cyc_par[0].drive_status;
  sr->status = s;
  if (s != sr->prev_status) {
    sr->prev_status = s;
    const NC_OBJ_ELE* me = nc_boot_ele(mod, 6);
    write_info_net_trace_pardat4B(mod, NC_TRC_KIND_OBJECT, me ? me->obj_type : 0, 0, NC_EV_STATUS_WORD, &s);
  }
  return s;
}

unsigned BootCycPar_WaitDriveSynchron(NC_MOD* mod, NC_CYCPAR_LIST* list, ErrorRecord* err) {
  if (nc_boot_is_virtual(mod)) return 0;
  NC_CYC_PAR_REQ* r = nc_cyc_par(mod, 0);
  if (!(cyclic_status(mod) & STATUS_SYNCHRON)) {
    if (sync_time_out(mod)) {
      not_synchron(err);
      return 0;
    }
    r->waiting = 0;
    list->state = NC_CYCPAR_SEND;
    return 1;
  }
  NC_BOOT_MOD* b = nc_boot(mod);
  for (;;) {
    if (list->state == NC_CYCPAR_SEND) {
      r->par_id = NC_PAR_GENERAL_STATUS;
      r->trace_on_error = 1;
      if (cyc_par_requ(mod, err, 0, OBJ_TYPE_SYSMOD, 0) != 0) {
        list->state = NC_CYCPAR_NOT_SENT;
        return 0;
      }
      list->state = NC_CYCPAR_WAIT;
      return 1;
    }
    if (list->state != NC_CYCPAR_WAIT) return 0;
    if (r->waiting && cyc_par_resp(mod, err, 0) == 1) return 1;
    if (r->resp_par_id == NC_NET_PARID_ERROR) {
      list->state = NC_CYCPAR_DRIVE_ERR;
      return 0;
    }
    if (r->resp_par_id == 0) {
      if (sync_time_out(mod)) {
        list->state = NC_CYCPAR_NO_ANSWER;
        return 0;
      }
      *err = mod->empty_err;
      list->state = NC_CYCPAR_SEND;
      continue;
    }
    uint32_t s = 0;
    memcpy(&s, r->resp + 2, 4);
    if (s != b->last_status) {
      b->last_status = s;
      nc_boot_trace(mod, NC_PAR_GENERAL_STATUS, &s, 4);
    }
    if ((s & STATUS_READY) && !(s & STATUS_NOT_ENABLED)) return 0;
    list->state = NC_CYCPAR_SEND;
    if (sync_time_out(mod)) {
      not_synchron(err);
      return 0;
    }
    return 1;
  }
}

/* Whether the module data may be read over the cyclic channel: the module's option, the
 * interface's information 13, channel 0 present with its parameter channel in the frames. */
static int cyclic_reading_possible(NC_MOD* mod) {
  if (mod->options & NC_MODOPT_ACYC_SYSMOD) return 0;
  if (nc_boot_is_plk(mod)) {
    const uint32_t info13 = nc_boot(mod)->last_info13;
    if (info13 == 0 || info13 == INFO13_NO_CYCLIC) return 0;
  }
  if (!mod->channel[0].present) return 0;
  const NC_PDO_MAP* map = nc_pdo_map(mod, 0);
  return map->to[0].length && map->from[0].length && map->from[1].length;
}

unsigned BootCycPar_GetNcSysModDat_Enable_NcMod(NC_MOD* mod, ErrorRecord* err) {
  NC_BOOT_MOD* b = nc_boot(mod);
  b->cyc_read_enabled = 0;
  if (!cyclic_reading_possible(mod)) return 0;
  WaitForState_NcMod(mod, WaitPlkCycCommEnable, 0);
  if (nc_boot_is_plk(mod) && nc_boot_pl_state(mod) != 5) return 0;
  mod->drive_channels = 1;
  if (NetworkInit_InitCyclicPlkOperation(mod, err) != 0) return 1;
  b->cyc_read_enabled = 1;
  return 0;
}

void BootCycPar_GetNcSysModDat_Enable_AllNcMod(MC_NC_LIST* list) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (nc_boot_is_plk(m) && !nc_boot_excluded(m)) BootCycPar_GetNcSysModDat_Enable_NcMod(m, &m->netinit_err);
}

/* The reads of one record: its length (by the ParID of its kind) and version and, for a
 * POWERLINK drive, its date and time and the section's first bytes from offset 29 into
 * bytes 12 to 17 (the boot loader's read after the bytes remaining). Then the block is
 * closed. */
static void add_record_reads(NC_CYCPAR_LIST* l, uint16_t kind, NC_SYSMOD_REC* rec, int plk, int remaining) {
  NC_CYCPAR_ENTRY* e;
  if ((e = nc_cycpar_add(l, kind, 0, 4, OBJ_TYPE_SYSMOD, 0)) != NULL) e->address = &rec->length;
  if ((e = nc_cycpar_add(l, NC_PAR_MOD_VERSION, 0, 2, OBJ_TYPE_SYSMOD, 0)) != NULL) e->address = &rec->version;
  if (plk) {
    if ((e = nc_cycpar_add(l, NC_PAR_MOD_STAMP, 0, 5, OBJ_TYPE_SYSMOD, 0)) != NULL) e->address = rec->stamp;
    if ((e = nc_cycpar_add(l, NC_PAR_MOD_SECTION, 1, 4, OBJ_TYPE_SYSMOD, 0)) != NULL) put32(e->data, 0);
    if ((e = nc_cycpar_add(l, NC_PAR_READ_OFFSET, 1, 4, OBJ_TYPE_SYSMOD, 0)) != NULL) put32(e->data, SECTION_IDENT_OFS);
    if (remaining) nc_cycpar_add(l, NC_PAR_READ_REMAINING, 0, 4, OBJ_TYPE_SYSMOD, 0);
    if ((e = nc_cycpar_add(l, NC_PAR_SEG_READ, 0, 6, OBJ_TYPE_SYSMOD, 0)) != NULL) e->address = rec->ident;
  }
  nc_cycpar_add(l, NC_PAR_READ_ABORT, 1, 0, OBJ_TYPE_SYSMOD, 0);
}

void BootCycPar_GetNcSysModDat_NcMod_Init(NC_MOD* mod) {
  NC_BOOT_MOD* b = nc_boot(mod);
  memset(&b->bsl, 0, sizeof b->bsl);
  memset(&b->os, 0, sizeof b->os);
  if (nc_boot_is_virtual(mod)) {
    const uint8_t id = mod->node_kind == NC_NODE_HXR ? NC_DRIVE_ID_HXR : NC_DRIVE_ID_SIM;
    b->bsl.ident[0] = b->os.ident[0] = id;
  }
  NC_CYCPAR_LIST* l = nc_boot_cycpar_list(mod);
  if (!l) return;
  nc_cycpar_clear(l);
  const int plk = nc_boot_is_plk(mod);
  nc_cycpar_add(l, NC_PAR_WRITE_ABORT, 1, 0, OBJ_TYPE_SYSMOD, 0);
  nc_cycpar_add(l, NC_PAR_READ_ABORT, 1, 0, OBJ_TYPE_SYSMOD, 0);
  add_record_reads(l, NC_PAR_MOD_BSL, &b->bsl, plk, 1);
  add_record_reads(l, NC_PAR_MOD_SYS, &b->os, plk, 0);
}

/* The list's end: the records' states, the drive ID and the hardware version. */
static void sysmod_result(NC_MOD* mod, ErrorRecord* err) {
  NC_BOOT_MOD* b = nc_boot(mod);
  if (err->Number == DRV_ERR_ABSENT && err->ParID == NC_PAR_MOD_SYS) {
    b->os.state = NC_SYSMOD_ABSENT;
    *err = mod->empty_err;
  } else if (err->Number) {
    return;
  } else {
    b->os.state = NC_SYSMOD_VALID;
    nc_boot_trace(mod, NC_EV_SYS_DRIVE_ID, &b->os.ident[0], 1);
    if (nc_boot_is_plk(mod)) nc_boot_trace(mod, NC_EV_SYS_HW_VERSION, &b->os.ident[3], 1);
  }
  b->bsl.state = NC_SYSMOD_VALID;
  b->drive_id = b->bsl.ident[0];
  b->hw_version = b->bsl.ident[3];
  mod->netinit_step = 300;
  ErrorRecord r = mod->empty_err;
  init_ncmod_max_channel(mod, &r);
}

unsigned BootCycPar_GetNcSysModDat_NcMod_Execute(NC_MOD* mod, ErrorRecord* err) {
  NC_CYCPAR_LIST* l = *list_slot(mod);  /* built by _Init, which takes the memory */
  if (!l) {
    no_list(err);
    return 0;
  }
  NC_BOOT_MOD* b = nc_boot(mod);
  for (;;) {
    switch (l->phase) {
      case SM_START:
        if (nc_boot_is_plk(mod)) {
          b->last_status = 0xFFFFFFFFu;
          mod->status_rec[0].prev_status = 0xFFFFFFFFu;
        }
        *read_start_tick(mod) = nc_boot_now();
        l->state = NC_CYCPAR_SEND;
        l->phase = SM_SYNC;
        break;
      case SM_SYNC:
        if (BootCycPar_WaitDriveSynchron(mod, l, err) != 0) return 1;
        if (err->Number == NC_INF_NOT_SYNCHRON) {
          *err = mod->empty_err;
          b->not_synchron = 1;
          l->phase = SM_END;
          return 0;
        }
        if (err->Number || l->state >= NC_CYCPAR_NOT_SENT) {
          l->phase = SM_END;
          return 0;
        }
        l->state = NC_CYCPAR_SEND;
        l->phase = SM_READ;
        break;
      case SM_READ:
        if (BootCycParTransfer(mod, l, err) != 0) return 1;
        l->phase = SM_RESULT;
        break;
      case SM_RESULT:
        sysmod_result(mod, err);
        l->phase = SM_END;
        return 0;
      default:
        return 0;
    }
  }
}

static int sysmod_served(NC_MOD* mod) {
  return nc_boot_is_plk(mod) && !nc_boot_excluded(mod) && nc_boot(mod)->cyc_read_enabled;
}
static unsigned sysmod_step(NC_MOD* mod) { return BootCycPar_GetNcSysModDat_NcMod_Execute(mod, &mod->netinit_err); }

void BootCycPar_GetNcSysModDat_AllNcMod(MC_NC_LIST* list) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (sysmod_served(m)) BootCycPar_GetNcSysModDat_NcMod_Init(m);
  nc_boot_poll_modules(list, sysmod_served, sysmod_step);
}
