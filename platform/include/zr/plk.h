/* The drive network library: the controller's calls for its POWERLINK interfaces and the
 * drive nodes on them, over the simulated network of zr/sim/plk.h.
 *
 * Identifiers (plAction GET_IDENT): "PL<bus>" names an interface, "PL<bus>/<node>" a node,
 * "PL<bus>/255" the bus's broadcast channel (plState: the interface's state, with 0x200 in
 * bits 8 to 11 while a broadcast frame occupies the channel), and "<interface
 * name>.ST<node>" a node by the name of its interface as well.
 * plState answers the interface's or node's state on the simulated clock: 5 ready, 2
 * still starting, 0 interface missing, 15 fatal error, others transitional (3, 4, 7, 8),
 * 0xFFFF for an unknown identifier.
 *
 * Acyclic channels (plAcycOpen): "PL<bus>/<node>/253" (modes 2, 66) reaches the node's
 * drive; "PL<bus>/255/253" (modes 1, 17) is the bus's broadcast channel and
 * "PL<bus>/255/252" or "PL<bus>/252/252" (mode 1) its error output; frames written to
 * these two are recorded, never answered (a broadcast frame also reaches every drive node
 * of the bus as a request). plAcycRead answers PL_ERR_NO_DATA until the
 * drive's answer is due.
 *
 * Cyclic entries (plCECreate): "%QBPL<bus>.<node>.<offset>:SINT[<len>]" (buffer to the
 * node's frame; "%RBPL..." the same for a safety frame's output part),
 * "%IBPL<bus>.<node>.<offset>:SINT[<len>]" (the node's frame to the buffer), node 240 in
 * a "%QBPL" name the managing node's own frame (the broadcast data of network coupling), "%IDPL<bus>.<node>.NETTIME" (u32: the time of the node's last frame, in us)
 * and "%ID.SYSTIME" (u32: the system time in us). Each is copied in every cycle of its
 * task class (zr_taskclass_step, zr/task.h): inputs before the class's tasks run,
 * outputs once they all wait again; the nodes take the outputs at the cycle's end, so an
 * answer to a request written in cycle n is read in cycle n + 1 at the earliest.
 *
 * plConfig, plCEDelete, plAcycClose and plAcycInvite answer PL_ERR_NOT_AVAILABLE.
 * Every call is also in the symbol table under its name. Thread-safe; no call allocates
 * platform heap. */
#ifndef ZR_PLK_H
#define ZR_PLK_H
#include "zr/types.h"
ZR_BEGIN_C

#define PL_OK                0u
#define PL_ERR_NO_MEMORY     20902u  /* plCECreate, plAcycWrite: the host ran out of memory, nothing changed */
#define PL_ERR_NOT_AVAILABLE 20906u  /* the library lacks this function or action */
#define PL_ERR_NAME          20911u  /* unknown device, node or entry name */
#define PL_ERR_HANDLE        20912u  /* unknown handle */
#define PL_ERR_PARAM         20913u  /* missing buffer, bad length or mode */
#define PL_ERR_NO_DATA       20917u  /* plAcycRead: no answer there yet */
#define PL_ERR_NOT_MAPPED    20923u  /* data point not mapped */
#define PL_ERR_NOT_ACTIVE    20925u  /* station not active */
#define PL_ERR_NO_MAPPING    20933u  /* no mapping defined */
#define PL_STATE_UNKNOWN     0xFFFFu

/* plAction codes. */
#define PL_ACT_GET_IDENT            2u   /* {u32 name address, u32 identifier out} */
#define PL_ACT_INFO6                6u   /* {u32 value out} */
#define PL_ACT_DEV_TO_BUS_NR        7u   /* {u32 interface or device name address, u32 bus out} */
#define PL_ACT_GET_IF_PARAMETERS    9u   /* 24 bytes: +4 cycle [us], +8 kept, +19 output-cycle class */
#define PL_ACT_GET_STATIONFLAG      12u  /* {u32 flags out}, bit 0x20 multiplexed */
#define PL_ACT_BOOT_STATE           13u  /* {u32 boot state out} */
#define PL_ACT_GET_IF_MUXPRESCALE   17u  /* {u32 prescale out} */
#define PL_ACT_GET_PROTOCOL_VERSION 20u  /* {u32 version out} */
#define PL_ACT_DATAPOINT_INFO       21u  /* 36 bytes: {device name, point name} in, +8 .. +27 out */
#define PL_ACT_GET_PDO_INFO         22u  /* 36 bytes, answer settable only */
#define PL_ACT_PNP_PLUGGED          23u  /* 20 bytes: a module plugged below a node (see below) */
#define PL_ACT_HWTREE_NODE          25u  /* no data: the node's place in the hardware tree */
#define PL_ACT_GET_TC_INFO          26u  /* 40 bytes, answer settable only */

/* The hardware tree: PL_ACT_HWTREE_NODE readies a node's place (0 for a node's identifier);
 * PL_ACT_PNP_PLUGGED then enters a module below the node with the 20-byte block {u32 0,
 * u32 product code or family index, u32 address of the family name (0 none), u32 position
 * (slot or channel + 1, 0 the node itself), u32 address of the attribute list}. The list
 * holds entries of three u32 {address of the name, numeric value, address of a text (0
 * none)} ended by a name address of 0. The library copies what it is given; a node that
 * was not readied answers PL_ERR_HANDLE. */

ZR_API UINT plConfig(UDINT ident, void* data, UDINT length);
ZR_API UINT plCECreate(const char* name, void* buffer, USINT taskclass, UDINT* handle);
ZR_API UINT plCEDelete(UDINT handle);
ZR_API UINT plState(UDINT ident);
ZR_API UINT plAction(UDINT ident, UDINT code, void* data, UDINT length);
ZR_API UINT plAcycOpen(const char* device, UDINT mode, UDINT* handle);
ZR_API UINT plAcycClose(UDINT handle);
ZR_API UINT plAcycRead(UDINT handle, void* buffer, UDINT size, UDINT* received);
ZR_API UINT plAcycInvite(UDINT handle, UDINT node);
ZR_API UINT plAcycWrite(UDINT handle, const void* frame, UDINT length, UDINT* sent);
/* The node's places in the synchronous I/O images (40 bytes: +0 u32 offset of its
 * output, +4 u32 its length, +8 u32 offset of its input, +12 u32 its length). */
ZR_API UINT plGetNodeInfo(const char* node, void* info40);

ZR_END_C
#endif
