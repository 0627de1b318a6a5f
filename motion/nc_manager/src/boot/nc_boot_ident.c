/* A drive's identification (the identification block of ParID 1438, or the older reads of
 * the boot loader's and operating system's module data), the number of its axis channels,
 * and the checks that decide whether the drive may go on: its operating system against
 * the NC manager's version, a required PDO mapping, a configured cycle-time mode and a
 * burned system module that still waits for a power cycle. */
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "config/nc_config_summary.h"
#include "net/nc_net_pdo.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include <string.h>

/* Fills a module's drive ID, hardware version and the records of its boot loader and operating
   system, then derives the axis channels and judges the result. GetNcSysModDat_Acyclic_AllNcMod
   leads the reading: it tries the single identification block first and falls back to the older
   reads, one system module at a time. Both ways end in init_ncmod_max_channel, which needs the
   drive ID. The checks on version, PDO mapping and cycle mode use the stored values, so they must
   run after the reading. The _ok functions return 1 for a pass, the other functions with a result
   0 for success. */
#define NC_IDENT_KEEP    28u
#define NC_SECTION_OFS   29u
#define NC_ERR_DRV_UNKNOWN_PARID 1u
#define NC_ERR_DRV_NOT_AVAILABLE 2u
#define NC_ERR_DRV_READ_OPEN     8u
#define NC_OBJ_PROJECT_BYTE      160u
#define NC_OBJ_NCSYS_VERSION     10u

static void set_err(ErrorRecord* err, uint16_t par_id, uint16_t number, uint32_t info) {
  err->ParID = par_id;
  err->Number = number;
  err->Info = info;
}

/* ---- checks ---- */

unsigned TestOrvantResetAfterNcSysDL_NcMod(NC_MOD* mod, ErrorRecord* err) {
  /* Only a drive that is still in the boot loader is asked. Result 1 covers both a failed read,
     whose error stays in err, and a burn status whose byte 0 is 16. */
  if (nc_boot_excluded(mod) || mod->boot_state != NC_BOOT_LOADER) return 0;
  uint8_t burn[2] = {0};
  if (nc_boot_read(mod, err, NC_PAR_BURN_STATUS, 2, 3, 0, burn, 2) != 0) return 1;
  if (burn[0] != 16) return 0;
  set_err(err, 0, NC_ERR_RESTART_AFTER_DL, 0);
  return 1;
}

void TestOrvantResetAfterNcSysDL_AllNcMod(MC_NC_LIST* list) {
  if (nc_boot_list(list)->reset_after_dl) return;
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (nc_boot_is_plk(m)) TestOrvantResetAfterNcSysDL_NcMod(m, &m->netinit_err);
}

unsigned drive_cycle_time_mode_ok(NC_MOD* mod, ErrorRecord* err) {
  if (!nc_boot_is_plk(mod) || !mod->list || !mod->list->plk_if_records) return 1;
  const uint8_t mode = ((const NC_CFG_PLK_IF*)mod->list->plk_if_records)[mod->if_index].cycle_time_mode;
  /* Mode 0 passes without a write, whatever the drive ID; any other mode is accepted only by drive
     ID 12. */
  if (mode == 0) return 1;
  NC_BOOT_MOD* b = nc_boot(mod);
  if (b->drive_id != 12) {
    set_err(err, 0, NC_ERR_CYCLE_MODE, 0);
    return 0;
  }
  /* The mode is noted in the module's boot data only after the drive has taken it, so cycle_mode
     never shows a value whose write failed. */
  if (nc_boot_write(mod, err, NC_PAR_CYCLE_MODE, &mode, 1, 3) != 0) return 0;
  b->cycle_mode = mode;
  return 1;
}

unsigned plk_PDO_Mapping_defined_ok(NC_MOD* mod, ErrorRecord* err) {
  const NC_BOOT_MOD* b = nc_boot(mod);
  if (!nc_boot_is_plk(mod) || b->drive_id <= 11) return 1;
  /* Drive IDs up to 11 have already passed; from 12 on the mapping must be variable, else the
     error carries the drive ID as its information. */
  if (nc_pdo_map(mod, 0)->variable) return 1;
  set_err(err, 0, NC_ERR_PDO_REQUIRED, b->drive_id);
  return 0;
}

void enter_ncsys_version_into_ncobj(NC_MOD* mod) {
  const uint16_t v = nc_boot(mod)->os.version;
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    if (e && e->data) memcpy((uint8_t*)e->data + NC_OBJ_NCSYS_VERSION, &v, 2);
  }
}

