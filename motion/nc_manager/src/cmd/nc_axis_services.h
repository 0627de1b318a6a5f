/* Requests that are no commands of an NC object: the services without axis of the motion
 * library (a data module saved, parameter information, the caller's task class, the
 * cyclic-data task of a task class), the read access to the safety data of an axis, and
 * an axis's 8-byte hardware summary. Results as the action entries': 0 done, else a
 * refusal number or a queue's status. Nothing is written to error records; nothing
 * waits.
 *
 * The safety data of an axis channel lie in the channel's cyclic parameter channel record
 * (the overlay of net/nc_net_wfr.h): the data point's name, then block A (the short
 * frame) and block B (the long frame), which the network binding fills. */
#ifndef NC_AXIS_SERVICES_H
#define NC_AXIS_SERVICES_H
#include "orv10/nc_list.h"
#include "net/nc_net_wfr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Request of the data-module save (301, 341), the motion library's record. */
#define NC_DATOBJ_REQ_STATUS 0u   /* u32, then two bytes */
#define NC_IDLE_CODE_DATOBJ_SAVE 13u

/* The body of McNcaction_pParStruct. */
unsigned short McNcaction_pParStruct_execute(MC_NC_LIST* list, void* request, uint32_t value, uint16_t subject,
                                             uint16_t action);
/* The body of wfr_action_hw: kind 1 to 7 of the safety data into the buffer. */
unsigned short nc_safety_data(void* axis_ref, uint16_t kind, void* buffer, uint32_t length);
/* The body of OrvantHwInfoVersionIndependent. */
unsigned short nc_hw_summary(void* axis, void* buffer, uint32_t length, uint16_t version);
/* Eight bytes of 0 or 1 for each source byte, bit 0 first; the positions behind the last
 * byte read and written. */
void copy_bits_into_bytes(const uint8_t** src, uint8_t** dst, unsigned count);

#ifdef __cplusplus
}
#endif
#endif
