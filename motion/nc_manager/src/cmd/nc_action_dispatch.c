/* The common dispatcher of the action entries: the caller's task class, the order in
 * which a pair is looked at, the ordinary command's busy flag and start, with its first
 * step run within the call when the caller is in the manager's task class. */
#include "cmd/nc_action.h"
#include "nc_steps.h"
#include "nc_errrec.h"
#include "nc_idle.h"
#include "nc_util.h"
#include "zr/task.h"
#include <string.h>

typedef UDINT (*NC_PROGRAM_ID_FN)(void);
typedef USINT (*NC_PROGRAM_CLASS_FN)(UDINT program);

/* Set on the thread that is running the motion library's cycle hook, while it runs, with
 * the kernel task that runs it (0: a plain thread). The list's hook-running byte says
 * that the cyclic task is inside the hook; an application task running at the same time
 * on another core (a host thread beside it) is not inside it and keeps its own class,
 * else it would run a command's first step concurrently with the cyclic task. Several
 * kernel tasks may share one thread (the simulation runs them on the thread that drives
 * it), and the hook's task may wait inside the hook while another one runs: only the
 * hook's own task counts as inside. */
static _Thread_local struct { uint8_t running; RTK_HANDLE task; } t_in_hook;

static RTK_HANDLE current_task(void) {
  RTK_HANDLE h = 0;
  return RtkGetIdent(NULL, &h) == RTK_OK ? h : 0;
}

void nc_hook_mark(MC_NC_LIST* list, uint8_t running) {
  t_in_hook.running = running;
  t_in_hook.task = running ? current_task() : 0;
  orv_atomic_release_u8(&list->hook_running, running);  /* read by other tasks (the traces) */
}

unsigned nc_caller_task_class(const MC_NC_LIST* list, unsigned flags) {
  const unsigned own = list->cyc_task_class;
  if (flags & (NC_ACT_FLAG_INSIDE | NC_ACT_FLAG_OUTSIDE)) return own + ((flags & NC_ACT_FLAG_OUTSIDE) ? 1u : 0u);
  const NC_PROGRAM_ID_FN id_fn = (NC_PROGRAM_ID_FN)list->zr_funct.pTcGetCurrentProgramId;
  const NC_PROGRAM_CLASS_FN cls_fn = (NC_PROGRAM_CLASS_FN)list->zr_funct.pCypGetTcNo;
  const UDINT program = id_fn ? id_fn() : 0;
  const unsigned cls = (program && cls_fn) ? cls_fn(program) : 0;
  if (t_in_hook.running == 1 && list->hook_running == 1 && t_in_hook.task == current_task())
    return program ? (cls < own ? cls : own) : own;
  return program ? cls : own + 1u;
}

/* (466, 341): save data as a data module, through the idle task. */
static unsigned short save_data_module(NC_OBJ_ELE* ele) {
  if (!ele->par_record) return NC_ACT_OBJ_TYPE;
  if (ele->par_copy) memcpy(ele->par_copy, ele->par_record, 44);
  uint8_t* data = (uint8_t*)(uintptr_t)nc_get32(ele->par_copy ? ele->par_copy : ele->par_record, 0);
  if (!data) return NC_ACT_NO_DATA;
  nc_put32(data, 0, 0);
  data[4] = data[5] = 0;
  nc_put32(data, 8, 0);
  nc_put32(data, 12, 0);
  return (unsigned short)nc_idle_post(ele->module->list, NC_IDLE_CODE_DATAMOD_SAVE, (uint32_t)(uintptr_t)data,
                                      (uint32_t)(uintptr_t)ele, 0);
}

unsigned short nc_act_start(NC_OBJ_ELE* ele, unsigned caller_class) {
  NC_MOD* mod = ele->module;
  MC_NC_LIST* list = mod->list;
  nc_cs_enter(list->cs_glvar);
  ele->cmd_end = 0;
  ele->cmd_pending |= 1u;
  if (ele->obj_type != NC_OBJ_MODULE && ele->obj_type != NC_OBJ_MULTI_TRACE) {
    NC_CHANNEL_CMD* ch = nc_channel(ele);
    ++ch->pending;
    if (ch->pending == 1u && ch->pending_hp == 0u && caller_class == list->cyc_task_class) {
      const NC_STEP_FN step = nc_step_entries.command_execute;
      if (step && step(mod, ele) == 0) {
        ele->cmd_end = 0;
        ele->cmd_pending &= (uint8_t)~1u;
        sem_free(&ele->cmd_busy, list->cs_cmd);
        --ch->pending;
      } else {
        /* Running (or its step not built yet): the cyclic task continues with it. */
        ch->running = 1;
        ch->step_taken = step ? 1u : 0u;
        ch->next = ele->own_index;
      }
    }
  }
  nc_cs_leave(list->cs_glvar);
  return NC_ACT_OK;
}

static unsigned short ordinary(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action, unsigned flags,
                               unsigned caller_class) {
  MC_NC_LIST* list = ele->module->list;
  if (!sem_alloc(&ele->cmd_busy, list->cs_cmd)) return nc_act_busy_answer(ele);
  unsigned short r;
  switch (ele->obj_type) {
    case NC_OBJ_AXIS:
    case NC_OBJ_V_AXIS: r = nc_act_axis(ele, subject, action, flags, caller_class); break;
    case NC_OBJ_MODULE: r = nc_act_module_object(ele, subject, action); break;
    case NC_OBJ_MULTI_TRACE: r = nc_act_trace_object(ele, subject, action); break;
    default: r = NC_ACT_OBJ_TYPE; break;
  }
  if (r == NC_ACT_STARTED) return nc_act_start(ele, caller_class);
  sem_free(&ele->cmd_busy, list->cs_cmd);  /* refused or answered at once: no command behind */
  return r;
}

unsigned short ncaction_hw_execute(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action,
                                   unsigned short flags) {
  NC_MOD* mod = ele->module;
  MC_NC_LIST* list = mod->list;
  const unsigned caller = nc_caller_task_class(list, flags);
  if ((subject & 0x193u) == 0x193u) {
    if (subject == 403u) return nc_act_network(ele, action);
    if (subject == 33171u && action == 257u) return nc_act_sys_restart_ack(ele);
  }
  if (subject == 404u) return ele->obj_type == NC_OBJ_NET_GLOBAL ? nc_act_net_trace(ele, action) : NC_ACT_SUBJECT;
  if (subject == 165u && action == 268u) {
    /* Answered at once by the parameter service; until it exists the caller polls. */
    if (!nc_step_entries.info_par_dat || !ele->data) return NC_ACT_BUSY;
    nc_step_entries.info_par_dat(ele, nc_get16(ele->data, AX_INFO_PARID), nc_b(ele->data, AX_INFO_ANSWER));
    return NC_ACT_OK;
  }
  if (subject == 466u && action == 341u) return save_data_module(ele);
  if (subject == 1u) {
    if (!ele->err_display) return NC_ACT_SUBJECT;
    if (action != 281u) return nc_act_errors(ele, action);
  }
  if (ele->obj_type == NC_OBJ_AXIS || ele->obj_type == NC_OBJ_V_AXIS || ele->obj_type == NC_OBJ_MODULE) {
    if (!mod->net_err_to_objects) {
      mod->net_err_to_objects = 1;
      mod->netctrl_request = 1;
    }
  }
  if ((subject == 3u && action == 261u) || (subject == 130u && action == 219u) || (subject == 16384u && action == 261u))
    return nc_act_hprio(ele, subject, action, flags, caller);
  return ordinary(ele, subject, action, flags, caller);
}
