/* The NC manager's idle task "Orv10NcIdleTask" (body nc_man) and its message queue
 * "Orv10MsgFifo": every other context hands it 16-byte messages (NC_IDLE_MSG) and watches
 * a status field for the result; the idle task runs them one at a time, in FIFO order.
 * The task's body and its dispatch by message code are startup/nc_idle_task.h's. */
#ifndef NC_IDLE_H
#define NC_IDLE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_IDLE_CODE_MSG_TEXT     4u
#define NC_IDLE_CODE_CYCDATA_HOOK 16u
#define NC_IDLE_CODE_TEST_FLAG    254u
#define NC_IDLE_TEST_SET          258u
#define NC_IDLE_TEST_CLEAR        259u
#define NC_IDLE_WAIT_TICKS        1000u  /* retry interval of the start, in 10 ms ticks */

/* Request of code 16: the cyclic-data hook of a task class. */
typedef struct NC_CYCDATA_HOOK_REQ {
  uint16_t result;       /* +0 0 done, 1 failed */
  uint8_t task_class;    /* +2 1 to 8 */
  uint8_t res3;
  void* fn;              /* +4 */
  void* arg;             /* +8 */
} NC_CYCDATA_HOOK_REQ;
ORV10_SIZE(NC_CYCDATA_HOOK_REQ, 12);
ORV10_OFS(NC_CYCDATA_HOOK_REQ, fn, 4);

/* Posts a message without waiting: the kernel's status (RTK_OK when queued). */
unsigned nc_idle_post(MC_NC_LIST* list, uint32_t code, uint32_t a1, uint32_t a2, uint32_t a3);

#ifdef __cplusplus
}
#endif
#endif
