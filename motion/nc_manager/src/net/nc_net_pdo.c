/* The drive network library's binding and the process-data layout of each drive
 * channel (see nc_net_pdo.h). The drive reports each data point's offset and length in
 * bits; a length longer than the field the point fills is cut to the field and logged,
 * so that a drive's report never makes the cyclic copies run past their fields. */
#include "net/nc_net_pdo.h"
#include "net/nc_net_wfr.h"
#include "config/nc_config.h"
#include "config/nc_config_summary.h"
#include "nc_errrec.h"
#include "zr/plk.h"
#include "zr/symbols.h"
#include "zr/syslog.h"
#include <stdio.h>
#include <string.h>

/* Binds the drive library's functions by name into one shared table and works out, for each
   present channel, where its process data points lie in the node's frames. The table has to be
   bound first, because a module without it keeps the basic layout. The mapping writes the basic
   layout, then replaces it with the drive's answers point by point, and last has the safety frames
   placed. These two arrays limit the reported lengths, and the second also supplies the basic
   from-drive lengths. */
const uint16_t nc_pdo_to_max[NC_PDO_TO_POINTS] = {12, 20};
const uint16_t nc_pdo_from_max[NC_PDO_FROM_POINTS] = {12, 4, 16, 20, 8, 8, 8};
/* Running sums of the lengths above: 12, 12 + 4 = 16, 16 + 16 = 32 and so on. The last point ends
   at 68 + 8 = 76, a channel's from-drive size. */
static const uint16_t from_basic_ofs[NC_PDO_FROM_POINTS] = {0, 12, 16, 32, 52, 60, 68};

static NC_PLK_FUNCT g_plk;

const NC_PLK_FUNCT* nc_net_plk_funct(void) { return &g_plk; }

NC_PDO_MAP* nc_pdo_map(NC_MOD* mod, unsigned channel) {
  return (NC_PDO_MAP*)(void*)((uint8_t*)&mod->cyc_par[channel] + NC_PDO_OFS);
}

unsigned nc_net_read_plk_fkt(MC_NC_LIST* list) {
  static const char* const names[10] = {"plConfig",   "plCECreate", "plCEDelete", "plState",
                                        "plAction",   "plAcycOpen", "plAcycClose", "plAcycRead",
                                        "plAcycInvite", "plAcycWrite"};
  /* The table is filled as an array of pointers, so the names must stand in the order of the
     members of NC_PLK_FUNCT. */
  void** slots = (void**)(void*)&g_plk;
  for (int i = 0; i < 10; ++i) {
    UDINT a = 0;
    if (sysSymFindByName(names[i], &a, NULL) != 0 || !a) {
      ER_write_string(NC_LOG_ERR, 0, 1, names[i]);
      return 1;
    }
    slots[i] = (void*)(uintptr_t)a;
  }
  /* Reached only with all ten functions found, so a failed lookup hands no module a partly filled
     table. */
  for (NC_MOD* m = list->first_module; m; m = m->next) m->if_functions = &g_plk;
  return 0;
}

void nc_net_Init_Basic_PDO_Mapping(NC_MOD* mod) {
  for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) {
    if (!mod->channel[c].present) continue;
    memset((uint8_t*)&mod->cyc_par[c] + NC_PDO_FILL_OFS, 0xFF, NC_PDO_FILL_SIZE);
    NC_PDO_MAP* p = nc_pdo_map(mod, c);
    /* Only the map is zeroed; the other 54 of the 96 bytes keep 0xFF. */
    memset(p, 0, sizeof *p);
    p->to[0] = (NC_PDO_POINT){(uint16_t)(32u * c), 12};
    p->to[1] = (NC_PDO_POINT){(uint16_t)(32u * c + 12u), 20};
    p->to_total = 32;
    /* Point 3 of channel 1, for example, starts at 76 + 32 = 108 and is 20 bytes long. */
    for (unsigned k = 0; k < NC_PDO_FROM_POINTS; ++k)
      p->from[k] = (NC_PDO_POINT){(uint16_t)(76u * c + from_basic_ofs[k]), nc_pdo_from_max[k]};
    p->from_total = 76;
  }
}

static void pdo_log(const NC_MOD* mod, const char* text, uint32_t info) {
  if (mod->options & NC_OPT_PDO_LOG) ER_write_string(NC_LOG_WARN, info, 2, text);
}

/* One data point: 0 with offset and length in bytes (0, 0 when not mapped), else the
 * library's status. */
static uint16_t query_point(const NC_MOD* mod, const char* name, uint16_t index, uint8_t sub,
                            NC_PDO_POINT* pt) {
  uint8_t q[36];
  memset(q, 0, sizeof q);
  const uint32_t a = (uint32_t)(uintptr_t)name;
  memcpy(q, &a, 4);
  memcpy(q + 4, &index, 2);
  q[6] = sub;
  const uint16_t s = ((const NC_PLK_FUNCT*)mod->if_functions)->plAction(0, PL_ACT_GET_PDO_INFO, q, sizeof q);
  pt->offset = pt->length = 0;
  if (s == PL_ERR_NOT_MAPPED) return 0;
  if (s != 0) return s;
  uint32_t ofs_bits, len_bits;
  memcpy(&ofs_bits, q + 8, 4);
  memcpy(&len_bits, q + 12, 4);
  /* Only whole bytes count: 100 bits become 12 bytes. */
  pt->offset = (uint16_t)(ofs_bits / 8u);
  pt->length = (uint16_t)(len_bits / 8u);
  return 0;
}

/* A reported length longer than the point's field is cut to it, with a logger entry. */
static void bound_point(const NC_MOD* mod, NC_PDO_POINT* pt, uint16_t max, uint16_t index, uint8_t sub) {
  if (pt->length <= max) return;
  char buf[96];
  snprintf(buf, sizeof buf, "Node:%u, Par:0x%04X,0x%04X Len:%u cut to %u", (unsigned)mod->node, index,
           (unsigned)sub, (unsigned)pt->length, (unsigned)max);
  /* Logged before the cut, so that the info holds the reported length: 24 bytes for a 20-byte
     field log 24 and leave 20. */
  ER_write_string(NC_LOG_WARN, pt->length, 2, buf);
  pt->length = max;
}

unsigned nc_net_Init_Variable_PDO_Mapping(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err) {
  char name[48], buf[112];
  nc_net_node_name(list, mod, name, sizeof name);
  NC_PDO_POINT probe;
  const uint16_t s = query_point(mod, name, 0, 0, &probe);
  /* These three answers are no error and leave the basic layout in force. Any other status goes on
     to the point queries, which report their own failures. */
  if (s == PL_ERR_NOT_AVAILABLE || s == PL_ERR_NO_MAPPING || s == PL_ERR_NOT_ACTIVE) {
    snprintf(buf, sizeof buf,
             s == PL_ERR_NOT_AVAILABLE ? "Node:%u, PDO mapping function not implemented"
             : s == PL_ERR_NO_MAPPING  ? "Node:%u, No PDO mapping defined"
                                       : "Node:%u, PDO mapping: Station not active",
             (unsigned)mod->node);
    pdo_log(mod, buf, 0);
    return 0;
  }
  snprintf(buf, sizeof buf, "Node:%u, PDO mapping defined", (unsigned)mod->node);
  pdo_log(mod, buf, 0);
  for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) {
    if (!mod->channel[c].present) continue;
    NC_PDO_MAP* p = nc_pdo_map(mod, c);
    p->variable = 1;
    p->to_total = p->from_total = 0;
    for (unsigned k = 0; k < NC_PDO_TO_POINTS + NC_PDO_FROM_POINTS; ++k) {
      const int to = k < NC_PDO_TO_POINTS;
      /* k runs through both directions: for channel 1, k = 1 asks for index 0x2021 sub 2 and k = 2
         for index 0x2031 sub 1. */
      const uint16_t index = (uint16_t)((to ? 0x2020u : 0x2030u) + c);
      const uint8_t sub = (uint8_t)(to ? k + 1 : k - NC_PDO_TO_POINTS + 1);
      NC_PDO_POINT* pt = to ? &p->to[k] : &p->from[k - NC_PDO_TO_POINTS];
      const uint16_t r = query_point(mod, name, index, sub, pt);
      if (r != 0) {
        ER_write_string(NC_LOG_ERR, (uint32_t)sub * 65536u + index, 1, "ODSubIndex<<16 + ODIndex");
        ER_write_string(NC_LOG_ERR, 0, 1, name);
        ER_write_string(NC_LOG_ERR, r, 1, "plAction(GET_PDO_INFO) error (see info)");
        err->Number = NC_ERR_PDO_INFO;
        err->Info = r;
        return 1;
      }
      bound_point(mod, pt, to ? nc_pdo_to_max[k] : nc_pdo_from_max[k - NC_PDO_TO_POINTS], index, sub);
      snprintf(buf, sizeof buf, "Node:%u, Par:0x%04X,0x%04X Offs:%u(%u) Len:%u(%u)", (unsigned)mod->node, index,
               (unsigned)sub, (unsigned)pt->offset, (unsigned)pt->offset * 8u, (unsigned)pt->length,
               (unsigned)pt->length * 8u);
      pdo_log(mod, buf, 0);
      /* The totals use the lengths after the cut; a point that is not mapped adds 0. */
      if (to) p->to_total = (uint16_t)(p->to_total + pt->length);
      else p->from_total = (uint16_t)(p->from_total + pt->length);
    }
    /* A channel without data in one direction is switched off; the safety mapping, which runs
       later, then treats it as absent. */
    if (p->to_total == 0 || p->from_total == 0) {
      mod->channel[c].present = 0;
      const ErrorRecord e = {0, NC_ERR_PDO_NONE, 0};
      for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
        NC_OBJ_ELE* ele = &mod->first_ele[k];
        if (ele->index == c && ele->depl) write_err_rec(ele, &e);
      }
    }
  }
  int differs = 0;
  for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) {
    const NC_PDO_MAP* p = nc_pdo_map(mod, c);
    /* Channel 1, for example, has to start at byte 76. One deviating channel marks all channels of
       the node, while a channel without from-drive data is not compared. */
    if (p->from_total != 0 && (p->from_total != 76 || p->from[0].offset != 76u * c)) differs = 1;
  }
  for (unsigned c = 0; c < NC_AXIS_CHANNELS; ++c) nc_pdo_map(mod, c)->differs = (uint8_t)differs;
  return 0;
}

/* The basic layout comes first so that each early return of 0 leaves the present channels with a
   usable map. The safety mapping runs last because it depends on which channels are still present. */
unsigned nc_net_Init_PDO_Mapping(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err) {
  nc_net_Init_Basic_PDO_Mapping(mod);
  if (mod->node_kind != 0 || !mod->if_functions) return 0;
  if (list->ctrl_bits & NC_CTRL_NO_PDO_MAP) {
    char buf[48];
    snprintf(buf, sizeof buf, "Node:%u, PDO mapping disabled", (unsigned)mod->node);
    pdo_log(mod, buf, 0);
    return 0;
  }
  if (nc_net_Init_Variable_PDO_Mapping(list, mod, err)) return 1;
  return nc_net_Init_WFR_PDO_Mapping(list, mod, err);
}
