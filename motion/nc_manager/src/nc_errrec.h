/* Error records of NC objects: every object keeps its errors in the FIFO of its element
 * and shows the current one, with counts per class, in its error display record. */
#ifndef NC_ERRREC_H
#define NC_ERRREC_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_NETCOUPLING_ENCODER 1008u
#define NC_ERR_NO_MEMORY           10522u  /* memory refused */
#define NC_ERR_STARTUP             10530u  /* a start-up step failed (after its logger entry) */
/* Results of EnterErrorRecord. */
#define NC_ERR_INVALID_OBJECT 10721u
#define NC_ERR_NO_DISPLAY     10724u
#define NC_ERR_NO_RECORD      10729u
#define NC_ERR_NUMBER_ZERO    10730u
#define NC_ERR_NO_ELEMENT     10731u

/* Class of an error number: 2 for 29200..29699, 1 from 32768 up, else 0. */
unsigned nc_err_class(uint16_t number);

/* Enters a record into the object's error FIFO; the first one becomes current. 0. */
unsigned write_err_rec(NC_OBJ_ELE* ele, const ErrorRecord* rec);
/* The motion library's entry (handed out with allocation code 0xFFF5). */
unsigned short EnterErrorRecord(MC_NC_LIST* list, void* axis, const ErrorRecord* rec);
/* Into every named axis and virtual axis of the module, each once. */
unsigned write_err_rec_all(NC_MOD* mod, const ErrorRecord* rec, int resumable, int trace);
unsigned write_err_rec_into_NcObjects_and_NetTrace(NC_MOD* mod, const ErrorRecord* rec,
                                                   NC_OBJ_ELE* ele);
unsigned write_and_clear_ncobj_cmd_err_rec(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned write_err_rec_cmd(NC_MOD* mod, NC_OBJ_ELE* ele, uint16_t number, uint16_t par_id);
unsigned write_and_clear_mod_err_rec(NC_MOD* mod, NC_OBJ_ELE* ele);
void write_ma_cyclic_send_err_stop_mc_ncmod_channel(NC_MOD* mod, const ErrorRecord* rec,
                                                    uint16_t channel);

#ifdef __cplusplus
}
#endif
#endif
