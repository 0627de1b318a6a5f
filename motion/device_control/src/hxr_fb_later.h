/* The parameter tables of the block types whose blocks this library does not run yet:
 * MPGEN (10), DIO (11), AIO (12), CMP (13), DELAY (14), PID (15), IPL (17),
 * LATCH (19), EPROM (20), CAMCON (21), FIFO (23), COUNT (27) and FILTER (29). They give
 * each parameter's type and access (so that the ParID layout of every type is fixed) but
 * no handlers: the type table has no init operation for these types, and creating one is
 * refused. */
#ifndef HXR_FB_LATER_H
#define HXR_FB_LATER_H
#include "hxr_fb_base.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const FbParInfo mpgen_parinfo[19], dio_parinfo[56], aio_parinfo[34], cmp_parinfo[6], delay_parinfo[5],
    pid_parinfo[11], ipl_parinfo[8], latch_parinfo[19], eprom_parinfo[10], camcon_parinfo[19],
    fifo_parinfo[11], count_parinfo[11], filter_parinfo[11];

#ifdef __cplusplus
}
#endif
#endif
