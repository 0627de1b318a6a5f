/* Master position transfer: the drives' send and receive channels and their set-up.
 *
 * A slave drive that follows a master takes the master's position (or any ParID of the
 * master drive) in every network cycle from the drives themselves: the master drive sends
 * the value on one of its 3 send channels, the slave drive receives it on one of its 5
 * receive channels and offers it under the receive ParID of that channel (542, 543, 548,
 * 902, 903). This file keeps the library's bookkeeping of those channels (the records
 * MC_SEND_CHANNEL, MC_CAN_SEND_CHANNEL and MC_RECV_CHANNEL of mc_records.h) and offers:
 *
 *   - the position locks of a drive channel (or of a CAN interface), send and receive:
 *     try-locks with a ticket that admit their holder again by its ticket
 *     (lockPositionSend/Receive, unlockPositionSend/Receive);
 *   - FindMasterSendChannel: the send channel (1..3) that carries a ParID of a master;
 *   - MasterSendInit: the resumable engine that configures a send channel on the master
 *     (568/352) and a receive channel on the slave (568/353), re-using channels that carry
 *     the same value already;
 *   - ReceiveNetworkDataInit: the engine that configures a receive channel of a drive for
 *     a data point of another network station (a parameter list, 567/512).
 *
 * The engines are driven by one call per block call with the block's request record; the
 * block keeps what survives (state, tickets, channel indexes, Busy) in its instance and
 * puts it back before each call. They never wait: a busy lock, a refused command or an
 * answer not yet in ends the call with MC_MSI_PENDING. Locks are taken in the order
 * master's list lock, send lock, (record lock for the command), slave's list lock,
 * receive lock; an engine that ends in error or aborted releases every lock it holds.
 * Channels once active stay active here; the cycle hook marks them inactive when the
 * drive releases them or the network comes up again.
 *
 * Layer: src/net, above the administrative blocks, below the move blocks; used by the
 * network transfer blocks (this folder), the cyclic moves, cam switches and couplings. */
#ifndef MC_MASTER_SEND_H
#define MC_MASTER_SEND_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the engines. */
#define MC_MSI_DONE         0u
#define MC_MSI_RESTART      1u       /* a new Execute edge: the caller starts again */
#define MC_MSI_SAME_CHANNEL 2u       /* master and slave on one drive channel: nothing to send */
#define MC_MSI_ABORTED      3u
#define MC_MSI_ENABLE_LOW   4u       /* Enable fell (FB ids 26, 66, 83) */
#define MC_MSI_PENDING      0xFFFEu
#define MC_MSI_ERROR        0xFFFFu  /* ErrorID set, Error 1, Busy 0, locks released */

/* Start states the caller puts into the request. */
#define MC_MSI_START        2u       /* send and receive side */
#define MC_MSI_START_RECV   3u       /* receive side only (the master sends already) */
#define MC_NDI_START        3u       /* ReceiveNetworkDataInit */

/* The receive ParID, interpolation-mode ParID and station ParID of receive channel r. */
extern const uint16_t mc_recv_value_parid[MC_RECV_CHANNELS];   /* 542, 543, 548, 902, 903 */
extern const uint16_t mc_recv_interpol_parid[MC_RECV_CHANNELS]; /* 602, 603, 604, 906, 907 */
extern const uint16_t mc_recv_station_parid[MC_RECV_CHANNELS]; /* 593, 594, 595, 904, 905 */
extern const uint16_t mc_recv_status_parid[MC_RECV_CHANNELS];  /* 714, 715, 716, 948, 949 */
/* The ParID that names the value sent on CAN send channel s: 484, 485, 494. */
extern const uint16_t mc_can_send_parid[MC_SEND_CHANNELS];

typedef struct MC_MASTER_SEND_REQ {
  uint8_t reqSendChannel;        /* in: 1..3, 0 any */
  uint8_t reqRecvChannel;        /* in: 1..5, 0 any (on CAN the engine copies the send channel) */
  ORV10AXIS_typ* master;         /* in: may be 0 for FB id 112 when a channel is given */
  ORV10AXIS_typ* slave;
  uint16_t masterParID;          /* in: 0 the master's actual position; FB 112: the ParID sent */
  uint16_t ErrorID;              /* out */
  int16_t info;                  /* out: cleared on 29228 and 29263 */
  uint8_t sendIndex;             /* in/out 0..2 */
  uint8_t recvIndex;             /* in/out 0..4 */
  uint8_t state;                 /* in/out: 2 or 3 to start; 4 and 5 wait */
  uint8_t cmdTicket;             /* in: the slave's ticket counter at the caller's command */
  uint32_t cmdCount;             /* in: the slave's command count drawn with it; 0 none kept */
  uint8_t masterListTicket, slaveListTicket, sendLockTicket, recvLockTicket; /* in/out */
  uint8_t interpolation;         /* in: FB id 112 */
  uint8_t Execute, Enable;       /* in: copies of the block's inputs */
  uint8_t Busy;                  /* in/out */
  uint8_t CommandAborted;        /* out */
  uint8_t ExecuteLatch;          /* in */
  uint8_t Error;                 /* out */
  uint8_t commandCheck;          /* in: check the slave's ErrorStop and command ticket; CAN: movement list */
  uint8_t aborted;               /* out, with CommandAborted */
  uint8_t sendOnly;              /* in: done when the send channel is configured */
  uint8_t receiveOnly;           /* in: the master's send side is not waited for */
} MC_MASTER_SEND_REQ;

typedef struct MC_NET_DATA_REQ {
  uint16_t bitOffset;            /* in */
  uint16_t dataType;             /* in */
  uint8_t station;               /* in */
  uint8_t reqChannel;            /* in: 1..5, 0 any */
  ORV10AXIS_typ* axis;           /* in: the receiving axis */
  uint16_t ErrorID;              /* out */
  uint8_t state;                 /* in/out: 3 to start, 5 waits */
  uint8_t recvIndex;             /* in/out */
  uint8_t listTicket;            /* in/out */
  uint8_t recvLockTicket;        /* in/out */
  uint8_t interpolation;         /* in */
  uint8_t Busy;                  /* in/out */
} MC_NET_DATA_REQ;

/* 1 acquired (or admitted again by the holder's ticket, which then moves on), 0 busy. */
int lockPositionSend(const ORV10AXIS_typ* axis, uint8_t* ticket);
int lockPositionReceive(const ORV10AXIS_typ* axis, uint8_t* ticket);
/* 1 released, 0 for another ticket or a free lock. */
int unlockPositionSend(const ORV10AXIS_typ* axis, uint8_t ticket);
int unlockPositionReceive(const ORV10AXIS_typ* axis, uint8_t ticket);

/* The send channel number 1..3 that carries `par_id` of `master`, 0 none. */
uint8_t FindMasterSendChannel(const ORV10AXIS_typ* master, uint16_t par_id);
/* 1 when the two axes are on one drive channel (kind, index, node and channel words). */
int mcSameDriveChannel(const ORV10AXIS_typ* a, const ORV10AXIS_typ* b);
/* The ParID a request transfers: its master ParID, or the master's actual position. */
uint16_t mcMasterSendParID(const MC_MASTER_SEND_REQ* r);

uint16_t MasterSendInit(MC_MASTER_SEND_REQ* r, uint16_t fb_id);

/* A block's own words that the transfer engine reads and changes (the channel indexes
 * and the list and lock tickets), wherever the block's instance keeps them. */
typedef struct McMasterSendWords {
  uint8_t* sendIndex;
  uint8_t* recvIndex;
  uint8_t* masterListTicket;
  uint8_t* slaveListTicket;
  uint8_t* sendTicket;
  uint8_t* recvTicket;
} McMasterSendWords;
/* MasterSendInit over `r` (its other fields set by the caller) with the words taken from
 * `w` before and written back after: the transfer steps of the blocks over their own
 * instances. */
uint16_t McMasterSendWith(MC_MASTER_SEND_REQ* r, const McMasterSendWords* w, uint16_t fb_id);
uint16_t ReceiveNetworkDataInit(MC_NET_DATA_REQ* r, uint16_t fb_id);

#ifdef __cplusplus
}
#endif
#endif
