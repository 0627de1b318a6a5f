/* The handlers of the drive parameters that an axis of this library accepts without
 * supporting them (hxr_unsupported.c), named by the catalogue rows. */
#ifndef HXR_UNSUPPORTED_H
#define HXR_UNSUPPORTED_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void ctrl_wr_isq_filter_type(HxrInst* h, const HxrValue* v);
void wr_sctrl_kv(HxrInst* h, const HxrValue* v);
void wr_sctrl_tn(HxrInst* h, const HxrValue* v);
void wr_sctrl_ti_fil(HxrInst* h, const HxrValue* v);
void wr_axlim_dv_stop(HxrInst* h, const HxrValue* v);
void wr_axlim_dv_stop_mode(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif
