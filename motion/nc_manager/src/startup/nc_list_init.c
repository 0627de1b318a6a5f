/* The NC list construction (see nc_list_init.h). Parts of the block follow each other in the
 * order of nc_list_layout; everything is written into the cleared block before the NC
 * list element hands the list out, so no lock is taken here. */
#include "startup/nc_list_init.h"
#include "boot/nc_boot.h"
#include "boot/nc_sysmod.h"
#include "net/nc_sim.h"
#include "cmd/nc_par_data.h"
#include "config/nc_config.h"
#include "startup/nc_entries.h"
#include "nc_errrec.h"
#include "net/nc_hxr.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "zr/sm.h"
#include <string.h>

/* Sizes, allocates and fills the single memory block that holds the NC list, its modules,
   elements, trace area and object data. nc_list_layout derives byte offsets from the configuration
   summary; nc_list_alloc clears the block and fills the header, and nc_list_init runs numbered
   steps that share their pointers through NC_BUILD. The order of the steps matters: modules copy
   the manager's defaults, axes may override them, and the switch bits are formed last. Faulty
   deployment attributes do not stop the construction; the first error number stays in startup_err. */
#define NC_HDR_SIZE        14796u
#define NC_IDLE_FIFO_PER_MODULE 3u
#define NC_BCAST_SIZE      44u
/* The layout reserves space by the number, not by the type, so a record of another size must stop
   the build. */
ORV10_STATIC_ASSERT(sizeof(NC_SYSMOD_BCAST) == NC_BCAST_SIZE, "broadcast records of the system-module download");
#define NC_NWC_SIZE        244u
#define NC_AXIS_PAIR       (NC_AXIS_SIZE + NC_AXIS_STATE_SIZE)
#define NC_MODOBJ_PAIR     (NC_MODOBJ_AREA_SIZE + NC_MODOBJ_AREA2_SIZE)
/* Per module, six pairs of axis structure and state come first, then three module-object pairs.
   init_module_elements computes its data addresses from the same order. */
#define NC_MODULE_DATA     (6u * NC_AXIS_PAIR + 3u * NC_MODOBJ_PAIR)

/* ---- interfaces and node groups ---------------------------------------------------- */
/* Entries of node list `index` of the interface type. */
static uint16_t if_nodes(const NC_CFG_INFO* cfg, int32_t if_type, uint32_t index) {
  NC_CFG_IF_VIEW v;
  return nc_cfg_if_view(cfg, if_type, index, &v) ? (uint16_t)nc_cfg_if_nodes(&v) : 0;
}
/* HXR interfaces in group order: record 1's (class 0 or the manager's) first. */
static int hxr_in_first(const NC_CFG_INFO* cfg, const NC_CFG_HXR_IF* r) {
  const NC_CFG_SEC* sec = nc_cfg_sec(cfg);
  /* Without a section, or with class 0 in it, the manager's class counts as 1, the same default as
     in init_manager_attrs. */
  const uint8_t own = sec && sec->task_class ? sec->task_class : 1;
  return r->task_class == 0 || r->task_class == own;
}

/* One interface with its nodes. Type 1 is POWERLINK and 129 is HXR; hxr is set only for the
   latter. if_index is the position in the configuration, which for HXR can differ from the group
   order. */
typedef struct GROUP {
  uint8_t type, if_index;
  uint16_t count;
  const uint16_t* nodes;
  const NC_CFG_HXR_IF* hxr;
} GROUP;

static uint32_t group_count(const NC_CFG_INFO* cfg) { return (uint32_t)cfg->plk_count + cfg->hxr_count; }

/* Node group i: the POWERLINK interfaces first, then the HXR interfaces of record 1, then
 * the others. */
static GROUP group_at(const NC_CFG_INFO* cfg, uint32_t i) {
  if (i < cfg->plk_count)
    return (GROUP){1, (uint8_t)i, if_nodes(cfg, NC_IFTYP_PLK, i), cfg->plk_if[i].nodes, NULL};
  uint32_t k = i - cfg->plk_count;
  /* Two passes over the HXR interfaces give the order without sorting. With classes 2, 1, 0 and
     manager class 1, the first pass yields interfaces 1 and 2, the second interface 0. */
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t j = 0; j < cfg->hxr_count; ++j) {
      const NC_CFG_HXR_IF* r = &cfg->hxr_if[j];
      if (hxr_in_first(cfg, r) != (pass == 0)) continue;
      /* k counts down the matching interfaces still to be skipped; the one that finds it at 0 is
         the group asked for. */
      if (k-- == 0) return (GROUP){129, (uint8_t)j, if_nodes(cfg, NC_IFTYP_HXR, j), r->nodes, r};
    }
  /* An index past the last group gives an empty group with no nodes. */
  return (GROUP){0, 0, 0, NULL, NULL};
}

/* Pure calculation: it reads the configuration and writes only the layout. nc_list_alloc and
   nc_list_init each call it, so both calls must see the same configuration or the parts would
   leave the allocated block. */
void nc_list_layout(const NC_CFG_INFO* cfg, NC_LIST_LAYOUT* l) {
  memset(l, 0, sizeof *l);
  l->groups = group_count(cfg);
  for (uint32_t i = 0; i < l->groups; ++i) {
    const GROUP g = group_at(cfg, i);
    l->modules += g.count;
    if (g.type == 1) ++l->plk_groups; else ++l->hxr_groups;
  }
  const uint32_t m = l->modules;
  /* One global row, two per group and twelve per module, exactly what the add_row calls write. One
     group with two modules needs 1 + 2 + 24 = 27 rows. */
  l->rows = 1 + 2 * l->groups + 12 * m;
  l->fifo = NC_HDR_SIZE;
  l->mods = l->fifo + NC_FIFO_HDR_SIZE + sizeof(NC_IDLE_MSG) * NC_IDLE_FIFO_PER_MODULE * m;
  l->eles = l->mods + sizeof(NC_MOD) * m;
  /* The two additional elements are the multi-axis trace object and the network globals. */
  l->actions = l->eles + sizeof(NC_OBJ_ELE) * (NC_ELE_PER_MODULE * m + 2);
  l->trace = l->actions + sizeof(NC_ACTION_TABLE) * m;
  const NC_CFG_SEC* sec = nc_cfg_sec(cfg);
  uint32_t extra = sec ? sec->trace_extra : 0;
  if (extra < 252) extra = 252;
  /* At least 252 bytes, rounded up to a multiple of four: a configured 253 becomes 256. */
  extra = (extra + 3u) & ~3u;  /* the ring stays 4-byte aligned */
  l->ring_entries = cfg->trace_entries;
  /* The header form depends on the entry count; init_trace_area must choose by the same limit, or
     the header would not fit the space reserved here. */
  const uint32_t hdr = l->ring_entries <= NC_TRACE_SHORT_MAX ? sizeof(NET_TRACE_RING_SHORT)
                                                             : sizeof(NET_TRACE_RING_LONG);
  l->ring_hdr = l->trace + sizeof(NET_TRACE_AREA_HDR) + sizeof(NET_TRACE_DESC_ROW) * l->rows;
  l->ring = l->ring_hdr + hdr + extra;
  /* The length runs from the area header to the end of the ring, so it includes rows, ring header
     and additional bytes. */
  l->trace_len = l->ring + sizeof(NET_TRACE_ENTRY) * l->ring_entries - l->trace;
  l->node_groups = l->trace + l->trace_len;
  l->bcast = l->node_groups + sizeof(NC_NODE_GROUP) * l->groups;
  l->nwc = l->bcast + NC_BCAST_SIZE * cfg->plk_count;
  /* Room for three record groups in a row: one per POWERLINK interface, one per HXR interface, and
     again one per POWERLINK interface. init_block_parts sets the three start addresses. */
  l->upload = l->nwc + NC_NWC_SIZE * (2u * cfg->plk_count + cfg->hxr_count);
  /* a summary built without the configuration reading still gets room for one segment */
  l->upload_buf = cfg->drvtrc_buf_size < NC_DRVTRC_SEGMENT ? NC_DRVTRC_SEGMENT : cfg->drvtrc_buf_size;
  l->hxr_area = l->upload + NC_DRVTRC_AREA_SIZE(l->upload_buf);
  l->data = l->hxr_area + sizeof(HxrIfCfg) * cfg->hxr_count + sizeof(HxrAxisCfg) * cfg->hxr_node_count +
            nc_hxr_area_extra(cfg);
  /* Module data comes last, followed by the multi-axis trace area and the network globals, where
     init_global_objects expects them. */
  l->size = l->data + NC_MODULE_DATA * m + NC_MULTI_TRACE_AREA + NC_NET_GLOBAL_SIZE;
}

/* Returns NULL and sets NC_ERR_NO_MEMORY if the block cannot be allocated. A configuration without
   modules still gives a list, with only its header filled. error may be null. */
MC_NC_LIST* nc_list_alloc(const NC_CFG_INFO* cfg, uint16_t version, unsigned* error) {
  if (error) *error = 0;
  NC_LIST_LAYOUT l;
  nc_list_layout(cfg, &l);
  MC_NC_LIST* list = (MC_NC_LIST*)SM_malloc(1, l.size);
  if (!list) {
    if (error) *error = NC_ERR_NO_MEMORY;
    return NULL;
  }
  /* The later steps write only values other than zero and rely on the rest being clear, such as
     null links and unterminated names. */
  memset(list, 0, l.size);
  list->version = version;
  list->nclink.started = 1;
  list->nclink.version = version;
  list->tick_us = NC_TICK_US;
  list->block_size = l.size;
  list->self = list;
  list->plk_count = (uint8_t)cfg->plk_count;
  /* The interface records and the deployment table stay outside the block: the list keeps
     pointers, so the configuration must outlive it. */
  list->plk_if_records = cfg->plk_if;
  list->hxr_count = (uint8_t)cfg->hxr_count;
  list->hxr_if_records = cfg->hxr_if;
  list->depl_count = cfg->depl_count;
  list->depl = cfg->depl;
  list->idle_prio = cfg->prio_nc_idle_task;
  list->cnc_list = cfg->depl_words;
  const uint32_t c = (uint32_t)(uintptr_t)cfg->cfg, d = (uint32_t)(uintptr_t)cfg->depl;
  /* Low half first; service_code joins the halves again for request 0xFFFE. */
  list->cfg_data[0] = (uint16_t)c;
  list->cfg_data[1] = (uint16_t)(c >> 16);
  list->cfg_data2[0] = (uint16_t)d;
  list->cfg_data2[1] = (uint16_t)(d >> 16);
  if (cfg->zr_funct) list->zr_funct = *cfg->zr_funct;
  list->hxr[0].task_class = list->hxr_task_class[0] = cfg->hxr_task_class1;
  list->hxr[1].task_class = list->hxr_task_class[1] = cfg->hxr_task_class2;
  nc_list_init(list, cfg, cfg->cfg);
  return list;
}

/* ---- deployment attributes ------------------------------------------------------- */
void setDefaultNetworkInitPar(uint8_t sw[8]) {
  memset(sw, 0, 8);
  sw[1] = 1;  /* automatic initialisation off */
}

static int word_is(const NC_TEXT_REF* t, const char* word) {
  /* An empty text matches no word, and its pointer is not passed on. */
  return t->len && text_string_compare(t->ptr, word, t->len) == 0;
}

unsigned read_NetworkInit(uint8_t sw[8], const NC_DEPL_REC* e) {
  /* Any other object type is refused before sw is touched. */
  if (e->obj_type != NC_OBJTYP_AXIS && e->obj_type != NC_OBJTYP_MANAGER) return NC_ERR_NETINIT_GLOBAL;
  /* Defaults go in first because a text may name only one switch: BasisInitOff alone gives sw[0] =
     1 and leaves sw[1] at its default 1. */
  setDefaultNetworkInitPar(sw);
  /* Both columns hold "off" flags, so On is stored as 0; -1 leaves the default in place. */
  static const struct { const char* text; int8_t basis_off, auto_off; } texts[] = {
      {"BasisInitOff", 1, -1},
      {"BasisInitOn", 0, -1},
      {"AutomaticInitOff", -1, 1},
      {"AutomaticInitOn", -1, 0},
      {"BasisInitOff,AutomaticInitOff", 1, 1},
      {"BasisInitOff,AutomaticInitOn", 1, 0},
      {"BasisInitOn,AutomaticInitOff", 0, 1},
      {"BasisInitOn,AutomaticInitOn", 0, 0},
  };
  for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i)
    if (word_is(&e->network_init, texts[i].text)) {
      if (texts[i].basis_off >= 0) sw[0] = (uint8_t)texts[i].basis_off;
      if (texts[i].auto_off >= 0) sw[1] = (uint8_t)texts[i].auto_off;
      return 0;
    }
  /* An unknown text returns an error but leaves the defaults in sw, so callers must test the
     result before using the switches. */
  return e->obj_type == NC_OBJTYP_AXIS ? NC_ERR_NETINIT_AXIS : NC_ERR_NETINIT_GLOBAL;
}

static void startup_error(MC_NC_LIST* list, uint16_t number) {
  /* Only the first error is kept; later ones do not replace it. */
  if (!list->startup_err) list->startup_err = number;
}

/* Reads the attributes of all manager entries. Repeating an attribute is allowed if the entries
   agree; a contradiction or an unknown text records a start-up error and ends the scan with 1,
   keeping what was read so far. */
unsigned read_depl_nc_man_attr(MC_NC_LIST* list) {
  const NC_DEPL_REC* d = (const NC_DEPL_REC*)list->depl;
  int ctrl_seen = 0, netinit_seen = 0;
  NC_TEXT_REF netinit_text = {0, 0};
  for (int32_t i = 0; d && i < list->depl_count; ++i) {
    const NC_DEPL_REC* e = &d[i];
    if (e->obj_type != NC_OBJTYP_MANAGER) continue;
    if (e->ctrl_or_modpos.len) {
      char buf[80];
      /* Two characters of prefix, at most 77 of text and one for the terminator fill the 80 bytes;
         a longer text is cut. */
      const uint32_t n = e->ctrl_or_modpos.len < sizeof buf - 3 ? e->ctrl_or_modpos.len : sizeof buf - 3;
      buf[0] = '0';
      buf[1] = 'x';
      text_string_copy(e->ctrl_or_modpos.ptr, buf + 2, n);
      const uint32_t bits = (uint32_t)nc_text_to_ulong(buf);
      /* Control values are compared as numbers, whereas the network-initialisation attribute below
         is compared as text. */
      if (ctrl_seen && bits != list->ctrl_bits) {
        startup_error(list, NC_ERR_NCMANCTRL_TWICE);
        return 1;
      }
      list->ctrl_bits = bits;
      ctrl_seen = 1;
    }
    if (e->network_init.len) {
      if (netinit_seen && nc_xml_txt_compare(netinit_text, e->network_init) != 0) {
        startup_error(list, NC_ERR_NETINIT_TWICE);
        return 1;
      }
      /* A local copy, so a text that cannot be read leaves the list's own switches unchanged. */
      uint8_t sw[8];
      const unsigned r = read_NetworkInit(sw, e);
      if (r) {
        startup_error(list, (uint16_t)r);
        return 1;
      }
      memcpy(list->netinit, sw, sizeof list->netinit);
      /* This bit tells copy_switch_bits that the switches come from a manager attribute; it ends
         up in each module's netinit_bits. */
      list->netinit_attr = 0x40;
      netinit_text = e->network_init;
      netinit_seen = 1;
    }
  }
  return 0;
}

/* ---- construction ------------------------------------------------------------------ */
static void set_trace_ids(NC_MOD* m, uint32_t base) {
  /* Each interface has its own range of 10000 identifiers, and each node takes four in a row in
     two of the blocks. Interface 1, node 3 gives B = base + 10000 and q = 8, so the first of them
     is B + 1294. */
  const uint32_t B = base + m->if_index * 10000u, N = m->node, q = 4u * (N - 1u);
  m->trace_id_base = B;
  /* The positions in this array matter: init_module_record picks identifiers from it by index. */
  const uint32_t ids[15] = {6000u,          B + 6000u,      B + 180u,       B + 253u + N,
                            B + 1286u + q,  B + 1287u + q,  B + 1288u + q,  B + 1289u + q,
                            B + 2414u + q,  B + 2415u + q,  B + 2416u + q,  B + 2417u + q,
                            B + 6000u + N,  B + 6254u + N,  B + 6508u + N};
  memcpy(m->trace_id, ids, sizeof ids);
}

/* Fills one row and returns the place of the next, so the caller must store the result. There is
   no limit check: the number of calls must match the rows counted in nc_list_layout. */
static NET_TRACE_DESC_ROW* add_row(NET_TRACE_DESC_ROW* r, uint32_t id, uint8_t type, uint8_t ifx,
                                   uint8_t node, uint8_t kind) {
  memset(r, 0, sizeof *r);
  r->id = id;
  r->node_type = type;
  r->if_index = ifx;
  r->node = node;
  r->kind = kind;
  return r + 1;
}

