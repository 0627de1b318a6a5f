/* NC access of the motion family: the platform's NC allocation call and access by name.
 *
 * The NC manager chains an element into the system anchor (zr/anchor.h) with revision 2
 * and type 128; its +2 holds the NC list, +6 the allocation entry, +44 the access entry
 * (all 32-bit addresses, unaligned). ncalloc and ncaccess find the first element of type
 * 128 whose entry is set and call the entry with the NC list as the last argument. With
 * no such element they answer NC_ERR_NO_MANAGER. The out word is cleared first.
 * "ncalloc" and "ncaccess" are also entries of the symbol table (zr/symbols.h). */
#ifndef ZR_NC_H
#define ZR_NC_H
#include "zr/types.h"
ZR_BEGIN_C
#define NC_ERR_NO_MANAGER 10690u
#define ZR_NC_ELE_TYPE_MANAGER 128u
#define ZR_NC_ELE_OFS_LIST   2
#define ZR_NC_ELE_OFS_ALLOC  6
#define ZR_NC_ELE_OFS_ACCESS 44

typedef UINT (*NC_ALLOC_HW_FN)(UINT module, UINT channel, UINT type, UINT index,
                               UDINT* address, void* list);
typedef UINT (*NC_ACCESS_HW_FN)(UINT mode, const char* name, UDINT* address, void* list);

ZR_API UINT ncalloc(UINT module, UINT channel, UINT type, UINT index, UDINT* address);
ZR_API UINT ncaccess(UINT mode, const char* name, UDINT* address);
ZR_END_C
#endif
