/* Where each drive channel's safety frames lie in the node's cyclic frames: the shared
 * data point "<node>.AegisMOTION1" (its AegisOUT and AegisIN parts shared out channel by
 * channel) or, when the drive has none, one data point "<node>.SS<channel + 1>" per
 * channel. The result is kept in the channel's safety blocks (below, in the channel's
 * cyclic parameter channel record behind the data point's name: block A the AegisOUT
 * part, block B the AegisIN part, each with its status, frame kind and length), which
 * cmd/nc_axis_services.h reads out, and, for the cyclic entries, the kind letter and
 * the frame offset below.
 *
 * Data-point query (plAction 21, 36 bytes): +0 u32 address of the data point's name, +4
 * u32 address of the frame part's name ("AegisOUT", "AegisIN"); the answer +8 u32
 * direction (1 input, 2 output, 3 output read back), +12 u32 offset and +16 u32 length,
 * both in bits. */
#ifndef NC_NET_WFR_H
#define NC_NET_WFR_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_SAFETY_NO_CHANNEL 10712u
#define NC_SAFETY_NOT_MAPPED 20923u
#define NC_SAFETY_DIRECTION  20953u
#define NC_SAFETY_MAP_OFS    152u

#define NC_SAFETY_NAME_OFS  216u
#define NC_SAFETY_NAME_SIZE 36u
typedef struct __attribute__((packed)) NC_SAFETY_BLOCK_A {
  uint8_t valid;
  uint8_t kind;
  uint16_t status;
  uint8_t data[4];
  uint16_t length;
} NC_SAFETY_BLOCK_A;
typedef struct __attribute__((packed)) NC_SAFETY_BLOCK_B {
  uint8_t valid;
  uint8_t kind;
  uint16_t status;
  uint8_t data[12];
  uint16_t length;
} NC_SAFETY_BLOCK_B;
#define NC_SAFETY_A_OFS 252u   /* its length at channel record +260 */
#define NC_SAFETY_B_OFS 276u   /* its length at channel record +292 */
ORV10_STATIC_ASSERT(NC_SAFETY_A_OFS + offsetof(NC_SAFETY_BLOCK_A, length) == 260u, "block A length at +260");
ORV10_STATIC_ASSERT(NC_SAFETY_B_OFS + offsetof(NC_SAFETY_BLOCK_B, length) == 292u, "block B length at +292");
ORV10_STATIC_ASSERT(NC_SAFETY_B_OFS + sizeof(NC_SAFETY_BLOCK_B) <= sizeof(NC_CYC_PAR_CHANNEL), "inside the record");

static inline uint8_t* nc_safety_name(NC_MOD* mod, unsigned channel) {
  return (uint8_t*)&mod->cyc_par[channel] + NC_SAFETY_NAME_OFS;
}
static inline NC_SAFETY_BLOCK_A* nc_safety_a(NC_MOD* mod, unsigned channel) {
  return (NC_SAFETY_BLOCK_A*)((uint8_t*)&mod->cyc_par[channel] + NC_SAFETY_A_OFS);
}
static inline NC_SAFETY_BLOCK_B* nc_safety_b(NC_MOD* mod, unsigned channel) {
  return (NC_SAFETY_BLOCK_B*)((uint8_t*)&mod->cyc_par[channel] + NC_SAFETY_B_OFS);
}

typedef struct __attribute__((packed)) NC_SAFETY_MAP {
  char out_kind;        /* entry kind of the AegisOUT part: 'R', 'I' or '-' */
  char in_kind;         /* 'I' or '-' */
  uint16_t out_offset;  /* bytes within the node's frame */
  uint16_t in_offset;
} NC_SAFETY_MAP;
ORV10_SIZE(NC_SAFETY_MAP, 6);

NC_SAFETY_MAP* nc_safety_map(NC_MOD* mod, unsigned channel);
/* Fills the safety blocks of every channel of a drive node (nothing with the manager's
 * control bit 0x400 or for other nodes). Statuses stay in the blocks; always 0. */
unsigned nc_net_Init_WFR_PDO_Mapping(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
