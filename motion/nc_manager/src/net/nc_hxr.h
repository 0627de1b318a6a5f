/* The records through which the NC manager meets the device-controller library: the two
 * HXR_NcCfg records with their 32-byte interface entries, the 72-byte node records and
 * the interfaces' memory shares (block part 11 of the NC list), the connection of an
 * interface's nodes before the library starts, the start call, and the acyclic exchange
 * through a node's shared request and response buffers. */
#ifndef NC_HXR_H
#define NC_HXR_H
#include "orv10/nc_list.h"
#include "config/nc_config_summary.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_HXR_START       32230u
#define NC_WARN_HXR_PV_LONG    64016u
#define NC_HXR_ACYC_BUSY       20919u
#define NC_HXR_ACYC_NO_DATA    20917u
#define NC_HXR_PV_MAX          35u
#define NC_HXR_ACYC_DATA       256u
#define NC_HXR_CYCDATA_AREA    72u
#define NC_HXR_LINK_OFS        7980u  /* the per-channel links in the module record, behind
                                         its drive information (7572 to 7979) */

/* One direction of a node's acyclic buffers: the flag (request pending / response
 * ready), the length, the data. The request belongs to the NC manager while its flag is
 * clear, the response to the library while its flag is clear. */
typedef struct NC_HXR_ACYC_BUF {
  uint32_t flag;
  uint32_t length;
  uint8_t data[NC_HXR_ACYC_DATA];
} NC_HXR_ACYC_BUF;
ORV10_SIZE(NC_HXR_ACYC_BUF, 264);

/* What a module's channel keeps of its node: the node record, the channel's 72-byte
 * PLCopen area and its request and response buffers (528 bytes). */
typedef struct NC_HXR_LINK {
  HxrAxisCfg* node;
  uint8_t* cycdata;
  NC_HXR_ACYC_BUF* acyc;
} NC_HXR_LINK;

NC_HXR_LINK* nc_hxr_link(NC_MOD* mod, unsigned channel);
/* Bytes of block part 11 beyond the entries and node records: the memory shares and,
 * per node, the PLCopen area and the acyclic buffers. */
uint32_t nc_hxr_area_extra(const NC_CFG_INFO* cfg);

/* One interface entry and its node records; the cursors move on. */
void HXR_NCCFG_IF_Init(HXR_NcCfg* rec, HxrIfCfg* entry, HxrAxisCfg** node_cursor, const NC_CFG_HXR_IF* cfg_if,
                       uint8_t if_index, NC_NODE_GROUP* group, uint8_t** mem_cursor);
/* Both records' entries, node records and buffers in the block (start-up, once the list
 * is built), and every HXR module linked to its node. */
void nc_hxr_init_records(MC_NC_LIST* list, const NC_CFG_INFO* cfg, uint8_t* area);
/* What a node of an HXR or simulated interface takes from its record. */
typedef struct NC_VIRT_TIMING {
  uint8_t task_class;
  uint32_t cycle_us, acyc_timeout_us, cyc_timeout_us;
  uint32_t* systime_us;
} NC_VIRT_TIMING;
/* The interface's coupling record (group 1 HXR, 2 simulated nodes), numbered. */
struct NC_NWC_REC* nc_virt_if_coupling(MC_NC_LIST* list, unsigned group, unsigned coupling_index, uint8_t if_index);
/* A node's time-outs, its shared buffers as its acyclic channel, its frames in the node
 * record (when there is one) and the coupling record it keeps. */
void nc_virt_node_connect(NC_MOD* mod, unsigned channel, HxrAxisCfg* node, const NC_VIRT_TIMING* timing,
                          struct NC_NWC_REC* coupling);
/* The coupling record's cycle and extended flag, the flag in the first module's trace,
 * and the interface's memory as its broadcast area. */
void nc_virt_if_finish(MC_NC_LIST* list, struct NC_NWC_REC* coupling, NC_MOD* first, uint8_t ext,
                       const NC_VIRT_TIMING* timing, HxrIfCfg* entry);
/* Connects the nodes of one interface entry before the start. */
void HXR_IF_Init(MC_NC_LIST* list, unsigned coupling_index, HXR_NcCfg* rec, HxrIfCfg* entry);
void init_HXR_Node_CycUsDrv(HxrAxisCfg* node, NC_MOD* mod, unsigned channel);
void HXR_NcCfg_SpecialPar_Info(MC_NC_LIST* list);
/* 0, or 1 with the start-up error 32230 after its logger entry. */
unsigned HXR_CallStartFunction(MC_NC_LIST* list, HXR_NcCfg* rec, const char* name);
/* The written length, or 20919 while the previous request is not taken (as a negative
 * answer: the status in *status). */
uint16_t HXR_AcycWrite(NC_MOD* mod, unsigned channel, const void* frame, uint32_t length, uint32_t* written);
uint16_t HXR_AcycRead(NC_MOD* mod, unsigned channel, void* buffer, uint32_t size, uint32_t* received);
/* The same in the form of the acyclic channel's transport slots. */
uint16_t nc_hxr_write_slot(uint32_t handle, const void* frame, uint32_t length, uint32_t* status, uint8_t channel);
uint16_t nc_hxr_read_slot(uint32_t handle, void* buffer, uint32_t size, uint32_t* received, uint8_t channel);

#ifdef __cplusplus
}
#endif
#endif
