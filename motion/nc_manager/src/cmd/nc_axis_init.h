/* Initialisation of an axis's parameter groups: each group of the axis structure becomes a
 * list of ParID write entries in the channel's parameter-list buffer, which the executor
 * sends one entry per request over the axis channel's cyclic parameter channel; the
 * group's status byte and its bit in the element's initialised-groups mask record the
 * outcome. The same buffer carries the setup lists (parameter identification and
 * autotuning) and their read-back lists. Every step sends at most one request or
 * evaluates one response and answers 1 (busy) until its list or command is done (0).
 *
 * A list entry is 12 bytes: value (4 bytes), u16 ParID, u8 length, u8 copy flag, and the
 * destination address of a read entry. */
#ifndef NC_AXIS_INIT_H
#define NC_AXIS_INIT_H
#include "orv10/nc_list.h"
#include "cmd/nc_par_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_INIT_ENTRY_SIZE 12u
#define NC_INIT_ENTRY_VALUE 0u
#define NC_INIT_ENTRY_PARID 4u
#define NC_INIT_ENTRY_LEN   6u
#define NC_INIT_ENTRY_COPY  7u
#define NC_INIT_ENTRY_DEST  8u

/* List states. */
#define NC_INIT_SEND   0u
#define NC_INIT_AWAIT  1u
#define NC_INIT_DONE   2u

/* Mode bits: stop at the first error response. */
#define NC_INIT_MODE_STOP 0x03u

/* Group status bytes of the axis structure and other axis bytes of the initialisation. */
#define AX_DRIVE_TYPE     78u
#define AX_INITPAR_DONE   152u
#define AX_INITPAR_ERROR  153u
#define AX_G1_STATUS      372u
#define AX_G2_STATUS      440u
#define AX_G3_STATUS      356u
#define AX_G4_STATUS      324u
#define AX_G5_STATUS      744u
#define AX_G6_STATUS      652u
#define AX_G7_STATUS      688u
#define AX_CTRL_MODE      443u
#define NC_DRIVE_TYPE_NO_MODEL 128u

#define NC_GROUPS_AXIS   0x7Fu
#define NC_GROUPS_VAXIS  0x51u

/* Idle-task messages of the global init and save. */
#define NC_IDLE_CODE_INITPAR_LOAD 7u
#define NC_IDLE_CODE_INITPAR_SAVE 10u
#define NC_ERR_IDLE_SEND 32092u

/* The list header cleared: count, index, state 0, result 1, no group, no target. */
void nc_init_list_clear(NC_CHAN_PAR_LIST* l);
/* Appends a write entry of `len` bytes (1, 2 or 4) with the value given. */
void nc_init_add(NC_CHAN_PAR_LIST* l, uint16_t par_id, uint8_t len, uint32_t value);
/* Appends a write entry whose value is `len` bytes of the axis structure at `ofs`. */
void nc_init_add_ax(NC_CHAN_PAR_LIST* l, const uint8_t* ax, unsigned ofs, uint8_t len, uint16_t par_id);
/* Appends a read entry into `dest`. */
void nc_init_add_read(NC_CHAN_PAR_LIST* l, uint16_t par_id, uint8_t len, void* dest);

/* Group builders: group bit, target and entries for the object's type. */
void axlim_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l);
void controller_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l);
void controller2_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l);
void encoder_if_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l);
void dig_in_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l);
void basis_move_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l);
void stop_conf_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l);
void homing_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l);
/* The entries of current filter `i` (0 to 2) from its 28-byte record. */
void isq_filter_par_init(NC_CHAN_PAR_LIST* l, const uint8_t* filter, unsigned i);

/* Setup lists (mode first, the start command 997 = 260 last) and read-back lists. */
void init_setup_bewegung_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_setup_regler_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_setup_motor_asynchron_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_setup_motor_synchron_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_setup_motor_phasing_parameters(const uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_setup_isq_ripple_parameter(const uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_setup_bewegung_read_parameter(uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_setup_motor_phasing_read_parameter(uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_setup_regler_read_parameter(uint8_t* ax, NC_CHAN_PAR_LIST* l, uint16_t sub_mode);
void init_read_controller_position(uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_read_controller_ff(uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_read_controller_speed(uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_read_controller_model(uint8_t* ax, NC_CHAN_PAR_LIST* l);
void init_read_controller_isq_filter(uint8_t* ax, NC_CHAN_PAR_LIST* l, unsigned i);

/* One step of a write list or a read list: 1 busy, 0 finished (outcome: l->result). */
unsigned par_init_execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l, unsigned mode);
unsigned par_read_execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l, unsigned mode);

/* One step of the initialisation of the group of the command state (1 to 7). */
unsigned cmd_init(NC_MOD* mod, NC_OBJ_ELE* ele, unsigned mode);
/* Command states 402 (all groups, optionally after loading them) and 407 (save them). */
unsigned cmd_global_init(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_global_save(NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif
