/* The parameter channels of an NC module: the acyclic channel (frames through the drive
 * network library's acyclic calls; blocking with repeats for the idle task, a polled form
 * for the cyclic task, and three requests in flight for the parallel CAM transfer) and the
 * cyclic parameter channel of each axis channel (one request at a time, carried in the
 * drive's cyclic data and matched by its sequence counter). Every failure is reported in
 * the caller's error record; every exchange goes into the module's network trace.
 *
 * The module record's fields of these channels lie in its reserved areas; the overlays
 * below name them at their fixed offsets. */
#ifndef NC_NET_H
#define NC_NET_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_NET_ERR_CYC_READ_TIMEOUT   32010u
#define NC_NET_ERR_CYC_WRITE_TIMEOUT  32011u
#define NC_NET_ERR_WRITE_READ         32200u
#define NC_NET_ERR_WRITE_WRITE        32201u
#define NC_NET_ERR_READ_READ          32202u
#define NC_NET_ERR_READ_WRITE         32203u
#define NC_NET_ERR_TIMEOUT_READ       32204u
#define NC_NET_ERR_TIMEOUT_WRITE      32205u
#define NC_NET_ERR_CYC_BUSY_READ      32206u
#define NC_NET_ERR_CYC_BUSY_WRITE     32207u
#define NC_NET_ERR_BCAST_WRITE_READ   32217u
#define NC_NET_ERR_BCAST_WRITE_WRITE  32218u
#define NC_NET_NO_DATA                20917u  /* the library's "no answer there yet" */
#define NC_NET_PARID_ERROR            0xFFFFu
#define NC_NET_PARID_TRACE_STATUS     129u
#define NC_NET_PARID_IDENT            1438u
#define NC_NET_PARID_SEG_READ         1060u
#define NC_NET_PARID_SEG_READ_LAST    1061u
#define NC_NET_PARID_SEG_WRITE        1070u
#define NC_NET_FRAME_MAX              256u
#define NC_NET_ERROR_FRAME            10u   /* ParID 0xFFFF, u16 number, u32 information */
#define NC_NET_SLOTS                  3u

/* The drive network library's functions, in the order of the interface's table (the
 * start-up looks them up by name and gives every module the table's address, +4712). */
typedef struct NC_PLK_FUNCT {
  uint16_t (*plConfig)(uint32_t ident, void* data, uint32_t length);
  uint16_t (*plCECreate)(const char* name, void* buffer, uint8_t task_class, uint32_t* handle);
  uint16_t (*plCEDelete)(uint32_t handle);
  uint16_t (*plState)(uint32_t ident);
  uint16_t (*plAction)(uint32_t ident, uint32_t code, void* data, uint32_t length);
  uint16_t (*plAcycOpen)(const char* device, uint32_t mode, uint32_t* handle);
  uint16_t (*plAcycClose)(uint32_t handle);
  uint16_t (*plAcycRead)(uint32_t handle, void* buffer, uint32_t size, uint32_t* received);
  uint16_t (*plAcycInvite)(uint32_t handle, uint32_t node);
  uint16_t (*plAcycWrite)(uint32_t handle, const void* frame, uint32_t length, uint32_t* sent);
} NC_PLK_FUNCT;
ORV10_SIZE(NC_PLK_FUNCT, 40);
ORV10_OFS(NC_PLK_FUNCT, plAcycRead, 28);
ORV10_OFS(NC_PLK_FUNCT, plAcycWrite, 36);

/* The acyclic channel of a module, NC_MOD +1056 to +1623. */
typedef struct __attribute__((packed)) NC_ACYC_CHANNEL {
  uint8_t service;            /* +1056 service of the current request */
  uint8_t sequence;           /* +1057 sequence counter of the module channel */
  uint8_t trace_on_error;     /* +1058 trace the exchange only when it fails */
  uint8_t res1059;
  uint32_t req_time;          /* +1060 system tick (POWERLINK) or manager cycle (HXR) */
  uint16_t par_id;            /* +1064 */
  uint16_t frame_len;         /* +1066 */
  uint32_t status;            /* +1068 filled by the write call */
  uint8_t obj_type;           /* +1072 */
  uint8_t flag;               /* +1073 channel flag (sem_alloc) */
  uint8_t repeats;            /* +1074 */
  uint8_t outstanding;        /* +1075 */
  uint16_t resp_par_id;       /* +1076 ParID of the last matching response */
  uint16_t max_resp_len;      /* +1078 */
  uint32_t received;          /* +1080 */
  uint16_t err_number;        /* +1084 */
  uint32_t err_info;          /* +1086 */
  uint16_t max_repeats_seen;  /* +1090 */
  uint16_t repeat_count;      /* +1092 */
  uint8_t res1094[2];
  uint32_t handle;            /* +1096 the module's own acyclic channel */
  uint32_t bcast_handle;      /* +1100 the bus's broadcast channel */
  uint32_t err_out_handle;    /* +1104 */
  uint8_t req[NC_NET_FRAME_MAX];   /* +1108 request frame, data from +1112 */
  uint8_t resp[NC_NET_FRAME_MAX];  /* +1364 response frame */
  uint32_t timeout;           /* +1620 in the unit of req_time */
} NC_ACYC_CHANNEL;
ORV10_SIZE(NC_ACYC_CHANNEL, 568);
#define NC_ACYC_OFS 1056u
ORV10_STATIC_ASSERT(offsetof(NC_MOD, acyc_sequence) == NC_ACYC_OFS + offsetof(NC_ACYC_CHANNEL, sequence),
                    "sequence counter at +1057");
ORV10_STATIC_ASSERT(offsetof(NC_MOD, err_out_handle) == NC_ACYC_OFS + offsetof(NC_ACYC_CHANNEL, err_out_handle),
                    "error-output handle at +1104");
ORV10_STATIC_ASSERT(NC_ACYC_OFS + offsetof(NC_ACYC_CHANNEL, timeout) == 1620, "time-out at +1620");

/* Request record of a slot of the multi-request variant (NC_MOD +3076 + 544 x slot). */
typedef struct __attribute__((packed)) NC_ACYC_SLOT {
  uint32_t req_time;          /* +0 */
  uint16_t par_id;            /* +4 */
  uint16_t frame_len;         /* +6 */
  uint32_t status;            /* +8 */
  uint8_t obj_type;           /* +12 */
  uint8_t res13[2];
  uint8_t waiting;            /* +15 */
  uint16_t resp_par_id;       /* +16 */
  uint8_t res18[6];
  uint16_t err_number;        /* +24 */
  uint32_t err_info;          /* +26 */
  uint8_t req[NC_NET_FRAME_MAX]; /* +30 sequence, service, ParID at +32, data from +34 */
  uint8_t res286[258];
} NC_ACYC_SLOT;
ORV10_SIZE(NC_ACYC_SLOT, 544);

/* The cyclic parameter channel's own part of an axis channel's 440-byte record. */
typedef struct NC_CYC_PAR_REQ {
  uint16_t par_id;            /* +0 ParID of the next request, written by the caller */
  uint8_t obj_type;           /* +2 */
  uint8_t service_base;       /* +3 */
  uint32_t cycle;             /* +4 manager cycle counter at the request */
  uint16_t resp_par_id;       /* +8 0 after a time-out */
  uint8_t waiting;            /* +10 */
  uint8_t trace_on_error;     /* +11 */
  uint16_t elapsed;           /* +12 cycles elapsed at the last poll */
  uint8_t res14[30];
  uint8_t req[12];            /* +44 u16 ParID, 6 data bytes (+46), 2 bytes, service, sequence */
  uint8_t res56[20];
  uint8_t resp[12];           /* +76 same layout */
} NC_CYC_PAR_REQ;
ORV10_SIZE(NC_CYC_PAR_REQ, 88);

static inline NC_ACYC_CHANNEL* nc_acyc(NC_MOD* mod) { return (NC_ACYC_CHANNEL*)((uint8_t*)mod + NC_ACYC_OFS); }
static inline NC_ACYC_SLOT* nc_acyc_slot(NC_MOD* mod, unsigned slot) {
  return (NC_ACYC_SLOT*)&mod->acyc_slot[slot][0];
}
static inline NC_CYC_PAR_REQ* nc_cyc_par(NC_MOD* mod, unsigned channel) {
  return (NC_CYC_PAR_REQ*)&mod->cyc_par[channel];
}
/* +1040 the module's initialised byte; +3009 outstanding requests of the slots; +2944 the
 * cyclic channel's response time-out in manager cycles. */
/* The trace status last seen on an axis channel (its command record's +656, between the
 * block-transfer record and the network-cycle transfer record; the parameter-list buffer
 * from +20 on is the channel's commands'): 20 marks a trace started, so that the next
 * status answer is entered into the network trace. */
#define NC_CHAN_TRACE_SEEN 656u
static inline uint8_t* nc_trace_status_seen(NC_MOD* mod, unsigned channel) {
  return (uint8_t*)&mod->channel[channel % NC_AXIS_CHANNELS] + NC_CHAN_TRACE_SEEN;
}
static inline uint8_t* nc_mod_initialised(NC_MOD* mod) { return (uint8_t*)mod + 1040; }
/* The network phase that a drive's network initialisation has reached: set_net_phase
 * keeps the phases between 1 and 90 in +657 and only 0, 1 and 90 in +654. */
