/* Parameter tables of the block types not run yet (see hxr_fb_later.h). */
#include "hxr_fb_later.h"

#define RW(t) FB_PAR(NULL, t, FB_RW)
#define RO(t) FB_PAR(NULL, t, FB_R)
#define WO(t) FB_PAR(NULL, t, FB_W)
#define RP(t) FB_PAIR(NULL, t, FB_R)
#define RWP(t) FB_PAIR(NULL, t, FB_RW)

const FbParInfo latch_parinfo[19] = {
    RW(UI2), RW(UI2), RW(UI2), RW(UI1), RW(I4), RW(I4),  RW(I4), RW(I4), RW(I4), RW(I4),
    RW(I4),  RO(I4),  RW(I4),  RO(I4),  RO(UI1), RW(UI1), RW(I4), RW(I4), RW(UI1),
};
