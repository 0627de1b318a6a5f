/* Action entries: every command for an NC object enters through one of the entries and
 * the common dispatcher ncaction_hw_execute, which checks the (subject, action) pair
 * against the object, stores what the command needs in the element and the object's data,
 * sets the command state and marks the command pending (the steps run later, Part of the
 * cyclic task and the idle task), answers a few pairs at once and hands a few to the idle
 * task. Results: 0 accepted or done, 1 busy (call again), else a refusal number or, for
 * the two queries of subject 403, the value asked for.
 *
 * The byte offsets below are those of the records that the application, the motion
 * library and the later steps share (the axis structure, its axis state record, the data
 * of module and trace objects and of the network globals). */
#ifndef NC_ACTION_H
#define NC_ACTION_H
#include "orv10/nc_list.h"
#include "nc_errrec.h"
#include "orv10/orv_atomic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Refusal numbers. */
#define NC_ACT_OK                0u
#define NC_ACT_BUSY              1u
#define NC_ACT_BUSY_NO_CHANNEL   10712u
#define NC_ACT_NO_ENTRY          10720u
#define NC_ACT_BAD_SELF          10721u
#define NC_ACT_SUBJECT           10722u
#define NC_ACT_ACTION            10723u
#define NC_ACT_OBJ_TYPE          10724u
#define NC_ACT_BUSY_CHANNEL      10726u
#define NC_ACT_INDEX             10728u
#define NC_ACT_NO_DATA           10729u
#define NC_ACT_INCOMPLETE        10730u
#define NC_ACT_NO_ELEMENT        10731u
#define NC_ACT_BUFFER_LENGTH     10732u
#define NC_ACT_ERROR_WRITTEN     10733u
#define NC_ACT_SAFETY_TYPE       10734u
#define NC_ACT_SAFETY_LENGTH     10735u
#define NC_ACT_WRONG_SAFETY_KIND 10736u
#define NC_ACT_SETUP_STATE       10737u
#define NC_ACT_NOT_NETWORK_DRIVE 10743u

/* Errors entered into the object. */
#define NC_ERR_SYS_RESTART_ACK   32161u
#define NC_ERR_NETINIT_ACTIVE    32166u
#define NC_ERR_FIFO_LOST         32037u
#define NC_ERR_OBJ_DATA_INVALID  32240u
#define NC_ERR_TRACE_ACTIVE      32049u
#define NC_ERR_UPLOAD_ACTIVE     32050u
#define NC_ERR_NOT_FOR_TYPE      32194u

/* Caller flags of the dispatcher. */
#define NC_ACT_FLAG_OUTSIDE   0x1000u  /* counts as outside the manager's task class */
#define NC_ACT_FLAG_SECOND    0x2000u  /* use the axis structure's second element reference */
#define NC_ACT_FLAG_INSIDE    0x4000u  /* counts as inside it */

/* Trace events of the entries. */
#define NC_EV_ACT_TQB   65455u
#define NC_EV_ACT_CNC   65488u
#define NC_EV_ACT_LINK  65489u
#define NC_EV_ACT_APP   65490u
#define NC_EV_ACT_MC    65491u
#define NC_EV_ACT_RES   65492u
#define NC_EV_TRACE_MARK 65483u
#define NC_EV_BASIS_OFF 65449u

/* Idle-task message codes queued here. */
#define NC_IDLE_CODE_NETTRACE_SAVE  12u
#define NC_IDLE_CODE_DATAMOD_SAVE   13u
#define NC_IDLE_CODE_NETTRACE_RESET 14u
#define NC_IDLE_CODE_SUBMOD_HW      253u

/* ---- the entries -------------------------------------------------------------------- */
unsigned short ncaction_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action);
unsigned short MC_ncaction_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action,
                              unsigned short fb_id);
unsigned short CNC_ncaction_hw(void* axis, unsigned short subject, unsigned short action, unsigned short flags);
unsigned short MotionComp_ncaction_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action);
unsigned short TqbMotion_ncaction_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action);

/* The dispatcher. */
unsigned short ncaction_hw_execute(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action,
                                   unsigned short flags);
