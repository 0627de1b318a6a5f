/* The NC manager's tasks in their two forms (a dynamic cyclic program that the task
 * class's cycle calls, or a kernel task subscribed to the class's event), the task-class
 * look-ups, and the cyclic-data task of a task class, which runs the motion library's
 * hook and the class's network cycle (through the slot of nc_steps.h). */
#ifndef NC_TASKS_H
#define NC_TASKS_H
#include "orv10/nc_list.h"
#include "zr/task.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_TC_INVALID       32059u
#define NC_ERR_TC_CYCLE         32506u
#define NC_ERR_TC_TOLERANCE     32507u
#define NC_ERR_CYCDATA_TASK     32496u
#define NC_TASK_STACK           8192u
#define NC_TASK_PRIO            2u
#define NC_TASK_EVENT           1u

/* A kernel task's wait for its task class's next cycle. */
static inline void nc_task_wait_cycle(void) {
  UDINT got = 0;
  RtkWaitTaskEvents(NC_TASK_EVENT, RTK_WAIT_FOREVER, &got);
}

unsigned nc_get_taskclass_info(unsigned task_class, uint32_t* cycle_us, uint32_t* tolerance_us);
unsigned nc_taskclass_priority(unsigned task_class);
void init_tk_values(NC_MOD* mod, uint32_t cycle_us, uint32_t tolerance_us);
typedef void (*NC_TASK_BODY)(void* arg);
/* Kernel-task form: 0, or 1 after its logger entry. */
unsigned nc_task_install(unsigned task_class, NC_TASK_REC* rec, NC_TASK_BODY body, void* arg);
/* Dynamic-cyclic-program form: 0, or 1 after its logger entry. */
unsigned nc_task_function_install_cyp(MC_NC_LIST* list, unsigned task_class, NC_TASK_REC* rec,
                                      NC_TASK_BODY fn, void* arg, uint32_t flags);
void nc_task_delete(MC_NC_LIST* list, NC_TASK_REC* rec);
/* The function of the extra HXR task that a cyclic-data task calls in its cycle when its
 * record names one (flags 1 before the cycle's other work, 2 after it), with its argument,
 * in the record's reserved bytes behind the network cycle's NC list. */
typedef void (*NC_EXTRA_TASK_FN)(void* arg, uint32_t flags);
static inline NC_EXTRA_TASK_FN* nc_cycdata_extra_fn(NC_CYCDATA_TASK_REC* rec) {
  return (NC_EXTRA_TASK_FN*)(void*)(rec->res32 + 4);
}
static inline void** nc_cycdata_extra_arg(NC_CYCDATA_TASK_REC* rec) { return (void**)(void*)(rec->res32 + 8); }
/* The cyclic-data task of task class k (1 to 8, "Orv10McCycTC<k>"): one cycle calls the
 * extra HXR task's function (flag 1), the record's hook pair (the motion library's
 * cyclic-data hook, with the class), the class's network cycle and the extra HXR task's
 * function again (flag 2). */
void mc_cyc_us_task_TK_begin_funct(void* task_record);
void mc_cyc_us_task_TK_begin(void* task_record);
/* Installs it once, as a dynamic cyclic program or a kernel task: 0, or 1 with 32506 (the
 * class's cycle time) or 32496 (not installed, logged) in the record. */
unsigned nc_install_mc_taskclass(MC_NC_LIST* list, unsigned task_class, ErrorRecord* err);
/* The NC list whose network cycle a cyclic-data task runs (0: none), in the task record's
 * reserved bytes. */
static inline MC_NC_LIST** nc_cycdata_netcyc_list(NC_CYCDATA_TASK_REC* rec) {
  return (MC_NC_LIST**)(void*)rec->res32;
}

#ifdef __cplusplus
}
#endif
#endif
