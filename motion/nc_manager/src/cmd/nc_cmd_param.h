/* The base of the command steps of axes (see nc_cmd_steps.h): one parameter exchanged
 * over the axis channel's cyclic parameter channel, the steps that are one parameter
 * (writes, reads, the drive's error queue, the homing result, a refused action, the
 * parameter sequence start, the controller switch-on), and the errors and axis-structure
 * bytes that the steps share. The movement, setup, simulation and network-coupling steps
 * build on it. */
#ifndef NC_CMD_PARAM_H
#define NC_CMD_PARAM_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Errors the steps find themselves. */
#define NC_ERR_SEQ_RECORD_ZERO  32137u
#define NC_ERR_SETUP_ACTIVE     32302u
#define NC_ERR_SETUP_MODE_ZERO  32331u
#define NC_ERR_DRIVE_SEQ_ABORT  7402u
#define NC_ERR_NWC_TX_NR        32270u  /* no send channel for the master number */
#define NC_ERR_NWC_MASTER       32271u
#define NC_ERR_NWC_NO_TX_DATA   32272u  /* the drive has no send data on that number */
#define NC_ERR_NWC_SENDER       32273u
#define NC_ERR_NWC_ZERO_PARID   32278u
#define NC_ERR_NWC_NO_RECORD    32279u
#define NC_ERR_BRC_CLASS        32283u
#define NC_ERR_NWC_CLASSES      32289u
#define NC_ERR_BRC_CLASS_HXR    32290u

/* Axis structure bytes of the steps. */
#define AX_SIM_ON_BYTE     94u
#define AX_STOP_INDEX      656u
#define AX_HOMING_RESULT   696u   /* 151 into 696..699, 172 into 700..703 */
#define AX_HOMING_START    NC_AX_HOMING_POSITION
#define AX_MOVE_TARGET     756u
#define AX_MOVE_POS_SPEED  760u
#define AX_MOVE_NEG_SPEED  764u
#define AX_SETUP_ERR_SAVE  813u
#define ELE_OWN_ERROR       376u   /* the element's own error record (idle-task jobs) */

/* Idle-task message of a setup from a drive-parameter module. */
#define NC_IDLE_CODE_SETUP_MODULE 17u

/* The one-parameter steps, by command state (see command_execute). */
unsigned cmd_write(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_read(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_read_homing_status(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_action_error(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_par_sequ_init(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_contr_init_sw_on(NC_MOD* mod, NC_OBJ_ELE* ele);

/* One parameter over the channel's cyclic parameter channel, the end marker `*marker` as
 * progress (0 place the request, 1 await it): 1 busy; 0 when the exchange is over, *ok 1
 * for a good answer (its data in the channel's response), 0 after the failure was
 * entered into the object. */
unsigned nc_step_exchange(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* marker, int write, uint16_t par_id,
                          const void* data, unsigned length, int* ok);
/* The good answer's first data bytes. */
const uint8_t* nc_step_answer(NC_MOD* mod, const NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif
