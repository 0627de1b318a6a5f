/* The library's globals (mc_globals.h). */
#include "mc_globals.h"

/* These start as null or zero, so code can test them before binding. */
MC_LIST* p_mc_list;
MC_NC_LIST* p_nc_list;
uint8_t initError;
uint16_t alloc_status;
NC_NET_TRACE_INFO_MC_FB_FN p_NetTraceInfo_MC_FB;
NC_ENTER_ERROR_RECORD_FN p_EnterErrorRecord;
NC_PAR_STRUCT_FN p_McNcaction_pParStruct;
