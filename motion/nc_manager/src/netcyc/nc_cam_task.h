/* The CAM-transfer task "Orv10CamTrfTsk": sends the segments of the parallel cam-profile
 * downloads (link/nc_cam.h) outside the NC manager's cycle. The transfers' control, run
 * by the manager's cycle or by the network-cycle task, wakes it with a 4-byte message on
 * its queue "Orv10CamTrfFifo" while the wake-up byte of the NC list is clear; the task
 * gives every registered transfer below state 8 one segment step and clears the byte. */
#ifndef NC_CAM_TASK_H
#define NC_CAM_TASK_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_CAM_TASK_NAME   "Orv10CamTrfTsk"
#define NC_CAM_FIFO_NAME   "Orv10CamTrfFifo"
#define NC_CAM_FIFO_SIZE   40u
#define NC_CAM_TASK_STACK  4096u

/* Installs the task in the task class of the configuration (0: the manager's), one
 * priority below the class's: 0, or 1 after a logged error. */
unsigned CamTransfer_TaskInstall(MC_NC_LIST* list);
/* The task's body: waits for a wake-up, serves the transfers, for ever. */
void CamTransfer_Task(void* list);

#ifdef __cplusplus
}
#endif
#endif
