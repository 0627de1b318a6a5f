/* Parameter lists: a block of ParID entries that a caller hands to an axis in one
 * command (state 406 writes it to the drive, 408 reads it back), sent entry by entry
 * over the axis channel's cyclic parameter channel; the outcome goes into the list
 * record's status bytes, which the caller polls.
 *
 * The list runs through the channel's parameter-list buffer, which lies in the channel
 * command record from +20, up to the block-transfer record at +644. */
#ifndef NC_PAR_LIST_H
#define NC_PAR_LIST_H
#include "orv10/nc_list.h"
#include "net/nc_net_netcyc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_LIST_TEXT_TOO_LONG  32177u
#define NC_ERR_LIST_TEXT_INVALID   32179u
#define NC_ERR_LIST_RECORD_ZERO    32180u
#define NC_ERR_LIST_ENTRIES_ZERO   32181u
#define NC_ERR_LIST_LENGTH_ZERO    32182u
#define NC_ERR_LIST_LENGTH_INVALID 32183u
#define NC_ERR_LIST_FORMAT         32184u
#define NC_ERR_LIST_DATA_TOO_LONG  32185u
#define NC_ERR_LIST_VALUE_ADR_ZERO 32236u
#define NC_ERR_PAR_RESERVED_LIST   32191u

/* The list record (caller's memory). */
#define NC_LIST_REC_COUNT    0u   /* u32 out: entries processed */
#define NC_LIST_REC_ACCEPTED 4u
#define NC_LIST_REC_REJECTED 6u
#define NC_LIST_REC_ABORTED  7u
#define NC_LIST_REC_LENGTH   12u  /* u32 */
#define NC_LIST_REC_ENTRIES  16u  /* u32 address */
#define NC_LIST_REC_FINAL    32u  /* u16 */
#define NC_LIST_REC_FLAGS    34u  /* u16 */
#define NC_LIST_REC_FORMAT   36u  /* u16 */
#define NC_LIST_FLAG_MOTION  0x4000u
#define NC_LIST_FLAG_FINAL   0x8000u

#define NC_CHAN_LIST_ROOM 50u
/* The channel parameter-list buffer (channel command record +20). */
typedef struct __attribute__((packed)) NC_CHAN_PAR_LIST {
  uint16_t count;        /* +20 entries of a group list */
  uint16_t index;        /* +22 current index */
  uint8_t state;         /* +24 0 send, 1 awaiting the response, 2 finished */
  uint8_t result;        /* +25 preset 1, 0 when an entry fails */
  uint16_t group_bit;    /* +26 */
  uint32_t target;       /* +28 address of the byte that receives the result */
  uint8_t room[NC_CHAN_LIST_ROOM * 12u]; /* +32 entries of a group list */
  uint32_t current;      /* +632 address of the current entry */
  uint32_t last;         /* +636 address of the last entry */
  uint16_t entry_size;   /* +640 */
  uint8_t reserved_ok;   /* +642 the reserved ParIDs are allowed */
  uint8_t res643;
} NC_CHAN_PAR_LIST;
ORV10_SIZE(NC_CHAN_PAR_LIST, 624);
#define NC_CHAN_PAR_LIST_OFS 20u
ORV10_STATIC_ASSERT(NC_CHAN_PAR_LIST_OFS + sizeof(NC_CHAN_PAR_LIST) == 644u, "the buffer ends at the block transfer");

static inline NC_CHAN_PAR_LIST* nc_chan_par_list(NC_MOD* mod, unsigned channel) {
  return (NC_CHAN_PAR_LIST*)((uint8_t*)&mod->channel[channel] + NC_CHAN_PAR_LIST_OFS);
}

/* The network-cycle transfer record of a write list (channel command record +660),
 * shared with the network-cycle task: that task sends the list's entries from the
 * channel's current entry up to its last and clears `active` when done (or sets a
 * negative `status` when it stopped); the NC manager sends the entries reserved behind
 * them itself. */
typedef struct NC_NETCYC_TRANSFER {
  uint8_t active;        /* +0 the network-cycle task is sending */
  int8_t status;         /* +1 negative: the network-cycle task stopped the transfer */
  uint8_t seq_start;     /* +2 the channel's request sequence counter at the start */
  uint8_t res3;
  NC_OBJ_ELE* object;    /* +4 the requesting object */
  uint16_t counter;      /* +8 */
  uint16_t reserved;     /* +10 final entries kept for the NC manager */
} NC_NETCYC_TRANSFER;
ORV10_SIZE(NC_NETCYC_TRANSFER, 12);
#define NC_NETCYC_TRANSFER_OFS 660u

static inline NC_NETCYC_TRANSFER* nc_netcyc_transfer(NC_MOD* mod, unsigned channel) {
  return (NC_NETCYC_TRANSFER*)((uint8_t*)&mod->channel[channel] + NC_NETCYC_TRANSFER_OFS);
}

/* 1 with the entry size when the record is usable; 0 with the number in err. */
unsigned par_list_input_ok(const uint8_t* rec, uint16_t* entry_size, ErrorRecord* err);
/* One step of writing or reading the channel's list: 1 busy, 0 finished. */
unsigned par_list_init_execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* cl);
unsigned par_list_read_execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* cl);
/* Steps of command states 406 and 408: 1 busy, 0 ended. */
unsigned cmd_par_list_init(NC_MOD* mod, NC_OBJ_ELE* ele);
unsigned cmd_par_list_read(NC_MOD* mod, NC_OBJ_ELE* ele);

#ifdef __cplusplus
}
#endif
#endif
