/* Simulation controls of the drive network (zr/plk.h): the interfaces and nodes that a
 * test or the runner configures, the answers of plAction and plState, and the records of
 * the frames sent on the broadcast and error-output channels. zr_platform_reset() clears
 * the whole network. */
#ifndef ZR_SIM_PLK_H
#define ZR_SIM_PLK_H
#include "zr/types.h"
ZR_BEGIN_C

typedef struct ZR_PLK_IF_CFG {
  const char* name;        /* interface name for DEV_TO_BUS_NR, e.g. "IF3" */
  USINT bus;               /* bus number (1..254) */
  UDINT cycle_us;          /* POWERLINK cycle */
  UDINT protocol_version;  /* GET_PROTOCOL_VERSION */
  UDINT mux_prescale;      /* GET_IF_MUXPRESCALE, 1 without multiplexing */
  USINT output_class;      /* byte 19 of GET_IF_PARAMETERS, 0 none */
} ZR_PLK_IF_CFG;

/* Adds an interface (ready at once: state 5). 0, or PL_ERR_PARAM for a bad or taken bus. */
ZR_API UINT zr_plk_add_interface(const ZR_PLK_IF_CFG* cfg);
/* Adds a drive node (1..239) with the platform's ParID store as its drive (zr/sim/drive.h);
 * station flag 0x20 when multiplexed. 0, or PL_ERR_PARAM. */
ZR_API UINT zr_plk_add_node(USINT bus, USINT node, BOOL multiplexed);
/* Identifiers as GET_IDENT gives them (node 0: the interface's). */
ZR_API UDINT zr_plk_ident(USINT bus, USINT node);
/* plState of the interface (node 0) or node: `state` until the clock reaches `until_us`,
 * then `then_state` (until_us 0: `state` for ever). */
ZR_API void zr_plk_set_state(USINT bus, USINT node, UINT state, uint64_t until_us, UINT then_state);
/* The answer of plAction `code` for one identifier (ident 0: every one): the status and,
 * for status 0, `length` bytes copied into the caller's data. Replaces the built-in
 * answer; zr_plk_clear_action returns to it. */
ZR_API void zr_plk_set_action(UDINT ident, UDINT code, UINT status, const void* data, UDINT length);
ZR_API void zr_plk_clear_action(UDINT ident, UDINT code);
/* A named device of a bus's interface, as another station of the network: plAction
 * PL_ACT_DEV_TO_BUS_NR with its name answers the bus. 0, or PL_ERR_PARAM (no such bus). */
ZR_API UINT zr_plk_add_device(const char* name, USINT bus);
/* A named data point of a device: plAction PL_ACT_DATAPOINT_INFO with {u32 device name
 * address, u32 point name address} answers +8 direction (1 input, 2 output), +12 bit
 * offset, +16 bit length, +20 station number, +24 data-type code (PL_ERR_NO_MAPPING for a
 * point not declared); a set answer (zr_plk_set_action) still takes precedence. */
typedef struct ZR_PLK_DATAPOINT {
  const char* device;
  const char* name;
  UDINT direction, bit_offset, bit_length, station, type;
} ZR_PLK_DATAPOINT;
ZR_API UINT zr_plk_add_datapoint(const ZR_PLK_DATAPOINT* dp);
/* The answer of plAcycOpen for a device name ("PL1/255/253"): status instead of a handle. */
ZR_API void zr_plk_refuse_open(const char* device, UINT status);

/* Frames written to a bus's broadcast (kind 0) or error-output (kind 1) channel, oldest
 * first: count, and a copy of frame i (its length, at most `size` bytes copied). A
 * broadcast frame also reaches every drive node of the bus as an acyclic request that is
 * never answered (logged as ZR_DRIVE_BROADCAST, zr/sim/drive.h), and the broadcast
 * channel's plState (identifier of "PL<bus>/255": the interface's state) has 0x200 in its
 * bits 8 to 11 for `busy_us` after each frame (one cycle of the interface unless set). */
ZR_API void zr_plk_set_broadcast_busy(USINT bus, UDINT busy_us);
#define ZR_PLK_BROADCAST 0u
#define ZR_PLK_ERROR_OUT 1u
ZR_API UDINT zr_plk_frame_count(USINT bus, UDINT kind);
ZR_API UDINT zr_plk_frame(USINT bus, UDINT kind, UDINT index, void* buffer, UDINT size);
/* Bytes of the managing node's own frame of a bus (the outputs of its "%QBPL<bus>.240..."
 * entries, the broadcast data of network coupling) from `offset`: the number copied. */
ZR_API UDINT zr_plk_mn_frame(USINT bus, UDINT offset, void* buffer, UDINT size);
/* The hardware tree's entries (plAction PL_ACT_PNP_PLUGGED), oldest first, with the texts
 * copied (cut to the room here) and at most ZR_PLK_HW_ATTRS attributes. */
#define ZR_PLK_HW_ATTRS 12u
typedef struct ZR_PLK_HW_ATTR {
  char name[32];
  UDINT value;
  char text[40];
  BOOL has_text;
} ZR_PLK_HW_ATTR;
typedef struct ZR_PLK_HW_ENTRY {
  UDINT ident;       /* the node's identifier */
  UDINT code;        /* product code or family index */
  char family[24];   /* the family name, empty without */
  UDINT position;
  UDINT attr_count;
  ZR_PLK_HW_ATTR attr[ZR_PLK_HW_ATTRS];
} ZR_PLK_HW_ENTRY;
ZR_API UDINT zr_plk_hwtree_count(void);
ZR_API BOOL zr_plk_hwtree_get(UDINT index, ZR_PLK_HW_ENTRY* entry);

/* Number of cyclic entries created (all buses). */
ZR_API UDINT zr_plk_entry_count(void);

ZR_END_C
#endif
