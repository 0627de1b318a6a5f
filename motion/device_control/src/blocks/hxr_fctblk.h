/* The drive function-block framework: blocks are created, parameterised and read by
 * ParID. A block parameter's ParID is type x 512 + parameter index x 8 + instance for
 * instances 0 to 7, and the same for instance - 8 plus 30720 for instances 8 to 15. The
 * type table fctblk_info_tab (30 entries, types 6 to 29 in use but for 26 and 28) gives
 * each type its parameter table, its init operation and its parameter count and record
 * size. An instance record starts with one 32-bit slot per parameter (the value widened
 * to 32 bits, a bound source's ParID, or a result), followed by the block's list element
 * and its working state. Each axis has its own instance table (AxisData.fb_inst), and a
 * created instance lives as long as the library.
 *
 * A type without an init operation (none is left: every type with parameters runs)
 * would have its blocks refused at creation with 1002. The block families register their
 * tables and init operations in hxr_fctblk.c; the start registers the table in the
 * instance (h->fb_types), through which the lower files decode block ParIDs
 * (hxr_fb_base.h). */
#ifndef HXR_FCTBLK_H
#define HXR_FCTBLK_H
#include "hxr_fb_base.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const FbTypeInfo fctblk_info_tab[HXR_FB_TYPES];

/* Creates the instance the ParID names on the current axis (the parameter index is
 * ignored) and returns it, or returns the one that exists; none with error 1002 (no such
 * type, or one that does not run here) or 1009 (no memory). */
void* fctblk_create(HxrInst* h, uint16_t par_id);
/* 777 "Function block: Create a FB instance". */
void msg_wr_function_block_create(HxrInst* h, const HxrValue* v);
/* The axis's initialisation creates EPROM instance 0 (10240 "FB EPROM: ID") with its
 * operations. */
#define HXR_FB_EPROM_ID 10240u
void hxr_eprom_fb_init(HxrInst* h, AxisData* ax);

#ifdef __cplusplus
}
#endif
#endif
