/* Reading the NC configuration module "orv10cfg" into the configuration summary:
 * the section header, the CAN, POWERLINK and HXR interface tables with their node
 * lists, the deployment tables (nc_depl_read.c), the HXR task classes and the size of
 * the network trace. Every table's count and records are checked against the section
 * before they are read. */
#include "nc_config.h"
#include "nc_cfg_util.h"
#include "zr/sm.h"
#include "zr/syslog.h"
#include <stdio.h>
#include <string.h>

#define CFG_NAME "orv10cfg"
#define CNC_MAN_NAME "bolud0man"
#define HXR_PREFIX "HXR."

void sort_node_nr(uint16_t* list, uint32_t count) {
  for (uint32_t i = 0; i + 1 < count; ++i)
    for (uint32_t j = i + 1; j < count; ++j)
      if (list[j] < list[i]) {
        uint16_t t = list[i];
        list[i] = list[j];
        list[j] = t;
      }
}

void nc_cfg_free(NC_CFG_INFO* info) {
  if (info && info->cfg) {
    SM_free(info->cfg);
    info->cfg = NULL;
  }
}

/* The interface types in the order of their tables, with the error numbers of an
 * invalid and of a repeated node number. */
static const struct {
  int32_t type;
  uint16_t err_invalid, err_repeated;
} if_types[3] = {{NC_IFTYP_CAN, 32047, 32048}, {NC_IFTYP_PLK, 32077, 32078}, {NC_IFTYP_HXR, 32226, 32227}};

/* Checks a node list (ending at the first 0 or at its end) and writes its count. */
static uint32_t check_nodes(const NC_CFG_IF_VIEW* v, uint32_t if_index, uint16_t err_invalid,
                            uint16_t err_repeated, NC_CFG_ERR_REC* err) {
  uint32_t n = 0;
  while (n < v->max_nodes && v->nodes[n] != 0) {
    uint16_t node = v->nodes[n];
    if (node > v->max_nr) { err->nr = err_invalid; err->info = node + 256u * if_index; return 1; }
    for (uint32_t k = 0; k < n; ++k)
      if (v->nodes[k] == node) { err->nr = err_repeated; err->info = node + 256u * if_index; return 1; }
    ++n;
  }
  *v->node_count = (uint8_t)n;
  return 0;
}

uint32_t read_nc_cfg(const NC_MOD_PROPS* man, uint8_t** cfg_copy, NC_CFG_ERR_REC* err,
                     NC_CFG_INFO* info, uint32_t* sec_len) {
  const NC_ZR_FUNCT* f = info->zr_funct;
  const uint8_t* sec = NULL;
  uint32_t len = 0;
  NC_MOD_PROPS props;
  *cfg_copy = NULL;
  *sec_len = 0;
  err->nr = 0;
  err->info = 0;

  /* 1. the module and its section 2 */
  if (search_nc_mod(f, CFG_NAME, NC_MODTYP_CFG, err, 2, &sec, &len, &props) != 0) {
    err->nr = (uint16_t)(32041u + err->nr);
    return 1;
  }
  info->cfg_mod_adr = props.adr;
  /* 2. version equal in all bits but the low nibble of the revision */
  if ((props.version & 0xFFF0u) != (man->version & 0xFFF0u)) {
    err->nr = 32098; err->info = props.version;
    return 1;
  }
  /* 3. format mark and length */
  uint16_t mark = (uint16_t)(len >= 2 ? nc_rd16(sec) : (len ? sec[0] : 0));
  if (mark != NC_CFG_MARK) { err->nr = 32085; err->info = mark; return 1; }
  if (len < NC_CFG_SEC_MIN_LEN) { err->nr = 32099; err->info = 2; return 1; }
  /* 4. the CNC product */
  uint16_t cnc_opts = nc_rd16(sec + 24);
  NC_MOD_PROPS cnc;
  get_ncmod_properties_by_name(f, CNC_MAN_NAME, &cnc);
  info->cnc = (cnc.handle || cnc.adr) && cnc.version >= 0x1000 && !(cnc_opts & 1u);
  /* 5. count the deployment objects, allocate and copy */
  int32_t n_depl = count_nc_obj_depl(info);
  if (n_depl < 0) return 1;
  uint32_t copy_len = (len + 3u) & ~3u;
  uint32_t size = copy_len + 104u * (uint32_t)n_depl + 444u;
  uint8_t* blk = (uint8_t*)SM_malloc(1, size);
  if (!blk) { err->nr = 10522; err->info = size; return 1; }
  memset(blk, 0, size);
  memcpy(blk, sec, len);
  info->cfg = blk;
  info->cfg_len = len;
  NC_CFG_HXR_IF* hxr_spare = (NC_CFG_HXR_IF*)(void*)(blk + copy_len);
  info->depl = (NC_DEPL_REC*)(void*)(blk + copy_len + 440u);
  info->depl_capacity = (uint32_t)n_depl;
  info->depl_words = (uint32_t*)(void*)(blk + copy_len + 440u + 100u * (uint32_t)n_depl);
  info->depl_count = 0;

  /* 6. the interface tables must fit the section */
  uint32_t c = blk[27];
  uint32_t can_ofs = 28;
  uint32_t p_ofs = can_ofs + 104u * c + 3u;
  if (p_ofs >= len) goto too_short;
  uint32_t p = blk[p_ofs];
  uint32_t plk_ofs = p_ofs + 1u;
  uint32_t h_ofs = plk_ofs + 544u * p + 3u;
  if (h_ofs >= len) goto too_short;
  uint32_t h = blk[h_ofs];
  uint32_t hxr_ofs = h_ofs + 1u;
  if (hxr_ofs + 440u * h > len) goto too_short;
  info->can_count = (uint16_t)c;
  info->plk_count = (uint16_t)p;
  info->hxr_count = (uint16_t)h;
  info->can_if = (NC_CFG_CAN_IF*)(void*)(blk + can_ofs);
  info->plk_if = (NC_CFG_PLK_IF*)(void*)(blk + plk_ofs);
  info->hxr_if = (NC_CFG_HXR_IF*)(void*)(blk + hxr_ofs);
  if (p > 0 && strncmp(info->plk_if[0].name, HXR_PREFIX, 4) == 0) {
    if (h > 0) {
      ER_write_string(NC_LOG_ERR, 0, 1, "HXR IF also in NC configuration");
      ER_write_string(NC_LOG_ERR, 0, 1, "PLK IF with \"HXR.\" not allowed");
      err->nr = 32231;
      return 1;
    }
    memset(hxr_spare, 0, sizeof *hxr_spare);
    memcpy(hxr_spare->name, info->plk_if[0].name + 4, sizeof info->plk_if[0].name - 4);
    hxr_spare->name[sizeof hxr_spare->name - 1] = '\0';
    info->hxr_if = hxr_spare;
    info->hxr_count = 1;
  }
  /* 7. interface count; the word at +4 sizes the trace area's extra bytes and the
   * drive-trace upload buffers, which take whole 252-byte segments */
  info->if_count = (uint16_t)(info->can_count + info->plk_count + info->hxr_count);
  NC_CFG_SEC* hdr = (NC_CFG_SEC*)(void*)blk;
  if (hdr->trace_extra < NC_DRVTRC_SEGMENT) hdr->trace_extra = NC_DRVTRC_SEGMENT;
  info->drvtrc_buf_size = hdr->trace_extra;
  /* 8. node lists */
  NC_CFG_IF_VIEW v;
  for (uint32_t t = 0; t < 3; ++t)
    for (uint32_t i = 0; nc_cfg_if_view(info, if_types[t].type, i, &v); ++i)
      if (check_nodes(&v, i, if_types[t].err_invalid, if_types[t].err_repeated, err)) return 1;
  /* 9. deployment tables; they may add nodes to the lists */
  if (read_nc_depl(info) != 0) { err->nr = 0; return 1; }
  uint32_t nodes = 0;
  for (uint32_t t = 0; t < 3; ++t)
    for (uint32_t i = 0; nc_cfg_if_view(info, if_types[t].type, i, &v); ++i)
      nodes += *v.node_count = (uint8_t)nc_cfg_if_nodes(&v);
  info->node_count = nodes;
  *cfg_copy = blk;
  *sec_len = len;
  if (nodes == 0) {
    ER_write_string(NC_LOG_WARN, 0, 2, "ORV10MAN: No axis configured");
    return 2;
  }
  /* 10. sort */
  for (uint32_t t = 0; t < 3; ++t)
    for (uint32_t i = 0; nc_cfg_if_view(info, if_types[t].type, i, &v); ++i) sort_node_nr(v.nodes, *v.node_count);
  /* 11. HXR task classes */
  uint8_t tc_man = hdr->task_class ? hdr->task_class : 1;
  info->hxr_task_class1 = 0;
  info->hxr_task_class2 = 0;
  info->hxr_node_count = 0;
  info->hxr_mem_share = 0;
  for (uint32_t i = 0; i < info->hxr_count; ++i) {
    const NC_CFG_HXR_IF* r = &info->hxr_if[i];
    if (r->node_count && r->task_class && r->task_class != tc_man) { info->hxr_task_class2 = r->task_class; break; }
  }
  for (uint32_t i = 0; i < info->hxr_count; ++i) {
    NC_CFG_HXR_IF* r = &info->hxr_if[i];
    info->hxr_node_count = (uint16_t)(info->hxr_node_count + r->node_count);
    info->hxr_mem_share += r->mem_share;
    if (!r->node_count) continue;
    if (r->task_class == 0 || r->task_class == tc_man) {
      r->task_class = tc_man;
      info->hxr_task_class1 = tc_man;
    } else if (r->task_class > tc_man) {
      char buf[96];
      snprintf(buf, sizeof buf, "HXR IF TaskClassNumber > %u (NcMan TaskClassNumber) not allowed", tc_man);
      ER_write_string(NC_LOG_ERR, 0, 1, buf);
      err->nr = 32231;
      *cfg_copy = NULL;
      return 1;
    } else if (r->task_class != info->hxr_task_class2) {
      ER_write_string(NC_LOG_ERR, 0, 1,
                      "Only one HXR IF TaskClassNumber different to NcMan TaskClassNumber allowed");
      err->nr = 32231;
      *cfg_copy = NULL;
      return 1;
    }
  }
  /* 12. network trace */
  uint32_t entries = nodes * hdr->trace_per_node;
  if (hdr->long_trace) {
    info->trace_hdr_size = entries > 65535u ? 28 : 16;
  } else {
    if (entries > 65535u) entries = 65535u;
    info->trace_hdr_size = 16;
  }
  info->trace_entries = entries;
  return 0;

too_short:
  err->nr = 32099;
  err->info = 2;
  return 1;
}
