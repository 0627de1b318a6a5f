/* Data-block downloads of transfer mode 1 run by the idle task (see nc_dat_block.h): the
 * block of a data object named in the axis structure's data-block area, and the cam data
 * or parameter sequence of the caller's data-block record. The record's first request
 * carries a 12-byte header (index, total length, 6 zero bytes) ahead of 240 data bytes;
 * a parameter sequence travels as 6-byte records made from its entries. */
#include "data/nc_dat_block.h"
#include "boot/nc_boot_acyc.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "data/nc_datmod.h"
#include "data/nc_xml_table.h"
#include "link/nc_cam.h"
#include "nc_config.h"
#include "nc_trace.h"
#include "net/nc_net.h"
#include "zr/kvm.h"
#include "zr/sm.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define XFER_KIND     4u    /* u16 block kind */
#define XFER_CMD_PAR  6u    /* u16 command ParID written with the index at the end */
#define XFER_RECORD   20u
#define XFER_DONE1    29u
#define XFER_DONE2    30u
#define XFER_PERMIT   11u
#define XFER_AXIS     32u
#define REC_FLAGS     34u   /* bit 0: no index */
#define REC_FORMAT    36u
#define KIND_CAM      500u
#define KIND_SEQUENCE 750u
#define PAR_CAM       432u  /* "Cam automat: Index and data of polynomial cam" */
#define PAR_SEQUENCE  544u  /* "Parameter sequence: Index and data" */
#define SEQ_RECORD    6u
#define TYPE_CAM      27u
#define TYPE_BLOCK    33u

#define NC_ERR_DB_NAME_AND_ADR  32140u
#define NC_ERR_SEQ_FORMAT       32141u
#define NC_ERR_SEQ_CONVERT      32142u
#define NC_ERR_SEQ_TOO_LONG     32143u
#define NC_ERR_SEQ_TEXT_NO_NUL  32176u
#define NC_ERR_SEQ_ADR_ZERO     32235u
#define NC_ERR_PAR_RESERVED     32191u

/* ---- from the axis structure ---- */

unsigned rzt_cmd_dat_block_download_datblock_axstruct(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* ax,
                                                      ErrorRecord* err) {
  if (datblock_axstruct_parameter_ok(list, ax, err)) return 1;
  char name[33], device[33];
  memcpy(name, ax + AX_DB_NAME, 32);
  memcpy(device, ax + AX_DB_DEVICE, 32);
  name[32] = device[32] = 0;
  if (!name[0]) return nc_db_fail(err, NC_ERR_DB_NAME_ZERO, 0);
  const uint16_t source = nc_get16(ax, AX_DB_SOURCE), par = nc_get16(ax, AX_DB_PARID);
  if (source > 1) return nc_db_fail(err, NC_ERR_DATOBJ_TYPE, source);
  uint32_t ident = 0, adr = 0, length = 0;
  if (nc_get_datobj_data(list, err, name, source, device, "", par == KIND_CAM ? TYPE_CAM : TYPE_BLOCK, &ident, NULL,
                         &adr, &length))
    return 1;
  const unsigned r = transfer_dat_block_idx_ok(mod, req, ax, err) ||
                     rzt_cmd_dat_block_download_execute(mod, req, err, (const uint8_t*)(uintptr_t)adr, length, par);
  if (source == 1) KvmFreeModuleMemory(adr);
  if (r) return 1;
  nc_put32(ax, AX_DB_IDENT, source == 0 ? ident : 0u);
  nc_put32(ax, AX_DB_ADR, source == 0 ? adr : 0u);
  nc_put32(ax, AX_DB_LENGTH, length);
  ax[AX_DB_DONE] = 1;
  return 0;
}

/* ---- parameter-sequence records ---- */

static const uint8_t entry_size[4] = {8, 12, 12, 16};

