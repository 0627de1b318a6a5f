/* Subjects 403 (the network: network initialisation of one drive or of all, basis
 * initialisation, the interface and cyclic-data queries), (33171, 257) (acknowledging an
 * NC system restart) and 404 (the network trace on the network globals), and the network
 * status of a module when its network initialisation starts. */
#include "orv10/orv_atomic.h"
#include "cmd/nc_action.h"
#include "nc_idle.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "config/nc_config_summary.h"
#include <string.h>

/* Carries out the network commands of an object: each action is answered at once from module and
   list fields, posted to the idle task as a job, or turned into a network initialisation. An
   initialisation is guarded by one flag per module; a run for one drive takes its own module's
   flag, a run for all must hold every one. The list's cycle state is shared with other tasks and
   moves here only from NONE to FIRST or from DONE to REINIT, after the fields that belong to the
   run are set. The trace commands keep the mark in the ring header, the list and the network
   globals in step. */
#define CYCLE_STATE_NONE   0u
#define CYCLE_STATE_FIRST  10u
#define CYCLE_STATE_REINIT 99u
#define CYCLE_STATE_DONE   100u

static uint8_t* net_global(MC_NC_LIST* list) { return (uint8_t*)list->net_global; }

/* Called once the initialisation flag is held. Clearing the axis bytes keeps an axis from still
   reading as up from the run before; virtual axes, absent channels and elements without data are
   left alone. */
void SetAxObjectUserStatus_NETPHASE_INIT_STARTED(NC_MOD* mod) {
  mod->net_phase_above0 = 1;
  mod->cyclic_active = 0;
  mod->drive_answered = 0;
  for (unsigned i = 0; i < NC_ELE_PER_MODULE && mod->first_ele; ++i) {
    NC_OBJ_ELE* e = &mod->first_ele[i];
    /* The index test has to come before the channel lookup, which would otherwise reach past the
       array. */
    if (e->obj_type != NC_OBJ_AXIS || e->index >= NC_AXIS_CHANNELS || !mod->channel[e->index].present || !e->data)
      continue;
    uint8_t* ax = e->data;
    ax[AX_NET_STARTED] = 1;
    ax[AX_NET_INIT] = 0;
    ax[AX_NET_UP] = 0;
  }
}

/* Every module's network-initialisation flag, or none: the ones taken are released
 * again when one is held already. */
static int take_all(MC_NC_LIST* list) {
  NC_MOD* m;
  /* Leaves m at the module whose flag was held already, or null when all were taken; the rollback
     uses it as its end. */
  for (m = list->first_module; m; m = m->next)
    if (!sem_alloc(&m->netinit_running, list->cs_cmd)) break;
  if (!m) return 1;
  /* Stops short of m, because that flag belongs to the run already going. With modules A, B and C
     and C held, only A and B are freed. */
  for (NC_MOD* r = list->first_module; r != m; r = r->next) sem_free(&r->netinit_running, list->cs_cmd);
  return 0;
}

static void release_all(MC_NC_LIST* list) {
  for (NC_MOD* m = list->first_module; m; m = m->next) sem_free(&m->netinit_running, list->cs_cmd);
}

/* On success the flags stay taken when this returns; they guard the run that has just been
   started. A refusal gives back what it took. */
static unsigned short init_all(NC_OBJ_ELE* ele, uint16_t action) {
  MC_NC_LIST* list = ele->module->list;
  uint8_t* ng = net_global(list);
  if (!take_all(list)) {
    nc_act_enter_error(ele, NC_ERR_NETINIT_ACTIVE);
    return NC_ACT_ERROR_WRITTEN;
  }
  /* The cycle state moves on in the cyclic and the idle task: read and set atomically;
   * out of NONE and DONE only an initialisation call moves it (one at a time, by the
   * flags taken above), so what is set for the run comes before the new state. */
  const uint8_t state = orv_atomic_acquire_u8(&list->cycle_state);
  if (state == CYCLE_STATE_NONE) {
    if (ng) ng[NG_INIT_RUNNING] = ng[NG_INIT_REQUESTED] = 1;
    /* The release store comes last, so a task that reads FIRST with acquire order also sees the
       two bytes set above. */
    orv_atomic_release_u8(&list->cycle_state, CYCLE_STATE_FIRST);
  } else if (state == CYCLE_STATE_DONE) {
    /* Action 512 gives 8 and 832 gives 9; nc_act_network passes no other action on to here. */
    list->prologue_next = action == 512u ? 8u : 9u;  /* the init mode */
    if (ng) {
      ng[NG_INIT_REQUESTED] = 1;
      ng[NG_REINIT] = 0;
    }
    orv_atomic_release_u8(&list->cycle_state, CYCLE_STATE_REINIT);
  } else {
    /* A basis initialisation runs: refused, and the flags taken for it go back, or every
     * later initialisation would find them taken. */
    release_all(list);
    return NC_ACT_ERROR_WRITTEN;
  }
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    /* The snapshot must precede the call below, which sets cyclic_active to 0. */
    m->cyclic_active_snap = m->cyclic_active;
    SetAxObjectUserStatus_NETPHASE_INIT_STARTED(m);
  }
  return NC_ACT_OK;
}

static unsigned short init_axis(NC_OBJ_ELE* ele, uint16_t action) {
  NC_MOD* mod = ele->module;
  MC_NC_LIST* list = mod->list;
  /* Tested before the flag is taken, so this refusal has nothing to release. */
  if (mod->err_number || orv_atomic_acquire_u8(&list->cycle_state) == CYCLE_STATE_NONE) return NC_ACT_BUSY_CHANNEL;
  if (!sem_alloc(&mod->netinit_running, list->cs_cmd)) {
    nc_act_enter_error(ele, NC_ERR_NETINIT_ACTIVE);
    return NC_ACT_ERROR_WRITTEN;
  }
  mod->init_request = 1;
  mod->net_phase = 1;
  mod->request_kind = action;
  /* Works on the whole module: another real axis present on it loses its network status too, not
     just the commanded one. */
  SetAxObjectUserStatus_NETPHASE_INIT_STARTED(mod);
  return NC_ACT_OK;
}

static int is_axis(const NC_OBJ_ELE* ele) { return ele->obj_type == NC_OBJ_AXIS || ele->obj_type == NC_OBJ_V_AXIS; }

/* Returns 0 when the module has no task class of its own, which the queries 65535 and 65534 take
   as the sign to use their other answer. */
static unsigned own_class(const NC_MOD* mod) {
  return (mod->node_kind == 1u && mod->hxr_task_class) ? mod->hxr_task_class : 0u;
}

unsigned short nc_act_network(NC_OBJ_ELE* ele, uint16_t action) {
  NC_MOD* mod = ele->module;
  MC_NC_LIST* list = mod->list;
  uint8_t* ng = net_global(list);
  switch (action) {
    case 512u:
    case 832u:
      if (ele->obj_type == NC_OBJ_NET_GLOBAL) return init_all(ele, action);
      if (ele->obj_type == NC_OBJ_AXIS) return init_axis(ele, action);
      return NC_ACT_SUBJECT;
    case 773u:
      if (ele->obj_type != NC_OBJ_AXIS) return NC_ACT_SUBJECT;
      /* A repeated 773 finds the flag set, changes nothing and still answers OK. */
      if (!mod->basis_init_off) {
        mod->basis_init_off = 1;
        mod->restart_request = 1;
        mod->boot_state = 0;
        /* Missing network globals count as no re-initialisation. While one runs, or with net_phase
           above 9, the axis byte and the trace are left alone, but the three module fields above
           are set all the same. */
        if ((!ng || ng[NG_REINIT] == 0) && mod->net_phase <= 9u) {
          if (ele->data) ((uint8_t*)ele->data)[AX_NET_STARTED] = 0;
          write_info_net_trace_pardat1B(mod, NC_TRC_KIND_OBJECT, ele->obj_type, ele->index, NC_EV_BASIS_OFF, 0);
        }
      }
      return NC_ACT_OK;
    case 682u:
      /* In any state but NONE the basis initialisation has been started already, so the command
         only answers OK. */
      if (orv_atomic_acquire_u8(&list->cycle_state) == CYCLE_STATE_NONE) {
        if (ng) ng[NG_INIT_RUNNING] = ng[NG_INIT_REQUESTED] = 1;
        orv_atomic_release_u8(&list->cycle_state, CYCLE_STATE_FIRST);
      }
      return NC_ACT_OK;
    case 322u: return (unsigned short)nc_idle_post(list, NC_IDLE_CODE_SUBMOD_HW, 0, 0, 0);
    case 2306u:
    case 2307u: mod->trace_init_par = action == 2306u; return NC_ACT_OK;
    case 335u: sem_free(&ele->cmd_busy, list->cs_cmd); return NC_ACT_OK;
    case 1457u: {
      if (!is_axis(ele)) return NC_ACT_SUBJECT;
      if (!ele->par_record) return NC_ACT_NO_DATA;
      const char* name = NULL;
      if (mod->node_kind == 1u && list->hxr_if_records)
        name = ((const NC_CFG_HXR_IF*)list->hxr_if_records)[mod->if_index].name;
      else if (list->plk_if_records)
        name = ((const NC_CFG_PLK_IF*)list->plk_if_records)[mod->if_index].name;
      char* dst = (char*)ele->par_record + 4;
      /* The field is 32 bytes and at most 31 characters are copied, so the cleared last byte
         always ends the text. Without an interface record the name comes out empty. */
      memset(dst, 0, 32);
      for (unsigned i = 0; name && i < 31u && name[i]; ++i) dst[i] = name[i];
      return NC_ACT_OK;
    }
    case 65535u:
      if (!is_axis(ele)) return NC_ACT_OBJ_TYPE;
      /* The return value is the answer itself here, not a status code. */
      return (unsigned short)(own_class(mod) ? own_class(mod) : list->cyc_task_class);
    case 65534u:
      if (!is_axis(ele)) return NC_ACT_OBJ_TYPE;
      return (unsigned short)(own_class(mod) ? 65535u : mod->if_index);
    default: return NC_ACT_ACTION;
  }
}

