/* The CAM-transfer task and its installation (see nc_cam_task.h). The task-class
 * functions are the synchronous I/O service's look-ups (nc_netcyc_task.h), found by
 * the start-up before this task is installed. */
#include "netcyc/nc_cam_task.h"
#include "config/nc_config.h"
#include "link/nc_cam.h"
#include "netcyc/nc_netcyc_task.h"
#include "zr/rtk.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <stdio.h>

/* Installs and runs a task that sends cam-profile segments outside the cyclic work.
   CamTransfer_TaskInstall takes the priority from a task class, creates the wake-up queue, then
   the task, and fills the task record last. CamTransfer_Task blocks on that queue and passes the
   NC list, its only argument, to the transfer code at each message. */
#define EV_TASK_BEGIN 32789u
#define EV_TASK_END   32790u

static unsigned failed(const char* text) {
  ER_write_string(NC_LOG_ERR, 0, 1, text);
  return 1;
}

static unsigned failed_name(const char* pattern) {
  char buf[64];
  snprintf(buf, sizeof buf, pattern, NC_CAM_TASK_NAME);
  return failed(buf);
}

unsigned CamTransfer_TaskInstall(MC_NC_LIST* l) {
  if (!l) return 1;
  const NC_ZR_FUNCT* f = &l->zr_funct;
  if (!f->pTcNo2Name || !f->pTcGetHandle || !f->pTcInfoGetCyclicPriority)
    return failed("CamTrf: task-class functions missing");
  const unsigned cls = l->cam_option ? l->cam_option : l->cyc_task_class;
  char tc_name[32] = {0};
  if (!((NC_TC_NO2NAME_FN)f->pTcNo2Name)(cls, tc_name, sizeof tc_name)) return failed("TcNo2Name returned NULL");
  tc_name[sizeof tc_name - 1] = '\0';
  void* tc = ((NC_TC_GET_HANDLE_FN)f->pTcGetHandle)(tc_name);
  if (!tc) return failed("TcGetHandle returned NULL");
  const uint32_t prio = ((NC_TC_PRIORITY_FN)f->pTcInfoGetCyclicPriority)(tc);
  RTK_HANDLE h = 0;
  /* The task reads this queue as soon as it runs, so the queue must exist first. One that is
     already there is kept. */
  if (!l->cam_fifo) {
    if (RtkCreateFifo(NC_CAM_FIFO_NAME, NC_CAM_FIFO_SIZE, &h) != RTK_OK) return failed("CreateFifo " NC_CAM_FIFO_NAME);
    l->cam_fifo = h;
  }
  if (RtkGetIdent(NC_CAM_TASK_NAME, &h) == RTK_OK) return failed_name("%s already exists");
  /* A class priority of 200 gives the task 199; 0 stays 0, since the unsigned subtraction would
     wrap round. */
  const UINT task_prio = (UINT)(prio ? prio - 1u : 0u);
  if (RtkCreateTask(NC_CAM_TASK_NAME, task_prio, NC_CAM_TASK_STACK, CamTransfer_Task, l, &h) != RTK_OK)
    return failed_name("CreateTask %s error");
  NC_TASK_REC* rec = &l->cam_task;
  rec->ident = h;
  rec->task_class = (uint8_t)cls;
  rec->dynamic = 0;
  snprintf(rec->name, sizeof rec->name, "%s", NC_CAM_TASK_NAME);
  return 0;
}

void CamTransfer_Task(void* arg) {
  MC_NC_LIST* l = (MC_NC_LIST*)arg;
  for (;;) {
    uint32_t msg = 0;
    UDINT got = 0;
    /* The message is only a signal and its content is not evaluated. A failed read ends the task. */
    if (RtkReadFifo(l->cam_fifo, &msg, sizeof msg, RTK_WAIT_FOREVER, &got) != RTK_OK) return;
    transfer_cam_parallel_serve(l, EV_TASK_BEGIN, EV_TASK_END);
    l->cam_wakeup = 0;
  }
}