/* The value of entry `index` (ParID first) as request data: 0 with its length, or 1. */
static unsigned entry_value(MC_NC_LIST* list, const uint8_t* e, unsigned format, uint32_t index, uint8_t out[6],
                            uint32_t* n, ErrorRecord* err) {
  const uint16_t par = nc_get16(e, 0);
  uint8_t data[NC_PAR_TEXT_SIZE + 8];
  memset(data, 0, sizeof data);
  *n = 0;
  if (format == 0 || format == 2) {
    const uint8_t* src = format == 2 ? e + 4 : (const uint8_t*)(uintptr_t)nc_get32(e, 4);
    if (!src) return nc_db_fail(err, NC_ERR_SEQ_ADR_ZERO, index);
    const uint32_t size = len_par_dat(list, par);
    if (size != NC_PAR_NO_DESC && size > 6u) return nc_db_fail(err, NC_ERR_SEQ_TOO_LONG, index);
    copy_service_par_dat(list, par, src, data, n);
  } else {
    const unsigned chars = format == 1 ? 10u : 14u;
    char text[NC_PAR_TEXT_SIZE + 1];  /* the conversion reads a whole text field */
    memset(text, 0, sizeof text);
    memcpy(text, e + 2, chars);
    if (!memchr(text, 0, chars)) return nc_db_fail(err, NC_ERR_SEQ_TEXT_NO_NUL, index);
    if (convert_text_to_wr_dat(list, par, text, data, n)) return nc_db_fail(err, NC_ERR_SEQ_CONVERT, index);
  }
  if (*n > 6u) return nc_db_fail(err, NC_ERR_SEQ_TOO_LONG, index);
  memcpy(out, data, 6);
  return 0;
}

/* The 6-byte records of the record's entries in a block of system memory: 0 with the
 * block and its length, or 1. */
static unsigned sequence_records(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, const uint8_t* rec, int reserved_ok,
                                 uint8_t** out, uint32_t* out_len, ErrorRecord* err) {
  const unsigned format = nc_get16(rec, REC_FORMAT);
  /* the format is the record's, so the first entry is the one refused */
  if (format > 3) return nc_db_fail(err, NC_ERR_SEQ_FORMAT, 0);
  const uint8_t* entries = (const uint8_t*)(uintptr_t)nc_get32(rec, NC_DBREC_DATA);
  const uint32_t count = nc_get32(rec, NC_DBREC_LEN) / entry_size[format];
  if (count > 0xFFFFFFFFu / (2u * SEQ_RECORD)) return nc_db_fail(err, NC_ERR_DATMOD_MEMORY, 0xFFFFFFFFu);
  uint8_t* recs = (uint8_t*)SM_malloc(0, count ? 2u * SEQ_RECORD * count : 1u);
  if (!recs) return nc_db_fail(err, NC_ERR_DATMOD_MEMORY, 2u * SEQ_RECORD * count);
  uint32_t len = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = entries + (size_t)i * entry_size[format];
    const uint16_t par = nc_get16(e, 0);
    uint8_t v[6];
    uint32_t n = 0;
    if (!reserved_ok && par >= 0x8400u && par <= 0xF7FFu) {
      SM_free(recs);
      err->ParID = par;
      return nc_db_fail(err, NC_ERR_PAR_RESERVED, 2);
    }
    if (entry_value(list, e, format, i, v, &n, err)) {
      SM_free(recs);
      err->ParID = par;
      return 1;
    }
    if (mod->trace_init_par && req) write_info_net_trace_pardat6B(mod, NC_TRC_KIND_OBJECT, req->obj_type, req->index, par, v);
    uint8_t* r = recs + len;
    memcpy(r, &par, 2);
    memcpy(r + 2, v, 4);
    len += SEQ_RECORD;
    if (n > 4u && !(par >= 3072u && par <= 63487u)) {
      const uint8_t cont[SEQ_RECORD] = {0, 0, v[4], v[5], 0, 0};
      memcpy(recs + len, cont, SEQ_RECORD);
      len += SEQ_RECORD;
    }
  }
  *out = recs;
  *out_len = len;
  return 0;
}

/* ---- from the caller's record ---- */

/* The first request (the header and up to 240 bytes), then 1070 and the last 1071. */
static unsigned send_block(NC_MOD* mod, NC_OBJ_ELE* req, uint16_t first_par, uint16_t index, const uint8_t* data,
                           uint32_t length, ErrorRecord* err) {
  uint8_t* out = nc_acyc(mod)->req + 4;
  memset(out, 0, NC_SEG_MAX);
  uint32_t off = 0;
  if (first_par) {
    memcpy(out, &index, 2);
    memcpy(out + 2, &length, 4);
    off = length < NC_SEG_MAX - NC_CAM_FIRST_HEAD ? length : NC_SEG_MAX - NC_CAM_FIRST_HEAD;
    if (off) memcpy(out + NC_CAM_FIRST_HEAD, data, off);
  } else {
    off = length < NC_SEG_MAX ? length : NC_SEG_MAX;
    if (off) memcpy(out, data, off);
  }
  if (nc_db_request(mod, req, err, first_par, 1, NC_SEG_MAX, 6) && err->Number < 32768u) return 1;
  while (off < length) {
    const uint32_t left = length - off, n = left > NC_SEG_MAX ? NC_SEG_MAX : left;
    memset(out, 0, NC_SEG_MAX);
    memcpy(out, data + off, n);
    if (nc_db_request(mod, req, err, left > NC_SEG_MAX ? NC_PAR_SEG_WRITE : NC_PAR_SEG_WRITE_LAST, 1, NC_SEG_MAX, 6) &&
        err->Number < 32768u)
      return 1;
    off += n;
  }
  return 0;
}

unsigned rzt_cmd_dat_block_download_p_datbl_user(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* xfer,
                                                 ErrorRecord* err) {
  uint8_t* rec = (uint8_t*)(uintptr_t)nc_get32(xfer, XFER_RECORD);
  if (!rec) return nc_db_fail(err, NC_ERR_DB_NO_RECORD, 0);
  const uint16_t kind = nc_get16(xfer, XFER_KIND);
  const uint16_t first_par = kind == KIND_CAM ? PAR_CAM : kind == KIND_SEQUENCE ? PAR_SEQUENCE : 0u;
  uint16_t index = 0;
  if (!(nc_get16(rec, REC_FLAGS) & 1u)) {
    index = nc_get16(rec, NC_DBREC_INDEX);
    if (!index) return nc_db_fail(err, NC_ERR_DB_INDEX_ZERO, 0);
  }
  char name[13];
  memcpy(name, rec + NC_DBREC_MODNAME, 12);
  name[12] = 0;
  const uint8_t* data = (const uint8_t*)(uintptr_t)nc_get32(rec, NC_DBREC_DATA);
  uint32_t length = nc_get32(rec, NC_DBREC_LEN);
  if (name[0] && data) return nc_db_fail(err, NC_ERR_DB_NAME_AND_ADR, 0);
  if (kind == KIND_CAM && name[0]) {
    NC_CFG_ERR_REC e = {0, 0, 0};
    NC_MOD_PROPS p;
    const uint8_t* d = NULL;
    if (search_nc_mod(&list->zr_funct, name, TYPE_CAM, &e, 2, &d, &length, &p) != 0)
      return nc_db_fail(err, (uint16_t)(NC_ERR_DATOBJ_BASE + e.nr), e.info);
    data = d;
  } else {
    if (!data) return nc_db_fail(err, NC_ERR_DB_NO_DATA, 0);
    if (!length) return nc_db_fail(err, NC_ERR_DB_NO_LENGTH, 0);
  }
  uint8_t* recs = NULL;
  if (kind == KIND_SEQUENCE) {
    if (sequence_records(list, mod, req, rec, xfer[XFER_PERMIT] || mod->reserved_parid_ok, &recs, &length, err))
      return 1;
    data = recs;
  }
  const unsigned r = send_block(mod, req, first_par, index, data, length, err);
  if (recs) SM_free(recs);
  if (r) return 1;
  const uint16_t cmd_par = nc_get16(xfer, XFER_CMD_PAR);
  if (cmd_par) {
    memcpy(nc_acyc(mod)->req + 4, &index, 2);
    if (nc_db_request(mod, req, err, cmd_par, 1, 2, 6)) return 1;
    xfer[XFER_DONE1] = xfer[XFER_DONE2] = 1;
  }
  /* the status word (the length) first; the done byte, which the motion library's block
   * polls from its own task, last and released */
  nc_put32(rec, 0, length);
  orv_atomic_release_u8(rec + NC_DBREC_DONE, 1u);
  return 0;
}

unsigned rzt_cmd_dat_block_download(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* xfer, ErrorRecord* err) {
  uint8_t* ax = (uint8_t*)(uintptr_t)nc_get32(xfer, XFER_AXIS);
  return ax ? rzt_cmd_dat_block_download_datblock_axstruct(list, mod, req, ax, err)
            : rzt_cmd_dat_block_download_p_datbl_user(list, mod, req, xfer, err);
}
