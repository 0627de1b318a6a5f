/* Start-up and cycle of an instance (see hxr_start.h). All memory is taken at start from
 * the kernel and never given back; nothing in the cycle allocates. */
#include "hxr_start.h"
#include "orv10/orv_atomic.h"
#include "hxr_cam_pars.h"
#include "hxr_cycdata.h"
#include "hxr_ctrl.h"
#include "hxr_cycsys.h"
#include "hxr_fifo.h"
#include "hxr_fctblk.h"
#include "hxr_fb_io.h"
#include "hxr_heap.h"
#include "hxr_trace.h"
#include "hxr_msg.h"
#include "hxr_parid_tab.h"
#include "hxr_quickstop.h"
#include "hxr_rx_chan.h"
#include "hxr_send_chan.h"
#include "hxr_sequ.h"
#include "hxr_sgen.h"
#include "hxr_stop.h"
#include "hxr_vax.h"
#include "hxr_homing.h"
#include "zr/pv.h"
#include "zr/rtk.h"
#include "zr/symbols.h"
#include "zr/syslog.h"
#include <string.h>

/* Brings an instance from an empty record to initialised axes and then runs all its axes once per
   cycle. hxr_inst_init must come first, since it sets the allocator that hxr_start uses; hxr_start
   then builds tables, heap and time base before it initialises the interfaces with their axes. In
   the cycle, inputs are read and the manager's data taken in before the motion steps, and the
   results go back after them. The current axis is kept in the instance and shared by the called
   functions, so an axis is selected before its steps run and axes of one instance cannot be worked
   on at the same time. */
#define BOOT_STATE_START 32u
/* the simulated description of an axis without AX_HwPv: encoder, none, power stage, none, none, digital I/O */
static const uint16_t simulated_io[HXR_IO_COUNT] = {1000, 0, 1000, 0, 0, 1000};

static void* kernel_alloc(HxrInst* h, uint32_t size, uint32_t attributes, uint32_t* status) {
  (void)h;
  void* p = NULL;
  *status = RtkAllocateMemory(size, attributes, &p);
  /* The status decides, not the pointer: with an error the caller gets NULL whatever the kernel
     left in p. */
  return *status ? NULL : p;
}

void hxr_inst_init(HxrInst* h) {
  memset(h, 0, sizeof *h);
  /* Must follow the memset, which would clear it. All start-up memory goes through this pointer. */
  h->kalloc = kernel_alloc;
}

void hxr_log(HxrInst* h, uint32_t info, uint16_t cls, const char* text) {
  /* Until hxr_start has copied the record's logger the pointer is null from hxr_inst_init, and
     messages go to the system logbook. */
  if (h->logger_wr_fct) h->logger_wr_fct(HXR_LOGGER_NUMBER, info, cls, text);
  else ER_write_string(HXR_LOGGER_NUMBER, info, cls, text);
}

static void* start_alloc(HxrInst* h, uint32_t size, uint32_t* status) {
  void* p = h->kalloc(h, size, HXR_KMEM_ATTR_DATA, status);
  if (!p) hxr_log(h, *status, 1, "Error RtkAllocateMemory");
  return p;
}

/* Lets the cycle call time_stamp without a test; the measured cycle time is then 0 and the
   overload message does not appear. */
static uint32_t timestamp_none(void) { return 0; }

void hxr_select(HxrInst* h, HxrAxis* hx) {
  h->glob_hxr_ptr = hx;
  h->glax = hx->ax;
}

/* The frame layout values and the start bits of an axis. */
static void frame_layout(AxisData* ax) {
  ax->pv.p1004 = 0;
  ax->pv.p1005 = 0;
  ax->pv.p1006 = 96;
  ax->pv.p1007 = 256;
  ax->pv.p1008 = 96;
  ax->pv.p947 = 416;
  ax->status_gen |= HXR_GEN_STARTED;
  ax->status_cyc |= HXR_ST_INIT;
}

/* The axis number i counts from 1, the arrays from 0. A non-zero result ends the start of the
   interface. */
