/* Saving an axis's INIT parameters as an INIT parameter module (the global save; the
 * setup save of a drive-parameter table saves ranges of its own): the image of an
 * existing module of the name, or else the NC list's INIT template of the object type,
 * gets the axis-structure bytes of the requested range in its blocks and is installed
 * under the name. */
#ifndef NC_INITPAR_SAVE_H
#define NC_INITPAR_SAVE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_INITPAR_HWID        32089u
#define NC_ERR_INITPAR_OBJTYPE     32090u
#define NC_ERR_INITPAR_SECTION     32135u
#define NC_ERR_INITPAR_EMPTY       32136u
#define NC_ERR_INITPAR_NOT_INITPAR 32192u
#define NC_ERR_INITPAR_NO_TEMPLATE 32193u
#define NC_ERR_INITPAR_OBJ_TYPE    32194u
#define NC_ERR_INITPAR_TEMPLATE_MEM 32239u

/* The part of the descriptor's data {length, axis offset} that lies in the range
 * [start, start + length): 1 with the overlap's first axis byte and its length, else 0. */
unsigned get_ipar_copy_shift(uint32_t desc_len, uint32_t desc_ofs, uint32_t start, uint32_t length,
                             uint32_t* from, uint32_t* count);
/* 0 with the new module's ident, or 1 with the error in err. */
unsigned rzt_cmd_save_init_par(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, ErrorRecord* err, const char* name,
                               uint32_t start, uint32_t length, int must_exist, uint32_t* ident);
/* Idle message 10: the whole axis structure under the status record's name; the result
 * into the channel's command error record, the command end marker set to 2. */
void nc_idle_save_init_par(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif
