/* Decisions of the drive network's cyclic data: the task class of a channel's PLCopen
 * cyclic data, whether an interface's POWERLINK cycle and its network cycle stand in an
 * integral ratio, and the payload of a safety frame. */
#ifndef NC_NET_CYCDATA_H
#define NC_NET_CYCDATA_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_TC_SIM_PLCOPEN   32492u
#define NC_ERR_TC_PLCOPEN_RANGE 32498u
#define NC_ERR_TC_PLCOPEN_EQUAL 32499u
#define NC_WARN_NETCYC_RATIO    64014u
#define NC_ERR_SAFETY_PAYLOAD   10735u
#define NC_EV_PLCOPEN_TC        65459u
#define NC_PLCOPEN_TC_MAX       3u

/* The task class of channel `channel`'s PLCopen cyclic data from the
 * "PLCopen_CyclicData_TaskClass" values of its axis and virtual axis (each traced), else
 * the POWERLINK interface record's byte 32; 0 when it is the manager's own class. 0, or
 * 1 with 32499 (values differ, information channel + 1), 32498 (beyond 0 to 3,
 * information 3) or 32492 (another class for a simulated node) in the record. */
unsigned get_NcObj_tc_CycDat_PLCopen(MC_NC_LIST* list, NC_MOD* mod, unsigned channel, uint8_t* task_class,
                                     ErrorRecord* err);
/* 1 when the larger of the two cycles is an integral multiple of the smaller. */
int nc_net_cycles_integral(uint32_t plk_cycle_us, uint32_t netcyc_us);
/* The network cycle of an interface: on an integral ratio 1; else the two warnings are
 * logged and 64014 (information the network cycle) goes into every drive module of the
 * interface, answer 0. */
int nc_net_netcyc_ratio(MC_NC_LIST* list, uint8_t if_index, const char* if_name, uint32_t plk_cycle_us,
                        uint32_t netcyc_us);
/* Payload of a safety frame of L bytes: (L - 11) / 2 below 28 bytes, else (L - 13) / 2. */
uint32_t nc_safety_payload(uint32_t frame_len);
/* How AegisOUT's payload is shared out: the number of channels it serves (4 bytes
 * each), or 0 with 10735 when it is no multiple of 4 (20923 when it is 0). */
unsigned nc_safety_out_channels(uint32_t frame_len, uint16_t* status);

#ifdef __cplusplus
}
#endif
#endif
