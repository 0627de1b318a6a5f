/* The cam automat's changes through a compensation gear and the cyclic functions of its
 * compensation segments: where a compensation starts (at the end of the old cam, at the
 * point of change counted from the old cam's end, or at the event), its lead-in into the
 * new cam, the master speeds, the seven-section compensation with its limits, the online
 * speed matching and the start from the axis's own motion. It works on the automat's
 * record (hxr_camaut.h) but stands below the automat's cycle and direct changes
 * (hxr_camaut.c), which call it; the curves themselves are hxr_comp_gear.c's. */
#ifndef HXR_CAMAUT_COMP_H
#define HXR_CAMAUT_COMP_H
#include "hxr_camaut_calc.h"
#include "hxr_camaut_types.h"
#include "hxr_comp_gear.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The value and slope of a state's cam at u (master units of the cam): the built-in
 * cams are the line. */
double camaut_cam_val(const CamAutomat* a, const CamProfileData* cam, double u);
float camaut_cam_slope(const CamAutomat* a, const CamProfileData* cam, double u);
/* Master entry e's position now, with the additive master. */
CamPos camaut_entry_master(const CamAutomat* a, uint32_t e);
/* switch_ma_id: when the actual state names another master entry than the one in use,
 * the automat takes it, the cam offset scaled by the ratio of the masters' travels;
 * 1 when it switched (the travels in the context), else 0. */
int camaut_switch_master(CamAutomat* a, CamAutCtx* c);
/* The master position a change is made at (the firing event's latch, interval position
 * or the current master). */
CamPos camaut_event_pos(const CamAutomat* a, const CamAutCtx* c);
/* The change into the actual state through its compensation mode (30 to 40); the new
 * state's factors and cam are loaded, the old state is in the context. */
void camaut_comp_change(CamAutomat* a, CamAutCtx* c);
/* The start with relative start distance -1: the actual state's mode must be 39 or 40
 * (0 started, else 1). */
int camaut_comp_start(CamAutomat* a, CamAutCtx* c);
/* The slave position of the compensation segment at the record's x. */
CamPos camaut_comp_cycle(CamAutomat* a, CamAutCtx* c);
/* Reports an error once per start (see CAMAUT_REP_). */
void camaut_write_error_once(CamAutomat* a, uint16_t err, uint16_t bit);

#ifdef __cplusplus
}
#endif
#endif
