/* Driving the task simulator (zr/task.h): the test or the runner lets the simulated
 * tasks run up to a deadline, steps task classes and configures them. */
#ifndef ZR_SIM_TASK_H
#define ZR_SIM_TASK_H
#include "zr/task.h"
ZR_BEGIN_C
/* Makes the calling thread (a plain thread or a simulated task) count as a program of
 * task class k (1..8) for _TcGetCurrentProgramId (zr/task.h); 0 ends the pretence. */
ZR_API void zr_task_be_program(USINT taskclass);
/* Runs the tasks until the simulated clock reaches `deadline_us` (absolute) and every
 * task is blocked or sleeps beyond it. */
ZR_API void zr_task_run_until(uint64_t deadline_us);
/* The same with deadline now + duration_us; 0 runs the ready tasks without moving time. */
ZR_API void zr_task_run_for(uint64_t duration_us);
/* A time at which something outside the tasks becomes due (a simulated device's answer):
 * a task in a zero sleep (RtkSleepTaskUsec(0)) with no other task ready resumes there
 * instead of at the next system tick. Times that have passed are forgotten. */
ZR_API void zr_task_note_event(uint64_t at_us);
/* One cycle of task class k: the class's cyclic inputs are copied (zr/plk.h), its
 * subscribers get their events and run until every task waits again, then the class's
 * outputs are copied (the drive nodes take them at the cycle's end) and the tasks run out
 * the class's cycle time. RTK_ERR_PARAM for an unknown class. */
ZR_API RTK_STATUS zr_taskclass_step(USINT taskclass);
/* The same cycle without running out the class's cycle time (the runner steps several
 * classes on one clock this way). */
ZR_API RTK_STATUS zr_taskclass_cycle(USINT taskclass);
ZR_API RTK_STATUS zr_taskclass_configure(USINT taskclass, UDINT cycle_us, UDINT tolerance_us);
/* Number of dynamic cyclic programs of task class k (0: of all classes). */
ZR_API UDINT zr_cyp_count(USINT taskclass);
/* Number of tasks that exist (created and not yet ended). */
ZR_API UDINT zr_task_count(void);
/* TRUE when the task has ended or was deleted (or the handle is not a task). */
ZR_API BOOL zr_task_ended(RTK_HANDLE task);
ZR_END_C
#endif
