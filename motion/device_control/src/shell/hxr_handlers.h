/* The ParID handlers that the catalogue rows name (hxr_later, the stand-in of the
 * handlers that later parts of the library bring, is declared with the error answer in
 * hxr_resp.h). */
#ifndef HXR_HANDLERS_H
#define HXR_HANDLERS_H
#include "hxr_types.h"
#include "hxr_io_handlers.h"
#include "hxr_cycdata.h"
#include "hxr_send_chan.h"
#include "hxr_sgen_pars.h"
#include "hxr_brake.h"
#include "hxr_ctrl.h"
#include "hxr_encoder.h"
#include "hxr_output.h"
#include "hxr_pctrl.h"
#include "hxr_sgen_pars.h"
#include "hxr_trace_pars.h"
#include "hxr_stop.h"
#include "hxr_homing.h"
#include "hxr_cam_pars.h"
#include "hxr_camaut_pars.h"
#include "hxr_vax.h"
#include "hxr_vax_pars.h"

#ifdef __cplusplus
extern "C" {
#endif

/* small handlers */
/* 1 when the n bytes at a lie inside the instance's own data (for writing: only its plain
 * parameter values); the only addresses a parameter may name. */
int hxr_own_address(const HxrInst* h, uintptr_t a, uint32_t n, int for_write);
void pmod_wr_low_prior_sw0_max_cycle(HxrInst* h, const HxrValue* v);
void msg_wr_sgen_test_internal1(HxrInst* h, const HxrValue* v);
void msg_wr_sgen_test_internal3(HxrInst* h, const HxrValue* v);
void msg_wr_sgen_test_internal4(HxrInst* h, const HxrValue* v);
void msg_rdwr_sgen_test_internal2(HxrInst* h, const HxrValue* v);
void pmod_wr_user_i4_var1(HxrInst* h, const HxrValue* v);
void pmod_wr_user_i4_var2(HxrInst* h, const HxrValue* v);
void pmod_wr_user_r4_var1(HxrInst* h, const HxrValue* v);
void pmod_wr_user_r4_var2(HxrInst* h, const HxrValue* v);
void pmod_wr_ncman_test_idx(HxrInst* h, const HxrValue* v);
void pmod_wr_ncman_test_i4(HxrInst* h, const HxrValue* v);
void pmod_wr_ncman_test_r4(HxrInst* h, const HxrValue* v);
void pmod_wr_diagnosis_data(HxrInst* h, const HxrValue* v);
void bsld_wr_cmd_sw_reset(HxrInst* h, const HxrValue* v);
void bsld_wr_cmd_boot_state(HxrInst* h, const HxrValue* v);
void pmod_wr_sysvar_addr(HxrInst* h, const HxrValue* v);
void msg_wr_crosslink_axis(HxrInst* h, const HxrValue* v);
void msg_wr_crosslink_parid(HxrInst* h, const HxrValue* v);
void plk_rd_frame_data_offset(HxrInst* h, const HxrValue* v);
/* function blocks (hxr_fctblk.c) */
void msg_wr_function_block_create(HxrInst* h, const HxrValue* v);
/* settings written while the drive boots */
void lreg_wr_cmd_simulation(HxrInst* h, const HxrValue* v);
void pmod_wr_ma_cycle_time_factor(HxrInst* h, const HxrValue* v);
void sgen_wr_stop_ev_min_time(HxrInst* h, const HxrValue* v);
/* sequences (the error FIFO's read handler is declared beside the FIFO) */
void pmod_wr_sequ_data(HxrInst* h, const HxrValue* v);
void pmod_wr_sequ_index(HxrInst* h, const HxrValue* v);
void pmod_wr_sequ_start(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif
