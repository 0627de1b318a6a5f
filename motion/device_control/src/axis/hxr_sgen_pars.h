/* The ParID handlers of the set-value generator (hxr_sgen_pars.c): movement commands,
 * overrides, limit values, SW end positions, move configurations, sources, periods and
 * the event start. Declared for the ParID tables. */
#ifndef HXR_SGEN_PARS_H
#define HXR_SGEN_PARS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the ParID tables one entry per writable ParID, or per group of related ParIDs, all with
   the same signature so that one table type can hold them. A handler gets the instance and the
   written value and returns nothing, so a refusal cannot travel back as a return value. The number
   after each prototype is the ParID, or the inclusive range, that the entry serves. C linkage
   keeps the names the same for C and C++ sources. */
void sgen_wr_cmd_abs_move(HxrInst* h, const HxrValue* v);      /* 115 */
void sgen_wr_override(HxrInst* h, const HxrValue* v);          /* 116 */
void sgen_wr_v_override(HxrInst* h, const HxrValue* v);        /* 117 */
void sgen_wr_a_override(HxrInst* h, const HxrValue* v);        /* 118 */
/* Six ParIDs share this entry, so the signature alone does not tell which limit is meant; HxrValue
   carries par_id for such a choice. */
void sgen_wr_axlim(HxrInst* h, const HxrValue* v);             /* 119 to 124 */
/* The stop in hxr_stop.c reads half of pv.p125 as its jolt time for ramp codes other than 0 and
   22. */
void sgen_wr_t_jolt(HxrInst* h, const HxrValue* v);            /* 125 */
void sgen_wr_sw_end(HxrInst* h, const HxrValue* v);            /* 126, 127 */
void sgen_wr_sw_end_ignore(HxrInst* h, const HxrValue* v);     /* 128 */
void sgen_wr_pctrl_cyc_parid(HxrInst* h, const HxrValue* v);   /* 146 */
void sgen_wr_cmd_pctrl_cyc(HxrInst* h, const HxrValue* v);     /* 147 */
void sgen_wr_t_in_pos(HxrInst* h, const HxrValue* v);          /* 150 */
/* pv.p164 and pv.p166 are also the decelerations of stop ramps 10 and 11, for positive and
   negative speed. */
void sgen_wr_basis_par(HxrInst* h, const HxrValue* v);         /* 161 to 166 */
void sgen_wr_cmd_rel_move(HxrInst* h, const HxrValue* v);      /* 168 */
void sgen_wr_cmd_v_move(HxrInst* h, const HxrValue* v);        /* 169, 170 */
void sgen_wr_cmd_halt(HxrInst* h, const HxrValue* v);          /* 191 */
void sgen_wr_trig_stop(HxrInst* h, const HxrValue* v);         /* 416 */
void sgen_wr_ignore_limit_switch(HxrInst* h, const HxrValue* v); /* 459 */
void sgen_wr_b_sw_end(HxrInst* h, const HxrValue* v);          /* 600, 601 */
void sgen_wr_cmd_aut_abs_move(HxrInst* h, const HxrValue* v);  /* 623 */
void sgen_wr_a_stop_max(HxrInst* h, const HxrValue* v);        /* 635 */
void sgen_wr_cmd_cyc_v(HxrInst* h, const HxrValue* v);         /* 641 */
void sgen_wr_cyc_v_parid(HxrInst* h, const HxrValue* v);       /* 643 */
void sgen_wr_cmd_cyc_pos(HxrInst* h, const HxrValue* v);       /* 778 */
void sgen_wr_cyc_pos_parid(HxrInst* h, const HxrValue* v);     /* 780 */
void sgen_wr_move_cfg_index(HxrInst* h, const HxrValue* v);    /* 910 */
void sgen_wr_move_cfg(HxrInst* h, const HxrValue* v);          /* 911 to 916 */
void sgen_wr_cam_move_index(HxrInst* h, const HxrValue* v);    /* 917 */
void sgen_wr_basis_move_index(HxrInst* h, const HxrValue* v);  /* 925 */
void sgen_wr_period(HxrInst* h, const HxrValue* v);            /* 928 */
void sgen_wr_period_offset(HxrInst* h, const HxrValue* v);     /* 929 */
void sgen_wr_period_dir(HxrInst* h, const HxrValue* v);        /* 930 */
void sgen_wr_cmd_modulo_move(HxrInst* h, const HxrValue* v);   /* 931 */
void sgen_wr_cmd_halt_b(HxrInst* h, const HxrValue* v);        /* 1009 */
void sgen_wr_evmove_mode(HxrInst* h, const HxrValue* v);       /* 1015 */
void sgen_wr_evmove_src(HxrInst* h, const HxrValue* v);        /* 1016 to 1018 */
void sgen_wr_evmove_cmd(HxrInst* h, const HxrValue* v);        /* 1019 */
void sgen_wr_cmd_v_current(HxrInst* h, const HxrValue* v);     /* 1028 */
void sgen_wr_cmd_a2adj_move(HxrInst* h, const HxrValue* v);    /* 1185 */
/* A stop with ramp code 0, as command 1065 starts it, takes pv.p1199 as its jolt time. */
void sgen_wr_stop_t_jolt(HxrInst* h, const HxrValue* v);       /* 1199 */

#ifdef __cplusplus
}
#endif
#endif
