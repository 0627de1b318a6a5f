/* Installing and deleting the NC manager's cyclic tasks in their two forms: a dynamic
 * cyclic program that the task class's cycle calls (when the operating system offers
 * them), or a kernel task subscribed to the task class's event at the class's priority.
 * Also the task-class look-ups and the cyclic-data task of a task class (see nc_tasks.h);
 * the bodies of the cyclic task and the link task are cyc/nc_cyclic.h's. */
#include "nc_tasks.h"
#include "config/nc_config.h"
#include "nc_steps.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <stdio.h>
#include <string.h>

/* Binds a function to the cycle of a task class and releases it again. Both installers fill an
   NC_TASK_REC, whose dynamic flag later tells nc_task_delete whether handle is a cyclic program or
   the event subscription of the kernel task in ident. nc_install_mc_taskclass picks the form by
   dyn_cyc_prog and passes a body to match: the one-cycle function for a program, the endless loop
   around it for a kernel task. */
typedef UINT (*CYP_CREATE_FN)(USINT, ZR_CYP_FN, void*, UDINT*);
typedef UINT (*CYP_CREATE_EX_FN)(const char*, USINT, ZR_CYP_FN, void*, UDINT, UDINT*);
typedef UINT (*CYP_DELETE_FN)(UDINT);

/* Both outputs are zeroed first and set only after both queries succeeded, so the caller gets a
   complete pair or 0 and 0. The return value is also the error number. */
unsigned nc_get_taskclass_info(unsigned k, uint32_t* cycle_us, uint32_t* tolerance_us) {
  char buf[64];
  *cycle_us = 0;
  *tolerance_us = 0;
  if (k > 4) {
    snprintf(buf, sizeof buf, "Invalid task class number: %u", k);
    ER_write_string(NC_LOG_ERR, k, 1, buf);
    return NC_ERR_TC_INVALID;
  }
  UDINT c = 0, t = 0;
  if (GetTaskclassCycleTime((USINT)k, &c) != 0) {
    snprintf(buf, sizeof buf, "GetTaskclassCycleTime(%u)", k);
    ER_write_string(NC_LOG_ERR, k, 1, buf);
    return NC_ERR_TC_CYCLE;
  }
  if (GetTaskclassMaxCycleTime((USINT)k, &t) != 0) {
    snprintf(buf, sizeof buf, "GetTaskclassMaxCycleTime(%u)", k);
    ER_write_string(NC_LOG_ERR, k, 1, buf);
    return NC_ERR_TC_TOLERANCE;
  }
  *cycle_us = c;
  *tolerance_us = t;
  return 0;
}

/* Reverses the order: class 1 gives 8, class 8 gives 1, and a number outside 1 to 8 gives 0. */
unsigned nc_taskclass_priority(unsigned k) { return k >= 1 && k <= 8 ? 9u - k : 0u; }

void init_tk_values(NC_MOD* m, uint32_t cycle_us, uint32_t tolerance_us) {
  m->cycle_us = cycle_us;
  m->tolerance_us = tolerance_us;
  m->tolerance_2cycles = tolerance_us + 2u * cycle_us;
  /* Whole cycles in 100 ms plus one: 2000 us gives 50 + 1 = 51, 800 us gives 125 + 1 = 126. The
     test for 0 avoids a division by zero. */
  m->cycles_100ms = (uint16_t)(cycle_us ? 100000u / cycle_us + 1u : 0u);
}

static unsigned task_failed(const char* text, uint32_t status) {
  ER_write_string(NC_LOG_ERR, status, 1, text);
  return 1;
}

/* The task is created with NC_TASK_PRIO and gets its class's priority only after the subscription
   has reported it in prio. A failing step undoes the earlier ones, last one first, and clears
   ident and handle. */
unsigned nc_task_install(unsigned k, NC_TASK_REC* rec, NC_TASK_BODY body, void* arg) {
  RTK_HANDLE t = 0;
  /* Here RTK_OK is the failure: a task of this name is already there. */
  if (RtkGetIdent(rec->name, &t) == RTK_OK) return task_failed("NC Task already exists", 0);
  RTK_STATUS s = RtkCreateTask(rec->name, NC_TASK_PRIO, NC_TASK_STACK, body, arg, &t);
  if (s != RTK_OK) return task_failed("Create NC Task (see info)", s);
  rec->task_class = (uint8_t)k;
  rec->ident = t;
  rec->dynamic = 0;
  UINT prio = 0;
  rec->handle = SubscribeTaskclassZrEvent((USINT)k, NC_TASK_EVENT, t, 1, &prio);
  if (!rec->handle) {
    RtkDeleteTask(t);
    /* A leftover ident would make nc_install_mc_taskclass take the record for installed and skip
       the next attempt. */
    rec->ident = 0;
    return task_failed("Subscribe NC Task", 0);
  }
  s = RtkSetTaskPriority(t, prio);
  if (s != RTK_OK) {
    UnsubscribeZrEvent(rec->handle);
    RtkDeleteTask(t);
    rec->ident = 0;
    rec->handle = 0;
    return task_failed("Priority NC Task (see info)", s);
  }
  return 0;
}

/* Only the extended create function takes the name and the flags; with the older one both go
   unused. If neither exists, s becomes 1 and the common failure path runs. The record is written
   only on success. */
unsigned nc_task_function_install_cyp(MC_NC_LIST* list, unsigned k, NC_TASK_REC* rec, NC_TASK_BODY fn,
                                      void* arg, uint32_t flags) {
  const NC_ZR_FUNCT* f = &list->zr_funct;
  UDINT h = 0;
  UINT s;
  int older = 0;
  if (f->pCypCreateDynamicProgEx) {
    s = ((CYP_CREATE_EX_FN)f->pCypCreateDynamicProgEx)(rec->name, (USINT)k, (ZR_CYP_FN)fn, arg, flags, &h);
  } else {
    older = 1;
    s = f->pCypCreateDynamicProg ? ((CYP_CREATE_FN)f->pCypCreateDynamicProg)((USINT)k, (ZR_CYP_FN)fn, arg, &h)
                                 : 1u;
  }
  char buf[112];
  /* A handle of 0 counts as failure even with status 0, because a handle of 0 means "not
     installed" in the record. */
  if (s != 0 || !h) {
    snprintf(buf, sizeof buf, "Too few cyclic objects configured or task class 'Cyclic #%u' not configured", k);
    ER_write_string(NC_LOG_ERR, s, 1, buf);
    snprintf(buf, sizeof buf, "%s: installation: cypCreateDynamicProg() failed", rec->name);
    ER_write_string(NC_LOG_ERR, s, 1, buf);
    return 1;
  }
  rec->task_class = (uint8_t)k;
  rec->handle = h;
  rec->dynamic = 1;
  /* The older function was not given the name, so this entry links the two: handle 0x1A2B is
     logged as Cyclic_00001a2b. */
  if (older) {
    snprintf(buf, sizeof buf, "NC task \"%s\" created (Cyclic_%.8lx in task class 'Cyclic #%u')", rec->name,
             (unsigned long)h, k);
    ER_write_string(NC_LOG_WARN, 0, 3, buf);
  }
  return 0;
}

/* Name and task class stay in the record, so it can be installed again. A second call finds handle
   and ident 0 and releases nothing. */
void nc_task_delete(MC_NC_LIST* list, NC_TASK_REC* rec) {
  if (rec->dynamic) {
    if (rec->handle && list->zr_funct.pCypDeleteDynamicProg)
      ((CYP_DELETE_FN)list->zr_funct.pCypDeleteDynamicProg)(rec->handle);
    rec->dynamic = 0;
  } else if (rec->ident) {
    /* The subscription refers to the task, so it goes first. */
    if (rec->handle) UnsubscribeZrEvent(rec->handle);
    RtkDeleteTask(rec->ident);
  }
  rec->handle = 0;
  rec->ident = 0;
}

/* ---- the cyclic-data task of another task class ---- */
typedef void (*CYCDATA_HOOK_FN)(uint32_t task_class, void* arg);

void mc_cyc_us_task_TK_begin_funct(void* arg) {
  NC_CYCDATA_TASK_REC* rec = (NC_CYCDATA_TASK_REC*)arg;
  const NC_EXTRA_TASK_FN extra = *nc_cycdata_extra_fn(rec);
  void* extra_arg = *nc_cycdata_extra_arg(rec);
  if (extra) extra(extra_arg, 1);
  /* The pair is read anew in each cycle, so a hook entered later takes effect without reinstalling
     the task. */
  if (rec->hooks && rec->hooks->fn) ((CYCDATA_HOOK_FN)rec->hooks->fn)(rec->task.task_class, rec->hooks->arg);
  MC_NC_LIST* netcyc = *nc_cycdata_netcyc_list(rec);
  if (netcyc && nc_cyc_entries.netcyc_class_funct) nc_cyc_entries.netcyc_class_funct(netcyc, rec->task.task_class);
  if (extra) extra(extra_arg, 2);
}

/* Waits before the work, so the first pass also follows an event. The loop has no exit; the task
   ends when it is deleted. */
void mc_cyc_us_task_TK_begin(void* arg) {
  for (;;) {
    nc_task_wait_cycle();
    mc_cyc_us_task_TK_begin_funct(arg);
  }
}

unsigned nc_install_mc_taskclass(MC_NC_LIST* l, unsigned k, ErrorRecord* err) {
  if (k < 1 || k > 8) {
    err->Number = NC_ERR_CYCDATA_TASK;
    err->Info = k;
    return 1;
  }
  NC_CYCDATA_TASK_REC* rec = &l->cycdata_task[k - 1];
  /* A dynamic program sets only handle, a kernel task sets ident too; either one means the class
     is served, and the call succeeds without a second installation. */
  if (rec->task.handle || rec->task.ident) return 0;
  UDINT cycle = 0;
  const UINT s = GetTaskclassCycleTime((USINT)k, &cycle);
  if (s != 0) {
    err->Number = NC_ERR_TC_CYCLE;
    err->Info = s;
    return 1;
  }
  if (!rec->task.name[0]) snprintf(rec->task.name, sizeof rec->task.name, "Orv10McCycTC%u", k % 10u);
  const unsigned r = l->zr_funct.dyn_cyc_prog
                         ? nc_task_function_install_cyp(l, k, &rec->task, mc_cyc_us_task_TK_begin_funct, rec, 0)
                         : nc_task_install(k, &rec->task, mc_cyc_us_task_TK_begin, rec);
  if (r) {
    char buf[48];
    snprintf(buf, sizeof buf, "%s: Installation", rec->task.name);
    ER_write_string(NC_LOG_ERR, 0, 1, buf);
    err->Number = NC_ERR_CYCDATA_TASK;
    err->Info = 0;
    return 1;
  }
  /* All classes share the list's one pair, so a hook entered there serves each installed class. */
  rec->hooks = &l->own_cycdata_hook;
  /* Until a hook is handed over for a class (idle message 16), the one the motion library
   * entered at its load serves: a task installed for a channel's PLCopen cyclic data calls
   * it from its first cycle, not an empty pair. */
  if (!l->own_cycdata_hook.fn && l->cyc_data_hook) {
    /* The argument goes in before the function: tasks of other classes may already run on this
       pair and call the hook once fn is not null. */
    l->own_cycdata_hook.arg = l->cyc_data_hook_arg;
    l->own_cycdata_hook.fn = l->cyc_data_hook;
  }
  return 0;
}
