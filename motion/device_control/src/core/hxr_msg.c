/* The ParID dispatcher: chooses the table, checks access, moves values between the
 * request, the value record, the variable and the answer by the record's data type, and
 * turns every refusal into an error answer (ParID 0xFFFF, u16 number, u32 information). */
#include "hxr_msg.h"
#include "hxr_fb_base.h"
#include <string.h>

/* Carries one parameter request from frame to answer. The two frame entry points set the read and
   write cursors and the answer's bounds in the instance, then msg_wr or msg_rd finds the record
   and acts on its data type. Refusals are passed on through resp_error_no, which the later steps
   test before they call a handler or add data. As cursors and error state lie in the instance, it
   can work on one request at a time. */
uint32_t hxr_nil_buf;

static const uint8_t scalar_len[HXR_T_8BYTE + 1] = {0, 1, 1, 2, 4, 1, 2, 4, 4};

HxrParRec* hxr_par_rec(HxrInst* h, uint16_t id) {
  if (id >= HXR_HXR_TAB_FIRST && id < HXR_HXR_TAB_FIRST + HXR_HXR_TAB_SIZE) return &h->hxr_parid_tab[id - HXR_HXR_TAB_FIRST];
  if (id <= HXR_PARID_MAX) return &h->parid_tab[id];
  if (h->ext_tab && id >= h->ext_first && id - h->ext_first < h->ext_count && h->ext_tab[id - h->ext_first].b8)
    return &h->ext_tab[id - h->ext_first]; /* an entered record; the others stay the blocks' */
  return NULL;
}

void* hxr_par_var(HxrInst* h, const HxrParRec* r) {
  if (r->b10 & HXR_B10_AXIS) return (uint8_t*)h->glax + r->var;
  return (void*)r->var;
}

/* request -> value slot */
static void read_value(HxrInst* h, uint8_t type, uint32_t* slot) {
  *slot = 0;
  /* The slot was cleared first, so a short value leaves the upper bytes 0 and is not
     sign-extended: an I1 of -1 arrives as 0x000000FF on a little-endian target. */
  if (type <= HXR_T_R4) {
    memcpy(slot, h->cob_rd_dat_ptr, scalar_len[type]);
    h->cob_rd_dat_ptr += scalar_len[type];
  } else if (type == HXR_T_BLOCK || type == HXR_T_BLOCK2) {
    memcpy(slot, h->cob_rd_dat_ptr, 4);
    h->cob_rd_dat_ptr += 4;
  } else {
    pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  }
}

/* variable -> answer */
static void write_value(HxrInst* h, uint8_t type, const void* var) {
  if (type <= HXR_T_R4) {
    const uint32_t n = scalar_len[type];
    /* A value that does not fit whole is left out and the cursor stays, so nothing is written
       beyond resp_end. */
    if (h->cob_wr_dat_ptr + n > h->resp_end) return;
    memcpy(h->cob_wr_dat_ptr, var, n);
    h->cob_wr_dat_ptr += n;
  } else if (type != HXR_T_BLOCK && type != HXR_T_BLOCK2) {
    pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  }
}

/* No record at all, or a record without access: answered as an unknown ParID. */
static int no_record(const HxrParRec* r) {
  return (r->var == (uintptr_t)&hxr_nil_buf && !r->handler) || !(r->b8 & (HXR_B8_READ | HXR_B8_WRITE));
}
static uint8_t member_type(HxrInst* h, uint16_t id, const HxrParRec** mr) {
  *mr = hxr_par_rec(h, id);
  /* A member without a record gets a type that read_value and write_value cannot move, which makes
     them answer the request with an error. */
  return *mr ? hxr_rec_type(*mr) : HXR_T_HANDLER;
}

/* Starts a request: its answer state and its record; 0 when no table holds the ParID and
 * the function-block parameters have taken it. */
static HxrParRec* begin_request(HxrInst* h, uint16_t id, void (*function_block)(HxrInst*, uint16_t)) {
  /* While this is 1, a refusal is written into the answer frame; once it is 0 again,
     pmod_write_error_resp only records the number and information. */
  h->write_resp_error = 1;
  h->resp_error_no = 0;
  h->req_parid = id;
  HxrParRec* r = hxr_par_rec(h, id);
  if (!r) {
    function_block(h, id);
    h->write_resp_error = 0;
  }
  return r;
}