static uint32_t init_axis(HxrInst* h, HxrInterface* itf, unsigned i, HxrAxisCfg* c) {
  HxrAxis* hx = &itf->axes[i - 1];
  AxisData* ax = &itf->data[i - 1];
  hx->ax = ax;
  ax->hxr = hx;
  hx->itf = itf;
  hxr_cycfct_init(ax);
  memset(ax->fb_inst, 0, sizeof ax->fb_inst);
  hxr_select(h, hx);
  /* Maps a node back to its axis number: axis 3 on node 7 gives node_axis[7] = 3. If two axes name
     the same node, the later one stays. */
  if (i <= 255u && c->node <= 255u) itf->node_axis[c->node] = (uint8_t)i;
  hx->node = c->node;
  /* hxr_init_com */
  hx->cyc_req = (HxrCycParRecord*)c->cyc_par_request;
  hx->cyc_resp = (HxrCycParRecord*)c->cyc_par_response;
  hx->acyc_req = (HxrAcycBuffer*)c->acyc_request;
  hx->acyc_resp = (HxrAcycBuffer*)c->acyc_response;
  hx->frame_to = (uint8_t*)c->frame_to;
  hx->frame_from = (uint8_t*)c->frame_from;
  ax->frame_to_len = c->frame_to_len;
  ax->frame_from_len = c->frame_from_len;
  /* The cycle calls all I/O slots without a null test, so each needs a callable function before
     hxr_io_init runs. */
  for (unsigned k = 0; k < HXR_IO_COUNT; ++k) hx->io[k].cyclic = hxr_io_nothing;
  hxr_encoder_init(h, ax);
  /* the axis hardware variable */
  char name[sizeof c->hw_pv + 1];
  /* The configured name may fill its field without a closing zero, so the copy has one byte more
     and is closed here. */
  memcpy(name, c->hw_pv, sizeof c->hw_pv);
  name[sizeof c->hw_pv] = 0;
  UDINT adr = 0, len = 0, elements = 0;
  const void* description = NULL;
  /* An empty or unresolved name is no error: the axis runs simulated, with the codes of
     simulated_io. A variable that is found but is an array or has another size does stop the
     start. */
  if (!name[0] || PVx_access(name, &adr, &len, &elements) != 0) {
    ax->simulated = 1;
  } else if (elements != 1) {
    hxr_log(h, elements, 1, "AX_HwPv may not be an array");
    return HXR_START_IO_DESCRIPTION;
  } else if (len != HXR_HWPV_SIZE) {
    hxr_log(h, len, 1, "Size AX_HwPv (byte)");
    return HXR_START_IO_DESCRIPTION;
  } else {
    description = (const void*)(uintptr_t)adr;
  }
  for (unsigned k = 0; k < HXR_IO_COUNT; ++k) {
    const uint32_t r = hxr_io_init(h, hx, k, ax->simulated ? simulated_io[k] : 0, description);
    if (r) return r;
  }
  hxr_net_coupling_defaults(h, ax);
  hxr_send_channels_defaults(ax);
  hxr_fifo_init(&ax->fifo, &ax->status_cyc, HXR_ST_ERROR, HXR_ST_WARNING);
  /* The runner is handed the axis's FIFO, which is therefore initialised just before. */
  hxr_sequ_runner_init(&ax->runner, &ax->status_cyc, HXR_ST_SEQU, &ax->fifo);
  ax->sequ_index = 1;
  hxr_dig_input_defaults(h, ax);
  hxr_ctrl_init(h, hx);
  hxr_eprom_ident_init(h, ax);
  hxr_brake_init(h, ax);
  hxr_eprom_fb_init(h, ax);
  frame_layout(ax);
  hxr_trace_init(h, ax);
  init_sgen_first(h, ax);
  init_stop_first(h, ax);
  hxr_vax_init(h, ax);
  init_camaut_download(h, ax);
  hxr_pctrl_init(h, ax);
  hxr_cyclic_data_defaults(h, ax);
  return 0;
}

/* A count of 0 or less succeeds without allocating. The first failing axis ends the loop, and what
   was set up before it stays. */
uint32_t hxr_init_function(HxrInst* h, HxrInterface* itf) {
  const unsigned n = itf->axis_count > 0 ? (unsigned)itf->axis_count : 0u;
  if (n) {
    uint32_t st = 0;
    itf->axes = (HxrAxis*)start_alloc(h, n * sizeof(HxrAxis), &st);
    if (!itf->axes) return st;
    itf->data = (AxisData*)start_alloc(h, n * sizeof(AxisData), &st);
    if (!itf->data) return st;
  }
  h->glob_ax = itf->data;
  for (unsigned i = 1; i <= n; ++i) {
    const uint32_t r = init_axis(h, itf, i, &itf->cfg->axes[i - 1]);
    if (r) return r;
  }
  return 0;
}

uint32_t hxr_start(HxrInst* h, HXR_NcCfg* cfg, void* cyclic) {
  h->pHXR_NcCfg = cfg;
  if (!cfg) return HXR_START_NO_RECORD;
  h->logger_wr_fct = cfg->logger;
  hxr_parid_tab_build(h);
  h->fb_types = fctblk_info_tab;
  hxr_stop_register(h);
  hxr_homing_register(h);
  h->hooks.modulo_reset = sgen_reset_modulo_offset;
  h->boot_state = BOOT_STATE_START;
  h->gv.p310 = 1;
  h->gv.p1162 = 1;
  h->gv.p626 = 1;
  const uint16_t nif = cfg->if_count;
  uint32_t st = 0, axes = 0;
  if (nif) {
    h->hxr_if_cfg.ifs = (HxrInterface*)start_alloc(h, nif * (uint32_t)sizeof(HxrInterface), &st);
    if (!h->hxr_if_cfg.ifs) return HXR_START_MEMORY;
  }
  for (uint16_t i = 0; i < nif; ++i) {
    HxrInterface* f = &h->hxr_if_cfg.ifs[i];
    f->cfg = &cfg->ifs[i];
    /* Limits the axes to 253: a record asking for 300 gets its first 253. Axis numbers thus fit
       the bytes of node_axis. */
    f->axis_count = (int16_t)(f->cfg->axis_count <= 253u ? f->cfg->axis_count : 253u);
    axes += (uint32_t)f->axis_count;
  }
  /* Three axes give 25600 + 3 * 10240 = 56320 bytes. The heap must exist before the axes are
     initialised, since the trace takes its buffer from it. */
  if (init_orv_malloc(h, HXR_HEAP_BASE + HXR_HEAP_PER_AXIS * axes)) {
    hxr_log(h, 1, 1, "Error init AllocateMemory");
    return HXR_START_MEMORY;
  }
  if (cfg->tolerance_us) {
    char text[] = "Cyclic#x: Tolerance must be zero";
    /* Replaces the x at index 7; one character is written, so the text is right for task classes 0
       to 9. */
    text[7] = (char)('0' + cfg->task_class);
    hxr_log(h, cfg->task_class, 1, text);
    return HXR_START_TOLERANCE;
  }
  h->tc_cycle_time_us = cfg->cycle_us;
  /* A cycle of 2000 us gives 0.002 s here and an inverse of 500. */
  h->tc_cycle_time = (float)cfg->cycle_us / 1000000.0f;
  h->inv_tc_cycle_time = 1.0f / h->tc_cycle_time;
  if (!cfg->systime_us) return HXR_START_NO_SYSTIME;
  /* The pointer is kept and read again in every cycle, so the time variable must outlive the
     start. */
  h->hxr_if_cfg.sys_time = cfg->systime_us;
  h->sys_time = h->pctrl_sys_time = *cfg->systime_us;
  UDINT adr = 0;
  USINT type = 0;
  h->hxr_if_cfg.time_stamp =
      sysSymFindByName("_siosGetTimeStamp", &adr, &type) == 0 && adr ? (HxrTimeStamp)(uintptr_t)adr : timestamp_none;
  /* interfaces become visible to the address checks only once their axes exist */
  for (uint16_t i = 0; i < nif; ++i) {
    h->hxr_if_cfg.if_count = (uint16_t)(i + 1u);
    if (hxr_init_function(h, &h->hxr_if_cfg.ifs[i])) return HXR_START_INTERFACE;
  }
  /* Entered last, so a failed start leaves the record's cyclic function as it was. */
  cfg->cyclic_fn = cyclic;
  return 0;
}

void hxr_com_cycle_start(HxrInst* h, HxrAxis* hx) {
  AxisData* ax = hx->ax;
  if (hx->cyc_req && hx->cyc_resp) {
    /* Copied in each cycle, even without a new request, because the trace takes its trigger and
       synchronous start bits from here. */
    ax->service = hx->cyc_req->service;
    if (hx->cyc_req->sequence != hx->cyc_resp->sequence) orv_bsys_msg_cyc(h, hx->cyc_req, hx->cyc_resp);
  }
  /* the manager writes a frame's values first and its sequence last (release): a new
   * sequence read with acquire makes the values behind it visible */
  const uint8_t seq = hx->frame_to ? orv_atomic_acquire_u8(&hx->frame_to[0]) : ax->frame_to_seq;
  /* Without a frame buffer seq equals the stored value, so the null pointer is not used. */
  if (seq != ax->frame_to_seq) {
    ax->frame_to_seq = seq;
    msg_cyclic_data_todrv(h, ax, hx->frame_to + HXR_FRAME_VALUES_AT);
  }
  get_cyclic_data(h, ax);
  if (hx->acyc_req && hx->acyc_resp && orv_atomic_acquire_u32(&hx->acyc_req->flag) &&
      !orv_atomic_acquire_u32(&hx->acyc_resp->flag)) {
    const uint32_t n = orv_bsys_msg_acyc(h, hx->acyc_req->frame, hx->acyc_resp->frame);
    orv_atomic_release_u32(&hx->acyc_req->flag, 0u);
    hx->acyc_resp->length = n;
    /* Set after frame and length, so a reader that sees the flag with acquire also sees both. */
    orv_atomic_release_u32(&hx->acyc_resp->flag, 1u);
  }
}

