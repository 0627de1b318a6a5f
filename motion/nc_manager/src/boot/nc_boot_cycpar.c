/* Boot parameter lists over the cyclic parameter channels (see nc_boot_cycpar.h): the
 * list's step machine, the drive's default values and the test read. The idle task polls
 * a list in passes, giving the rest of each pass to the cyclic task that carries the
 * requests, until no list of the modules served is busy. */
#include "boot/nc_boot_cycpar.h"
#include "boot/nc_boot.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "nc_list_init.h"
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

void BootCycPar_InitOrvantDefaultValues_AllNcMod(MC_NC_LIST* list) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (!nc_boot_excluded(m)) BootCycPar_InitOrvantDefaultValues_NcMod_Init(m);
  for (;;) {
    unsigned busy = 0;
    for (NC_MOD* m = list->first_module; m; m = m->next)
      if (!nc_boot_excluded(m)) busy |= BootCycPar_InitOrvantDefaultValues_NcMod_Execute(m, &m->netinit_err);
    if (!busy) return;
    next_pass();
  }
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
