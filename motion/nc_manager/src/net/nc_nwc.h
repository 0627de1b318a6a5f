/* Network coupling in the cycle: the time stamp and the copies of the network-coupling
 * records of a task class. Each interface has a 244-byte record in one of the NC list's
 * three groups (POWERLINK interfaces, HXR interfaces, POWERLINK interfaces again); each
 * record has two halves, each naming the task class it belongs to, a time offset, the
 * time stamped for it and its list of copy records. Both lists share the record's array
 * of copy records (one per entry of the broadcast area): the first half's list grows from
 * the array's start, the second half's from its end. */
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
#define NC_NWC_ENTRIES      20u    /* u16 entries of the broadcast area = copy records in the array */
#define NC_NWC_COPY_RECS    24u    /* address of the array of copy records */
#define NC_NWC_COPIES_1     82u    /* u16 copy records in the first half's list */
#define NC_NWC_COPIES_2     186u   /* u16 copy records in the second half's list */
#define NC_NWC_CTRL_SELECT  1u     /* nwc_ctrl[1], NC list +5309: copy selection bits */
#define NC_NWC_SEL_PLK      1u     /* the POWERLINK interfaces' records (first group) */
#define NC_NWC_SEL_HXR      2u     /* the HXR interfaces' records */
#define NC_NWC_SEL_THIRD    4u     /* the third group */
#define NC_NWC_CTRL_STAMP   3u     /* nwc_ctrl[3], +5311: bit 0 stamp the records */
#define NC_NWC_CTRL_OS_TIME 4u     /* nwc_ctrl[4], +5312: the cycle's time from the OS */

/* A copy record: 8 bytes from `src` to `dst` and, with a second source, 4 bytes from it
 * to dst + 8; with a change counter only when the counter differs from `last`. */
typedef struct NC_NWC_COPY {
  const void* src;            /* +0 */
  void* dst;                  /* +4 */
  const void* src2;           /* +8 NULL: none */
  const uint32_t* counter;    /* +12 NULL: copy in every call */
  uint32_t last;              /* +16 the counter at the last copy */
} NC_NWC_COPY;
ORV10_SIZE(NC_NWC_COPY, 20);

/* Works off `count` copy records. */
void nw_coupling_copy_records(NC_NWC_COPY* recs, unsigned count);
/* Under "Orv10NwcCritS": the lists of the halves whose class byte is the task class, of
 * the first group for selection bit 1, the HXR group for bit 2, the third group for bit 4. */
void nw_coupling_copy_function(MC_NC_LIST* list, uint8_t task_class, uint8_t selection);
/* Writes time + offset into every half of a record whose class byte is the task class. */
void nw_coupling_timestamp_function(MC_NC_LIST* list, uint8_t task_class, const uint32_t* time);

#ifdef __cplusplus
}
#endif
#endif
