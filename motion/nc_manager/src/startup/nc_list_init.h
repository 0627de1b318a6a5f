/* Construction of the NC list: the layout of the one block (computed once from the
 * configuration summary, so that the size that the start-up allocates and the places
 * that the construction fills always agree), its allocation, and nc_list_init, which
 * numbers and links the NC modules and objects, gives every object its data structure
 * and defaults, links the deployment entries and builds the network-trace area. */
#ifndef NC_LIST_INIT_H
#define NC_LIST_INIT_H
#include "orv10/nc_list.h"
#include "config/nc_config_summary.h"
#include "nc_errrec.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_NODE_GROUP_PLK_BASE 1000000u
#define NC_NODE_GROUP_HXR_BASE 2000000u
#define NC_ERR_NETINIT_GLOBAL  32164u
#define NC_ERR_NETINIT_AXIS    32167u
#define NC_ERR_NCMANCTRL_TWICE 32093u
#define NC_ERR_NETINIT_TWICE   32094u

/* Byte offsets of the block's parts (block part numbers in the comments). */
typedef struct NC_LIST_LAYOUT {
  uint32_t modules, groups, plk_groups, hxr_groups, rows;
  uint32_t fifo;          /* 2 */
  uint32_t mods;          /* 3 */
  uint32_t eles;          /* 4 */
  uint32_t actions;       /* 5 */
  uint32_t trace;         /* 6 */
  uint32_t trace_len;
  uint32_t ring_hdr, ring, ring_entries;
  uint32_t node_groups;   /* 7 */
  uint32_t bcast;         /* 8 */
  uint32_t nwc;           /* 9 */
  uint32_t upload;        /* 10 */
  uint32_t upload_buf;    /* its buffer size n */
  uint32_t hxr_area;      /* 11 */
  uint32_t data;          /* 12 */
  uint32_t size;
} NC_LIST_LAYOUT;

void nc_list_layout(const NC_CFG_INFO* cfg, NC_LIST_LAYOUT* layout);
/* Allocates (SM_malloc) and clears the block, fills the header from the summary and runs
 * nc_list_init. NULL when the memory is refused (*error then 10522). */
MC_NC_LIST* nc_list_alloc(const NC_CFG_INFO* cfg, uint16_t version, unsigned* error);
/* Builds the whole list in the block; no result. */
void nc_list_init(MC_NC_LIST* list, const NC_CFG_INFO* cfg, void* cfg_data);
/* REAL defaults 25.0, 50.0 and 2000.0 at +1024, +1028, +1036 of every axis (not the
 * virtual axes). */
void nc_obj_init_after_read_initpar_mod(MC_NC_LIST* list);
/* The NC manager's deployment attributes ("NcManCtrl", "NetworkInit"); errors go into the
 * start-up error, answer 1. */
unsigned read_depl_nc_man_attr(MC_NC_LIST* list);
/* Network-initialisation switches from an entry's "NetworkInit" text: 0, 32164 or 32167. */
unsigned read_NetworkInit(uint8_t switches[8], const NC_DEPL_REC* entry);
void setDefaultNetworkInitPar(uint8_t switches[8]);

#ifdef __cplusplus
}
#endif
#endif
