/* Files of the idle-time services over the file library's blocks, found by name at
 * start-up (NC list +4980: FileCreate, FileOpen, FileClose, FileRead, FileWrite,
 * FileCopy, FileDelete), and the reading of a data object from a data module or a file
 * (see nc_datmod.h). A block is called again while it answers busy. */
#include "data/nc_datmod.h"
#include "config/nc_config.h"
#include "zr/file.h"
#include "zr/kvm.h"
#include <stdio.h>
#include <string.h>

enum { F_CREATE, F_OPEN, F_CLOSE, F_READ, F_WRITE, F_COPY, F_DELETE };

static unsigned fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->ParID = 0;
  err->Number = number;
  err->Info = info;
  return 1;
}
static UDINT adr(const void* p) { return (UDINT)(uintptr_t)p; }

/* Calls a block until it stops answering busy; its status. */
#define RUN(list, idx, T, rec)                                        \
  do {                                                                \
    (rec).enable = 1;                                                 \
    do ((void (*)(T*))(list)->file_fns[idx])(&(rec));                 \
    while ((rec).status == FILE_BUSY);                                \
  } while (0)

static UINT file_open(MC_NC_LIST* l, const char* device, const char* file, UDINT* ident, UDINT* length) {
  FileOpen_typ r;
  memset(&r, 0, sizeof r);
  r.pDevice = adr(device);
  r.pFile = adr(file);
  r.mode = FILE_MODE_READ;
  RUN(l, F_OPEN, FileOpen_typ, r);
  *ident = r.ident;
  if (length) *length = r.filelen;
  return r.status;
}

unsigned nc_file_close(MC_NC_LIST* l, uint32_t ident, ErrorRecord* err) {
  FileClose_typ r;
  memset(&r, 0, sizeof r);
  r.ident = ident;
  RUN(l, F_CLOSE, FileClose_typ, r);
  return r.status ? fail(err, NC_ERR_FILE_CLOSE, r.status) : 0;
}

static int empty(const char* s) { return !s || !*s; }

unsigned nc_file_create_new_file(MC_NC_LIST* l, const char* name, const char* device, const char* ext,
                                 uint8_t with_time, uint32_t* ident, ErrorRecord* err) {
  *ident = 0;
  if (!l->file_fns_found) return fail(err, NC_ERR_NO_FILE_FUNCT, 0);
  if (empty(device)) return fail(err, NC_ERR_NO_DEVICE, 0);
  if (empty(name)) return fail(err, NC_ERR_NO_NAME, 0);
  char file[NC_FILE_NAME_SIZE], stamp[24] = "";
  if (with_time) {
    NC_DATE_TIME dt;
    nc_get_date_time(&dt);
    nc_file_date_time_string(stamp, &dt);
  }
  /* a name that does not fit whole is refused: a shortened one would name another file */
  const int n = snprintf(file, sizeof file, "%s%s%s", name, stamp, ext ? ext : "");
  if (n < 0 || (size_t)n >= sizeof file) return fail(err, NC_ERR_FILE_CREATE, (uint32_t)(n < 0 ? 0 : n));
  UDINT old = 0;
  if (file_open(l, device, file, &old, NULL) == 0) {
    ErrorRecord ignored;
    nc_file_close(l, old, &ignored);
    FileDelete_typ d;
    memset(&d, 0, sizeof d);
    d.pDevice = adr(device);
    d.pName = adr(file);
    RUN(l, F_DELETE, FileDelete_typ, d);
    if (d.status) return fail(err, NC_ERR_FILE_DELETE, d.status);
  }
  FileCreate_typ c;
  memset(&c, 0, sizeof c);
  c.pDevice = adr(device);
  c.pFile = adr(file);
  RUN(l, F_CREATE, FileCreate_typ, c);
  if (c.status) return fail(err, NC_ERR_FILE_CREATE, c.status);
  *ident = c.ident;
  return 0;
}

static UINT write_at(MC_NC_LIST* l, uint32_t ident, uint32_t offset, const void* data, uint32_t len) {
  FileWrite_typ w;
  memset(&w, 0, sizeof w);
  w.ident = ident;
  w.offset = offset;
  w.pSrc = adr(data);
  w.len = len;
  RUN(l, F_WRITE, FileWrite_typ, w);
  return w.status;
}

unsigned nc_file_write(MC_NC_LIST* l, uint32_t ident, uint32_t len1, const void* data1, uint32_t len2,
                       const void* data2, uint32_t offset, ErrorRecord* err) {
  UINT s;
  if (data1 && (s = write_at(l, ident, offset, data1, len1)) != 0) return fail(err, NC_ERR_FILE_WRITE, s);
  if (data2 && (s = write_at(l, ident, offset + (data1 ? len1 : 0u), data2, len2)) != 0)
    return fail(err, NC_ERR_FILE_WRITE, s);
  return 0;
}

unsigned nc_file_create(MC_NC_LIST* l, const char* name, const char* device, const char* ext, uint8_t with_time,
                        uint32_t len1, const void* data1, uint32_t len2, const void* data2, ErrorRecord* err) {
  uint32_t ident = 0;
  if (nc_file_create_new_file(l, name, device, ext, with_time, &ident, err)) return 1;
  const unsigned w = nc_file_write(l, ident, len1, data1, len2, data2, 0, err);
  ErrorRecord cerr = {0, 0, 0};
  const unsigned c = nc_file_close(l, ident, &cerr);
  if (w) return 1;  /* the write's error before the close's */
  if (c) *err = cerr;
  return c;
}

unsigned nc_file_create_replacing(MC_NC_LIST* l, const char* name, const char* device, const char* ext,
                                  uint32_t len, const void* data, ErrorRecord* err) {
  char ext_new[NC_FILE_NAME_SIZE], file[NC_FILE_NAME_SIZE], file_new[NC_FILE_NAME_SIZE];
  const int n = snprintf(ext_new, sizeof ext_new, "%s~", ext ? ext : "");
  const int f = snprintf(file, sizeof file, "%s%s", name ? name : "", ext ? ext : "");
  const int g = snprintf(file_new, sizeof file_new, "%s%s", name ? name : "", ext_new);
  if (n < 0 || (size_t)n >= sizeof ext_new || f < 0 || (size_t)f >= sizeof file || g < 0 || (size_t)g >= sizeof file_new)
    return fail(err, NC_ERR_FILE_CREATE, (uint32_t)(g < 0 ? 0 : g));
  const unsigned written = nc_file_create(l, name, device, ext_new, 0, len, data, 0, NULL, err) == 0;
  FileCopy_typ c;
  memset(&c, 0, sizeof c);
  c.pSrcDev = adr(device);
  c.pSrc = adr(file_new);
  c.pDest = adr(file);
  c.option = FILE_COPY_OVERWRITE;
  if (written) RUN(l, F_COPY, FileCopy_typ, c);
  FileDelete_typ d;  /* the new file goes, whether it replaced the old one or not */
  memset(&d, 0, sizeof d);
  d.pDevice = adr(device);
  d.pName = adr(file_new);
  RUN(l, F_DELETE, FileDelete_typ, d);
  if (!written) return 1;
  if (c.status) return fail(err, NC_ERR_FILE_CREATE, c.status);
  return 0;
}

unsigned nc_file_write_buffered(MC_NC_LIST* l, ErrorRecord* err, uint32_t ident, uint32_t len, const void* data,
                                uint32_t* file_offset, uint32_t* buf_fill, uint32_t buf_size, uint8_t* buf) {
  if (buf_size == 0) {
    if (nc_file_write(l, ident, len, data, 0, NULL, *file_offset, err)) return 1;
    *file_offset += len;
    return 0;
  }
  if (*buf_fill + len <= buf_size) {
    memcpy(buf + *buf_fill, data, len);
    *buf_fill += len;
    return 0;
  }
  if (nc_file_write(l, ident, *buf_fill, buf, 0, NULL, *file_offset, err)) return 1;
  *file_offset += *buf_fill;
  memcpy(buf, data, len);
  *buf_fill = len;
  return 0;
}

unsigned nc_get_datobj_data(MC_NC_LIST* l, ErrorRecord* err, const char* name, uint32_t source, const char* device,
                            const char* ext, uint8_t nc_type, uint32_t* ident, uint8_t* mem_type, uint32_t* data_adr,
                            uint32_t* length) {
  return nc_get_datobj_data_max(l, err, name, source, device, ext, nc_type, ident, mem_type, data_adr, length,
                                UINT32_MAX, 0);
}

unsigned nc_get_datobj_data_max(MC_NC_LIST* l, ErrorRecord* err, const char* name, uint32_t source,
                                const char* device, const char* ext, uint8_t nc_type, uint32_t* ident,
                                uint8_t* mem_type, uint32_t* data_adr, uint32_t* length, uint32_t max_length,
                                uint16_t too_long) {
  *ident = 0;
  *data_adr = 0;
  *length = 0;
  if (source == 0) {
    NC_CFG_ERR_REC e = {0, 0, 0};
    NC_MOD_PROPS p;
    const uint8_t* d = NULL;
    uint32_t n = 0;
    if (search_nc_mod(&l->zr_funct, name, nc_type, &e, 2, &d, &n, &p) != 0)
      return fail(err, (uint16_t)(NC_ERR_DATOBJ_BASE + (e.nr <= 5 ? e.nr : 0)), e.info);
    *data_adr = (uint32_t)(uintptr_t)d;
    *length = n;
    *ident = p.hobrint_id;
    if (mem_type) *mem_type = p.mem_type;
    return 0;
  }
  if (!l->file_fns_found) return fail(err, NC_ERR_NO_FILE_FUNCT, 0);
  if (empty(device)) return fail(err, NC_ERR_NO_DEVICE, 0);
  char file[NC_FILE_NAME_SIZE];
  const int fn = snprintf(file, sizeof file, "%s%s", name ? name : "", ext ? ext : "");
  if (fn < 0 || (size_t)fn >= sizeof file) return fail(err, NC_ERR_FILE_OPEN, 0);
  UDINT fid = 0, flen = 0;
  const UINT s = file_open(l, device, file, &fid, &flen);
  if (s) return fail(err, NC_ERR_FILE_OPEN, s);
  ErrorRecord ignored;
  if (flen > max_length) {
    nc_file_close(l, fid, &ignored);
    return fail(err, too_long, flen);
  }
  UDINT mem = 0;
  if (KvmAllocModuleMemory(flen ? flen : 1u, NC_FILE_MEM_TYPE, &mem) != 0 || !mem) {
    nc_file_close(l, fid, &ignored);
    return fail(err, NC_ERR_DATMOD_MEMORY, flen);
  }
  FileRead_typ r;
  memset(&r, 0, sizeof r);
  r.ident = fid;
  r.pDest = mem;
  r.len = flen;
  RUN(l, F_READ, FileRead_typ, r);
  if (r.status) {
    KvmFreeModuleMemory(mem);
    nc_file_close(l, fid, &ignored);
    return fail(err, NC_ERR_FILE_READ, r.status);
  }
  if (nc_file_close(l, fid, err)) {
    KvmFreeModuleMemory(mem);
    return 1;
  }
  *data_adr = mem;
  *length = flen;
  if (mem_type) *mem_type = NC_FILE_MEM_TYPE;
  return 0;
}
