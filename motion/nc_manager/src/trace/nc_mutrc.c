/* The multi-axis trace's drive side (see nc_mutrc.h): the trace list that groups the
 * configured channels by the drive channel that records them, the allocation and release
 * of those drive trace objects, their configuration and trace commands over the acyclic
 * channel, and the idle commands start and stop. The status poll and the dispatch of the
 * idle commands are nc_mutrc_idle.c, the upload nc_mutrc_upload.c. Everything runs in
 * the idle task; the cyclic task works on the record's network command, flags and poll
 * countdown (trace/nc_mutrc_cmd.c). */
#include "trace/nc_mutrc.h"
#include "cmd/nc_action.h"
#include "data/nc_hprio.h"
#include "data/nc_par_write.h"
#include "link/nc_modcmd.h"
#include "net/nc_net.h"
#include "nc_util.h"
#include <string.h>

#define PAR_TRG_PARID    131u
#define PAR_TRG_EVENT    132u
#define PAR_TRG_THRESH   133u
#define PAR_TRG_WINDOW   134u
#define PAR_DATUM_PARID  135u
#define PAR_COMMAND      137u
#define PAR_DATUM_INDEX  140u
#define PAR_RECORDING    141u
#define PAR_SAMPLING     142u
#define PAR_DELAY        143u
#define PAR_READ_ABORT   1062u
#define TRACE_RUNNING    20u
#define ELE_TRACE_OBJECT 6u   /* a module's trace objects follow its axes and virtual axes */

static unsigned fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->Number = number;
  err->Info = info;
  return 1;
}

uint8_t* mutrc_trace_state(NC_OBJ_ELE* te) { return (uint8_t*)te->data + MO_TRACE_STATE; }

unsigned mutrc_drive_request(MC_NC_LIST* list, NC_OBJ_ELE* te, ErrorRecord* err, uint16_t par_id, uint8_t service,
                             uint16_t req_len, uint16_t resp_len) {
  rzt_hprio_command_execute(list, te->module);
  return nc_object_request(te->module, te, err, par_id, service, req_len, resp_len);
}

/* ---- drive trace objects ------------------------------------------------------------- */

/* The element whose data record is `record`, found among the list's elements (the
 * address comes from the application: it is compared, never read through). */
static NC_OBJ_ELE* element_of_record(MC_NC_LIST* list, const void* record) {
  NC_OBJ_ELE* e = list->first_element;
  for (unsigned i = 0; e && i < list->element_count; ++i)
    if (e[i].data == record) return &e[i];
  return NULL;
}

NC_OBJ_ELE* ptr_trace_obj_list_for_nc_object(MC_NC_LIST* list, const void* record, int check) {
  if (!list || !record) return NULL;
  NC_OBJ_ELE* e = check ? element_of_record(list, record) : *(NC_OBJ_ELE* const*)record;
  if (!e || !e->module || !e->module->first_ele) return NULL;
  return &e->module->first_ele[ELE_TRACE_OBJECT + e->index % NC_AXIS_CHANNELS];
}

uint16_t mutrc_allocate_trace_obj(NC_OBJ_ELE* te, MC_NC_LIST* list) {
  if (!te->module->channel[te->index % NC_AXIS_CHANNELS].present) return NC_ERR_MUTRC_TRG_NOT_ENABLED;
  if (*mutrc_trace_state(te) > 1u) return NC_ERR_MUTRC_TRG_ACTIVE;
  if (!sem_alloc(&te->cmd_busy, list->cs_cmd)) return NC_ERR_MUTRC_TRG_NO_CMD;
  nc_cs_enter(list->cs_glvar);
  te->cmd_state = 0;
  te->cmd_pending = 1;
  nc_cs_leave(list->cs_glvar);
  *mutrc_trace_state(te) = TRACE_RUNNING;
  return 0;
}

void mutrc_free_trace_obj(NC_OBJ_ELE* te, int clear_state) {
  if (!te) return;
  MC_NC_LIST* list = te->module->list;
  if (clear_state) *mutrc_trace_state(te) = 0;
  nc_cs_enter(list->cs_glvar);
  const uint8_t pending = te->cmd_pending;
  te->cmd_pending = 0;
  if (!(pending & 4u)) sem_free(&te->cmd_busy, list->cs_cmd);
  nc_cs_leave(list->cs_glvar);
}

