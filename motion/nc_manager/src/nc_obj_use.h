/* An NC object taken into use without an NC mapping (by its allocation, or by a command
 * link that names it): counted once into its module's unchecked objects. */
#ifndef NC_OBJ_USE_H
#define NC_OBJ_USE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Marks the element in use under the global-variables critical section; a second call
 * counts nothing. */
void set_nc_object_in_use_without_nc_mapping(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif
