/* The cyclic entries of a drive module (see nc_net_ce.h). The buffer of each entry lies
 * where the basic layout puts its data point within the channel's parameter-channel
 * record, so the drive's own mapping changes only the offsets within the node's frame. */
#include "net/nc_net_ce.h"
#include "net/nc_net.h"
#include "net/nc_net_cycdata.h"
#include "net/nc_net_pdo.h"
#include "net/nc_net_wfr.h"
#include "net/nc_net_netcyc.h"
#include "nc_tasks.h"
#include "config/nc_config.h"
#include "config/nc_config_summary.h"
#include "nc_errrec.h"
#include "zr/plk.h"
#include "zr/symbols.h"
#include "zr/syslog.h"
#include <stdio.h>
#include <string.h>

/* Buffers of the points within the record: to drive 1, 2; from drive 1 to 5. */
static const uint16_t to_buf[NC_PDO_TO_POINTS] = {NC_CE_TO_BUF, NC_CE_TO_BUF + 12};
/* Points 4, 5 and 6 share the last buffer, because they are created as one joined entry. */
static const uint16_t from_buf[5] = {NC_CE_FROM_BUF, NC_CE_FROM_BUF + 12, NC_CE_FROM_BUF + 16,
                                     NC_CE_FROM_BUF + 32, NC_CE_FROM_BUF + 52};

/* The handles lie inside the channel's own record. A zero handle means that the entry has not been
   made, and later steps decide by that. */
NC_CE_HANDLES* nc_ce_handles(NC_MOD* mod, unsigned channel) {
  return (NC_CE_HANDLES*)(void*)((uint8_t*)&mod->cyc_par[channel] + NC_CE_HANDLE_OFS);
}

/* Kind is 'Q' for data to the drive and 'I' for data from it. Bus 1, node 5, 'I', offset 12 and
   length 8 give "%IBPL1.5.12:SINT[8]". */
void nc_ce_name(char* buf, size_t size, unsigned bus, unsigned node, char kind, unsigned byte_offset,
                unsigned length) {
  snprintf(buf, size, "%%%cBPL%u.%u.%u:SINT[%u]", kind, bus, node, byte_offset, length);
}

/* Logs the entry's name and the failure, fills Number and Info, and returns 1 so that callers can
   pass the result straight on. ParID is left as it was. */
static unsigned ce_failed(ErrorRecord* err, const char* name, uint16_t status) {
  ER_write_string(NC_LOG_ERR, status, 1, name);
  ER_write_string(NC_LOG_ERR, status, 1, "plCECreate Error (see info)");
  err->Number = NC_ERR_CE_CREATE;
  err->Info = status;
  return 1;
}

static unsigned create_named(NC_MOD* mod, ErrorRecord* err, const char* name, unsigned task_class, void* buffer,
                             uint32_t* handle) {
  /* An entry that exists is kept, so the whole creation can be run again and adds only what is
     still absent. */
  if (*handle) return 0;
  const NC_PLK_FUNCT* f = (const NC_PLK_FUNCT*)mod->if_functions;
  /* The library writes into a local, so a failed call leaves *handle at 0 and a later run tries
     again. */
  uint32_t h = 0;
  const uint16_t s = f && f->plCECreate ? f->plCECreate(name, buffer, (uint8_t)task_class, &h) : PL_ERR_NOT_AVAILABLE;
  if (s != 0) return ce_failed(err, name, s);
  *handle = h;
  return 0;
}

/* byte_offset is the place in the node's frame and goes into the name; buffer_offset is the place
   below base where the data lie. The two are independent. */
unsigned nc_CECreate(NC_MOD* mod, ErrorRecord* err, unsigned bus, unsigned node, unsigned task_class, char kind,
                     unsigned byte_offset, void* base, unsigned buffer_offset, unsigned length,
                     uint32_t* handle) {
  char name[NC_CE_NAME_MAX];
  nc_ce_name(name, sizeof name, bus, node, kind, byte_offset, length);
  return create_named(mod, err, name, task_class, (uint8_t*)base + buffer_offset, handle);
}

/* One entry for the whole module, not one per channel; its data land in frame_counter. Bus 1, node
   5 gives "%IDPL1.5.NETTIME". */
unsigned nc_CECreate_NETTIME(NC_MOD* mod, ErrorRecord* err, unsigned task_class) {
  char name[NC_CE_NAME_MAX];
  snprintf(name, sizeof name, "%%IDPL%u.%u.NETTIME", (unsigned)mod->bus, (unsigned)mod->node);
  return create_named(mod, err, name, task_class, &mod->frame_counter, &mod->nettime_handle);
}

/* The class used wherever an entry has no class of its own. */
static unsigned manager_class(const MC_NC_LIST* list) { return list->cyc_task_class; }

static unsigned point(NC_MOD* mod, ErrorRecord* err, unsigned ch, unsigned task_class, char kind,
                      const NC_PDO_POINT* p, unsigned buffer_offset, unsigned length, uint32_t* handle) {
  /* A point that is not mapped counts as success. Its handle stays 0, which describe_plcopen reads
     as "part left out". */
  if (length == 0) return 0;
  return nc_CECreate(mod, err, mod->bus, mod->node, task_class, kind, p->offset, &mod->cyc_par[ch], buffer_offset,
                     length, handle);
}

/* An asked length of 0 sets no limit. With 20 bytes mapped, asking 8 gives 8, while asking 0 or 30
   gives 20. */
static unsigned shorter(unsigned mapped, unsigned asked) { return asked && asked < mapped ? asked : mapped; }

/* Makes the two PLCopen entries of a channel. A reserved channel takes one common class for both
   directions; otherwise each direction has its own selector, and 0 falls back to the manager's
   class. */
unsigned nc_CECreate_CycUs(MC_NC_LIST* list, NC_MOD* mod, unsigned ch, ErrorRecord* err) {
  NC_CYC_DATA_REC* cd = &mod->cyc_data[ch];
  NC_PDO_MAP* map = nc_pdo_map(mod, ch);
  NC_CE_HANDLES* h = nc_ce_handles(mod, ch);
  unsigned to_tc, from_tc;
  if (cd->plcopen_reserved) {
    uint8_t k = 0;
    if (get_NcObj_tc_CycDat_PLCopen(list, mod, ch, &k, err)) return 1;
    if (k != 0) {
      NC_CYCDATA_TASK_REC* rec = &list->cycdata_task[k - 1];
      /* Warns only while the class's task record has neither handle nor ident, so not again for a
         task already installed. */
      if (!rec->task.handle && !rec->task.ident) {
        char buf[48];
        snprintf(buf, sizeof buf, "Orv10McCycTC%u: PLCopen_CyclicData activated", (unsigned)k);
        ER_write_string(NC_LOG_WARN, 0, 3, buf);
      }
      /* The task class is installed before entries are created in it. */
      if (nc_install_mc_taskclass(list, k, err)) return 1;
    }
    /* Keeps the 0 of "no own class" rather than the class resolved from it; nc_net_CECreate_NcMod
       resolves it again for the positions. */
    cd->task_class = (int8_t)k;
    to_tc = from_tc = k ? k : manager_class(list);
  } else {
    /* Nothing asked in either direction: success without entries, and complete is not set. */
    if (!cd->to_len && !cd->from_len) return 0;
    to_tc = cd->to_selector ? cd->to_selector : manager_class(list);
    from_tc = cd->from_selector ? cd->from_selector : manager_class(list);
  }
  if (point(mod, err, ch, to_tc, 'Q', &map->to[1], to_buf[1], shorter(map->to[1].length, cd->to_len),
            &h->to_plcopen))
    return 1;
  if (point(mod, err, ch, from_tc, 'I', &map->from[3], from_buf[3], shorter(map->from[3].length, cd->from_len),
            &h->from_plcopen))
    return 1;
  /* Reached only when neither entry failed. */
  cd->complete = 1;
  return 0;
}

/* Records where a channel's PLCopen frames lie and passes the result to its axis elements.
   Pointers and lengths are checked against each other, so a part is present only with both. */