/* Returns 1 when the operating system is absent or does not fit the manager; both exits also
   switch off the module's automatic initialisation. none_for_hw selects the more precise error
   when the system modules were read but none was found for this hardware. */
unsigned ncsys_error(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err) {
  NC_BOOT_MOD* b = nc_boot(mod);
  const int os_module_read = (nc_boot_list(list)->sysmod_flags & 0x2u) != 0;
  const int none_for_hw = os_module_read && !b->os_for_hw;
  if (b->os.state == NC_SYSMOD_ABSENT) {
    set_err(err, 0, none_for_hw ? NC_ERR_NCSYS_NO_OS : NC_ERR_NO_NCSYS, 0);
    mod->auto_init_off = 1;
    return 1;
  }
  /* The objects get the version before it is compared, so they show it even when the comparison
     below fails. */
  enter_ncsys_version_into_ncobj(mod);
  /* The low four bits are ignored: 1152 (0x480) and 1157 (0x485) count as the same version, 1168
     (0x490) does not. */
  if ((b->os.version & 0xFFF0u) != (list->version & 0xFFF0u)) {
    if (none_for_hw) set_err(err, 0, NC_ERR_NCSYS_NO_OS, 0);
    else set_err(err, 0, NC_ERR_NCSYS_VERSION, b->os.version);
    mod->auto_init_off = 1;
    return 1;
  }
  if (nc_boot_is_plk(mod) && none_for_hw) nc_boot_info(mod, NC_INF_NCSYS_NO_OS, 0);
  return 0;
}

void write_err_rec_if_nc_object_in_QY_Project(NC_MOD* mod, NC_OBJ_ELE* ele, const ErrorRecord* err) {
  const uint8_t* d = (const uint8_t*)ele->data;
  /* The error is written and traced only for an object that is deployed or has its project byte
     set; in_use becomes 2 in either case. */
  if (ele->depl || (d && d[NC_OBJ_PROJECT_BYTE])) {
    write_err_rec(ele, err);
    write_ncman_err_net_trace(mod, err, ele->obj_type, ele->index);
  }
  ele->in_use = 2;
}

/* A simulated node's channel has a simulation entry when the deployment names an axis
 * or a virtual axis on it. */
static int sim_entry(NC_MOD* mod, unsigned ch) {
  const NC_OBJ_ELE* a = nc_boot_ele(mod, ch);
  const NC_OBJ_ELE* v = nc_boot_ele(mod, ch + 3);
  return (a && a->named) || (v && v->named);
}

/* Sets the channel count, each channel's presence and each object's blocked mark. The result is 0
   on every path and err is emptied: an object on a channel the drive does not have gets the error
   in its own record instead. */
unsigned init_ncmod_max_channel(NC_MOD* mod, ErrorRecord* err) {
  unsigned n = mod->drive_channels;
  const uint8_t id = nc_boot(mod)->drive_id;
  if (mod->node_kind == NC_NODE_PLK) {
    /* Drive ID 4 gives one channel, 5 to 11 give two, 12 and above three. */
    n = id <= 4 ? 1u : id <= 11 ? 2u : 3u;
  } else if (mod->node_kind == NC_NODE_HXR) {
    n = 1;
  } else {
    /* The highest channel with an entry decides, and gaps below it are marked not present: entries
       on channels 0 and 2 give n = 3 with channel 1 absent. Without an entry n keeps the count the
       module already had. */
    if (sim_entry(mod, 2)) n = 3;
    else if (sim_entry(mod, 1)) n = 2;
    else if (sim_entry(mod, 0)) n = 1;
    for (unsigned c = 0; c + 1 < n; ++c)
      if (!sim_entry(mod, c)) mod->channel[c].present = 0;
  }
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    /* With n = 1 an object of index 1 or 2 is reported, and the error's information is 1, the
       number of channels available. */
    if (!e || e->index < n) continue;
    ErrorRecord r = mod->empty_err;
    r.Number = NC_ERR_CHANNEL_NUMBER;
    r.Info = n;
    write_err_rec_if_nc_object_in_QY_Project(mod, e, &r);
  }
  for (unsigned c = n; c < NC_AXIS_CHANNELS; ++c) mod->channel[c].present = 0;
  /* This loop must follow the clearing of the channels from n on, because blocked is taken from
     the presence flags. */
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = nc_boot_ele(mod, k);
    if (e) e->blocked = mod->channel[e->index % NC_AXIS_CHANNELS].present ? 0 : 1;
  }
  /* Only the stored count shrinks to the highest present channel: three possible channels with
     only channel 0 present give 1. The errors above were still judged by what the drive itself
     offers. With no channel present n stays as it is. */
  if (mod->node_kind == NC_NODE_PLK) {
    unsigned top = 0;
    for (unsigned c = 0; c < n; ++c)
      if (mod->channel[c].present) top = c + 1;
    if (top) n = top;
  }
  mod->drive_channels = (uint8_t)n;
  *err = mod->empty_err;
  return 0;
}

/* ---- identification ---- */

void copy_orvant_ident_data_kvmod(uint8_t dst[12], const uint8_t src[12]) { memcpy(dst, src, 12); }

/* The 12 bytes hold the length in 0-3, the version in 4-5 and the stamp in 6-10; byte 11 is not
   used. A zero length or version makes the record absent, which ncsys_error later reports for the
   operating system. */
void init_orvant_ident_data_drv_sys(NC_SYSMOD_REC* rec, const uint8_t ident[12]) {
  uint8_t k[12];
  copy_orvant_ident_data_kvmod(k, ident);
  memset(rec, 0, sizeof *rec);
  memcpy(&rec->length, k, 4);
  memcpy(&rec->version, k + 4, 2);
  memcpy(rec->stamp, k + 6, 5);
  rec->state = (rec->length && rec->version) ? NC_SYSMOD_VALID : NC_SYSMOD_ABSENT;
}

static void trace_sysmod(NC_MOD* mod, uint16_t kind, const NC_SYSMOD_REC* rec) {
  nc_boot_trace(mod, kind, &rec->length, 4);
  nc_boot_trace(mod, NC_PAR_MOD_VERSION, &rec->version, 2);
  nc_boot_trace(mod, NC_PAR_MOD_STAMP, rec->stamp, 5);
}

/* Kind 0 fills both records, the ParID of one system module only that record; the drive ID and
   hardware version are stored either way. The error record is local, so a caller learns of a
   failure only by the result 1. */
unsigned read_orvant_ident_data(NC_MOD* mod, uint16_t kind) {
  ErrorRecord err = mod->empty_err;
  uint32_t len = 0;
  if (nc_boot_read(mod, &err, NC_PAR_IDENT, 4, 3, 0, &len, 4) != 0) {
    /* A block read left open on the drive is aborted and the length asked for once more; any other
       error ends the attempt. */
    if (err.Number != NC_ERR_DRV_READ_OPEN) return 1;
    err = mod->empty_err;
    if (nc_boot_write(mod, &err, NC_PAR_READ_ABORT, NULL, 0, 3) != 0) return 1;
    if (nc_boot_read(mod, &err, NC_PAR_IDENT, 4, 3, 0, &len, 4) != 0) return 1;
  }
  /* Bytes that a short block does not deliver stay 0, so the records built from them come out as
     absent. */
  uint8_t keep[NC_IDENT_KEEP] = {0};
  uint32_t at = 0;
  while (at < len) {
    const uint32_t left = len - at;
    uint8_t seg[NC_SEG_MAX];
    /* The remaining length picks the ParID: for a block of 300 bytes the first request uses
       NC_PAR_SEG_READ, and after an answer of 252 bytes the remaining 48 are fetched with
       NC_PAR_SEG_READ_LAST. */
    if (nc_boot_read(mod, &err, left < 253u ? NC_PAR_SEG_READ_LAST : NC_PAR_SEG_READ, NC_SEG_MAX, 3, 0, seg,
                     NC_SEG_MAX) != 0)
      return 1;
    const unsigned n = nc_boot_answer_len(mod);
    if (n == 0) break;  /* a drive that sends nothing more ends the block */
    /* Only the first 28 bytes are kept, but the loop reads on to the end of the block so that the
       drive's transfer is completed. */
    if (at < NC_IDENT_KEEP) memcpy(keep + at, seg, (NC_IDENT_KEEP - at) < n ? (NC_IDENT_KEEP - at) : n);
    at += n;
  }
  NC_BOOT_MOD* b = nc_boot(mod);
  b->drive_id = keep[0];
  b->hw_version = keep[1];
  if (kind == 0) {
    /* Behind the drive ID and hardware version in bytes 0 and 1, the operating system's data
       begins at byte 4 and the boot loader's at 16; 16 + 12 gives the 28 bytes kept. */
    init_orvant_ident_data_drv_sys(&b->os, keep + 4);
    init_orvant_ident_data_drv_sys(&b->bsl, keep + 16);
    nc_boot_trace(mod, NC_EV_DRIVE_ID, &b->drive_id, 1);
    nc_boot_trace(mod, NC_EV_HW_VERSION, &b->hw_version, 1);
    trace_sysmod(mod, NC_PAR_MOD_SYS, &b->os);
    trace_sysmod(mod, NC_PAR_MOD_BSL, &b->bsl);
  } else if (kind == NC_PAR_MOD_BSL || kind == NC_PAR_MOD_SYS) {
    NC_SYSMOD_REC* rec = kind == NC_PAR_MOD_BSL ? &b->bsl : &b->os;
    init_orvant_ident_data_drv_sys(rec, keep + (kind == NC_PAR_MOD_BSL ? 16 : 4));
    trace_sysmod(mod, kind, rec);
  }
  init_ncmod_max_channel(mod, &err);
  return 0;
}

