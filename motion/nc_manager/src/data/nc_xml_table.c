/* Drive-parameter tables in XML over the module's acyclic channel (see nc_xml_table.h):
 * the download of transfer mode 4, the upload of mode 5 and the setup list of idle
 * message 17. A table comes from an NC data module of type 16 or from a file; the
 * memory a file was read into is given back on every path. */
#include "data/nc_xml_table.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"
#include "cmd/nc_cmd_steps.h"
#include "cmd/nc_par_data.h"
#include "data/nc_dat_block.h"
#include "data/nc_datmod.h"
#include "link/nc_cam.h"
#include "nc_config.h"
#include "nc_initpar.h"
#include "net/nc_net.h"
#include "zr/kvm.h"
#include <string.h>

ORV10_STATIC_ASSERT(NC_IDLE_CODE_SETUP_LIST == NC_IDLE_CODE_SETUP_MODULE, "the setup list's idle message");

#define XFER_RECORD   20u   /* the caller's data-block record */
#define XFER_PERMIT   11u   /* reserved ParIDs allowed */
#define XFER_AXIS     32u   /* the axis structure of the data-block area */
#define REC_COUNT     0u
#define REC_DONE      5u
#define REC_IDENT     8u
#define REC_LENGTH    12u
#define REC_DATA      16u
#define REC_NAME      20u
#define REC_NAME_SIZE 12u
#define BLOCK_MAX     1024u  /* the longest value of a descriptor: four members of 255 bytes */

static int reserved(uint16_t par_id) { return par_id >= 0x8400u && par_id <= 0xF7FFu; }
static uint16_t drive_version(NC_MOD* mod) { return nc_boot(mod)->os.version; }

/* ---- the drive over the acyclic channel ---- */

static unsigned acyc_read(void* ctx, uint16_t par_id, uint8_t out[6], ErrorRecord* err) {
  NC_XML_ACYC* a = (NC_XML_ACYC*)ctx;
  if (nc_db_request(a->mod, a->req, err, par_id, 0, 0, 6)) return 1;
  memcpy(out, nc_acyc(a->mod)->resp + 4, 6);
  return 0;
}
static unsigned acyc_write(void* ctx, uint16_t par_id, const uint8_t* data, uint32_t length, ErrorRecord* err) {
  NC_XML_ACYC* a = (NC_XML_ACYC*)ctx;
  uint8_t* out = nc_acyc(a->mod)->req + 4;
  memset(out, 0, 6);
  memcpy(out, data, length > 6 ? 6 : length);
  return nc_db_request(a->mod, a->req, err, par_id, 1, (uint16_t)length, 6);
}
static unsigned acyc_segment(void* ctx, int last, uint8_t out[252], ErrorRecord* err) {
  NC_XML_ACYC* a = (NC_XML_ACYC*)ctx;
  const unsigned r =
      nc_db_request(a->mod, a->req, err, last ? NC_PAR_SEG_READ_LAST : NC_PAR_SEG_READ, 0, 0, NC_SEG_MAX);
  memcpy(out, nc_acyc(a->mod)->resp + 4, NC_SEG_MAX);
  return r;
}

void nc_xml_drive_acyc(NC_XML_DRIVE* d, NC_XML_ACYC* ctx, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t reserved_ok) {
  ctx->mod = mod;
  ctx->req = req;
  d->ctx = ctx;
  d->version = drive_version(mod);
  d->reserved_ok = reserved_ok;
  d->read = acyc_read;
  d->write = acyc_write;
  d->segment = acyc_segment;
}

/* ---- download ---- */

/* One parameter of the table to the drive: a value of at most 6 bytes directly, a longer
 * one as a data block of its text. */
