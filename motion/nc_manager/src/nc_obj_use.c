/* An NC object taken into use (see nc_obj_use.h). */
#include "nc_obj_use.h"
#include "nc_util.h"

void set_nc_object_in_use_without_nc_mapping(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele) {
  nc_cs_enter(list->cs_glvar);
  if (ele->in_use == 0) {
    ele->in_use = 1;
    ele->active = 1;  /* in service from now on */
    if (mod->unchecked_in_use < 0xFF) ++mod->unchecked_in_use;
  }
  nc_cs_leave(list->cs_glvar);
}
