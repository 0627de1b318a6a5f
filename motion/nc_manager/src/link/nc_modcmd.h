/* The hand-over of a module object's high-priority job (a data-block transfer of an
 * axis, the save of an axis setup) to the idle task. */
#ifndef NC_MODCMD_H
#define NC_MODCMD_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_HPRIO_FIFO_FULL  32076u
#define NC_ERR_IDLE_SEND        32508u
#define NC_STATE_DATABLOCK      606u
#define NC_IDLE_CODE_HPRIO      6u
#define NC_IDLE_CODE_UPLOAD     15u
#define NC_MO_HP_ERR            352u   /* the module object's ErrorRecord of its high-priority job */
#define NC_HP_END_HANDED        1u
#define NC_HP_END_ENDED         2u

/* Uploads (state 606, modes 6 and 7) go as idle message 15; every other job into the
 * idle task's high-priority FIFO as {6, module, element, data}, with one message 6 on
 * its way at a time. The element's end marker becomes 1, or 2 with 32076 (the FIFO is
 * full) or 32508 (the message was refused, information its status) in the job's error
 * record. */
void transfer_hprio_mod_cmd_to_nc_idle_task(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* data);

#ifdef __cplusplus
}
#endif
#endif
