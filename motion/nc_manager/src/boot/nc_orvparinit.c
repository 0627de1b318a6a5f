/* The drive parameters of the network initialisation (see nc_orvparinit.h): the sources
 * that yield a channel's next parameter (the configuration list, then the drive-parameter
 * tables of the channel's objects), the channel's transfer step and its polling for one
 * module and for all modules side by side. */
#include "boot/nc_orvparinit.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_cycpar.h"
#include "cmd/nc_par_data.h"
#include "config/nc_config.h"
#include "net/nc_net.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "zr/sm.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <stdio.h>
#include <string.h>

#define PARID_STATUS        178u   /* general status of the drive */
#define PARID_SEG_WRITE     1070u  /* Data block transfer: Write data block segment */
#define PARID_SEG_WRITE_END 1071u  /* Data block transfer: Write last data block segment */
#define STATUS_ENCODER_INIT 0x20u
#define CFG_DATA_MAX        8u     /* data bytes of a configuration record */
#define NC_MODTYP_ORVPAR    16u    /* drive-parameter table */
#define OBJ_NAME_OFS        28u    /* the object's name in its data structure */
#define OBJ_NAME_LEN        48u
#define RESERVED_FIRST      0x8400u
#define RESERVED_LAST       0xF7FFu

/* Sub-states of the table source. */
enum { TS_START = 0, TS_ELEMENT = 1, TS_NEXT_ELEMENT = 2, TS_NEXT_TABLE = 3, TS_STATUS = 4,
       TS_STATUS_READ = 5, TS_PARAMETER = 6, TS_END = 7, TS_ERROR = 10 };
/* Sub-states of the configuration source. */
enum { CS_OPEN = 0, CS_READING = 1, CS_ERROR = 10 };

static NC_ORVPAR_MOD** mod_slot(NC_MOD* mod) { return (NC_ORVPAR_MOD**)(void*)((uint8_t*)mod + NC_ORVPAR_OFS); }

NC_ORVPAR_MOD* nc_orvpar_mod(NC_MOD* mod) {
  NC_ORVPAR_MOD** slot = mod_slot(mod);
  if (!*slot) {
    *slot = (NC_ORVPAR_MOD*)SM_malloc(1, sizeof(NC_ORVPAR_MOD));
    if (*slot) memset(*slot, 0, sizeof(NC_ORVPAR_MOD));
  }
  return *slot;
}

static NC_ORVPAR_CHANNEL* chan(NC_MOD* mod, unsigned k) { return &(*mod_slot(mod))->channel[k]; }

static void set_err(ErrorRecord* err, uint16_t par_id, uint16_t number, uint32_t info) {
  err->ParID = par_id;
  err->Number = number;
  err->Info = info;
}

static uint16_t ncsys_version(NC_MOD* mod) { return nc_boot(mod)->os.version; }

/* A record into the channel's current object (all objects without one) and the network
 * trace. */
static void report(NC_MOD* mod, NC_ORVPAR_CHANNEL* s, const ErrorRecord* rec) {
  write_err_rec_into_NcObjects_and_NetTrace(mod, rec, s->err_ele);
  if (s->err_ele) write_ncman_err_net_trace(mod, rec, s->err_ele->obj_type, s->err_ele->index);
}

/* ---- the configuration list ---- */

unsigned OrvParInit_get_next_cfg_par(NC_MOD* mod, ErrorRecord* err, unsigned k) {
  NC_ORVPAR_CHANNEL* s = chan(mod, k);
  NC_ORVPAR_LIST* kept = mod->list ? nc_orvpar_list(mod->list) : NULL;
  if (!kept || !kept->sec) return 0;
  if (s->sub == CS_OPEN) {
    s->cfg_pos = orv_par_cfg_list(kept->sec, kept->sec_len, mod->if_index, mod->node, (uint8_t)k);
    if (s->cfg_pos == 0) return 0;
    s->ele = nc_boot_ele(mod, 6u + k);
    NC_OBJ_ELE* axis = nc_boot_ele(mod, k);
    s->err_ele = axis && axis->named ? axis : s->ele;
    s->sub = CS_READING;
  }
  if (s->sub != CS_READING) return 0;
  NC_ORV_PAR_REC rec;
  const int32_t r = orv_par_cfg_next(kept->sec, kept->sec_len, &s->cfg_pos, ncsys_version(mod), CFG_DATA_MAX, &rec, err);
  if (r < 0) {
    s->sub = CS_ERROR;
    return 1;
  }
  if (r == 0) return 0;
  s->par_id = rec.par_id;
  s->read_status = 0;
  s->no_trace = 0;
  if (rec.length <= 6) {
    s->length = (uint8_t)rec.length;
    memcpy(s->data, rec.data, rec.length);
  } else {
    /* 7 or 8 bytes: the length first, then the data in segments, as a table's long value */
    memcpy(s->long_data, rec.data, rec.length);
    const uint32_t n = rec.length;
    memcpy(s->data, &n, 4);
    s->length = 4;
    s->long_left = n;
    s->long_at = s->long_data;
  }
  return 1;
}

/* ---- the drive-parameter tables ---- */

static const NC_TEXT_REF* table_list(const NC_OBJ_ELE* e) {
  const NC_DEPL_REC* d = (const NC_DEPL_REC*)e->depl;
  return d && d->orv_par_mod.ptr && d->orv_par_mod.len ? &d->orv_par_mod : NULL;
}

/* Takes the next name of the list into s->table: 1, or 0 at the list's end. */
static int next_table_name(NC_ORVPAR_CHANNEL* s) {
  while (s->list_pos < s->list_end) {
    const char* start = s->list_pos;
    const char* comma = memchr(start, ',', (size_t)(s->list_end - start));
    const char* stop = comma ? comma : s->list_end;
    s->list_pos = comma ? comma + 1 : s->list_end;
    const size_t n = (size_t)(stop - start);
    if (n == 0) continue;
    const size_t kept = n < sizeof s->table - 1 ? n : sizeof s->table - 1;
    memcpy(s->table, start, kept);
    s->table[kept] = '\0';
    return 1;
  }
  return 0;
}

/* Opens the current table; 0, or 1 with the error in err. */
static unsigned open_table(NC_MOD* mod, NC_ORVPAR_CHANNEL* s, ErrorRecord* err) {
  const NC_ZR_FUNCT* f = &mod->list->zr_funct;
  NC_CFG_ERR_REC ce = {0, 0, 0};
  const uint8_t* data = NULL;
  uint32_t len = 0;
  NC_MOD_PROPS p;
  if (strlen(s->table) >= sizeof s->table - 1 ||
      search_nc_mod(f, s->table, NC_MODTYP_ORVPAR, &ce, 2, &data, &len, &p) != 0) {
    set_err(err, 0, (uint16_t)(NC_ERR_ORVPAR_NO_TABLE + ce.nr), ce.info);
    return 1;
  }
  return init_xml_orv_par((const char*)data, len, err, &s->reader) != 0;
}

/* The table's next parameter as the channel's parameter: 1 with it, 0 at the table's end,
 * -1 with the error in err when the table cannot be read further, -2 when only this
 * parameter is refused (the table goes on). */
static int table_parameter(NC_MOD* mod, NC_ORVPAR_CHANNEL* s, ErrorRecord* err) {
  for (;;) {
    const int32_t r = rd_next_xml_orv_par(&s->reader, err);
    if (r < 0) return -1;
    if (r == 0) return 0;
    const uint16_t id = s->reader.par_id;
    if (s->reader.version_from > ncsys_version(mod)) continue;
    if (id >= RESERVED_FIRST && id <= RESERVED_LAST && !mod->reserved_parid_ok) {
      set_err(err, id, NC_ERR_RESERVED_PARID, 3);
      return -2;
    }
    uint32_t n = 0;
    memset(s->long_data, 0, sizeof s->long_data);
    if (convert_text_to_wr_dat(mod->list, id, s->reader.value, s->long_data, &n) != 0 || n > sizeof s->long_data) {
      set_err(err, id, NC_ERR_ORVPAR_TEXT, id);
      return -2;
    }
    s->par_id = id;
    s->read_status = 0;
    s->no_trace = 0;
    if (n <= 6) {
      s->length = (uint8_t)n;
      memcpy(s->data, s->long_data, n);
    } else {
      memcpy(s->data, &n, 4);
      s->length = 4;
      s->long_left = n;
      s->long_at = s->long_data;
    }
    return 1;
  }
}

static void status_read(NC_ORVPAR_CHANNEL* s) {
  s->par_id = PARID_STATUS;
  s->length = 4;
  s->read_status = 1;
  s->no_trace = 1;
  memset(s->data, 0, sizeof s->data);
}

unsigned OrvParInit_get_next_orv_par(NC_MOD* mod, ErrorRecord* err, unsigned k) {
  NC_ORVPAR_CHANNEL* s = chan(mod, k);
  for (;;) {
    switch (s->sub) {
      case TS_START:
        s->ele_index = 0;
        s->sub = TS_ELEMENT;
        break;
      case TS_ELEMENT: {
        NC_OBJ_ELE* e = mod->first_ele ? &mod->first_ele[s->ele_index] : NULL;
        const NC_TEXT_REF* t = e && e->index == k ? table_list(e) : NULL;
        if (!t) {
          s->sub = TS_NEXT_ELEMENT;
          break;
        }
        s->list_pos = t->ptr;
        s->list_end = t->ptr + t->len;
        s->ele = s->err_ele = e;
        s->table_index = -1;
        s->sub = TS_NEXT_TABLE;
        break;
      }
      case TS_NEXT_ELEMENT:
        if (++s->ele_index >= NC_ELE_PER_MODULE) {
          s->sub = TS_END;
          return 0;
        }
        s->sub = TS_ELEMENT;
        break;
      case TS_NEXT_TABLE:
        if (!next_table_name(s)) {
          s->sub = TS_NEXT_ELEMENT;
          break;
        }
        ++s->table_index;
        if (open_table(mod, s, err) != 0) {
          s->sub = TS_ERROR;
          break;
        }
        s->status_tick = nc_boot_now();
        s->sub = TS_STATUS;
        break;
      case TS_STATUS:
        status_read(s);
        s->sub = TS_STATUS_READ;
        return 1;
      case TS_STATUS_READ: {
        uint32_t status = 0;
        memcpy(&status, s->data, 4);
        const uint8_t bit5 = (status & STATUS_ENCODER_INIT) ? 1u : 0u;
        if (bit5 != s->status_bit5) {
          s->status_bit5 = bit5;
          nc_boot_trace(mod, PARID_STATUS, &status, 4);
        }
        if (bit5 && (uint32_t)(nc_boot_now() - s->status_tick) < NC_ORVPAR_STATUS_TICKS) {
          s->sub = TS_STATUS;
          break;
        }
        if (bit5) {
          ErrorRecord info = mod->empty_err;
          set_err(&info, 0, NC_INF_ENCODER_INIT, status);
          report(mod, s, &info);
        }
        s->sub = TS_PARAMETER;
        break;
      }
      case TS_PARAMETER: {
        s->read_status = 0;
        s->no_trace = 0;
        const int r = table_parameter(mod, s, err);
        if (r > 0 || r == -2) return 1;  /* a refused parameter stops only itself */
        s->sub = r == 0 ? TS_NEXT_TABLE : TS_ERROR;
        break;
      }
      case TS_ERROR:
        s->sub = TS_NEXT_ELEMENT;
        return 1;
      default:
        return 0;
    }
  }
}

unsigned OrvParInit_get_next_par(NC_MOD* mod, ErrorRecord* err, unsigned k) {
  NC_ORVPAR_CHANNEL* s = chan(mod, k);
  for (;;) {
    if (s->source == NC_OPI_SRC_CFG) {
      if (OrvParInit_get_next_cfg_par(mod, err, k)) return 1;
      s->sub = 0;
      s->source = NC_OPI_SRC_TABLES;
    } else if (s->source == NC_OPI_SRC_TABLES) {
      if (OrvParInit_get_next_orv_par(mod, err, k)) return 1;
      s->source = NC_OPI_SRC_DONE;
    } else {
      return 0;
    }
  }
}

/* ---- the transfer ---- */

static void table_failed(NC_MOD* mod, NC_ORVPAR_CHANNEL* s) {
  char name[OBJ_NAME_LEN + 1] = "";
  const NC_OBJ_ELE* e = s->err_ele;
  if (e && e->data) {
    memcpy(name, (const uint8_t*)e->data + OBJ_NAME_OFS, OBJ_NAME_LEN);
    name[OBJ_NAME_LEN] = '\0';
  }
  char buf[160];
  snprintf(buf, sizeof buf, "NC object '%s': Orvant Parameter table '%s' caused an error", name, s->table);
  ER_write_string(NC_LOG_ERR, 0, 1, buf);
  ErrorRecord rec = mod->empty_err;
  set_err(&rec, 0, NC_ERR_ORVPAR_TABLE, (uint32_t)(int32_t)s->table_index);
  report(mod, s, &rec);
}

unsigned OrvParInit_transfer_par_channel(NC_MOD* mod, unsigned k) {
  if (k >= NC_AXIS_CHANNELS || !mod->channel[k].present || !*mod_slot(mod)) return 0;
  NC_ORVPAR_CHANNEL* s = chan(mod, k);
  NC_CYC_PAR_REQ* r = nc_cyc_par(mod, k);
  for (;;) {
    switch (s->state) {
      case NC_OPI_WAIT:
        if (r->waiting && cyc_par_resp(mod, &s->err, (uint8_t)k) == 1) return 1;
        s->last_resp_par_id = r->resp_par_id;
        if (r->resp_par_id == 0) {
          s->state = NC_OPI_NO_ANSWER;
          return 1;
        }
        if (r->resp_par_id == NC_NET_PARID_ERROR) {
          if (s->err.Number < 32768u) {
            s->state = NC_OPI_PAR_ANSWER;
            return 1;
          }
          report(mod, s, &s->err);  /* a warning: entered, the transfer goes on */
          s->err = mod->empty_err;
        } else if (s->read_status) {
          memcpy(s->data, r->resp + 2, 4);
        }
        s->state = NC_OPI_FETCH;
        break;
      case NC_OPI_FETCH:
        s->last_req_par_id = r->par_id;
        if (s->long_left) {
          const uint32_t n = s->long_left > 6u ? 6u : s->long_left;
          s->par_id = s->long_left > 6u ? PARID_SEG_WRITE : PARID_SEG_WRITE_END;
          memcpy(s->data, s->long_at, n);
          s->length = (uint8_t)n;
          s->long_at += n;
          s->long_left -= n;
          s->read_status = 0;
          s->no_trace = 0;
        } else {
          const unsigned got = OrvParInit_get_next_par(mod, &s->err, k);
          if (s->err.Number) {
            s->long_left = 0;
            s->state = NC_OPI_PAR_ERR;
            return 1;
          }
          if (!got) {
            s->state = NC_OPI_DONE;
            return 0;
          }
        }
        s->state = NC_OPI_SEND;
        break;
      case NC_OPI_SEND:
        r->par_id = s->par_id;
        if (!s->read_status) {
          memset(r->req + 2, 0, 6);
          memcpy(r->req + 2, s->data, s->length <= 6 ? s->length : 6);
        }
        r->trace_on_error = s->no_trace;
        if (cyc_par_requ(mod, &s->err, s->read_status ? 0u : 1u, s->ele ? (uint8_t)s->ele->obj_type : NC_OBJ_MODULE,
                         (uint8_t)k) != 0) {
          s->state = NC_OPI_NOT_SENT;
          return 1;
        }
        s->state = NC_OPI_WAIT;
        return 1;
      case NC_OPI_PAR_ERR:
      case NC_OPI_PAR_ANSWER:
        if (s->source == NC_OPI_SRC_TABLES) table_failed(mod, s);
        report(mod, s, &s->err);
        s->err = mod->empty_err;
        s->long_left = 0;
        s->state = NC_OPI_FETCH;
        return 1;
      case NC_OPI_NOT_SENT:
      case NC_OPI_NO_ANSWER:
        report(mod, s, &s->err);
        s->err = mod->empty_err;
        s->state = NC_OPI_DONE;
        return 0;
      default:
        return 0;
    }
  }
}

/* ---- polling ---- */

/* Clears the module's states before its transfer: 1, or 0 without memory (reported). */
static int prepare(NC_MOD* mod) {
  NC_ORVPAR_MOD* pm = nc_orvpar_mod(mod);
  if (!pm) {
    ErrorRecord rec = mod->empty_err;
    set_err(&rec, 0, NC_ERR_NO_MEMORY, sizeof(NC_ORVPAR_MOD));
    write_err_rec_into_NcObjects_and_NetTrace(mod, &rec, NULL);
    return 0;
  }
  memset(pm, 0, sizeof *pm);
  for (unsigned k = 0; k < NC_AXIS_CHANNELS; ++k) pm->channel[k].err = mod->empty_err;
  return 1;
}

static unsigned step_module(NC_MOD* mod) {
  unsigned busy = 0;
  for (unsigned k = 0; k < NC_AXIS_CHANNELS; ++k) busy |= OrvParInit_transfer_par_channel(mod, k);
  return busy;
}

void OrvParInit_transfer_par_NcMod(NC_MOD* mod) {
  if (!prepare(mod)) return;
  while (step_module(mod)) RtkSleepTaskUsec(0);  /* the rest of the pass to the cyclic task */
}

void OrvParInit_transfer_par_AllNcMod(MC_NC_LIST* list) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (!nc_boot_excluded(m)) prepare(m);
  nc_boot_poll_modules(list, nc_boot_included, step_module);
}
