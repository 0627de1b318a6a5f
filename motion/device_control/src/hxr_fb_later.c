/* Parameter tables of the block types not run yet (see hxr_fb_later.h). */
#include "hxr_fb_later.h"

#define RW(t) FB_PAR(NULL, t, FB_RW)
#define RO(t) FB_PAR(NULL, t, FB_R)
#define WO(t) FB_PAR(NULL, t, FB_W)
#define RP(t) FB_PAIR(NULL, t, FB_R)
#define RWP(t) FB_PAIR(NULL, t, FB_RW)

const FbParInfo mpgen_parinfo[19] = {
    RW(UI2), RW(I4), RP(I4), RO(R4), RO(R4), RO(UI1), RW(UI2), RW(R4), RW(R4), RW(R4),
    RW(I4),  RW(UI2), RW(R4), RW(UI2), RW(UI1), RW(I4), RW(I4), RW(R4), RW(R4),
};
/* DIO: the inputs, counters, edge times, configuration read-backs, output feedback and
 * state are read-only (indices 0, 2 to 17, 37, 38, 42 to 46, 49, 52, 53); the output
 * sources (18 to 33) are ParIDs. */
const FbParInfo dio_parinfo[56] = {
    RO(UI4), RW(UI4),                                                            /* 0, 1 */
    RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4),      /* 2-9 */
    RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4),      /* 10-17 */
    RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2),      /* 18-25 */
    RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2),      /* 26-33 */
    RW(UI4), RW(UI4), RW(UI4), RO(UI4), RO(UI4), RW(UI4), RW(UI4), RW(UI4),      /* 34-41 */
    RO(UI4), RO(UI4), RO(UI4), RO(UI4), RO(UI4), RW(UI4), RW(UI4), RO(UI4),      /* 42-49 */
    RW(UI4), RW(UI4), RO(UI4), RO(UI4), RW(UI4), RW(UI4),                        /* 50-55 */
};
#define AIO RW(UI4)
const FbParInfo aio_parinfo[34] = {
    AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO,
    AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO, AIO,
};
const FbParInfo cmp_parinfo[6] = {RW(UI2), RW(R4), RW(R4), RW(R4), RW(UI2), RO(UI1)};
const FbParInfo delay_parinfo[5] = {RW(UI2), RW(R4), RP(I4), RO(R4), RO(R4)};
const FbParInfo pid_parinfo[11] = {RW(UI2), RW(R4), RW(R4), RW(R4), RW(R4), RW(R4),
                                   RO(R4),  RW(UI2), RO(R4), RW(R4), RO(R4)};
const FbParInfo ipl_parinfo[8] = {RW(UI2), RW(UI2), RW(UI4), RW(UI4), RP(I4), RO(R4), RO(R4), RW(UI2)};
const FbParInfo latch_parinfo[19] = {
    RW(UI2), RW(UI2), RW(UI2), RW(UI1), RW(I4), RW(I4),  RW(I4), RW(I4), RW(I4), RW(I4),
    RW(I4),  RO(I4),  RW(I4),  RO(I4),  RO(UI1), RW(UI1), RW(I4), RW(I4), RW(UI1),
};
/* EPROM: the data block (index 2) has its length in the request and a read handler */
const FbParInfo eprom_parinfo[10] = {
    RW(UI2), RW(UI2), {NULL, (uint8_t)(HXR_T_BLOCK << 2 | FB_RW), HXR_B9_LOOP | HXR_B9_RDHND, HXR_B10_CYCLIC},
    RO(UI4), RO(UI4), RO(UI4), RO(UI2), RO(UI4), RO(UI4), RO(UI4),
};
const FbParInfo camcon_parinfo[19] = {
    RW(UI2), RW(UI2), RW(I4), RW(I4), RW(R4), RW(R4),  RW(R4),  RW(R4), RW(UI2), RW(UI2),
    RW(R4),  RW(R4),  RW(UI1), RO(R4), RW(UI2), RW(UI1), RW(UI1), RW(UI1), RO(UI1),
};
const FbParInfo fifo_parinfo[11] = {RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI2),
                                    RO(UI2), RWP(I4), RW(R4),  RWP(I4), RW(R4)};
const FbParInfo count_parinfo[11] = {RW(UI2), RW(UI2), RW(UI2), RW(UI2), RW(UI4), RW(UI4),
                                     RW(UI4), RW(UI4), RO(UI1), RO(UI1), RW(UI2)};
const FbParInfo filter_parinfo[11] = {RW(UI2), WO(R4),  WO(R4), WO(R4), WO(R4), WO(R4),
                                      RW(UI2), RW(UI2), RP(I4), RO(R4), RO(R4)};