static unsigned write_parameter(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, const NC_ORV_PAR_READER* r,
                                ErrorRecord* err) {
  uint8_t data[BLOCK_MAX];
  uint32_t n = 0;
  memset(data, 0, sizeof data);
  if (convert_text_to_wr_dat(list, r->par_id, r->value, data, &n) || n > BLOCK_MAX)
    return nc_db_fail(err, NC_ERR_XML_PAR_CONVERT, r->par_id);
  if (n <= 6) {
    memcpy(nc_acyc(mod)->req + 4, data, 6);
    return nc_db_request(mod, req, err, r->par_id, 1, (uint16_t)n, 6);
  }
  memset(data, 0, n);
  if (r->value_pos) memcpy(data, r->value_pos, r->value_len < n ? r->value_len : n);
  return rzt_cmd_dat_block_download_execute(mod, req, err, data, n, r->par_id);
}

uint32_t rzt_cmd_xml_orv_par_download_execute(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, const char* table,
                                              uint32_t length, uint8_t reserved_ok, ErrorRecord* err) {
  NC_ORV_PAR_READER r;
  if (init_xml_orv_par(table, length, err, &r)) return 0;
  const uint16_t version = drive_version(mod);
  int32_t k;
  while ((k = rd_next_xml_orv_par(&r, err)) == 1) {
    if (r.version_from > version) continue;
    if (reserved(r.par_id) && !reserved_ok) return nc_db_fail(err, NC_ERR_XML_RESERVED, 3), 0;
    if (write_parameter(list, mod, req, &r, err)) return 0;
  }
  return k < 0 ? 0u : r.count;
}

/* ---- where a table comes from and where the outcome goes ---- */

typedef struct SOURCE {
  uint8_t* ax;      /* the axis's data-block area, or 0 */
  uint8_t* rec;     /* else the caller's record */
  char name[33];
  char device[33];
  uint16_t source;  /* 0 NC data module, 1 file */
  uint32_t data, length;
} SOURCE;

static void text_of(const uint8_t* field, unsigned size, char* out) {
  memcpy(out, field, size);
  out[size] = 0;
}

/* The source of mode 4 (`upload` 0) or 5. */
static unsigned source_of(uint8_t* xfer, int upload, SOURCE* s, ErrorRecord* err) {
  memset(s, 0, sizeof *s);
  s->ax = (uint8_t*)(uintptr_t)nc_get32(xfer, XFER_AXIS);
  if (s->ax) {
    text_of(s->ax + AX_DB_NAME, 32, s->name);
    if (!s->name[0]) return nc_db_fail(err, NC_ERR_XML_NO_NAME, 0);
    s->source = nc_get16(s->ax, AX_DB_SOURCE);
    if (s->source > 1) return nc_db_fail(err, NC_ERR_DATOBJ_TYPE, s->source);
    text_of(s->ax + AX_DB_DEVICE, 32, s->device);
    return 0;
  }
  s->rec = (uint8_t*)(uintptr_t)nc_get32(xfer, XFER_RECORD);
  if (!s->rec) return nc_db_fail(err, NC_ERR_DB_NO_RECORD, 0);
  text_of(s->rec + REC_NAME, REC_NAME_SIZE, s->name);
  s->data = nc_get32(s->rec, REC_DATA);
  s->length = nc_get32(s->rec, REC_LENGTH);
  if (s->name[0] && s->data) return nc_db_fail(err, NC_ERR_XML_NAME_AND_ADR, 0);
  if (upload && !s->name[0]) return nc_db_fail(err, NC_ERR_XML_NO_NAME, 0);
  if (!s->name[0] && !s->data) return nc_db_fail(err, NC_ERR_DB_NO_DATA, 0);
  if (!s->name[0] && !s->length) return nc_db_fail(err, NC_ERR_DB_NO_LENGTH, 0);
  return 0;
}

/* The table of a named source: its text, and its module's memory type (0 for a file). */
static unsigned read_table(MC_NC_LIST* list, SOURCE* s, uint32_t* ident, uint8_t* mem_type, ErrorRecord* err) {
  *ident = 0;
  *mem_type = 0;
  if (!s->name[0]) return 0;
  return nc_get_datobj_data(list, err, s->name, s->source, s->device, "", NC_XML_TABLE_TYPE, ident, mem_type,
                            &s->data, &s->length);
}

static void release_table(const SOURCE* s) {
  if (s->name[0] && s->source == 1 && s->data) KvmFreeModuleMemory(s->data);
}

static void done(const SOURCE* s, uint32_t count, uint32_t ident, uint32_t adr) {
  if (s->ax) {
    nc_put32(s->ax, AX_DB_LENGTH, count);
    if (s->source == 0) {
      nc_put32(s->ax, AX_DB_IDENT, ident);
      nc_put32(s->ax, AX_DB_ADR, adr);
    }
    s->ax[AX_DB_DONE] = 1;
  } else {
    nc_put32(s->rec, REC_COUNT, count);
    s->rec[REC_DONE] = 1;
  }
}

unsigned rzt_cmd_xml_orv_par_download(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* xfer, ErrorRecord* err) {
  SOURCE s;
  uint32_t ident = 0;
  uint8_t mem_type = 0;
  if (source_of(xfer, 0, &s, err) || read_table(list, &s, &ident, &mem_type, err)) return 1;
  const uint32_t count = rzt_cmd_xml_orv_par_download_execute(
      list, mod, req, (const char*)(uintptr_t)s.data, s.length, (uint8_t)(xfer[XFER_PERMIT] || mod->reserved_parid_ok), err);
  const unsigned failed = count == 0 && err->Number != 0;
  if (!failed) done(&s, count, ident, s.data);
  release_table(&s);
  return failed;
}

static void copy_name(char out[33], const char* text) {
  size_t n = 0;
  while (text && n < 32 && text[n]) ++n;
  if (n) memcpy(out, text, n);
  out[n] = 0;
}

/* The copy stored under the name: an NC data module of type 16, or a file. */
static unsigned store_copy(MC_NC_LIST* list, const SOURCE* s, const NC_XML_COPY* c, uint8_t mem_type, uint32_t* ident,
                           uint32_t* adr, ErrorRecord* err) {
  *ident = *adr = 0;
  if (s->source == 1)
    return nc_file_create(list, s->name, s->device, "", 0, c->length, (const void*)(uintptr_t)c->address, 0, NULL,
                          err);
  static const uint8_t rec[12] = {NC_XML_TABLE_TYPE, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
  return ncdatmod_create(list, rec, s->name, c->length, (const void*)(uintptr_t)c->address, 0, NULL, adr, ident, err,
                         0x1000u, mem_type && mem_type != 255u ? mem_type : NC_FILE_MEM_TYPE);
}

unsigned nc_xml_upload_to(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, const char* table, uint32_t length,
                          uint8_t reserved_ok, const char* name, const char* device, uint16_t source, uint8_t mem_type,
                          uint32_t* count, uint32_t* ident, uint32_t* adr, ErrorRecord* err) {
  NC_XML_DRIVE d;
  NC_XML_ACYC a;
  nc_xml_drive_acyc(&d, &a, mod, req, reserved_ok);
  NC_XML_COPY c;
  if (rzt_cmd_xml_orv_par_upload_execute(list, table, length, &d, &c, err)) return 1;
  SOURCE s;
  memset(&s, 0, sizeof s);
  copy_name(s.name, name);
  copy_name(s.device, device);
  s.source = source;
  const unsigned r = store_copy(list, &s, &c, mem_type, ident, adr, err);
  KvmFreeModuleMemory(c.address);
  *count = c.count;
  return r;
}

unsigned rzt_cmd_xml_orv_par_upload(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* req, uint8_t* xfer, ErrorRecord* err) {
  SOURCE s;
  uint32_t ident = 0, adr = 0, count = 0;
  uint8_t mem_type = 0;
  if (source_of(xfer, 1, &s, err) || read_table(list, &s, &ident, &mem_type, err)) return 1;
  const unsigned r =
      nc_xml_upload_to(list, mod, req, (const char*)(uintptr_t)s.data, s.length, (uint8_t)(xfer[XFER_PERMIT] || mod->reserved_parid_ok),
                       s.name, s.device, s.source, mem_type, &count, &ident, &adr, err);
  release_table(&s);
  if (r) return 1;
  done(&s, count, ident, adr);
  return 0;
}

/* ---- setup list ---- */

static void own_error(NC_OBJ_ELE* ele, uint16_t par_id, uint16_t number, uint32_t info) {
  ErrorRecord* own = (ErrorRecord*)(void*)((uint8_t*)ele + ELE_OWN_ERROR);
  own->ParID = par_id;
  own->Info = info;
  __atomic_store_n(&own->Number, number, __ATOMIC_RELEASE);  /* the setup step polls the number */
}

/* The entries of the table into the list: 0, or 1 with the error. */
static unsigned setup_entries(MC_NC_LIST* list, NC_MOD* mod, const char* table, uint32_t length, NC_CHAN_PAR_LIST* l,
                              ErrorRecord* err) {
  NC_ORV_PAR_READER r;
  if (init_xml_orv_par(table, length, err, &r)) return 1;
  const uint16_t version = drive_version(mod);
  int32_t k;
  while ((k = rd_next_xml_orv_par(&r, err)) == 1) {
    const uint16_t par = r.par_id;
    if (r.version_from > version) continue;
    if (reserved(par) && !mod->reserved_parid_ok) return nc_db_fail(err, NC_ERR_XML_RESERVED, 3);
    if (l->count >= NC_SETUP_LIST_MAX) return nc_db_fail(err, NC_ERR_SETUP_LIST_FULL, NC_SETUP_LIST_MAX);
    const uint32_t size = len_par_dat(list, par);
    if (size != NC_PAR_NO_DESC && size > 4u) return nc_db_fail(err, NC_ERR_SETUP_VALUE_LONG, par);
    uint8_t data[BLOCK_MAX];
    uint32_t n = 0;
    memset(data, 0, sizeof data);
    if (convert_text_to_wr_dat(list, par, r.value, data, &n) || n > BLOCK_MAX) return nc_db_fail(err, NC_ERR_XML_PAR_CONVERT, par);
    if (n > 4u) return nc_db_fail(err, NC_ERR_SETUP_VALUE_LONG, par);
    uint32_t v = 0;
    memcpy(&v, data, 4);
    nc_init_add(l, par, (uint8_t)n, v);
  }
  return k < 0;
}

void rzt_cmd_setup_ini_apt_par(MC_NC_LIST* list, NC_OBJ_ELE* ele, uint8_t* area, void* lp) {
  if (!list || !ele || !ele->module || !area || !lp) return;
  ErrorRecord err = {0, 0, 0};
  char name[NC_SETUP_NAME_SIZE + 1];
  text_of(area + AX_SETUP_TABLE_NAME, NC_SETUP_NAME_SIZE, name);
  unsigned bad = 0;
  if (!name[0]) {
    bad = nc_db_fail(&err, NC_ERR_NO_NAME, 0);
  } else {
    NC_CFG_ERR_REC e = {0, 0, 0};
    NC_MOD_PROPS p;
    const uint8_t* d = NULL;
    uint32_t n = 0;
    if (search_nc_mod(&list->zr_funct, name, NC_XML_TABLE_TYPE, &e, 2, &d, &n, &p) != 0)
      bad = nc_db_fail(&err, (uint16_t)(NC_ERR_XML_NO_TABLE + e.nr), e.info);
    else
      bad = setup_entries(list, ele->module, (const char*)d, n, (NC_CHAN_PAR_LIST*)lp, &err);
  }
  if (bad) own_error(ele, err.ParID, err.Number, err.Info);
  else __atomic_store_n(&ele->cmd_end, (uint8_t)2, __ATOMIC_RELEASE);
}
