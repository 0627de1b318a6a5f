/* The cyclic data's task class, network-cycle ratio and safety payload (see
 * nc_net_cycdata.h). */
#include "net/nc_net_cycdata.h"
#include "config/nc_config.h"
#include "config/nc_config_summary.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "zr/syslog.h"
#include <stdio.h>

/* Settles the task class of a channel's PLCopen data, the fit of two cycle times and the size of a
   safety payload. Class values come from the two axis elements' text first and from the interface
   record second, and errors leave through this helper, whose result 1 the caller passes on. The
   ratio test is shared: the interface check builds on it and adds the log texts and module
   warnings. */
static unsigned fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->Number = number;
  err->Info = info;
  return 1;
}

/* The element's "PLCopen_CyclicData_TaskClass": -1 when not given, -2 when it is no
 * number. */
static int given_class(const NC_OBJ_ELE* e) {
  const NC_DEPL_REC* d = (const NC_DEPL_REC*)e->depl;
  if (!d || !d->cyc_task_class.len) return -1;
  int v = 0;
  for (uint32_t i = 0; i < d->cyc_task_class.len; ++i) {
    const char c = d->cyc_task_class.ptr[i];
    /* The limit on v is tested before each further digit, so a long string of digits ends as -2
       and cannot overflow the int. */
    if (c < '0' || c > '9' || v > 1000) return -2;
    v = v * 10 + (c - '0');
  }
  return v;
}

unsigned get_NcObj_tc_CycDat_PLCopen(MC_NC_LIST* list, NC_MOD* mod, unsigned ch, uint8_t* task_class,
                                     ErrorRecord* err) {
  *task_class = 0;
  /* The virtual axes' elements begin at index 3, so channel 1 uses elements 1 and 4. */
  const NC_OBJ_ELE* ax = &mod->first_ele[ch % NC_AXIS_CHANNELS];
  const NC_OBJ_ELE* vax = &mod->first_ele[3 + ch % NC_AXIS_CHANNELS];
  const int a = given_class(ax), v = given_class(vax);
  if (a != -1) write_info_net_trace(mod, NC_OBJ_AXIS, (uint16_t)ch, NC_EV_PLCOPEN_TC, (uint16_t)a, 0, 0);
  if (v != -1) write_info_net_trace(mod, NC_OBJ_V_AXIS, (uint16_t)ch, NC_EV_PLCOPEN_TC, (uint16_t)v, 0, 0);
  int k;
  /* Two unreadable values are both -2 and pass as equal; the range check below then rejects them. */
  if (a != -1 && v != -1 && a != v) return fail(err, NC_ERR_TC_PLCOPEN_EQUAL, ch + 1u);
  if (a != -1 || v != -1) {
    /* A given 0 also counts as given: it selects the manager's class and keeps the interface
       record from being consulted. */
    k = a != -1 ? a : v;
    if (k < 0 || k > (int)NC_PLCOPEN_TC_MAX) return fail(err, NC_ERR_TC_PLCOPEN_RANGE, NC_PLCOPEN_TC_MAX);
  } else {
    const NC_CFG_PLK_IF* ifs = (const NC_CFG_PLK_IF*)list->plk_if_records;
    k = ifs && mod->if_index < list->plk_count ? ifs[mod->if_index].cyc_task_class : 0;
  }
  if (k == 0 || k == list->cyc_task_class) return 0;  /* the manager's own class */
  if (mod->node_kind == 2) return fail(err, NC_ERR_TC_SIM_PLCOPEN, 0);
  *task_class = (uint8_t)k;
  return 0;
}

/* 400 and 800 fit in either order, 400 and 1000 do not; a zero cycle never fits, which also keeps
   the modulo from dividing by zero. */
int nc_net_cycles_integral(uint32_t p, uint32_t n) {
  if (!p || !n) return 0;
  return p >= n ? p % n == 0 : n % p == 0;
}

int nc_net_netcyc_ratio(MC_NC_LIST* list, uint8_t if_index, const char* name, uint32_t p, uint32_t n) {
  if (nc_net_cycles_integral(p, n)) return 1;
  char buf[112];
  snprintf(buf, sizeof buf, "%s: No integral ratio between PlkCycle=%lu and NetCycCycle=%lu", name,
           (unsigned long)p, (unsigned long)n);
  ER_write_string(NC_LOG_WARN, n, 2, buf);
  snprintf(buf, sizeof buf, "%s: NetCyc is disabled for this network interface", name);
  ER_write_string(NC_LOG_WARN, n, 2, buf);
  const ErrorRecord w = {0, NC_WARN_NETCYC_RATIO, n};
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (m->kind == NC_MOD_KIND_BASE + 1u && m->if_index == if_index) write_err_rec_all(m, &w, 0, 1);
  return 0;
}

/* The divisions round down and the step at 28 lowers the result: 27 bytes give 8, 28 give 7, 29
   give 8. */
uint32_t nc_safety_payload(uint32_t l) {
  if (l < 11) return 0;
  return l < 28 ? (l - 11) / 2 : (l - 13) / 2;
}

unsigned nc_safety_out_channels(uint32_t frame_len, uint16_t* status) {
  const uint32_t p = nc_safety_payload(frame_len);
  *status = 0;
  /* A 19-byte frame has payload 4 and serves one channel, a 37-byte frame has 12 and serves three;
     28 bytes give 7 and are refused. */
  if (p == 0) return *status = 20923u, 0;
  if (p % 4u) return *status = NC_ERR_SAFETY_PAYLOAD, 0;
  return p / 4u;
}