unsigned mutrc_transfer_trace_cmd_trace_obj(MC_NC_LIST* list, NC_OBJ_ELE* te, ErrorRecord* err, uint16_t command) {
  rzt_hprio_command_execute(list, te->module);
  if (!te->cmd_busy) return 0;
  memcpy(nc_acyc(te->module)->req + 4, &command, 2);
  if (nc_object_request(te->module, te, err, PAR_COMMAND, 1, 2, 6)) return 1;
  if (command != MUTRC_CMD_STOP) *nc_trace_status_seen(te->module, te->index) = TRACE_RUNNING;
  return 0;
}

/* ---- trace list ---------------------------------------------------------------------- */

/* Five times the manager cycles in 100 ms that the first module keeps. */
static uint32_t poll_reload(const MC_NC_LIST* list) {
  return list->first_module ? 5u * list->first_module->cycles_100ms : 0u;
}

unsigned rzt_cmd_mutrc_init_ncman_config(MC_NC_LIST* list, MUTRC_DATA* d, int allocate) {
  memset(&d->net_cmd, 0, offsetof(MUTRC_DATA, poll_reload) - offsetof(MUTRC_DATA, net_cmd));
  d->poll_reload = poll_reload(list);
  ErrorRecord* err = &d->job_err;
  const MUTRC_CONFIG* c = &d->cfg;
  if (c->TriggerNcObject && c->TriggerParID && c->TriggerEvent) {
    NC_OBJ_ELE* te = ptr_trace_obj_list_for_nc_object(list, c->TriggerNcObject, 1);
    if (!te) return fail(err, NC_ERR_MUTRC_TRIGGER, 0);
    const uint16_t e = allocate ? mutrc_allocate_trace_obj(te, list) : 0u;
    if (e) return fail(err, e, 0);
    d->trigger.ele = te;
  }
  for (unsigned i = 0; i < MUTRC_MAX_CHANNELS; ++i) {
    const MUTRC_CHANNEL* ch = &c->channel[i];
    if (!ch->NcObject) continue;
    NC_OBJ_ELE* te = ptr_trace_obj_list_for_nc_object(list, ch->NcObject, 1);
    if (!te) return fail(err, NC_ERR_MUTRC_CHANNEL, i);
    if (!ch->ParID) continue;
    MUTRC_ENTRY* en = NULL;
    if (te == d->trigger.ele) {
      en = &d->trigger;
      if (en->count == 0) en->first = (uint8_t)i;
    } else {
      for (unsigned k = 0; k < d->entries && !en; ++k)
        if (d->entry[k].ele == te) en = &d->entry[k];
      if (!en) {
        const uint16_t e = allocate ? mutrc_allocate_trace_obj(te, list) : 0u;
        if (e) return fail(err, (uint16_t)(e + 1u), i);
        en = &d->entry[d->entries++];
        en->ele = te;
        en->first = (uint8_t)i;
      }
    }
    if (++en->count > MUTRC_MAX_PER_OBJECT) return fail(err, NC_ERR_MUTRC_TOO_MANY, MUTRC_MAX_PER_OBJECT);
  }
  if (d->entries == 0 && d->trigger.count == 0) return fail(err, NC_ERR_MUTRC_NO_CHANNEL, 0);
  return 0;
}

unsigned mutrc_block_count(const MUTRC_DATA* d) { return d->entries + (d->trigger.ele && d->trigger.count ? 1u : 0u); }

/* ---- configuration ------------------------------------------------------------------- */

