/* The NC allocation and access service: ncalloc_hw and ncaccess_hw, the two entries that
 * the NC manager enters into its anchor element, through which other programs reach the
 * NC list, its objects' data structures, cyclic-data buffers and the manager's functions. */
#ifndef NC_ALLOC_H
#define NC_ALLOC_H
#include "orv10/nc_list.h"
#include "nc_obj_use.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ALLOC_STARTUP_ERROR 10600u
#define NC_ALLOC_NOT_FOUND     10703u
#define NC_ALLOC_SELECTOR      10704u
#define NC_ALLOC_LENGTH        10709u
#define NC_ALLOC_NOT_ACTIVE    10710u
#define NC_ALLOC_RESERVED      10711u
#define NC_ALLOC_NO_CHANNEL    10712u
#define NC_ALLOC_MISMATCH      10713u
#define NC_ALLOC_NO_ELEMENT    10721u
#define NC_ACCESS_NO_ALLOC     64u    /* ncaccess_hw mode: hand out without allocating */

unsigned short ncalloc_hw(unsigned short module, unsigned short channel, unsigned short type,
                          unsigned short index, uint32_t* address, MC_NC_LIST* list);
unsigned short ncaccess_hw(unsigned short mode, const char* name, uint32_t* address,
                           MC_NC_LIST* list);
unsigned short ncalloc_standard_nc_obj(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele);
void enable_nc_object_cmd(NC_MOD* mod, NC_OBJ_ELE* ele);
/* Enters the NC list, ncalloc_hw, the command-link record and ncaccess_hw into the
 * manager's anchor element (nc_anchor.h): from here on the platform's ncalloc reaches
 * the manager. Called once the list is complete. */
void nc_list_ele_enter(nc_list_ele* element, MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif
