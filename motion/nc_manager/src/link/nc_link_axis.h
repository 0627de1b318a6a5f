/* The command link's axis part (see nc_link.h): the exclusive mode of an axis switched
 * on and off over the copies of its axis structure, the stop of a moving axis, the status
 * copied back, and the tool's action handed on to the object, which the module and trace
 * objects' requests use too. */
#ifndef NC_LINK_AXIS_H
#define NC_LINK_AXIS_H
#include "link/nc_link_rec.h"

#ifdef __cplusplus
extern "C" {
#endif

void exec_ax_cmd(MC_NC_LIST* list, NC_LINK_WORK* work);
void exec_ax_cmd_during_BasisInit(MC_NC_LIST* list, NC_LINK_WORK* work);
/* The status fields of the copy back into the application's structure. */
void copy_ax_status(uint8_t* application, const uint8_t* copy);
/* The tool's action through MotionComp_ncaction_hw: its answer into the result word, and
 * the request word 0xFFFF (the tool waits, the link asks again) for 1, else 0. */
void nclink_pass_action(NC_OBJ_ELE* ele, uint8_t* record, unsigned request, unsigned subject, unsigned action,
                        unsigned result);
/* Stops a moving axis with (3, 261) unless it is to keep moving: 0 when nothing is left
 * to do, else the action's answer (try again). */
unsigned short nc_test_off_move_abort(NC_OBJ_ELE* ele, uint8_t keep_moving, int moving);
void write_log_nc_test_exclusive_state(NC_MOD* mod, const uint8_t* axis, const char* mode);

#ifdef __cplusplus
}
#endif
#endif