unsigned mutrc_transfer_config_trace_obj(MC_NC_LIST* list, MUTRC_DATA* d, const MUTRC_ENTRY* en, int is_trigger) {
  const MUTRC_CONFIG* c = &d->cfg;
  NC_PAR_WRITE_LIST pl;
  pl.count = pl.index = 0;
  nc_par_write_add(&pl, PAR_COMMAND, MUTRC_CMD_STOP, 2);
  unsigned k = 0;
  for (unsigned i = 0; i < MUTRC_MAX_CHANNELS && k < MUTRC_MAX_PER_OBJECT; ++i) {
    const MUTRC_CHANNEL* ch = &c->channel[i];
    if (!ch->NcObject || !ch->ParID || ptr_trace_obj_list_for_nc_object(list, ch->NcObject, 1) != en->ele) continue;
    nc_par_write_add(&pl, PAR_DATUM_INDEX, k++, 2);
    nc_par_write_add(&pl, PAR_DATUM_PARID, ch->ParID, 2);
  }
  if (k < MUTRC_MAX_PER_OBJECT) {
    nc_par_write_add(&pl, PAR_DATUM_INDEX, k, 2);
    nc_par_write_add(&pl, PAR_DATUM_PARID, 0, 2);
  }
  const float offset = is_trigger || c->NetTriggerDelay > 0.0f ? 0.0f : c->NetTriggerDelay;
  nc_par_write_add(&pl, PAR_TRG_PARID, is_trigger ? c->TriggerParID : 0u, 2);
  nc_par_write_add(&pl, PAR_TRG_EVENT, is_trigger ? c->TriggerEvent : 0u, 1);
  nc_par_write_add_real(&pl, PAR_TRG_THRESH, is_trigger ? c->Threshold : 0.0f);
  nc_par_write_add_real(&pl, PAR_TRG_WINDOW, is_trigger ? c->Window : 0.0f);
  nc_par_write_add_real(&pl, PAR_RECORDING, c->TracingTime);
  nc_par_write_add_real(&pl, PAR_SAMPLING, c->SamplingTime);
  nc_par_write_add_real(&pl, PAR_DELAY, c->Delay + offset);
  nc_par_write_add(&pl, PAR_READ_ABORT, 0, 0);
  return rzt_init_execute(list, en->ele->module, en->ele, &d->job_err, &pl);
}

/* ---- commands ------------------------------------------------------------------------ */

void rzt_cmd_mutrc_start(MC_NC_LIST* list, MUTRC_DATA* d) {
  ErrorRecord* err = &d->job_err;
  if (rzt_cmd_mutrc_init_ncman_config(list, d, 1) == 0) d->net_cmd = 1;
  for (unsigned i = 0; i < d->entries && !err->Number; ++i) mutrc_transfer_config_trace_obj(list, d, &d->entry[i], 0);
  if (!err->Number && d->trigger.ele) mutrc_transfer_config_trace_obj(list, d, &d->trigger, 1);
  if (!err->Number) {
    for (unsigned i = 0; i < d->entries; ++i)
      if (mutrc_transfer_trace_cmd_trace_obj(list, d->entry[i].ele, err, MUTRC_CMD_START_NET)) {
        d->started = (uint8_t)i;
        break;
      }
    if (!err->Number && d->trigger.ele) {
      const uint16_t cmd = d->entries && d->cfg.NetTriggerDelay > 0.0f ? MUTRC_CMD_START_NET : MUTRC_CMD_START;
      if (mutrc_transfer_trace_cmd_trace_obj(list, d->trigger.ele, err, cmd)) d->started = d->entries;
    }
    if (!err->Number) {
      d->net_cmd = 2;
      d->poll_count = d->poll_reload;
      d->flags |= MUTRC_REQ_POLL;
    }
  }
  if (!err->Number) return;
  for (unsigned i = d->started; i < d->entries; ++i) mutrc_free_trace_obj(d->entry[i].ele, 1);
  if (d->trigger.ele) {
    mutrc_free_trace_obj(d->trigger.ele, 1);
    d->trigger.ele = NULL;
    d->trigger.count = 0;  /* forgotten: no block of it for an upload of the started ones */
  }
  if (d->started) {
    d->poll_count = d->poll_reload;
    d->flags |= MUTRC_REQ_POLL | MUTRC_REQ_STOP;
  } else {
    d->cfg.status = 0;
  }
}

void rzt_cmd_mutrc_stop(MC_NC_LIST* list, MUTRC_DATA* d) {
  MUTRC_DATA* x = list->active_trace == 1u ? (MUTRC_DATA*)list->multi_trace_data
                  : list->active_trace   ? (MUTRC_DATA*)list->trace2_data
                                         : NULL;
  if (!x) return;
  for (unsigned i = 0; i < x->entries; ++i)
    if (mutrc_transfer_trace_cmd_trace_obj(list, x->entry[i].ele, &d->job_err, MUTRC_CMD_STOP))
      mutrc_free_trace_obj(x->entry[i].ele, 1);
  if (x->trigger.ele && mutrc_transfer_trace_cmd_trace_obj(list, x->trigger.ele, &d->job_err, MUTRC_CMD_STOP))
    mutrc_free_trace_obj(x->trigger.ele, 1);
}
