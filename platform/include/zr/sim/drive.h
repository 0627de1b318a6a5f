/* Simulation controls of the drive nodes on the simulated drive network (zr/plk.h).
 *
 * A node has one dispatcher for both transports: an acyclic frame {u8 sequence, u8
 * service + 16 x axis channel, u16 ParID, data} or a 12-byte cyclic request of an axis
 * channel {u16 ParID, 6 data bytes, 2 bytes, u8 service, u8 sequence}, taken when its
 * sequence counter differs from the last one seen on that channel. The dispatcher hands
 * {channel, service (0 read, 1 write), ParID, data} to the node's drive behaviour and
 * answers in the same transport with the same service and sequence: the ParID and the
 * read data, or ParID 0xFFFF with the u16 error number and u32 information.
 *
 * The behaviour is an interface of C functions, registered at run time; the platform's
 * own is a ParID store: a descriptor table gives the bytes of each ParID, a read answers
 * the stored bytes (zeros until written), a write stores them, an unknown ParID answers
 * error 1 with information 0.
 *
 * Controls per node: latency of the answers (acyclic in us, cyclic in cycles of the
 * node's frames), loss of requests or answers (a count, or for ever), an extra delay of
 * the next answer, error answers per ParID (once or always) and a log of the requests
 * that reached the dispatcher. */
#ifndef ZR_SIM_DRIVE_H
#define ZR_SIM_DRIVE_H
#include "zr/types.h"
ZR_BEGIN_C

#define ZR_DRIVE_DATA_MAX 252u
#define ZR_DRIVE_ERR_UNKNOWN_PARID 1u
/* A write the drive does not take: a malformed command, a block write it cannot hold. */
#define ZR_DRIVE_ERR_REFUSED ZR_DRIVE_ERR_UNKNOWN_PARID
/* A simulation control called from inside a node's callback (read, write or cycle of a
 * behaviour, which run under the drive network's lock): refused, nothing changed. A
 * control that answers nothing does nothing then; one that answers a count answers 0. */
#define ZR_DRIVE_ERR_IN_CALLBACK 20990u

#define ZR_DRIVE_CHANNELS    3u
#define ZR_DRIVE_IMAGE_BYTES 256u  /* each direction of a node's frame */

/* The four values of a channel's point 3 in the from-drive frame (+16). */
typedef struct ZR_DRIVE_POSITIONS {
  DINT pos_real;
  REAL speed_real;
  DINT pos_virtual;
  REAL speed_virtual;
} ZR_DRIVE_POSITIONS;

/* The transport of the request being dispatched (also the log's, below); inside a
 * behaviour's cycle there is none. */
#define ZR_DRIVE_ACYCLIC    0u
#define ZR_DRIVE_CYCLIC     1u
#define ZR_DRIVE_BROADCAST  2u  /* an acyclic frame of the bus's broadcast channel: never answered */
#define ZR_DRIVE_NO_REQUEST 3u

/* What a drive behaviour sees of its node while one of its callbacks runs: the node's
 * two frames, its status words and position blocks, the frame its managing node sent
 * last, and the request in progress. The callbacks run under the drive network's lock:
 * inside a callback this view is the only way to the node. A zr_drive_* control called
 * from a callback is refused (ZR_DRIVE_ERR_IN_CALLBACK, a message on stderr the first
 * time); a network call (zr/plk.h) from a callback stops the process with a message.
 *
 * - to_drive: the node's to-drive frame, as the managing node's last frame left it (the
 *   channels' cyclic requests at 32 c, the set values behind them); read only.
 * - from_drive: the from-drive frame that the node sends at this frame: first every
 *   channel's status word (+12) and position block (+16) from `status` and `positions`,
 *   then the cyclic answers (at 76 c), then the behaviour's cycle; what the cycle writes
 *   here is sent as it stands (a status or position written here directly is replaced
 *   from `status` and `positions` at the next frame).
 * - status, positions: the channels' words, ZR_DRIVE_CHANNELS each, read and written;
 *   what a request or a cycle sets goes into the node's next frame and every later one,
 *   as a drive answers its inputs in the frame after.
 * - mn_frame: the interface's managing-node frame (node 240's outputs), ZR_DRIVE_IMAGE_BYTES.
 * - transport: of the request being dispatched, ZR_DRIVE_NO_REQUEST in a cycle.
 * - now_us: the simulated time; frames: the node's frames sent, this one included. */
typedef struct zr_drive_node_view {
  USINT bus;
  USINT node;
  USINT transport;
  const USINT* to_drive;
  USINT* from_drive;
  UDINT* status;
  ZR_DRIVE_POSITIONS* positions;
  const USINT* mn_frame;
  uint64_t now_us;
  UDINT frames;
} zr_drive_node_view;

/* The drive behind a node. read and write answer 0, or an error number (with *info).
 * A behaviour that stands in front of another one calls that one's functions with the
 * same view. */
typedef struct ZR_DRIVE_BEHAVIOUR {
  UINT (*read)(void* ctx, zr_drive_node_view* view, USINT channel, UINT par_id, USINT* data, UINT* length,
               UDINT* info);
  UINT (*write)(void* ctx, zr_drive_node_view* view, USINT channel, UINT par_id, const USINT* data, UINT length,
                UDINT* info);
  void (*cycle)(void* ctx, zr_drive_node_view* view);  /* once per frame of the node, may be 0 */
  void* ctx;
} ZR_DRIVE_BEHAVIOUR;

typedef struct ZR_DRIVE_PARID_DESC {
  UINT par_id;
  UINT length;  /* 1..252 bytes */
} ZR_DRIVE_PARID_DESC;

/* Replaces the node's behaviour (0: back to the ParID store). */
ZR_API UINT zr_drive_set_behaviour(USINT bus, USINT node, const ZR_DRIVE_BEHAVIOUR* behaviour);
/* The ParID store's descriptor table (copied); the stored values are cleared. */
ZR_API UINT zr_drive_set_parids(USINT bus, USINT node, const ZR_DRIVE_PARID_DESC* table, UDINT count);
/* Stored value of a ParID of the store (for a test's check or preset); 0 or the error. */
ZR_API UINT zr_drive_store_get(USINT bus, USINT node, USINT channel, UINT par_id, void* data, UINT size);
ZR_API UINT zr_drive_store_put(USINT bus, USINT node, USINT channel, UINT par_id, const void* data, UINT length);

ZR_API void zr_drive_set_latency(USINT bus, USINT node, UDINT acyclic_us, UDINT cyclic_cycles);
/* The cyclic frames from the drive: per channel c, at byte 76 c of the node's image,
 * the cyclic parameter answer (12 bytes), then point 2, the 32-bit status word (+12),
 * and point 3, the real position (DINT), real speed (REAL), virtual position and virtual
 * speed (+16). Status and positions set here go into every new frame of the node (from
 * outside the node's callbacks; inside them through the view). */
#define ZR_DRIVE_FRAME_STRIDE   76u
#define ZR_DRIVE_FRAME_STATUS   12u
#define ZR_DRIVE_FRAME_POSITION 16u
ZR_API void zr_drive_set_status(USINT bus, USINT node, USINT channel, UDINT status);
ZR_API void zr_drive_set_status_bit(USINT bus, USINT node, USINT channel, USINT bit, BOOL on);
ZR_API void zr_drive_set_positions(USINT bus, USINT node, USINT channel, DINT pos_real, REAL speed_real,
                                   DINT pos_virtual, REAL speed_virtual);
/* A drive that stops sending (TRUE): no new frames, its NETTIME frozen, until FALSE. */
ZR_API void zr_drive_hold_frames(USINT bus, USINT node, BOOL hold);
#define ZR_DRIVE_LOSE_REQUEST 0u
#define ZR_DRIVE_LOSE_ANSWER  1u
#define ZR_DRIVE_FOREVER      0xFFFFFFFFu
/* Drops the next `count` requests (or answers); ZR_DRIVE_FOREVER: a silent drive. */
ZR_API void zr_drive_lose(USINT bus, USINT node, UDINT what, UDINT count);
/* Delays the next answer by this much beyond the latency. */
ZR_API void zr_drive_delay_next(USINT bus, USINT node, UDINT acyclic_us, UDINT cyclic_cycles);
/* Answers requests of this ParID with an error; once, or always until cleared (number 0). */
ZR_API void zr_drive_error(USINT bus, USINT node, UINT par_id, UINT number, UDINT info, BOOL always);
/* The same, once, for the request of this ParID that follows `skip` others of it. */
ZR_API void zr_drive_error_after(USINT bus, USINT node, UINT par_id, UDINT skip, UINT number, UDINT info);

typedef struct ZR_DRIVE_LOG {
  USINT transport;  /* ZR_DRIVE_ACYCLIC, ZR_DRIVE_CYCLIC or ZR_DRIVE_BROADCAST */
  USINT channel;
  USINT service;
  USINT sequence;
  UINT par_id;
  UINT length;      /* data bytes */
  USINT data[8];    /* the first data bytes */
  uint64_t time_us;
} ZR_DRIVE_LOG;
/* Requests that reached the node (lost ones too), oldest first; the log keeps the last 256. */
ZR_API UDINT zr_drive_log_count(USINT bus, USINT node);
ZR_API BOOL zr_drive_log_get(USINT bus, USINT node, UDINT index, ZR_DRIVE_LOG* entry);
ZR_API void zr_drive_log_clear(USINT bus, USINT node);

/* The dispatcher on its own (no latency, loss or log): one request of either transport
 * in, its answer out. 1 answered, 0 dropped (malformed, or a cyclic request whose
 * sequence counter was seen last on that channel). */
ZR_API BOOL zr_drive_dispatch_acyclic(USINT bus, USINT node, const void* frame, UDINT length,
                                      void* answer, UDINT size, UDINT* answer_length);
ZR_API BOOL zr_drive_dispatch_cyclic(USINT bus, USINT node, USINT channel, const void* request12,
                                     void* answer12);

ZR_END_C
#endif