/* The caller's task class as the dispatcher counts it (see the flags above). */
unsigned nc_caller_task_class(const MC_NC_LIST* list, unsigned flags);
void SetAxObjectUserStatus_NETPHASE_INIT_STARTED(NC_MOD* mod);
/* The cyclic task entering (1) and leaving (0) the motion library's cycle hook: the
 * list's hook-running byte and the mark of the calling thread. */
void nc_hook_mark(MC_NC_LIST* list, uint8_t running);

/* ---- parts of the dispatcher (one file each) ------------------------------------------ */
unsigned short nc_act_errors(NC_OBJ_ELE* ele, uint16_t action);          /* subject 1 */
unsigned short nc_act_network(NC_OBJ_ELE* ele, uint16_t action);         /* subject 403 */
unsigned short nc_act_sys_restart_ack(NC_OBJ_ELE* ele);                  /* (33171, 257) */
unsigned short nc_act_net_trace(NC_OBJ_ELE* ele, uint16_t action);       /* subject 404 */
unsigned short nc_act_hprio(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action, unsigned flags,
                            unsigned caller_class);
/* Ordinary commands: the element's busy flag is taken already. NC_ACT_STARTED when the
 * command was stored and is to be marked pending; any other value is the answer (the
 * busy flag is then released by the caller). */
#define NC_ACT_STARTED 0xFFFFu
unsigned short nc_act_axis(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action, unsigned flags,
                           unsigned caller_class);
unsigned short nc_act_module_object(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action);
unsigned short nc_act_trace_object(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action);
/* Marks the stored command pending and runs its first step when the caller may (0). */
unsigned short nc_act_start(NC_OBJ_ELE* ele, unsigned caller_class);

/* ---- shared records ------------------------------------------------------------------ */
static inline uint8_t* nc_b(void* base, unsigned ofs) { return (uint8_t*)base + ofs; }
static inline uint16_t nc_get16(const void* base, unsigned ofs) {
  uint16_t v;
  __builtin_memcpy(&v, (const uint8_t*)base + ofs, 2);
  return v;
}
static inline void nc_put16(void* base, unsigned ofs, uint16_t v) { __builtin_memcpy((uint8_t*)base + ofs, &v, 2); }
static inline uint32_t nc_get32(const void* base, unsigned ofs) {
  uint32_t v;
  __builtin_memcpy(&v, (const uint8_t*)base + ofs, 4);
  return v;
}
static inline void nc_put32(void* base, unsigned ofs, uint32_t v) { __builtin_memcpy((uint8_t*)base + ofs, &v, 4); }
/* The axis structure's drive bits (movement kind and subject, controller on, homed,
 * movement finished) and the actual speed: application tasks (the motion library's blocks) read them with no
 * lock while this task keeps them, so every access is a relaxed atomic one (the
 * halfwords lie aligned). The writers among the manager's own accesses hold the
 * section cs_glvar, so a test-and-set of them (a movement's start) stays whole. */
static inline uint8_t nc_live_get8(const void* base, unsigned ofs) {
  return orv_atomic_relaxed_load_u8((const uint8_t*)base + ofs);
}
static inline void nc_live_put8(void* base, unsigned ofs, uint8_t v) {
  orv_atomic_relaxed_store_u8((uint8_t*)base + ofs, v);
}
static inline uint16_t nc_live_get16(const void* base, unsigned ofs) {
  return orv_atomic_relaxed_load_u16((const uint16_t*)(const void*)((const uint8_t*)base + ofs));
}
static inline void nc_live_put16(void* base, unsigned ofs, uint16_t v) {
  orv_atomic_relaxed_store_u16((uint16_t*)(void*)((uint8_t*)base + ofs), v);
}
/* A 32-bit value (a REAL's bits), aligned. */
static inline void nc_live_put32(void* base, unsigned ofs, const void* v) {
  uint32_t w;
  __builtin_memcpy(&w, v, 4);
  orv_atomic_relaxed_store_u32((uint32_t*)(void*)((uint8_t*)base + ofs), w);
}

/* Axis structure (ORV10AXIS_typ) bytes named by offset. */
#define AX_SIM_INIT        92u
#define AX_ALL_INIT        148u
#define AX_NET_INIT        172u
#define AX_NET_STARTED     173u
#define AX_NET_UP          NC_AX_NET_UP
#define AX_RESTART         175u
#define AX_INFO_PARID      216u
#define AX_INFO_ANSWER     220u
#define AX_VCTRL_ON        NC_AX_CONTROLLER_ON
#define AX_MOVE_KIND       NC_AX_DRIVE_CMD
#define AX_MOVE_SUBJECT    650u
#define AX_HOMING_DETAIL   NC_AX_HOMING_OK
#define AX_MOVE_DETAIL     748u
#define AX_STOP_TRIGGER    784u
#define AX_SETUP_STATE     804u   /* setup area: u8 state, +805 running byte */
#define AX_SETUP_RUNNING   805u
#define AX_SETUP_CMD       806u   /* u16 setup command */
#define AX_CMD_ERR_NUMBER  1160u
#define AX_CMD_ERR_FLAG1   1162u
#define AX_CMD_ERR_FLAG2   1163u
#define AX_ELE_REF1        1216u
#define AX_ELE_REF2        1220u

/* Axis state record (228 bytes behind the axis structure): the NC manager's own layout of
 * the fields that the dispatcher and the steps share. */
#define AS_SETUP_SUBMODE   8u     /* u16 sub-mode of the identification that runs */
#define AS_SEQ_DONE        10u
#define AS_STOP_PARAMS     NC_AXST_STOP_DECEL  /* four bytes of stop parameters */
#define AS_CMD_ERROR       NC_AXST_CMD_ERROR   /* command-error byte (PLCopen state mode) */
#define AS_CMD_DONE        NC_AXST_CMD_DONE    /* command-done byte (PLCopen state mode) */
#define AS_RESULT          AS_CMD_ERROR  /* cleared when a group's initialisation starts */
#define AS_SETUP_SAVE      18u
#define AS_SETUP_SAVE_REQ  19u    /* setup subject whose results the idle task saves */
#define AS_MOVE_SAVED      24u    /* u16 kind, u16 subject */
#define AS_OVERRIDE_SENT   28u    /* u16 pair: the override last sent */
#define AS_HOMING_PHASE    34u    /* 10 started, 20 waiting for the drive, 1 read the result */
#define AS_STOP_REQUEST    NC_AXST_STOP_BUSY    /* a stop runs: the record is in use */
#define AS_STOP_MODE       NC_AXST_STOP_REQUEST /* the motion library's stop request */
#define AS_CTRL_MODE       39u    /* controller mode last sent to the drive */
#define AS_NO_DRIVE_ERRORS 40u
#define AS_OVERRIDE_FLAGS  41u    /* bit 1: controller setup with override -1 */
#define AS_XFER_MODE       88u    /* transfer area: u8 mode */
#define AS_XFER_WORD92     92u
#define AS_XFER_WORD94     94u
#define AS_XFER_PARALLEL   98u
#define AS_XFER_PERMIT     99u
#define AS_XFER_RECORD     108u   /* address of the caller's data-block record */
#define AS_XFER_SETUP_REF  120u   /* address of the axis structure of the setup */
#define AS_SETUP_REF       124u   /* address of the axis structure of the running setup */
#define AS_SETUP_STATUS    128u   /* u16 */
#define AS_SETUP_SUBJECT   130u
#define AS_SETUP_ACTIVE    131u
#define AS_SETUP_INTERVAL  132u   /* u16 */
#define AS_SETUP_COUNTDOWN 134u   /* u16 */
#define AS_IDENT_WORD      136u   /* i32 last identification state, -1 none */
#define AS_IDENT_BYTES     140u   /* the four identification state bytes */
#define AS_GENERAL_BITS    144u   /* u32 last general status bits of the drive */
#define AS_SEQ_RECORD      112u   /* address of the caller's sequence record */
#define AS_SEQ_BUSY        116u
#define AS_SEQ_DONE_WAIT   117u
#define AS_SEQ_WAIT_COUNT  118u   /* u16 */
#define AS_NWC_AREA        148u   /* 32 bytes: +0 address of the caller's coupling record */
#define AS_TEXT_REQ        180u   /* 48 bytes: copy of the error display record */
ORV10_STATIC_ASSERT(AS_TEXT_REQ + 48u <= NC_AXIS_STATE_SIZE, "text request inside the axis state record");

