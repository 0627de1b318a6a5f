/* The multi-axis trace's idle commands by the trace object's command state (see
 * nc_mutrc.h): start, stop, refused action, status poll (with the upload that a started
 * trace's end asks for), upload, and the trace configuration's load and save. */
#include "trace/nc_mutrc.h"
#include "data/nc_hprio.h"
#include "data/nc_par_write.h"
#include "link/nc_modcmd.h"
#include "net/nc_net.h"
#include "nc_util.h"

#define PAR_STATUS 129u

/* One object of the status poll: its trace state read when it is still held. */
static void poll_object(MC_NC_LIST* list, MUTRC_DATA* d, NC_OBJ_ELE* te) {
  rzt_hprio_command_execute(list, te->module);
  if (!te->cmd_busy) return;
  if (te->cmd_pending & 4u) d->flags |= MUTRC_REQ_STOP;
  if (nc_object_request(te->module, te, &d->job_err, PAR_STATUS, 0, 0, 6)) {
    d->flags |= MUTRC_REQ_STOP;
    mutrc_free_trace_obj(te, 1);
    return;
  }
  *mutrc_trace_state(te) = nc_acyc(te->module)->resp[4];
  if (*mutrc_trace_state(te) <= 1u) mutrc_free_trace_obj(te, 0);
}

void rzt_cmd_mutrc_read_status(MC_NC_LIST* list, MUTRC_DATA* d) {
  uint8_t highest = 0;
  for (unsigned i = 0; i <= d->entries; ++i) {
    NC_OBJ_ELE* te = i < d->entries ? d->entry[i].ele : d->trigger.ele;
    if (!te) continue;
    poll_object(list, d, te);
    if (*mutrc_trace_state(te) > highest) highest = *mutrc_trace_state(te);
  }
  d->cfg.status = highest;
  if (highest > 1u) return;
  if (!d->job_err.Number && list->trace_start_variant) {
    rzt_cmd_mutrc_upload(list, d, 0);
    list->trace_start_variant = 0;
  }
  d->flags &= (uint8_t)~MUTRC_REQ_POLL;
}

void rzt_mutrc_command_execute(MC_NC_LIST* list, NC_OBJ_ELE* ele, MUTRC_DATA* d) {
  if (!list || !ele || !d) return;
  switch (ele->cmd_state) {
    case MUTRC_STATE_START: rzt_cmd_mutrc_start(list, d); break;
    case MUTRC_STATE_STOP: rzt_cmd_mutrc_stop(list, d); break;
    case MUTRC_STATE_REFUSED: d->job_err.Number = ele->cmd_param; break;
    case MUTRC_STATE_STATUS: rzt_cmd_mutrc_read_status(list, d); break;
    case MUTRC_STATE_UPLOAD: rzt_cmd_mutrc_upload(list, d, 1); break;
    case MUTRC_STATE_LOAD: rzt_cmd_mutrc_mtc_load(list, d); break;
    case MUTRC_STATE_SAVE: rzt_cmd_mutrc_mtc_save(list, d); break;
    default: break;
  }
  nc_cs_enter(list->cs_glvar);
  ele->cmd_end = NC_HP_END_ENDED;
  nc_cs_leave(list->cs_glvar);
}
