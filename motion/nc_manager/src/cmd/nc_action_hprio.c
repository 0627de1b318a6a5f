/* High-priority commands: stopping a movement (3, 261), halting it (130, 219) and
 * stopping an axis setup (16384, 261). They may overtake an ordinary command of the same
 * channel; their first step runs within the call when the caller may. */
#include "cmd/nc_action.h"
#include "nc_steps.h"
#include "nc_util.h"

/* The setup's own command word in the setup area, by running setup subject. */
static int setup_cmd_word(uint8_t subject, unsigned* ofs) {
  switch (subject) {
    case 3u: *ofs = 1092u; return 1;
    case 105u: *ofs = 1016u; return 1;
    case 141u: *ofs = 828u; return 1;
    case 142u: *ofs = 916u; return 1;
    case 143u: *ofs = 992u; return 1;
    case 144u: *ofs = 1072u; return 1;
    default: return 0;
  }
}

static uint8_t* setup_area(NC_OBJ_ELE* ele, unsigned flags) {
  NC_OBJ_ELE* ref = (NC_OBJ_ELE*)(uintptr_t)nc_get32(ele->data, (flags & NC_ACT_FLAG_SECOND) ? AX_ELE_REF2 : AX_ELE_REF1);
  return (ref && ref->data) ? (uint8_t*)ref->data : (uint8_t*)ele->data;
}

static void save_move_status(NC_OBJ_ELE* ele, uint16_t kind, uint16_t subject) {
  uint8_t* as = nc_axis_state(ele);
  nc_put16(as, AS_MOVE_SAVED, nc_live_get16(ele->data, AX_MOVE_KIND));
  nc_put16(as, AS_MOVE_SAVED + 2, nc_live_get16(ele->data, AX_MOVE_SUBJECT));
  nc_live_put16(ele->data, AX_MOVE_KIND, kind);
  nc_live_put16(ele->data, AX_MOVE_SUBJECT, subject);
}

unsigned short nc_act_hprio(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action, unsigned flags,
                            unsigned caller_class) {
  switch (ele->obj_type) {
    case NC_OBJ_MODULE: return NC_ACT_SUBJECT;
    case NC_OBJ_V_AXIS:
      if (action != 261u) return NC_ACT_ACTION;
      if (subject == 16384u) return NC_ACT_OBJ_TYPE;
      break;
    case NC_OBJ_AXIS: break;
    default: return NC_ACT_OBJ_TYPE;
  }
  if (!ele->data || !ele->axis_state) return NC_ACT_NO_DATA;
  NC_MOD* mod = ele->module;
  MC_NC_LIST* list = mod->list;
  if (!sem_alloc(&ele->hp_busy, list->cs_cmd)) return nc_act_busy_answer(ele);
  /* The channel's masks and the axis state are the cyclic task's too: written under the
   * section its channel step holds. */
  nc_cs_enter(list->cs_glvar);
  uint8_t* as = nc_axis_state(ele);
  const uint8_t bit = ele->channel_bit;
  if (subject == 3u || subject == 130u) {
    save_move_status(ele, subject == 3u ? 261u : 130u, subject == 3u ? 261u : 219u);
    if (subject == 3u && ele->obj_type == NC_OBJ_AXIS) as[AS_STOP_REQUEST] = 1;
    *nc_mask(ele, MASK_STOP_REQUEST) |= bit;
    *nc_mask(ele, MASK_MOTION_ACTIVE) |= bit;
    ele->hp_state = subject == 3u ? 500u : 501u;
  } else {
    *nc_mask(ele, MASK_SETUP_STOP) |= bit;
    ele->hp_state = 503u;
    uint8_t* area = setup_area(ele, flags);
    area[AX_SETUP_STATE] = 1;
    nc_put16(area, AX_SETUP_CMD, 261u);
    nc_put16(as, AS_SETUP_STATUS, 261u);
    nc_put16(as, AS_SETUP_INTERVAL, mod->cycles_100ms);
    nc_put16(as, AS_SETUP_COUNTDOWN, mod->cycles_100ms);
    unsigned word;
    if (setup_cmd_word(as[AS_SETUP_SUBJECT], &word)) nc_put16(area, word, 261u);
    as[AS_SETUP_ACTIVE] = 1;
  }
  ele->hp_subject = subject;
  ele->hp_end = 0;
  ele->hp_pending |= 1u;
  NC_CHANNEL_CMD* ch = nc_channel(ele);
  ++ch->pending_hp;
  if (ch->pending_hp == 1u && ch->step_taken == 0u && caller_class == list->cyc_task_class) {
    const NC_STEP_FN step = nc_step_entries.hprio_command_execute;
    if (step && step(mod, ele) == 0) {
      ele->hp_end = 0;
      ele->hp_pending &= (uint8_t)~1u;
      sem_free(&ele->hp_busy, list->cs_cmd);
      --ch->pending_hp;
    } else {
      ch->next_hp = ele->own_index;
    }
  }
  nc_cs_leave(list->cs_glvar);
  return NC_ACT_OK;
}
