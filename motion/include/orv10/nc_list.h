/* The records that the NC manager shares with the motion library and the device-
 * controller library: the NC list block (header MC_NC_LIST, NC module records NC_MOD, NC
 * object elements NC_OBJ_ELE), the axis structure ORV10AXIS_typ and the other object
 * records, error records with their FIFO and display record, network-trace entries and
 * ring headers, the idle-task message, the NC list element of the system anchor, the
 * HXR configuration records and the operating-system function record at NC list +4540. All three motion deliverables include this header; the NC
 * manager is the only writer of most fields.
 *
 * Every offset that another deliverable reads is fixed here and checked below. Fields
 * that only the NC manager uses lie in the reserved areas (res...); the manager reaches
 * the few it needs by the named fields. Addresses are 32 bits wide (i386 and the
 * controllers alike); none of these records holds a double or 64-bit member, so the i386
 * structure alignment (4 at most) gives the controllers' offsets unchanged. The anchor's
 * NC list element is packed (its addresses are unaligned). */
#ifndef ORV10_NC_LIST_H
#define ORV10_NC_LIST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define ORV10_STATIC_ASSERT static_assert
#else
#define ORV10_STATIC_ASSERT _Static_assert
#endif
#define ORV10_OFS(T, f, o) ORV10_STATIC_ASSERT(offsetof(T, f) == (o), #T "." #f " at +" #o)
#define ORV10_SIZE(T, n) ORV10_STATIC_ASSERT(sizeof(T) == (n), "sizeof " #T " is " #n)

ORV10_STATIC_ASSERT(sizeof(void*) == 4, "the NC records assume 32-bit addresses");

/* ---- constants ------------------------------------------------------------------- */
#define NC_LIST_REVISION      2u
#define NC_ELE_MARK           0x80u
#define NC_ELE_PER_MODULE     9u
#define NC_AXIS_CHANNELS      3u
#define NC_MOD_KIND_BASE      0x8000u
#define NC_MOD_KIND_PLK       0x8001u
#define NC_MOD_KIND_HXR       0x8081u
#define NC_OBJ_AXIS           1u   /* ncAXIS */
#define NC_OBJ_MODULE         3u   /* ncMODULE */
#define NC_OBJ_V_AXIS         4u   /* ncV_AXIS */
#define NC_OBJ_MULTI_TRACE    11u
#define NC_OBJ_NET_GLOBAL     12u
#define NC_AXIS_SIZE          1228u
#define NC_AXIS_STATE_SIZE    228u
#define NC_MODOBJ_AREA_SIZE   424u
#define NC_MODOBJ_SIZE_WORD   336u
#define NC_MODOBJ_AREA2_SIZE  4u
#define NC_MULTI_TRACE_AREA   2436u
#define NC_MULTI_TRACE_SIZE   1100u
#define NC_NET_GLOBAL_SIZE    232u
#define NC_TICK_US            10000u
#define NC_ERR_FIFO_ENTRIES   20u
#define NC_ERR_FIFO_ENTRY_SIZE 16u
#define NC_ELE_TYPE_MANAGER   128u /* type byte of the manager's element in the anchor chain */
#define NC_PARDATLEN_COUNT    3072u

/* ---- error records ---------------------------------------------------------------- */
/* The unit of error reporting of all NC functions. */
typedef struct ErrorRecord {
  uint16_t ParID;   /* +0 parameter concerned, 0 none, 0xFFFF in a drive's error response */
  uint16_t Number;  /* +2 error number, 0 = no error */
  uint32_t Info;    /* +4 information */
} ErrorRecord;
ORV10_SIZE(ErrorRecord, 8);
ORV10_OFS(ErrorRecord, Number, 2);
ORV10_OFS(ErrorRecord, Info, 4);

/* Header of an NC FIFO: a ring of fixed-size entries behind this header inside a record.
 * Positions are byte offsets from the header's start (12 .. end - entry size). */
#define NC_FIFO_FULL     0x0001u
#define NC_FIFO_OVERFLOW 0x0002u
#define NC_FIFO_HDR_SIZE 12u
typedef struct NC_FIFO_HDR {
  uint16_t flags;      /* +0 bit 0 full, bit 1 overflow */
  uint16_t wr;         /* +2 write position */
  uint16_t rd;         /* +4 read position */
  uint16_t end;        /* +6 12 + entry size x count */
  uint16_t entry_size; /* +8 */
  uint16_t res10;
} NC_FIFO_HDR;
ORV10_SIZE(NC_FIFO_HDR, 12);
ORV10_OFS(NC_FIFO_HDR, wr, 2);
ORV10_OFS(NC_FIFO_HDR, rd, 4);
ORV10_OFS(NC_FIFO_HDR, end, 6);
ORV10_OFS(NC_FIFO_HDR, entry_size, 8);

/* Entry of an element's error FIFO. */
typedef struct NC_ERR_FIFO_ENTRY {
  ErrorRecord rec;   /* +0 */
  uint32_t time[2];  /* +8 the operating system's clock words, 0 when unavailable */
} NC_ERR_FIFO_ENTRY;
ORV10_SIZE(NC_ERR_FIFO_ENTRY, 16);

typedef struct NC_ERR_FIFO {
  NC_FIFO_HDR hdr;
  NC_ERR_FIFO_ENTRY entry[NC_ERR_FIFO_ENTRIES];
} NC_ERR_FIFO;
ORV10_SIZE(NC_ERR_FIFO, 332);

/* Error display record (error-text record): in the axis structure at +1116. */
#define NC_ERR_CLASS_OTHER   0u  /* counts[0] */
#define NC_ERR_CLASS_WARNING 1u  /* counts[1]: numbers from 32768 up */
#define NC_ERR_CLASS_BLOCK   2u  /* counts[2]: 29200 to 29699 */
typedef struct NC_ERR_DISPLAY {
  uint8_t counts[3];     /* +0 class 0, 1, 2 counts; all 0 = no error pending */
  uint8_t res3;
  ErrorRecord current;   /* +4 the current error */
  uint16_t ready;        /* +12 text request: ready word */
  uint16_t status;       /* +14 status word */
  uint16_t format;       /* +16 */
  uint16_t columns;      /* +18 */
  char name[12];         /* +20 */
  uint16_t data_len;     /* +32 text buffer length */
  uint16_t res34;
  uint32_t data_adr;     /* +36 text buffer address */
  uint8_t res40[8];
} NC_ERR_DISPLAY;
ORV10_SIZE(NC_ERR_DISPLAY, 48);
ORV10_OFS(NC_ERR_DISPLAY, current, 4);
ORV10_OFS(NC_ERR_DISPLAY, ready, 12);
ORV10_OFS(NC_ERR_DISPLAY, data_len, 32);
ORV10_OFS(NC_ERR_DISPLAY, data_adr, 36);

/* ---- network trace ---------------------------------------------------------------- */
typedef struct NET_TRACE_ENTRY {
  uint32_t time;      /* +0 time stamp [us] */
  uint32_t id;        /* +4 trace identifier of the channel */
  uint8_t data[8];    /* +8 ParID and 6 data bytes, or event number (u16) and event data */
  uint8_t service;    /* +16 0 for events */
  uint8_t sequence;   /* +17 0 for events */
  uint8_t obj_type;   /* +18 0 when none */
  uint8_t obj_index;  /* +19 */
} NET_TRACE_ENTRY;
ORV10_SIZE(NET_TRACE_ENTRY, 20);
ORV10_OFS(NET_TRACE_ENTRY, data, 8);
ORV10_OFS(NET_TRACE_ENTRY, service, 16);
ORV10_OFS(NET_TRACE_ENTRY, obj_index, 19);

/* Ring headers: short form for capacities below 65536, long form otherwise. */
#define NC_TRACE_SHORT_MAX 65535u
typedef struct NET_TRACE_RING_SHORT {
  uint16_t wr;          /* +0 write index */
  uint16_t capacity;    /* +2 */
  uint8_t on;           /* +4 trace on */
  uint8_t flags;        /* +5 */
  uint16_t retained;    /* +6 retained start */
  uint8_t res8[8];
} NET_TRACE_RING_SHORT;
ORV10_SIZE(NET_TRACE_RING_SHORT, 16);
ORV10_OFS(NET_TRACE_RING_SHORT, on, 4);
ORV10_OFS(NET_TRACE_RING_SHORT, retained, 6);

typedef struct NET_TRACE_RING_LONG {
  uint8_t res0[4];
  uint8_t on;           /* +4 */
  uint8_t flags;        /* +5 */
  uint8_t res6[10];
  uint32_t wr;          /* +16 write index */
  uint32_t capacity;    /* +20 */
  uint32_t retained;    /* +24 retained start */
} NET_TRACE_RING_LONG;
ORV10_SIZE(NET_TRACE_RING_LONG, 28);
ORV10_OFS(NET_TRACE_RING_LONG, wr, 16);
ORV10_OFS(NET_TRACE_RING_LONG, capacity, 20);
ORV10_OFS(NET_TRACE_RING_LONG, retained, 24);

/* Trace area header (24 bytes) and its description rows (12 bytes). */
typedef struct NET_TRACE_AREA_HDR {
  void* short_ring;      /* +0 short ring header (short form) */
  uint16_t rows_short;   /* +4 number of rows (short form) */
  uint16_t res6;
  float time_unit;       /* +8 1.0E-6: seconds per count */
  void* long_ring;       /* +12 long ring header (long form) */
  uint32_t rows_long;    /* +16 number of rows (long form) */
  uint8_t res20;         /* +20 0 */
  uint8_t mark21;        /* +21 0x80 */
  uint16_t version;      /* +22 the NC manager's version */
} NET_TRACE_AREA_HDR;
ORV10_SIZE(NET_TRACE_AREA_HDR, 24);
ORV10_OFS(NET_TRACE_AREA_HDR, time_unit, 8);
ORV10_OFS(NET_TRACE_AREA_HDR, long_ring, 12);
ORV10_OFS(NET_TRACE_AREA_HDR, rows_long, 16);
ORV10_OFS(NET_TRACE_AREA_HDR, mark21, 21);
ORV10_OFS(NET_TRACE_AREA_HDR, version, 22);

typedef struct NET_TRACE_DESC_ROW {
  uint32_t id;          /* +0 trace identifier */
  uint8_t res4[2];
  uint8_t node_type;    /* +6 */
  uint8_t if_index;     /* +7 */
  uint8_t node;         /* +8 */
  uint8_t res9;         /* +9 0 */
  uint8_t kind;         /* +10 row kind */
  uint8_t res11;        /* +11 0 */
} NET_TRACE_DESC_ROW;
ORV10_SIZE(NET_TRACE_DESC_ROW, 12);
ORV10_OFS(NET_TRACE_DESC_ROW, node_type, 6);
ORV10_OFS(NET_TRACE_DESC_ROW, kind, 10);

/* ---- idle-task message ------------------------------------------------------------ */
typedef struct NC_IDLE_MSG {
  uint32_t code;   /* +0 */
  uint32_t arg1;   /* +4 */
  uint32_t arg2;   /* +8 */
  uint32_t arg3;   /* +12 */
} NC_IDLE_MSG;
ORV10_SIZE(NC_IDLE_MSG, 16);

/* ---- task records ----------------------------------------------------------------- */
typedef struct NC_TASK_REC {
  uint8_t task_class;   /* +0 */
  uint8_t res1[3];
  uint32_t ident;       /* +4 task identifier, 0 = none */
  uint32_t handle;      /* +8 subscription handle or dynamic cyclic program */
  char name[16];        /* +12 */
  uint8_t dynamic;      /* +28 1 = dynamic cyclic program */
  uint8_t res29[3];
} NC_TASK_REC;
ORV10_SIZE(NC_TASK_REC, 32);
ORV10_OFS(NC_TASK_REC, ident, 4);
ORV10_OFS(NC_TASK_REC, name, 12);
ORV10_OFS(NC_TASK_REC, dynamic, 28);

typedef struct NC_HOOK_PAIR {
  void* fn;
  void* arg;
} NC_HOOK_PAIR;
ORV10_SIZE(NC_HOOK_PAIR, 8);

typedef struct NC_CYCDATA_TASK_REC {
  NC_TASK_REC task;     /* +0 */
  uint8_t res32[12];
  NC_HOOK_PAIR* hooks;  /* +44 the hook pair this task calls */
} NC_CYCDATA_TASK_REC;
ORV10_SIZE(NC_CYCDATA_TASK_REC, 48);
ORV10_OFS(NC_CYCDATA_TASK_REC, hooks, 44);

/* ---- HXR and simulation records (shared with the device-controller library) -------- */
typedef unsigned short (*NC_LOGGER_FN)(unsigned short loggernr, uint32_t info,
                                       unsigned short cls, const char* text);
typedef struct HxrIfCfg {
  uint8_t if_index;         /* +0 */
  uint8_t res1;
  uint16_t axis_count;      /* +2 at most 253 */
  struct HxrAxisCfg* axes;  /* +4 first axis record (72 bytes apart) */
  uint32_t bcast_size;      /* +8 */
  void* bcast;              /* +12 */
  uint8_t res16[16];
} HxrIfCfg;
ORV10_SIZE(HxrIfCfg, 32);
ORV10_OFS(HxrIfCfg, axis_count, 2);
ORV10_OFS(HxrIfCfg, axes, 4);
ORV10_OFS(HxrIfCfg, bcast, 12);

typedef struct HxrAxisCfg {
  char hw_pv[36];            /* +0 NUL-terminated, at most 35 characters */
  uint16_t node;             /* +36 */
  uint16_t res38;
  void* cyc_par_request;     /* +40 */
  void* cyc_par_response;    /* +44 */
  void* acyc_request;        /* +48 */
  void* acyc_response;       /* +52 264 bytes behind the request buffer */
  uint32_t frame_to_len;     /* +56 */
  void* frame_to;            /* +60 */
  uint32_t frame_from_len;   /* +64 */
  void* frame_from;          /* +68 */
} HxrAxisCfg;
ORV10_SIZE(HxrAxisCfg, 72);
ORV10_OFS(HxrAxisCfg, node, 36);
ORV10_OFS(HxrAxisCfg, cyc_par_request, 40);
ORV10_OFS(HxrAxisCfg, acyc_response, 52);
ORV10_OFS(HxrAxisCfg, frame_to_len, 56);
ORV10_OFS(HxrAxisCfg, frame_from, 68);

typedef struct HXR_NcCfg {
  uint8_t task_class;        /* +0 */
  uint8_t res1[3];
  uint32_t cycle_us;         /* +4 */
  uint32_t tolerance_us;     /* +8 */
  uint32_t* systime_us;      /* +12 system time that the manager updates every cycle */
  uint16_t if_count;         /* +16 */
  uint16_t node_count;       /* +18 nodes of all its interfaces */
  HxrIfCfg* ifs;             /* +20 */
  void* start_fn;            /* +24 written by the device-controller library */
  void* cyclic_fn;           /* +28 written by its start function */
  uint32_t acyc_timeout_us;  /* +32 acyclic response time-out, 0 = default */
  uint32_t cyc_timeout_us;   /* +36 cyclic response time-out, 0 = default */
  uint16_t version;          /* +40 written by the device-controller library */
  uint16_t res42;
  NC_LOGGER_FN logger;       /* +44 ER_write_string-like logger, or 0 */
  uint8_t res48[12];
} HXR_NcCfg;
ORV10_SIZE(HXR_NcCfg, 60);
ORV10_OFS(HXR_NcCfg, cycle_us, 4);
ORV10_OFS(HXR_NcCfg, systime_us, 12);
ORV10_OFS(HXR_NcCfg, if_count, 16);
ORV10_OFS(HXR_NcCfg, node_count, 18);
ORV10_OFS(HXR_NcCfg, acyc_timeout_us, 32);
ORV10_OFS(HXR_NcCfg, cyc_timeout_us, 36);
ORV10_OFS(HXR_NcCfg, ifs, 20);
ORV10_OFS(HXR_NcCfg, start_fn, 24);
ORV10_OFS(HXR_NcCfg, cyclic_fn, 28);
ORV10_OFS(HXR_NcCfg, version, 40);
ORV10_OFS(HXR_NcCfg, logger, 44);

/* The exchange buffers of one device-controller axis (the manager owns them and names
 * them in its HxrAxisCfg). HxrCycParRecord: the cyclic parameter channel; the manager
 * writes the request (ParID, 8 data bytes, service with bit 0 = write and the trace bits
 * 0x40 and 0x80, sequence), the library the response (ParID or 0xFFFF for an error
 * answer, data, the request's service and sequence, then status bits, four monitor
 * values and three network-coupling send values); a request is new while its sequence
 * differs from the response's. HxrAcycBuffer: a ready flag (the writer fills frame and
 * length first and sets the flag last), the length, and the frame {u8 sequence, u8
 * service with the channel in the high nibble, u16 ParID, data}. The cyclic frames to
 * and from the drive (HxrAxisCfg +60, +68) start with a sequence byte and one unused
 * byte, then the packed values. */
typedef struct HxrCycParRecord {
  uint16_t par_id;           /* +0 */
  uint8_t data[8];           /* +2 */
  uint8_t service;           /* +10 */
  uint8_t sequence;          /* +11 */
  uint32_t status;           /* +12 response: status bits */
  uint32_t monitor[4];       /* +16 response: monitor values */
  uint8_t res32[20];
  uint32_t send[3][2];       /* +52 response: network-coupling send values */
} HxrCycParRecord;
ORV10_SIZE(HxrCycParRecord, 76);
ORV10_OFS(HxrCycParRecord, service, 10);
ORV10_OFS(HxrCycParRecord, status, 12);
ORV10_OFS(HxrCycParRecord, send, 52);

#define HXR_ACYC_FRAME_MAX 256u
typedef struct HxrAcycBuffer {
  uint32_t flag;                      /* +0 */
  uint32_t length;                    /* +4 */
  uint8_t frame[HXR_ACYC_FRAME_MAX];  /* +8 */
} HxrAcycBuffer;
ORV10_SIZE(HxrAcycBuffer, 264);

/* The simulation object's record: HXR_NcCfg's layout up to +40, its interface entries
 * (HxrIfCfg, 32 bytes apart: +8 memory size 1488) and node records (HxrAxisCfg: for a
 * simulated channel +0 the module record, +4 the channel, +36 channel x 256 + node). */
typedef struct SIM_NcCfg {
  uint8_t task_class;        /* +0 the NC manager's */
  uint8_t res1[3];
  uint32_t cycle_us;         /* +4 */
  uint32_t tolerance_us;     /* +8 */
  uint32_t* systime_us;      /* +12 the NC manager's cycle time stamp */
  uint16_t if_count;         /* +16 interfaces with simulated nodes */
  uint16_t node_count;       /* +18 simulated channels */
  HxrIfCfg* ifs;             /* +20 */
  void* start_fn;            /* +24 written by the simulation object */
  void* cyclic_fn;           /* +28 written by its start function */
  uint32_t acyc_timeout_us;  /* +32 0 = default */
  uint32_t cyc_timeout_us;   /* +36 0 = default */
  uint8_t res40[20];
} SIM_NcCfg;
ORV10_SIZE(SIM_NcCfg, 60);
ORV10_OFS(SIM_NcCfg, systime_us, 12);
ORV10_OFS(SIM_NcCfg, if_count, 16);
ORV10_OFS(SIM_NcCfg, ifs, 20);
ORV10_OFS(SIM_NcCfg, start_fn, 24);
ORV10_OFS(SIM_NcCfg, cyclic_fn, 28);
ORV10_OFS(SIM_NcCfg, acyc_timeout_us, 32);
ORV10_OFS(SIM_NcCfg, cyc_timeout_us, 36);

/* ---- the anchor's NC list element (packed) --------------------------------------- */
#if defined(__GNUC__)
#define ORV10_PACKED __attribute__((packed))
#endif
typedef struct ORV10_PACKED nc_list_ele {
  uint8_t revision;          /* +0 2 */
  uint8_t type;              /* +1 128 (the NC manager), 0 after exit */
  void* nc_list;             /* +2 */
  void* ncalloc_hw;          /* +6 */
  void* next;                /* +10 next element of the chain */
  uint8_t res14[26];         /* +14 reserved (cleared with the references) */
  void* nclink;              /* +40 the command-link record (NC list +3592) */
  void* ncaccess_hw;         /* +44 */
  uint8_t res48[14];         /* +48 reserved (cleared) */
} nc_list_ele;
ORV10_SIZE(nc_list_ele, 62);
ORV10_OFS(nc_list_ele, nc_list, 2);
ORV10_OFS(nc_list_ele, ncalloc_hw, 6);
ORV10_OFS(nc_list_ele, next, 10);
ORV10_OFS(nc_list_ele, res14, 14);
ORV10_OFS(nc_list_ele, nclink, 40);
ORV10_OFS(nc_list_ele, ncaccess_hw, 44);
ORV10_OFS(nc_list_ele, res48, 48);

/* ---- NC module record ------------------------------------------------------------- */
struct NC_OBJ_ELE;
struct MC_NC_LIST;

/* Action table of a module: 3 entries; +8 holds none. */
typedef struct NC_ACTION_TABLE {
  uint16_t count;            /* +0 3 */
  uint16_t res2;
  void* ncaction_hw;         /* +4 */
  void* res8;                /* +8 no entry */
  void* wfr_action_hw;       /* +12 */
} NC_ACTION_TABLE;
ORV10_SIZE(NC_ACTION_TABLE, 16);
ORV10_OFS(NC_ACTION_TABLE, ncaction_hw, 4);
ORV10_OFS(NC_ACTION_TABLE, wfr_action_hw, 12);

/* Cyclic-data record of an axis channel. Its first byte is the channel's library byte:
 * the motion library sets it at binding for the channels it serves, which reserves their
 * cyclic data for it. The frame descriptor in the record's other bytes is the motion
 * library's view of the channel's PLCopen cyclic data: the NC manager fills it when it
 * creates the channel's PLCopen cyclic entries (a frame begins with a counter byte, its
 * data at byte 2; the monitor data are the position (i32) and speed (REAL) of the real
 * axis, then of the virtual axis; the send data 8 bytes per send channel, a 32-bit value
 * and a 32-bit float fraction). */
typedef struct NC_CYC_DATA_REC {
  uint8_t plcopen_reserved;  /* +0 the channel's cyclic data belong to the motion library */
  uint8_t complete;          /* +1 request complete */
  uint8_t to_present;        /* +2 the to-drive frame exists */
  uint8_t res3;
  uint8_t* to_frame;         /* +4 the to-drive frame */
  uint16_t to_length;        /* +8 its length in bytes, counter byte included */
  uint8_t res10[2];
  uint8_t to_selector;       /* +12 */
  uint8_t to_len;            /* +13 */
  uint8_t from_present;      /* +14 the from-drive frame exists */
  uint8_t res15;
  uint8_t* from_frame;       /* +16 the from-drive frame */
  uint16_t from_length;      /* +20 */
  uint8_t res22[2];
  uint8_t from_selector;     /* +24 */
  uint8_t from_len;          /* +25 */
  int8_t task_class;         /* +26 the task class of the channel's PLCopen data, 0 = the manager's */
  uint8_t send_present;      /* +27 the drive-to-drive send data exist */
  uint8_t* send_data;        /* +28 the send channels' data, 8 bytes each */
  uint8_t monitor_present;   /* +32 the monitor data exist */
  uint8_t res33[3];
  uint8_t* monitor_frame;    /* +36 the monitor data (16 bytes) */
  uint16_t monitor_length;   /* +40 */
  uint8_t res42[10];
} NC_CYC_DATA_REC;
ORV10_SIZE(NC_CYC_DATA_REC, 52);
ORV10_OFS(NC_CYC_DATA_REC, complete, 1);
ORV10_OFS(NC_CYC_DATA_REC, to_present, 2);
ORV10_OFS(NC_CYC_DATA_REC, to_frame, 4);
ORV10_OFS(NC_CYC_DATA_REC, to_length, 8);
ORV10_OFS(NC_CYC_DATA_REC, to_selector, 12);
ORV10_OFS(NC_CYC_DATA_REC, to_len, 13);
ORV10_OFS(NC_CYC_DATA_REC, from_present, 14);
ORV10_OFS(NC_CYC_DATA_REC, from_frame, 16);
ORV10_OFS(NC_CYC_DATA_REC, from_length, 20);
ORV10_OFS(NC_CYC_DATA_REC, from_len, 25);
ORV10_OFS(NC_CYC_DATA_REC, from_selector, 24);
ORV10_OFS(NC_CYC_DATA_REC, task_class, 26);
ORV10_OFS(NC_CYC_DATA_REC, send_present, 27);
ORV10_OFS(NC_CYC_DATA_REC, send_data, 28);
ORV10_OFS(NC_CYC_DATA_REC, monitor_present, 32);
ORV10_OFS(NC_CYC_DATA_REC, monitor_frame, 36);
ORV10_OFS(NC_CYC_DATA_REC, monitor_length, 40);
#define NC_CYC_MONITOR_SIZE 16u
#define NC_CYC_SEND_SIZE    8u   /* per send channel */
#define NC_SEND_CHANNELS    3u

/* Cyclic status record of an axis channel. */
typedef struct NC_CYC_STATUS_REC {
  uint32_t status;           /* +0 status word */
  uint32_t prev_status;      /* +4 */
  uint8_t trace[8];          /* +8 trace data / command masks */
  uint8_t flags;             /* +16 bit 7, bit 6: first-update marks (real, virtual axis) */
  uint8_t res17[7];
} NC_CYC_STATUS_REC;
ORV10_SIZE(NC_CYC_STATUS_REC, 24);
ORV10_OFS(NC_CYC_STATUS_REC, prev_status, 4);
ORV10_OFS(NC_CYC_STATUS_REC, trace, 8);
ORV10_OFS(NC_CYC_STATUS_REC, flags, 16);

typedef struct NC_NWC_STOP_REC {
  uint8_t stop[4];             /* +0 stop marks of the sending objects 1 to 4 */
  NC_CYC_STATUS_REC* status;   /* +4 the channel's cyclic status record (used channels) */
} NC_NWC_STOP_REC;
ORV10_SIZE(NC_NWC_STOP_REC, 8);
ORV10_OFS(NC_NWC_STOP_REC, status, 4);

/* Cyclic parameter channel of an axis channel (only the shared values are named). */
typedef struct NC_CYC_PAR_CHANNEL {
  uint8_t res0[88];
  uint32_t drive_status;     /* +88 the drive's 32-bit status word */
  int32_t pos_real;          /* +92 */
  float speed_real;          /* +96 */
  int32_t pos_virtual;       /* +100 */
  float speed_virtual;       /* +104 */
  uint8_t res108[332];
} NC_CYC_PAR_CHANNEL;
ORV10_SIZE(NC_CYC_PAR_CHANNEL, 440);
ORV10_OFS(NC_CYC_PAR_CHANNEL, drive_status, 88);
ORV10_OFS(NC_CYC_PAR_CHANNEL, speed_virtual, 104);

/* Channel command record. */
typedef struct NC_CHANNEL_CMD {
  uint8_t present;           /* +0 channel present on the drive */
  uint8_t vaxis_enabled;     /* +1 virtual axis enabled */
  uint8_t running;           /* +2 ordinary command running */
  uint8_t step_taken;        /* +3 */
  uint16_t pending;          /* +4 */
  uint16_t pending_hp;       /* +6 */
  uint16_t next;             /* +8 element index of the next ordinary command */
  uint16_t next_hp;          /* +10 */
  ErrorRecord cmd_err;       /* +12 command error record (NC_MOD +5088 + 832 x channel) */
  uint8_t res20[785];
  uint8_t modobj_named;      /* +805 the module object of this index is named */
  uint8_t res806[26];
} NC_CHANNEL_CMD;
ORV10_SIZE(NC_CHANNEL_CMD, 832);
ORV10_OFS(NC_CHANNEL_CMD, vaxis_enabled, 1);
ORV10_OFS(NC_CHANNEL_CMD, running, 2);
ORV10_OFS(NC_CHANNEL_CMD, step_taken, 3);
ORV10_OFS(NC_CHANNEL_CMD, pending, 4);
ORV10_OFS(NC_CHANNEL_CMD, pending_hp, 6);
ORV10_OFS(NC_CHANNEL_CMD, next, 8);
ORV10_OFS(NC_CHANNEL_CMD, next_hp, 10);
ORV10_OFS(NC_CHANNEL_CMD, cmd_err, 12);
ORV10_OFS(NC_CHANNEL_CMD, modobj_named, 805);

typedef struct NC_MOD {
  uint16_t kind;                      /* +0 0x8000 + node type */
  uint8_t node;                       /* +2 */
  uint8_t if_index;                   /* +3 */
  uint16_t ele_count;                 /* +4 always 9 */
  uint8_t res6;
  uint8_t used_channels;              /* +7 highest named axis channel + 1 */
  struct MC_NC_LIST* list;            /* +8 */
  struct NC_OBJ_ELE* first_ele;       /* +12 */
  struct NC_MOD* next;                /* +16 0 for the last */
  void* action_slot;                  /* +20 MC_ncaction_hw */
  NC_CYC_DATA_REC cyc_data[NC_AXIS_CHANNELS];   /* +24 */
  NC_NWC_STOP_REC nwc[NC_AXIS_CHANNELS];        /* +180 */
  uint8_t res204[420];
  uint8_t drive_channels;             /* +624 */
  uint8_t unchecked_in_use;           /* +625 objects taken into use without deployment entry */
  uint8_t task_class;                 /* +626 */
  uint8_t prio_offset;                /* +627 9 - task class for classes 1 to 8 */
  uint16_t err_number;                /* +628 module error */
  uint16_t err_info;                  /* +630 */
  uint16_t err_parid;                 /* +632 */
  uint16_t res634;
  ErrorRecord netinit_err;            /* +636 */
  uint8_t basis_init_off;             /* +644 */
  uint8_t auto_init_off;              /* +645 */
  uint8_t netinit_sw[4];              /* +646 */
  uint16_t netinit_bits;              /* +650 */
  uint8_t netinit_running;            /* +652 */
  uint8_t restart_ack;                /* +653 */
  uint8_t net_phase;                  /* +654 */
  uint8_t drive_answered;             /* +655 */
  uint8_t cyclic_active;              /* +656 */
  uint8_t net_phase_above0;           /* +657 */
  uint8_t res658[4];
  uint16_t netinit_step;              /* +662 */
  uint8_t res664[2];
  uint8_t restart_request;            /* +666 */
  uint8_t cyclic_active_snap;         /* +667 */
  uint16_t auto_init_step;            /* +668 */
  uint8_t idle_handshake;             /* +670 */
  uint8_t init_request;               /* +671 */
  uint16_t request_kind;              /* +672 */
  uint16_t last_traced_step;          /* +674 */
  NC_IDLE_MSG idle_msg;               /* +676 (its +8, NC_MOD +684, the start step) */
  uint32_t wait_cycles;               /* +692 */
  uint8_t res696[8];
  NC_ACTION_TABLE* action_table;      /* +704 */
  uint32_t trace_id[15];              /* +708 */
  NC_CYC_STATUS_REC status_rec[NC_AXIS_CHANNELS]; /* +768 */
  uint8_t missed_cycles;              /* +840 */
  uint8_t timeout_latched;            /* +841 */
  uint8_t new_data;                   /* +842 */
  uint8_t new_data_cycle;             /* +843 */
  uint32_t last_frame_counter;        /* +844 */
  uint16_t allowed_missed;            /* +848 */
  uint8_t res850[2];
  /* the motion library's view of the module, filled by the network initialisation */
  uint32_t node_cycle_us;             /* +852 the node's cycle time [us]: its network's cycle */
  uint32_t node_cycle_mult;           /* +856 its multiplier (the multiplexing prescale, else 1) */
  uint8_t plcopen_cyclic;             /* +860 a channel's PLCopen cyclic data run on this module */
  uint8_t send_release[NC_AXIS_CHANNELS][3]; /* +861 per channel: the drive released send channel n */
  uint8_t res870[102];
  uint16_t link_switches;             /* +972 */
  uint16_t res974;
  uint16_t boot_state;                /* +976 */
  uint8_t res978;
  uint8_t netctrl_request;            /* +979 */
  NET_TRACE_RING_SHORT* trace_short;  /* +980 */
  NET_TRACE_RING_LONG* trace_long;    /* +984 */
  NET_TRACE_ENTRY* trace_ring;        /* +988 */
  uint32_t trace_id_base;             /* +992 */
  uint32_t errall_done;               /* +996 write_err_rec_all: objects done (stays 0) */
  uint32_t errall_tried;              /* +1000 objects tried (stays 0) */
  ErrorRecord net_err;                /* +1004 */
  ErrorRecord empty_err;              /* +1012 */
  uint32_t cycle_us;                  /* +1020 */
  uint32_t tolerance_us;              /* +1024 */
  uint32_t tolerance_2cycles;         /* +1028 */
  uint16_t cycles_100ms;              /* +1032 */
  uint8_t entering_all;               /* +1034 */
  uint8_t net_err_to_objects;         /* +1035 */
  uint8_t trace_init_par;             /* +1036 */
  uint8_t trace_on;                   /* +1037 */
  uint8_t reserved_parid_ok;          /* +1038 */
  uint8_t plcopen_state_mode;         /* +1039 */
  uint8_t res1040;
  uint8_t cyc_if_index;               /* +1041 */
  uint8_t bus;                        /* +1042 bus number of the module's interface (interface initialisation) */
  uint8_t res1043;
  uint32_t nettime_handle;            /* +1044 cyclic entry of the node's network time */
  uint32_t plk_ident;                 /* +1048 the node's identifier (GET_IDENT of PL<bus>/<node>) */
  uint8_t bcast_unavailable;          /* +1052 the bus's broadcast channel could not be opened */
  uint8_t plk_protocol;               /* +1053 protocol version of the interface (0, 1: the oldest) */
  uint8_t res1054[3];
  uint8_t acyc_sequence;              /* +1057 */
  uint8_t res1058[46];
  uint32_t err_out_handle;            /* +1104 */
  uint8_t res1108[516];
  NC_CYC_PAR_CHANNEL cyc_par[NC_AXIS_CHANNELS]; /* +1624 */
  uint8_t res2944[4];
  uint32_t frame_counter;             /* +2948 */
  uint8_t res2952[124];
  uint8_t acyc_slot[3][544];          /* +3076 */
  uint8_t node_kind;                  /* +4708 0 POWERLINK, 1 HXR, 2 simulated */
  uint8_t hxr_task_class;             /* +4709 */
  uint8_t res4710[2];
  void* if_functions;                 /* +4712 */
  uint32_t options;                   /* +4716 */
  uint8_t err_out_frame[12];          /* +4720 */
  uint8_t netcyc_switch;              /* +4732 bit 0 parameter lists streamed by the network cycle */
  int8_t netcyc_task_class;           /* +4733 */
  uint8_t cam_registered;             /* +4734 its parallel CAM transfers registered for the CAM-transfer task */
  uint8_t res4735;
  uint16_t cam_running;               /* +4736 its running parallel CAM transfers */
  uint8_t res4738[2];
  uint8_t hp_request[NC_AXIS_CHANNELS][112]; /* +4740 */
  NC_CHANNEL_CMD channel[NC_AXIS_CHANNELS];  /* +5076 */
  uint8_t res7572[696];
} NC_MOD;
ORV10_SIZE(NC_MOD, 8268);
ORV10_OFS(NC_MOD, node, 2);
ORV10_OFS(NC_MOD, if_index, 3);
ORV10_OFS(NC_MOD, ele_count, 4);
ORV10_OFS(NC_MOD, used_channels, 7);
ORV10_OFS(NC_MOD, list, 8);
ORV10_OFS(NC_MOD, first_ele, 12);
ORV10_OFS(NC_MOD, next, 16);
ORV10_OFS(NC_MOD, action_slot, 20);
ORV10_OFS(NC_MOD, cyc_data, 24);
ORV10_OFS(NC_MOD, nwc, 180);
ORV10_OFS(NC_MOD, drive_channels, 624);
ORV10_OFS(NC_MOD, unchecked_in_use, 625);
ORV10_OFS(NC_MOD, task_class, 626);
ORV10_OFS(NC_MOD, prio_offset, 627);
ORV10_OFS(NC_MOD, err_number, 628);
ORV10_OFS(NC_MOD, err_info, 630);
ORV10_OFS(NC_MOD, err_parid, 632);
ORV10_OFS(NC_MOD, netinit_err, 636);
ORV10_OFS(NC_MOD, basis_init_off, 644);
ORV10_OFS(NC_MOD, auto_init_off, 645);
ORV10_OFS(NC_MOD, netinit_bits, 650);
ORV10_OFS(NC_MOD, netinit_running, 652);
ORV10_OFS(NC_MOD, net_phase, 654);
ORV10_OFS(NC_MOD, cyclic_active, 656);
ORV10_OFS(NC_MOD, net_phase_above0, 657);
ORV10_OFS(NC_MOD, netinit_step, 662);
ORV10_OFS(NC_MOD, auto_init_step, 668);
ORV10_OFS(NC_MOD, idle_handshake, 670);
ORV10_OFS(NC_MOD, init_request, 671);
ORV10_OFS(NC_MOD, request_kind, 672);
ORV10_OFS(NC_MOD, last_traced_step, 674);
ORV10_OFS(NC_MOD, idle_msg, 676);
ORV10_OFS(NC_MOD, wait_cycles, 692);
ORV10_OFS(NC_MOD, action_table, 704);
ORV10_OFS(NC_MOD, trace_id, 708);
ORV10_OFS(NC_MOD, status_rec, 768);
ORV10_OFS(NC_MOD, missed_cycles, 840);
ORV10_OFS(NC_MOD, last_frame_counter, 844);
ORV10_OFS(NC_MOD, allowed_missed, 848);
ORV10_OFS(NC_MOD, node_cycle_us, 852);
ORV10_OFS(NC_MOD, node_cycle_mult, 856);
ORV10_OFS(NC_MOD, plcopen_cyclic, 860);
ORV10_OFS(NC_MOD, send_release, 861);
ORV10_OFS(NC_MOD, res870, 870);
ORV10_OFS(NC_MOD, link_switches, 972);
ORV10_OFS(NC_MOD, boot_state, 976);
ORV10_OFS(NC_MOD, netctrl_request, 979);
ORV10_OFS(NC_MOD, trace_short, 980);
ORV10_OFS(NC_MOD, trace_long, 984);
ORV10_OFS(NC_MOD, trace_ring, 988);
ORV10_OFS(NC_MOD, trace_id_base, 992);
ORV10_OFS(NC_MOD, errall_done, 996);
ORV10_OFS(NC_MOD, errall_tried, 1000);
ORV10_OFS(NC_MOD, net_err, 1004);
ORV10_OFS(NC_MOD, empty_err, 1012);
ORV10_OFS(NC_MOD, cycle_us, 1020);
ORV10_OFS(NC_MOD, tolerance_us, 1024);
ORV10_OFS(NC_MOD, tolerance_2cycles, 1028);
ORV10_OFS(NC_MOD, cycles_100ms, 1032);
ORV10_OFS(NC_MOD, entering_all, 1034);
ORV10_OFS(NC_MOD, net_err_to_objects, 1035);
ORV10_OFS(NC_MOD, plcopen_state_mode, 1039);
ORV10_OFS(NC_MOD, cyc_if_index, 1041);
ORV10_OFS(NC_MOD, acyc_sequence, 1057);
ORV10_OFS(NC_MOD, err_out_handle, 1104);
ORV10_OFS(NC_MOD, bus, 1042);
ORV10_OFS(NC_MOD, nettime_handle, 1044);
ORV10_OFS(NC_MOD, plk_ident, 1048);
ORV10_OFS(NC_MOD, plk_protocol, 1053);
ORV10_OFS(NC_MOD, cyc_par, 1624);
ORV10_OFS(NC_MOD, frame_counter, 2948);
ORV10_OFS(NC_MOD, acyc_slot, 3076);
ORV10_OFS(NC_MOD, node_kind, 4708);
ORV10_OFS(NC_MOD, hxr_task_class, 4709);
ORV10_OFS(NC_MOD, if_functions, 4712);
ORV10_OFS(NC_MOD, options, 4716);
ORV10_OFS(NC_MOD, err_out_frame, 4720);
ORV10_OFS(NC_MOD, netcyc_task_class, 4733);
ORV10_OFS(NC_MOD, cam_registered, 4734);
ORV10_OFS(NC_MOD, cam_running, 4736);
ORV10_OFS(NC_MOD, hp_request, 4740);
ORV10_OFS(NC_MOD, channel, 5076);
ORV10_STATIC_ASSERT(offsetof(NC_MOD, channel) + offsetof(NC_CHANNEL_CMD, cmd_err) == 5088,
                    "command error record of channel 0 at +5088");
ORV10_STATIC_ASSERT(offsetof(NC_MOD, idle_msg) + offsetof(NC_IDLE_MSG, arg2) == 684,
                    "start step of the network initialisation at +684");

/* Module option bits (NC_MOD +4716). */
#define NC_MODOPT_NO_SUPERVISION 0x100u
#define NC_MODOPT_AXSTATE_40     0x200u
#define NC_MODOPT_AXSTATE_41     0x1000u
#define NC_MODOPT_AXIS_1165      0x10000u
#define NC_MODOPT_AXIS_1164      0x20000u

/* ---- NC object element ------------------------------------------------------------ */
typedef struct NC_OBJ_ELE {
  void* data;                    /* +0 the object's data structure */
  struct NC_OBJ_ELE* self;       /* +4 the element's own address */
  NC_ACTION_TABLE* action_table; /* +8 */
  uint8_t mark;                  /* +12 always 0x80 */
  uint8_t busy;                  /* +13 bit 7: test flag of idle message 254 */
  uint8_t ready;                 /* +14 the object communicates with its drive (network phase 90) */
  uint8_t other_product;         /* +15 unusable: the motion library does not initialise this axis */
  uint16_t obj_type;             /* +16 */
  uint16_t index;                /* +18 channel 0 to 2 */
  uint8_t named;                 /* +20 named by a deployment entry */
  uint8_t blocked;               /* +21 */
  uint8_t cyclic;                /* +22 the object's channel takes part in PLCopen cyclic data */
  uint8_t monitor;               /* +23 the positions in the channel's monitor data are valid */
  NC_MOD* module;                /* +24 */
  struct NC_OBJ_ELE* next;       /* +28 all elements in one chain */
  void* mc_obj;                  /* +32 the motion library's record */
  void* axis_state;              /* +36 axis state record (axes) */
  NC_ERR_DISPLAY* err_display;   /* +40 */
  NC_ERR_FIFO err_fifo;          /* +44 */
  uint8_t res376[8];
  uint8_t cmd_busy;              /* +384 */
  uint8_t cmd_pending;           /* +385 bit 0 */
  uint16_t cmd_state;            /* +386 */
  uint8_t cmd_end;               /* +388 end marker */
  uint8_t cmd_mode;              /* +389 */
  uint16_t cmd_param;            /* +390 */
  uint8_t res392[4];
  uint8_t hp_busy;               /* +396 */
  uint8_t hp_pending;            /* +397 */
  uint16_t hp_state;             /* +398 */
  uint8_t hp_end;                /* +400 */
  uint8_t res401;
  uint16_t hp_subject;           /* +402 */
  uint8_t res404[4];
  uint16_t data_size;            /* +408 */
  uint16_t data2_size;           /* +410 */
  uint8_t cmd_enabled;           /* +412 */
  uint8_t enable_bits;           /* +413 bit 0 allocated, bit 1 held by the command link */
  uint8_t channel_bit;           /* +414 0x80 real axis, 0x40 virtual axis */
  uint8_t link_switch;           /* +415 */
  void* link_data;               /* +416 */
  uint8_t res420[16];
  void* depl;                    /* +436 deployment entry, 0 if none */
  uint8_t res440[4];
  void* initpar_req;             /* +444 data structure + 152 (axes) */
  void* par_record;              /* +448 data structure + 180 (axes) */
  void* par_copy;                /* +452 axis state record + 44 */
  uint16_t own_index;            /* +456 0 to 8 */
  uint16_t next_on_channel;      /* +458 */
  uint16_t init_groups;          /* +460 */
  uint8_t in_use;                /* +462 1 taken into use, 2 checked */
  uint8_t active;                /* +463 the object is in service: named by a deployment entry or taken into use */
} NC_OBJ_ELE;
ORV10_SIZE(NC_OBJ_ELE, 464);
ORV10_OFS(NC_OBJ_ELE, self, 4);
ORV10_OFS(NC_OBJ_ELE, action_table, 8);
ORV10_OFS(NC_OBJ_ELE, mark, 12);
ORV10_OFS(NC_OBJ_ELE, busy, 13);
ORV10_OFS(NC_OBJ_ELE, other_product, 15);
ORV10_OFS(NC_OBJ_ELE, obj_type, 16);
ORV10_OFS(NC_OBJ_ELE, index, 18);
ORV10_OFS(NC_OBJ_ELE, named, 20);
ORV10_OFS(NC_OBJ_ELE, blocked, 21);
ORV10_OFS(NC_OBJ_ELE, module, 24);
ORV10_OFS(NC_OBJ_ELE, next, 28);
ORV10_OFS(NC_OBJ_ELE, mc_obj, 32);
ORV10_OFS(NC_OBJ_ELE, axis_state, 36);
ORV10_OFS(NC_OBJ_ELE, err_display, 40);
ORV10_OFS(NC_OBJ_ELE, err_fifo, 44);
ORV10_OFS(NC_OBJ_ELE, cmd_busy, 384);
ORV10_OFS(NC_OBJ_ELE, cmd_pending, 385);
ORV10_OFS(NC_OBJ_ELE, cmd_state, 386);
ORV10_OFS(NC_OBJ_ELE, cmd_end, 388);
ORV10_OFS(NC_OBJ_ELE, cmd_mode, 389);
ORV10_OFS(NC_OBJ_ELE, cmd_param, 390);
ORV10_OFS(NC_OBJ_ELE, hp_busy, 396);
ORV10_OFS(NC_OBJ_ELE, hp_pending, 397);
ORV10_OFS(NC_OBJ_ELE, hp_state, 398);
ORV10_OFS(NC_OBJ_ELE, hp_end, 400);
ORV10_OFS(NC_OBJ_ELE, hp_subject, 402);
ORV10_OFS(NC_OBJ_ELE, data_size, 408);
ORV10_OFS(NC_OBJ_ELE, data2_size, 410);
ORV10_OFS(NC_OBJ_ELE, cmd_enabled, 412);
ORV10_OFS(NC_OBJ_ELE, enable_bits, 413);
ORV10_OFS(NC_OBJ_ELE, channel_bit, 414);
ORV10_OFS(NC_OBJ_ELE, link_switch, 415);
ORV10_OFS(NC_OBJ_ELE, link_data, 416);
ORV10_OFS(NC_OBJ_ELE, depl, 436);
ORV10_OFS(NC_OBJ_ELE, initpar_req, 444);
ORV10_OFS(NC_OBJ_ELE, par_record, 448);
ORV10_OFS(NC_OBJ_ELE, par_copy, 452);
ORV10_OFS(NC_OBJ_ELE, own_index, 456);
ORV10_OFS(NC_OBJ_ELE, next_on_channel, 458);
ORV10_OFS(NC_OBJ_ELE, init_groups, 460);
ORV10_OFS(NC_OBJ_ELE, in_use, 462);
ORV10_OFS(NC_OBJ_ELE, ready, 14);
ORV10_OFS(NC_OBJ_ELE, cyclic, 22);
ORV10_OFS(NC_OBJ_ELE, monitor, 23);
ORV10_OFS(NC_OBJ_ELE, active, 463);

#define NC_ENABLE_ALLOCATED 0x01u
#define NC_ENABLE_LINK_HELD 0x02u
#define NC_ENABLE_LINK      0x80u

/* ---- NC list header --------------------------------------------------------------- */
typedef struct NC_TC_SLOT {
  uint32_t cycle_us;   /* cycle time of task class k [us] */
  uint32_t res4;
} NC_TC_SLOT;

/* The command-link record (NC list +3592). */
typedef struct NC_LINK_REC {
  uint8_t started;     /* +0 1 from start-up on */
  uint8_t phase2;      /* +1 1 after the second start-up phase */
  uint16_t version;    /* +2 the NC manager's version */
  uint8_t state;       /* +4 */
  uint8_t res5;
  uint16_t error;      /* +6 10652 no NC objects, 10901 no memory for the table */
  uint16_t status;     /* +8 status of the failed memory request */
  uint16_t table[2];   /* +10 the table's address (low half, high half) */
  uint16_t mark[2];    /* +14 0xBA98, 0xFEDC once the table is ready */
  uint8_t res18[8];
} NC_LINK_REC;
ORV10_SIZE(NC_LINK_REC, 26);
ORV10_OFS(NC_LINK_REC, error, 6);
ORV10_OFS(NC_LINK_REC, table, 10);
ORV10_OFS(NC_LINK_REC, mark, 14);
ORV10_OFS(NC_LINK_REC, phase2, 1);
ORV10_OFS(NC_LINK_REC, version, 2);

/* Drive-trace upload area that all module objects share (in the block behind the
 * network-coupling records): +0 u8 upload requested, +1 u8 lock, +2 u32 trace data
 * length, +6 u16 error number, +8 u16 buffer size n, buffer 0 from +10, buffer 1 from
 * +14 + n. Each buffer is a 4-byte header and n bytes of data room; the upload reads
 * 252-byte segments, so n is at least one segment. */
#define NC_DRVTRC_SEGMENT        252u
#define NC_DRVTRC_BUFSIZE_OFS    8u
#define NC_DRVTRC_BUF0_OFS       10u
#define NC_DRVTRC_BUF1_OFS(n)    (14u + (n))
#define NC_DRVTRC_AREA_SIZE(n)   ((2u * (n) + 21u) & ~3u)

/* Drive-trace buffer control (NC list +3728). */
typedef struct NC_DRVTRC_CTRL {
  uint32_t remaining;
  uint32_t current;
  void* buf0;
  void* buf1;
} NC_DRVTRC_CTRL;
ORV10_SIZE(NC_DRVTRC_CTRL, 16);
ORV10_OFS(NC_DRVTRC_CTRL, current, 4);
ORV10_OFS(NC_DRVTRC_CTRL, buf0, 8);
ORV10_OFS(NC_DRVTRC_CTRL, buf1, 12);

/* Operating-system functions found by name at start-up. The start-up builds this record on
 * its stack and copies it whole to NC list +4540; the module look-up of the configuration
 * readers works on the same record. Its first 192 bytes are the function table with fixed
 * slots; behind them come the two further functions of the older module set (section
 * address and memory type of a module), which the table has no slot for and which land in
 * the NC list at +4732 and +4736, before +4744. Slots +4 to +36 are the network-cycle
 * task's functions of the synchronous I/O service; the one at +16 (NC list +4556) closes
 * the notification handle that the network-cycle set-up keeps at NC list +4744. A slot is
 * 0 when the function was not found. */
#define NC_ZR_FUNCT_TABLE_SIZE 192u
typedef struct NC_ZR_FUNCT {
  uint8_t use_old_mo_funct;         /* +0  1 = the older module functions are complete and used */
  uint8_t dyn_cyc_prog;             /* +1  dynamic cyclic programs available */
  uint8_t res2[2];
  void* pSiosTakeDataTypeMutex;     /* +4  "_siosTakeDataTypeMutex" */
  void* pSiosReleaseDataTypeMutex;  /* +8  "_siosReleaseDataTypeMutex" */
  void* pSiosSubscribeNotification; /* +12 "_siosSubscribeNotification" */
  void* pSiosUnsubscribeNotification; /* +16 "_siosUnsubscribeNotification" */
  void* pSiosActivateNotification;  /* +20 "_siosActivateNotification" */
  void* pSiosCheckCycleTimeOn;      /* +24 "_siosCheckCycleTimeOn" */
  void* pImgConsumerAlloc;          /* +28 "_imgConsumerAlloc" */
  void* pImgConsumerAct;            /* +32 "_imgConsumerAct" */
  void* pTcInfoGetCyclicPriority;   /* +36 "_TcInfoGetCyclicPriority" */
  uint32_t (*pSiosGetTimeStamp)(void); /* +40 "_siosGetTimeStamp" [us] */
  void* pTcGetCurrentProgramId;     /* +44 "_TcGetCurrentProgramId" */
  void* pCypGetTcNo;                /* +48 "_cypGetTcNo" */
  void (*pSiosClockGetTime)(uint32_t* t0, uint32_t* t1); /* +52 "_siosClockGetTime" */
  void* pDT_TO_DTStructure;         /* +56 "DT_TO_DTStructure" */
  void* pDTStructure_TO_DT;         /* +60 "DTStructure_TO_DT" */
  void* pCypCreateDynamicProg;      /* +64 "_cypCreateDynamicProg" */
  void* pCypCreateDynamicProgEx;    /* +68 "_cypCreateDynamicProgEx" */
  void* pCypDeleteDynamicProg;      /* +72 "_cypDeleteDynamicProg" */
  void* pUserLogEvent;              /* +76 "_UserLogEvent" */
  void* pSiosGetTimeUsec;           /* +80 "_siosGetTimeUsec" */
  void* pSiosGetTickUsec;           /* +84 "_siosGetTickUsec" */
  void* pTcNo2Name;                 /* +88 "_TcNo2Name" */
  void* pTcGetHandle;               /* +92 "_TcGetHandle" */
  void* pTcInfoGetCycleOutputReleaseDisplacement; /* +96 */
  void* pZRRegDirectGetLong;        /* +100 "_ZRRegDirectGetLong" */
  void* pZrLogGetInfo;              /* +104 "_ZrLogGetInfo" (safety logbook) */
  void* pZrLogRead;                 /* +108 "_ZrLogRead" */
  void* pZrLogWrite;                /* +112 "_ZrLogWrite" */
  void* pCopyKvmModuleByName;       /* +116 "_CopyKvmModuleByName" */
  /* the older module functions, +120 to +128 */
  uint32_t (*pSS_get_tab)(uint32_t code, uint32_t* table, uint32_t* count, uint32_t* entry_size);
  void* pKV_install;
  uint32_t (*pMO_modul_search)(const char* name, uint32_t* handle);
  /* the newer module functions, +132 to +188 */
  uint32_t (*pMoGetFirst)(uint32_t* handle);
  uint32_t (*pMoGetNext)(uint32_t handle, uint32_t* next);
  uint32_t (*pMoFindByName)(const char* name, uint32_t* handle);
  uint32_t (*pMoHandleToHobrintId)(uint32_t handle, uint32_t* id);
  uint32_t (*pMoGetNameRef)(uint32_t handle, const char** name);
  uint32_t (*pMoGetModulePtr)(uint32_t handle, uint32_t* address);
  uint32_t (*pMoGetType)(uint32_t handle, uint8_t* type);
  uint32_t (*pMoGetMemType)(uint32_t handle, uint8_t* mem_type);
  uint32_t (*pMoAttach)(uint32_t handle);
  uint32_t (*pMoDetach)(uint32_t handle);
  uint32_t (*pMoOffset)(uint32_t handle, uint32_t section, uint32_t* offset, uint32_t* length);
  uint32_t (*pMoReadS)(uint32_t handle, uint32_t section, uint32_t offset, void* dst, uint32_t length);
  uint32_t (*pMoGetVersion)(uint32_t handle, uint8_t* version);
  uint32_t (*pMoGetRevision)(uint32_t handle, uint8_t* revision);
  void* pKV_installEx;              /* +188 "_KV_installEx" */
  /* behind the table: the older set's section read and memory type */
  uint32_t (*pMO_read)(const char* name, uint32_t section, uint32_t* address, uint32_t* length); /* +192 */
  uint32_t (*pMEM_gettyp)(uint32_t address, uint8_t* mem_type); /* +196 */
} NC_ZR_FUNCT;
ORV10_SIZE(NC_ZR_FUNCT, 200);
ORV10_OFS(NC_ZR_FUNCT, pSiosTakeDataTypeMutex, 4);
ORV10_OFS(NC_ZR_FUNCT, pSiosUnsubscribeNotification, 16);
ORV10_OFS(NC_ZR_FUNCT, pTcInfoGetCyclicPriority, 36);
ORV10_OFS(NC_ZR_FUNCT, pSiosGetTimeStamp, 40);
ORV10_OFS(NC_ZR_FUNCT, pTcGetCurrentProgramId, 44);
ORV10_OFS(NC_ZR_FUNCT, pCypGetTcNo, 48);
ORV10_OFS(NC_ZR_FUNCT, pSiosClockGetTime, 52);
ORV10_OFS(NC_ZR_FUNCT, pDT_TO_DTStructure, 56);
ORV10_OFS(NC_ZR_FUNCT, pDTStructure_TO_DT, 60);
ORV10_OFS(NC_ZR_FUNCT, pCypCreateDynamicProg, 64);
ORV10_OFS(NC_ZR_FUNCT, pCypCreateDynamicProgEx, 68);
ORV10_OFS(NC_ZR_FUNCT, pCypDeleteDynamicProg, 72);
ORV10_OFS(NC_ZR_FUNCT, pUserLogEvent, 76);
ORV10_OFS(NC_ZR_FUNCT, pSiosGetTimeUsec, 80);
ORV10_OFS(NC_ZR_FUNCT, pSiosGetTickUsec, 84);
ORV10_OFS(NC_ZR_FUNCT, pTcNo2Name, 88);
ORV10_OFS(NC_ZR_FUNCT, pTcGetHandle, 92);
ORV10_OFS(NC_ZR_FUNCT, pTcInfoGetCycleOutputReleaseDisplacement, 96);
ORV10_OFS(NC_ZR_FUNCT, pZRRegDirectGetLong, 100);
ORV10_OFS(NC_ZR_FUNCT, pZrLogGetInfo, 104);
ORV10_OFS(NC_ZR_FUNCT, pZrLogRead, 108);
ORV10_OFS(NC_ZR_FUNCT, pZrLogWrite, 112);
ORV10_OFS(NC_ZR_FUNCT, pCopyKvmModuleByName, 116);
ORV10_OFS(NC_ZR_FUNCT, pSS_get_tab, 120);
ORV10_OFS(NC_ZR_FUNCT, pKV_install, 124);
ORV10_OFS(NC_ZR_FUNCT, pMO_modul_search, 128);
ORV10_OFS(NC_ZR_FUNCT, pMoGetFirst, 132);
ORV10_OFS(NC_ZR_FUNCT, pMoHandleToHobrintId, 144);
ORV10_OFS(NC_ZR_FUNCT, pMoGetRevision, 184);
ORV10_OFS(NC_ZR_FUNCT, pKV_installEx, 188);
ORV10_OFS(NC_ZR_FUNCT, pMO_read, NC_ZR_FUNCT_TABLE_SIZE);
ORV10_OFS(NC_ZR_FUNCT, pMEM_gettyp, NC_ZR_FUNCT_TABLE_SIZE + 4);

typedef struct MC_NC_LIST {
  uint16_t revision;                  /* +0 always 2 */
  uint16_t version;                   /* +2 the NC manager's version word */
  uint16_t module_count;              /* +4 */
  uint16_t element_count;             /* +6 modules x 9 + 1 */
  uint8_t max_used_channels;          /* +8 */
  uint8_t res9[3];
  NC_MOD* first_module;               /* +12 */
  NC_OBJ_ELE* first_element;          /* +16 */
  void* cycle_hook;                   /* +20 written by the motion library */
  void* cycle_hook_arg;               /* +24 */
  void* cyc_data_hook;                /* +28 */
  void* cyc_data_hook_arg;            /* +32 */
  uint32_t sys_tick;                  /* +36 system tick (10 ms) */
  uint32_t tick_us;                   /* +40 always 10000 */
  uint32_t cycle_us;                  /* +44 the manager's class (slot k = 0) */
  uint8_t task_class;                 /* +48 the manager's task class */
  uint8_t res49[3];
  NC_TC_SLOT tc[8];                   /* +52 slot k = 1..8 at +44 + 8 x k */
  uint32_t tolerance_us;              /* +116 */
  NC_CYCDATA_TASK_REC cycdata_task[8];/* +120 class k = 1..8 */
  NC_HOOK_PAIR own_cycdata_hook;      /* +504 */
  uint32_t cycle_stamp_us;            /* +512 */
  uint8_t pardatlen[NC_PARDATLEN_COUNT]; /* +516 */
  uint32_t block_size;                /* +3588 */
  NC_LINK_REC nclink;                 /* +3592 */
  uint16_t trace_hdr_short[2];        /* +3618 address as two halves */
  uint16_t cfg_data[2];               /* +3622 */
  uint16_t cfg_data2[2];              /* +3626 */
  uint16_t trace_hdr_long[2];         /* +3630 */
  uint8_t res3634[26];
  void* nclink_work;                  /* +3660 the command link's work record (link record +68) */
  uint8_t auto_init_boot_seen;        /* +3664 */
  uint8_t res3665[3];
  uint16_t startup_err;               /* +3668 */
  uint16_t startup_info;              /* +3670 */
  uint16_t startup_parid;             /* +3672 */
  uint8_t res3674[9];
  uint8_t trace_opt[2];               /* +3683 */
  uint8_t res3685[43];
  NC_DRVTRC_CTRL drvtrc;              /* +3728 */
  uint32_t tables[8];                 /* +3744 data-module tables (addresses, lengths) */
  uint8_t res3776[12];
  struct NC_ETX_ELE* etx_head;        /* +3788 chain of the message texts' text elements */
  uint32_t msg_fifo;                  /* +3792 "Orv10MsgFifo" */
  uint8_t res3796[625];
  uint8_t nclink_started;             /* +4421 */
  uint8_t cyc_task_class;             /* +4422 */
  uint8_t cycle_state;                /* +4423 */
  uint8_t prologue_next;              /* +4424 */
  uint8_t prologue_result;            /* +4425 */
  uint8_t res4426[2];
  NC_TASK_REC cyclic_task;            /* +4428 */
  NC_TASK_REC link_task;              /* +4460 */
  uint8_t netcyc_opts[4];             /* +4492 */
  uint32_t sios_tick_us;               /* +4496 tick of the synchronous I/O service [us] */
  NC_TASK_REC netcyc_task;            /* +4500 */
  uint32_t sios_start_sema;            /* +4532 "Orv10SiosStartSema" */
  uint32_t sios_outrel_sema;           /* +4536 "Orv10SiosOutRelSema" */
  NC_ZR_FUNCT zr_funct;               /* +4540 operating-system functions (table and +4732, +4736) */
  void* sios_consumer;                 /* +4740 image consumer "Orv10SiosImg" */
  uint32_t netcyc_handle;             /* +4744 */
  uint8_t sios_ready;                  /* +4748 the outputs of the network cycle are complete */
  uint8_t res4749[3];
  NC_TASK_REC idle_task;              /* +4752 */
  uint32_t cs_cmd;                    /* +4784 "Orv10CmdSema" */
  uint32_t cs_nwc;                    /* +4788 "Orv10NwcCritS" */
  uint32_t cs_nettr;                  /* +4792 "Orv10NetTrCritS" */
  uint32_t cs_glvar;                  /* +4796 "Orv10GlVarCritS" */
  uint32_t ctrl_bits;                 /* +4800 "NcManCtrl" */
  uint8_t res4804[40];
  void* plGetNodeInfo;                /* +4844 */
  NC_FIFO_HDR* idle_fifo;             /* +4848 the NC FIFO of block part 2 */
  uint8_t hprio_posted;               /* +4852 */
  uint8_t res4853[6];
  uint8_t plk_count;                  /* +4859 */
  uint32_t res4860;
  void* plk_if_records;               /* +4864 POWERLINK interface records (544 bytes) */
  uint8_t res4868;
  uint8_t hxr_count;                  /* +4869 */
  uint8_t res4870[6];
  void* hxr_if_records;               /* +4876 */
  uint8_t netinit[6];                 /* +4880 manager's network-initialisation switches */
  uint16_t netinit_attr;              /* +4886 0x40 when "NetworkInit" was given */
  int32_t depl_count;                 /* +4888 */
  void* depl;                         /* +4892 deployment entries (100 bytes each) */
  uint8_t res4896[8];
  ErrorRecord err_template;           /* +4904 */
  uint8_t hook_running;               /* +4912 */
  uint8_t mc_loaded;                  /* +4913 "orv10_mc" loaded */
  uint8_t res4914[2];
  void* node_groups;                  /* +4916 */
  uint8_t res4920[4];
  uint32_t cycle_counter;             /* +4924 */
  void* initpar;                      /* +4928 INIT flags and per-object INIT module records */
  uint8_t res4932[36];
  NC_OBJ_ELE* multi_trace_ele;        /* +4968 */
  void* net_global;                   /* +4972 */
  uint8_t file_fns_found;             /* +4976 */
  uint8_t res4977[3];
  void* file_fns[7];                  /* +4980 */
  void* ncda_wr;                      /* +5008 */
  HXR_NcCfg hxr[2];                   /* +5012, +5072 */
  uint8_t hxr_task_class[2];          /* +5132 */
  uint8_t res5134[2];
  NC_TASK_REC hxr_task;               /* +5136 */
  ErrorRecord hxr_task_err;           /* +5168 error record of the extra HXR task's installation */
  uint32_t hxr_task_stamp_us;         /* +5176 time stamp of the extra HXR task's cycle [us] */
  uint8_t res5180[12];
  struct MC_NC_LIST* self;            /* +5192 */
  SIM_NcCfg sim;                      /* +5196 */
  void* bcast;                        /* +5256 */
  uint32_t trace_retained;            /* +5260 */
  uint8_t trace_stop_mark;            /* +5264 */
  uint8_t trace_wrapped;              /* +5265 */
  uint8_t fb_trace;                   /* +5266 */
  uint8_t keep_startup_trace;         /* +5267 */
  NET_TRACE_AREA_HDR* trace_area;     /* +5268 */
  NET_TRACE_RING_SHORT* trace_short;  /* +5272 */
  NET_TRACE_RING_LONG* trace_long;    /* +5276 */
  uint32_t trace_area_len;            /* +5280 */
  uint32_t trace_entries;             /* +5284 */
  uint32_t trace_newest_us;           /* +5288 */
  void* own_module_props;             /* +5292 */
  uint16_t cam_registered;            /* +5296 parallel CAM transfers registered for the CAM-transfer task */
  uint16_t res5298;
  uint16_t cam_running[2];            /* +5300 running parallel CAM transfers: HXR, POWERLINK */
  uint16_t idle_prio;                 /* +5304 */
  uint8_t res5306[2];
  uint8_t nwc_ctrl[8];                /* +5308 network-coupling control record */
  void* nwc_groups[3];                /* +5316, +5320, +5324 */
  void* cnc_list;                     /* +5328 */
  uint8_t res5332[4];
  NC_MOD global_module;               /* +5336 module record of the trace object and globals */
  void* diag_installer;               /* +13604 the diagnostics pages' task installer */
  void* diag_sender;                  /* +13608 their message sender */
  uint8_t diag_texts;                 /* +13612 built-in English texts registered */
  uint8_t res13613[3];
  void* diag_close_fn;                /* +13616 */
  uint32_t diag_close_arg;            /* +13620 */
  void* trace2_data;                  /* +13624 */
  NC_TASK_REC diag_task;              /* +13628 */
  uint32_t diag_fifo;                 /* +13660 "Orv10TqbFifo" */
  void* multi_trace_data;             /* +13664 */
  uint8_t active_trace;               /* +13668 */
  uint8_t trace_start_variant;        /* +13669 */
  uint8_t trace_stop_request;         /* +13670 */
  uint8_t res13671;
  uint8_t safety[16];                 /* +13672 safety-logbook state */
  uint8_t safety_buf[1024];           /* +13688 */
  void* table5;                       /* +14712 */
  uint32_t table5_len;                /* +14716 */
  NC_TASK_REC cam_task;               /* +14720 */
  uint32_t cam_fifo;                  /* +14752 the CAM-transfer task's queue "Orv10CamTrfFifo", 0 none */
  uint8_t cam_wakeup;                 /* +14756 a wake-up message is outstanding */
  uint8_t res14757;
  uint8_t cam_parallel;               /* +14758 */
  uint8_t cam_option;                 /* +14759 */
  uint8_t res14760[36];
} MC_NC_LIST;
ORV10_SIZE(MC_NC_LIST, 14796);
ORV10_OFS(MC_NC_LIST, version, 2);
ORV10_OFS(MC_NC_LIST, module_count, 4);
ORV10_OFS(MC_NC_LIST, element_count, 6);
ORV10_OFS(MC_NC_LIST, max_used_channels, 8);
ORV10_OFS(MC_NC_LIST, first_module, 12);
ORV10_OFS(MC_NC_LIST, first_element, 16);
ORV10_OFS(MC_NC_LIST, cycle_hook, 20);
ORV10_OFS(MC_NC_LIST, cycle_hook_arg, 24);
ORV10_OFS(MC_NC_LIST, cyc_data_hook, 28);
ORV10_OFS(MC_NC_LIST, cyc_data_hook_arg, 32);
ORV10_OFS(MC_NC_LIST, sys_tick, 36);
ORV10_OFS(MC_NC_LIST, tick_us, 40);
ORV10_OFS(MC_NC_LIST, cycle_us, 44);
ORV10_OFS(MC_NC_LIST, task_class, 48);
ORV10_OFS(MC_NC_LIST, tc, 52);
ORV10_OFS(MC_NC_LIST, tolerance_us, 116);
ORV10_OFS(MC_NC_LIST, cycdata_task, 120);
ORV10_OFS(MC_NC_LIST, own_cycdata_hook, 504);
ORV10_OFS(MC_NC_LIST, cycle_stamp_us, 512);
ORV10_OFS(MC_NC_LIST, pardatlen, 516);
ORV10_OFS(MC_NC_LIST, block_size, 3588);
ORV10_OFS(MC_NC_LIST, nclink, 3592);
ORV10_OFS(MC_NC_LIST, trace_hdr_short, 3618);
ORV10_OFS(MC_NC_LIST, cfg_data, 3622);
ORV10_OFS(MC_NC_LIST, cfg_data2, 3626);
ORV10_OFS(MC_NC_LIST, trace_hdr_long, 3630);
ORV10_OFS(MC_NC_LIST, nclink_work, 3660);
ORV10_OFS(MC_NC_LIST, auto_init_boot_seen, 3664);
ORV10_OFS(MC_NC_LIST, startup_err, 3668);
ORV10_OFS(MC_NC_LIST, startup_info, 3670);
ORV10_OFS(MC_NC_LIST, startup_parid, 3672);
ORV10_OFS(MC_NC_LIST, trace_opt, 3683);
ORV10_OFS(MC_NC_LIST, drvtrc, 3728);
ORV10_OFS(MC_NC_LIST, tables, 3744);
ORV10_OFS(MC_NC_LIST, etx_head, 3788);
ORV10_OFS(MC_NC_LIST, msg_fifo, 3792);
ORV10_OFS(MC_NC_LIST, nclink_started, 4421);
ORV10_OFS(MC_NC_LIST, cyc_task_class, 4422);
ORV10_OFS(MC_NC_LIST, cycle_state, 4423);
ORV10_OFS(MC_NC_LIST, prologue_result, 4425);
ORV10_OFS(MC_NC_LIST, cyclic_task, 4428);
ORV10_OFS(MC_NC_LIST, link_task, 4460);
ORV10_OFS(MC_NC_LIST, netcyc_opts, 4492);
ORV10_OFS(MC_NC_LIST, netcyc_task, 4500);
ORV10_OFS(MC_NC_LIST, zr_funct, 4540);
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, zr_funct) + offsetof(NC_ZR_FUNCT, pSiosUnsubscribeNotification) == 4556,
                    "network-cycle handle closed with NC list +4556");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, zr_funct) + offsetof(NC_ZR_FUNCT, pUserLogEvent) == 4616,
                    "user-log function at NC list +4616");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, zr_funct) + offsetof(NC_ZR_FUNCT, pZrLogGetInfo) == 4644,
                    "safety logbook functions at NC list +4644");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, zr_funct) + offsetof(NC_ZR_FUNCT, pZrLogRead) == 4648,
                    "safety logbook functions at NC list +4648");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, zr_funct) + offsetof(NC_ZR_FUNCT, pZrLogWrite) == 4652,
                    "safety logbook functions at NC list +4652");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, zr_funct) + sizeof(NC_ZR_FUNCT) <= 4744,
                    "the function record ends before the network-cycle handle");
ORV10_OFS(MC_NC_LIST, netcyc_handle, 4744);
ORV10_OFS(MC_NC_LIST, idle_task, 4752);
ORV10_OFS(MC_NC_LIST, cs_cmd, 4784);
ORV10_OFS(MC_NC_LIST, cs_nwc, 4788);
ORV10_OFS(MC_NC_LIST, cs_nettr, 4792);
ORV10_OFS(MC_NC_LIST, cs_glvar, 4796);
ORV10_OFS(MC_NC_LIST, ctrl_bits, 4800);
ORV10_OFS(MC_NC_LIST, plGetNodeInfo, 4844);
ORV10_OFS(MC_NC_LIST, idle_fifo, 4848);
ORV10_OFS(MC_NC_LIST, hprio_posted, 4852);
ORV10_OFS(MC_NC_LIST, plk_count, 4859);
ORV10_OFS(MC_NC_LIST, plk_if_records, 4864);
ORV10_OFS(MC_NC_LIST, hxr_count, 4869);
ORV10_OFS(MC_NC_LIST, hxr_if_records, 4876);
ORV10_OFS(MC_NC_LIST, netinit, 4880);
ORV10_OFS(MC_NC_LIST, netinit_attr, 4886);
ORV10_OFS(MC_NC_LIST, depl_count, 4888);
ORV10_OFS(MC_NC_LIST, depl, 4892);
ORV10_OFS(MC_NC_LIST, err_template, 4904);
ORV10_OFS(MC_NC_LIST, hook_running, 4912);
ORV10_OFS(MC_NC_LIST, mc_loaded, 4913);
ORV10_OFS(MC_NC_LIST, node_groups, 4916);
ORV10_OFS(MC_NC_LIST, cycle_counter, 4924);
ORV10_OFS(MC_NC_LIST, multi_trace_ele, 4968);
ORV10_OFS(MC_NC_LIST, net_global, 4972);
ORV10_OFS(MC_NC_LIST, file_fns_found, 4976);
ORV10_OFS(MC_NC_LIST, file_fns, 4980);
ORV10_OFS(MC_NC_LIST, ncda_wr, 5008);
ORV10_OFS(MC_NC_LIST, hxr, 5012);
ORV10_OFS(MC_NC_LIST, hxr_task_class, 5132);
ORV10_OFS(MC_NC_LIST, hxr_task, 5136);
ORV10_OFS(MC_NC_LIST, hxr_task_err, 5168);
ORV10_OFS(MC_NC_LIST, hxr_task_stamp_us, 5176);
ORV10_OFS(MC_NC_LIST, self, 5192);
ORV10_OFS(MC_NC_LIST, sim, 5196);
ORV10_OFS(MC_NC_LIST, bcast, 5256);
ORV10_OFS(MC_NC_LIST, trace_retained, 5260);
ORV10_OFS(MC_NC_LIST, trace_wrapped, 5265);
ORV10_OFS(MC_NC_LIST, fb_trace, 5266);
ORV10_OFS(MC_NC_LIST, keep_startup_trace, 5267);
ORV10_OFS(MC_NC_LIST, trace_area, 5268);
ORV10_OFS(MC_NC_LIST, trace_short, 5272);
ORV10_OFS(MC_NC_LIST, trace_long, 5276);
ORV10_OFS(MC_NC_LIST, trace_area_len, 5280);
ORV10_OFS(MC_NC_LIST, trace_entries, 5284);
ORV10_OFS(MC_NC_LIST, trace_newest_us, 5288);
ORV10_OFS(MC_NC_LIST, own_module_props, 5292);
ORV10_OFS(MC_NC_LIST, idle_prio, 5304);
ORV10_OFS(MC_NC_LIST, nwc_ctrl, 5308);
ORV10_OFS(MC_NC_LIST, nwc_groups, 5316);
ORV10_OFS(MC_NC_LIST, cnc_list, 5328);
ORV10_OFS(MC_NC_LIST, global_module, 5336);
ORV10_OFS(MC_NC_LIST, diag_installer, 13604);
ORV10_OFS(MC_NC_LIST, diag_texts, 13612);
ORV10_OFS(MC_NC_LIST, diag_close_fn, 13616);
ORV10_OFS(MC_NC_LIST, diag_fifo, 13660);
ORV10_OFS(MC_NC_LIST, diag_close_arg, 13620);
ORV10_OFS(MC_NC_LIST, trace2_data, 13624);
ORV10_OFS(MC_NC_LIST, diag_task, 13628);
ORV10_OFS(MC_NC_LIST, multi_trace_data, 13664);
ORV10_OFS(MC_NC_LIST, active_trace, 13668);
ORV10_OFS(MC_NC_LIST, safety, 13672);
ORV10_OFS(MC_NC_LIST, safety_buf, 13688);
ORV10_OFS(MC_NC_LIST, table5, 14712);
ORV10_OFS(MC_NC_LIST, table5_len, 14716);
ORV10_OFS(MC_NC_LIST, cam_task, 14720);
ORV10_OFS(MC_NC_LIST, cam_fifo, 14752);
ORV10_OFS(MC_NC_LIST, cam_registered, 5296);
ORV10_OFS(MC_NC_LIST, cam_running, 5300);
ORV10_OFS(MC_NC_LIST, cam_parallel, 14758);
ORV10_OFS(MC_NC_LIST, cam_option, 14759);
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, tc) + 8 * (8 - 1) == 44 + 8 * 8, "slot of class 8");
ORV10_OFS(MC_NC_LIST, prologue_next, 4424);
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, nclink) + offsetof(NC_LINK_REC, version) == 3594,
                    "version copy at +3594");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, hxr) + sizeof(HXR_NcCfg) == 5072, "HXR_NcCfg 2 at +5072");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, hxr) + offsetof(HXR_NcCfg, cyclic_fn) == 5040,
                    "cyclic function of HXR_NcCfg 1 at +5040");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, sim) + offsetof(SIM_NcCfg, cyclic_fn) == 5224,
                    "cyclic function of SIM_NcCfg at +5224");
