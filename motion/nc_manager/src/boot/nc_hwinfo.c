/* Drive hardware information of one module and of all modules: the request lists of the
 * drive, its cards and its motors, their evaluation into texts, the module's and the
 * objects' hardware fields, the network trace and the hardware tree. */
#include "boot/nc_hwinfo.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "boot/nc_boot_cycpar.h"
#include "config/nc_config.h"
#include "config/nc_config_summary.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "net/nc_net.h"
#include "nc_zr_funct.h"
#include "zr/plk.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Reads the hardware data of a drive, then of its plug-in cards, then of its motors, as a state
   machine that OrvHwInfo_NcMod_Execute advances and that returns 1 until the module is done. For
   each component init_par builds a request list, BootCycParTransfer carries it, take_values sorts
   the answers into a HW_COMP, and a treat function turns them into texts for the drive
   information. The trace and the hardware tree are then served from the same HW_COMP. What must
   outlast one component, such as the slot and stage counts that decide what comes next, is kept in
   NC_HWINFO_MOD. The runners call start_run first, because Execute does nothing for a module
   marked done. */
#define ADR32(p) ((uint32_t)(uintptr_t)(p))
#define OBJ_HW_INFO 76u
#define COMP_DRIVE 0u
#define COMP_CARD  1u
#define COMP_MOTOR 2u

/* What one component's list read and its evaluation made of it. */
typedef struct HW_COMP {
  uint32_t product_type, product_code, serial, status, end_date, hw_rev;
  char revision[4];
  char order[37];
  char barcode[20];
  uint8_t motor_block[48];
} HW_COMP;

static int is_hxr_node(const NC_MOD* mod) { return mod->node_kind == NC_NODE_HXR; }

/* Drives with any other ID are asked for their product type only, through
   OrvHwInfo_NcMod_OrvantType. */
static int reads_components(uint8_t id) {
  return id == 1 || (id >= 4 && id <= 9) || id == 12 || id == 128 || id == 129;
}

/* A zero-ended copy cut to the room n. */
static void set_text(char* dst, size_t n, const char* src) {
  size_t i = 0;
  for (; i + 1 < n && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

static void log_err(const char* text) { ER_write_string(NC_LOG_ERR, 0, 1, text); }

/* ---- the component's list (OrvHwInfo_InitPar) ---- */

static void add_read(NC_CYCPAR_LIST* l, uint16_t par_id, uint8_t length) {
  nc_cycpar_add(l, par_id, 0, length, 0, 0);
}

static void add_write16(NC_CYCPAR_LIST* l, uint16_t par_id, uint16_t value) {
  NC_CYCPAR_ENTRY* e = nc_cycpar_add(l, par_id, 1, 2, 0, 0);
  /* The list may have no entry left, so the result is tested before the value is stored. */
  if (e) memcpy(e->data, &value, 2);
}

/* The order text: ParID 1171, three segments of 6 bytes, then the read aborted. */
static void add_order_text(NC_CYCPAR_LIST* l) {
  add_read(l, NC_PAR_ORDER_TEXT, 4);
  /* Three segments give 18 characters, which take_values places at offsets 0, 6 and 12 of the
     zeroed order text, so that it stays zero-ended. */
  for (unsigned i = 0; i < 3; ++i) add_read(l, NC_PAR_SEG_READ, 6);
  nc_cycpar_add(l, NC_PAR_READ_ABORT, 1, 0, 0, 0);
}

/* The requests of the current component, into the module's boot parameter list; each
 * read's value lands in its entry. A card's status other than 3 ends the list there. */
static void init_par(NC_MOD* mod, const NC_HWINFO_MOD* h, NC_CYCPAR_LIST* l) {
  const uint8_t id = nc_boot(mod)->drive_id;
  nc_cycpar_clear(l);
  if (h->component == COMP_MOTOR) {
    nc_cycpar_add(l, NC_PAR_MOTOR_HW_DATA, 0, 4, 1, h->motor);
    /* Eight segments of 6 bytes fill the 48 bytes of motor_block; the last one has a ParID of its
       own. */
    for (unsigned i = 0; i < 8; ++i) nc_cycpar_add(l, i < 7 ? NC_PAR_SEG_READ : NC_PAR_SEG_READ_LAST, 0, 6, 1, h->motor);
    return;
  }
  if (h->component == COMP_DRIVE) {
    /* This write selects the block that the reads after it refer to, so it must stay first: 0 is
       the drive, slot 0 is 2, slot 1 is 3. */
    add_write16(l, NC_PAR_FB_ID, 0);
    add_read(l, NC_PAR_FB_PRODUCT_TYPE, 4);
    add_read(l, NC_PAR_POWER_STAGES, 1);
    add_read(l, NC_PAR_SLOTS, 1);
    add_read(l, NC_PAR_FB_END_DATE, 4);
  } else {
    add_write16(l, NC_PAR_FB_ID, (uint16_t)(h->slot + 2u));
    /* Read before the status, because a status other than 3 ends the list and treat_card still
       needs the type of such a card. */
    add_read(l, NC_PAR_FB_PRODUCT_TYPE, 4);
    NC_CYCPAR_ENTRY* e = nc_cycpar_add(l, NC_PAR_FB_STATUS, 0, 4, 0, 0);
    if (e) {
      const uint32_t plugged = NC_HW_STATUS_PLUGGED;
      memcpy(e->cmp, &plugged, 4);
      e->compare = 1;
    }
  }
  add_read(l, NC_PAR_FB_PRODUCT_CODE, 4);
  add_read(l, NC_PAR_FB_SERIAL, 4);
  add_read(l, NC_PAR_FB_HW_REV, 4);
  if (id != 1) add_order_text(l);  /* drives of ID 1 report no order text */
}

/* What the list read, into the component's values: the entries up to the last one
 * answered (a card's status that ended the list included). */
static void take_values(const NC_CYCPAR_LIST* l, NC_HWINFO_MOD* h, HW_COMP* c) {
  /* In a list that ended early, index is the entry that ended it. A card's list holds the block
     write, the type and the status, so a differing status at index 2 gives n = 3 and both values
     are taken. */
  const unsigned n = l->state == NC_CYCPAR_DONE ? l->count : l->index + 1u;
  unsigned seg = 0;
  for (unsigned i = 0; i < n && i < l->count; ++i) {
    const NC_CYCPAR_ENTRY* e = &l->entry[i];
    if (e->write) continue;
    /* Cleared first, so that a value of 1 byte leaves no stale upper bytes. */
    uint32_t v = 0;
    memcpy(&v, e->data, e->length < 4 ? e->length : 4);
    switch (e->par_id) {
      case NC_PAR_FB_PRODUCT_TYPE: c->product_type = v; break;
      /* Stages and slots go into h and not into c, because next_component needs them long after
         the drive's HW_COMP is gone. */
      case NC_PAR_POWER_STAGES: h->stages = (uint8_t)v; break;
      case NC_PAR_SLOTS: h->slots = (uint8_t)v; break;
      case NC_PAR_FB_END_DATE: c->end_date = v; break;
      case NC_PAR_FB_PRODUCT_CODE: c->product_code = v; break;
      case NC_PAR_FB_SERIAL: c->serial = v; break;
      case NC_PAR_FB_HW_REV: c->hw_rev = v; break;
      case NC_PAR_FB_STATUS: c->status = v; break;
      case NC_PAR_SEG_READ:
      case NC_PAR_SEG_READ_LAST:
        /* The same segment ParID serves the motor block and the order text, so the component
           decides the target. The limits on seg keep the copies inside their arrays. */
        if (h->component == COMP_MOTOR && seg < 8) memcpy(c->motor_block + 6 * seg, e->data, 6);
        else if (h->component != COMP_MOTOR && seg < 3) memcpy(c->order + 6 * seg, e->data, 6);
        ++seg;
        break;
      default: break;
    }
  }
}

/* The list's end: 0 read (a card's status other than 3 included, which is no error), or
 * 1 with the error in the module's network error record. */
static unsigned list_failed(NC_MOD* mod, const NC_CYCPAR_LIST* l) {
  if (l->state == NC_CYCPAR_DONE || l->state == NC_CYCPAR_DIFFERS) return 0;
  if (!mod->net_err.Number) mod->net_err.Number = NC_ERR_NO_MEMORY;  /* never sent, no reason given */
  return 1;
}

/* ---- evaluation (OrvHwInfo_TreatData) ---- */

static void barcode(HW_COMP* c) {
  if (!c->product_code) return;
  /* Codes up to 9999 are written in decimal, larger ones in hexadecimal: code 86 with serial 1234
     gives "00860001234", code 41251 (0xA123) gives "A1230001234". The longest result, 8
     hexadecimal and 10 decimal digits, fits the 20 bytes. */
  snprintf(c->barcode, sizeof c->barcode, c->product_code <= 9999u ? "%04lu%07lu" : "%04lX%07lu",
           (unsigned long)c->product_code, (unsigned long)c->serial);
}

static void revision(HW_COMP* c) {
  /* The low 16 bits hold two characters, the high byte first: 0x4130 becomes "A0". For 0 and
     0xFFFF the text stays empty. */
  const uint16_t r = (uint16_t)c->hw_rev;
  if (r == 0 || r == 0xFFFFu) return;
  c->revision[0] = (char)(r >> 8);
  c->revision[1] = (char)r;
  c->revision[2] = 0;
}

static void sap_order(uint8_t id, HW_COMP* c) {
  if (id != 1 || !c->product_code) return;
  const NC_SAP_INFO* r = OrvHwInfo_OrvSapInfo(&ORV_SAP_INFO_BIN_DAT, c->product_code);
  /* Without a table row the order text stays empty and the caller falls back to its placeholder. */
  if (r) set_text(c->order, sizeof c->order, r->order);
}

static const char* drive_placeholder(uint8_t id, uint32_t product_type) {
  switch (id) {
    case 1: return "ORV1.xxxx.xxxx";
    case 4: case 6: case 8: return "ORVG.xxxx.xxxx";
    case 7: return "ORVP.xxxx.xxxx";
    case 12: return "ORVT.xxxx.xxxx";
    /* These two IDs depend on the product type; for types other than 0 and 1 treat_drive leaves
       the order text empty. */
    case 5: case 9: return product_type == 0 ? "ORVG.Sxxx.xxxx" : product_type == 1 ? "ORVG.Mxxx.xxxx" : NULL;
    default: return NULL;
  }
}

/* The result is used as a format string, so each text must hold exactly one conversion for an
   unsigned long. Type 86 on ID 1 gives "ORV1.AC 86.xx". */
static const char* card_placeholder(uint8_t id) {
  switch (id) {
    case 1: return "ORV1.AC%3lu.xx";
    case 5: case 9: return "ORVG.AC%3lu.xx";
    case 12: return "ORVT.AC%3lu.xx";
    default: return "ORVA.AC%3lu.xx";
  }
}

static void treat_drive(NC_MOD* mod, HW_COMP* c) {
  const uint8_t id = nc_boot(mod)->drive_id;
  if (c->product_code) barcode(c);
  else set_text(c->barcode, sizeof c->barcode, "-");
  sap_order(id, c);
  if (!c->order[0]) {
    const char* p = drive_placeholder(id, c->product_type);
    if (p) set_text(c->order, sizeof c->order, p);
    else if (id == NC_DRIVE_ID_HXR) set_text(c->order, sizeof c->order, "ORVANT HXR");
    else if (id == NC_DRIVE_ID_SIM) set_text(c->order, sizeof c->order, "ORVANT Simulation");
    else if (!(id == 5 || id == 9)) snprintf(c->order, sizeof c->order, "Unknown ORVANT %d", (int)id);
  }
  revision(c);
  NC_DRIVE_INFO* d = nc_drive_info(mod);
  set_text(d->order, sizeof d->order, c->order);
  set_text(d->barcode, sizeof d->barcode, c->barcode);
  memcpy(d->revision, c->revision, sizeof d->revision);
  d->end_date = c->end_date;
}

static void treat_card(NC_MOD* mod, NC_HWINFO_MOD* h, HW_COMP* c) {
  const uint8_t id = nc_boot(mod)->drive_id;
  if (c->product_code) {
    barcode(c);
    sap_order(id, c);
    revision(c);
  } else if ((c->status & 2u) && c->product_type) {
    c->product_code = c->product_type;
    set_text(c->barcode, sizeof c->barcode, "-");
    c->status = NC_HW_STATUS_PLUGGED;
  }
  if (!c->order[0] && (c->status & 2u) && c->product_type)
    snprintf(c->order, sizeof c->order, card_placeholder(id), (unsigned long)c->product_type);
  /* A card in a higher slot is not recorded, but its texts in c still reach the trace and the
     tree. */
  if (h->slot >= NC_HW_CARDS) return;  /* the record holds four cards */
  NC_HW_CARD_INFO* k = &nc_drive_info(mod)->card[h->slot];
  set_text(k->order, sizeof k->order, c->order);
  set_text(k->barcode, sizeof k->barcode, c->barcode);
  memcpy(k->revision, c->revision, sizeof k->revision);
}

static void treat_motor(NC_MOD* mod, NC_HWINFO_MOD* h, HW_COMP* c) {
  /* A first byte of 0xFF is taken as no serial text; the order text is judged separately. */
  if (c->motor_block[0] == 0xFFu) c->motor_block[0] = 0;
  char serial[17], order[33];
  memcpy(serial, c->motor_block, 16);
  serial[16] = 0;
  memcpy(order, c->motor_block + 16, 32);
  order[32] = 0;
  /* With both texts empty no motor is recorded. The status then stays 0, by which insert_tree
     leaves the motor out. */
  if (!serial[0] && !order[0]) return;
  c->status = NC_HW_STATUS_PLUGGED;
  set_text(c->order, sizeof c->order, order[0] ? order : "-");
  const size_t n = strlen(serial);
  /* Serial texts of 13 to 15 characters may end in a revision, recognised by a letter in the last
     place but one. "12340005678A0" gives revision "A0", bar code "12340005678" and, after skipping
     four characters, the number 5678. */
  if (n >= 13 && n <= 15) {
    if (isalpha((unsigned char)serial[n - 2])) {
      memcpy(c->revision, serial + n - 2, 2);
      c->revision[2] = 0;
      serial[n - 2] = 0;
    }
    c->serial = (uint32_t)strtoul(serial + 4, NULL, 10);
  }
  set_text(c->barcode, sizeof c->barcode, serial[0] ? serial : "-");
  NC_HW_MOTOR_INFO* m = &nc_drive_info(mod)->motor[h->motor];
  set_text(m->order, sizeof m->order, c->order);
  set_text(m->barcode, sizeof m->barcode, c->barcode);
  memcpy(m->revision, c->revision, sizeof m->revision);
}

/* ---- objects and trace ---- */

void init_orv_hw_inf_nc_mod(NC_MOD* mod) {
  const NC_HWINFO_MOD* h = nc_hwinfo(mod);
  const NC_BOOT_MOD* b = nc_boot(mod);
  /* Bytes 0 to 7 are set here, then follow the product code at 8 and the serial number at 12. The
     16 bytes must keep this layout in the objects' data at offset 76. */
  uint8_t rec[16] = {1, 0, b->drive_id, b->hw_version, h->product_type, h->power_stages, 0, 0};
  memcpy(rec + 8, &h->product_code, 4);
  memcpy(rec + 12, &h->serial, 4);
  for (unsigned k = 0; mod->first_ele && k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = &mod->first_ele[k];
    if (e->data) memcpy((uint8_t*)e->data + OBJ_HW_INFO, rec, sizeof rec);
  }
}

static void write_to_objects(NC_MOD* mod, NC_HWINFO_MOD* h, const HW_COMP* c) {
  h->product_type = (uint8_t)c->product_type;
  h->product_code = c->product_code;
  h->serial = c->serial;
  /* clear_run sets stages back to 0 at the end of the run, while power_stages keeps the value. */
  h->power_stages = h->stages;
  init_orv_hw_inf_nc_mod(mod);
}

static void write_to_trace(NC_MOD* mod, const NC_HWINFO_MOD* h, const HW_COMP* c) {
  /* A card is traced with type and index 0 like the drive; the slot event that Execute writes
     before the card's requests tells them apart. */
  const uint16_t type = h->component == COMP_MOTOR ? 1u : 0u, index = h->component == COMP_MOTOR ? h->motor : 0u;
  if (h->component == COMP_DRIVE) {
    write_info_net_trace_pardat1B(mod, NC_TRC_KIND_IF, 0, 0, NC_EV_DRIVE_ID, nc_boot(mod)->drive_id);
    if (!is_hxr_node(mod)) {
      write_info_net_trace_pardat1B(mod, NC_TRC_KIND_IF, 0, 0, NC_EV_HW_VERSION, nc_boot(mod)->hw_version);
      write_info_net_trace_pardat1B(mod, NC_TRC_KIND_IF, 0, 0, NC_EV_HW_PRODUCT_TYPE, (uint8_t)c->product_type);
    }
  }
  if (c->barcode[0] && strcmp(c->barcode, "-") != 0) {
    uint8_t d[6] = {0};
    /* Only the first four characters of the bar code go into the trace entry; the other two bytes
       stay 0. */
    for (unsigned i = 0; i < 4 && c->barcode[i]; ++i) d[i] = (uint8_t)c->barcode[i];
    write_info_net_trace_pardat6B(mod, NC_TRC_KIND_IF, type, index, NC_EV_HW_BARCODE, d);
  }
  if (h->component == COMP_MOTOR && c->serial)
    write_info_net_trace_pardat4B(mod, NC_TRC_KIND_IF, type, index, NC_PAR_FB_SERIAL, &c->serial);
  /* Leaves out an empty revision (0) and a first character of 255. insert_tree applies the same
     test. */
  if ((uint8_t)c->revision[0] >= 1 && (uint8_t)c->revision[0] <= 254) {
    const uint8_t d[6] = {(uint8_t)c->revision[0], (uint8_t)c->revision[1], 0, 0, 0, 0};
    write_info_net_trace_pardat6B(mod, NC_TRC_KIND_IF, type, index, NC_EV_HW_REVISION, d);
  }
}

/* ---- hardware tree (OrvHwInfo_InsertHwTree) ---- */

static uint16_t pl_action(NC_MOD* mod, uint32_t ident, uint32_t code, void* data, uint32_t length) {
  const NC_PLK_FUNCT* f = (const NC_PLK_FUNCT*)mod->if_functions;
  /* A missing function table gives an error code, so callers need no separate test for it. */
  return f && f->plAction ? f->plAction(ident, code, data, length) : PL_ERR_NOT_AVAILABLE;
}

static void tree_setup(NC_MOD* mod, NC_HWINFO_MOD* h) {
  /* State 0 is not yet tried, 1 usable, 2 not usable. Setting 2 first makes every early return
     below final, and since clear_run leaves the state alone, later runs do not try again. */
  h->tree_state = 2;
  if (mod->kind != NC_MOD_KIND_PLK || !mod->list || !mod->list->plk_if_records || mod->if_index >= mod->list->plk_count)
    return;
  const NC_CFG_PLK_IF* cif = &((const NC_CFG_PLK_IF*)mod->list->plk_if_records)[mod->if_index];
  char name[48];
  /* Interface "IF3" with node 5 gives "IF3.ST5". The address of this text goes out in q[0] and the
     ident comes back in q[1]. */
  snprintf(name, sizeof name, "%.32s.ST%u", cif->name, (unsigned)mod->node);
  uint32_t q[2] = {ADR32(name), 0};
  if (pl_action(mod, 0, PL_ACT_GET_IDENT, q, sizeof q) != PL_OK) return;
  h->tree_ident = q[1];
  if (pl_action(mod, h->tree_ident, PL_ACT_HWTREE_NODE, NULL, 0) == PL_OK) h->tree_state = 1;
}

static const char* card_family(uint8_t id) {
  switch (id) {
    case 1: return "ORVANT";
    case 4: case 5: case 6: case 8: case 9: return "ORVANTgrid";
    case 7: return "ORVANTpico";
    case 12: return "ORVANTtrio";
    default: return NULL;
  }
}

/* The family is a number here and not a text as for cards, so -1 marks an unknown ID because 0 is
   valid. */
static int motor_family(uint8_t id) {
  switch (id) {
    case 1: return 0;
    case 4: case 5: case 6: case 8: case 9: return 1;
    case 7: return 2;
    case 12: return 3;
    default: return -1;
  }
}

typedef struct HW_ATTRS {
  /* The call gets the address of these rows but not n, so zero rows must remain behind the last
     attribute. A drive sets at most 7 of the 9; the limit is not checked when one is added. */
  uint32_t e[9][3];
  unsigned n;
} HW_ATTRS;

static void attr(HW_ATTRS* a, const char* name, uint32_t value, const char* text) {
  a->e[a->n][0] = ADR32(name);
  a->e[a->n][1] = value;
  a->e[a->n][2] = ADR32(text);
  ++a->n;
}

static void insert_tree(NC_MOD* mod, NC_HWINFO_MOD* h, const HW_COMP* c) {
  if (h->tree_state == 0) tree_setup(mod, h);
  if (h->tree_state != 1) return;
  /* Empty slots and absent motors are not entered, whereas the drive itself always is. */
  if (h->component != COMP_DRIVE && c->status != NC_HW_STATUS_PLUGGED) return;
  const uint8_t id = nc_boot(mod)->drive_id;
  uint32_t blk[5] = {0, 0, 0, 0, 0};
  if (h->component == COMP_CARD) {
    const char* fam = card_family(id);
    if (!fam) {
      char t[80];
      snprintf(t, sizeof t, "OrvHwInfo_InsertHwTree(plug-in card): Undefined ORVANT type %u", (unsigned)id);
      log_err(t);
      return;
    }
    blk[1] = c->product_code;
    blk[2] = ADR32(fam);
    /* Slots and motors count from 0 in NC_HWINFO_MOD but from 1 in the tree. */
    blk[3] = h->slot + 1u;
  } else if (h->component == COMP_MOTOR) {
    const int fam = motor_family(id);
    if (fam < 0) {
      char t[80];
      snprintf(t, sizeof t, "OrvHwInfo_InsertHwTree(motor): Undefined ORVANT type %u", (unsigned)id);
      log_err(t);
      return;
    }
    blk[1] = (uint32_t)fam;
    blk[2] = ADR32("ORVANTmount");
    blk[3] = h->motor + 1u;
  }
  HW_ATTRS a;
  memset(&a, 0, sizeof a);
  /* Declared at function level because the attributes keep only addresses: both texts must live
     until the plAction call below. */
  char fw[16], date[16];
  if (c->barcode[0]) attr(&a, "BarCode_String", 0, c->barcode);
  if (c->order[0]) attr(&a, "PluggedOrderNumber", 0, c->order);
  if ((uint8_t)c->revision[0] >= 1 && (uint8_t)c->revision[0] <= 254) attr(&a, "HardwareRevision_String", 0, c->revision);
  if (h->component == COMP_DRIVE && nc_boot(mod)->os.version) {
    nc_version_to_string(nc_boot(mod)->os.version, fw);
    attr(&a, "FirmwareVersion_String", 0, fw);
  }
  if (h->component == COMP_DRIVE && c->end_date) {
    char d[16];
    /* Padded to eight digits and then cut into parts: 20301231 becomes "2030-12-31". */
    snprintf(d, sizeof d, "%08lu", (unsigned long)c->end_date);
    snprintf(date, sizeof date, "%.4s-%.2s-%.2s", d, d + 4, d + 6);
    attr(&a, "MissionTimeEndDate_String", 0, date);
  }
  if (c->serial) attr(&a, "Serial_Number", c->serial, NULL);
  if (h->component == COMP_MOTOR || (h->component == COMP_CARD && !(id == 1 && h->slot == 0)))
    attr(&a, "TqbType", 2, NULL);
  if (h->component == COMP_DRIVE) attr(&a, "PlugModuleSuppressWarning", 1, NULL);
  blk[4] = ADR32(a.e);
  const uint16_t r = pl_action(mod, h->tree_ident, PL_ACT_PNP_PLUGGED, blk, sizeof blk);
  if (r != 0) {
    char t[80];
    snprintf(t, sizeof t, "OrvHwInfo_InsertHwTree(): plAction(PNP_PLUGGED) error=%u", (unsigned)r);
    log_err(t);
  }
}

/* ---- order of the components ---- */

static int motor_follows(NC_MOD* mod, const NC_HWINFO_MOD* h, unsigned ch) {
  /* The channel must lie below the stages the drive reported, the channels set for the module and
     the size of the axis arrays. */
  return ch < h->stages && ch < mod->drive_channels && ch < NC_AXIS_CHANNELS;
}

/* OrvHwInfo_SwitchToNextHwComponent: 1 when a further component follows. */
static unsigned next_component(NC_MOD* mod, NC_HWINFO_MOD* h) {
  if (h->component == COMP_DRIVE && !is_hxr_node(mod) && h->slots > 0) {
    h->component = COMP_CARD;
    h->slot = 0;
    return 1;
  }
  if (h->component == COMP_CARD && h->slot + 1u < h->slots) {
    ++h->slot;
    return 1;
  }
  /* Reached from the drive without slots, from the last card and from a motor; the first two start
     with channel 0. */
  if (!(h->component == COMP_DRIVE && is_hxr_node(mod))) {
    const unsigned ch = h->component == COMP_MOTOR ? h->motor + 1u : 0u;
    if (motor_follows(mod, h, ch)) {
      h->component = COMP_MOTOR;
      h->motor = (uint8_t)ch;
      return 1;
    }
  }
  return 0;
}

static void clear_run(NC_HWINFO_MOD* h) {
  /* Leaves the tree state and the product fields as they are; only the progress of the run is
     reset. */
  h->phase = h->component = h->done = h->slots = h->slot = h->stages = h->motor = 0;
}

/* One module's component ends: the error into the objects and the trace, the module done. */
static unsigned module_failed(NC_MOD* mod, NC_HWINFO_MOD* h) {
  write_err_rec_into_NcObjects_and_NetTrace(mod, &mod->net_err, NULL);
  /* Emptied once it is reported, because list_failed keeps a number already there and would
     otherwise pass an old error on to a later run. */
  mod->net_err = mod->empty_err;
  clear_run(h);
  /* Must follow clear_run, which also clears done. Returning 0 ends this module like a finished
     one, so the others carry on. */
  h->done = 1;
  return 0;
}

unsigned OrvHwInfo_NcMod_Execute(NC_MOD* mod) {
  NC_HWINFO_MOD* h = nc_hwinfo(mod);
  if (h->done) return 0;
  /* Tested only at the drive, the first component, so the choice of path is made before any
     request list exists. */
  if (h->component == COMP_DRIVE && !reads_components(nc_boot(mod)->drive_id)) {
    h->product_type = OrvHwInfo_NcMod_OrvantType(mod);
    init_orv_hw_inf_nc_mod(mod);
    h->done = 1;
    return 0;
  }
  HW_COMP c;
  /* Cleared on every call, as c does not survive a return; the answers stay in the module's list
     until the transfer has ended. */
  memset(&c, 0, sizeof c);
  if (h->component == COMP_DRIVE && is_hxr_node(mod)) {
    /* no requests: the drive ID is the product type, one power stage */
    c.product_type = nc_boot(mod)->drive_id;
    h->stages = 1;
  } else {
    NC_CYCPAR_LIST* l = nc_boot_cycpar_list(mod);
    if (!l) {
      mod->net_err.ParID = 0;
      mod->net_err.Number = NC_ERR_NO_MEMORY;
      mod->net_err.Info = sizeof(NC_CYCPAR_LIST);
      return module_failed(mod, h);
    }
    /* The list is built once per component. Later calls find phase 1 and only carry the transfer
       on; building it again would lose the progress. */
    if (h->phase == 0) {
      if (h->component == COMP_CARD)
        write_info_net_trace_pardat1B(mod, NC_TRC_KIND_IF, 0, 0, NC_EV_HW_SLOT, (uint8_t)(h->slot + 1u));
      init_par(mod, h, l);
      h->phase = 1;
    }
    if (BootCycParTransfer(mod, l, &mod->net_err) != 0) return 1;
    /* An error on a card or motor also ends the run for this module, but what was recorded before
       it remains. */
    if (list_failed(mod, l)) return module_failed(mod, h);
    take_values(l, h, &c);
  }
  h->phase = 2;
  if (h->component == COMP_DRIVE) treat_drive(mod, &c);
  else if (h->component == COMP_CARD) treat_card(mod, h, &c);
  else treat_motor(mod, h, &c);
  /* The objects carry the drive's data only, so cards and motors must not overwrite them. */
  if (h->component == COMP_DRIVE) write_to_objects(mod, h, &c);
  write_to_trace(mod, h, &c);
  insert_tree(mod, h, &c);
  h->phase = 3;
  if (next_component(mod, h)) {
    /* Back to 0, so that the next call builds the list of the component just selected. */
    h->phase = 0;
    return 1;
  }
  clear_run(h);
  h->done = 1;
  return 0;
}

static void start_run(NC_MOD* mod) {
  clear_run(nc_hwinfo(mod));
  memset(nc_drive_info(mod), 0, sizeof(NC_DRIVE_INFO));
}

void OrvHwInfo_NcMod(NC_MOD* mod) {
  if (!mod) return;
  start_run(mod);
  /* the rest of each pass goes to the cyclic task that carries the requests */
  while (OrvHwInfo_NcMod_Execute(mod)) RtkSleepTaskUsec(0);
}

void OrvHwInfo_AllNcMod(MC_NC_LIST* list) {
  if (!list) return;
  const int files = (list->ctrl_bits & NC_CTRL_HWTREE_FILES) != 0;
  if (files) OrvHwInfo_CreateHwTreeTextFile("C:\\ZrHwTree00.txt");
  /* Done for all modules, so an excluded one is left with empty drive information instead of that
     of an earlier run. */
  for (NC_MOD* m = list->first_module; m; m = m->next) start_run(m);
  nc_boot_poll_modules(list, nc_boot_included, OrvHwInfo_NcMod_Execute);
  if (files) OrvHwInfo_CreateHwTreeTextFile("C:\\ZrHwTree01.txt");
}

uint8_t OrvHwInfo_NcMod_OrvantType(NC_MOD* mod) {
  /* A local record: a failed request leaves the module's own error record untouched and just gives
     0, which is also a valid product type. */
  ErrorRecord err = mod->empty_err;
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  /* Puts block number 0, the drive, into the data of the write that follows; the product type read
     after it depends on this selection. */
  memset(a->req + 4, 0, 2);
  if (acyc_requ_wait_resp(mod, &err, NC_PAR_FB_ID, 1, 2, 6, 0, 0, 3) != 0) return 0;
  if (acyc_requ_wait_resp(mod, &err, NC_PAR_FB_PRODUCT_TYPE, 0, 0, 6, 0, 0, 3) != 0) return 0;
  /* The lowest byte of the product type; the buffer holds the second answer at this point. */
  return a->resp[4];
}

typedef void* (*NC_FOPEN_FN)(const char* name, const char* mode);
typedef unsigned (*NC_HWTREE_SHOW_FN)(void* file, unsigned what, unsigned from, unsigned level);

unsigned OrvHwInfo_CreateHwTreeTextFile(const char* file_name) {
  void* show = NULL;
  void* open = NULL;
  /* Both functions are looked up by name at run time, and before the file is opened, so a failed
     lookup leaves no file behind. */
  unsigned r = get_p_zr_function("_hwtreeShowEx", &show, 2);
  if (r) return r;
  if ((r = get_p_zr_function("_fopen", &open, 2)) != 0) return r;
  void* f = ((NC_FOPEN_FN)(uintptr_t)open)(file_name, "w");
  /* A file that cannot be opened gives 0, so only failed lookups and the show function itself
     report an error. */
  if (!f) return 0;
  return ((NC_HWTREE_SHOW_FN)(uintptr_t)show)(f, 7, 0, 1);
}
