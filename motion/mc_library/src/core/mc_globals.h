/* The library's globals: its block, the NC manager's list and the functions that the
 * binding obtained from the NC manager. Set by the binding (mc_binding.c) in the loader's
 * context before the hooks are entered, cleared by the exit after they are removed. */
#ifndef MC_GLOBALS_H
#define MC_GLOBALS_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

extern MC_LIST* p_mc_list;
extern MC_NC_LIST* p_nc_list;
extern uint8_t initError;        /* 1 after a failed binding; never cleared */
extern uint16_t alloc_status;    /* result of the binding's last ncalloc */
extern NC_NET_TRACE_INFO_MC_FB_FN p_NetTraceInfo_MC_FB;
extern NC_ENTER_ERROR_RECORD_FN p_EnterErrorRecord;
extern NC_PAR_STRUCT_FN p_McNcaction_pParStruct;

#ifdef __cplusplus
}
#endif
#endif