ORV10_STATIC_ASSERT(offsetof(MC_NC_LIST, netinit) + 6 == 4886, "+4886 behind the switches");

/* Node-group record (block part 7). */
typedef struct NC_NODE_GROUP {
  uint32_t id_base;     /* +0 1,000,000 POWERLINK, 2,000,000 HXR */
  uint8_t node_type;    /* +4 1 POWERLINK, 129 HXR */
  uint8_t if_index;     /* +5 */
  uint16_t node_count;  /* +6 */
  void* hxr_if;         /* +8 the HXR interface record (HXR groups) */
  uint8_t res12[4];
} NC_NODE_GROUP;
ORV10_SIZE(NC_NODE_GROUP, 16);
ORV10_OFS(NC_NODE_GROUP, node_type, 4);
ORV10_OFS(NC_NODE_GROUP, if_index, 5);
ORV10_OFS(NC_NODE_GROUP, node_count, 6);
ORV10_OFS(NC_NODE_GROUP, hxr_if, 8);

/* ---- object data structures ------------------------------------------------------- */
/* The application's axis structure of an ncAXIS or ncV_AXIS object (1,228 bytes). */
typedef struct ORV10AXIS_typ {
  NC_OBJ_ELE* element;        /* +0 the element (the motion library's first check) */
  uint16_t size;              /* +4 1228 */
  uint16_t res6;
  uint16_t version;           /* +8 NC manager version */
  uint8_t res10[6];
  uint16_t if_kind;           /* +16 module kind - 0x8000 (1 POWERLINK, 129 HXR) */
  uint16_t if_index;          /* +18 */
  uint16_t node;              /* +20 */
  uint16_t obj_type;          /* +22 1 or 4 */
  uint16_t index;             /* +24 0 to 2 */
  uint16_t res26;
  char name[48];              /* +28 name of the NC object */
  uint8_t res76[16];
  uint8_t sim_initialised;    /* +92 */
  uint8_t res93;
  uint8_t sim_on;             /* +94 */
  uint8_t sim_mode;           /* +95 */
  uint8_t res96[52];
  uint8_t all_groups_init;    /* +148 */
  uint8_t res149[3];
  uint8_t initpar_req[20];    /* +152 init-parameter request record */
  uint8_t net_init;           /* +172 network.init */
  uint8_t net_init_started;   /* +173 */
  uint8_t net_up;             /* +174 */
  uint8_t restart;            /* +175 */
  uint16_t netinit_bits;      /* +176 the module's network-initialisation switch bits */
  uint16_t res178;
  void* par_pointer;          /* +180 parameter record: the address handed over next */
  uint8_t par_record[32];     /* +184 rest of the 44-byte parameter record */
  uint16_t par_id;            /* +216 ParID of a ParID request */
  uint16_t res218;
  uint16_t par_type;          /* +220 data type of a ParID information request */
  uint16_t par_type2;         /* +222 */
  uint8_t res224[152];
  float limits[6];            /* +376 movement limits of the real axis */
  uint8_t res400[41];
  uint8_t vaxis_mark;         /* +441 1 (virtual axes) */
  uint8_t vaxis_controller;   /* +442 */
  uint8_t axis_mark;          /* +443 1 (axes) */
  uint8_t res444[204];
  int16_t move_kind;          /* +648 movement active word */
  uint16_t move_subject;      /* +650 */
  uint8_t res652[8];
  uint8_t limit_group[4][4];  /* +660 four limit groups */
  uint8_t res676[72];
  uint16_t move_status;       /* +748 */
  uint8_t res750[2];
  uint16_t override_v;        /* +752 10000 */
  uint16_t override_a;        /* +754 10000 */
  uint8_t res756[4];
  float vlimits[6];           /* +760 movement limits of the virtual axis */
  uint8_t res784[220];
  uint16_t word1004;          /* +1004 34 (axes) */
  uint8_t res1006[18];
  float real1024;             /* +1024 25.0 (axes) */
  float real1028;             /* +1028 50.0 (axes) */
  uint8_t res1032[4];
  float real1036;             /* +1036 2000.0 (axes) */
  uint8_t res1040[64];
  int32_t position;           /* +1104 actual position [drive units] */
  float speed;                /* +1108 actual speed */
  uint8_t res1112[4];
  NC_ERR_DISPLAY err;         /* +1116 error display record (its ready word at +1128) */
  uint8_t opt1164;            /* +1164 module option 0x20000 */
  uint8_t opt1165;            /* +1165 module option 0x10000 */
  uint8_t res1166[10];
  uint8_t plcopen_mode;       /* +1176 */
  uint8_t res1177[39];
  NC_OBJ_ELE* element2;       /* +1216 the element again */
  NC_OBJ_ELE* element3;       /* +1220 second element reference */
  uint16_t plc_state;         /* +1224 PLCopen state code */
  uint16_t res1226;
} ORV10AXIS_typ;
ORV10_SIZE(ORV10AXIS_typ, NC_AXIS_SIZE);
ORV10_OFS(ORV10AXIS_typ, size, 4);
ORV10_OFS(ORV10AXIS_typ, version, 8);
ORV10_OFS(ORV10AXIS_typ, if_kind, 16);
ORV10_OFS(ORV10AXIS_typ, if_index, 18);
ORV10_OFS(ORV10AXIS_typ, node, 20);
ORV10_OFS(ORV10AXIS_typ, obj_type, 22);
ORV10_OFS(ORV10AXIS_typ, index, 24);
ORV10_OFS(ORV10AXIS_typ, name, 28);
ORV10_OFS(ORV10AXIS_typ, sim_initialised, 92);
ORV10_OFS(ORV10AXIS_typ, sim_on, 94);
ORV10_OFS(ORV10AXIS_typ, sim_mode, 95);
ORV10_OFS(ORV10AXIS_typ, all_groups_init, 148);
ORV10_OFS(ORV10AXIS_typ, initpar_req, 152);
ORV10_OFS(ORV10AXIS_typ, net_init, 172);
ORV10_OFS(ORV10AXIS_typ, restart, 175);
ORV10_OFS(ORV10AXIS_typ, netinit_bits, 176);
ORV10_OFS(ORV10AXIS_typ, par_pointer, 180);
ORV10_OFS(ORV10AXIS_typ, par_id, 216);
ORV10_OFS(ORV10AXIS_typ, par_type, 220);
ORV10_OFS(ORV10AXIS_typ, par_type2, 222);
ORV10_OFS(ORV10AXIS_typ, limits, 376);
ORV10_OFS(ORV10AXIS_typ, vaxis_mark, 441);
ORV10_OFS(ORV10AXIS_typ, vaxis_controller, 442);
ORV10_OFS(ORV10AXIS_typ, axis_mark, 443);
ORV10_OFS(ORV10AXIS_typ, move_kind, 648);
ORV10_OFS(ORV10AXIS_typ, move_subject, 650);
ORV10_OFS(ORV10AXIS_typ, limit_group, 660);
ORV10_OFS(ORV10AXIS_typ, move_status, 748);
ORV10_OFS(ORV10AXIS_typ, override_v, 752);
ORV10_OFS(ORV10AXIS_typ, override_a, 754);
ORV10_OFS(ORV10AXIS_typ, vlimits, 760);
ORV10_OFS(ORV10AXIS_typ, word1004, 1004);
ORV10_OFS(ORV10AXIS_typ, real1024, 1024);
ORV10_OFS(ORV10AXIS_typ, real1028, 1028);
ORV10_OFS(ORV10AXIS_typ, real1036, 1036);
ORV10_OFS(ORV10AXIS_typ, position, 1104);
ORV10_OFS(ORV10AXIS_typ, speed, 1108);
ORV10_OFS(ORV10AXIS_typ, err, 1116);
ORV10_STATIC_ASSERT(offsetof(ORV10AXIS_typ, err) + offsetof(NC_ERR_DISPLAY, ready) == 1128,
                    "axis +1128 is the display record's ready word");
ORV10_OFS(ORV10AXIS_typ, opt1164, 1164);
ORV10_OFS(ORV10AXIS_typ, opt1165, 1165);
ORV10_OFS(ORV10AXIS_typ, plcopen_mode, 1176);
ORV10_OFS(ORV10AXIS_typ, element2, 1216);
ORV10_OFS(ORV10AXIS_typ, element3, 1220);
ORV10_OFS(ORV10AXIS_typ, plc_state, 1224);

/* The axis state record behind each axis structure (228 bytes). */
typedef struct NC_AXIS_STATE {
  uint32_t plc_period;        /* +0 PLCopen period */
  uint32_t plc_factor;        /* +4 PLCopen factor */
  uint8_t res8[12];
  void* plc_state_word;       /* +20 the motion library's PLCopen state word */
  uint8_t res24[10];
  uint8_t homing_phase;       /* +34 */
  uint8_t b35;                /* +35 1 for axes */
  uint8_t res36[4];
  uint8_t no_drive_msg;       /* +40 module option 0x200 */
  uint8_t opt41;              /* +41 bit 0: module option 0x1000 */
  uint8_t res42[2];
  uint8_t par_copy[44];       /* +44 command copy of the parameter record */
  uint8_t res88[48];
  int32_t ident_state;        /* +136 last identification state, -1 */
  uint8_t res140[88];
} NC_AXIS_STATE;
ORV10_SIZE(NC_AXIS_STATE, NC_AXIS_STATE_SIZE);
ORV10_OFS(NC_AXIS_STATE, plc_factor, 4);
ORV10_OFS(NC_AXIS_STATE, plc_state_word, 20);
ORV10_OFS(NC_AXIS_STATE, homing_phase, 34);
ORV10_OFS(NC_AXIS_STATE, b35, 35);
ORV10_OFS(NC_AXIS_STATE, no_drive_msg, 40);
ORV10_OFS(NC_AXIS_STATE, opt41, 41);
ORV10_OFS(NC_AXIS_STATE, par_copy, 44);
ORV10_OFS(NC_AXIS_STATE, ident_state, 136);

/* Data record of a module object (424-byte area; size word 336). */
typedef struct NC_MODOBJ_DATA {
  NC_OBJ_ELE* element;        /* +0 */
  uint16_t size;              /* +4 336 */
  uint16_t res6;
  uint16_t version;           /* +8 */
  uint8_t res10[6];
  uint16_t if_kind;           /* +16 */
  uint16_t if_index;          /* +18 */
  uint16_t node;              /* +20 */
  uint16_t obj_type;          /* +22 */
  uint16_t index;             /* +24 */
  uint16_t res26;
  char name[48];              /* +28 */
  uint8_t res76[28];
  void* drvtrc_area;          /* +104 the shared drive-trace upload area */
  uint8_t res108[132];
  NC_ERR_DISPLAY err;         /* +240 (its ready word at +252) */
  uint8_t res288[72];
  NC_DRVTRC_CTRL* drvtrc_ctrl;/* +360 NC list +3728 */
  NC_OBJ_ELE* element2;       /* +364 */
  NC_OBJ_ELE* element3;       /* +368 */
  uint8_t res372[52];
} NC_MODOBJ_DATA;
ORV10_SIZE(NC_MODOBJ_DATA, NC_MODOBJ_AREA_SIZE);
ORV10_OFS(NC_MODOBJ_DATA, if_kind, 16);
ORV10_OFS(NC_MODOBJ_DATA, index, 24);
ORV10_OFS(NC_MODOBJ_DATA, drvtrc_area, 104);
ORV10_OFS(NC_MODOBJ_DATA, err, 240);
ORV10_OFS(NC_MODOBJ_DATA, drvtrc_ctrl, 360);
ORV10_STATIC_ASSERT(offsetof(NC_MODOBJ_DATA, err) + offsetof(NC_ERR_DISPLAY, ready) == 252,
                    "module object +252");
ORV10_OFS(NC_MODOBJ_DATA, element2, 364);
ORV10_OFS(NC_MODOBJ_DATA, element3, 368);

/* The multi-axis trace object's record (the first 1,100 bytes of its 2,436-byte area). */
typedef struct NC_MULTI_TRACE {
  NC_OBJ_ELE* element;        /* +0 */
  uint16_t size;              /* +4 1100 */
  uint16_t res6;
  uint16_t version;           /* +8 */
  uint8_t res10[994];
  NC_ERR_DISPLAY err;         /* +1004 */
  uint8_t res1052[48];
} NC_MULTI_TRACE;
ORV10_SIZE(NC_MULTI_TRACE, NC_MULTI_TRACE_SIZE);
ORV10_OFS(NC_MULTI_TRACE, version, 8);
ORV10_OFS(NC_MULTI_TRACE, err, 1004);

/* The network globals' record ncNET_GLOBAL (232 bytes). Its error display record lies
 * at +40 (a place of the NC manager's choosing, read through the element's +40). */
typedef struct ncNET_GLOBAL {
  NC_OBJ_ELE* element;        /* +0 */
  uint16_t size;              /* +4 232 */
  uint16_t res6;
  uint16_t version;           /* +8 */
  uint8_t res10[30];
  NC_ERR_DISPLAY err;         /* +40 */
  uint8_t res88[4];
  uint8_t init_running;       /* +92 network initialisation running */
  uint8_t init_requested;     /* +93 */
  uint8_t res94[138];
} ncNET_GLOBAL;
ORV10_SIZE(ncNET_GLOBAL, NC_NET_GLOBAL_SIZE);
ORV10_OFS(ncNET_GLOBAL, version, 8);
ORV10_OFS(ncNET_GLOBAL, err, 40);
ORV10_OFS(ncNET_GLOBAL, init_running, 92);
ORV10_OFS(ncNET_GLOBAL, init_requested, 93);

/* The cyclic-data descriptor of a CAN interface (ncalloc 0x8000, 1 + 256 x i, 255, 1):
 * an NC object of its own (its element first, as every object's data), the header of a
 * request, then the table of eight 8-byte entries. An entry is in use when its first
 * word or the 16-bit word behind it is non-zero; that 16-bit word becomes non-zero once
 * the NC manager has served the entry (320/368 on the descriptor's object, with the
 * entry's index and the address of the caller's 16-byte result record in the header). */
#define NC_CAN_CYC_DESC_ENTRIES 8u
typedef struct NC_CAN_CYC_ENTRY {
  uint32_t word;              /* +0 */
  uint16_t served;            /* +4 */
  uint16_t res6;
} NC_CAN_CYC_ENTRY;
typedef struct NC_CAN_CYC_DESC {
  NC_OBJ_ELE* element;        /* +0 */
  uint8_t entry_index;        /* +4 the entry of the next request */
  uint8_t res5[3];
  void* result;               /* +8 its 16-byte result record */
  uint8_t res12[4];
  NC_CAN_CYC_ENTRY entry[NC_CAN_CYC_DESC_ENTRIES]; /* +16 */
} NC_CAN_CYC_DESC;
ORV10_SIZE(NC_CAN_CYC_ENTRY, 8);
ORV10_SIZE(NC_CAN_CYC_DESC, 80);
ORV10_OFS(NC_CAN_CYC_DESC, entry_index, 4);
ORV10_OFS(NC_CAN_CYC_DESC, result, 8);
ORV10_OFS(NC_CAN_CYC_DESC, entry, 16);

/* ---- the motion library's view: names for reserved places --------------------------
 * Fields that the motion library (Orv10_MC) reads or writes and that the records above
 * keep inside their reserved areas, named here by their offsets in one block. The NC
 * manager fills them where it knows them; a field it does not fill stays 0. */
/* Axis structure (ORV10AXIS_typ). */
#define NC_AX_LIMITS           376u  /* 6 floats: speed +/-, accel +, decel +, accel -, decel - */
#define NC_AX_JOLT_TIME        400u  /* float, ParID 125 */
#define NC_AX_SW_END_POS       408u  /* int32, ParID 126 */
#define NC_AX_SW_END_NEG       412u  /* int32, ParID 127 */
#define NC_AX_LAG_ERROR        424u  /* float, ParID 98 */
#define NC_AX_CONTROLLER_ON    442u  /* u8, drive status bit 8 */
#define NC_AX_DRIVE_CMD        648u  /* u16 pair MovementMode and its companion word */
#define NC_AX_HOMING_OK        692u  /* u8 */
#define NC_AX_HOMING_POSITION  704u  /* int32, drive units */
#define NC_AX_HOMING_PROCEDURE 720u  /* u8 */
#define NC_AX_HOMING_FLAGS     721u  /* 5 x u8, 1 = option on; sent as bits 0 to 4 */
#define NC_AX_HOMING_PULSE     696u  /* float, "Homing: Reference pulse distance" (151), read before HomingOK */
#define NC_AX_HOMING_OFFSET    700u  /* int32 HomingOffset, "Homing: Offset" (172), read after 151 */
#define NC_AX_SIMULATION_ON    94u   /* u8 SimulationON; the byte after it non-zero: simulated too */
/* The data-block request of a transfer 162/265: done and error bytes, block ParID, index
 * ParIDs with their values, the destination's length and address. */
#define NC_AX_DB_DONE          224u  /* u8 */
#define NC_AX_DB_ERROR         225u  /* u8 */
#define NC_AX_DB_PARID         306u  /* u16 */
#define NC_AX_DB_IDX1_PAR      308u  /* u16 */
#define NC_AX_DB_IDX1          310u  /* u16 */
#define NC_AX_DB_IDX2_PAR      312u  /* u16 */
#define NC_AX_DB_IDX2          314u  /* u16 */
#define NC_AX_DB_BUF_LEN       316u  /* u32 */
#define NC_AX_DB_BUF_ADR       320u  /* address */
#define NC_AX_BASIS_MOVES      760u  /* 6 floats in the order of NC_AX_LIMITS (ParIDs 161..166) */
#define NC_AX_OVERRIDE_V       752u  /* u16, 10000 = 1.0 */
#define NC_AX_NET_UP           174u  /* u8 */
#define NC_AX_SPEED            1108u /* float, actual speed [drive units/s] */
#define NC_AX_SETUP_BITS       804u  /* u8 status bits of the running setup (0x24: ready) */
#define NC_AX_SETUP_KIND       806u  /* u16 running setup kind (105 controller, 141..144 motor) */
#define NC_AX_HARDWARE_CODE    78u   /* u8 HardwareCode: byte 2 of the hardware information at +76 */
#define NC_AX_GLOBAL_INIT      148u  /* u8 all basic parameter groups initialised */
#define NC_AX_NET_INIT         172u  /* u8 network initialised (1 only in network phase 90) */
#define NC_AX_NET_PHASE        173u  /* u8 */
#define NC_AX_RESTART          175u  /* u8 the drive restarted; cleared by 0x8193/257 */
#define NC_AX_TEST_MODE        1176u /* u16 the command link's status word: 1 = exclusive test mode on */
#define NC_AX_ENC_SOURCE       1184u /* 2 x u8 the axis's position comes from another encoder; the
                                        second: an encoder of the controller (HXR), its value the
                                        position itself */
#define NC_AX_SVC_PARID        216u  /* u16 ParID of a one-parameter service */
#define NC_AX_SVC_ANSWER       220u  /* u16 0 pending, the ParID done, 0xFFFF failed */
#define NC_AX_DRIVE_READY      441u  /* u8 drive status bit 19 */
#define NC_AX_OVERRIDE_A       754u  /* u16, 10000 = 1.0 */
#define NC_AX_ERR_COUNTS       1116u /* 3 x u8 pending errors: drive, NC manager, library */
#define NC_AX_MOVE_FINISHED    748u  /* u8 movement finished (drive status bit 10, bit 22 virtual) */
#define NC_AX_MONITOR_SPEED    NC_AX_SPEED /* float, monitored speed: the actual speed the drive sends in its cyclic frame, copied every cycle */
#define NC_AX_STOP_INDEX       656u  /* u8 stop-configuration index, 0 to 3 */
#define NC_AX_STOP_CONFIGS     660u  /* 4 x 4 bytes: the stop configurations; byte 1 the controller byte */
#define NC_AX_CMD_ERR_WORD     1160u /* u16 command word of the error handling (1/281, ParID 1501) */
#define NC_AX_CMD_ERR_DONE     1162u /* u8 1/281 done */
#define NC_AX_CMD_ERR_FAILED   1163u /* u8 1/281 failed */
#define NC_AX_HW_TYPE          79u   /* u8 the hardware-type byte: byte 3 of the hardware information at +76 (1 or 129: a network drive with a torque function and limiter) */
#define NC_AX_SIMULATION_MODE  95u   /* u8 the byte after SimulationON (2: a simulated network drive of type 129) */
#define NC_AX_COUNT_DIRECTION  360u  /* u8 CountDirection, ParID 672 (255: the axis counts the other way) */
#define NC_AX_UNITS_PER_REV    364u  /* u32 UnitsPerLoadRev, ParID 673 */
#define NC_AX_MOTOR_REVS       368u  /* u32 MotorRevsPerLoadRev, ParID 674 */
#define NC_AX_SPEED_GAIN       468u  /* float, ParID 253 "CTRL Speed controller: Proportional amplification" */
/* Axis state record (the element's +36): its PLCopen configuration and command status. */
#define NC_AXST_PLC_PERIOD     0u    /* u32 */
#define NC_AXST_PLC_FACTOR     4u    /* u32 units factor */
#define NC_AXST_STOP_REQUEST   38u   /* u8 the stop mode: 2 = own deceleration, odd = quick stop, 0 = stop configuration */
#define NC_AXST_STOP_DECEL     12u   /* float, drive units */
#define NC_AXST_CMD_ERROR      16u   /* u8 */
#define NC_AXST_CMD_DONE       17u   /* u8 */
#define NC_AXST_STATE_WORD     20u   /* address of the library's PLCopen state word */
#define NC_AXST_STOP_BUSY      37u   /* u8 set by the NC manager from an accepted stop to its end */
#define NC_AXST_STOP_LOCK      42u   /* u8 the library's stop-configuration lock */
/* NC module record: the channel's library byte (NC_CYC_DATA_REC.plcopen_reserved) and
 * frame descriptor (NC_MOD +24 + 52 x channel), the node's cycle time and multiplier,
 * the PLCopen cyclic-data byte and the send-channel release bytes are named fields of
 * NC_MOD and NC_CYC_DATA_REC; so are the element's ready, active, cyclic and monitor
 * bytes in NC_OBJ_ELE. */

/* Entries the NC manager hands out through the allocation service. */
typedef unsigned short (*NC_ENTER_ERROR_RECORD_FN)(MC_NC_LIST* list, void* axis,
                                                   const ErrorRecord* rec);
typedef void (*NC_NET_TRACE_INFO_MC_FB_FN)(MC_NC_LIST* list, void* axis, unsigned short kind,
                                           unsigned short event, unsigned short v1,
                                           unsigned short v2, unsigned short v3);
/* The motion library's: the services without axis, the message texts, an object's
 * action entry (NC_MOD +20). */
typedef unsigned short (*NC_PAR_STRUCT_FN)(MC_NC_LIST* list, void* record, uint32_t value,
                                           unsigned short subject, unsigned short action,
                                           unsigned short fb_id);
typedef unsigned short (*NC_MSG_TEXT_EXPORT_FN)(MC_NC_LIST* list, void* request, unsigned short mode);
typedef unsigned short (*NC_ACTION_FN)(NC_OBJ_ELE* ele, unsigned short subject,
                                       unsigned short action, unsigned short fb_id);

#ifdef __cplusplus
}
#endif
#endif /* ORV10_NC_LIST_H */