static NC_DEPL_REC* find_depl(const MC_NC_LIST* list, const NC_MOD* m, uint16_t type, uint16_t index) {
  NC_DEPL_REC* d = (NC_DEPL_REC*)list->depl;
  /* Module kinds are a base plus the interface type, so the subtraction gives the type as the
     deployment table holds it. */
  const int16_t if_type = (int16_t)(m->kind - NC_MOD_KIND_BASE);
  /* Entries without a name are passed over, and the first match wins: a second entry for the same
     channel is not found. */
  for (int32_t i = 0; d && i < list->depl_count; ++i)
    if (d[i].name.len && d[i].if_type == if_type && d[i].if_index == m->if_index &&
        d[i].node_nr == m->node && d[i].obj_type == type && d[i].channel == index)
      return &d[i];
  return NULL;
}

static void copy_name(char* dst, size_t cap, const NC_TEXT_REF* t) {
  /* The last byte of dst stays free for the terminator; a longer name is cut. */
  const uint32_t n = t->len < cap - 1 ? t->len : (uint32_t)(cap - 1);
  if (t->ptr) text_string_copy(t->ptr, dst, n);
}

/* "PLCopen_ModPos": two decimal numbers with one separating character. */
static void read_modpos(const NC_TEXT_REF* t, uint32_t* period, uint32_t* factor) {
  /* "1000:4" gives period 1000 and factor 4. Both outputs are written together at the end, so an
     incomplete text such as "1000:" changes neither. Characters after the second number are
     ignored. */
  uint32_t i = 0, a = 0, b = 0;
  if (!t->len || !t->ptr) return;
  while (i < t->len && t->ptr[i] >= '0' && t->ptr[i] <= '9') a = a * 10u + (uint32_t)(t->ptr[i++] - '0');
  /* At least one digit must come first, and there must be room for the separator and one more
     character. */
  if (i == 0 || i + 1 >= t->len) return;
  ++i;
  const uint32_t start = i;
  while (i < t->len && t->ptr[i] >= '0' && t->ptr[i] <= '9') b = b * 10u + (uint32_t)(t->ptr[i++] - '0');
  if (i == start) return;
  *period = a;
  *factor = b;
}

static void init_error_fifo(NC_OBJ_ELE* e) {
  nc_fifo_init(&e->err_fifo.hdr, NC_ERR_FIFO_ENTRY_SIZE, NC_ERR_FIFO_ENTRIES);
}

/* Serves real and virtual axes alike; real selects the differences. The element must already have
   its data, state and deployment links from init_module_elements. */
static void init_axis(MC_NC_LIST* list, NC_MOD* m, NC_OBJ_ELE* e, ORV10AXIS_typ* ax, NC_AXIS_STATE* st) {
  const int real = e->obj_type == NC_OBJ_AXIS;
  ax->element = e;
  ax->size = NC_AXIS_SIZE;
  ax->version = list->version;
  ax->if_kind = (uint16_t)(m->kind - NC_MOD_KIND_BASE);
  ax->if_index = m->if_index;
  ax->node = m->node;
  ax->obj_type = e->obj_type;
  ax->index = e->index;
  ax->par_type = 0xFFFEu;
  if (real) ax->axis_mark = 1; else ax->vaxis_mark = 1;
  for (int g = 0; g < 4; ++g) {
    ax->limit_group[g][0] = real ? 20 : 10;
    ax->limit_group[g][1] = real ? 1 : 0;
  }
  ax->override_v = 10000;
  ax->override_a = 10000;
  if (real) ax->word1004 = 34;
  ax->err.ready = 1;
  ax->element2 = e;
  if (real) {
    st->ident_state = -1;
    st->b35 = 1;
  }
  e->err_display = &ax->err;
  /* These two pointers lead into the axis structure itself by byte offset, so they depend on its
     exact layout. */
  e->initpar_req = (uint8_t*)ax + 152;
  e->par_record = (uint8_t*)ax + 180;
  e->par_copy = st->par_copy;
  NC_DEPL_REC* d = (NC_DEPL_REC*)e->depl;
  if (d) {
    copy_name(ax->name, sizeof ax->name, &d->name);
    read_modpos(&d->ctrl_or_modpos, &st->plc_period, &st->plc_factor);
    /* Only real axes can override the module's switches. They belong to the module, so if several
       of its axes carry the attribute, the last one read decides. */
    if (real && d->network_init.len) {
      uint8_t sw[8];
      const unsigned r = read_NetworkInit(sw, d);
      if (r) {
        /* The module then keeps the switches copied from the manager. */
        startup_error(list, (uint16_t)r);
      } else {
        m->basis_init_off = sw[0];
        m->auto_init_off = sw[1];
        memcpy(m->netinit_sw, sw + 2, sizeof m->netinit_sw);
        /* Marks that an axis attribute set the switches; copy_switch_bits preserves this bit when
           it rebuilds the others. */
        m->netinit_bits |= 0x80u;
      }
    }
    if (d->depl_subtype == NC_SUBTYP_CNC) e->other_product = 1;
    if (d->cnc_enabled && list->cnc_list) {
      uint32_t* words = (uint32_t*)list->cnc_list;
      /* Word 0 counts the entries and the addresses follow it: with a count of 2, the address goes
         to word 3 and the count becomes 3. The test keeps the count within the number of
         deployment entries. */
      if ((int32_t)words[0] < list->depl_count) words[1 + words[0]++] = (uint32_t)(uintptr_t)ax;
    }
    ax->sim_mode = d->sim_mode;
    ax->sim_on = d->sim_mode != 0;
    Init_SIM_NcObjDepl(list, m, e, d);
  }
  /* The options are the manager's control bits, copied into every module by init_module_record. */
  const uint32_t opt = m->options;
  if (opt & NC_MODOPT_AXSTATE_40) st->no_drive_msg = 1;
  if (opt & NC_MODOPT_AXSTATE_41) st->opt41 |= 1u;
  if (opt & NC_MODOPT_AXIS_1164) ax->opt1164 = 1;
  if (opt & NC_MODOPT_AXIS_1165) ax->opt1165 = 1;
}

static void init_modobj(MC_NC_LIST* list, NC_MOD* m, NC_OBJ_ELE* e, NC_MODOBJ_DATA* d, void* upload) {
  d->element = e;
  d->size = NC_MODOBJ_SIZE_WORD;
  d->version = list->version;
  d->if_kind = (uint16_t)(m->kind - NC_MOD_KIND_BASE);
  d->if_index = m->if_index;
  d->node = m->node;
  d->obj_type = e->obj_type;
  d->index = e->index;
  /* Every module object points to the same upload area and the same drvtrc record in the list;
     neither is private to a channel. */
  d->drvtrc_area = upload;
  d->err.ready = 1;
  d->drvtrc_ctrl = &list->drvtrc;
  d->element2 = e;
  d->element3 = e;
  e->err_display = &d->err;
  const NC_DEPL_REC* dep = (const NC_DEPL_REC*)e->depl;
  if (dep) {
    copy_name(d->name, sizeof d->name, &dep->name);
    m->channel[e->index].modobj_named = 1;
  }
}

/* What the construction's steps hand on to each other: the layout and the parts of the
 * block placed so far. */
typedef struct NC_BUILD {
  MC_NC_LIST* list;
  const NC_CFG_INFO* cfg;
  /* May be null; the steps then fall back to defaults. */
  const NC_CFG_SEC* sec;
  uint8_t* base;
  NC_LIST_LAYOUT l;
  NC_MOD* mods;
  NC_OBJ_ELE* eles;
  NC_ACTION_TABLE* actions;
  NC_NODE_GROUP* groups;
  uint8_t* upload;
  /* Exactly one of rs and rl is set, depending on the number of trace entries. */
  NET_TRACE_RING_SHORT* rs;
  NET_TRACE_RING_LONG* rl;
  NET_TRACE_ENTRY* ring;
  /* The next free description row, moved on by each add_row call across several steps. */
  NET_TRACE_DESC_ROW* row;
} NC_BUILD;

/* 1. header: revision, trace switches and options */
static void init_header(NC_BUILD* b) {
  MC_NC_LIST* list = b->list;
  const NC_CFG_SEC* sec = b->sec;
  list->revision = NC_LIST_REVISION;
  /* This step also runs for a list without modules, so the revision is present even there. */
  if (!sec) return;
  list->fb_trace = sec->fb_trace;
  list->keep_startup_trace = sec->keep_startup_trace;
  list->trace_opt[0] = sec->sysmod_bcast;
  list->trace_opt[1] = sec->skip_reset_check;
  nc_boot_list(list)->reset_after_dl = sec->skip_reset_check != 0;
  list->cam_parallel = sec->cam_parallel;
  list->cam_option = sec->cam_task_class;
}

/* 2. the manager's network-initialisation defaults, its attributes, the task class */
static void init_manager_attrs(NC_BUILD* b) {
  MC_NC_LIST* list = b->list;
  const NC_CFG_SEC* sec = b->sec;
  if (sec) {
    /* The list stores "off" flags while the configuration says what is on, hence the comparisons
       with 0. */
    list->netinit[0] = sec->netinit_default == 0;
    list->netinit[1] = sec->auto_netinit == 0;
    list->netinit[2] = sec->netinit_default == 2;
    list->netinit[3] = sec->netinit_sw4;
    list->netinit[4] = sec->netinit_sw5;
  }
  /* Must follow the defaults above, which a manager attribute replaces. The result can be ignored
     because the error is already in startup_err. */
  read_depl_nc_man_attr(list);
  list->cyc_task_class = sec && sec->task_class ? sec->task_class : 1;
}

/* 3. the parts of the block */
static void init_block_parts(NC_BUILD* b) {
  MC_NC_LIST* list = b->list;
  uint8_t* base = b->base;
  const NC_LIST_LAYOUT* l = &b->l;
  const NC_CFG_INFO* cfg = b->cfg;
  list->idle_fifo = (NC_FIFO_HDR*)(base + l->fifo);
  /* The capacity must be the one nc_list_layout reserved: with two modules, six messages. */
  nc_fifo_init(list->idle_fifo, sizeof(NC_IDLE_MSG), (uint16_t)(NC_IDLE_FIFO_PER_MODULE * l->modules));
  b->mods = (NC_MOD*)(base + l->mods);
  b->eles = (NC_OBJ_ELE*)(base + l->eles);
  b->actions = (NC_ACTION_TABLE*)(base + l->actions);
  b->groups = (NC_NODE_GROUP*)(base + l->node_groups);
  list->node_groups = b->groups;
  list->bcast = base + l->bcast;
  list->nwc_groups[0] = base + l->nwc;
  list->nwc_groups[1] = base + l->nwc + NC_NWC_SIZE * cfg->plk_count;
  list->nwc_groups[2] = base + l->nwc + NC_NWC_SIZE * (cfg->plk_count + cfg->hxr_count);
  b->upload = base + l->upload;
  const uint16_t nbuf = (uint16_t)l->upload_buf;
  /* The stored size and the position of the second buffer come from the same value and have to
     agree. */
  memcpy(b->upload + NC_DRVTRC_BUFSIZE_OFS, &nbuf, 2);
  list->drvtrc.buf0 = b->upload + NC_DRVTRC_BUF0_OFS;
  list->drvtrc.buf1 = b->upload + NC_DRVTRC_BUF1_OFS(nbuf);
}

/* 4. the trace area: ring header of the short or long form, area header, global row */
static void init_trace_area(NC_BUILD* b) {
  MC_NC_LIST* list = b->list;
  uint8_t* base = b->base;
  const NC_LIST_LAYOUT* l = &b->l;
  NET_TRACE_AREA_HDR* area = (NET_TRACE_AREA_HDR*)(base + l->trace);
  const int short_form = l->ring_entries <= NC_TRACE_SHORT_MAX;
  NET_TRACE_RING_SHORT* rs = short_form ? (NET_TRACE_RING_SHORT*)(base + l->ring_hdr) : NULL;
  NET_TRACE_RING_LONG* rl = short_form ? NULL : (NET_TRACE_RING_LONG*)(base + l->ring_hdr);
  if (rs) {
    rs->capacity = (uint16_t)l->ring_entries;
    /* A short ring without entries stays off. The long form needs no such test, as it is chosen
       only above the short limit. */
    rs->on = l->ring_entries != 0;
    rs->flags |= 7u;
    area->short_ring = rs;
    area->rows_short = (uint16_t)l->rows;
  } else {
    rl->capacity = l->ring_entries;
    rl->on = 1;
    rl->flags |= 7u;
    area->long_ring = rl;
    area->rows_long = l->rows;
  }
  area->time_unit = 1.0e-6f;
  area->mark21 = 0x80;
  area->version = list->version;
  const uint32_t area_adr = (uint32_t)(uintptr_t)area;
  /* Only the halves of the chosen form receive the area address; the other pair stays 0. */
  uint16_t* halves = short_form ? list->trace_hdr_short : list->trace_hdr_long;
  halves[0] = (uint16_t)area_adr;
  halves[1] = (uint16_t)(area_adr >> 16);
  list->trace_area = area;
  list->trace_short = rs;
  list->trace_long = rl;
  list->trace_area_len = l->trace_len;
  list->trace_entries = l->ring_entries;
  b->rs = rs;
  b->rl = rl;
  b->ring = (NET_TRACE_ENTRY*)(base + l->ring);
  /* The rows start directly behind the area header, and this global row is the first. */
  b->row = add_row((NET_TRACE_DESC_ROW*)(area + 1), 6000u, 0xFE, 0, 0, 7);
}

/* 5. node groups with their two description rows */
static void init_node_groups(NC_BUILD* b) {
  for (uint32_t i = 0; i < b->l.groups; ++i) {
    /* Uses the same group order as init_modules, which reads its identifier base from groups[gi]. */
    const GROUP g = group_at(b->cfg, i);
    NC_NODE_GROUP* ng = &b->groups[i];
    ng->id_base = g.type == 1 ? NC_NODE_GROUP_PLK_BASE : NC_NODE_GROUP_HXR_BASE;
    ng->node_type = g.type;
    ng->if_index = g.if_index;
    ng->node_count = g.count;
    ng->hxr_if = (void*)g.hxr;
    const uint32_t B = ng->id_base + g.if_index * 10000u;
    b->row = add_row(b->row, B + 180u, g.type, g.if_index, 0xFF, 1);
    b->row = add_row(b->row, B + 6000u, g.type, g.if_index, 0, 7);
  }
}

/* 6, one module record: kind, node, links, trace identifiers and rows, channels, HXR */
static void init_module_record(NC_BUILD* b, const GROUP* g, uint32_t gi, uint32_t ni, uint32_t mi) {
  MC_NC_LIST* list = b->list;
  NC_MOD* m = &b->mods[mi];
  m->kind = (uint16_t)(NC_MOD_KIND_BASE + g->type);
  m->node = (uint8_t)g->nodes[ni];
  m->if_index = g->if_index;
  m->ele_count = NC_ELE_PER_MODULE;
  m->list = list;
  m->first_ele = &b->eles[mi * NC_ELE_PER_MODULE];
  m->action_slot = (void*)&MC_ncaction_hw;
  NC_ACTION_TABLE* at = &b->actions[mi];
  at->count = 3;
  at->ncaction_hw = (void*)&ncaction_hw;
  at->wfr_action_hw = (void*)&wfr_action_hw;
  m->action_table = at;
  /* Each module is linked from the one before it, so the chain follows group and node order and
     ends with null. */
  if (mi > 0) b->mods[mi - 1].next = m;
  m->trace_short = b->rs;
  m->trace_long = b->rl;
  m->trace_ring = b->ring;
  set_trace_ids(m, b->groups[gi].id_base);
  const uint8_t tc = list->cyc_task_class;
  m->task_class = tc;
  /* A lower class number gives a larger offset: class 1 gives 8, class 8 gives 1, and a class
     outside 1 to 8 gives 0. */
  m->prio_offset = (uint8_t)(tc >= 1 && tc <= 8 ? 9 - tc : 0);
  m->options = list->ctrl_bits;
  /* Each module gets its own copy of the manager's switches, so init_axis can change one module
     without touching the others. */
  m->basis_init_off = list->netinit[0];
  m->auto_init_off = list->netinit[1];
  memcpy(m->netinit_sw, list->netinit + 2, sizeof m->netinit_sw);
  for (uint16_t c = 0; c < NC_AXIS_CHANNELS; ++c) {
    m->channel[c].present = 1;
    m->channel[c].next = c;
    m->channel[c].next_hp = c;
    /* The status record's bytes +8 to +13 are the channel's command masks (motion
     * active, done, stop, started, setup stop, setup running): they start clear. An
     * event number there would mark the real axis as moving for ever. */
  }
  if (g->type == 129) {
    m->node_kind = 1;
    /* Uses the same test as group_at, so an interface in the first set also takes the first task
       class. */
    m->hxr_task_class = g->hxr && !hxr_in_first(b->cfg, g->hxr) ? b->cfg->hxr_task_class2
                                                                    : b->cfg->hxr_task_class1;
  }
  const uint32_t* id = m->trace_id;
  /* Indexes into trace_id. Positions 0 to 2 are missing because their rows already exist: the
     global one from init_trace_area and the two group rows from init_node_groups. */
  static const uint8_t order[12] = {4, 5, 6, 7, 8, 9, 10, 11, 3, 12, 13, 14};
  static const uint8_t kinds[12] = {2, 3, 4, 5, 2, 3, 4, 5, 6, 7, 7, 8};
  for (int r = 0; r < 12; ++r) b->row = add_row(b->row, id[order[r]], g->type, m->if_index, m->node, kinds[r]);
}

