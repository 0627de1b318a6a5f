/* The task simulator: kernel tasks, message FIFOs, task events and task classes on the
 * platform's one simulated clock (zr/clock.h).
 *
 * Every simulated task runs on a stack of its own, on the host thread of the driver (a
 * test, or the runner), so exactly one of them runs at a time and handing the processor
 * to a task and back costs no host context switch. What a thread holds and counts as in
 * the platform (critical sections, the cyclic flag, the program class) is the running
 * task's own while it runs; a thread-local of the caller's own code is shared by the tasks
 * of one driver (keep no such value across a blocking call). The stack is as large as a
 * host thread's (8 MiB) or the size asked for when that is larger. The driver lets the
 * tasks run with zr_task_run_for / zr_task_run_until
 * or steps one cycle of a task class with zr_taskclass_step; while it does, the ready
 * task of the highest priority runs until it blocks (FIFO read, semaphore, critical
 * section, event wait), sleeps or ends, and then the next one is chosen. Tasks of equal
 * priority run in the order in which they became ready. A task that wakes another one
 * does not lose the processor to it. When every task is blocked, the clock jumps to the
 * next wake-up (a sleep or a time-out), so long waits cost no wall time; the run ends at
 * its deadline with the clock set to it. Outside a run no task executes: calls from the
 * driver (a FIFO write, an event) only make tasks ready. Same calls in the same order
 * give the same schedule, run after run.
 *
 * Priorities: a higher number runs first (0 to 255). Task class k runs at priority
 * 255 - k; SubscribeTaskclassZrEvent reports it.
 *
 * RtkDeleteTask ends a task at its next scheduling point: a blocked task never returns
 * from the call it waits in, its critical sections are released. zr_platform_reset()
 * ends every task and deletes every FIFO and subscription; task classes return to their
 * boot configuration: class k = 1..8 with cycle times 10, 20, 50, 100, 200, 500, 1000 and
 * 10 ms, tolerance equal to the cycle time.
 *
 * Fault points: "rtk.task" (RtkCreateTask answers RTK_ERR_NO_MEMORY), "rtk.fifo"
 * (RtkCreateFifo answers RTK_ERR_NO_MEMORY), "taskclass.subscribe" (the subscription
 * answers 0), "taskclass.cycle" and "taskclass.maxcycle" (the look-ups answer
 * ZR_TC_ERR_CLASS), "cyp.create" (a dynamic cyclic program is refused). */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/task.h. */
#ifndef ZR_TASK_H
#define ZR_TASK_H
#include "zr/rtk.h"
ZR_BEGIN_C

typedef void (*RTK_TASK_ENTRY)(void* arg);

/* Creates a task and makes it ready; it first runs in the next run of the simulator.
 * stack_size is recorded only. */
ZR_API RTK_STATUS RtkCreateTask(const char* name, UINT priority, UDINT stack_size,
                                RTK_TASK_ENTRY entry, void* arg, RTK_HANDLE* task);
ZR_API RTK_STATUS RtkDeleteTask(RTK_HANDLE task);
/* The handle of the task, FIFO, critical section or semaphore of that name (the first
 * created when several share it); a null name gives the calling task's own handle. */
ZR_API RTK_STATUS RtkGetIdent(const char* name, RTK_HANDLE* ident);
/* Sleeps in simulated time. 0 is the kernel's shortest wait: every other ready task, of
 * any priority, runs first; when none is ready the clock moves to the next event (the
 * earliest wake-up of another task, at the latest the next 10 ms system tick) and the
 * caller resumes there, so a task that polls with zero sleeps costs simulated time
 * instead of holding the simulator. From a plain thread it advances nothing and returns
 * at once. */
ZR_API RTK_STATUS RtkSleepTaskUsec(UDINT microseconds);
ZR_API RTK_STATUS RtkSetTaskPriority(RTK_HANDLE task, UINT priority);

/* Task events: bits sent to a task, taken by the task itself. */
ZR_API RTK_STATUS RtkSendTaskEvents(RTK_HANDLE task, UDINT events);
/* Waits until one of the bits in mask is pending; clears and returns the pending ones.
 * Simulated tasks only (RTK_ERR_CONTEXT from a plain thread). */
ZR_API RTK_STATUS RtkWaitTaskEvents(UDINT mask, UDINT timeout_us, UDINT* received);

/* Message FIFOs: size bytes of room; every write is one message, every read takes one. */
ZR_API RTK_STATUS RtkCreateFifo(const char* name, UDINT size, RTK_HANDLE* fifo);
ZR_API RTK_STATUS RtkDeleteFifo(RTK_HANDLE fifo);
/* Never waits: RTK_ERR_FIFO_FULL when the message does not fit. */
ZR_API RTK_STATUS RtkWriteFifo(RTK_HANDLE fifo, const void* data, UDINT length);
/* Takes the oldest message, waiting up to timeout_us (RTK_WAIT_FOREVER: no limit). At
 * most size bytes are copied, *length tells how many. */
ZR_API RTK_STATUS RtkReadFifo(RTK_HANDLE fifo, void* buffer, UDINT size, UDINT timeout_us,
                              UDINT* length);

/* Task classes 1..8. */
#define ZR_TC_ERR_CLASS 0x1101u   /* no such (configured) task class */
ZR_API UINT GetTaskclassCycleTime(USINT taskclass, UDINT* cycle_us);
ZR_API UINT GetTaskclassMaxCycleTime(USINT taskclass, UDINT* tolerance_us);
/* Sends `events` to the task at the start of every cycle of the class; *priority gets the
 * class's priority. Returns the subscription handle, 0 on failure. */
ZR_API UDINT SubscribeTaskclassZrEvent(USINT taskclass, UDINT events, RTK_HANDLE task,
                                       UDINT mode, UINT* priority);
ZR_API UINT UnsubscribeZrEvent(UDINT subscription);

/* Programs: the running program (0 outside a program) and the task class of a program
 * (0 for an unknown one); both are also in the symbol table under these names. */
ZR_API UDINT _TcGetCurrentProgramId(void);
ZR_API USINT _cypGetTcNo(UDINT program);

/* Dynamic cyclic programs: a function that every cycle of task class k calls, run by the
 * class's step (zr_taskclass_step) after the woken subscribers and before the outputs
 * are copied, on the stepping thread, counting as a program of class k. The Ex form
 * also takes a name (kept for diagnostics). All three are entries of the symbol table
 * under these names, so a test removes them to make a caller use kernel tasks instead.
 * *handle (never 0) identifies the program for the delete. Fault point "cyp.create". */
#define ZR_CYP_ERR_PARAM   0x1102u   /* null function or handle, or no such task class */
#define ZR_CYP_ERR_HANDLE  0x1103u   /* no such program */
#define ZR_CYP_ERR_REFUSED 0x1104u   /* creation refused (also when memory runs out) */
typedef void (*ZR_CYP_FN)(void* arg);
ZR_API UINT _cypCreateDynamicProg(USINT taskclass, ZR_CYP_FN fn, void* arg, UDINT* handle);
ZR_API UINT _cypCreateDynamicProgEx(const char* name, USINT taskclass, ZR_CYP_FN fn, void* arg,
                                    UDINT flags, UDINT* handle);
ZR_API UINT _cypDeleteDynamicProg(UDINT handle);

ZR_END_C
#endif
