/* The multi-axis trace's upload (see nc_mutrc.h): the data lengths of the drive trace
 * objects, the target (an NC data module of type 31, a binary file, or the memory image
 * that the text conversion turns into a text or CSV file), the segments read from the
 * drives and written behind the header, and the completion with the done and error
 * outputs. Runs in the idle task. */
#include "trace/nc_mutrc.h"
#include "cmd/nc_action.h"
#include "config/nc_config_summary.h"
#include "data/nc_datmod.h"
#include "data/nc_dat_block.h"
#include "data/nc_idle_services.h"
#include "net/nc_net.h"
#include "nc_util.h"
#include "zr/sm.h"
#include "zr/types.h"
#include <stdio.h>
#include <string.h>

#define PAR_READ_ABORT  1062u
#define PAR_DATA        1100u
#define PAR_SEGMENT     1060u
#define PAR_SEGMENT_END 1061u
/* Size of the leading header part and also the stride of the block names behind it, so a header
   for n blocks takes 48 * (n + 1) bytes. */
#define HDR_FIXED       48u
/* The generated name's key: packed module names hold letters, digits and '_' only. */
#define GENERATED_KEY   "_j"

typedef UINT (*NC_NCDA_WR_FN)(UDINT ident, UDINT offset, const void* data, UDINT length);

/* Sets the error and returns 1, so a caller can record a failure and leave in one statement. */
static unsigned fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->Number = number;
  err->Info = info;
  return 1;
}

/* The entries whose blocks are uploaded, in the file's order: the channel entries, then
 * the trigger's when it records channels. */
static MUTRC_ENTRY* block_entry(MUTRC_DATA* d, unsigned i) { return i < d->entries ? &d->entry[i] : &d->trigger; }

/* For these targets d->target holds the address of the memory image; otherwise it is the ident of
   a module or file. */
static int text_target(const MUTRC_DATA* d) { return d->target_kind == 1u && d->target_format != MUTRC_FORMAT_BIN; }

/* The name of the module's network interface (at most 31 characters), or "". */
static const char* interface_name(const NC_MOD* mod, char out[32]) {
  const MC_NC_LIST* l = mod->list;
  const char* name = NULL;
  if (mod->node_kind == 1u && l->hxr_if_records) name = ((const NC_CFG_HXR_IF*)l->hxr_if_records)[mod->if_index].name;
  else if (l->plk_if_records) name = ((const NC_CFG_PLK_IF*)l->plk_if_records)[mod->if_index].name;
  snprintf(out, 32, "%.31s", name ? name : "");
  return out;
}

/* Prefers the text at byte 28 of the NC object of the entry's first channel. Without an object or
   text it builds the name from interface, node and axis: interface "IF3", node 5 and element index
   0 give "IF3.ST5_Axis1". The field is cleared first, so no stale bytes reach the file behind a
   short name. */
static void block_name(const MUTRC_DATA* d, const MUTRC_ENTRY* en, char name[MUTRC_BIN_BLOCK_NAME]) {
  memset(name, 0, MUTRC_BIN_BLOCK_NAME);
  const char* own = (const char*)d->cfg.channel[en->first].NcObject;
  if (own && own[28]) {
    snprintf(name, MUTRC_BIN_BLOCK_NAME, "%.47s", own + 28);
    return;
  }
  const NC_MOD* mod = en->ele->module;
  char if_name[32];
  snprintf(name, MUTRC_BIN_BLOCK_NAME, "%s.ST%u_Axis%u", interface_name(mod, if_name), (unsigned)mod->node,
           en->ele->index % NC_AXIS_CHANNELS + 1u);
}

/* hdr must have room for 48 * (n + 1) bytes. With two blocks that is 144 bytes, with the names at
   offsets 48 and 96. */
void mutrc_build_bin_header(MC_NC_LIST* list, const MUTRC_DATA* d, uint8_t* hdr) {
  const unsigned n = mutrc_block_count(d);
  const uint32_t len = HDR_FIXED * (n + 1u);
  memset(hdr, 0, len);
  memcpy(hdr, MUTRC_BIN_ID, sizeof MUTRC_BIN_ID - 1u);
  nc_put16(hdr, 16, 0x8000u);
  nc_put16(hdr, 18, (uint16_t)len);
  nc_put16(hdr, 20, list->version);
  nc_put16(hdr, 22, 2);
  nc_put16(hdr, 24, (uint16_t)n);
  for (unsigned i = 0; i < n; ++i)
    block_name(d, block_entry((MUTRC_DATA*)d, i), (char*)hdr + HDR_FIXED * (i + 1u));
}

/* Appends length bytes at the target's current end, and returns 1 with job_err set on failure.
   Calls must come in file order, since the position is carried in d from one call to the next. */