void hxr_com_cycle_end(HxrInst* h, HxrAxis* hx) {
  AxisData* ax = hx->ax;
  /* Must come before the status is copied into the response. */
  update_status_cyclic_bits(h, ax);
  if (hx->cyc_resp) {
    hx->cyc_resp->status = ax->status_cyc;
    hxr_monitors_copy(ax, hx->cyc_resp);
  }
  /* the values from the drive first, the echoed sequence last (release) */
  if (hx->frame_from && __atomic_load_n(&hx->frame_from[0], __ATOMIC_RELAXED) != ax->frame_to_seq) {
    /* Runs once per received frame: if the manager sent 8 and 7 stands here, the values are
       written and then 8, and later cycles skip it until the next number. */
    msg_cyclic_data_frdrv(h, ax, hx->frame_from + HXR_FRAME_VALUES_AT);
    orv_atomic_release_u8(&hx->frame_from[0], ax->frame_to_seq);
  }
  if (hx->cyc_resp) hxr_send_channels(h, ax, hx->cyc_resp);
}

void hxr_cyclic_inst(HxrInst* h) {
  const uint32_t t0 = h->hxr_if_cfg.time_stamp();
  /* Read once per cycle, so all axes work with the same time. */
  h->sys_time = h->pctrl_sys_time = *h->hxr_if_cfg.sys_time;
  h->sync0_time_us += h->tc_cycle_time_us;
  for (uint16_t i = 0; i < h->hxr_if_cfg.if_count; ++i) {
    HxrInterface* f = &h->hxr_if_cfg.ifs[i];
    h->glob_ax = f->data;
    for (int16_t k = 0; k < f->axis_count; ++k) {
      HxrAxis* hx = &f->axes[k];
      AxisData* ax = hx->ax;
      hxr_select(h, hx);
      /* Slots 0, 1, 5, 3 and 4 run before the set values are computed, slot 2 after them, so the
         power stage gets the output of this same cycle. */
      hx->io[0].cyclic(h, ax);
      hx->io[1].cyclic(h, ax);
      if (!hxr_ctrl_is_simulation(hx)) hxr_ctrl_read_inputs(h, ax);
      hx->io[5].cyclic(h, ax);
      hx->io[3].cyclic(h, ax);
      hx->io[4].cyclic(h, ax);
      hxr_com_cycle_start(h, hx);
      hxr_cycsys_run(h, ax);
      if (ax->vax_state) ax->vax_state(h, ax);
      sgen_cycle(h, ax);
      if (hx->loop_cycle) hx->loop_cycle(h, ax);
      hx->io[2].cyclic(h, ax);
      hxr_ctrl_middle(h, ax);
      hxr_com_cycle_end(h, hx);
      /* Runs after the status has been copied, so a trigger bit set here reaches the manager in
         the next cycle. */
      if (ax->trace_state) ax->trace_state(h, ax);
    }
  }
  const uint32_t t1 = h->hxr_if_cfg.time_stamp();
  /* The unsigned difference holds across a counter wrap: from 0xFFFFFFF0 to 0x10 it is 32. */
  h->low_prior_sw0_cycle = t1 - t0;
  if (h->low_prior_sw0_cycle > h->low_prior_sw0_max_cycle) h->low_prior_sw0_max_cycle = h->low_prior_sw0_cycle;
  /* cycle_time_error lets the message through once, although the maximum stays above the limit. */
  if (h->low_prior_sw0_max_cycle > h->tc_cycle_time_us && !h->cycle_time_error) {
    h->cycle_time_error = 1;
    hxr_log(h, h->low_prior_sw0_max_cycle, 2, "Maximum cycle time exceeded - CPU load too high");
  }
}