void msg_wr(HxrInst* h, uint16_t id) {
  HxrParRec* r = begin_request(h, id, fctblk_para_wr_msg);
  if (!r) return;
  HxrValue v;
  memset(&v, 0, sizeof v);
  v.par_id = id;
  const uint8_t type = hxr_rec_type(r);
  if (!(r->b8 & HXR_B8_WRITE) || !r->handler) {
    pmod_write_error_resp(h, no_record(r) ? HXR_ERR_INVALID_PARID : HXR_ERR_READ_ONLY, NULL);
  } else if (h->glax->ctrl_state && !(r->b9 & HXR_B9_LOOP)) {
    pmod_write_error_resp(h, HXR_ERR_LOOP_ACTIVE, NULL);
  } else if (type <= HXR_T_R4 || id >= HXR_HXR_TAB_FIRST) {
    read_value(h, type, &v.slot[0]);
    /* a REAL that is no finite number reaches no handler: 73, the value kept */
    if (!h->resp_error_no && type == HXR_T_R4 && r->handler != hxr_later && hxr_r4_not_finite(v.slot[0]))
      pmod_write_error_resp(h, HXR_ERR_R4_FORMAT, NULL);
    if (!h->resp_error_no) r->handler(h, &v);
  } else if (type == HXR_T_GROUP) {
    const uint16_t* list = (const uint16_t*)r->var;
    unsigned i = 0;
    for (; i < HXR_GRP_SLOTS && list[i]; ++i) {
      const HxrParRec* mr;
      const uint8_t mt = member_type(h, list[i], &mr);
      read_value(h, mt, &v.slot[i]);
      if (!h->resp_error_no && mt == HXR_T_R4 && hxr_r4_not_finite(v.slot[i]))
        pmod_write_error_resp(h, HXR_ERR_R4_FORMAT, NULL);
      if (h->resp_error_no) break;
      if (mt == HXR_T_BLOCK) {
        init_dat_block_download(h, r, v.slot[i], &v);
        break;
      }
    }
    /* The group's handler runs when the whole list was read. With two members the loop ends at i =
       2 on the closing 0 and the handler is called; if the second is a block, the loop breaks at i
       = 1 on a non-zero entry and it is not. */
    if (!h->resp_error_no && (i == HXR_GRP_SLOTS || !list[i])) r->handler(h, &v);
  } else if (type == HXR_T_BLOCK || type == HXR_T_BLOCK2) {
    read_value(h, type, &v.slot[0]);
    init_dat_block_download(h, r, v.slot[0], &v);
  } else if (type == HXR_T_HANDLER || type == HXR_T_HANDLER2) {
    r->handler(h, &v);
  } else {
    init_dat_block_download(h, r, r->b9 & HXR_B9_LEN_MASK, &v);
  }
  h->write_resp_error = 0;
}

/* A NULL value tells the handler that this is a read. The result 1 means it refused, and the
   caller must then add no data behind the error answer. */
static int read_handler_first(HxrInst* h, const HxrParRec* r) {
  if ((r->b9 & HXR_B9_RDHND) && r->handler) {
    r->handler(h, NULL);
    if (h->resp_error_no) return 1;
  }
  return 0;
}

void msg_rd(HxrInst* h, uint16_t id) {
  HxrParRec* r = begin_request(h, id, fctblk_para_rd_msg);
  if (!r) return;
  const uint8_t type = hxr_rec_type(r);
  AxisData* ax = h->glax;
  if (!(r->b8 & HXR_B8_READ)) {
    pmod_write_error_resp(h, no_record(r) ? HXR_ERR_INVALID_PARID : HXR_ERR_WRITE_ONLY, NULL);
  } else if (type <= HXR_T_R4 || id >= HXR_HXR_TAB_FIRST) {
    if (!read_handler_first(h, r)) write_value(h, type, hxr_par_var(h, r));
  } else if (type == HXR_T_GROUP) {
    if (!read_handler_first(h, r)) {
      const uint16_t* list = (const uint16_t*)r->var;
      /* The loop stops at the first error, because further values would be appended behind the
         error answer. */
      for (unsigned i = 0; i < HXR_GRP_SLOTS && list[i] && !h->resp_error_no; ++i) {
        const HxrParRec* mr;
        const uint8_t mt = member_type(h, list[i], &mr);
        write_value(h, mt, mr ? hxr_par_var(h, mr) : &hxr_nil_buf);
      }
    }
  } else if (type == HXR_T_HANDLER || type == HXR_T_HANDLER2) {
    if (r->handler) r->handler(h, NULL);
    else pmod_write_error_resp(h, HXR_ERR_INVALID_PARID, NULL);
  } else if (ax->xfer.upl_parid) {
    pmod_write_error_resp(h, HXR_ERR_UPLOAD_ACTIVE, NULL);
  } else {
    /* Both are cleared before the handler runs, so a cursor found afterwards was set by this
       request and not left by an earlier upload. */
    ax->xfer.upl_remaining = 0;
    ax->xfer.upl_cursor = NULL;
    if (!read_handler_first(h, r)) {
      if (type == HXR_T_FIXBLOCK) init_upload_parid(h, NULL, r->b9 & HXR_B9_LEN_MASK, hxr_par_var(h, r));
      if (!ax->xfer.upl_cursor) {
        pmod_write_error_resp(h, HXR_ERR_NO_UPLOAD_DATA, NULL);
      } else {
        /* Set only once there is data: a non-zero upl_parid makes further block reads on this axis
           be refused, and a failed request must not cause that. */
        ax->xfer.upl_parid = id;
        write_value(h, HXR_T_UI4, &ax->xfer.upl_remaining);
      }
    }
  }
  h->write_resp_error = 0;
}

void orv_bsys_msg_cyc(HxrInst* h, const HxrCycParRecord* req, HxrCycParRecord* resp) {
  resp->par_id = req->par_id;
  memset(resp->data, 0, sizeof resp->data);
  h->glax->xfer.seg_size = HXR_SEG_CYCLIC;
  h->pReq_loc = NULL;
  h->pResp_loc = NULL;
  h->resp_par_ptr = (uint8_t*)&resp->par_id;
  h->cob_wr_dat_ptr = resp->data;
  h->resp_end = resp->data + sizeof resp->data;
  h->cob_rd_dat_ptr = req->data;
  if (req->service & 1u) msg_wr(h, req->par_id);
  else msg_rd(h, req->par_id);
  h->resp_par_ptr = NULL;
  resp->service = req->service;
  /* The sequence is stored last and with release order, so a reader that loads the new number with
     acquire order also sees the finished answer. */
  __atomic_store_n(&resp->sequence, req->sequence, __ATOMIC_RELEASE);
}

uint32_t orv_bsys_msg_acyc(HxrInst* h, const uint8_t* req, uint8_t* resp) {
  const uint16_t id = (uint16_t)(req[2] | req[3] << 8);
  resp[2] = req[2];
  resp[3] = req[3];
  memset(resp + 4, 0, 6);
  /* Ten bytes are the four-byte header and the six cleared bytes, just enough for an error's u16
     number and u32 information. The length stays so unless a call below changes it. */
  h->acycsend_size = 10;
  h->glax->xfer.seg_size = HXR_SEG_ACYCLIC;
  h->pReq_loc = req;
  h->pResp_loc = resp;
  h->resp_par_ptr = resp + 2;
  h->cob_wr_dat_ptr = resp + 4;
  h->resp_end = resp + HXR_ACYC_FRAME_MAX;
  h->cob_rd_dat_ptr = req + 4;
  if (req[1] & 1u) msg_wr(h, id);
  else msg_rd(h, id);
  h->resp_par_ptr = NULL;
  h->pReq_loc = NULL;
  h->pResp_loc = NULL;
  resp[1] = req[1];
  resp[0] = req[0];
  return h->acycsend_size;
}
