/* Kernel synchronisation and task context: critical sections, counting semaphores,
 * and the cyclic-context test. Handles are opaque words; 0 is never a valid handle.
 *
 * The calls serve two kinds of caller. Plain host threads (the component family, the
 * test thread) wait on host primitives, with time-outs in wall time. Simulated tasks
 * (zr/task.h) wait inside the task simulator: a task that cannot enter a section or
 * acquire a semaphore blocks and another task runs; its time-out runs on the simulated
 * clock. Critical sections may be entered again by their owner (they count). A plain
 * thread that waits for a section or semaphore held by a simulated task waits until the
 * driver lets that task run (from the driver's own thread that never happens: try first).
 *
 * Kernel memory: RtkAllocateMemory hands out a zeroed block of `size` bytes (the
 * attributes say where it lies on a controller; all blocks are alike here). Blocks are
 * never freed by their owner; the platform's reset takes them back.
 *
 * Fault points: "rtk.create" makes the creation of a section or semaphore fail,
 * "rtk.memory" a memory request (RTK_ERR_NO_MEMORY). */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/rtk.h. */
#ifndef ZR_RTK_H
#define ZR_RTK_H
#include "zr/types.h"
ZR_BEGIN_C
typedef UDINT RTK_HANDLE;
typedef UINT RTK_STATUS;              /* 0 = success */
#define RTK_OK 0
#define RTK_ERR_NO_MEMORY 0x1001      /* creation refused (fault points of zr/rtk.h, zr/task.h, or the
                                         host out of memory: nothing is created) */
#define RTK_ERR_TIMEOUT   0x1002
#define RTK_ERR_HANDLE    0x1003
#define RTK_ERR_FIFO_FULL 0x1004      /* RtkWriteFifo: not enough room for the message (or host memory) */
#define RTK_ERR_NOT_FOUND 0x1005      /* RtkGetIdent: no object of that name */
#define RTK_ERR_PARAM     0x1006      /* null pointer, zero length, out-of-range argument */
#define RTK_ERR_CONTEXT   0x1007      /* a call that only a simulated task may make */
#define RTK_WAIT_FOREVER  0xFFFFFFFFu

ZR_API RTK_STATUS RtkCreateCriticalSection(const char* name, RTK_HANDLE* handle);
ZR_API RTK_STATUS RtkDeleteCriticalSection(RTK_HANDLE handle);
ZR_API RTK_STATUS RtkEnterCriticalSection(RTK_HANDLE handle);
/* Enters without waiting: RTK_OK when the section was free or is the caller's own (counted
 * as by RtkEnterCriticalSection, left by one RtkLeaveCriticalSection each),
 * RTK_ERR_TIMEOUT when another thread or task holds it, RTK_ERR_HANDLE for no section. */
ZR_API RTK_STATUS RtkTryEnterCriticalSection(RTK_HANDLE handle);
ZR_API RTK_STATUS RtkLeaveCriticalSection(RTK_HANDLE handle);

ZR_API RTK_STATUS RtkCreateSemaphoreEx(const char* name, UDINT initial, UDINT maximum,
                                       RTK_HANDLE* handle);
ZR_API RTK_STATUS RtkDeleteSemaphore(RTK_HANDLE handle);
/* timeout in microseconds; 0 = try without waiting; RTK_WAIT_FOREVER = no limit. */
ZR_API RTK_STATUS RtkAcquireSemaphore(RTK_HANDLE handle, UDINT timeout_us);
ZR_API RTK_STATUS RtkReleaseSemaphore(RTK_HANDLE handle);

/* 0 and the block's address, else RTK_ERR_PARAM (null out pointer, size 0) or
 * RTK_ERR_NO_MEMORY (*memory 0). */
ZR_API RTK_STATUS RtkAllocateMemory(UDINT size, UDINT attributes, void** memory);

/* TRUE when the calling thread runs an application's cyclic task. */
ZR_API BOOL TcIsCyclicContext(UDINT reserved);
ZR_END_C
#endif
