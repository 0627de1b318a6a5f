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

/* The files being written in place of an old one: the finished name of each open new
 * file, by the file's ident, until its close puts it in place or drops it. The NC
 * manager's idle-time services write files one at a time; a few slots are plenty. */
enum { NEW_FILES = 4 };
static struct {
  uint32_t ident;
  char device[NC_FILE_NAME_SIZE];
  char file[NC_FILE_NAME_SIZE];
} new_files[NEW_FILES];

/* The new file's name beside the finished one: the name with "~" (the name has room). */
static void temp_name(char out[NC_FILE_NAME_SIZE], const char* file) {
  const size_t n = strlen(file);
  memcpy(out, file, n);
  out[n] = '~';
  out[n + 1u] = 0;
}

static void delete_file(MC_NC_LIST* l, const char* device, const char* file, UINT* status) {
  FileDelete_typ d;
  memset(&d, 0, sizeof d);
  d.pDevice = adr(device);
  d.pName = adr(file);
  RUN(l, F_DELETE, FileDelete_typ, d);
  if (status) *status = d.status;
}

unsigned nc_file_open_new(MC_NC_LIST* l, const char* name, const char* device, const char* ext, uint8_t with_time,
                          uint32_t* ident, ErrorRecord* err) {
  *ident = 0;
  if (!l->file_fns_found) return fail(err, NC_ERR_NO_FILE_FUNCT, 0);
  if (empty(device)) return fail(err, NC_ERR_NO_DEVICE, 0);
  if (empty(name)) return fail(err, NC_ERR_NO_NAME, 0);
  char file[NC_FILE_NAME_SIZE], temp[NC_FILE_NAME_SIZE], stamp[24] = "";
  if (with_time) {
    NC_DATE_TIME dt;
    nc_get_date_time(&dt);
    nc_file_date_time_string(stamp, &dt);
  }
  /* a name that does not fit whole is refused: a shortened one would name another file */
  const int n = snprintf(file, sizeof file, "%s%s%s", name, stamp, ext ? ext : "");
  if (n < 0 || (size_t)n + 1u >= sizeof file || strlen(device) >= NC_FILE_NAME_SIZE)
    return fail(err, NC_ERR_FILE_CREATE, (uint32_t)(n < 0 ? 0 : n));
  temp_name(temp, file);
  unsigned slot = 0;
  while (slot < NEW_FILES && new_files[slot].ident != 0) ++slot;
  if (slot == NEW_FILES) return fail(err, NC_ERR_FILE_CREATE, 0);
  UDINT old = 0;
  if (file_open(l, device, temp, &old, NULL) == 0) {  /* a new file an earlier run left */
    ErrorRecord ignored;
    nc_file_close(l, old, &ignored);
    UINT st = 0;
    delete_file(l, device, temp, &st);
    if (st) return fail(err, NC_ERR_FILE_DELETE, st);
  }
  FileCreate_typ c;
  memset(&c, 0, sizeof c);
  c.pDevice = adr(device);
  c.pFile = adr(temp);
  RUN(l, F_CREATE, FileCreate_typ, c);
  if (c.status) return fail(err, NC_ERR_FILE_CREATE, c.status);
  new_files[slot].ident = c.ident;
  snprintf(new_files[slot].device, sizeof new_files[slot].device, "%s", device);
  snprintf(new_files[slot].file, sizeof new_files[slot].file, "%s", file);
  *ident = c.ident;
  return 0;
}

unsigned nc_file_close_new(MC_NC_LIST* l, uint32_t ident, unsigned keep, ErrorRecord* err) {
  unsigned slot = 0;
  while (slot < NEW_FILES && (ident == 0 || new_files[slot].ident != ident)) ++slot;
  ErrorRecord cerr = {0, 0, 0};
  const unsigned closed = nc_file_close(l, ident, &cerr) == 0;
  if (slot == NEW_FILES) {  /* not a new file of ours: a plain close */
    if (!closed) *err = cerr;
    return closed ? 0u : 1u;
  }
  char temp[NC_FILE_NAME_SIZE];
  temp_name(temp, new_files[slot].file);
  const char* device = new_files[slot].device;
  FileCopy_typ c;
  memset(&c, 0, sizeof c);
  c.pSrcDev = adr(device);
  c.pSrc = adr(temp);
  c.pDest = adr(new_files[slot].file);
  c.option = FILE_COPY_OVERWRITE;
  if (keep && closed) RUN(l, F_COPY, FileCopy_typ, c);
  delete_file(l, device, temp, NULL);  /* the new file goes, whether it replaced the old one or not */
  new_files[slot].ident = 0;
  if (!closed) {
    *err = cerr;
    return 1;
  }
  if (keep && c.status) return fail(err, NC_ERR_FILE_CREATE, c.status);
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
  if (nc_file_open_new(l, name, device, ext, with_time, &ident, err)) return 1;
  const unsigned w = nc_file_write(l, ident, len1, data1, len2, data2, 0, err);
  ErrorRecord cerr = {0, 0, 0};
  const unsigned c = nc_file_close_new(l, ident, !w, &cerr);
  if (w) return 1;  /* the write's error before the close's */
  if (c) *err = cerr;
  return c;
}

unsigned nc_file_create_replacing(MC_NC_LIST* l, const char* name, const char* device, const char* ext,
                                  uint32_t len, const void* data, ErrorRecord* err) {
  return nc_file_create(l, name, device, ext, 0, len, data, 0, NULL, err);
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