/* 6, the module's nine elements, linked to their deployment entries */
static void init_module_elements(NC_BUILD* b, uint32_t mi, NC_OBJ_ELE** prev_ele) {
  MC_NC_LIST* list = b->list;
  NC_MOD* m = &b->mods[mi];
  uint8_t* data = b->base + b->l.data + NC_MODULE_DATA * mi;
  for (uint16_t k = 0; k < NC_ELE_PER_MODULE; ++k) {
    NC_OBJ_ELE* e = &m->first_ele[k];
    /* Fixed order within a module: real axes 0 to 2, virtual axes 3 to 5, module objects 6 to 8.
       Element 4 is therefore the virtual axis of channel 1. Other functions address elements
       directly by these positions. */
    e->obj_type = k < 3 ? NC_OBJ_AXIS : k < 6 ? NC_OBJ_V_AXIS : NC_OBJ_MODULE;
    e->index = k % 3;
    e->self = e;
    e->mark = NC_ELE_MARK;
    e->action_table = m->action_table;
    e->module = m;
    /* prev_ele lives in init_modules, so the chain runs on from one module to the next. */
    if (*prev_ele) (*prev_ele)->next = e;
    *prev_ele = e;
    init_error_fifo(e);
    e->own_index = k;
    if (k < 6) {
      e->data_size = NC_AXIS_SIZE;
      e->data2_size = NC_AXIS_STATE_SIZE;
      e->data = data + NC_AXIS_PAIR * k;
      e->axis_state = data + NC_AXIS_PAIR * k + NC_AXIS_SIZE;
      e->channel_bit = k < 3 ? 0x80 : 0x40;
      /* The real and the virtual axis of a channel point to each other: 1 to 4 and 4 to 1. A
         module object points to itself. */
      e->next_on_channel = k < 3 ? k + 3 : k - 3;
    } else {
      e->data_size = NC_MODOBJ_AREA_SIZE;
      e->data2_size = NC_MODOBJ_AREA2_SIZE;
      e->data = data + 6 * NC_AXIS_PAIR + NC_MODOBJ_PAIR * (k - 6u);
      e->next_on_channel = k;
    }
    NC_DEPL_REC* d = find_depl(list, m, e->obj_type, e->index);
    /* An entry already tied to an element is not taken a second time. ncaccess_hw later uses this
       link to get from a name to the object. */
    if (d && !d->p_nc_obj_ele) {
      e->depl = d;
      d->p_nc_obj_ele = e;
      e->named = 1;
      e->active = 1;  /* in service from the start */
      if (d->p_pv && k < 6) {
        /* The axis structure then lies in the variable the deployment entry points to, outside the
           block, so it is cleared here. The variable must hold at least NC_AXIS_SIZE bytes; the
           axis state remains in the block. */
        e->data = d->p_pv;
        memset(e->data, 0, NC_AXIS_SIZE);
      }
      if (e->obj_type == NC_OBJ_V_AXIS) m->channel[e->index].vaxis_enabled = 1;
    }
  }
}

/* 6. module records, one per node in group order, and their elements */
static NC_OBJ_ELE* init_modules(NC_BUILD* b) {
  NC_OBJ_ELE* prev_ele = NULL;
  uint32_t mi = 0;
  for (uint32_t gi = 0; gi < b->l.groups; ++gi) {
    const GROUP g = group_at(b->cfg, gi);
    for (uint32_t ni = 0; ni < g.count; ++ni, ++mi) {
      init_module_record(b, &g, gi, ni, mi);
      init_module_elements(b, mi, &prev_ele);
    }
  }
  b->list->module_count = (uint16_t)b->l.modules;
  b->list->element_count = (uint16_t)(b->l.modules * NC_ELE_PER_MODULE + 1);
  b->list->first_module = b->mods;
  b->list->first_element = b->eles;
  /* The last module element, behind which init_global_objects chains its two. It is not null,
     since nc_list_init returns before this step when there are no modules. */
  return prev_ele;
}

/* 7. the multi-axis trace object and the network globals, chained behind the last
 * module element */
static void init_global_objects(NC_BUILD* b, NC_OBJ_ELE* prev_ele) {
  MC_NC_LIST* list = b->list;
  uint8_t* gdata = b->base + b->l.data + NC_MODULE_DATA * b->l.modules;
  NC_OBJ_ELE* te = &b->eles[b->l.modules * NC_ELE_PER_MODULE];
  NC_OBJ_ELE* ge = te + 1;
  NC_MULTI_TRACE* tr = (NC_MULTI_TRACE*)gdata;
  ncNET_GLOBAL* ng_rec = (ncNET_GLOBAL*)(gdata + NC_MULTI_TRACE_AREA);
  NC_OBJ_ELE* gl[2] = {te, ge};
  for (int i = 0; i < 2; ++i) {
    NC_OBJ_ELE* e = gl[i];
    e->obj_type = i == 0 ? NC_OBJ_MULTI_TRACE : NC_OBJ_NET_GLOBAL;
    e->self = e;
    e->mark = NC_ELE_MARK;
    /* Unlike the module elements, these two accept commands without being allocated first. */
    e->cmd_enabled = 1;
    /* Only the address is taken here; nc_list_init fills global_module after the last step. */
    e->module = &list->global_module;
    init_error_fifo(e);
    prev_ele->next = e;
    prev_ele = e;
  }
  te->data = tr;
  te->data_size = NC_MULTI_TRACE_SIZE;
  tr->element = te;
  tr->size = NC_MULTI_TRACE_SIZE;
  tr->version = list->version;
  tr->err.ready = 1;
  te->err_display = &tr->err;
  list->multi_trace_ele = te;
  list->multi_trace_data = tr;
  ge->data = ng_rec;
  ge->data_size = NC_NET_GLOBAL_SIZE;
  ng_rec->element = ge;
  ng_rec->size = NC_NET_GLOBAL_SIZE;
  ng_rec->version = list->version;
  ng_rec->err.ready = 1;
  ge->err_display = &ng_rec->err;
  list->net_global = ng_rec;
  /* Network initialisation is requested at start unless the configuration says 3; a missing
     section also requests it. */
  if (!b->sec || b->sec->netinit_default != 3) {
    ng_rec->init_running = 1;
    ng_rec->init_requested = 1;
    list->cycle_state = 10;
  }
}

/* 8. the six axis elements of every module */
static void init_axes(NC_BUILD* b) {
  for (uint32_t i = 0; i < b->l.modules; ++i) {
    NC_MOD* m = &b->mods[i];
    for (unsigned k = 0; k < 6; ++k) {
      /* Must run after init_modules, as the data pointer may have been redirected to a deployed
         variable. */
      NC_OBJ_ELE* e = &m->first_ele[k];
      init_axis(b->list, m, e, (ORV10AXIS_typ*)e->data, (NC_AXIS_STATE*)e->axis_state);
    }
  }
}

/* 9. the three module objects of every module */
static void init_module_objects(NC_BUILD* b) {
  for (uint32_t i = 0; i < b->l.modules; ++i) {
    NC_MOD* m = &b->mods[i];
    for (unsigned k = 6; k < NC_ELE_PER_MODULE; ++k) {
      NC_OBJ_ELE* e = &m->first_ele[k];
      init_modobj(b->list, m, e, (NC_MODOBJ_DATA*)e->data, b->upload);
    }
  }
}

/* 10. per module the switch bits, also into its three axis structures */
static void copy_switch_bits(NC_BUILD* b) {
  for (uint32_t i = 0; i < b->l.modules; ++i) {
    NC_MOD* m = &b->mods[i];
    /* Bit 0 means basis initialisation on, bit 1 automatic initialisation on, 0x40 a manager
       attribute and 0x80 an axis attribute. Both attributes given, with basis on and automatic
       off, yield 0xC1. This has to follow init_axes, which may still change the switches. */
    m->netinit_bits = (uint16_t)((m->netinit_bits & 0x80u) | (b->list->netinit_attr & 0x40u) |
                                 (m->basis_init_off ? 0u : 1u) | (m->auto_init_off ? 0u : 2u));
    for (unsigned k = 0; k < 3; ++k) ((ORV10AXIS_typ*)m->first_ele[k].data)->netinit_bits = m->netinit_bits;
  }
}

/* 11. used axis channels and their status records */
static void init_used_channels(NC_BUILD* b) {
  MC_NC_LIST* list = b->list;
  for (uint32_t i = 0; i < b->l.modules; ++i) {
    NC_MOD* m = &b->mods[i];
    for (unsigned k = 0; k < 6; ++k) {
      const NC_OBJ_ELE* e = &m->first_ele[k];
      /* The count is the highest deployed channel plus one, real or virtual, so gaps are included:
         with only channel 2 deployed it is 3. */
      if (e->depl && e->index + 1u > m->used_channels) m->used_channels = (uint8_t)(e->index + 1u);
    }
    if (m->used_channels > list->max_used_channels) list->max_used_channels = m->used_channels;
    /* Channels beyond the used ones keep a null status pointer. */
    for (unsigned c = 0; c < m->used_channels; ++c) m->nwc[c].status = &m->status_rec[c];
  }
}

void nc_list_init(MC_NC_LIST* list, const NC_CFG_INFO* cfg, void* cfg_data) {
  (void)cfg_data;
  NC_BUILD b;
  memset(&b, 0, sizeof b);
  b.list = list;
  b.cfg = cfg;
  b.sec = nc_cfg_sec(cfg);
  b.base = (uint8_t*)list;
  nc_list_layout(cfg, &b.l);
  init_header(&b);
  /* The steps below need at least one module. Leaving here keeps element_count at 0, by which
     ncalloc_hw refuses every request. */
  if (b.l.modules == 0) return;
  init_manager_attrs(&b);
  init_block_parts(&b);
  init_trace_area(&b);
  init_node_groups(&b);
  /* init_modules runs first, as its result is the argument: the last element, to which the global
     objects are linked. */
  init_global_objects(&b, init_modules(&b));
  init_axes(&b);
  init_module_objects(&b);
  copy_switch_bits(&b);
  init_used_channels(&b);
  /* A copy of the finished first module, not a link to it: later changes to that module do not
     appear here. It comes after all steps so that the copy is complete. */
  list->global_module = b.mods[0];
  /* the ParID data lengths by the descriptors the list has now (the built-in ones until
   * the start-up enters those of the NC manager's data module) */
  nc_list_init_pardatlen(list);
  /* the start-up marker of the global trace, its place remembered for the parameter
   * service's first read without trace */
  get_p_netdat_NoNetTrace = 1;
  write_global_info_net_trace(list, list->first_module, NC_TRC_KIND_GLOBAL, NC_EV_STARTUP, 0, 0, 0);
}

void nc_obj_init_after_read_initpar_mod(MC_NC_LIST* list) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    for (unsigned k = 0; k < 3; ++k) {
      ORV10AXIS_typ* ax = (ORV10AXIS_typ*)m->first_ele[k].data;
      ax->real1024 = 25.0f;
      ax->real1028 = 50.0f;
      ax->real1036 = 2000.0f;
    }
}
