/* The ParID handlers of the real axis's cam automat: its command (start, restart, stop),
 * its master, the selection of the edited state and event, the global and per-state
 * parameters and the events. Each checks the value, answers a refusal through the error
 * answer and changes nothing then; the coupling to the set-value generator is
 * hxr_sgen.c's, the automat itself hxr_camaut.c. */
#ifndef HXR_CAMAUT_PARS_H
#define HXR_CAMAUT_PARS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void aut_wr_cmd(HxrInst* h, const HxrValue* v);             /* 502 */
void aut_wr_master(HxrInst* h, const HxrValue* v);          /* 503 */
void aut_wr_start_state(HxrInst* h, const HxrValue* v);     /* 495 */
void aut_wr_ma_start(HxrInst* h, const HxrValue* v);        /* 504 */
void aut_wr_interval(HxrInst* h, const HxrValue* v);        /* 505 */
void aut_wr_vm(HxrInst* h, const HxrValue* v);              /* 506 */
void aut_wr_edit_state(HxrInst* h, const HxrValue* v);      /* 507 */
void aut_wr_edit_event(HxrInst* h, const HxrValue* v);      /* 508 */
void aut_wr_cam_index(HxrInst* h, const HxrValue* v);       /* 509 */
void aut_wr_ev_type(HxrInst* h, const HxrValue* v);         /* 513 */
void aut_wr_ev_attr(HxrInst* h, const HxrValue* v);         /* 514 */
void aut_wr_ev_next(HxrInst* h, const HxrValue* v);         /* 515 */
void aut_wr_set_signal(HxrInst* h, const HxrValue* v);      /* 516 */
void aut_wr_reset_signal(HxrInst* h, const HxrValue* v);    /* 518 */
void aut_wr_k1(HxrInst* h, const HxrValue* v);              /* 519 */
void aut_wr_k2(HxrInst* h, const HxrValue* v);              /* 520 */
void aut_wr_rep0(HxrInst* h, const HxrValue* v);            /* 521 */
void aut_wr_rep(HxrInst* h, const HxrValue* v);             /* 522 */
void aut_wr_rel_start(HxrInst* h, const HxrValue* v);       /* 549 */
void aut_wr_lead_in(HxrInst* h, const HxrValue* v);         /* 1077 */

#ifdef __cplusplus
}
#endif
#endif
