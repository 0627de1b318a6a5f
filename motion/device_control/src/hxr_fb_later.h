/* The parameter tables of the block types whose blocks this library does not run yet:
 * LATCH (19). They give
 * each parameter's type and access (so that the ParID layout of every type is fixed) but
 * no handlers: the type table has no init operation for these types, and creating one is
 * refused. */
#ifndef HXR_FB_LATER_H
#define HXR_FB_LATER_H
#include "hxr_fb_base.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const FbParInfo latch_parinfo[19];

#ifdef __cplusplus
}
#endif
#endif
