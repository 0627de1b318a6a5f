/* Entries that the action entries and the parameter channels call into code of later
 * parts of the NC manager: the command steps of NC objects (ordinary and high-priority,
 * those of cmd/nc_cmd_steps.h), the module-command steps, the parameter-information
 * answer, and the acyclic transport of the device-controller library's nodes. Each is a
 * slot that its part fills when it is built (tests install their own). While a step slot is empty, a command that reaches
 * it stays pending (no refusal, no success): the cyclic task continues it once the step
 * exists. While the transport slots are empty, an HXR node's channel answers as a
 * library without the call (20906). */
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
  NC_STEP_FN mod_command_execute;    /* module-command steps */
  NC_INFO_PAR_FN info_par_dat;
  NC_HXR_WRITE_FN HXR_AcycWrite;
  NC_HXR_READ_FN HXR_AcycRead;
  /* installs the cyclic-data task of another task class (0 done); while empty, the
   * library's own installation is called */
  unsigned short (*install_mc_taskclass_function)(MC_NC_LIST* list, unsigned task_class);
} NC_STEP_ENTRIES;

extern NC_STEP_ENTRIES nc_step_entries;

#define NC_STEP_PENDING 1u   /* what an empty step slot answers */
#define NC_HXR_MISSING  20906u

#ifdef __cplusplus
}
#endif
#endif
