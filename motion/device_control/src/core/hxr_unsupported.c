/* Drive parameters that an axis of this library accepts without supporting them, so that
 * the NC manager's drive parameter lists go through: the speed controller's gains and
 * filter time and the speed error limit take any value and change nothing (reading
 * answers the value their variable holds); the current filter types and the speed error
 * monitoring mode take only 0 and store nothing. */
#include "hxr_unsupported.h"
#include "hxr_msg.h"

static void ignore(HxrInst* h, const HxrValue* v) { (void)h, (void)v; }
static void only_zero(HxrInst* h, const HxrValue* v) {
  if (v->slot[0] != 0u) pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
}

void wr_sctrl_kv(HxrInst* h, const HxrValue* v) { ignore(h, v); }            /* 253 */
void wr_sctrl_tn(HxrInst* h, const HxrValue* v) { ignore(h, v); }            /* 255 */
void wr_sctrl_ti_fil(HxrInst* h, const HxrValue* v) { ignore(h, v); }        /* 283 */
void wr_axlim_dv_stop(HxrInst* h, const HxrValue* v) { ignore(h, v); }       /* 1150 */
void ctrl_wr_isq_filter_type(HxrInst* h, const HxrValue* v) { only_zero(h, v); } /* 1030, 1031, 1032 */
void wr_axlim_dv_stop_mode(HxrInst* h, const HxrValue* v) { only_zero(h, v); }   /* 1163 */
