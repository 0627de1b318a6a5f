/* The multi-axis trace's commands 610 (load the configuration from .mtc text) and 611
 * (save it as .mtc text), in a data module (storage kind 0) or a file (kind 1) named by
 * the record's name and device. They run in the idle task; an error goes into the
 * command's ErrorRecord and sets the record's error byte, success its done byte. A failed
 * load leaves the configuration as it was; a file longer than any configuration's text
 * (MTC_TEXT_MAX) is refused unread. The save's text buffer is as long as the text: the
 * writer counts it first; a file is replaced only once its new text is written whole. */
#include "trace/nc_mtc.h"
#include "data/nc_datmod.h"
#include "data/nc_idle_services.h"
#include "trace/nc_mutrc.h"
#include "zr/kvm.h"
#include <string.h>

#define MTC_EXT ".mtc"
#define MTC_VERSION 4096u

static unsigned fail(MUTRC_DATA* d, uint16_t number, uint32_t info) {
  d->job_err.Number = number;
  d->job_err.Info = info;
  d->cfg.error = 1;
  return 1;
}

/* The record's name and device as texts (their fields need not end with a NUL). */
typedef struct MTC_TARGET {
  char name[sizeof ((MUTRC_CONFIG*)0)->name + 1];
  char device[sizeof ((MUTRC_CONFIG*)0)->device + 1];
} MTC_TARGET;

/* Kind 0 or 1 with a name: 0 with the target, else 1 with 32410 or 32401 recorded. */
static unsigned target_of(MUTRC_DATA* d, MTC_TARGET* t) {
  const MUTRC_CONFIG* c = &d->cfg;
  if (c->kind != MUTRC_KIND_DATMOD && c->kind != MUTRC_KIND_FILE) return fail(d, NC_ERR_TRACE_TARGET, 0);
  memset(t, 0, sizeof *t);
  memcpy(t->name, c->name, sizeof c->name);
  memcpy(t->device, c->device, sizeof c->device);
  if (!t->name[0]) return fail(d, NC_ERR_NO_NAME, 0);
  return 0;
}

void rzt_cmd_mutrc_mtc_load(MC_NC_LIST* list, MUTRC_DATA* d) {
  MTC_TARGET t;
  if (target_of(d, &t)) return;
  const uint16_t kind = d->cfg.kind;
  uint32_t ident = 0, adr = 0, len = 0;
  uint8_t mem_type = 0;
  if (nc_get_datobj_data_max(list, &d->job_err, t.name, kind, t.device, MTC_EXT, MUTRC_MTC_DATMOD_TYPE, &ident,
                             &mem_type, &adr, &len, MTC_TEXT_MAX, NC_ERR_MTC_EMPTY)) {
    d->cfg.error = 1;
    return;
  }
  MUTRC_CONFIG cfg;
  memset(&cfg, 0, sizeof cfg);
  const unsigned r = read_xml_mtc_mutrc(list, (const char*)(uintptr_t)adr, len, &cfg, &d->job_err);
  if (kind == MUTRC_KIND_FILE) KvmFreeModuleMemory(adr);
  if (r) {
    d->cfg.error = 1;
    return;
  }
  memcpy(&d->cfg, &cfg, MUTRC_CFG_LOAD_SIZE);
  if (kind == MUTRC_KIND_DATMOD) d->cfg.DataObjectIdent = ident;
  d->cfg.done = 1;
}

static unsigned store(MC_NC_LIST* list, MUTRC_DATA* d, const MTC_TARGET* t, const char* text, uint32_t len) {
  if (d->cfg.kind == MUTRC_KIND_FILE)
    return nc_file_create_replacing(list, t->name, t->device, MTC_EXT, len, text, &d->job_err);
  static const uint8_t type_rec[12] = {MUTRC_MTC_DATMOD_TYPE, 0x80, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
  uint32_t data_adr = 0, ident = 0;
  if (ncdatmod_create(list, type_rec, t->name, len, text, 0, NULL, &data_adr, &ident, &d->job_err, MTC_VERSION,
                      NC_FILE_MEM_TYPE))
    return 1;
  d->cfg.DataObjectIdent = ident;
  return 0;
}

void rzt_cmd_mutrc_mtc_save(MC_NC_LIST* list, MUTRC_DATA* d) {
  MTC_TARGET t;
  if (target_of(d, &t)) return;
  if (d->cfg.kind == MUTRC_KIND_DATMOD && nc_existing_datmod_ok(list, t.name, MUTRC_MTC_DATMOD_TYPE, &d->job_err)) {
    d->cfg.error = 1;
    return;
  }
  const uint32_t len = write_mutrc_cfg_to_mtc(list, &d->cfg, NULL, 0, &d->job_err);
  if (!len) {
    d->cfg.error = 1;
    return;
  }
  UDINT mem = 0;
  if (KvmAllocModuleMemory(len, NC_FILE_MEM_TYPE, &mem) != 0 || !mem) {
    fail(d, NC_ERR_DATMOD_MEMORY, len);
    return;
  }
  char* text = (char*)(uintptr_t)mem;
  const unsigned r = write_mutrc_cfg_to_mtc(list, &d->cfg, text, len, &d->job_err) != len || store(list, d, &t, text, len);
  KvmFreeModuleMemory(mem);
  if (r) d->cfg.error = 1;
  else d->cfg.done = 1;
}