/* The module record's drive information (408 bytes in its reserved area). */
#define NC_MOD_DRIVE_INFO      7572u
#define NC_MOD_DRIVE_INFO_SIZE 408u
ORV10_STATIC_ASSERT(NC_MOD_DRIVE_INFO + NC_MOD_DRIVE_INFO_SIZE <= sizeof(NC_MOD), "drive information inside NC_MOD");

/* Module object data (NC_MODOBJ_DATA). Its words at +288 to +299 are the command link's
 * (link/nc_link.h), +336 to +375 those of the module-object commands (link/nc_modcmd.h). */
#define MO_TRACE_ACTIVE    92u    /* u8 the drive's parameter trace is active */
#define MO_TRACE_STATE     96u
#define MO_REQUEST         336u   /* u16 request word */
#define MO_POLL_COUNT      340u   /* u16 countdown of the trace-status poll */
#define MO_JOB_ERR         344u   /* ErrorRecord of the running ordinary job */
#define MO_HP_ERR          352u   /* ErrorRecord of the running high-priority job */
#define MO_JOB_ELE         364u   /* element to which the ordinary job's error goes */
#define MO_XFER_ELE        368u   /* the requesting element of the high-priority job */
#define MO_XFER            372u   /* address of the transfer area of the requesting axis */
#define MO_TEXT_REQ        376u   /* 48 bytes up to the record's end */
ORV10_STATIC_ASSERT(MO_TEXT_REQ + 48u == NC_MODOBJ_AREA_SIZE, "text request at the module object's end");
/* Multi-axis trace object data (NC_MULTI_TRACE and the manager's part behind it). */
#define MT_TRACE_STATE     92u
#define MT_UPLOAD          928u
#define MT_TEXT_REQ        2388u  /* 48 bytes at the end of the object's area */
ORV10_STATIC_ASSERT(MT_TEXT_REQ + 48u == NC_MULTI_TRACE_AREA, "text request at the trace area's end");
/* Network globals (ncNET_GLOBAL). */
#define NG_INIT_RUNNING    92u
#define NG_INIT_REQUESTED  93u
#define NG_REINIT          94u
#define NG_TRACE_ON        96u
#define NG_RESET_BUSY      97u
#define NG_MARK_98         98u
#define NG_MARK_SET        99u
#define NG_SAVE_STATUS     100u
#define NG_TEXT_REQ        108u
ORV10_STATIC_ASSERT(NG_TEXT_REQ + 48u <= NC_NET_GLOBAL_SIZE, "text request inside the network globals");

/* Channel masks (cyclic status record +8 .. +13). */
#define MASK_MOTION_ACTIVE 0u
#define MASK_MOTION_DONE   1u
#define MASK_STOP_REQUEST  2u
#define MASK_MOTION_START  3u
#define MASK_SETUP_STOP    4u
#define MASK_SETUP_RUNNING 5u

static inline uint8_t* nc_mask(NC_OBJ_ELE* ele, unsigned which) {
  return &ele->module->status_rec[ele->index % NC_AXIS_CHANNELS].trace[which];
}
static inline uint8_t* nc_axis_state(NC_OBJ_ELE* ele) { return (uint8_t*)ele->axis_state; }
static inline NC_CHANNEL_CMD* nc_channel(NC_OBJ_ELE* ele) {
  return &ele->module->channel[ele->index % NC_AXIS_CHANNELS];
}
/* The answer to a busy element: 1 when its commands are enabled (call again), else the
 * refusal by its channel's presence. */
static inline unsigned short nc_act_busy_answer(const NC_OBJ_ELE* ele) {
  if (ele->cmd_enabled) return NC_ACT_BUSY;
  return ele->module->channel[ele->index % NC_AXIS_CHANNELS].present ? NC_ACT_BUSY_CHANNEL : NC_ACT_BUSY_NO_CHANNEL;
}
/* The element's error record: ParID 0, information 0. */
static inline void nc_act_enter_error(NC_OBJ_ELE* ele, uint16_t number) {
  const ErrorRecord rec = {0, number, 0};
  write_err_rec(ele, &rec);
}

#ifdef __cplusplus
}
#endif
#endif
