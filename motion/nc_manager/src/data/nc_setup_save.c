/* The save of an axis setup's results (see nc_setup_save.h). The template of a table
 * save is the existing table of the name or, for the motor and ripple setups (141, 142,
 * 144), the drive-parameter table that the NC manager's data module carries for the
 * kind: 141 its fourth table, 142 its fifth, 144 its sixth. */
#include "data/nc_setup_save.h"
#include "cmd/nc_action.h"
#include "data/nc_dat_block.h"
#include "data/nc_datmod.h"
#include "data/nc_initpar_save.h"
#include "data/nc_xml_table.h"
#include "nc_config.h"
#include "nc_initpar.h"
#include <string.h>

/* 0 when the table reads without a Parameter element; a table that does not read counts
 * as having them, so that the upload reports its reader's error. */
static int table_has_parameters(const char* table, uint32_t length) {
  NC_ORV_PAR_READER r;
  ErrorRecord e = {0, 0, 0};
  if (init_xml_orv_par(table, length, &e, &r)) return 1;
  const int32_t k = rd_next_xml_orv_par(&r, &e);
  return k != 0 || r.count != 0;
}

/* The table that the manager's data module carries for the setup, or none. */
static const char* builtin_table(const MC_NC_LIST* l, unsigned subject, uint32_t* length) {
  switch (subject) {
    case 141: *length = l->tables[5]; return (const char*)(uintptr_t)l->tables[4];
    case 142: *length = l->tables[7]; return (const char*)(uintptr_t)l->tables[6];
    case 144: *length = l->table5_len; return (const char*)l->table5;
    default: *length = 0; return NULL;
  }
}

static unsigned save_table(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* req, unsigned subject, const char* name,
                           uint32_t* ident, ErrorRecord* err) {
  NC_CFG_ERR_REC e = {0, 0, 0};
  NC_MOD_PROPS p;
  const uint8_t* d = NULL;
  uint32_t n = 0;
  uint8_t mem_type = NC_FILE_MEM_TYPE;
  const char* table = NULL;
  if (search_nc_mod(&l->zr_funct, name, NC_XML_TABLE_TYPE, &e, 2, &d, &n, &p) == 0) {
    table = (const char*)d;
    mem_type = p.mem_type;
  } else if (e.nr != 0) {
    return nc_db_fail(err, (uint16_t)(NC_ERR_XML_NO_TABLE + e.nr), e.info);
  } else {
    table = builtin_table(l, subject, &n);
    if (!table || !n) return nc_db_fail(err, NC_ERR_XML_NO_TABLE, 0);
  }
  /* a table without a Parameter is refused before anything is stored under the name */
  if (!table_has_parameters(table, n)) return nc_db_fail(err, NC_ERR_XML_NO_PARAMETERS, 0);
  uint32_t count = 0, adr = 0;
  if (nc_xml_upload_to(l, mod, req, table, n, mod->reserved_parid_ok, name, NULL, 0, mem_type, &count, ident, &adr, err))
    return 1;
  return count ? 0 : nc_db_fail(err, NC_ERR_XML_NO_PARAMETERS, 0);
}

unsigned rzt_save_setup_parameters(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* req, ErrorRecord* err) {
  uint8_t* as = req ? (uint8_t*)req->axis_state : NULL;
  if (!l || !mod || !as || !req->data) return nc_db_fail(err, NC_ERR_NO_NAME, 0);
  uint8_t* area = nc_get32(as, AS_SETUP_REF) ? (uint8_t*)(uintptr_t)nc_get32(as, AS_SETUP_REF) : (uint8_t*)req->data;
  const unsigned subject = as[AS_SETUP_SAVE_REQ] ? as[AS_SETUP_SAVE_REQ] : 1u;
  char name[NC_SETUP_NAME_SIZE + 1];
  memcpy(name, area + AX_SETUP_TABLE_NAME, NC_SETUP_NAME_SIZE);
  name[NC_SETUP_NAME_SIZE] = 0;
  if (!name[0]) return nc_db_fail(err, NC_ERR_NO_NAME, 0);
  uint32_t ident = 0;
  unsigned r;
  switch (subject) {
    case 1: case 141: case 142: case 143: case 144:
      r = save_table(l, mod, req, subject, name, &ident, err);
      break;
    case 3: r = rzt_cmd_save_init_par(l, mod, req, err, name, 400u, 4u, 1, &ident); break;
    case 105: r = rzt_cmd_save_init_par(l, mod, req, err, name, 440u, 208u, 1, &ident); break;
    default: return 0;
  }
  if (r) return 1;
  area[AX_SETUP_SAVE_DONE] = 1;
  nc_put32(area, AX_SETUP_SAVE_IDENT, ident);
  return 0;
}