unsigned mutrc_write_into_datobj(MC_NC_LIST* list, MUTRC_DATA* d, const void* data, uint32_t length) {
  ErrorRecord* err = &d->job_err;
  if (d->target_kind == 0u) {
    const NC_NCDA_WR_FN wr = (NC_NCDA_WR_FN)(uintptr_t)list->ncda_wr;
    /* A missing write function counts as status 1, so it is reported like a failed write. */
    const UINT s = wr ? wr(d->target, d->wr_offset, data, length) : 1u;
    if (s) return fail(err, NC_ERR_DATMOD_WRITE, s);
  } else if (text_target(d)) {
    memcpy((uint8_t*)(uintptr_t)d->target + d->wr_offset, data, length);
  } else if (nc_file_write_buffered(list, err, d->target, length, data, &d->file_written, &d->file_buf_used,
                                    d->file_buf ? d->file_buf_size : 0u, d->file_buf)) {
    return 1;
  }
  /* Advances only after a successful write. Module and image writes take their position from here;
     the buffered file write is handed file_written and file_buf_used instead. */
  d->wr_offset += length;
  return 0;
}

/* The header built in a block of its own and written to the target. */
static unsigned write_header(MC_NC_LIST* list, MUTRC_DATA* d) {
  uint8_t* hdr = (uint8_t*)SM_malloc(0, d->hdr_len);
  if (!hdr) return fail(&d->job_err, NC_ERR_DATMOD_MEMORY, d->hdr_len);
  mutrc_build_bin_header(list, d, hdr);
  const unsigned r = mutrc_write_into_datobj(list, d, hdr, d->hdr_len);
  SM_free(hdr);
  return r;
}

/* Needs data_len set beforehand, because it sizes the module or the image. On success the header
   is in place and wr_offset stands at the first data byte. */
unsigned mutrc_create_datobj(MC_NC_LIST* list, MUTRC_DATA* d) {
  ErrorRecord* err = &d->job_err;
  MUTRC_CONFIG* c = &d->cfg;
  uint16_t kind = c->kind;
  /* The generated name is stored back into the configuration, and from here on the job is treated
     as an ordinary named module. */
  if (kind == MUTRC_KIND_DATMOD_GEN) {
    char name[sizeof c->name + 16];
    nc_KvModDefaultNameDateTimeKey(name, GENERATED_KEY);
    memset(c->name, 0, sizeof c->name);
    snprintf(c->name, sizeof c->name, "%.31s", name);
    kind = MUTRC_KIND_DATMOD;
  }
  if (kind > MUTRC_KIND_FILE_TIME) return fail(err, NC_ERR_TRACE_TARGET, 0);
  /* A module accepts formats only up to binary, a file also the text formats up to
     MUTRC_FORMAT_TAB. */
  if (c->format > (kind == MUTRC_KIND_DATMOD ? MUTRC_FORMAT_BIN : MUTRC_FORMAT_TAB)) return fail(err, NC_ERR_DATOBJ_FORMAT, 0);
  char name[sizeof c->name + 1];
  /* The configured name may fill its field without a terminator, so it is copied into a buffer one
     byte longer and terminated there. */
  memcpy(name, c->name, sizeof c->name);
  name[sizeof c->name] = 0;
  if (!name[0]) return fail(err, NC_ERR_NO_NAME, 0);
  d->hdr_len = HDR_FIXED * (mutrc_block_count(d) + 1u);
  d->target_kind = kind == MUTRC_KIND_DATMOD ? 0u : 1u;
  d->target_format = c->format;
  if (kind == MUTRC_KIND_DATMOD) {
    if (nc_existing_datmod_ok(list, name, MUTRC_NC_DATMOD_TYPE, err)) return 1;
    /* The version goes into bytes 8 and 9, high byte first: 0x1234 becomes 0x12, 0x34. */
    const uint8_t type_rec[12] = {MUTRC_NC_DATMOD_TYPE, 0x80, 0, 0, 0, 0, 0, 0,
                                  (uint8_t)(list->version >> 8), (uint8_t)list->version, 0, 0};
    uint32_t adr = 0;
    if (ncdatmod_create(list, type_rec, name, d->hdr_len, NULL, d->data_len, NULL, &adr, &d->target, err, 0x1000u,
                        NC_FILE_MEM_TYPE))
      return 1;
    return write_header(list, d);
  }
  if (c->format == MUTRC_FORMAT_BIN) {
    /* A buffer already held is used again. A failed allocation is no error here; the writes then
       get a buffer size of 0. */
    if (!d->file_buf) {
      d->file_buf = (uint8_t*)SM_malloc(0, MUTRC_FILE_BUF_SIZE);
      d->file_buf_size = d->file_buf ? MUTRC_FILE_BUF_SIZE : 0u;
    }
    d->file_buf_used = d->file_written = 0;
    char device[sizeof c->device + 1];
    memcpy(device, c->device, sizeof c->device);
    device[sizeof c->device] = 0;
    if (nc_file_open_new(list, name, device, ".bin", kind == MUTRC_KIND_FILE_TIME, &d->target, err)) return 1;
    return write_header(list, d);
  }
  /* One allocation holds header, data and the conversion's line buffer, in that order, so line_buf
     must never be freed by itself. */
  const uint32_t size = d->hdr_len + d->data_len + MUTRC_LINE_BUF_SIZE;
  /* The sum can wrap at 32 bits. With data_len 0xFFFFFFF0 it comes out smaller than data_len, and
     the job ends with the memory error instead of using a block that is too small. */
  uint8_t* image = size > d->data_len ? (uint8_t*)SM_malloc(0, size) : NULL;
  if (!image) return fail(err, NC_ERR_DATMOD_MEMORY, size);
  d->target = (uint32_t)(uintptr_t)image;
  d->line_buf = (char*)image + d->hdr_len + d->data_len;
  d->line_buf_size = MUTRC_LINE_BUF_SIZE;
  mutrc_build_bin_header(list, d, image);
  d->wr_offset = d->hdr_len;
  return 0;
}

/* Ends the job on success and failure alike, setting exactly one of done and error. The order
   matters: convert the image, flush the buffered rest, close the file, then publish the outcome. */
void rzt_cmd_mutrc_upload_completion(MC_NC_LIST* list, MUTRC_DATA* d) {
  ErrorRecord result = list->err_template;
  if (d->target_kind == 1u) {
    if (text_target(d) && d->target) {
      uint8_t* image = (uint8_t*)(uintptr_t)d->target;
      /* Cleared before the conversion because the steps below take a non-zero target for an open
         file and must not see the image's address. */
      d->target = 0;
      if (!d->job_err.Number) mutrc_convert_bin_to_text_file(list, d, image, d->line_buf);
      SM_free(image);
      d->line_buf = NULL;
    }
    /* Writes what is still buffered, at offset file_written. This is skipped after an error, and
       its own failure lands in job_err, so the close below is told of it. */
    if (!d->job_err.Number && d->target && d->file_buf_used &&
        nc_file_write(list, d->target, d->file_buf_used, d->file_buf, 0, NULL, d->file_written, &d->job_err) == 0)
      d->file_buf_used = 0;
    /* The close reports into a separate record, so that it cannot overwrite an earlier error of
       the job. */
    if (d->target) nc_file_close_new(list, d->target, !d->job_err.Number, &result);
    d->target = 0;
  }
  if (d->job_err.Number) {
    d->cfg.error = 1;
    return;
  }
  d->job_err = result;
  if (d->job_err.Number) {
    d->cfg.error = 1;
    return;
  }
  if (d->target_kind == 0u) d->cfg.DataObjectIdent = d->target;
  d->cfg.done = 1;
}

/* Reads one entry's data in segments into the target. */
static unsigned upload_entry(MC_NC_LIST* list, MUTRC_DATA* d, const MUTRC_ENTRY* en) {
  /* An entry of two and a half segments takes two PAR_SEGMENT requests and one PAR_SEGMENT_END.
     Exactly one segment goes straight to PAR_SEGMENT_END, and an empty entry sends no request. */
  for (uint32_t left = en->length; left;) {
    const uint32_t n = left > MUTRC_SEGMENT ? MUTRC_SEGMENT : left;
    /* The request must succeed before the write, which copies the data from the module's response
       buffer, starting behind its first four bytes. */
    if (mutrc_drive_request(list, en->ele, &d->job_err, left > MUTRC_SEGMENT ? PAR_SEGMENT : PAR_SEGMENT_END, 0, 0,
                            MUTRC_SEGMENT) ||
        mutrc_write_into_datobj(list, d, nc_acyc(en->ele->module)->resp + 4, n))
      return 1;
    left -= n;
  }
  return 0;
}

/* Without rebuild, an error already in job_err skips all drive access and goes straight to the
   completion. */
void rzt_cmd_mutrc_upload(MC_NC_LIST* list, MUTRC_DATA* d, int rebuild) {
  ErrorRecord* err = &d->job_err;
  /* Reset first because the completion runs on every path and would otherwise act on the target of
     an earlier upload. */
  d->hdr_len = d->data_len = 0;
  d->target = d->wr_offset = 0;
  d->target_kind = 0;
  if (!rebuild || rzt_cmd_mutrc_init_ncman_config(list, d, 0) == 0) {
    const unsigned n = mutrc_block_count(d);
    uint32_t sum = 0;
    for (unsigned i = 0; i < n && !err->Number; ++i) {
      MUTRC_ENTRY* en = block_entry(d, i);
      if (mutrc_drive_request(list, en->ele, err, PAR_READ_ABORT, 1, 0, 6) ||
          mutrc_drive_request(list, en->ele, err, PAR_DATA, 0, 0, 6))
        break;
      en->length = nc_get32(nc_acyc(en->ele->module)->resp, 4);
      sum += en->length;
    }
    /* Single entries may be empty and still keep their name in the header; only a trace with no
       data at all is refused. */
    if (!err->Number && sum == 0) fail(err, NC_ERR_MUTRC_NO_DATA, 0);
    d->data_len = sum;
    /* The total length has to be known before the target is created. The copy loop then visits the
       entries in the order of the header's names and stops through err->Number, not through the
       result of upload_entry. */
    if (!err->Number && mutrc_create_datobj(list, d) == 0)
      for (unsigned i = 0; i < n && !err->Number; ++i) upload_entry(list, d, block_entry(d, i));
  }
  rzt_cmd_mutrc_upload_completion(list, d);
}