/* Section 0 from offset 29: one segment whose byte 0 is the drive ID and byte 3 the NC
 * hardware version. 0 read, 2 refused with "invalid parameter ID", 1 failed. */
static unsigned read_section_ident(NC_MOD* mod, ErrorRecord* err, uint8_t* id, uint8_t* hw) {
  if (nc_boot_write_u32(mod, err, NC_PAR_MOD_SECTION, 0) != 0)
    return err->Number == NC_ERR_DRV_UNKNOWN_PARID ? 2u : 1u;
  uint32_t left = 0;
  uint8_t seg[NC_SEG_MAX] = {0};
  /* The order matters: the offset is set first, then the remaining length read, which selects the
     segment's ParID. A failure stops the chain and leaves id and hw untouched. */
  if (nc_boot_write_u32(mod, err, NC_PAR_READ_OFFSET, NC_SECTION_OFS) != 0 ||
      nc_boot_read(mod, err, NC_PAR_READ_REMAINING, 4, 3, 0, &left, 4) != 0 ||
      nc_boot_read(mod, err, left < 253u ? NC_PAR_SEG_READ_LAST : NC_PAR_SEG_READ, NC_SEG_MAX, 3, 0, seg,
                   NC_SEG_MAX) != 0)
    return 1;
  *id = seg[0];
  *hw = seg[3];
  return 0;
}

unsigned read_drv_sysmod_dat_bsl_nc_hw_ver(NC_MOD* mod, NC_SYSMOD_REC* rec, ErrorRecord* err) {
  NC_BOOT_MOD* b = nc_boot(mod);
  /* Set first, so that a failed read leaves the ID unknown instead of one from an earlier run. */
  b->drive_id = NC_DRIVE_ID_UNKNOWN;
  /* Boot loader versions 1152 to 1156 are taken as drive ID 1 without asking; a later one that
     refuses the section ParID ends with the same ID below. */
  if (rec->version >= 1152 && rec->version <= 1156) {
    b->drive_id = 1;
    return 0;
  }
  uint8_t id = 0, hw = 0;
  const unsigned r = read_section_ident(mod, err, &id, &hw);
  if (r == 2) {
    b->drive_id = 1;
    *err = mod->empty_err;
    return 0;
  }
  if (r != 0) return 1;
  b->drive_id = id;
  b->hw_version = hw;
  return 0;
}

unsigned read_drv_sysmod_dat_sys_nc_hw_ver(NC_MOD* mod, NC_SYSMOD_REC* rec, ErrorRecord* err) {
  /* Versions below 1157 are not asked. The ID and hardware version read here are only traced; the
     module's values come from the boot loader's read. */
  if (rec->version < 1157) return 0;
  uint8_t id = 0, hw = 0;
  const unsigned r = read_section_ident(mod, err, &id, &hw);
  if (r == 2) {
    *err = mod->empty_err;
    return 0;
  }
  if (r != 0) return 1;
  nc_boot_trace(mod, NC_EV_SYS_DRIVE_ID, &id, 1);
  nc_boot_trace(mod, NC_EV_SYS_HW_VERSION, &hw, 1);
  return 0;
}

unsigned read_drv_sysmod_dat(NC_MOD* mod, uint16_t par_id, NC_SYSMOD_REC* rec, ErrorRecord* err) {
  memset(rec, 0, sizeof *rec);
  uint32_t len = 0;
  if (nc_boot_read(mod, err, par_id, 4, 3, 0, &len, 4) != 0) {
    /* "Not available" means that the drive lacks this system module: the record becomes absent and
       the result is success. Other errors are passed on. */
    if (err->Number != NC_ERR_DRV_NOT_AVAILABLE) return 1;
    rec->state = NC_SYSMOD_ABSENT;
    *err = mod->empty_err;
    return 0;
  }
  rec->length = len;
  if (nc_boot_read(mod, err, NC_PAR_MOD_VERSION, 2, 3, 0, &rec->version, 2) != 0) return 1;
  if (nc_boot_is_plk(mod)) {
    if (nc_boot_read(mod, err, NC_PAR_MOD_STAMP, 5, 3, 0, rec->stamp, 5) != 0) return 1;
    const unsigned r = par_id == NC_PAR_MOD_BSL ? read_drv_sysmod_dat_bsl_nc_hw_ver(mod, rec, err)
                                                : read_drv_sysmod_dat_sys_nc_hw_ver(mod, rec, err);
    if (r != 0) return 1;
  }
  /* The record becomes valid only when the reads and this abort have all succeeded. */
  if (nc_boot_write(mod, err, NC_PAR_READ_ABORT, NULL, 0, 3) != 0) return 1;
  rec->state = NC_SYSMOD_VALID;
  return 0;
}

unsigned abort_drv_block_access(NC_MOD* mod, ErrorRecord* err) {
  if (nc_boot_write(mod, err, NC_PAR_WRITE_ABORT, NULL, 0, 3) != 0) return 1;
  return nc_boot_write(mod, err, NC_PAR_READ_ABORT, NULL, 0, 3) != 0;
}

/* ---- system-module data of all modules, read acyclically ---- */

void GetNcSysModDat_Acyclic_AllNcMod(MC_NC_LIST* list, unsigned pass) {
  NC_BOOT_LIST* lb = nc_boot_list(list);
  uint8_t* ng = (uint8_t*)list->net_global;
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    NC_BOOT_MOD* b = nc_boot(m);
    /* The second pass serves only modules marked not_synchron and takes the mark away, so each is
       retried once. */
    if (pass == 1) {
      if (!b->not_synchron) continue;
      b->not_synchron = 0;
    }
    if (b->restore_mark) continue;
    if (nc_boot_excluded(m)) {
      if (m->basis_init_off) m->boot_state = 0;
      continue;
    }
    ErrorRecord* err = &m->netinit_err;
    if (pass == 0) {
      /* Unless the reset was switched off, a module that is not in the boot loader gets an error
         and is not read. */
      if (!(list->ctrl_bits & NC_CTRL_NO_RESET) && m->boot_state != NC_BOOT_LOADER) {
        set_err(err, 0, NC_ERR_BOOT_AFTER_RESET, m->boot_state);
        continue;
      }
      b->boot_at_step = m->boot_state;
      /* The step is set before set_net_phase, which copies it into the axis data. */
      m->netinit_step = 200;
      lb->sysmod_check = 1;
      set_net_phase(m, 10);
      if (ng) ng[NC_NG_BASIS_PHASE] = 10;
      if (nc_boot_is_virtual(m)) continue;
      /* Success makes the cyclic reading needless and turns it off. After a failure a module with
         cyclic reading enabled is left to that; the others go on to the older reads. */
      if (read_orvant_ident_data(m, 0) == 0) {
        b->cyc_read_enabled = 0;
        continue;
      }
      if (b->cyc_read_enabled) continue;
    }
    if (abort_drv_block_access(m, err) != 0) continue;
    /* A failure is kept in the record concerned as well as in the module, and the operating system
       is not read after a failed boot loader. */
    if (read_drv_sysmod_dat(m, NC_PAR_MOD_BSL, &b->bsl, err) != 0) { b->bsl.err = *err; continue; }
    if (read_drv_sysmod_dat(m, NC_PAR_MOD_SYS, &b->os, err) != 0) { b->os.err = *err; continue; }
    if (nc_boot_is_virtual(m)) {
      b->drive_id = m->node_kind == NC_NODE_HXR ? NC_DRIVE_ID_HXR : NC_DRIVE_ID_SIM;
      nc_boot_trace(m, NC_EV_SYS_DRIVE_ID, &b->drive_id, 1);
    }
    /* init_ncmod_max_channel empties the record it is given, so a local one protects netinit_err. */
    ErrorRecord r = m->empty_err;
    init_ncmod_max_channel(m, &r);
    m->netinit_step = 300;
  }
}
