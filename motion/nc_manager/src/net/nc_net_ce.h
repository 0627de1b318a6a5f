/* The cyclic entries of a drive module: named variables of the drive network library
 * that it copies between a node's frame and a buffer of the manager in every cycle of a
 * task class. One entry is made by nc_CECreate; nc_net_CECreate_NcMod makes all of a
 * module's entries in its network initialisation (standard entries, PLCopen cyclic data,
 * drive-to-drive data, positions, network time). An entry whose handle is set is not
 * made again, so every creation may be repeated.
 *
 * Where the buffers lie in a channel's 440-byte parameter-channel record (NC_MOD +1624 +
 * 440 x channel): the frame to the drive from +44 (request frame +44, PLCopen data +56),
 * the frame from the drive from +76 (response frame +76, status word +88, positions +92,
 * PLCopen data +108, drive-to-drive data +128). The entries' handles are kept at +16,
 * clear of the parameter channel's own fields, the safety parts' at +404, the network
 * time's in NC_MOD +1044. */
#ifndef NC_NET_CE_H
#define NC_NET_CE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_CE_CREATE     32215u
#define NC_ERR_NODE_INFO     32223u
#define NC_CE_TO_BUF         44u
#define NC_CE_FROM_BUF       76u
#define NC_CE_HANDLE_OFS     16u
#define NC_CE_NAME_MAX       48u
#define NC_CE_WFR_HANDLE_OFS 404u  /* u32 each: the AegisOUT and the AegisIN part */

/* Handles of a channel's entries, in the channel's parameter-channel record. */
typedef struct NC_CE_HANDLES {
  uint32_t to_par;       /* to drive 1: request frame */
  uint32_t to_plcopen;   /* to drive 2: PLCopen cyclic data */
  uint32_t from_par;     /* from drive 1: response frame */
  uint32_t from_status;  /* from drive 2: status word */
  uint32_t from_pos;     /* from drive 3: positions and speeds */
  uint32_t from_plcopen; /* from drive 4: PLCopen cyclic data */
  uint32_t from_d2d;     /* from drive 5 to 7: drive-to-drive data */
} NC_CE_HANDLES;
ORV10_SIZE(NC_CE_HANDLES, 28);
ORV10_STATIC_ASSERT(NC_CE_HANDLE_OFS + sizeof(NC_CE_HANDLES) <= NC_CE_TO_BUF, "handles before the frames");

NC_CE_HANDLES* nc_ce_handles(NC_MOD* mod, unsigned channel);

/* The name of an entry: "%<kind>BPL<bus>.<node>.<offset>:SINT[<length>]". */
void nc_ce_name(char* buf, size_t size, unsigned bus, unsigned node, char kind, unsigned byte_offset,
                unsigned length);
/* Creates one entry for `length` bytes at base + buffer_offset, copied in the cycles of
 * task class `task_class`, unless *handle is set already. 0, or 1 after the name and
 * "plCECreate Error (see info)" are logged, with 32215 (information: the library's
 * status) in the record. */
unsigned nc_CECreate(NC_MOD* mod, ErrorRecord* err, unsigned bus, unsigned node, unsigned task_class, char kind,
                     unsigned byte_offset, void* base, unsigned buffer_offset, unsigned length,
                     uint32_t* handle);
/* The node's network time ("%IDPL<bus>.<node>.NETTIME" into NC_MOD +2948). */
unsigned nc_CECreate_NETTIME(NC_MOD* mod, ErrorRecord* err, unsigned task_class);
/* The PLCopen cyclic data of a channel: for a channel reserved for the motion library in
 * the task class that its objects name (the class's cyclic-data task installed the first
 * time), else only as the allocation service recorded them; each entry with the shorter
 * of the mapped length and the recorded one (0: the mapped one). 0 or 1. */
unsigned nc_CECreate_CycUs(MC_NC_LIST* list, NC_MOD* mod, unsigned channel, ErrorRecord* err);
/* The motion library's view of channel `channel`, whose cyclic data are reserved for it:
 * its cyclic-data record's frame descriptor (the to-drive and from-drive frames of its
 * PLCopen data, the monitor data, the send data; each part present when its address is
 * given and, for the frames, its length is not 0) with the task class that handles them
 * (0: the manager's), the module's PLCopen cyclic-data byte, and the cyclic and monitor
 * bytes of the channel's axis and virtual axis. Called wherever the frames are laid out
 * (the drive network's cyclic entries, the device-controller and simulated nodes). */
void nc_plcopen_frames_describe(NC_MOD* mod, unsigned channel, int8_t task_class, uint8_t* to, uint16_t to_length,
                                uint8_t* from, uint16_t from_length, uint8_t* monitor, uint16_t monitor_length,
                                uint8_t* send);
/* The safety parts of every present channel that the safety mapping found without a
 * status (net/nc_net_wfr.h), each into its block's data with the block then valid. */
unsigned nc_CECreate_WFR(NC_MOD* mod, ErrorRecord* err, unsigned task_class);
/* Every entry of a drive module: 0, or 1 with the error in the record. */
unsigned nc_net_CECreate_NcMod(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
