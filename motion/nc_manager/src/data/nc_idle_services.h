/* Idle-time services over data modules and the network trace: a data module made from a
 * caller's data (the motion library's data-object save), and the network trace reset or
 * saved into an NC data module or a file. They run in the idle task only; each reports
 * through an ErrorRecord and answers 1 on error. */
#ifndef NC_IDLE_SERVICES_H
#define NC_IDLE_SERVICES_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_DATMOD_NOT_NC       32132u
#define NC_ERR_DATMOD_TYPE         32133u
#define NC_ERR_DATMOD_TYPE_READ    32134u
#define NC_ERR_TRACE_TARGET        32410u
#define NC_ERR_DATOBJ_NO_REQUEST   32411u
#define NC_ERR_DATOBJ_NO_NAME      32412u
#define NC_ERR_DATOBJ_NO_DATA      32413u
#define NC_ERR_DATOBJ_NO_LENGTH    32414u
#define NC_ERR_DATOBJ_FORMAT       32428u

/* The data-object save request (the motion library's record). */
#define NC_DOSR_IDENT    0u   /* u32 out */
#define NC_DOSR_DONE     4u   /* u8 out */
#define NC_DOSR_ERROR    5u   /* u8 out */
#define NC_DOSR_ERR_REC  8u   /* ErrorRecord out */
#define NC_DOSR_NAME     16u  /* 32 characters */
#define NC_DOSR_TYPE     48u  /* u16, the low byte used */
#define NC_DOSR_TYPEWORD 52u  /* u16 */
#define NC_DOSR_VERSION  54u  /* u16 */
#define NC_DOSR_LENGTH   56u  /* u32 */
#define NC_DOSR_DATA     60u  /* u32 address */

/* The network-trace save request in the network-global object's data (offsets there). */
#define NG_SAVE_IDENT    100u /* u32 out */
#define NG_SAVE_DONE     104u /* u8 out */
#define NG_SAVE_ERROR    105u /* u8 out */
#define NG_SAVE_NAME     108u /* 32 characters */
#define NG_SAVE_DEVICE   140u /* 32 characters */
#define NG_SAVE_TARGET   172u /* u16: 0 NC data module, 1 file, 2 file with the time in its name */
#define NG_SAVE_FORMAT   174u /* u16, only 0 */
#define NG_SAVE_ERR_REC  176u /* ErrorRecord */

#define NC_TRACE_SAVE_HDR 48u
#define NC_MODTYP_NET_TRACE 30u

unsigned rzt_cmd_create_datmo(MC_NC_LIST* list, uint8_t* req, ErrorRecord* err);
void rzt_cmd_reset_network_trace(MC_NC_LIST* list, NC_MOD* mod, uint8_t* net_global);
/* `ng` is the network-global object's data. */
unsigned rzt_cmd_save_network_trace(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* ng, ErrorRecord* err);
/* The 48-byte header of a saved network trace. */
void nc_net_trace_save_header(const MC_NC_LIST* list, uint8_t hdr[NC_TRACE_SAVE_HDR]);

/* The idle task's handling of the messages 12, 13 and 14 (results into the requests). */
void nc_idle_save_network_trace(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* save_req);
void nc_idle_create_datmo(MC_NC_LIST* list, uint8_t* req);
void nc_idle_reset_network_trace(MC_NC_LIST* list, NC_MOD* mod, uint8_t* net_global);

/* An existing module of the name must be an NC data module of the type (32132, 32133,
 * 32134): 0 (none of that name, or one of the type), or 1 with the error. */
unsigned nc_existing_datmod_ok(MC_NC_LIST* l, const char* name, uint8_t type, ErrorRecord* err);

#ifdef __cplusplus
}
#endif
#endif
