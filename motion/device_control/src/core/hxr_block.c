/* Data blocks in segments: an upload (read 1060 / 1061) answers a prepared block piece
 * by piece, a download (write 1070 / 1071) collects the pieces in a buffer of the
 * segment heap and hands the whole block to its ParID's handler. On the cyclic channel a
 * segment carries 6 bytes, on the acyclic channel up to 252. Neither direction reads or
 * writes past the block's own length. */
#include "hxr_block.h"
#include "hxr_heap.h"
#include "hxr_fb_base.h"
#include "hxr_resp.h"
#include <string.h>

/* Stands in when a block has no refill function, so upload_word can call upl_refill without a null
   test. */
static void refill_nothing(HxrInst* h, AxisData* ax) {
  (void)h;
  (void)ax;
}

/* The byte count starts at 3 because upload_piece increments it before comparing with 4: the first
   byte sent therefore loads the first word. The word count rounds up, so 10 bytes give 3 words. */
void init_upload_parid(HxrInst* h, HxrRefill refill, uint32_t length, const void* data) {
  HxrBlockXfer* x = &h->glax->xfer;
  x->upl_remaining = length;
  x->upl_byte_count = 3;
  x->upl_words = (length + 3u) / 4u;
  x->upl_cursor = (const uint32_t*)data;
  x->upl_refill = refill ? refill : refill_nothing;
  x->upl_end = NULL; /* no end: a refill function sets the end of its first piece */
}

/* The next word of the upload; 0 past the block's length. */
static uint32_t upload_word(HxrInst* h, HxrBlockXfer* x) {
  if (!x->upl_words || !x->upl_cursor) return 0;
  uint32_t w;
  memcpy(&w, x->upl_cursor, 4);
  ++x->upl_cursor;
  --x->upl_words;
  /* The word count is already reduced here, so a refill runs only while words are still owed, not
     after the block's last one. */
  if (x->upl_end && x->upl_cursor == x->upl_end && x->upl_words) x->upl_refill(h, h->glax);
  return w;
}

/* In the cyclic form the 6 bytes straddle words, so upl_shift and upl_byte_count carry over
   between calls: the first segment sends word 0 and the low half of word 1, the second starts with
   word 1's upper half. */
static void upload_piece(HxrInst* h, HxrBlockXfer* x) {
  if (x->seg_size == HXR_SEG_CYCLIC) {
    for (unsigned k = 0; k < HXR_SEG_CYCLIC; ++k) {
      if (++x->upl_byte_count == 4) {
        x->upl_shift = upload_word(h, x);
        x->upl_byte_count = 0;
      }
      h->cob_wr_dat_ptr[k] = (uint8_t)x->upl_shift;
      x->upl_shift >>= 8;
    }
    h->cob_wr_dat_ptr += HXR_SEG_CYCLIC;
    /* The last segment always fills 6 bytes, so with 4 left a plain subtraction would wrap around. */
    x->upl_remaining = x->upl_remaining > HXR_SEG_CYCLIC ? x->upl_remaining - HXR_SEG_CYCLIC : 0;
    return;
  }
  const uint32_t n = x->seg_size < x->upl_remaining ? x->seg_size : x->upl_remaining;
  h->acycsend_size = n + 4u;
  x->upl_remaining -= n;
  for (uint32_t i = 0; i < (n + 3u) / 4u; ++i) {
    const uint32_t w = upload_word(h, x);
    memcpy(h->cob_wr_dat_ptr + 4u * i, &w, 4);
  }
  h->cob_wr_dat_ptr += n;
}

void msg_rd_segment(HxrInst* h, const HxrValue* v) {
  (void)v;
  HxrBlockXfer* x = &h->glax->xfer;
  if (!x->upl_parid) return pmod_write_error_resp(h, HXR_ERR_NO_UPLOAD, NULL);
  /* A remainder that just fits already counts as the last segment: of 12 cyclic bytes, one piece
     goes through here and the other through msg_rd_last_segment. Asking here again ends the
     upload. */
  if (x->upl_remaining <= x->seg_size) {
    x->upl_parid = 0;
    return pmod_write_error_resp(h, HXR_ERR_UPLOAD_LAST_ALREADY, NULL);
  }
  upload_piece(h, x);
}

void msg_rd_last_segment(HxrInst* h, const HxrValue* v) {
  (void)v;
  HxrBlockXfer* x = &h->glax->xfer;
  if (!x->upl_parid) return pmod_write_error_resp(h, HXR_ERR_NO_UPLOAD, NULL);
  /* Unlike the opposite mistake, this leaves the upload active, and reading can continue. */
  if (x->upl_remaining > x->seg_size) return pmod_write_error_resp(h, HXR_ERR_UPLOAD_NOT_LAST, NULL);
  upload_piece(h, x);
  x->upl_parid = 0;
}

void msg_wr_upload_abort(HxrInst* h, const HxrValue* v) {
  (void)v;
  h->glax->xfer.upl_parid = 0;
}

void hxr_download_drop(HxrInst* h, AxisData* ax) {
  HxrBlockXfer* x = &ax->xfer;
  /* With keep_buffer set the block outlives the download, and whoever set the flag owns it. */
  if (!x->keep_buffer) orv_free(h, x->dnl_buf);
  x->dnl_buf = NULL;
  x->dnl_cursor = NULL;
  x->dnl_length = 0;
  x->dnl_parid = 0;
  x->keep_buffer = 0;
}

/* The record's handler runs a second time here, after its call in init_dat_block_download;
   completing tells the two apart. The value holds only the ParID, and the buffer is gone after the
   return unless keep_buffer was set. */
static void download_complete(HxrInst* h, AxisData* ax) {
  HxrBlockXfer* x = &ax->xfer;
  x->completing = 1;
  if (x->dnl_parid >= 3072u) {
    x->fb_parid = x->dnl_parid;
    fctblk_para_wr_msg(h, x->dnl_parid);
  } else if (x->dnl_rec && x->dnl_rec->handler) {
    HxrValue v;
    memset(&v, 0, sizeof v);
    v.par_id = x->dnl_parid;
    x->dnl_rec->handler(h, &v);
  }
  x->completing = 0;
  hxr_download_drop(h, ax);
}

/* Stores up to one segment from src; 1 when the block is complete. */
static int download_piece(HxrInst* h, HxrBlockXfer* x, const uint8_t* src, uint32_t seg) {
  (void)h;
  if (seg == HXR_SEG_CYCLIC) {
    for (unsigned k = 0; k < HXR_SEG_CYCLIC && x->dnl_remaining; ++k) {
      x->dnl_collect |= (uint32_t)src[k] << x->dnl_bit_count;
      x->dnl_bit_count = (uint8_t)(x->dnl_bit_count + 8u);
      --x->dnl_remaining;
      /* A partial last word is stored too, its upper bytes zero: 10 bytes are written as 4, 4 and
         2. */
      if (x->dnl_bit_count == 32u || !x->dnl_remaining) {
        memcpy(x->dnl_cursor++, &x->dnl_collect, 4);
        x->dnl_collect = 0;
        x->dnl_bit_count = 0;
      }
    }
  } else {
    const uint32_t n = seg < x->dnl_remaining ? seg : x->dnl_remaining;
    /* Rounding up to words stays inside the buffer, whose size was rounded the same way. */
    memcpy(x->dnl_cursor, src, 4u * ((n + 3u) / 4u));
    x->dnl_cursor += (n + 3u) / 4u;
    x->dnl_remaining -= n;
  }
  return x->dnl_remaining == 0;
}

void init_dat_block_download(HxrInst* h, const HxrParRec* rec, uint32_t length, HxrValue* v) {
  AxisData* ax = h->glax;
  HxrBlockXfer* x = &ax->xfer;
  const int group = hxr_rec_type(rec) == HXR_T_GROUP;
  /* Only a group block may displace a running download. */
  if (x->dnl_parid) {
    if (!group) return pmod_write_error_resp(h, HXR_ERR_DOWNLOAD_ACTIVE, NULL);
    hxr_download_drop(h, ax);
  }
  x->dnl_remaining = length;
  x->completing = 0;
  x->keep_buffer = 0;
  rec->handler(h, v);
  /* A refusal by the handler leaves dnl_parid at 0, so no download is active. */
  if (h->resp_error_no) return;
  x->dnl_rec = rec;
  x->dnl_parid = v->par_id;
  x->dnl_collect = 0;
  x->dnl_bit_count = 0;
  if (!x->dnl_remaining) { /* nothing to collect: the block is complete at once */
    x->dnl_buf = NULL;
    return download_complete(h, ax);
  }
  const uint32_t n = (x->dnl_remaining + 3u) & ~3u;
  uint8_t* buf = (uint8_t*)orv_malloc(h, n);
  if (!buf) {
    x->dnl_parid = 0;
    return pmod_write_error_resp(h, HXR_ERR_MEMORY, NULL);
  }
  x->dnl_buf = buf;
  x->dnl_length = n;
  x->dnl_cursor = (uint32_t*)(void*)buf;
  /* A group's first acyclic request already carries data behind 16 bytes of header; a short block
     can complete at once. */
  if (x->seg_size > HXR_SEG_CYCLIC && group && h->pReq_loc) {
    if (download_piece(h, x, h->pReq_loc + 4 + 12, x->seg_size - 12u)) download_complete(h, ax);
  }
}

/* Returns 1 once an error is answered. A segment of the wrong kind discards everything collected
   so far, so the download must start again. */
static int segment_check(HxrInst* h, HxrBlockXfer* x, int last) {
  if (!x->dnl_parid) return pmod_write_error_resp(h, HXR_ERR_NO_DOWNLOAD, NULL), 1;
  if (!last && x->dnl_remaining <= x->seg_size) {
    hxr_download_drop(h, h->glax);
    return pmod_write_error_resp(h, HXR_ERR_DOWNLOAD_LAST_ALREADY, NULL), 1;
  }
  if (last && x->dnl_remaining > x->seg_size) {
    hxr_download_drop(h, h->glax);
    return pmod_write_error_resp(h, HXR_ERR_DOWNLOAD_NOT_LAST, NULL), 1;
  }
  return 0;
}

void msg_wr_segment(HxrInst* h, const HxrValue* v) {
  (void)v;
  HxrBlockXfer* x = &h->glax->xfer;
  if (segment_check(h, x, 0)) return;
  download_piece(h, x, h->cob_rd_dat_ptr, x->seg_size);
}

void msg_wr_last_segment(HxrInst* h, const HxrValue* v) {
  (void)v;
  HxrBlockXfer* x = &h->glax->xfer;
  if (segment_check(h, x, 1)) return;
  /* The check guarantees that the rest fits this segment, so the result needs no test. */
  download_piece(h, x, h->cob_rd_dat_ptr, x->seg_size);
  download_complete(h, h->glax);
}

void msg_wr_download_abort(HxrInst* h, const HxrValue* v) {
  (void)v;
  hxr_download_drop(h, h->glax);
}
