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
void aut_wr_reset(HxrInst* h, const HxrValue* v);           /* 194 */
void aut_wr_fmode(HxrInst* h, const HxrValue* v);           /* 920 */
void aut_wr_msg_mode(HxrInst* h, const HxrValue* v);        /* 798 */
void aut_wr_s_start_mode(HxrInst* h, const HxrValue* v);    /* 926 */
void aut_wr_lock(HxrInst* h, const HxrValue* v);            /* 527 */
void aut_wr_ev_action(HxrInst* h, const HxrValue* v);       /* 528 */
void aut_wr_trig_delay(HxrInst* h, const HxrValue* v);      /* 588, 589 */
void aut_wr_rel_index(HxrInst* h, const HxrValue* v);       /* 1204 */
void aut_wr_rel_pos(HxrInst* h, const HxrValue* v);         /* 1205 */
void aut_wr_comp_mode(HxrInst* h, const HxrValue* v);       /* 510 */
void aut_wr_comp_dist(HxrInst* h, const HxrValue* v);       /* 511, 512 */
/* 523, 607, 609, 613, 639, 764, 766, 768 */
void aut_wr_comp_lim(HxrInst* h, const HxrValue* v);
void aut_wr_check_state(HxrInst* h, const HxrValue* v);     /* 772 */
void aut_wr_add_src(HxrInst* h, const HxrValue* v);         /* 579, 581 */
void aut_wr_k_src(HxrInst* h, const HxrValue* v);           /* 795 */
void aut_wr_latch_src(HxrInst* h, const HxrValue* v);       /* 605 */
void aut_wr_ev_src(HxrInst* h, const HxrValue* v);          /* 611, 936 to 939 */
void aut_wr_master_id(HxrInst* h, const HxrValue* v);       /* 637 */
/* Every "VAX" twin of the ParIDs above: the same handler on the virtual axis's automat. */
void aut_wr_vax(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif
