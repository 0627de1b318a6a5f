/* Loading an axis's INIT parameters on request (the global init with a module name):
 * the idle task finds the named INIT parameter module, checks it against the object and
 * copies its blocks into the axis structure. */
#ifndef NC_INITPAR_LOAD_H
#define NC_INITPAR_LOAD_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The init-parameter status record (axis structure +152). */
#define NC_IPR_DONE   0u
#define NC_IPR_ERROR  1u
#define NC_IPR_IDENT  4u   /* u32 out: the module's data object ident */
#define NC_IPR_NAME   8u   /* the module's name */
#define NC_IPR_NAME_SIZE 12u
#define NC_MODTYP_INITPAR 12u

/* 0, or 1 with the error in err (32131 + the look-up's code, or the check's number). */
unsigned rzt_cmd_load_init_par(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, ErrorRecord* err);
/* Idle message 7: the result into the channel's command error record, then the object's
 * command end marker set to 2. */
void nc_idle_load_init_par(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif
