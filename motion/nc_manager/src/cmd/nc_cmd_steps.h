/* The command steps of axes and virtual axes: `command_execute` runs one step of the
 * element's command state, `hprio_command_execute` one step of its high-priority state.
 * A step answers 1 while the command needs more cycles and 0 once it has ended, well or
 * not; every failure is entered into the object's error FIFO, the outcome otherwise goes
 * into bytes of the axis structure and the axis state record. Most steps exchange one
 * parameter over the axis channel's cyclic parameter channel; the element's end marker
 * is their progress (0 first call, 1 request placed, further values per step).
 *
 * The setup area of a setup step is the axis structure that the axis state record's
 * setup reference names. */
#ifndef NC_CMD_STEPS_H
#define NC_CMD_STEPS_H
#include "orv10/nc_list.h"
#include "cmd/nc_cmd_param.h"
#include "cmd/nc_cmd_move.h"
#include "cmd/nc_cmd_setup.h"
#include "cmd/nc_cmd_sim.h"
#include "cmd/nc_cmd_nwc.h"

#ifdef __cplusplus
extern "C" {
#endif

unsigned command_execute(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned hprio_command_execute(NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif
