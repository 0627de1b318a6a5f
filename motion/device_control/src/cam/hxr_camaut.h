/* The cam automat: its start, cycle and the changes between its states (the change into
 * a cam, the base state, the end state, and through the compensation gears of
 * hxr_camaut_comp.c, below it), over a master given as a position pair with its error
 * status and the other sources copied by the owner into an input record before each
 * cycle. The
 * automat reports errors and its end through callbacks its owner registers; the
 * set-value generator's coupling stands above it. The events and positions are pure
 * below it (hxr_camaut_ev.c, hxr_camaut_calc.c), the compensations' curves in
 * hxr_comp_gear.c; its record is in hxr_camaut_types.h. */
#ifndef HXR_CAMAUT_H
#define HXR_CAMAUT_H
#include "hxr_camaut_comp.h"
#include "hxr_camaut_ev.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Defaults of every parameter; the master, the sources and the callbacks are kept. */
void init_camaut_first(CamAutomat* a);
void init_glob_para(CamAutomat* a);
void init_state_para(CamAutomat* a, uint32_t s);
/* The axis's speed and acceleration limits (units/s, units/s^2) as every state's
 * compensation limits, unless function mode bit 1 keeps them. */
void init_camaut_axlim(CamAutomat* a, float v, float acc);
/* Starts at the axis's set position: 0 started, 1 refused (error reported). */
int init_camaut_start(CamAutomat* a, CamPos set_pos);
/* Restart at the axis's output position: the running state and cam go on from there. */
void init_camaut_restart(CamAutomat* a, CamPos out_pos);
/* One cycle. */
void camaut_cycle(CamAutomat* a);
/* Signals 1 to 4 set and reset (ParIDs 516 and 518, bit masks 0 to 15). */
void camaut_set_signals(CamAutomat* a, uint32_t mask);
void camaut_reset_signals(CamAutomat* a, uint32_t mask);

#ifdef __cplusplus
}
#endif
#endif
