/* Parameter sequences: the download and upload of a sequence (ParIDs 750, 544, 751),
 * its start (752) and the runner, which writes one entry per cycle and stops at the end
 * of the downloaded data or at the first refused parameter. */
#include "hxr_sequ.h"
#include "hxr_cycsys.h"
#include "hxr_fifo.h"
#include "hxr_heap.h"
#include "hxr_msg.h"
#include <string.h>

static HxrSequRunner* no_vax_runner(AxisData* ax) {
  (void)ax;
  return NULL;
}
HxrSequRunner* (*hxr_vax_runner)(AxisData* ax) = no_vax_runner;

int hxr_sequ_decode(const uint8_t* d, uint32_t length, uint32_t at, HxrSequEntry* e) {
  memset(e, 0, sizeof *e);
  if (at > length || length - at < 6u) return 0;
  const uint8_t* p = d + at;
  e->par_id = (uint16_t)(p[0] | p[1] << 8);
  memcpy(e->data, p + 2, 4);
  e->length = 6;
  if (length - at >= 12u && p[6] == 0 && p[7] == 0) {
    memcpy(e->data + 4, p + 8, 2);
    e->length = 12;
  }
  return 1;
}

void hxr_sequ_runner_init(HxrSequRunner* r, uint32_t* status, uint32_t status_bit, HxrErrFifo* fifo) {
  memset(r, 0, sizeof *r);
  r->status = status;
  r->status_bit = status_bit;
  r->fifo = fifo;
}

static HxrSequRunner* runner_of(AxisData* ax, uint16_t index) {
  if (!index) return NULL;
  if (ax->runner.index == index) return &ax->runner;
  HxrSequRunner* v = hxr_vax_runner(ax);
  return v && v->index == index ? v : NULL;
}

uint16_t hxr_sequ_start(HxrInst* h, AxisData* ax, HxrSequRunner* r, uint32_t index) {
  *r->status &= ~r->status_bit;
  if (check_range_ui4(h, index, 1, HXR_SEQU_SLOTS)) return h->resp_error_no;
  if (r->index) return pmod_write_error_resp(h, HXR_ERR_SEQU_ACTIVE, NULL), HXR_ERR_SEQU_ACTIVE;
  const HxrSequSlot* s = &ax->sequ[index - 1];
  if (!s->data) return pmod_write_error_resp(h, HXR_ERR_SEQU_MISSING, NULL), HXR_ERR_SEQU_MISSING;
  r->count = 0;
  r->phase = 0;
  r->cursor = s->data;
  r->remaining = (int32_t)s->length;
  r->index = (uint16_t)index;
  hxr_cycsys_add(ax, wr_para_record_sequ_obj, r);
  return 0;
}

static void runner_stop(AxisData* ax, HxrSequRunner* r, int completed) {
  hxr_cycsys_remove(ax, wr_para_record_sequ_obj, r);
  r->index = 0;
  if (completed) *r->status |= r->status_bit;
  else *r->status &= ~r->status_bit;
}

void wr_para_record_sequ_obj(HxrInst* h, AxisData* ax, void* obj) {
  HxrSequRunner* r = (HxrSequRunner*)obj;
  const uint16_t index = r->index;
  const HxrSequSlot* s = &ax->sequ[index - 1];
  const uint32_t at = (uint32_t)(r->cursor - s->data);
  HxrSequEntry e;
  if (r->remaining <= 0 || !hxr_sequ_decode(s->data, s->length, at, &e)) {
    runner_stop(ax, r, 1); /* a tail shorter than an entry ends the sequence */
    return;
  }
  r->cursor += e.length;
  r->phase = (uint8_t)(((at + e.length) & 3u) != 0);
  r->remaining -= e.length;
  if (r->remaining <= 0) runner_stop(ax, r, 1);
  /* the write answers into a scratch answer of its own */
  uint8_t answer[2 + 8];
  const uint8_t* rd = h->cob_rd_dat_ptr;
  uint8_t* wr = h->cob_wr_dat_ptr;
  uint8_t* par = h->resp_par_ptr;
  uint8_t* end = h->resp_end;
  h->resp_par_ptr = answer;
  h->cob_wr_dat_ptr = answer + 2;
  h->resp_end = answer + sizeof answer;
  h->cob_rd_dat_ptr = e.data;
  h->resp_error_no = 0;
  msg_wr(h, e.par_id);
  h->cob_rd_dat_ptr = rd;
  h->cob_wr_dat_ptr = wr;
  h->resp_par_ptr = par;
  h->resp_end = end;
  if (h->resp_error_no) {
    const uint32_t info = r->count + 65536u * index, err_info = h->resp_error_add_info;
    write_error_fifo(r->fifo, HXR_ERR_SEQU_WRITE, &info);
    write_error_fifo(r->fifo, h->resp_error_no, &err_info);
    runner_stop(ax, r, 0);
    h->resp_error_no = 0;
  }
  ++r->count;
}

/* ---- the handlers ---- */

/* 750 and 544: at the start of the download (544 with its index first), at its
 * completion the slot takes the buffer over; a read of 750 uploads the current slot. */
void pmod_wr_sequ_data(HxrInst* h, const HxrValue* v) {
  AxisData* ax = h->glax;
  HxrBlockXfer* x = &ax->xfer;
  if (!v) { /* read of 750 */
    const HxrSequSlot* s = &ax->sequ[ax->sequ_index - 1];
    if (!s->data) return pmod_write_error_resp(h, HXR_ERR_NO_UPLOAD_DATA, NULL);
    return init_upload_parid(h, NULL, s->length, s->data);
  }
  if (!x->completing) {
    if (v->par_id == 544) {
      if (check_range_ui4(h, v->slot[0], 0, HXR_SEQU_SLOTS)) return;
      if (v->slot[0]) ax->sequ_index = (uint16_t)v->slot[0];
    }
    ax->sequ_length = x->dnl_remaining;
    return;
  }
  if (runner_of(ax, ax->sequ_index)) return pmod_write_error_resp(h, HXR_ERR_SEQU_ACTIVE, NULL);
  HxrSequSlot* s = &ax->sequ[ax->sequ_index - 1];
  orv_free(h, s->data);
  s->data = x->dnl_buf;
  s->length = ax->sequ_length;
  x->keep_buffer = 1;
}

void pmod_wr_sequ_index(HxrInst* h, const HxrValue* v) {
  if (check_range_ui4(h, v->slot[0], 1, HXR_SEQU_SLOTS)) return;
  h->glax->sequ_index = (uint16_t)v->slot[0];
}

void pmod_wr_sequ_start(HxrInst* h, const HxrValue* v) { hxr_sequ_start(h, h->glax, &h->glax->runner, v->slot[0]); }
