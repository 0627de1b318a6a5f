/* The device-controller library's records: the per-axis state AxisData, the per-axis
 * link HxrAxis, the per-interface HxrInterface, the ParID table records, and HxrInst,
 * which holds everything one started HXR_NcCfg owns (the cycle's globals, the answer
 * state of a request, the segment heap, the ParID tables). Every function of the library
 * works on one HxrInst; the loaded module keeps the instance its record started, a
 * simulated network drive one of its own. Parts of AxisData that later parts of the
 * library fill stay zero here. */
#ifndef HXR_TYPES_H
#define HXR_TYPES_H
#include <stddef.h>
#include <stdint.h>
#include "orv10/nc_list.h"
#include "Orv10hxr.h"
#include "hxr_io_types.h"
#include "hxr_ctrl_types.h"
#include "hxr_cam_types.h"
#include "hxr_camaut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HxrInst HxrInst;
typedef struct AxisData AxisData;
typedef struct HxrAxis HxrAxis;
typedef struct HxrInterface HxrInterface;

/* ---- ParID tables ---- */
#define HXR_PARID_TAB_SIZE 1801u
#define HXR_PARID_MAX      1799u
#define HXR_HXR_TAB_FIRST  64200u
#define HXR_HXR_TAB_SIZE   51u
#define HXR_GRP_LISTS      26u
#define HXR_GRP_SLOTS      5u

/* data types (b8 bits 2 to 7) */
enum {
  HXR_T_NIL = 0, HXR_T_BOOL = 1, HXR_T_I1 = 2, HXR_T_I2 = 3, HXR_T_I4 = 4, HXR_T_UI1 = 5,
  HXR_T_UI2 = 6, HXR_T_UI4 = 7, HXR_T_R4 = 8, HXR_T_HANDLER = 9, HXR_T_FIXBLOCK = 10,
  HXR_T_HANDLER2 = 11, HXR_T_GROUP = 12, HXR_T_BLOCK = 13, HXR_T_BLOCK2 = 14,
  HXR_T_FIXBLOCK_H = 15, HXR_T_FIXBLOCK_H2 = 16, HXR_T_8BYTE = 17
};
/* record bits */
#define HXR_B8_READ     0x01u
#define HXR_B8_WRITE    0x02u
#define HXR_B9_LOOP     0x80u /* may be written while loop control is active */
#define HXR_B9_RDHND    0x40u /* read handler runs before the value is read */
#define HXR_B9_LEN_MASK 0x3Fu
#define HXR_B10_CYCLIC  0x01u
#define HXR_B10_PAIR    0x04u
#define HXR_B10_AXIS    0x08u /* variable is an offset into AxisData */

/* What a write handler receives: the ParID and one 32-bit slot per value (a group's
 * members in list order). A read handler is called with none. */
typedef struct HxrValue {
  uint16_t par_id;
  uint16_t res;
  uint32_t slot[HXR_GRP_SLOTS];
} HxrValue;
typedef void (*HxrHandler)(HxrInst* h, const HxrValue* v);

typedef struct HxrParRec {
  uintptr_t var;       /* address, or offset into AxisData (HXR_B10_AXIS) */
  HxrHandler handler;
  uint8_t b8, b9, b10, b11;
} HxrParRec;

/* One plain value per ParID of the catalogue that has one: the variable a record points
 * to unless the record names a member of its own (see hxr_parid_tab.c). */
/* HxrPair, the position pair, is declared in hxr_pair.h. */
/* A bound source of the cam automat: integer at its width, fraction, error status. */
typedef struct HxrAutSrc {
  const void* i;
  uint8_t width;
  const float* f;
  const int32_t* err;
} HxrAutSrc;

/* The sources of one cam automat and their copies taken each cycle. */
typedef struct HxrAutIo {
  HxrAutSrc src, add_ma, add_sl, k;
  HxrAutSrc sl_latch, evpar[4];
  HxrAutSrc msrc[3];          /* the states' own masters, master entries 1 to 3 (637) */
  CamPos master, mcopy[3];
  int32_t master_err, merr[3];
  CamAutIn in;
} HxrAutIo;

typedef struct HxrParVals {
#define HXR_SLOT_NIL(id)
#define HXR_SLOT_BOOL(id) uint8_t p##id;
#define HXR_SLOT_I1(id) int8_t p##id;
#define HXR_SLOT_I2(id) int16_t p##id;
#define HXR_SLOT_I4(id) int32_t p##id;
#define HXR_SLOT_UI1(id) uint8_t p##id;
#define HXR_SLOT_UI2(id) uint16_t p##id;
#define HXR_SLOT_UI4(id) uint32_t p##id;
#define HXR_SLOT_R4(id) float p##id;
#define HXR_PAR(id, type, ...) HXR_SLOT_##type(id)
#define HXR_PAIR(id, ...) HxrPair p##id;
#define HXR_GROUP(...)
#define HXR_SEG(...)
#define HXR_BLOCK(...)
#define NC_ONLY(...)
#include "orv10/parid_rows.h"
#undef HXR_PAR
#undef HXR_PAIR
#undef HXR_GROUP
#undef HXR_SEG
#undef HXR_BLOCK
#undef NC_ONLY
  uint8_t res_end;
} HxrParVals;

/* ---- error FIFO ---- */
#define HXR_FIFO_SIZE 16
#define HXR_ST_ERROR   0x10000u
#define HXR_ST_WARNING 0x20000u
#define HXR_ST_SEQU    0x2000u   /* the axis's parameter sequence has completed */
#define HXR_ST_INIT    0x100000u /* set at start with the frame layout */
#define HXR_GEN_STARTED 0x1u     /* "Status: General bits": the axis is started */
typedef struct HxrFifoEntry {
  uint16_t number;
  uint32_t info;
} HxrFifoEntry;
typedef struct HxrErrFifo {
  uint32_t error_bit, warning_bit;
  uint32_t cur_error_bit, cur_warning_bit;
  int16_t wr, rd;
  int16_t error_count, warning_count;
  uint8_t overflow;
  uint32_t last_number, last_info;
  HxrFifoEntry entry[HXR_FIFO_SIZE];
  uint32_t* status;  /* the status word the bits are shown in */
} HxrErrFifo;

/* ---- the cyclic function list (one per axis, see hxr_cycsys.h) ---- */
typedef void (*HxrCycFn)(HxrInst* h, AxisData* ax, void* obj);
#define HXR_CYC_SYS_MAX 16
/* One element of the list: in the list exactly while its function is set. */
typedef struct HxrCycEl {
  struct HxrCycEl* prev;
  struct HxrCycEl* next;
  HxrCycFn fn;
  void* arg;
} HxrCycEl;
/* ---- drive function blocks: instance table of an axis (see hxr_fctblk.h) ---- */
#define HXR_FB_TYPES 30
#define HXR_FB_INSTANCES 16

/* ---- parameter sequences ---- */
#define HXR_SEQU_SLOTS 10
typedef struct HxrSequSlot {
  uint8_t* data;
  uint32_t length;
} HxrSequSlot;
typedef struct HxrSequRunner {
  uint16_t count;       /* parameters written */
  uint16_t index;       /* running sequence, 0 = none */
  uint8_t phase;        /* 0: next entry on a word boundary, 1: in the middle of a word */
  const uint8_t* cursor;
  int32_t remaining;
  uint32_t status_bit;
  uint32_t* status;     /* the status word of its axis */
  HxrErrFifo* fifo;     /* the FIFO refusals go to */
} HxrSequRunner;

/* ---- block transfer (per axis) ---- */
typedef void (*HxrRefill)(HxrInst* h, AxisData* ax);
typedef struct HxrBlockXfer {
  uint16_t upl_parid;
  uint32_t upl_remaining;
  uint16_t dnl_parid;
  uint32_t dnl_remaining;
  uint8_t* dnl_buf;
  uint32_t dnl_length;     /* bytes of the download buffer */
  uint32_t* dnl_cursor;
  const uint32_t* upl_cursor;
  const uint32_t* upl_end;
  uint32_t upl_words;      /* words of the upload left to load (loads stop there) */
  HxrRefill upl_refill;
  uint8_t upl_byte_count;
  uint32_t upl_shift;
  uint8_t dnl_bit_count;
  uint32_t dnl_collect;
  uint32_t seg_size;       /* 6 cyclic, 252 acyclic */
  uint16_t fb_parid;
  uint8_t completing;      /* set while a completed download's handler runs */
  uint8_t keep_buffer;     /* the completing handler took the buffer over */
  const HxrParRec* dnl_rec;
} HxrBlockXfer;