unsigned short nc_act_sys_restart_ack(NC_OBJ_ELE* ele) {
  if (!is_axis(ele) || !ele->data) return NC_ACT_SUBJECT;
  uint8_t* ax = ele->data;
  /* Starting a network initialisation clears AX_NET_INIT, so an acknowledgement during it is
     refused and both restart flags stay set until a later one succeeds. */
  if (ax[AX_NET_INIT]) {
    ax[AX_RESTART] = 0;
    ele->module->restart_ack = 0;
    return NC_ACT_OK;
  }
  nc_act_enter_error(ele, NC_ERR_SYS_RESTART_ACK);
  return NC_ACT_ERROR_WRITTEN;
}

/* The header of the network globals' module ring: its enable byte, entry count and mark
 * word (+8, in the short and the long form alike). */
static uint8_t* ring_on(NC_MOD* mod) { return mod->trace_short ? &mod->trace_short->on : &mod->trace_long->on; }
/* The short ring wins when both exist. At least one must exist, which nc_act_net_trace checks on
   entry. */
static uint32_t ring_count(NC_MOD* mod) { return mod->trace_short ? mod->trace_short->wr : mod->trace_long->wr; }
static void* ring_hdr(NC_MOD* mod) { return mod->trace_short ? (void*)mod->trace_short : (void*)mod->trace_long; }

unsigned short nc_act_net_trace(NC_OBJ_ELE* ele, uint16_t action) {
  NC_MOD* mod = ele->module;
  MC_NC_LIST* list = mod->list;
  uint8_t* ng = ele->data;
  if (!ng || (!mod->trace_short && !mod->trace_long)) return NC_ACT_NO_DATA;
  switch (action) {
    case 258u:
    case 259u:
      *ring_on(mod) = ng[NG_TRACE_ON] = action == 258u;
      return NC_ACT_OK;
    case 320u: {
      /* Set before the post, since the job may run as soon as it is queued; a post that fails
         takes it back. */
      ng[NG_RESET_BUSY] = 1;
      const unsigned st = nc_idle_post(list, NC_IDLE_CODE_NETTRACE_RESET, (uint32_t)(uintptr_t)mod,
                                       (uint32_t)(uintptr_t)ng, 0);
      if (st) ng[NG_RESET_BUSY] = 0;
      return (unsigned short)st;
    }
    case 341u:
      /* Cleared ahead of the post, so that nothing the job writes here can be wiped out
         afterwards. */
      nc_put32(ng, NG_SAVE_STATUS, 0);
      ng[NG_SAVE_STATUS + 4] = ng[NG_SAVE_STATUS + 5] = 0;
      return (unsigned short)nc_idle_post(list, NC_IDLE_CODE_NETTRACE_SAVE, (uint32_t)(uintptr_t)mod,
                                          (uint32_t)(uintptr_t)ele, (uint32_t)(uintptr_t)(ng + NG_TRACE_ON));
    case 4416u: {
      /* Kept aside before the fields are zeroed, so that the trace entry can still carry the mark
         being removed. */
      const uint32_t mark = list->trace_retained;
      nc_put32(ring_hdr(mod), 8, 0);
      list->trace_retained = 0;
      list->trace_stop_mark = 0;
      write_info_net_trace_pardat4B(mod, NC_TRC_KIND_OBJECT, ele->obj_type, ele->index, NC_EV_TRACE_MARK, &mark);
      ng[NG_MARK_98] = ng[NG_MARK_SET] = 0;
      return NC_ACT_OK;
    }
    case 4437u:
      /* Only the first 4437 sets a mark; repeats leave it where it is until 4416 clears
         trace_stop_mark. */
      if (list->trace_stop_mark == 0) {
        /* One more than the count, taken before the entry below is written: a count of 0 gives
           mark 1, distinct from the 0 that 4416 writes. */
        const uint32_t mark = ring_count(mod) + 1u;
        nc_put32(ring_hdr(mod), 8, mark);
        list->trace_retained = mark;
        write_info_net_trace_pardat4B(mod, NC_TRC_KIND_OBJECT, ele->obj_type, ele->index, NC_EV_TRACE_MARK, &mark);
        list->trace_stop_mark = 1;
        ng[NG_MARK_SET] = 1;
      }
      return NC_ACT_OK;
    default: return NC_ACT_ACTION;
  }
}
