/* The ParID handlers of the digital inputs, the quickstop input, the drive parameters the
 * library accepts without supporting them, the life signs and the network-coupling
 * receive channels (named by the catalogue rows through hxr_handlers.h). */
#ifndef HXR_IO_HANDLERS_H
#define HXR_IO_HANDLERS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* digital inputs (hxr_dig_in.c, hxr_quickstop.c) */
void pmod_wr_dig_in_force_enable(HxrInst* h, const HxrValue* v);
void pmod_wr_cmd_dig_in_force(HxrInst* h, const HxrValue* v);
void pmod_wr_dig_in_active_level(HxrInst* h, const HxrValue* v);
void pmod_wr_dig_in_quickstop_enable(HxrInst* h, const HxrValue* v);
/* accepted without support (hxr_unsupported.c) */
void ctrl_wr_isq_filter_type(HxrInst* h, const HxrValue* v);
void wr_sctrl_kv(HxrInst* h, const HxrValue* v);
void wr_sctrl_tn(HxrInst* h, const HxrValue* v);
void wr_sctrl_ti_fil(HxrInst* h, const HxrValue* v);
void wr_axlim_dv_stop(HxrInst* h, const HxrValue* v);
void wr_axlim_dv_stop_mode(HxrInst* h, const HxrValue* v);
/* life signs (hxr_lifesign.c) */
void msg_wr_cyclic_todrv_t_ctrl(HxrInst* h, const HxrValue* v);
void pmod_wr_network_live_ctrl(HxrInst* h, const HxrValue* v);
/* receive channels (hxr_rx_chan.c) */
void plk_wr_config_ma_cyclic_pos(HxrInst* h, const HxrValue* v);
void pmod_wr_ma1_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void pmod_wr_ma2_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void pmod_wr_ma3_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void pmod_wr_ma4_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void pmod_wr_ma5_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void plk_wr_cyclic_dp_data_offset(HxrInst* h, const HxrValue* v);
void plk_wr_cyclic_dp_data_type(HxrInst* h, const HxrValue* v);
void plk_wr_cyclic_dp_cycle_time(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif
