/* Data-block write and upload over the module's acyclic channel (see nc_dat_block.h). */
#include "data/nc_dat_block.h"
#include "boot/nc_boot_acyc.h"
#include "cmd/nc_action.h"
#include "data/nc_datmod.h"
#include "data/nc_idle_services.h"
#include "link/nc_modcmd.h"
#include "net/nc_net.h"
#include "nc_util.h"
#include "zr/sm.h"
#include <string.h>

/* Moves data blocks between memory and a drive in segments, with every request going through
   nc_db_request and the module's single acyclic buffer pair, so a response must be used before the
   next request. An upload checks the axis structure's area, writes the indexes, reads the length,
   creates the target and then passes each segment to put_segment. UPLOAD carries the target's
   state through these steps. A download sends the length and then the segments. */
ORV10_STATIC_ASSERT(NC_IDLE_CODE_DB_UPLOAD == NC_IDLE_CODE_UPLOAD, "the upload's idle message");

#define SEG NC_SEG_MAX
#define FILE_BUF_SIZE 20000u
#define TYPE_CAM 27u
#define TYPE_BLOCK 33u

/* Without an element the request goes out with object type 0 and channel 0; otherwise the channel
   is the element's index modulo the channels per axis. */
unsigned nc_db_request(NC_MOD* mod, NC_OBJ_ELE* req, ErrorRecord* err, uint16_t par_id, uint8_t service,
                       uint16_t req_len, uint16_t resp_len) {
  const uint8_t type = req ? (uint8_t)req->obj_type : 0u, ch = req ? (uint8_t)(req->index % NC_AXIS_CHANNELS) : 0u;
  return acyc_requ_wait_resp(mod, err, par_id, service, req_len, resp_len, type, ch, 3);
}

static unsigned write_u32(NC_MOD* mod, NC_OBJ_ELE* req, ErrorRecord* err, uint16_t par_id, uint32_t v) {
  memcpy(nc_acyc(mod)->req + 4, &v, 4);
  return nc_db_request(mod, req, err, par_id, 1, 4, 6);
}

/* The length write opens the access on the drive. If one is still open, it is aborted and the
   length is sent once more; any other error ends the job at once. */
unsigned rzt_cmd_dat_block_download_execute(NC_MOD* mod, NC_OBJ_ELE* req, ErrorRecord* err, const uint8_t* data,
                                            uint32_t length, uint16_t par_id) {
  if (write_u32(mod, req, err, par_id, length)) {
    if (err->Number != NC_DRV_ERR_WRITE_OPEN) return 1;
    *err = mod->empty_err;
    if (nc_db_request(mod, req, err, NC_PAR_WRITE_ABORT, 1, 0, 6) || write_u32(mod, req, err, par_id, length)) return 1;
  }
  uint8_t* out = nc_acyc(mod)->req + 4;
  uint32_t off = 0;
  /* Runs at least once, so an empty block still sends one closing 1071 segment of zeros. 600 bytes
     go as 252 and 252 with 1070, then 96 with 1071; exactly 504 bytes go as 252 with 1070 and 252
     with 1071. */
  do {
    const uint32_t left = length - off, n = left > SEG ? SEG : left;
    /* The buffer is shared by all requests, so bytes of the previous segment would otherwise
       follow a short last one. */
    memset(out, 0, SEG);
    if (n) memcpy(out, data + off, n);
    if (nc_db_request(mod, req, err, left > SEG ? NC_PAR_SEG_WRITE : NC_PAR_SEG_WRITE_LAST, 1, SEG, 6) &&
        err->Number < 32768u)
      return 1;
    off += n;
  } while (off < length);
  return 0;
}

/* A ParID of 0 means that index is not used. The indexes must be written before the length
   request, since they select the block it refers to. */
unsigned transfer_dat_block_idx_ok(NC_MOD* mod, NC_OBJ_ELE* req, const uint8_t* ax, ErrorRecord* err) {
  for (unsigned k = 0; k < 2; ++k) {
    const uint16_t par = nc_get16(ax, k ? AX_DB_IDX2_PAR : AX_DB_IDX1_PAR);
    if (!par) continue;
    const uint16_t v = nc_get16(ax, k ? AX_DB_IDX2 : AX_DB_IDX1);
    memcpy(nc_acyc(mod)->req + 4, &v, 2);
    if (nc_db_request(mod, req, err, par, 1, 2, 6)) return 1;
  }
  return 0;
}

/* The 32-byte field may be full without a terminator, hence the 33rd byte. */
static void text_of(const uint8_t* field, char out[33]) {
  memcpy(out, field, 32);
  out[32] = 0;
}

/* Where the segments of an upload go. */
typedef struct UPLOAD {
  MC_NC_LIST* list;
  uint8_t mode, source;
  uint8_t* buffer;      /* mode 7 */
  uint32_t ident;       /* data module or file */
  uint32_t data_adr;
  uint8_t* fbuf;        /* file write buffer, 0 without */
  /* File offset and fill level of fbuf, kept by the buffered writes and needed again for the final
     flush. */
  uint32_t fofs, ffill;
} UPLOAD;

/* Runs once the length is known, because a data module is created at its full size. Source 1 opens
   a file instead, which grows with the writes. */
static unsigned create_target(UPLOAD* u, const uint8_t* ax, uint32_t length, ErrorRecord* err) {
  char name[33], device[33];
  text_of(ax + AX_DB_NAME, name);
  text_of(ax + AX_DB_DEVICE, device);
  if (u->source == 1) return nc_file_open_new(u->list, name, device, "", 0, &u->ident, err);
  const uint16_t par = nc_get16(ax, AX_DB_PARID);
  /* The ParID is stored high byte first: 500 (0x01F4) becomes 1, 244. The index values below have
     their two bytes swapped for the same reason. */
  uint8_t rec[12] = {par == 500u ? TYPE_CAM : TYPE_BLOCK, 0, (uint8_t)(par >> 8), (uint8_t)par, 0, 0, 0, 0, 16, 0, 0, 0};
  if (nc_get16(ax, AX_DB_IDX1_PAR)) {
    rec[6] = ax[AX_DB_IDX1 + 1];
    rec[7] = ax[AX_DB_IDX1];
  }
  if (nc_get16(ax, AX_DB_IDX2_PAR)) {
    rec[10] = ax[AX_DB_IDX2 + 1];
    rec[11] = ax[AX_DB_IDX2];
  }
  /* No contents are passed, so the module is installed with a zeroed block, and put_segment fills
     it through its ident. */
  return ncdatmod_create(u->list, rec, name, length, NULL, 0, NULL, &u->data_adr, &u->ident, err, 0x1000u,
                         NC_FILE_MEM_TYPE);
}

typedef UINT (*NC_NCDA_WR_FN)(UDINT ident, UDINT offset, const void* data, UDINT length);

/* Mode 7 copies without a bounds check here; upload_execute has already compared the whole length
   with the buffer's. For a data module, a missing write function counts as status 1. */
static unsigned put_segment(UPLOAD* u, const uint8_t* seg, uint32_t offset, uint32_t n, ErrorRecord* err) {
  if (u->mode == 7) {
    memcpy(u->buffer + offset, seg, n);
    return 0;
  }
  if (u->source == 1)
    return nc_file_write_buffered(u->list, err, u->ident, n, seg, &u->fofs, &u->ffill, u->fbuf ? FILE_BUF_SIZE : 0u,
                                  u->fbuf);
  const NC_NCDA_WR_FN wr = (NC_NCDA_WR_FN)(uintptr_t)u->list->ncda_wr;
  const UINT s = wr ? wr(u->ident, offset, seg, n) : 1u;
  return s ? nc_db_fail(err, NC_ERR_DATMOD_WRITE, s) : 0;
}

/* The length read (error 8: the read access closed and one more try), the target, the
 * segments: 0, or 1 with the error. */
static unsigned upload_execute(UPLOAD* u, NC_MOD* mod, NC_OBJ_ELE* req, const uint8_t* ax, uint32_t* length,
                               ErrorRecord* err) {
  const uint16_t par = nc_get16(ax, AX_DB_PARID);
  if (nc_db_request(mod, req, err, par, 0, 4, 6)) {
    if (err->Number != NC_DRV_ERR_READ_OPEN) return 1;
    *err = mod->empty_err;
    if (nc_db_request(mod, req, err, NC_PAR_READ_ABORT, 1, 0, 6) || nc_db_request(mod, req, err, par, 0, 4, 6)) return 1;
  }
  /* Taken out now, as the segment requests reuse the response buffer. */
  memcpy(length, nc_acyc(mod)->resp + 4, 4);
  if (u->mode == 7 && *length > nc_get32(ax, AX_DB_BUF_LEN)) return nc_db_fail(err, NC_ERR_DB_BUF_SHORT, *length);
  if (u->mode == 6 && create_target(u, ax, *length, err)) return 1;
  uint32_t off = 0;
  do {
    const uint32_t left = *length - off, n = left > SEG ? SEG : left;
    /* Exactly 252 bytes left already use the last-segment ParID. A length of 0 still reads one
       segment, of which no byte is stored. */
    if (nc_db_request(mod, req, err, left > SEG ? NC_PAR_SEG_READ : NC_PAR_SEG_READ_LAST, 0, 0, SEG) && err->Number < 32768u)
      return 1;
    if (put_segment(u, nc_acyc(mod)->resp + 4, off, n, err)) return 1;
    off += n;
  } while (off < *length);
  /* The buffered writes can leave a partly filled buffer; its ffill bytes belong at fofs in the
     file. */
  if (u->mode == 6 && u->source == 1 && u->ffill &&
      nc_file_write(u->list, u->ident, u->ffill, u->fbuf, 0, NULL, u->fofs, err))
    return 1;
  return 0;
}

