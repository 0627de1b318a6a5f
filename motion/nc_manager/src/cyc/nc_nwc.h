/* Network coupling in the cycle: the time stamp of the network-coupling records of a
 * task class. Each interface has a 244-byte record in one of the NC list's three groups
 * (POWERLINK interfaces, HXR interfaces, POWERLINK interfaces again); each record has
 * two halves, each naming the task class it belongs to, a time offset and the time
 * stamped for it. */
#ifndef NC_NWC_H
#define NC_NWC_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_NWC_REC_SIZE     244u
#define NC_NWC_CLASS_1      44u    /* u8 task class of the first half */
#define NC_NWC_OFFSET_1     88u    /* u32 time offset of the first half [us] */
#define NC_NWC_STAMP_1      92u    /* u32 time stamp of the first half [us] */
#define NC_NWC_CLASS_2      148u
#define NC_NWC_OFFSET_2     192u
#define NC_NWC_STAMP_2      196u
#define NC_NWC_CTRL_SELECT  1u     /* nwc_ctrl[1], NC list +5309: copy selection bits */
#define NC_NWC_CTRL_STAMP   3u     /* nwc_ctrl[3], +5311: bit 0 stamp the records */
#define NC_NWC_CTRL_OS_TIME 4u     /* nwc_ctrl[4], +5312: the cycle's time from the OS */

/* Writes time + offset into every half of a record whose class byte is the task class. */
void nw_coupling_timestamp_function(MC_NC_LIST* list, uint8_t task_class, const uint32_t* time);

#ifdef __cplusplus
}
#endif
#endif
