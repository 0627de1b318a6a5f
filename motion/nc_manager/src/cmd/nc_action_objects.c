/* Ordinary commands of module objects (the drive's parameter trace, subject 304) and of
 * the multi-axis trace object (subjects 304 and 305). Their steps run in the module and
 * trace command functions; here the command is checked and stored. */
#include "cmd/nc_action.h"
#include "nc_util.h"
#include <string.h>

/* Checks a command and stores it in the element as a state number with a parameter, for later
   steps to carry out. A command that meets an active trace or upload is not refused at the call:
   it is stored as state 604 with the error number as parameter and answers NC_ACT_STARTED like the
   others. Trace state and upload status are prepared before the command is stored. */
static unsigned short store(NC_OBJ_ELE* ele, uint16_t state, uint16_t param) {
  ele->cmd_state = state;
  ele->cmd_param = param;
  ele->cmd_mode = 0;
  return NC_ACT_STARTED;
}

unsigned short nc_act_module_object(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action) {
  if (subject != 304u) return NC_ACT_SUBJECT;
  uint8_t* d = ele->data;
  if (!d) return NC_ACT_NO_DATA;
  switch (action) {
    case 260u:
      /* States 0 and 1 allow a start; the 20 set below already counts as active, so a second start
         goes to 604. */
      if (d[MO_TRACE_STATE] > 1u) return store(ele, 604u, NC_ERR_TRACE_ACTIVE);
      d[MO_TRACE_STATE] = 20;
      return store(ele, 600u, 0);
    case 261u: return store(ele, 601u, 0);
    case 338u: {
      uint8_t* up = ((NC_MODOBJ_DATA*)d)->drvtrc_area;
      if (!up) return NC_ACT_NO_DATA;
      /* up[1] locks the upload area just for the test and the claim, while up[0] holds the
         claiming node and outlasts this call. */
      if (!sem_alloc(&up[1], ele->module->list->cs_cmd)) return NC_ACT_BUSY;
      unsigned short r;
      if (up[0]) {
        r = store(ele, 604u, NC_ERR_UPLOAD_ACTIVE);
      } else {
        memset(up + 2, 0, 6);
        up[0] = ele->module->node;
        r = store(ele, 602u, 0);
      }
      up[1] = 0;
      return r;
    }
    default: return NC_ACT_ACTION;
  }
}

static void clear_upload(uint8_t* d) {
  nc_put32(d, MT_UPLOAD, 0);
  d[MT_UPLOAD + 4] = d[MT_UPLOAD + 5] = 0;
}

unsigned short nc_act_trace_object(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action) {
  if (subject != 304u && subject != 305u) return NC_ACT_SUBJECT;
  uint8_t* d = ele->data;
  if (!d) return NC_ACT_NO_DATA;
  MC_NC_LIST* list = ele->module->list;
  if (subject == 304u) {
    unsigned short r = NC_ACT_ACTION;
    /* Every case below has to end in break: a return from inside the switch would keep the section
       held. */
    nc_cs_enter(list->cs_glvar);
    switch (action) {
      case 260u:
      case 601u:
        if (list->active_trace) {
          r = store(ele, 604u, NC_ERR_TRACE_ACTIVE);
          break;
        }
        d[MT_TRACE_STATE] = 20;
        list->trace_stop_request = 0;
        /* Stored plus one because 0 means no active trace; element 0 is entered as 1. */
        list->active_trace = (uint8_t)(ele->own_index + 1u);
        if (action == 601u) clear_upload(d);
        list->trace_start_variant = action == 601u;
        if (list->trace2_data == d && list->multi_trace_data) ((uint8_t*)list->multi_trace_data)[MT_TRACE_STATE] = 21;
        r = store(ele, 600u, 0);
        break;
      case 261u:
        /* Without an active trace no request is raised, but the stop is stored all the same. */
        if (list->active_trace) list->trace_stop_request = 1;
        list->trace_start_variant = 0;
        r = store(ele, 601u, 0);
        break;
      case 341u:
      case 679u:
        clear_upload(d);
        r = store(ele, 609u, 0);
        break;
      default: break;
    }
    nc_cs_leave(list->cs_glvar);
    return r;
  }
  switch (action) {
    case 276u:
      /* State 21, which a start under subject 304 can set in the multi-trace data, is accepted
         here; 20 is not. */
      if (d[MT_TRACE_STATE] == 21u || d[MT_TRACE_STATE] < 2u) {
        clear_upload(d);
        return store(ele, 610u, 0);
      }
      return store(ele, 604u, NC_ERR_TRACE_ACTIVE);
    case 341u: clear_upload(d); return store(ele, 611u, 0);
    default: return NC_ACT_ACTION;
  }
}