void nc_plcopen_frames_describe(NC_MOD* mod, unsigned ch, int8_t task_class, uint8_t* to, uint16_t to_length,
                                uint8_t* from, uint16_t from_length, uint8_t* monitor, uint16_t monitor_length,
                                uint8_t* send) {
  NC_CYC_DATA_REC* cd = &mod->cyc_data[ch];
  cd->task_class = task_class;
  cd->to_frame = to_length ? to : NULL;
  /* A null pointer with length 8 gives length 0, just as a pointer with length 0 gives a null
     frame. */
  cd->to_length = to ? to_length : 0;
  cd->to_present = cd->to_frame != NULL;
  cd->from_frame = from_length ? from : NULL;
  cd->from_length = from ? from_length : 0;
  cd->from_present = cd->from_frame != NULL;
  cd->monitor_frame = monitor_length ? monitor : NULL;
  cd->monitor_length = monitor ? monitor_length : 0;
  cd->monitor_present = cd->monitor_frame != NULL;
  cd->send_data = send;
  cd->send_present = send != NULL;
  const uint8_t cyclic = cd->to_present || cd->from_present;
  /* Only ever set here, since the flag belongs to the module and another channel may have cyclic
     data. */
  if (cyclic) mod->plcopen_cyclic = 1;
  if (!mod->first_ele) return;
  for (unsigned k = 0; k < 2; ++k) {  /* the channel's axis (element ch) and virtual axis (ch + 3) */
    NC_OBJ_ELE* e = &mod->first_ele[ch + k * NC_AXIS_CHANNELS];
    e->cyclic = cyclic;
    e->monitor = cd->monitor_present;
  }
}

/* A reserved channel's entries as they were made (an entry not made leaves its part out). */
static void describe_plcopen(NC_MOD* mod, unsigned ch) {
  const NC_CYC_DATA_REC* cd = &mod->cyc_data[ch];
  const NC_PDO_MAP* map = nc_pdo_map(mod, ch);
  const NC_CE_HANDLES* h = nc_ce_handles(mod, ch);
  uint8_t* rec = (uint8_t*)&mod->cyc_par[ch];
  /* The handle decides whether the part exists, and the length is worked out as at creation, so
     the description matches the entry. */
  const uint16_t to_len = (uint16_t)(h->to_plcopen ? shorter(map->to[1].length, cd->to_len) : 0u);
  const uint16_t from_len = (uint16_t)(h->from_plcopen ? shorter(map->from[3].length, cd->from_len) : 0u);
  /* The monitor frame is the position point, from[2], in its full mapped length. */
  const uint16_t mon_len = (uint16_t)(h->from_pos ? map->from[2].length : 0u);
  nc_plcopen_frames_describe(mod, ch, cd->task_class, rec + to_buf[1], to_len, rec + from_buf[3], from_len,
                             rec + from_buf[2], mon_len, h->from_d2d ? rec + from_buf[4] : NULL);
}

/* With the network-cycle switch on, an output-cycle task class carries the module's
 * entries; without one the network-cycle task copies the node's frames (its places
 * checked here with plGetNodeInfo) and the standard entries are left out. */
static unsigned entry_class(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err, int* standard) {
  *standard = 1;
  if (!(mod->netcyc_switch & 1u)) return manager_class(list);
  /* A task class given for the network cycle carries the entries itself, so the standard ones are
     still made. */
  if (mod->netcyc_task_class > 0) return (unsigned)mod->netcyc_task_class;
  *standard = 0;
  char node[40];
  nc_net_node_name(list, mod, node, sizeof node);
  UDINT a = 0;
  uint8_t info[40];
  UINT s = PL_ERR_NOT_AVAILABLE;
  /* The function is looked up at run time; if it is not found, s keeps PL_ERR_NOT_AVAILABLE and
     the failure path below reports it. */
  if (sysSymFindByName("plGetNodeInfo", &a, NULL) == 0 && a)
    s = ((UINT(*)(const char*, void*))(uintptr_t)a)(node, info);
  if (s != 0) {
    ER_write_string(NC_LOG_ERR, s, 1, node);
    ER_write_string(NC_LOG_ERR, s, 1, "plGetNodeInfo Error (see info)");
    err->Number = NC_ERR_NODE_INFO;
    err->Info = s;
    /* Class 0 is the sign of failure for the caller. */
    return 0;
  }
  /* the node's places in the images and its channels' points there, for the task's copy */
  NC_NETCYC_MOD* nm = nc_netcyc_mod(mod);
  /* The output place is taken from the first four bytes of the answer, the input place from the
     four at byte 8. */
  memcpy(&nm->out_place, info, 4);
  memcpy(&nm->in_place, info + 8, 4);
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
    const NC_PDO_MAP* map = nc_pdo_map(mod, ch);
    nm->req_ofs[ch] = map->to[0].offset;
    nm->resp_ofs[ch] = map->from[0].offset;
    nm->status_ofs[ch] = map->from[1].offset;
  }
  /* Set last, once the places and all channel offsets are filled in. */
  nm->has_image = 1;
  return manager_class(list);
}

/* Creates the entries of a module in stages: the parameter channel and status first, the PLCopen,
   drive-to-drive and position entries only from network phase 50 on. The first failure ends the
   run with 1; entries made until then keep their handles. */
unsigned nc_net_CECreate_NcMod(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err) {
  int standard = 1;
  const unsigned tc = entry_class(list, mod, err, &standard);
  if (!tc) return 1;
  const unsigned own = manager_class(list);
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
    if (!mod->channel[ch].present) continue;
    NC_PDO_MAP* map = nc_pdo_map(mod, ch);
    NC_CE_HANDLES* h = nc_ce_handles(mod, ch);
    if (standard) {
      if (point(mod, err, ch, tc, 'Q', &map->to[0], to_buf[0], map->to[0].length, &h->to_par)) return 1;
      if (point(mod, err, ch, tc, 'I', &map->from[0], from_buf[0], map->from[0].length, &h->from_par)) return 1;
      if (point(mod, err, ch, tc, 'I', &map->from[1], from_buf[1], map->from[1].length, &h->from_status)) return 1;
    }
    /* Leaves only this channel's later entries out. The NETTIME and safety entries after the loop
       are still attempted. */
    if (nc_net_phase_reached(mod) < 50) continue;
    if (nc_CECreate_CycUs(list, mod, ch, err)) return 1;
    /* One entry covers all three points, starting at the offset of point 4, so they must lie
       directly behind each other in the frame: lengths 8, 4 and 4 give 16 bytes. */
    const unsigned d2d = (unsigned)map->from[4].length + map->from[5].length + map->from[6].length;
    if (point(mod, err, ch, own, 'I', &map->from[4], from_buf[4], d2d, &h->from_d2d)) return 1;
    const NC_CYC_DATA_REC* cd = &mod->cyc_data[ch];
    /* the positions go with the channel's PLCopen data from the drive: the class of the
     * motion library's data on a reserved channel, else the allocation service's */
    const unsigned pos_class = cd->plcopen_reserved ? (unsigned)(uint8_t)cd->task_class : cd->from_selector;
    const unsigned pos_tc = pos_class ? pos_class : own;
    if (point(mod, err, ch, pos_tc, 'I', &map->from[2], from_buf[2], map->from[2].length, &h->from_pos)) return 1;
    /* Must come after the position and drive-to-drive entries, because the description reads their
       handles. */
    if (cd->plcopen_reserved) describe_plcopen(mod, ch);
  }
  if (nc_CECreate_NETTIME(mod, err, own)) return 1;
  return nc_CECreate_WFR(mod, err, own);
}

unsigned nc_CECreate_WFR(NC_MOD* mod, ErrorRecord* err, unsigned task_class) {
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
    if (!mod->channel[ch].present) continue;
    const NC_SAFETY_MAP* map = nc_safety_map(mod, ch);
    /* Two handles per channel: the first for block A, the second for block B. */
    uint32_t* h = (uint32_t*)(void*)((uint8_t*)&mod->cyc_par[ch] + NC_CE_WFR_HANDLE_OFS);
    NC_SAFETY_BLOCK_A* a = nc_safety_a(mod, ch);
    NC_SAFETY_BLOCK_B* b = nc_safety_b(mod, ch);
    /* An entry is made only for a block with a length and with status 0; valid is set once the
       entry exists. */
    if (a->length && !a->status) {
      if (nc_CECreate(mod, err, mod->bus, mod->node, task_class, map->out_kind, map->out_offset, a->data, 0,
                      a->length, &h[0]))
        return 1;
      a->valid = 1;
    }
    if (b->length && !b->status) {
      /* The data go straight into the safety block instead of the parameter-channel record, and
         the kind letter comes from the map. */
      if (nc_CECreate(mod, err, mod->bus, mod->node, task_class, map->in_kind, map->in_offset, b->data, 0,
                      b->length, &h[1]))
        return 1;
      b->valid = 1;
    }
  }
  return 0;
}
