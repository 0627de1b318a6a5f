/* The network-cycle records in the module record: each axis channel has a 112-byte
 * network-cycle record, followed by a module header with the request interval, the
 * response time-out and the node's places in the synchronous I/O images. The interface
 * set-up fills the header and switches a module's streaming on (netcyc_switch); the
 * streaming of netcyc/nc_netcyc.h keeps the channel records. */
#ifndef NC_NET_NETCYC_H
#define NC_NET_NETCYC_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_NETCYC_LIST_ON 0x01u   /* NC_MOD netcyc_switch: lists streamed */

/* Flags of a channel's network-cycle record. */
#define NC_NETCYC_WAITING   0x01u  /* answers outstanding */
#define NC_NETCYC_SYNCED    0x02u  /* the answer sequence is synchronised */
#define NC_NETCYC_ALL_SENT  0x04u  /* every request of the list is out */
#define NC_NETCYC_SEQ_ERROR 0x10u
#define NC_NETCYC_ERR_ANSWER 0x20u
#define NC_NETCYC_BLOCKED   0x80u  /* a high-priority command has the channel */

/* Module header (behind the channel records): the request interval and
 * response time-out, and the node's places in the synchronous I/O images with the
 * offsets of each channel's data points there (set where the node's images are known;
 * nothing is copied while `has_image` is 0). */
typedef struct NC_NETCYC_MOD {
  uint16_t resp_timeout;   /* +0 response time-out [network cycles] */
  uint16_t interval;       /* +2 network cycles between two requests (0 taken as 1) */
  uint32_t tick_us;        /* +4 length of one network cycle [us] */
  uint8_t has_image;       /* +8 the node has places in the images */
  uint8_t res9[3];
  uint32_t in_place;       /* +12 the node's frames in the input image */
  uint32_t out_place;      /* +16 and in the output image */
  uint16_t resp_ofs[NC_AXIS_CHANNELS];   /* +20 from-drive point 1: response frame (12 bytes) */
  uint16_t status_ofs[NC_AXIS_CHANNELS]; /* +26 from-drive point 2: status word (4 bytes) */
  uint16_t req_ofs[NC_AXIS_CHANNELS];    /* +32 to-drive point 1: request frame (12 bytes) */
  uint8_t res38[2];
} NC_NETCYC_MOD;
ORV10_SIZE(NC_NETCYC_MOD, 40);

/* Network-cycle record of a channel (NC_MOD +204 + 112 x channel). */
typedef struct NC_NETCYC_REC {
  uint8_t flags;           /* +0 */
  uint8_t active;          /* +1 a list is being sent */
  uint8_t seq_sent;        /* +2 counter of the last request sent */
  uint8_t seq_seen;        /* +3 counter of the last answer seen */
  uint8_t seq_expect;      /* +4 counter of the next expected answer */
  uint8_t seq_last;        /* +5 counter of the list's last request */
  uint8_t res6[2];
  NC_OBJ_ELE* ele;         /* +8 the requesting object */
  uint16_t countdown;      /* +12 network cycles to the next request */
  uint16_t wait;           /* +14 network cycles without a new answer */
  uint16_t par_id[16];     /* +16 ParID of each request by its counter modulo 16 */
  uint32_t entry[16];      /* +48 list entry of each request (format 255) */
} NC_NETCYC_REC;
ORV10_SIZE(NC_NETCYC_REC, 112);

#define NC_NETCYC_REC_OFS 204u  /* in the record's free area +204..+623 (nc_mod_areas.c) */
#define NC_NETCYC_MOD_OFS (NC_NETCYC_REC_OFS + NC_AXIS_CHANNELS * 112u)
ORV10_STATIC_ASSERT(NC_NETCYC_MOD_OFS + sizeof(NC_NETCYC_MOD) <= sizeof(NC_MOD),
                    "the network-cycle records lie inside the module record");

static inline NC_NETCYC_MOD* nc_netcyc_mod(NC_MOD* mod) {
  return (NC_NETCYC_MOD*)(void*)((uint8_t*)mod + NC_NETCYC_MOD_OFS);
}
static inline NC_NETCYC_REC* nc_netcyc_rec(NC_MOD* mod, unsigned channel) {
  return (NC_NETCYC_REC*)(void*)((uint8_t*)mod + NC_NETCYC_REC_OFS) + channel;
}

#ifdef __cplusplus
}
#endif
#endif