/* ---- the set-value generator's records ---- */
#include "hxr_sgen_types.h"
/* ---- the drive trace (hxr_trace.h) ---- */
#include "hxr_trace_types.h"
/* ---- the movement stop's record ---- */
#include "hxr_stop_types.h"
/* ---- the homing procedure's record ---- */
#include "hxr_homing_types.h"

/* ---- the per-axis records ---- */
typedef void (*HxrAxisFn)(HxrInst* h, AxisData* ax);
struct AxisData {
  HxrAxisFn vax_state;        /* the virtual axis's state function (first member) */
  HxrAxisFn trace_state;      /* the trace's current state function */
  HxrAxis* hxr;
  uint8_t simulated;          /* AX_HwPv is missing: fully simulated */
  uint32_t frame_to_len, frame_from_len;
  uint8_t frame_to_seq;       /* last received sequence of the frame to the drive */
  uint8_t service;            /* last service byte of the cyclic parameter request (1069) */
  uint8_t ctrl_state;         /* controller state: 0 off (loop control not active) */
  uint16_t sim_command;       /* the last simulation-mode command (110) */
  uint32_t status_cyc;        /* "Status: Cyclic bits" (179) */
  uint32_t status_gen;        /* "Status: General bits" (178) */
  HxrErrFifo fifo;
  HxrSequSlot sequ[HXR_SEQU_SLOTS];
  uint16_t sequ_index;        /* 751, 1 to 10 */
  uint32_t sequ_length;       /* length noted at the start of a sequence download */
  HxrSequRunner runner;
  HxrBlockXfer xfer;
  /* the cyclic function list: its four anchors, and the elements that hxr_cycsys_add
   * enters into the system group */
  HxrCycEl cyc_start, cyc_front, cyc_block, cyc_end;
  HxrCycEl cyc_sys[HXR_CYC_SYS_MAX];
  void* fb_inst[HXR_FB_TYPES * HXR_FB_INSTANCES]; /* by type x 16 + instance */
  uint16_t crosslink_axis, crosslink_station;
  uint16_t crosslink_parid;
  HxrParVals pv;
  /* digital inputs, life sign of the data to the drive, receive channels (hxr_io_types.h) */
  HxrDigIn din;
  HxrLifeSign lifesign;
  HxrRxChan rx[HXR_RX_CHANNELS];
  HxrSendChan send[HXR_SEND_CHANNELS];
  HxrCycData cd;
  uint32_t ctrl_error;        /* the controller error word (0x100 network, 0x20000 quickstop, ...) */
  uint16_t stop_starts;       /* stops asked of the movement stop (counted by its entry) */
  uint8_t stop_code;          /* the ramp code of the last one */
  /* controller I/O and control (hxr_ctrl_types.h): encoders 1 and 2, the holding brake,
   * the position controller and the controller's own members */
  HxrEncoder enc[2];
  HxrBrake brake;
  HxrPosCtrl lreg;
  HxrCtrl ctrl;
  SgenData sgen;              /* the set-value generator (hxr_sgen.h) */
  HxrVax vax;                 /* the virtual axis's movements (hxr_vax.h) */
  SpfState spf;               /* its profile generator (hxr_profile.h) */
  HxrTrace trc;               /* the drive trace (hxr_trace.h) */
  HxrStop stop;               /* the movement stop (hxr_stop.h) */
  HxrHoming refp;             /* the homing procedure (hxr_homing.h) */
  CamDataStore cam;           /* the cam data store (hxr_cam_store.h) */
  /* the real axis's cam automat (hxr_camaut.h), driven by the set-value generator, and
   * its sources: the master (ParID 503), the additive master and slave (579, 581), the
   * slave factor (795) and the states' own masters (637), bound position sources, the
   * slave latch (605) and the event
   * ParIDs (936 to 939), bound integer sources; the copies taken each cycle */
  CamAutomat aut;
  CamAutomat aut_v;           /* the virtual axis's cam automat (hxr_vax.h) */
  HxrAutIo aut_io[2];         /* the sources of the real (0) and the virtual (1) automat */
  uint8_t aut_sel;            /* while a "VAX" automat ParID is handled: 1 */
};

#define HXR_IO_COUNT 6
typedef struct HxrIo {
  HxrAxisFn cyclic;
  void* inst;
} HxrIo;
struct HxrAxis {
  uint16_t node;
  HxrCycParRecord* cyc_req;
  HxrCycParRecord* cyc_resp;
  HxrAcycBuffer* acyc_req;
  HxrAcycBuffer* acyc_resp;
  uint8_t* frame_to;
  uint8_t* frame_from;
  HxrIo io[HXR_IO_COUNT];  /* primary encoder, second encoder, power stage, trigger 1, 2, digital I/O */
  HxrAxisFn out_write, out_emergency, out_ctrl, loop_cycle;
  float out_speed;
  AxisData* ax;
  HxrInterface* itf;
  HxrLoop loop;            /* the controller's members (hxr_ctrl_types.h) */
};

struct HxrInterface {
  int16_t axis_count;
  HxrAxis* axes;
  AxisData* data;
  HxrIfCfg* cfg;
  uint8_t node_axis[256];  /* axis number (1 to 255) by node number, 0 for none */
};

/* ---- the segment heap ---- */
typedef void* (*HxrKernelAlloc)(HxrInst* h, uint32_t size, uint32_t attributes, uint32_t* status);
typedef struct HxrHeap {
  uint8_t* first;         /* first segment */
  uint32_t seg_size;
} HxrHeap;

typedef uint32_t (*HxrTimeStamp)(void);

/* ---- one started record ---- */
struct HxrInst {
  HXR_NcCfg* pHXR_NcCfg;
  NC_LOGGER_FN logger_wr_fct;
  HxrKernelAlloc kalloc;          /* the kernel's memory (RtkAllocateMemory) */
  void* owner;                    /* who runs this instance (a simulated drive), or 0 */
  struct {
    uint32_t* sys_time;
    HxrTimeStamp time_stamp;
    uint16_t if_count;
    HxrInterface* ifs;
  } hxr_if_cfg;
  AxisData* glax;
  HxrAxis* glob_hxr_ptr;
  AxisData* glob_ax;
  uint32_t tc_cycle_time_us;
  float tc_cycle_time, inv_tc_cycle_time;
  uint32_t sys_time, pctrl_sys_time, sync0_time_us;
  uint32_t low_prior_sw0_cycle, low_prior_sw0_max_cycle;
  uint8_t cycle_time_error;
  uint16_t boot_state;            /* 1052 */
  /* the answer state of one request */
  const uint8_t* cob_rd_dat_ptr;
  uint8_t* cob_wr_dat_ptr;
  uint16_t resp_error_no;
  uint32_t resp_error_add_info;
  uint8_t write_resp_error;
  uint8_t* resp_par_ptr;          /* the answer's ParID field */
  uint8_t* resp_end;              /* the end of the answer's data */
  uint16_t req_parid;             /* the ParID being dispatched */
  const uint8_t* pReq_loc;
  uint8_t* pResp_loc;
  uint32_t acycsend_size;
  HxrHeap heap;
  /* the ParID tables of this instance (1080 to 1089 redirect records of its own) */
  HxrParRec parid_tab[HXR_PARID_TAB_SIZE];
  HxrParRec hxr_parid_tab[HXR_HXR_TAB_SIZE];
  /* records of ParIDs above both tables that an owner registers (the simulated network
   * drive's own words): ParIDs ext_first to ext_first + ext_count - 1; the dispatcher's
   * look-up and the source resolution find those the owner has entered (b8 set) like the
   * table's own, the others stay function-block ParIDs */
  HxrParRec* ext_tab;
  uint16_t ext_first, ext_count;
  uint32_t sysvar_addr[10];       /* the addresses 1080 to 1089 gave */
  HxrParVals gv;                  /* the values of the library-wide ParIDs */
  /* the function-block type table (30 entries), registered by the start (hxr_fctblk.h) */
  const struct FbTypeInfo* fb_types;
  /* the axis hooks (hxr_axis_hooks.h): what the movement stop, the homing procedure,
   * the virtual axis and the set-value generator register at the start for the lower
   * files that call them; while one is 0 its hook does nothing */
  struct {
    void (*start_stop)(HxrInst* h, AxisData* ax, uint8_t code, uint8_t off);
    HxrAxisFn run_stop, homing_ack, homing_stop, vax_abort, modulo_reset;
  } hooks;
};

/* The position controller's total delay in cycles (N_t), which the set-value generator
 * waits at the end of a movement. */
static inline uint32_t pctrl_total_delay(const HxrInst* h, const AxisData* ax) {
  (void)h;
  return (uint32_t)ax->lreg.n_total;
}

#ifdef __cplusplus
}
#endif
#endif
