/* The trace's ParID handlers (129 to 144, 451, 458, the upload 1100): configuration is
 * accepted only while the trace is ready; test and trigger values are bound through the
 * library's one source resolution (hxr_idptr.h) or, by address, only inside the
 * instance's own data. Above the recording (hxr_trace.h). */
#ifndef HXR_TRACE_PARS_H
#define HXR_TRACE_PARS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void trac_wr_cmd(HxrInst* h, const HxrValue* v);
void trac_wr_trigger_parid(HxrInst* h, const HxrValue* v);
void trac_wr_trigger_event(HxrInst* h, const HxrValue* v);
void trac_wr_trigger_threshold(HxrInst* h, const HxrValue* v);
void trac_wr_trigger_window(HxrInst* h, const HxrValue* v);
void trac_wr_test_parid(HxrInst* h, const HxrValue* v);
void trac_wr_test_addr(HxrInst* h, const HxrValue* v);
void trac_wr_test_type(HxrInst* h, const HxrValue* v);
void trac_wr_test_index(HxrInst* h, const HxrValue* v);
void trac_wr_trigger_addr(HxrInst* h, const HxrValue* v);
void trac_wr_t_trace(HxrInst* h, const HxrValue* v);
void trac_wr_t_sampling(HxrInst* h, const HxrValue* v);
void trac_wr_t_delay(HxrInst* h, const HxrValue* v);
void trac_wr_max_datlen(HxrInst* h, const HxrValue* v);
void trac_rd_data(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif
