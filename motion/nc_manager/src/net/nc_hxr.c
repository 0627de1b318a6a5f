/* The device-controller library's records and the exchange with it (see nc_hxr.h).
 * Neither side locks: each writes its data first and its flag last, and takes a buffer
 * only while the other side's flag says it may. */
#include "net/nc_hxr.h"
#include "orv10/orv_atomic.h"
#include "net/nc_net_if.h"
#include "net/nc_net_ce.h"
#include "config/nc_config.h"
#include "net/nc_net.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "zr/syslog.h"
#include <stdio.h>
#include <string.h>

/* Lays out the memory shared with the device-controller library, ties modules to their node
   records and passes acyclic frames through flagged buffers. nc_hxr_init_records comes first: it
   divides the block and fills the links that the later steps read. HXR_IF_Init then gives an
   interface's modules their time-outs, frames and buffers through the nc_virt_ functions, and
   HXR_CallStartFunction hands the record to the library. After that, HXR_AcycWrite and
   HXR_AcycRead exchange requests and responses through the same links. */
#define NC_HXR_PLCOPEN_TO_OFS   12u  /* to drive 2 in the channel's frame to the drive */
#define NC_HXR_PLCOPEN_FROM_OFS 32u  /* from drive 4 in the frame from the drive */
#define EV_EXT_COUPLING 65447u
#define EV_TASK_CLASS   65486u
#define EV_CYCLE_TIME   65485u
#define EV_CYCLE_MAX    65484u

/* The links have no field of their own in NC_MOD; nc_hxr_link reaches them by offset alone, so
   this check is what notices a record that has become too small. */
ORV10_STATIC_ASSERT(NC_HXR_LINK_OFS + NC_AXIS_CHANNELS * sizeof(NC_HXR_LINK) <= sizeof(NC_MOD),
                    "the HXR links lie in the module record's free tail");

ORV10_STATIC_ASSERT(sizeof(NC_HXR_ACYC_BUF) == sizeof(HxrAcycBuffer) && NC_HXR_ACYC_DATA == HXR_ACYC_FRAME_MAX,
                    "the acyclic buffers are the library's HxrAcycBuffer");

/* A channel number past the last one wraps round, so the result stays inside the link array. */
NC_HXR_LINK* nc_hxr_link(NC_MOD* mod, unsigned channel) {
  return (NC_HXR_LINK*)(void*)((uint8_t*)mod + NC_HXR_LINK_OFS) + channel % NC_AXIS_CHANNELS;
}

/* Has to match the way nc_hxr_init_records divides the block. A node takes 72 + 2 * 264 = 600
   bytes; with shares of 10 bytes in total and two nodes the result is 12 + 1200 = 1212. */
uint32_t nc_hxr_area_extra(const NC_CFG_INFO* cfg) {
  return ((cfg->hxr_mem_share + 3u) & ~3u) + (uint32_t)cfg->hxr_node_count * (NC_HXR_CYCDATA_AREA + 2u * sizeof(NC_HXR_ACYC_BUF));
}

void HXR_NCCFG_IF_Init(HXR_NcCfg* rec, HxrIfCfg* entry, HxrAxisCfg** node_cursor, const NC_CFG_HXR_IF* cif,
                       uint8_t if_index, NC_NODE_GROUP* group, uint8_t** mem_cursor) {
  /* The node list ends at its first 0, so a node number behind a gap is not seen. */
  uint16_t n = 0;
  while (n < NC_HXR_MAX_NODES && n < 253 && cif->nodes[n] != 0) ++n;
  memset(entry, 0, sizeof *entry);
  entry->if_index = if_index;
  entry->axis_count = n;
  entry->axes = *node_cursor;
  entry->bcast_size = cif->mem_share;
  /* The share starts where the previous interface's ended, without rounding; only the sum of the
     shares is rounded up to 4. */
  entry->bcast = *mem_cursor;
  *mem_cursor += cif->mem_share;
  for (uint16_t i = 0; i < n; ++i) {
    memset(&(*node_cursor)[i], 0, sizeof(HxrAxisCfg));
    (*node_cursor)[i].node = cif->nodes[i];
  }
  *node_cursor += n;
  /* The group is optional; its node type is the 129 that module kinds carry on top of
     NC_MOD_KIND_BASE. */
  if (group) {
    group->id_base = 2000000u;
    group->node_type = 129;
    group->if_index = if_index;
    group->node_count = n;
  }
  /* The record keeps only the address of its first entry and a count, so the entries of one record
     must follow each other in memory. The counts are added to, so the record has to start out
     cleared. */
  if (!rec->ifs) rec->ifs = entry;
  ++rec->if_count;
  rec->node_count = (uint16_t)(rec->node_count + n);
}

static int in_record1(const MC_NC_LIST* l, const NC_CFG_HXR_IF* r) {
  return r->task_class == 0 || r->task_class == l->cyc_task_class;
}

/* Divides the block in this order: interface entries, node records, memory shares (rounded up to
   4), then one 600-byte part per node. */
void nc_hxr_init_records(MC_NC_LIST* l, const NC_CFG_INFO* cfg, uint8_t* area) {
  if (!cfg->hxr_count) return;
  HxrIfCfg* entries = (HxrIfCfg*)(void*)area;
  HxrAxisCfg* nodes = (HxrAxisCfg*)(void*)(area + sizeof(HxrIfCfg) * cfg->hxr_count);
  uint8_t* mem = (uint8_t*)(nodes + cfg->hxr_node_count);
  uint8_t* per_node = mem + ((cfg->hxr_mem_share + 3u) & ~3u);
  NC_NODE_GROUP* groups = (NC_NODE_GROUP*)l->node_groups;
  uint32_t e = 0;
  /* Two passes keep each record's entries together. If interfaces 0 and 2 belong to the manager's
     class and 1 to another, entries 0 and 1 describe interfaces 0 and 2, and entry 2 describes
     interface 1. */
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t j = 0; j < cfg->hxr_count; ++j) {
      const NC_CFG_HXR_IF* r = &cfg->hxr_if[j];
      if (in_record1(l, r) != (pass == 0)) continue;
      HXR_NcCfg* rec = &l->hxr[pass];
      /* The interface keeps its configuration index j, while its node group follows the entry
         order e, behind the plk_count groups. */
      HXR_NCCFG_IF_Init(rec, &entries[e], &nodes, r, (uint8_t)j, groups ? &groups[cfg->plk_count + e] : NULL, &mem);
      ++e;
    }
  /* the time stamp of the manager's own class; another class's is the extra HXR task's */
  l->hxr[0].systime_us = &l->cycle_stamp_us;
  if (l->hxr[1].if_count) l->hxr[1].systime_us = &l->hxr_task_stamp_us;
  /* The per-node parts are given out in the order of the module list, not of the node records.
     Only channel 0 is linked here; buffers() lets other channels fall back on it. */
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    if (m->kind != NC_MOD_KIND_BASE + 129u) continue;
    for (int r = 0; r < 2; ++r)
      for (uint16_t i = 0; i < l->hxr[r].if_count; ++i) {
        HxrIfCfg* en = &l->hxr[r].ifs[i];
        if (en->if_index != m->if_index) continue;
        for (uint16_t k = 0; k < en->axis_count; ++k)
          if (en->axes[k].node == m->node) {
            NC_HXR_LINK* link = nc_hxr_link(m, 0);
            link->node = &en->axes[k];
            link->cycdata = per_node;
            link->acyc = (NC_HXR_ACYC_BUF*)(void*)(per_node + NC_HXR_CYCDATA_AREA);
            per_node += NC_HXR_CYCDATA_AREA + 2u * sizeof(NC_HXR_ACYC_BUF);
          }
      }
  }
}

/* Sets where the library reads and writes the node's cyclic frames. With plcopen_reserved set, the
   72-byte area is split into 32 bytes to the drive and 40 from it, so link->cycdata must be set
   beforehand; otherwise both frames are 20-byte windows in the channel's cyclic record. */
void init_HXR_Node_CycUsDrv(HxrAxisCfg* node, NC_MOD* mod, unsigned ch) {
  NC_HXR_LINK* link = nc_hxr_link(mod, ch);
  NC_CYC_DATA_REC* cd = &mod->cyc_data[ch % NC_AXIS_CHANNELS];
  const int reserved = cd->plcopen_reserved != 0;
  uint8_t* rec = (uint8_t*)&mod->cyc_par[ch % NC_AXIS_CHANNELS];
  if (reserved) {  /* the motion library's own: the channel's 72-byte area */
    node->frame_to = link->cycdata;
    node->frame_from = link->cycdata + 32;
  } else {  /* to drive 2 and from drive 4 of the channel's frames (basic layout) */
    node->frame_to = rec + NC_CE_TO_BUF + NC_HXR_PLCOPEN_TO_OFS;
    node->frame_from = rec + NC_CE_FROM_BUF + NC_HXR_PLCOPEN_FROM_OFS;
  }
  node->frame_to_len = reserved ? 32u : 20u;
  node->frame_from_len = reserved ? 40u : 20u;
  if (!reserved) return;
  /* The motion library's view: the library's frames, and the monitor values and send
   * values that the device-controller library answers in the response record, where a
   * drive node's positions and drive-to-drive data lie too. The channel's data are
   * handled in the class that cycles the interface (0: the manager's own). */
  const MC_NC_LIST* l = mod->list;
  const int8_t key = (int8_t)(l && mod->hxr_task_class && mod->hxr_task_class != l->cyc_task_class ? mod->hxr_task_class : 0);
  nc_plcopen_frames_describe(mod, ch % NC_AXIS_CHANNELS, key, node->frame_to, (uint16_t)node->frame_to_len,
                             node->frame_from, (uint16_t)node->frame_from_len, rec + NC_CE_FROM_BUF + 16u,
                             NC_CYC_MONITOR_SIZE, rec + NC_CE_FROM_BUF + 52u);
}

/* The hardware variable's name: the axis's HXR_AX_HwPv, else its name and "_HW"; a name
 * longer than 35 characters warns and stays empty. */
static void hw_pv_name(NC_MOD* m, HxrAxisCfg* node) {
  NC_OBJ_ELE* ax = &m->first_ele[0];
  const NC_DEPL_REC* d = (const NC_DEPL_REC*)ax->depl;
  char name[80] = "";
  if (d && d->hxr_hw_pv.len) snprintf(name, sizeof name, "%.*s", (int)d->hxr_hw_pv.len, d->hxr_hw_pv.ptr);
  else if (d && d->name.len) snprintf(name, sizeof name, "%.*s_HW", (int)d->name.len, d->name.ptr);
  /* Cleared before the length check, so that a refused name leaves the field empty and not with an
     old value. */
  memset(node->hw_pv, 0, sizeof node->hw_pv);
  /* A 32-character axis name with "_HW" makes 35 and still fits; 33 characters make 36 and are
     refused. */
  if (strlen(name) > NC_HXR_PV_MAX) {
    const ErrorRecord w = {0, NC_WARN_HXR_PV_LONG, NC_HXR_PV_MAX};
    write_err_rec(ax, &w);
    return;
  }
  memcpy(node->hw_pv, name, strlen(name));
}

/* ---- connecting the nodes of an HXR or simulated interface ---- */

NC_NWC_REC* nc_virt_if_coupling(MC_NC_LIST* l, unsigned group, unsigned coupling_index, uint8_t if_index) {
  NC_NWC_REC* c = nc_nwc_rec(l, group, coupling_index);
  if (c) {
    /* The counter lies in the list's network data and is raised before use, so coupling records
       are numbered in the order they are connected. */
    c->sequence = ++nc_net_list(l)->if_sequence;
    c->if_kind = (uint8_t)group;
    c->if_index = if_index;
  }
  return c;
}

void nc_virt_node_connect(NC_MOD* m, unsigned ch, HxrAxisCfg* node, const NC_VIRT_TIMING* t, NC_NWC_REC* c) {
  /* A cycle of 0 is replaced by 1 because it is a divisor below; node_cycle_us still gets the 0. */
  const uint32_t cycle = t->cycle_us ? t->cycle_us : 1u;
  m->allowed_missed = 2;
  *nc_mod_cyc_timeout(m) = (uint16_t)(t->cyc_timeout_us ? t->cyc_timeout_us / cycle : 20u);
  /* First in units of 10 ms and at least 3, then converted to cycles. At a cycle of 2000 us a
     configured 50000 us gives 5 and so 25 cycles; with nothing configured, 2 is raised to 3, which
     gives 15. */
  uint32_t a = t->acyc_timeout_us ? t->acyc_timeout_us / 10000u : cycle / 1000u;
  if (a < 3) a = 3;
  nc_acyc(m)->timeout = a * 10000u / cycle;
  /* The module's address serves as the handle; nc_hxr_write_slot and nc_hxr_read_slot turn it back
     into the module. */
  nc_acyc(m)->handle = (uint32_t)(uintptr_t)m;
  nc_net_mod(m)->nwc = c;
  m->node_cycle_us = t->cycle_us;  /* no multiplexing on these interfaces */
  m->node_cycle_mult = 1;
  /* A module without a node record keeps the time-outs and coupling set above, but gets no shared
     memory. */
  if (!node) return;
  NC_HXR_LINK* link = nc_hxr_link(m, ch);
  node->cyc_par_request = (uint8_t*)&m->cyc_par[ch] + 44;
  node->cyc_par_response = (uint8_t*)&m->cyc_par[ch] + 76;
  /* Buffer 0 is the request and buffer 1 the response; HXR_AcycWrite and HXR_AcycRead rely on this
     order. */
  node->acyc_request = &link->acyc[0];
  node->acyc_response = &link->acyc[1];
  init_HXR_Node_CycUsDrv(node, m, ch);
}

void nc_virt_if_finish(MC_NC_LIST* l, NC_NWC_REC* c, NC_MOD* first, uint8_t ext, const NC_VIRT_TIMING* t,
                       HxrIfCfg* entry) {
  if (c) {
    c->cycle_us = t->cycle_us;
    c->ext = ext ? 1u : 0u;
  }
  if (first) write_info_net_trace(first, 0, 0, EV_EXT_COUPLING, ext, 0, 0);
  /* Done even without a coupling record or a module, since the interface's broadcast area does not
     depend on them. */
  nc_virt_if_init_MN_PRes(l, t->task_class, t->cycle_us, t->systime_us, entry, c);
}

void HXR_IF_Init(MC_NC_LIST* l, unsigned coupling_index, HXR_NcCfg* rec, HxrIfCfg* entry) {
  NC_NWC_REC* c = nc_virt_if_coupling(l, 1, coupling_index, entry->if_index);
  const NC_VIRT_TIMING t = {rec->task_class, rec->cycle_us, rec->acyc_timeout_us, rec->cyc_timeout_us, rec->systime_us};
  NC_MOD* first = NULL;
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    if (m->kind != NC_MOD_KIND_BASE + 129u || m->if_index != entry->if_index) continue;
    if (!first) first = m;
    NC_HXR_LINK* link = nc_hxr_link(m, 0);
    /* The name is written into the node record, so a module that was not linked is passed over. */
    if (link->node) hw_pv_name(m, link->node);
    nc_virt_node_connect(m, 0, link->node, &t, c);
  }
  if (first && l->hxr_task.task_class) {
    /* the extra HXR task's class data */
    write_info_net_trace(first, 0, 0, EV_TASK_CLASS, rec->task_class, 0, 0);
    /* A trace value has 16 bits, so the time is split into low and high word: 100000 us is written
       as 34464 and 1. */
    write_info_net_trace(first, 0, 0, EV_CYCLE_TIME, (uint16_t)rec->cycle_us, (uint16_t)(rec->cycle_us >> 16), 0);
    write_info_net_trace(first, 0, 0, EV_CYCLE_MAX, (uint16_t)rec->tolerance_us, (uint16_t)(rec->tolerance_us >> 16), 0);
  }
  const NC_CFG_HXR_IF* cif = (const NC_CFG_HXR_IF*)l->hxr_if_records;
  /* if_index is the position in the configuration, which is why it can select the record here;
     without a matching record the coupling counts as not extended. */
  nc_virt_if_finish(l, c, first, cif && entry->if_index < l->hxr_count ? cif[entry->if_index].ext_coupling : 0, &t,
                    entry);
}

/* Warns of time-outs that replace the defaults computed in nc_virt_node_connect; 0 means the
   default and is not mentioned. The value in microseconds is the entry's status. */
void HXR_NcCfg_SpecialPar_Info(MC_NC_LIST* l) {
  if (l->hxr[0].acyc_timeout_us)
    ER_write_string(NC_LOG_WARN, l->hxr[0].acyc_timeout_us, 2, "HXR CFG timeout_acyc_resp_usec");
  if (l->hxr[0].cyc_timeout_us)
    ER_write_string(NC_LOG_WARN, l->hxr[0].cyc_timeout_us, 2, "HXR CFG timeout_cyc_resp_usec");
  if (l->sim.acyc_timeout_us)
    ER_write_string(NC_LOG_WARN, l->sim.acyc_timeout_us, 2, "SIM CFG timeout_acyc_resp_usec");
  if (l->sim.cyc_timeout_us)
    ER_write_string(NC_LOG_WARN, l->sim.cyc_timeout_us, 2, "SIM CFG timeout_cyc_resp_usec");
}

unsigned HXR_CallStartFunction(MC_NC_LIST* l, HXR_NcCfg* rec, const char* name) {
  char buf[48];
  if (!rec->start_fn) {
    snprintf(buf, sizeof buf, "%s StartFunction missing", name);
    ER_write_string(NC_LOG_ERR, 0, 1, buf);
  } else {
    const uint32_t r = ((uint32_t(*)(HXR_NcCfg*))rec->start_fn)(rec);
    if (r == 0) return 0;
    snprintf(buf, sizeof buf, "%s StartFunction error", name);
    ER_write_string(NC_LOG_ERR, r, 1, buf);
  }
  /* Reached both when the function is missing and when it fails. An earlier start-up error is
     kept, so that the first cause stays visible. */
  if (!l->startup_err) l->startup_err = NC_ERR_HXR_START;
  return 1;
}

/* Channels without buffers of their own share those of channel 0. NULL remains when that is not
   linked either; writing then reports busy and reading no data. */
static NC_HXR_ACYC_BUF* buffers(NC_MOD* mod, unsigned ch) {
  NC_HXR_LINK* link = nc_hxr_link(mod, ch);
  if (!link->acyc) link = nc_hxr_link(mod, 0);
  return link->acyc;
}

uint16_t HXR_AcycWrite(NC_MOD* mod, unsigned ch, const void* frame, uint32_t length, uint32_t* written) {
  *written = 0;
  NC_HXR_ACYC_BUF* req = buffers(mod, ch);
  if (!req) return NC_HXR_ACYC_BUSY;
  /* While the flag is set the library may still be reading the buffer, so nothing in it is touched
     before this test. */
  if (orv_atomic_acquire_u32(&req->flag)) return NC_HXR_ACYC_BUSY;
  if (length > NC_HXR_ACYC_DATA) length = NC_HXR_ACYC_DATA;
  /* A request with an unchanged first byte would look like the old one. If the last request began
     with 7 and this one does too, it goes out with 8, and acyc_sequence becomes 8 as well; 255
     wraps to 0. Before the first request length is 0 and nothing is compared. */
  if (length && req->length && req->data[0] == ((const uint8_t*)frame)[0]) {
    /* the same counter as the last request: raised, so that the library sees a new one;
     * the frame is the module's own request buffer, which answers are matched with */
    uint8_t* f = (uint8_t*)(uintptr_t)frame;
    f[0] = (uint8_t)(f[0] + 1u);
    mod->acyc_sequence = f[0];
  }
  memcpy(req->data, frame, length);
  req->length = length;
  /* Set last, with release order, so that the library sees data and length complete once it sees
     the flag. */
  orv_atomic_release_u32(&req->flag, 1u);
  *written = length;
  return 0;
}

uint16_t HXR_AcycRead(NC_MOD* mod, unsigned ch, void* buffer, uint32_t size, uint32_t* received) {
  *received = 0;
  NC_HXR_ACYC_BUF* b = buffers(mod, ch);
  if (!b || !orv_atomic_acquire_u32(&b[1].flag)) return NC_HXR_ACYC_NO_DATA;
  *received = b[1].length;
  /* Copies as much as the caller's buffer takes, at most 256 bytes, whatever the response's
     length; bytes past *received do not belong to the response. */
  memcpy(buffer, b[1].data, size < NC_HXR_ACYC_DATA ? size : NC_HXR_ACYC_DATA);
  /* Cleared only after the copy, because from here on the library may write the next response into
     the buffer. */
  orv_atomic_release_u32(&b[1].flag, 0u);
  return 0;
}

/* Adapts the argument order to the transport slot; after a successful write *status holds the
   written length, and after a busy answer 0. */
uint16_t nc_hxr_write_slot(uint32_t handle, const void* frame, uint32_t length, uint32_t* status, uint8_t ch) {
  return HXR_AcycWrite((NC_MOD*)(uintptr_t)handle, ch, frame, length, status);
}
uint16_t nc_hxr_read_slot(uint32_t handle, void* buffer, uint32_t size, uint32_t* received, uint8_t ch) {
  return HXR_AcycRead((NC_MOD*)(uintptr_t)handle, ch, buffer, size, received);
}
