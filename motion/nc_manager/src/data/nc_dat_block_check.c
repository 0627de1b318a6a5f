/* The error helper of the data-block jobs and the ParIDs of the axis structure's
 * data-block area checked against the parameter descriptors (see nc_dat_block_check.h). */
#include "data/nc_dat_block_check.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "nc_util.h"

unsigned nc_db_fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->Number = number;
  err->Info = info;
  return 1;
}

static uint16_t par_type(MC_NC_LIST* list, uint16_t par_id) {
  uint8_t info[4] = {0, 0, 0, 0};
  info_par_dat(list, par_id, info);
  return (uint16_t)(info[0] | info[1] << 8);
}

unsigned datblock_axstruct_parameter_ok(MC_NC_LIST* list, const uint8_t* ax, ErrorRecord* err) {
  const uint16_t par = nc_get16(ax, AX_DB_PARID), i1 = nc_get16(ax, AX_DB_IDX1_PAR), i2 = nc_get16(ax, AX_DB_IDX2_PAR);
  const uint16_t t = par ? par_type(list, par) : 0u;
  if (par == 0 || (t != 13u && t != 14u)) return nc_db_fail(err, NC_ERR_DB_PARID, par);
  if (i1 && par_type(list, i1) != 6u) return nc_db_fail(err, NC_ERR_DB_INDEX1, i1);
  if (i2 && par_type(list, i2) != 6u) return nc_db_fail(err, NC_ERR_DB_INDEX2, i2);
  if (par == 500u && i1 != 501u) return nc_db_fail(err, NC_ERR_DB_INDEX1, i1);
  if (par == 500u && i2 != 0u) return nc_db_fail(err, NC_ERR_DB_INDEX2, i2);
  return 0;
}

