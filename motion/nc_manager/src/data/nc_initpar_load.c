/* Loading an axis's INIT parameters (see nc_initpar_load.h). */
#include "data/nc_initpar_load.h"
#include "cmd/nc_action.h"
#include "config/nc_config.h"
#include "config/nc_initpar.h"
#include "data/nc_datmod.h"
#include <string.h>

/* Finds the INIT parameter module named in the axis's status record and hands its section to
   enter_initpar_dat, which takes the values over for the object. The module's ident is stored only
   after that has succeeded. The idle entry clears the channel's error record first and marks the
   command ended last. */
unsigned rzt_cmd_load_init_par(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* ele, ErrorRecord* err) {
  (void)mod;
  uint8_t* status = ele && ele->data ? (uint8_t*)ele->data + 152u : NULL;
  if (!status) {
    err->Number = NC_ERR_DATOBJ_BASE;
    err->Info = 0;
    return 1;
  }
  char name[NC_IPR_NAME_SIZE + 1];
  memcpy(name, status + NC_IPR_NAME, NC_IPR_NAME_SIZE);
  name[NC_IPR_NAME_SIZE] = '\0';
  NC_CFG_ERR_REC e = {0, 0, 0};
  const uint8_t* sec = NULL;
  uint32_t len = 0;
  NC_MOD_PROPS p;
  if (search_nc_mod(&l->zr_funct, name, NC_MODTYP_INITPAR, &e, 2, &sec, &len, &p) != 0) {
    err->Number = (uint16_t)(NC_ERR_DATOBJ_BASE + e.nr);
    err->Info = e.info;
    return 1;
  }
  /* Stands in for a list without an INIT context, so that the call below gets a valid pointer
     either way. */
  NC_INITPAR_CTX none;
  memset(&none, 0, sizeof none);
  NC_INITPAR_CTX* ctx = l->initpar ? (NC_INITPAR_CTX*)l->initpar : &none;
  if (enter_initpar_dat(l, ele, err, sec, len, name, ctx) != 0) return 1;
  nc_put32(status, NC_IPR_IDENT, p.hobrint_id);
  return 0;
}

void nc_idle_load_init_par(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!l || !mod || !ele || ele->index >= NC_AXIS_CHANNELS) return;
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  memset(err, 0, sizeof *err);
  /* The return value is not needed: the outcome is already in the channel's error record. */
  rzt_cmd_load_init_par(l, mod, ele, err);
  ele->cmd_end = 2;
}
