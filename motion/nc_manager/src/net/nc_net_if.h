/* The POWERLINK interfaces of the NC manager in the basis initialisation: each
 * interface's bus number, identifier, parameters and readiness, who handles its network
 * cycle, the properties of each drive node (time-outs from its cycle and multiplexing),
 * and the interface's broadcast channel for network coupling with its copy records.
 *
 * Where the fields lie. Each interface has a 244-byte network-coupling record in the NC
 * list (group 1 at NC list +5316 for the POWERLINK interfaces); its layout is the NC
 * manager's own, apart from the two task-class halves whose class byte, time offset and
 * time stamp the cyclic task stamps (cyc/nc_nwc.h). The interface information record
 * lies inside the same coupling record. A drive module keeps its interface's
 * information, its coupling record and its multiplexing in NC_NET_MOD (module record
 * +8176, nc_mod_areas.c); the NC list keeps the interfaces' sequence counter, the
 * basis initialisation's error record and the notes of this part in NC_NET_LIST (NC list
 * +4320, before the boot's fields). */
#ifndef NC_NET_IF_H
#define NC_NET_IF_H
#include "orv10/nc_list.h"
#include "net/nc_net.h"
#include "net/nc_nwc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_DEV_TO_BUS       32208u
#define NC_ERR_IF_WRONG_IDENT   32210u
#define NC_ERR_IF_MISSING       32211u
#define NC_ERR_IF_FATAL         32212u
#define NC_ERR_IF_TIMEOUT       32213u
#define NC_ERR_IF_PARAMETERS    32216u
#define NC_ERR_IF_MUXPRESCALE   32219u
#define NC_ERR_STATIONFLAG      32222u
#define NC_ERR_PROTOCOL_VERSION 32224u
#define NC_ERR_BCAST_MEMORY     32245u
#define NC_ERR_BCAST_DIRECTION  32246u
#define NC_ERR_TC_INFO          32247u
#define NC_ERR_NETCYC_CLASS     32253u
#define NC_ERR_BCAST_NONE       32274u
#define NC_ERR_EXT_TC1_ONLY     32284u
#define NC_ERR_BCAST_CYCLES     32285u
#define NC_ERR_NWC_CYCLES       32286u
#define NC_ERR_EXT_OUTTIME      32287u
#define NC_ERR_EXT_TOLERANCE    32288u
#define NC_ERR_IF_CYCDATA_CLASS 32497u
#define NC_WARN_NO_NODE         64009u
#define NC_WARN_NETCYC_MUX      64015u
#define NC_EV_IF_PROTOCOL       65479u
#define NC_EV_IF_INFO6          65478u
#define NC_EV_IF_CYCLE          65480u
#define NC_EV_IF_MUXPRESCALE    65467u
#define NC_EV_IF_EXT_COUPLING   65447u
#define NC_IF_READY_TICKS       1000u  /* plState time-out [system ticks] */
#define NC_NWC_COPY_REC_SIZE    20u
#define NC_ERR_NWC_NO_ROOM      32277u
#define NC_PLK_MN_NODE          240u   /* the managing node: its own frame carries the broadcast data */
#define NC_NWC_CTRL_CLASSES     2u     /* nwc_ctrl[2], NC list +5310: classes whose outputs leave at varying times */
#define NC_BCAST_NAME           "ORV10_MC_BROADCAST"
#define NC_NETCYC_TASK          "Orv10NetCycSIOS"

/* Interface information of a POWERLINK interface. */
typedef struct PLK_IF_INFO {
  uint8_t valid;              /* +0 1 once initialised */
  uint8_t bus;                /* +1 */
  uint8_t if_index;           /* +2 */
  uint8_t out_class;          /* +3 output-cycle task class, 0 none */
  uint32_t cycle_us;          /* +4 POWERLINK cycle */
  uint32_t if_par2;           /* +8 bytes 8 to 11 of the interface parameters, kept */
  uint32_t mux_prescale;      /* +12 1 without multiplexing */
  uint32_t protocol;          /* +16 1 for the oldest */
  uint32_t netcyc_us;         /* +20 cycle of the network-cycle function, 0 while unused */
} PLK_IF_INFO;
ORV10_SIZE(PLK_IF_INFO, 24);