/* All entries of the area are checked before the first drive request, and the results are written
   back only after complete success. */
unsigned rzt_cmd_dat_block_upload(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* ax, uint8_t mode,
                                  ErrorRecord* err) {
  if (datblock_axstruct_parameter_ok(list, ax, err)) return 1;
  UPLOAD u;
  memset(&u, 0, sizeof u);
  u.list = list;
  u.mode = mode;
  u.source = (uint8_t)nc_get16(ax, AX_DB_SOURCE);
  if (mode == 6) {
    char name[33];
    text_of(ax + AX_DB_NAME, name);
    if (!name[0]) return nc_db_fail(err, NC_ERR_DB_NAME_ZERO, 0);
    if (u.source > 1) return nc_db_fail(err, NC_ERR_DATOBJ_TYPE, u.source);
    if (u.source == 0 &&
        nc_existing_datmod_ok(list, name, nc_get16(ax, AX_DB_PARID) == 500u ? TYPE_CAM : TYPE_BLOCK, err))
      return 1;
  } else {
    u.buffer = (uint8_t*)(uintptr_t)nc_get32(ax, AX_DB_BUF_ADR);
    if (!u.buffer) return nc_db_fail(err, NC_ERR_DB_BUF_ADR, 0);
    if (!nc_get32(ax, AX_DB_BUF_LEN)) return nc_db_fail(err, NC_ERR_DB_BUF_LEN, 0);
  }
  if (transfer_dat_block_idx_ok(mod, req, ax, err)) return 1;
  /* A failed allocation is not an error: put_segment then passes a buffer size of 0. */
  if (mode == 6 && u.source == 1) u.fbuf = (uint8_t*)SM_malloc(0, FILE_BUF_SIZE);
  uint32_t length = 0;
  unsigned r = upload_execute(&u, mod, req, ax, &length, err);
  if (u.fbuf) SM_free(u.fbuf);
  /* A nonzero ident means the file was opened, so it is closed after a failed transfer too. The
     close error is reported only if the transfer succeeded; otherwise the first error stays in the
     record. */
  if (mode == 6 && u.source == 1 && u.ident) {
    ErrorRecord close_err = mod->empty_err;
    if (nc_file_close_new(list, u.ident, !r, &close_err) && !r) {
      *err = close_err;
      r = 1;
    }
  }
  if (r) return 1;
  /* Ident and address describe a data module only; in mode 7 nothing has set them, so they are 0
     for either source. */
  nc_put32(ax, AX_DB_IDENT, u.source == 0 ? u.ident : 0u);
  nc_put32(ax, AX_DB_ADR, u.source == 0 ? u.data_adr : 0u);
  nc_put32(ax, AX_DB_LENGTH, length);
  ax[AX_DB_DONE] = 1;
  return 0;
}

void rzt_hprio_command_not_in_fifo_execute(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* mo, uint8_t* data) {
  if (!mod || !mo || !data) return;
  uint8_t* xfer = (uint8_t*)(uintptr_t)nc_get32(data, MO_XFER);
  NC_OBJ_ELE* req = (NC_OBJ_ELE*)(uintptr_t)nc_get32(data, MO_XFER_ELE);
  /* The transfer pointer points at the mode field, so the axis reference is found by the distance
     between the two offsets. */
  uint8_t* ax = xfer ? (uint8_t*)(uintptr_t)nc_get32(xfer, AS_XFER_SETUP_REF - AS_XFER_MODE) : NULL;
  if (mo->hp_state == NC_STATE_DATABLOCK && xfer && (xfer[0] == 6 || xfer[0] == 7) && ax)
    rzt_cmd_dat_block_upload(list, mod, req, ax, xfer[0], (ErrorRecord*)(void*)(data + NC_MO_HP_ERR));
  /* Set whether the upload succeeded, failed or did not apply; a failure shows only in the error
     record at NC_MO_HP_ERR. */
  mo->hp_end = NC_HP_END_ENDED;
}
