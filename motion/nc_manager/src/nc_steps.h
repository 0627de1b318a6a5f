/* The slots through which the lower parts of the NC manager call the upper ones: the
 * command steps of NC objects (ordinary and high-priority, those of cmd/nc_cmd_steps.h),
 * the module-command steps, the parameter-information answer and the acyclic transport
 * of the device-controller library's nodes, which the action entries and the parameter
 * channels call; and the steps that the cyclic task and the cyclic-data tasks call
 * (network initialisation, prologue, command link, network cycle, trace commands, CAM
 * transfer). The start-up fills every slot with this library's part once, before any
 * task runs (tests install their own). While a step slot is empty, a command that
 * reaches it stays pending (no refusal, no success): the cyclic task continues it once
 * the step exists. While the transport slots are empty, an HXR node's channel answers as
 * a library without the call (20906). An empty slot of the cyclic tasks is skipped. */
#ifndef NC_STEPS_H
#define NC_STEPS_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One step of the element's command: 0 when the command ended, 1 when it continues. */
typedef unsigned (*NC_STEP_FN)(NC_MOD* mod, NC_OBJ_ELE* ele);
/* The answer of a parameter-information request (axis +216 in, record +220 out). */
typedef unsigned (*NC_INFO_PAR_FN)(NC_OBJ_ELE* ele, uint16_t par_id, void* answer);
typedef uint16_t (*NC_HXR_WRITE_FN)(uint32_t handle, const void* frame, uint32_t length, uint32_t* status,
                                    uint8_t channel);
typedef uint16_t (*NC_HXR_READ_FN)(uint32_t handle, void* buffer, uint32_t size, uint32_t* received,
                                   uint8_t channel);

typedef struct NC_STEP_ENTRIES {
  NC_STEP_FN command_execute;        /* ordinary command steps */
  NC_STEP_FN hprio_command_execute;  /* high-priority command steps */
  NC_STEP_FN mod_command_step;       /* module-command steps */
  NC_INFO_PAR_FN info_par_dat;
  NC_HXR_WRITE_FN HXR_AcycWrite;
  NC_HXR_READ_FN HXR_AcycRead;
  /* installs the cyclic-data task of another task class (0 done); while empty, the
   * library's own installation is called */
  unsigned short (*install_mc_taskclass_function)(MC_NC_LIST* list, unsigned task_class);
} NC_STEP_ENTRIES;

extern NC_STEP_ENTRIES nc_step_entries;

/* The slots of the cyclic task (cyc/nc_cyclic.h) and of the cyclic-data tasks
 * (nc_tasks.h). */
typedef void (*NC_CYC_MOD_FN)(MC_NC_LIST* list, NC_MOD* mod);
typedef unsigned (*NC_CYC_PROLOGUE_FN)(MC_NC_LIST* list, NC_MOD* mod, uint8_t next_state);
typedef void (*NC_CYC_LIST_FN)(MC_NC_LIST* list);

typedef struct NC_CYC_ENTRIES {
  NC_CYC_MOD_FN TK_begin_net_init;       /* automatic network initialisation */
  NC_CYC_PROLOGUE_FN BasisInitPrologue;  /* 0 when the module's prologue is done */
  NC_CYC_MOD_FN NcLink_switch;           /* command-link switches */
  NC_CYC_MOD_FN NcNetCyc_NcMod_Funct;    /* network-cycle function */
  NC_CYC_LIST_FN mutrc_command_execute;  /* multi-axis trace commands */
  NC_CYC_LIST_FN cam_transfer_control;
  NC_CYC_LIST_FN nclink_cmd_tst;         /* link task: the link commands */
  void (*netcyc_class_funct)(MC_NC_LIST* list, uint8_t task_class); /* a cyclic-data task's network cycle */
} NC_CYC_ENTRIES;

extern NC_CYC_ENTRIES nc_cyc_entries;

#define NC_STEP_PENDING 1u   /* what an empty step slot answers */
#define NC_HXR_MISSING  20906u

#ifdef __cplusplus
}
#endif
#endif
