/* The safety module's errors in its logbook "$safety" moved into the axes' error
 * records: the cyclic task notices new entries, the idle task (message 251) reads them.
 * An entry's text names its source ("<interface>.ST<node>.SS<axis>:" or
 * "<interface>.ST<node>.AegisMOTION1:"); its data carry the safety code at +13 and the
 * information at +17 (big-endian, as the safety module writes them).
 *
 * An entry is read only where it lies within the 1,024-byte record: a text whose offset
 * and length pass the record's end, or an axis number beyond the module's three axes, is
 * skipped instead of read or written outside its place. */
#include "startup/nc_startup.h"
#include "config/nc_config.h"
#include "config/nc_config_summary.h"
#include "cyc/nc_cyclic.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "cmd/nc_action.h"
#include "zr/syslog.h"
#include "zr/zrlog.h"
#include <string.h>

#define ENTRY_SIZE 1024u
#define DATA_OFS   88u
#define CODE_IGNORED 241u

typedef uint32_t (*ZRLOG_READ_FN)(const char* logbook, uint32_t index, void* buffer, uint32_t size);

static uint32_t rd32le(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }
static uint32_t rd32be(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void nc_safety_logger_open(MC_NC_LIST* list) {
  uint8_t* s = list->safety;
  NC_ZR_FUNCT* f = &list->zr_funct;
  get_p_zr_function("_ZrLogGetInfo", &f->pZrLogGetInfo, 0);
  get_p_zr_function("_ZrLogRead", &f->pZrLogRead, 0);
  get_p_zr_function("_ZrLogWrite", &f->pZrLogWrite, 0);
  if (!f->pZrLogGetInfo || !f->pZrLogRead || !f->pZrLogWrite) {
    ER_write_string(NC_LOG_ERR, 0, 1, "ZrLog function not available");
    return;
  }
  uint32_t newest = 0;
  if (((NC_ZRLOG_GETINFO_FN)f->pZrLogGetInfo)(NC_SAFETY_LOGBOOK, &newest) != 0) {
    ER_write_string(NC_LOG_ERR, 0, 1, "Error ZrLogInfo(\"$safety\",...)");
    return;
  }
  nc_put32(s, 4, 1);  /* the logbook is reached by its name: the handle only marks it open */
  nc_put32(s, NC_SAFETY_NEWEST, newest);
  nc_put32(s, NC_SAFETY_LAST_READ, newest);  /* older entries are not transferred */
  s[NC_SAFETY_AVAILABLE] = 1;
  ER_write_string(NC_LOG_WARN, newest, 3, "AegisMC Logger StartIndex");
  ER_write_string(NC_LOG_WARN, 0, 3, "AegisMC Logger errors into axis structure = Yes");
}

void read_safety_logger(MC_NC_LIST* list) {
  uint8_t* s = list->safety;
  ZRLOG_READ_FN rd = (ZRLOG_READ_FN)list->zr_funct.pZrLogRead;
  const uint32_t newest = nc_get32(s, NC_SAFETY_NEWEST);
  for (uint32_t i = nc_get32(s, NC_SAFETY_LAST_READ); rd && i != newest;) {
    ++i;
    nc_put32(s, NC_SAFETY_LAST_READ, i);
    if (rd(NC_SAFETY_LOGBOOK, i, list->safety_buf, ENTRY_SIZE) != 0) continue;
    const uint32_t ev = rd32le(list->safety_buf + ZR_LOG_OFS_EVENT) & ~0xFFu;
    if (ev == NC_SAFETY_EVENT_A || ev == NC_SAFETY_EVENT_B) transfer_aegis_mc_logger_error_to_axis(list, list->safety_buf);
  }
  s[NC_SAFETY_REQUEST] = 0;
}

/* Up to three decimal digits at *p; -1 when there is none. */
static int number(const char* t, uint32_t len, uint32_t* p) {
  int v = -1;
  for (int n = 0; n < 3 && *p < len && t[*p] >= '0' && t[*p] <= '9'; ++n) v = (v < 0 ? 0 : v * 10) + (t[(*p)++] - '0');
  return v;
}

unsigned get_NcObjects_for_ZrLogEntry(MC_NC_LIST* list, const char* t, uint32_t len, const uint8_t* data,
                                      NC_MOD** mod, int* axis) {
  *mod = NULL;
  *axis = -1;
  uint32_t st = 0;
  while (st + 3 < len && !(t[st] == '.' && t[st + 1] == 'S' && t[st + 2] == 'T' && t[st + 3] >= '0' && t[st + 3] <= '9'))
    ++st;
  if (st == 0 || st + 3 >= len) return 1;
  uint32_t p = st + 3;
  const int node = number(t, len, &p);
  int n;
  if (p + 3 < len && memcmp(t + p, ".SS", 3) == 0) {
    p += 3;
    n = number(t, len, &p);
  } else if (p + 13 <= len && memcmp(t + p, ".AegisMOTION1", 13) == 0) {
    p += 13;
    n = data[15] << 8 | data[16];
  } else {
    return 1;
  }
  if (node < 0 || n < 0 || p >= len || t[p] != ':') return 1;
  if (n > 3) return 1;  /* the module has three axes */
  const NC_CFG_PLK_IF* ifs = (const NC_CFG_PLK_IF*)list->plk_if_records;
  int ifx = -1;
  for (int i = 0; ifs && i < list->plk_count; ++i)
    if (st < sizeof ifs[i].name && memcmp(ifs[i].name, t, st) == 0 && ifs[i].name[st] == '\0') ifx = i;
  if (ifx < 0) return 1;
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (m->kind == 0x8001u && m->if_index == ifx && m->node == node) {
      *mod = m;
      *axis = n - 1;
      return 0;
    }
  return 1;
}

uint16_t AegisMC_error_new_from_table(const MC_NC_LIST* list, uint8_t code, uint32_t info) {
  const uint8_t* tab = (const uint8_t*)(uintptr_t)list->tables[2];
  const uint32_t rows = list->tables[3] / 8u;
  const uint32_t key = (uint32_t)code * 65536u + (info & 0xFFFFu);
  uint32_t lo = 0, hi = rows;
  while (tab && lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint32_t k = rd32le(tab + 8u * mid);
    if (k == key) {
      uint16_t v;
      memcpy(&v, tab + 8u * mid + 4, 2);
      return v;
    }
    if (k < key) lo = mid + 1; else hi = mid;
  }
  return 0xFFFFu;
}

static int has_safety_data(NC_MOD* m, unsigned c) {
  const uint8_t* r = (const uint8_t*)&m->cyc_par[c];
  uint16_t a, b;
  memcpy(&a, r + 260, 2);
  memcpy(&b, r + 292, 2);
  return a != 0 || b != 0;
}

void write_aegis_mc_logger_error(MC_NC_LIST* list, NC_MOD* mod, int axis, const uint8_t* data) {
  const uint8_t c = data[13];
  const uint32_t info = rd32be(data + 17);
  unsigned code;
  if ((unsigned)(data[13] << 8 | data[14]) < 0xC500u) {
    const uint16_t t = AegisMC_error_new_from_table(list, c, info);
    code = t == 0xFFFFu ? c : t;
  } else {
    code = c + 256u;
  }
  if (code == CODE_IGNORED) return;
  const ErrorRecord rec = {mod->empty_err.ParID, (uint16_t)(NC_ERR_SAFETY_BASE + code), info};
  if (axis >= 0) {
    write_err_rec(&mod->first_ele[axis], &rec);
  } else {
    for (unsigned k = 0; k < 3; ++k)
      if (has_safety_data(mod, k)) write_err_rec(&mod->first_ele[k], &rec);
  }
  write_info_net_trace(mod, NC_OBJ_AXIS, (uint16_t)(axis >= 0 ? axis : 0), NC_EV_SAFETY_ERROR, rec.Number,
                       (uint16_t)(info >> 16), (uint16_t)info);
}

unsigned transfer_aegis_mc_logger_error_to_axis(MC_NC_LIST* list, const uint8_t* e) {
  const uint32_t ofs = rd32le(e + ZR_LOG_OFS_TEXT_OFS), len = rd32le(e + ZR_LOG_OFS_TEXT_LEN);
  if (len == 0) return 0;
  if (ofs > ENTRY_SIZE - DATA_OFS || len > ENTRY_SIZE - DATA_OFS - ofs) return 0;
  NC_MOD* mod;
  int axis;
  const uint8_t* data = e + DATA_OFS;
  if (get_NcObjects_for_ZrLogEntry(list, (const char*)data + ofs, len, data, &mod, &axis)) return 0;
  write_aegis_mc_logger_error(list, mod, axis, data);
  return 1;
}