/* One task class's half of a coupling record. */
typedef struct NC_NWC_HALF {
  uint8_t task_class;         /* +0 the class that stamps this half (0: none) */
  uint8_t kind;               /* +1 entry kind 64, 65 or 66 */
  uint16_t entry_size;        /* +2 8 or 12 */
  uint32_t cycle_us;          /* +4 the class's cycle */
  uint32_t* time_source;      /* +8 the time stamp the class's entries are stamped from */
  ErrorRecord brc_err;        /* +12 error of the broadcast data point in this class */
  ErrorRecord nwc_err;        /* +20 error of network coupling in this class */
  uint32_t min_out_us;        /* +28 the class's minOutTime and maxOutTime (GET_TC_INFO) */
  uint32_t max_out_us;        /* +32 */
  uint16_t tc_status;         /* +36 status of the task-class query */
  uint16_t copies;            /* +38 copy records of this class's list (cyc/nc_nwc.h) */
  uint8_t res40[4];
  uint32_t time_offset;       /* +44 (cyc/nc_nwc.h) */
  uint32_t time_stamp;        /* +48 (cyc/nc_nwc.h) */
} NC_NWC_HALF;
ORV10_SIZE(NC_NWC_HALF, 52);

/* The network-coupling record of an interface (244 bytes). */
typedef struct NC_NWC_REC {
  uint32_t cycle_us;          /* +0 the POWERLINK cycle */
  uint8_t sequence;           /* +4 sequence number among the initialised interfaces */
  uint8_t ext;                /* +5 extended coupling data */
  uint8_t nc_class;           /* +6 task class of the NC manager */
  uint8_t hxr2_class;         /* +7 task class of HXR record 2 */
  uint32_t nc_cycle_us;       /* +8 */
  uint16_t bc_offset;         /* +12 the broadcast data point in the frame [bytes] */
  uint16_t bc_length;         /* +14 [bytes] */
  uint8_t* bc_buffer;         /* +16 */
  uint16_t entries;           /* +20 entries of the broadcast area */
  uint16_t used;              /* +22 entries taken, from the area's top */
  NC_NWC_COPY* copy_recs;     /* +24 one per entry; the halves' lists (cyc/nc_nwc.h) */
  uint16_t copies;            /* +28 copy records counted in, both lists (under Orv10NwcCritS) */
  uint8_t configured;         /* +30 the broadcast channel is set up */
  uint8_t if_kind;            /* +31 0 POWERLINK, 1 HXR, 2 simulated nodes */
  uint8_t bus;                /* +32 */
  uint8_t if_index;           /* +33 */
  uint8_t res34[10];
  NC_NWC_HALF half0;          /* +44 the NC manager's class */
  PLK_IF_INFO info;           /* +96 the interface information (POWERLINK interfaces) */
  uint8_t res120[28];
  NC_NWC_HALF half1;          /* +148 HXR record 2's class */
  uint8_t res200[44];
} NC_NWC_REC;
ORV10_SIZE(NC_NWC_REC, NC_NWC_REC_SIZE);
ORV10_STATIC_ASSERT(offsetof(NC_NWC_REC, half0) + offsetof(NC_NWC_HALF, time_offset) == NC_NWC_OFFSET_1 &&
                        offsetof(NC_NWC_REC, half0) + offsetof(NC_NWC_HALF, time_stamp) == NC_NWC_STAMP_1 &&
                        offsetof(NC_NWC_REC, half0) == NC_NWC_CLASS_1,
                    "first half where the cyclic task stamps it");
ORV10_STATIC_ASSERT(offsetof(NC_NWC_REC, half1) + offsetof(NC_NWC_HALF, time_offset) == NC_NWC_OFFSET_2 &&
                        offsetof(NC_NWC_REC, half1) + offsetof(NC_NWC_HALF, time_stamp) == NC_NWC_STAMP_2 &&
                        offsetof(NC_NWC_REC, half1) == NC_NWC_CLASS_2,
                    "second half where the cyclic task stamps it");
ORV10_SIZE(NC_NWC_COPY, NC_NWC_COPY_REC_SIZE);
ORV10_STATIC_ASSERT(offsetof(NC_NWC_REC, entries) == NC_NWC_ENTRIES &&
                        offsetof(NC_NWC_REC, copy_recs) == NC_NWC_COPY_RECS &&
                        offsetof(NC_NWC_REC, half0) + offsetof(NC_NWC_HALF, copies) == NC_NWC_COPIES_1 &&
                        offsetof(NC_NWC_REC, half1) + offsetof(NC_NWC_HALF, copies) == NC_NWC_COPIES_2,
                    "copy lists where the copy function reads them");
static inline NC_NWC_HALF* nc_nwc_half(NC_NWC_REC* rec, unsigned h) { return h ? &rec->half1 : &rec->half0; }

/* A drive module's fields of this part. */
typedef struct NC_NET_MOD {
  PLK_IF_INFO info;           /* +0 its interface's information */
  NC_NWC_REC* nwc;            /* +24 its interface's coupling record */
  uint32_t acyc_timeout;      /* +28 acyclic time-out from the interface's cycle [ticks] */
  uint8_t mux_unavailable;    /* +32 the library offers no multiplexing */
  uint8_t multiplexed;        /* +33 station flag 0x20 */
  uint8_t res34[2];
} NC_NET_MOD;
ORV10_SIZE(NC_NET_MOD, 36);
#define NC_NET_MOD_OFS 8176u  /* behind the boot's fields (nc_mod_areas.c) */


static inline NC_NET_MOD* nc_net_mod(NC_MOD* mod) { return (NC_NET_MOD*)(void*)((uint8_t*)mod + NC_NET_MOD_OFS); }
/* The coupling record of group `group` (0 POWERLINK, 1 HXR, 2 simulated nodes of the
 * POWERLINK interfaces), number `index`; NULL beyond the group. */
NC_NWC_REC* nc_nwc_rec(MC_NC_LIST* list, unsigned group, unsigned index);

/* Initialises POWERLINK interface `if_index` (steps of the basis initialisation's first
 * run): 0, or 1 with the error in the NC list's basis-initialisation record (NC_NET_LIST
 * bi_err) after its logger entries. Waits for the interface: call only from the idle task. */
unsigned nc_net_if_init(MC_NC_LIST* list, unsigned if_index);
/* Who handles the interface's network cycle; stores it in `info` and tells the drive
 * modules of the interface. 0, or 1 with 32253 or 32506 in the basis-initialisation record. */
unsigned nc_net_if_init_nc_net_cyc(MC_NC_LIST* list, PLK_IF_INFO* info, const char* if_name);
/* The properties of a drive node in its network initialisation: the data-block trace,
 * the station's multiplexing and the time-outs that follow from its cycle. 0, or 1 with
 * 32222 in the record. */
unsigned nc_net_properties_NcMod(NC_MOD* mod, ErrorRecord* err);
/* The broadcast channel of interface `if_index` and its copy records; its errors stay in
 * the coupling record (both halves), none fails the interface. */
void nc_plk_if_init_MN_PRes(MC_NC_LIST* list, unsigned if_index, uint32_t if_ident);
/* The coupling record of a module's interface: its POWERLINK interface's (group 1), its
 * HXR interface's (group 2) or, for a simulated node, group 3's; NULL when none. */
NC_NWC_REC* nc_nwc_of_module(NC_MOD* mod);
/* Takes the next entry of the broadcast area from its top: 0 with the entry's index, or
 * 32277 when none is left. The entry is given back with nc_nwc_give_back_slot. */
unsigned nc_nwc_take_slot(NC_NWC_REC* rec, unsigned* slot);
void nc_nwc_give_back_slot(NC_NWC_REC* rec, unsigned slot);
/* The entry's byte offset in the frame and its place in the area's buffer. */
unsigned nc_nwc_slot_offset(const NC_NWC_REC* rec, const NC_NWC_HALF* half, unsigned slot);
uint8_t* nc_nwc_slot_buffer(NC_NWC_REC* rec, const NC_NWC_HALF* half, unsigned slot);
/* The output data point of an entry in the managing node's frame,
 * "%QBPL<bus>.240.<offset>:SINT[<length>]", copied in task class `task_class`: 0, or 1
 * with 32215 (information the library's status) after its logger entries. */
unsigned nc_nwc_output_point(NC_MOD* mod, NC_NWC_REC* rec, const NC_NWC_HALF* half, unsigned slot,
                             unsigned task_class, ErrorRecord* err);
/* Counts a copy record into the list of the area's half `half` (under "Orv10NwcCritS"):
 * 8 bytes from src to dst, 4 more from src2 (NULL: none) to dst + 8, only when *counter
 * (NULL: none) moved. 0, or 32277 when the area has no room. */
unsigned nc_nwc_count_in(MC_NC_LIST* list, NC_NWC_REC* rec, NC_NWC_HALF* half, const void* src, void* dst,
                         const void* src2, const uint32_t* counter);

/* The network coupling of an HXR or simulated interface: its broadcast data are the
 * interface's memory. */
void nc_virt_if_init_MN_PRes(MC_NC_LIST* list, uint8_t task_class, uint32_t cycle_us, uint32_t* time_stamp,
                             HxrIfCfg* entry, void* coupling_record);
/* The network initialisation's cyclic operation of a POWERLINK drive: its cyclic entries
 * and its properties. 0, or 1 with the error in the record. */
unsigned nc_net_InitCyclic_NcMod(NC_MOD* mod, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
