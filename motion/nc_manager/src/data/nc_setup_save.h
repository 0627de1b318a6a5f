/* Saving the results of an axis setup (high-priority job 413 of the channel's module
 * object, run by the idle task): the drive's current values into a drive-parameter
 * table stored under the axis's setup table name (setups 1 and 141 to 144), or ranges
 * of the axis structure into the existing INIT parameter module of that name (setups 3
 * and 105). */
#ifndef NC_SETUP_SAVE_H
#define NC_SETUP_SAVE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AX_SETUP_SAVE_IDENT 808u  /* u32 out: data object ident */
#define AX_SETUP_SAVE_DONE  812u  /* out: 1 when saved */

/* The save for the requesting axis `req` by its axis state record's save request: 0, or
 * 1 with the error in the record. */
unsigned rzt_save_setup_parameters(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
