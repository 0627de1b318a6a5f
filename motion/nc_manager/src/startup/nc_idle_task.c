/* The idle task: waits for the NC list to become valid, then reads "Orv10MsgFifo" for
 * ever and dispatches each message by its code. Codes whose handlers this library does
 * not hold yet are read and dropped like unknown codes. */
#include "startup/nc_idle_task.h"
#include "nc_idle.h"
#include "nc_anchor.h"
#include "boot/nc_boot.h"
#include "boot/nc_supervisor.h"
#include "boot/nc_hwinfo.h"
#include "startup/nc_entries.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "cmd/nc_action.h"
#include "cmd/nc_axis_services.h"
#include "nc_steps.h"
#include "config/nc_msg_text.h"
#include "cyc/nc_cyclic.h"
#include "data/nc_dat_block.h"
#include "data/nc_drive_trace.h"
#include "data/nc_hprio.h"
#include "data/nc_idle_services.h"
#include "data/nc_initpar_load.h"
#include "data/nc_initpar_save.h"
#include "orv10/orv_atomic.h"
#include "data/nc_xml_table.h"
#include "link/nc_link.h"
#include "cmd/nc_axis_init.h"
#include "startup/nc_startup.h"
#include "trace/nc_mutrc.h"
#include "zr/anchor.h"
#include "zr/task.h"

#define ADR_TO(T, a) ((T)(uintptr_t)(a))

static void test_flag(MC_NC_LIST* list, NC_OBJ_ELE* ele, uint32_t what) {
  if (!ele || (what != NC_IDLE_TEST_SET && what != NC_IDLE_TEST_CLEAR)) return;
  nc_cs_enter(list->cs_cmd);
  if (what == NC_IDLE_TEST_SET) ele->busy |= 0x80u;
  else ele->busy &= (uint8_t)~0x80u;
  nc_cs_leave(list->cs_cmd);
}

static void cycdata_hook(MC_NC_LIST* list, NC_CYCDATA_HOOK_REQ* req, const ErrorRecord* err) {
  if (!req) return;
  const unsigned k = req->task_class;
  if (k < 1 || k > 8) {
    req->result = 1;
    return;
  }
  NC_CYCDATA_TASK_REC* rec = &list->cycdata_task[k - 1];
  if (rec->hooks) {
    req->result = 0;  /* already set up: no second task */
    return;
  }
  if (k != list->cyc_task_class) {
    /* Another class: its cyclic-data task is installed first; the pair is then kept as
     * for the own class and the class record points to it. */
    unsigned short (*install)(MC_NC_LIST*, unsigned) = nc_step_entries.install_mc_taskclass_function
                                                          ? nc_step_entries.install_mc_taskclass_function
                                                          : install_mc_taskclass_function;
    if (install(list, k) != 0) {
      if (err) write_global_ncman_err_net_trace(list, err);
      req->result = 1;
      return;
    }
  }
  list->own_cycdata_hook.fn = req->fn;
  list->own_cycdata_hook.arg = req->arg;
  rec->hooks = &list->own_cycdata_hook;
  req->result = 0;
}

/* Code 4: the text of an error record. With a second argument the text is made for that
 * copy and its status and line count handed back to the record (an object's error text
 * request); else for the request itself (the text export's mode 1), made in a copy of it
 * too. The requesting block polls the record from its own task: the status is handed
 * back first and the line count, which the block takes as the request's end (its ready
 * word), last, both by release stores (a text that could not be made ends with status 3
 * and no lines). */
static void hand_back(MC_MSG_TEXT_REQ* rec, const MC_MSG_TEXT_REQ* made) {
  orv_atomic_release_u16(&rec->status, made->status);
  orv_atomic_release_u16(&rec->lines, made->lines);
}
static void message_text_request(MC_NC_LIST* list, MC_MSG_TEXT_REQ* rec, MC_MSG_TEXT_REQ* copy) {
  if (copy) {
    message_text(list, copy);
    if (rec) hand_back(rec, copy);
  } else if (rec) {
    MC_MSG_TEXT_REQ made = *rec;
    message_text(list, &made);
    hand_back(rec, &made);
  }
}

void nc_idle_dispatch(MC_NC_LIST* list, const NC_IDLE_MSG* m) {
  if (!list || !m) return;
  switch (m->code) {
    case NC_IDLE_CODE_MSG_TEXT:
      message_text_request(list, ADR_TO(MC_MSG_TEXT_REQ*, m->arg1), ADR_TO(MC_MSG_TEXT_REQ*, m->arg2));
      break;
    case NC_IDLE_CODE_TEST_FLAG:
      test_flag(list, ADR_TO(NC_OBJ_ELE*, m->arg1), m->arg2);
      break;
    case NC_IDLE_CODE_CYCDATA_HOOK:
      cycdata_hook(list, ADR_TO(NC_CYCDATA_HOOK_REQ*, m->arg1), ADR_TO(const ErrorRecord*, m->arg2));
      break;
    case NC_IDLE_MSG_BASIS_INIT:
      nc_idle_basis_init(list, m->arg1);
      break;
    case NC_IDLE_MSG_NET_INIT:
      if (m->arg1) nc_idle_net_init(list, ADR_TO(NC_MOD*, m->arg1), m->arg2);
      break;
    case NC_IDLE_MSG_READ_BOOT:
      if (m->arg1) nc_idle_read_boot_state(list, ADR_TO(NC_MOD*, m->arg1));
      break;
    case NC_LINK_IDLE_CODE:
      nclink_cmd_exe(list);
      break;
    case NC_IDLE_MSG_SAFETY_LOG:
      read_safety_logger(list);
      break;
    case NC_IDLE_CODE_INITPAR_LOAD:
      nc_idle_load_init_par(list, ADR_TO(NC_MOD*, m->arg1), ADR_TO(NC_OBJ_ELE*, m->arg2));
      break;
    case NC_IDLE_CODE_INITPAR_SAVE:
      nc_idle_save_init_par(list, ADR_TO(NC_MOD*, m->arg1), ADR_TO(NC_OBJ_ELE*, m->arg2));
      break;
    case NC_IDLE_CODE_NETTRACE_SAVE:
      nc_idle_save_network_trace(list, ADR_TO(NC_MOD*, m->arg1), ADR_TO(NC_OBJ_ELE*, m->arg2), ADR_TO(uint8_t*, m->arg3));
      break;
    case NC_IDLE_CODE_DATOBJ_SAVE:
      nc_idle_create_datmo(list, ADR_TO(uint8_t*, m->arg1));
      break;
    case NC_IDLE_CODE_HPRIO_FIFO:
      nc_idle_hprio(list);
      break;
    case NC_IDLE_CODE_SETUP_LIST:
      rzt_cmd_setup_ini_apt_par(list, ADR_TO(NC_OBJ_ELE*, m->arg1), ADR_TO(uint8_t*, m->arg2), ADR_TO(void*, m->arg3));
      break;
    case NC_IDLE_CODE_DB_UPLOAD:
      rzt_hprio_command_not_in_fifo_execute(list, ADR_TO(NC_MOD*, m->arg1), ADR_TO(NC_OBJ_ELE*, m->arg2),
                                            ADR_TO(uint8_t*, m->arg3));
      break;
    case NC_IDLE_CODE_DRIVE_TRACE:
      rzt_command_execute(list, ADR_TO(NC_MOD*, m->arg1), ADR_TO(NC_OBJ_ELE*, m->arg2), ADR_TO(uint8_t*, m->arg3));
      break;
    case NC_IDLE_CODE_SUBMOD_HW:
      rzt_read_drive_hw_info_all_ncmod(list);
      break;
    case MUTRC_IDLE_CODE:
      rzt_mutrc_command_execute(list, ADR_TO(NC_OBJ_ELE*, m->arg1), ADR_TO(MUTRC_DATA*, m->arg2));
      break;
    case NC_IDLE_CODE_NETTRACE_RESET:
      nc_idle_reset_network_trace(list, ADR_TO(NC_MOD*, m->arg1), ADR_TO(uint8_t*, m->arg2));
      break;
    default:
      break;  /* read and dropped */
  }
}

static int stopped(void) { return ((const uint8_t*)GetRpsAnchorAddress(0))[ZR_ANCHOR_OFS_STOP] != 0; }

void nc_man(void* arg) {
  (void)arg;
  MC_NC_LIST* list = NULL;
  while (stopped() || get_p_nc_list(&list) != 0 || !list)
    RtkSleepTaskUsec(NC_IDLE_WAIT_TICKS * NC_TICK_US);
  for (;;) {
    NC_IDLE_MSG m;
    UDINT n = 0;
    if (RtkReadFifo(list->msg_fifo, &m, sizeof m, RTK_WAIT_FOREVER, &n) != RTK_OK || n != sizeof m) {
      RtkSleepTaskUsec(NC_TICK_US);  /* a failing read is retried a tick later, not in a spin */
      continue;
    }
    nc_idle_dispatch(list, &m);
  }
}