static inline unsigned nc_net_phase_reached(const NC_MOD* mod) {
  return mod->net_phase > mod->net_phase_above0 ? mod->net_phase : mod->net_phase_above0;
}
static inline uint8_t* nc_mod_slots_outstanding(NC_MOD* mod) { return (uint8_t*)mod + 3009; }
static inline uint16_t* nc_mod_cyc_timeout(NC_MOD* mod) { return (uint16_t*)((uint8_t*)mod + 2944); }

unsigned nc_net_AcycWrite(NC_MOD* mod, uint32_t handle, uint8_t obj_type, uint8_t channel);
unsigned nc_net_AcycRead(NC_MOD* mod, uint8_t channel);
unsigned acyc_requ(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint8_t service, uint16_t data_len,
                   uint32_t handle, uint8_t obj_type, uint8_t channel);
unsigned acyc_wait_resp(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint8_t service, uint16_t resp_len,
                        uint8_t channel, uint8_t max_repeats);
unsigned acyc_requ_wait_resp(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint8_t service,
                             uint16_t req_len, uint16_t resp_len, uint8_t obj_type, uint8_t channel,
                             uint8_t max_repeats);
unsigned acyc_resp(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint8_t service, uint16_t resp_len,
                   uint8_t channel);
unsigned cyc_par_requ(NC_MOD* mod, ErrorRecord* err, uint8_t service, uint8_t obj_type, uint8_t channel);
unsigned cyc_par_resp(NC_MOD* mod, ErrorRecord* err, uint8_t channel);
unsigned nc_net_AcycMultiRequ(NC_MOD* mod, ErrorRecord* err, uint8_t service, uint16_t data_len,
                              uint8_t obj_type, uint8_t slot);
unsigned nc_net_AcycMultiRead(NC_MOD* mod, uint8_t slot);
unsigned nc_net_AcycMultiResp(NC_MOD* mod, ErrorRecord* err, uint8_t service, uint8_t slot);

/* Enters the cyclic parameter channel's last request and last response of axis channel
 * `index` into the network trace: as a write exchange for set 1, else as a read. */
void write_last_requ_resp_net_trace(NC_MOD* mod, unsigned set, uint8_t obj_type, uint8_t index);

/* The time-out of the module's acyclic channel in us (for the error information). */
uint32_t nc_net_timeout_us(NC_MOD* mod);
/* The channel's clock: the system tick (POWERLINK) or the manager cycle counter (HXR). */
uint32_t nc_net_now(const NC_MOD* mod);
/* The module's acyclic write and read: the drive network library's, or the
 * device-controller transport for an HXR node (with the axis channel or slot). */
uint16_t nc_net_lib_write(NC_MOD* mod, uint32_t handle, const void* frame, uint32_t length, uint32_t* status,
                          uint8_t channel);
uint16_t nc_net_lib_read(NC_MOD* mod, uint32_t handle, void* buffer, uint32_t size, uint32_t* received,
                         uint8_t channel);

/* The NC list's fields of this part. */
typedef struct NC_NET_LIST {
  uint8_t if_sequence;        /* +0 interfaces given a sequence number so far */
  uint8_t safety_data;        /* +1 a drive reported a shared safety data point */
  uint8_t task_install;       /* +2 tasks of the network cycle to install: bit 0 the
                                 network-cycle task, bit k the cyclic-data task of class k */
  uint8_t res3;
  uint8_t tc1_out_sync;       /* +4 the outputs of task class 1 are synchronous */
  uint8_t sim_object;         /* +5 the simulation object's module: 0 not asked, 1 loaded, 2 not */
  uint8_t res6[2];
  ErrorRecord bi_err;         /* +8 error record of the basis initialisation's set-up */
  void* sim_block;            /* +16 the simulation records' memory (net/nc_sim.h) */
  uint8_t res20[12];
} NC_NET_LIST;
ORV10_SIZE(NC_NET_LIST, 32);
#define NC_NET_LIST_OFS 4320u
static inline NC_NET_LIST* nc_net_list(MC_NC_LIST* list) {
  return (NC_NET_LIST*)(void*)((uint8_t*)list + NC_NET_LIST_OFS);
}
/* A bit of the NC list's control bits (ctrl_bits): the drives' process data are not laid out. */
#define NC_CTRL_NO_PDO_MAP  0x400u

#ifdef __cplusplus
}
#endif
#endif
