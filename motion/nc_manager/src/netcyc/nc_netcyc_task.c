/* The network-cycle task and its synchronous I/O hand-shake (see nc_netcyc_task.h).
 *
 * Per network cycle the service calls the start function when a new input image is
 * ready (the task copies the inputs and works), asks the ready function whether the
 * outputs are done, and calls the output-release function when the outputs may be
 * written (the task writes them under the service's data-type mutex and marks them
 * ready). Only the task touches the channel records of the modules it serves. */
#include "netcyc/nc_netcyc_task.h"
#include "config/nc_config.h"
#include "nc_steps.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "nc_tasks.h"
#include "netcyc/nc_netcyc.h"
#include "nc_zr_funct.h"
#include "zr/rtk.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <stdio.h>
#include <string.h>

/* Couples the network-cycle work to the operating system's I/O images. The installation creates
   two semaphores, subscribes three callbacks and starts the task; the callbacks then release the
   semaphores on which the task waits in turn, first for inputs, then for the output release. The
   flag sios_ready links both sides: the start callback clears it and the task sets it once the
   outputs are copied. The same code also installs the cyclic-data tasks that run network cycles,
   and withdraws the function from modules whose task fails. */
#define FRAME 12u
#define STATUS 4u

/* Pairs each system function's name with the place of its pointer in NC_ZR_FUNCT, so that one loop
   can fill them all. */
static const struct { const char* name; size_t ofs; } sios_functions[] = {
    {"_siosGetTickUsec", offsetof(NC_ZR_FUNCT, pSiosGetTickUsec)},
    {"_siosTakeDataTypeMutex", offsetof(NC_ZR_FUNCT, pSiosTakeDataTypeMutex)},
    {"_siosReleaseDataTypeMutex", offsetof(NC_ZR_FUNCT, pSiosReleaseDataTypeMutex)},
    {"_siosCheckCycleTimeOn", offsetof(NC_ZR_FUNCT, pSiosCheckCycleTimeOn)},
    {"_siosActivateNotification", offsetof(NC_ZR_FUNCT, pSiosActivateNotification)},
    {"_siosSubscribeNotification", offsetof(NC_ZR_FUNCT, pSiosSubscribeNotification)},
    {"_siosUnsubscribeNotification", offsetof(NC_ZR_FUNCT, pSiosUnsubscribeNotification)},
    {"_imgConsumerAlloc", offsetof(NC_ZR_FUNCT, pImgConsumerAlloc)},
    {"_imgConsumerAct", offsetof(NC_ZR_FUNCT, pImgConsumerAct)},
    {"_TcNo2Name", offsetof(NC_ZR_FUNCT, pTcNo2Name)},
    {"_TcGetHandle", offsetof(NC_ZR_FUNCT, pTcGetHandle)},
    {"_TcInfoGetCyclicPriority", offsetof(NC_ZR_FUNCT, pTcInfoGetCyclicPriority)},
};

unsigned NcNetCyc_SIOS_GetZrFunct(MC_NC_LIST* list) {
  if (!list) return 1;
  unsigned missing = 0;
  /* The results are collected instead of stopping at the first gap, so every function is looked up
     even if an earlier one is missing. */
  for (size_t i = 0; i < sizeof sios_functions / sizeof sios_functions[0]; ++i)
    missing |= get_p_zr_function(sios_functions[i].name, (void**)((uint8_t*)&list->zr_funct + sios_functions[i].ofs), 0);
  return missing ? 1u : 0u;
}

static unsigned failed(const char* text) {
  ER_write_string(NC_LOG_ERR, 0, 1, text);
  return 1;
}

/* Builds everything the callbacks and the task use before the notification is activated, because
   from then on the service may call in at any time. Each failure is logged and returns at once. */
unsigned NcNetCyc_SIOS_TaskInstall(MC_NC_LIST* l) {
  if (!l) return 1;
  const NC_ZR_FUNCT* f = &l->zr_funct;
  /* The cycle-time check and the unsubscribe function are not demanded here, as nothing in this
     task calls them. */
  if (!f->pSiosGetTickUsec || !f->pSiosSubscribeNotification || !f->pSiosActivateNotification ||
      !f->pImgConsumerAlloc || !f->pImgConsumerAct || !f->pTcNo2Name || !f->pTcGetHandle ||
      !f->pTcInfoGetCyclicPriority || !f->pSiosTakeDataTypeMutex || !f->pSiosReleaseDataTypeMutex)
    return failed("NetCyc: functions of the synchronous I/O missing");
  RTK_HANDLE h = 0;
  /* Both semaphores are kept if they already exist, so a repeated call does not create them twice. */
  if (!l->sios_start_sema) {
    if (RtkCreateSemaphoreEx("Orv10SiosStartSema", 0, 1, &h) != RTK_OK) return failed("Create Orv10SiosStartSema");
    l->sios_start_sema = h;
  }
  if (!l->sios_outrel_sema) {
    if (RtkCreateSemaphoreEx("Orv10SiosOutRelSema", 0, 1, &h) != RTK_OK) return failed("Create Orv10SiosOutRelSema");
    l->sios_outrel_sema = h;
  }
  NC_IMG_CONSUMER* consumer = ((NC_IMG_ALLOC_FN)f->pImgConsumerAlloc)(NC_NETCYC_IMG_NAME);
  if (!consumer) return failed("ImgConsumerAlloc returned NULL");
  l->sios_consumer = consumer;
  /* The NC list is handed over as the argument of all three callbacks, which is how they reach
     semaphores and ready flag. */
  const uint32_t handle = ((NC_SIOS_SUBSCRIBE_FN)f->pSiosSubscribeNotification)(
      NC_NETCYC_IMG_NAME, NC_NETCYC_NOTIFY_KIND, NcNetCyc_SIOS_StartCB, l, NcNetCyc_SIOS_ReadyCB, l,
      NcNetCyc_SIOS_RelOutCB, l, 1);
  if (!handle) return failed("SiosSubscribeNotification error");
  l->netcyc_handle = handle;
  char tc_name[32] = {0};
  /* Task class 1 serves as the reference for the priority, although the task itself is recorded
     under class 0. */
  if (!((NC_TC_NO2NAME_FN)f->pTcNo2Name)(1, tc_name, sizeof tc_name)) return failed("TcNo2Name returned NULL");
  tc_name[sizeof tc_name - 1] = '\0';
  void* tc = ((NC_TC_GET_HANDLE_FN)f->pTcGetHandle)(tc_name);
  if (!tc) return failed("TcGetHandle returned NULL");
  const uint32_t prio = ((NC_TC_PRIORITY_FN)f->pTcInfoGetCyclicPriority)(tc);
  char buf[64];
  if (RtkGetIdent(NC_NETCYC_TASK_NAME, &h) == RTK_OK) {
    snprintf(buf, sizeof buf, "%s already exists", NC_NETCYC_TASK_NAME);
    return failed(buf);
  }
  NC_TASK_REC* rec = &l->netcyc_task;
  /* Limited to 255: a class priority of 230 gives 234, while 253 would give 257 and becomes 255. */
  const uint32_t task_prio = prio + NC_NETCYC_PRIO_ABOVE > 255u ? 255u : prio + NC_NETCYC_PRIO_ABOVE;
  if (RtkCreateTask(NC_NETCYC_TASK_NAME, (UINT)task_prio, NC_NETCYC_TASK_STACK, NcNetCyc_SIOS_Task, l, &h) != RTK_OK) {
    snprintf(buf, sizeof buf, "CreateTask %s error", NC_NETCYC_TASK_NAME);
    return failed(buf);
  }
  rec->ident = h;
  rec->task_class = 0;
  rec->dynamic = 0;
  snprintf(rec->name, sizeof rec->name, "%s", NC_NETCYC_TASK_NAME);
  /* Set before activation, so the ready callback reports finished outputs until the first start
     callback clears it. */
  l->sios_ready = 1;
  if (((NC_SIOS_HANDLE_FN)f->pSiosActivateNotification)(handle) != 0) return failed("SiosActivateNotification error");
  /* The tick length in microseconds also turns timeouts into times for the error info, for modules
     without a tick of their own. */
  const uint32_t tick = ((NC_SIOS_GET_TICK_FN)f->pSiosGetTickUsec)();
  if (tick == 0) return failed("SiosGetTickUsec returned 0");
  l->sios_tick_us = tick;
  l->netcyc_opts[3] = 1;  /* the cam-transfer control runs in this task */
  return 0;
}

/* The order matters: the consumer is activated first so that the task finds the images of this
   cycle, and the flag is cleared before the semaphore is released, since clearing it later could
   wipe out the task's own 1. */
void NcNetCyc_SIOS_StartCB(void* arg) {
  MC_NC_LIST* l = (MC_NC_LIST*)arg;
  if (!l) return;
  if (l->sios_consumer && l->zr_funct.pImgConsumerAct)
    ((NC_IMG_ACT_FN)l->zr_funct.pImgConsumerAct)((NC_IMG_CONSUMER*)l->sios_consumer);
  l->sios_ready = 0;
  RtkReleaseSemaphore(l->sios_start_sema);
}

uint32_t NcNetCyc_SIOS_ReadyCB(void* arg) {
  const MC_NC_LIST* l = (const MC_NC_LIST*)arg;
  return l ? l->sios_ready : 0u;
}

/* Answers 1 only if the semaphore was really released, that is, if the task has been told to
   write. */
uint32_t NcNetCyc_SIOS_RelOutCB(void* arg) {
  const MC_NC_LIST* l = (const MC_NC_LIST*)arg;
  return l && RtkReleaseSemaphore(l->sios_outrel_sema) == RTK_OK ? 1u : 0u;
}

/* Visits every module with places in the images and every channel present on it. */
static void copy(MC_NC_LIST* l, int output) {
  /* Without the list's network-cycle switch or an image consumer nothing is copied, in either
     direction. */
  if (!(l->netcyc_opts[0] & 1u) || !l->sios_consumer) return;
  const NC_IMG_CONSUMER* c = (const NC_IMG_CONSUMER*)l->sios_consumer;
  uint8_t* image = output ? c->output : c->input;
  if (!image) return;
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    const NC_NETCYC_MOD* nm = nc_netcyc_mod(m);
    if (!nm->has_image || !(m->netcyc_switch & 1u)) continue;
    for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
      if (!m->channel[ch].present) continue;
      NC_CYC_PAR_REQ* cp = nc_cyc_par(m, ch);
      if (output) {
        /* The position is the module's place in the image plus the channel's offset; the whole
           12-byte request goes out, including its sequence counter. */
        memcpy(image + nm->out_place + nm->req_ofs[ch], cp->req, FRAME);
      } else {
        memcpy(cp->resp, image + nm->in_place + nm->resp_ofs[ch], FRAME);
        /* The drive status has its own offset in the input image and is refreshed along with the
           response. */
        memcpy(&m->cyc_par[ch].drive_status, image + nm->in_place + nm->status_ofs[ch], STATUS);
      }
    }
  }
}

void NcNetCyc_SIOS_CopyInput(MC_NC_LIST* l) {
  if (l) copy(l, 0);
}

void NcNetCyc_SIOS_CopyOutput(MC_NC_LIST* l) {
  if (l) copy(l, 1);
}

/* Runs for as long as the semaphores can be acquired. The work on the lists lies between the two
   waits, so a request written in this cycle leaves with the same cycle's outputs. */
void NcNetCyc_SIOS_Task(void* arg) {
  MC_NC_LIST* l = (MC_NC_LIST*)arg;
  for (;;) {
    if (RtkAcquireSemaphore(l->sios_start_sema, RTK_WAIT_FOREVER) != RTK_OK) return;
    NcNetCyc_SIOS_CopyInput(l);
    /* Class 0 selects the modules assigned to this task. */
    NcNetCyc_Global_Funct(l, 0);
    if (RtkAcquireSemaphore(l->sios_outrel_sema, RTK_WAIT_FOREVER) != RTK_OK) return;
    ((NC_SIOS_MUTEX_FN)l->zr_funct.pSiosTakeDataTypeMutex)();
    /* Stays between taking and releasing the mutex, which guards the output image while the frames
       are written. */
    NcNetCyc_SIOS_CopyOutput(l);
    ((NC_SIOS_MUTEX_FN)l->zr_funct.pSiosReleaseDataTypeMutex)();
    /* Set only after the copy, because the service reads it as the sign that the outputs are
       complete. */
    l->sios_ready = 1;
    /* Comes last so that the cam transfers do not delay the outputs; the entry may be unset. */
    if (nc_cyc_entries.cam_transfer_control) nc_cyc_entries.cam_transfer_control(l);
  }
}

/* ---- the tasks of the network cycles ---- */

/* The modules served by the network cycle of class `cls` lose it and take the error. */
static void netcyc_install_failed(MC_NC_LIST* l, int8_t cls, ErrorRecord* err) {
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    if (!(m->netcyc_switch & NC_NETCYC_LIST_ON) || m->netcyc_task_class != cls) continue;
    m->netcyc_switch &= (uint8_t)~NC_NETCYC_LIST_ON;
    /* An error the module already has is kept; only its network-cycle function is taken away. */
    if (m->err_number) continue;
    m->err_number = err->Number;
    /* The module's info field holds 16 bits; the full value stays in the network-initialisation
       error. */
    m->err_info = (uint16_t)err->Info;
    m->netinit_err = *err;
  }
  *err = l->err_template;
}

void nc_net_install_netcyc_tasks(MC_NC_LIST* l) {
  NC_NET_LIST* nl = nc_net_list(l);
  /* Bit 0 asks for the network-cycle task and bits 1 to 3 for the classes of the same number: 0x0A
     installs classes 1 and 3 only. */
  if (nl->task_install & 1u) {
    if (NcNetCyc_SIOS_TaskInstall(l)) {
      ER_write_string(NC_LOG_ERR, 0, 1, NC_NETCYC_TASK ": Install error");
      nl->bi_err = (ErrorRecord){0, NC_ERR_CYCDATA_TASK, 0};
      netcyc_install_failed(l, 0, &nl->bi_err);
    } else {
      ER_write_string(NC_LOG_WARN, 0, 3, NC_NETCYC_TASK ": Install OK");
    }
  }
  for (unsigned k = 1; k <= 3; ++k) {
    if (!(nl->task_install & (1u << k))) continue;
    /* A class that fails does not stop the others. Its error is passed to its modules and the
       record is reset before the next class is tried. */
    if (nc_install_mc_taskclass(l, k, &nl->bi_err)) {
      netcyc_install_failed(l, (int8_t)k, &nl->bi_err);
      continue;
    }
    *nc_cycdata_netcyc_list(&l->cycdata_task[k - 1]) = l;
  }
}
