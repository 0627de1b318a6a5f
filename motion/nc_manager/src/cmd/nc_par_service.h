/* The parameter service of an axis or virtual axis: one ParID read or written with
 * binary data from or into the caller's memory (command state 400) or as a text
 * (state 401), over the channel's cyclic parameter channel once the module is
 * initialised, else over the module's acyclic channel; data longer than 6 bytes follow
 * in segments of 6 bytes (ParIDs 1060/1061 to read, 1070/1071 to write). Each step sends
 * at most one request or polls one response, so no step waits. */
#ifndef NC_PAR_SERVICE_H
#define NC_PAR_SERVICE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_PAR_DATA_ADR_ZERO 32063u
#define NC_ERR_PAR_ID_ZERO       32066u
#define NC_ERR_PAR_RESERVED      32191u

/* The command copy and the caller's parameter record (44 bytes). */
#define NC_PAR_REC_ADR    0u
#define NC_PAR_REC_TEXT   4u
#define NC_PAR_REC_PARID  36u
#define NC_PAR_REC_RESULT 40u
#define NC_PAR_REC_LENGTH 42u
/* The block-transfer record of a channel (remaining length, segment address, segment
 * length) in the channel command record. */
#define NC_CHAN_BLOCK_XFER 644u

/* One step: 1 call again in the next cycle, 0 the command has ended. */
unsigned cmd_service(NC_MOD* mod, NC_OBJ_ELE* ele);
/* 0 sent, 1 failed (the channel's command error record filled). */
unsigned svc_wr_requ(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned svc_rd_requ(NC_MOD* mod, NC_OBJ_ELE* ele);
/* 1 still waiting, 0 finished (a read's 6 response bytes in the request data area). */
unsigned svc_wr_resp(NC_MOD* mod, NC_OBJ_ELE* ele, uint16_t* resp_par_id);
unsigned svc_rd_resp(NC_MOD* mod, NC_OBJ_ELE* ele, uint16_t* resp_par_id);

#ifdef __cplusplus
}
#endif
#endif
