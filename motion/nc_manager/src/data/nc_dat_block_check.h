/* The data-block area of the axis structure: its fields, the errors of its entries, the
 * error helper of the data-block jobs, and the check of the area's ParIDs against the
 * parameter descriptors (kept apart from the transfers of nc_dat_block.h: the
 * descriptors' and the data modules' headers do not go together). */
#ifndef NC_DAT_BLOCK_CHECK_H
#define NC_DAT_BLOCK_CHECK_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_DB_NAME_ZERO    32322u
#define NC_ERR_DB_PARID        32323u
#define NC_ERR_DB_INDEX1       32324u
#define NC_ERR_DB_INDEX2       32325u
#define NC_ERR_DB_BUF_ADR      32326u
#define NC_ERR_DB_BUF_LEN      32327u
#define NC_ERR_DB_BUF_SHORT    32328u

/* Data-block area of the axis structure. */
#define AX_DB_DONE     224u
#define AX_DB_LENGTH   228u
#define AX_DB_IDENT    232u
#define AX_DB_ADR      236u
#define AX_DB_DEVICE   240u
#define AX_DB_NAME     272u
#define AX_DB_SOURCE   304u
#define AX_DB_PARID    306u
#define AX_DB_IDX1_PAR 308u
#define AX_DB_IDX1     310u
#define AX_DB_IDX2_PAR 312u
#define AX_DB_IDX2     314u
#define AX_DB_BUF_LEN  316u
#define AX_DB_BUF_ADR  320u

/* The error into the record: always 1. */
unsigned nc_db_fail(ErrorRecord* err, uint16_t number, uint32_t info);
/* The area's ParIDs (data block of type 13 or 14, indexes of type 6, 500 with 501): 0,
 * or 1 with the error in the record. */
unsigned datblock_axstruct_parameter_ok(MC_NC_LIST* list, const uint8_t* ax, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
