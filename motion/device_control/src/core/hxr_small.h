/* The small handlers of the parameter access (hxr_small.c), named by the catalogue rows,
 * and the check that an address lies inside the instance's own data. */
#ifndef HXR_SMALL_H
#define HXR_SMALL_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif
#endif
