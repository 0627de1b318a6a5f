/* Posting to the idle task's message queue "Orv10MsgFifo" (see nc_idle.h). */
#include "nc_idle.h"
#include "zr/task.h"

unsigned nc_idle_post(MC_NC_LIST* list, uint32_t code, uint32_t a1, uint32_t a2, uint32_t a3) {
  if (!list || !list->msg_fifo) return RTK_ERR_HANDLE;
  const NC_IDLE_MSG m = {code, a1, a2, a3};
  return RtkWriteFifo(list->msg_fifo, &m, sizeof m);
}
