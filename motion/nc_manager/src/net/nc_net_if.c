/* The POWERLINK interfaces in the basis initialisation, the drive nodes' properties and
 * the interfaces' broadcast channels (see nc_net_if.h). */
#include "net/nc_net_if.h"
#include "config/nc_config.h"
#include "config/nc_config_summary.h"
#include "net/nc_net.h"
#include "net/nc_net_ce.h"
#include "net/nc_net_open.h"
#include "nc_tasks.h"
#include "net/nc_net_cycdata.h"
#include "net/nc_net_pdo.h"
#include "net/nc_net_netcyc.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "zr/anchor.h"
#include "zr/plk.h"
#include "zr/sm.h"
#include "zr/syslog.h"
#include "zr/task.h"
#include <stdio.h>
#include <string.h>

/* Brings up each POWERLINK interface, derives the time-outs of its drive nodes and manages the
   broadcast area that the manager sends to the drives. nc_net_if_init collects the interface's
   data through the library's plAction, chooses the task for the network cycle, copies the result
   into the modules and waits until the interface is ready. Only then is the broadcast area set up,
   whose record later hands out slots and copy records. nc_net_InitCyclic_NcMod works per module on
   the values stored by the interface step, so it has to run after it. Start-up errors go to the
   list's error record, broadcast errors to the area's two halves. */
#define DIRECTION_OUTPUT 2u
/* The kind of a half goes with its entry size: 8 bytes for plain entries, 12 for both extended
   kinds. */
#define KIND_PLAIN       64u
#define KIND_EXT         65u
#define KIND_EXT_TIMED   66u

/* Groups 0 and 2 are both sized by the POWERLINK interface count, group 1 by the HXR count. A
   group without an array or an index beyond its count gives NULL, which callers have to test. */
NC_NWC_REC* nc_nwc_rec(MC_NC_LIST* l, unsigned group, unsigned index) {
  const unsigned counts[3] = {l->plk_count, l->hxr_count, l->plk_count};
  if (group > 2 || index >= counts[group] || !l->nwc_groups[group]) return NULL;
  return (NC_NWC_REC*)l->nwc_groups[group] + index;
}

/* Returns 1 so that a caller can record the error and leave in one statement; a later failure
   overwrites the earlier record. */
static unsigned bi_fail(MC_NC_LIST* l, uint16_t number, uint32_t info) {
  ErrorRecord* e = &nc_net_list(l)->bi_err;
  e->ParID = 0;
  e->Number = number;
  e->Info = info;
  return 1;
}

static void log_err(const char* text, uint32_t info) { ER_write_string(NC_LOG_ERR, info, 1, text); }

/* The library lacks a function: the three texts, the last with `info`. */
static void log_library(uint32_t info) {
  ER_write_string(NC_LOG_WARN, 0, 2, "Upgrade library if required");
  ER_write_string(NC_LOG_WARN, 0, 2, "'Multiplexed' not implemented");
  ER_write_string(NC_LOG_WARN, info, 2, "Powerlink Library Info:");
}

static uint32_t tick_now(void) {
  uint32_t t = 0;
  const uint8_t* a = (const uint8_t*)GetRpsAnchorAddress(0);
  if (a) memcpy(&t, a + ZR_ANCHOR_OFS_TICK, 4);
  return t;
}

static int of_interface(const NC_MOD* m, unsigned if_index) {
  return m->kind == NC_MOD_KIND_PLK && m->if_index == if_index;
}
static NC_MOD* first_of_interface(MC_NC_LIST* l, unsigned if_index) {
  for (NC_MOD* m = l->first_module; m; m = m->next)
    if (of_interface(m, if_index)) return m;
  return NULL;
}
/* The library's function table as the interface's modules were given it at start-up. */
static const NC_PLK_FUNCT* if_functions(MC_NC_LIST* l, unsigned if_index) {
  const NC_MOD* m = first_of_interface(l, if_index);
  return m && m->if_functions ? (const NC_PLK_FUNCT*)m->if_functions : nc_net_plk_funct();
}
/* Copied bytewise because the answer buffers are byte arrays with no alignment guarantee. */
static unsigned u32_of(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

/* ---- interface initialisation ---- */

/* Step 2: every node of the interface simulated. */
static int all_simulated(MC_NC_LIST* l, unsigned if_index) {
  unsigned n = 0;
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    if (!of_interface(m, if_index)) continue;
    if (m->node_kind != 2) return 0;
    ++n;
  }
  return n > 0;
}

/* No library call is made for a simulated interface: its settings are traced and the task class is
   held to the same limit as on a real one. */
static unsigned simulated_interface(MC_NC_LIST* l, unsigned if_index, const NC_CFG_PLK_IF* cif) {
  NC_MOD* f = first_of_interface(l, if_index);
  if (f) {
    write_info_net_trace(f, 0, 0, NC_EV_PLCOPEN_TC, cif->cyc_task_class, 0, 0);
    write_info_net_trace(f, 0, 0, NC_EV_IF_EXT_COUPLING, cif->ext_coupling, 0, 0);
  }
  if (cif->cyc_task_class > NC_PLCOPEN_TC_MAX) return bi_fail(l, NC_ERR_IF_CYCDATA_CLASS, NC_PLCOPEN_TC_MAX);
  return 0;
}

/* plAction with {name address, u32 answer}. */
static uint16_t action_named(const NC_PLK_FUNCT* f, uint32_t code, const char* name, uint32_t* answer) {
  /* The name's address travels as a 32-bit value, and the library puts its answer into the second
     word. That word starts at 0, so the answer is 0 if the call leaves it alone. */
  uint32_t q[2] = {(uint32_t)(uintptr_t)name, 0};
  const uint16_t s = f->plAction(0, code, q, sizeof q);
  *answer = q[1];
  return s;
}

/* Logs which name was concerned and which call failed, both with the status, then makes that
   status the information of the start-up error. */
static unsigned action_failed(MC_NC_LIST* l, const char* name, const char* text, uint16_t number, uint16_t s) {
  log_err(name, s);
  log_err(text, s);
  return bi_fail(l, number, s);
}

/* Step 9: the interface's state, 5 ready; 2 restarts the time-out, 0, 15 and 0xFFFF fail. */
static unsigned wait_ready(MC_NC_LIST* l, const NC_PLK_FUNCT* f, uint32_t ident, const char* device) {
  uint32_t since = tick_now();
  for (;;) {
    const uint16_t st = f->plState(ident);
    if (st == 5u) return 0;
    if (st == 0u) return action_failed(l, device, "PlkIf not existing", NC_ERR_IF_MISSING, 0);
    if (st == 15u) return action_failed(l, device, "Fatal PlkIf Error", NC_ERR_IF_FATAL, 0);
    /* This case reports the identifier that was refused, not a status, so it does not go through
       action_failed. */
    if (st == 0xFFFFu) {
      log_err(device, ident);
      log_err("PlkIf Wrong Ident (see info)", ident);
      return bi_fail(l, NC_ERR_IF_WRONG_IDENT, ident);
    }
    /* While state 2 lasts the waiting has no limit; the time-out runs only from the last time that
       state was seen. */
    if (st == 2u) {
      nc_wait_ticks(100);
      since = tick_now();
      continue;
    }
    /* Any other state is polled every 100 ticks. The unsigned difference stays right when the tick
       counter wraps. */
    if ((uint32_t)(tick_now() - since) > NC_IF_READY_TICKS)
      return action_failed(l, device, "PlkIf Timeout", NC_ERR_IF_TIMEOUT, 0);
    nc_wait_ticks(100);
  }
}

/* Step 12: the interface's values in the first drive module's trace. */
static unsigned trace_interface(MC_NC_LIST* l, unsigned if_index, const PLK_IF_INFO* info, const NC_PLK_FUNCT* f,
                                uint32_t ident, const NC_CFG_PLK_IF* cif) {
  NC_MOD* m = first_of_interface(l, if_index);
  if (m) {
    write_info_net_trace_pardat4B(m, NC_TRC_KIND_IF, 0, 0, NC_EV_IF_PROTOCOL, &info->protocol);
    uint32_t v6 = 0;
    /* This value is optional: a failed call or a 0 just leaves it out of the trace. */
    if (f->plAction(ident, PL_ACT_INFO6, &v6, 4) == 0 && v6)
      write_info_net_trace_pardat4B(m, NC_TRC_KIND_IF, 0, 0, NC_EV_IF_INFO6, &v6);
    write_info_net_trace_pardat4B(m, NC_TRC_KIND_IF, 0, 0, NC_EV_IF_CYCLE, &info->cycle_us);
    write_info_net_trace_pardat4B(m, NC_TRC_KIND_IF, 0, 0, NC_EV_IF_MUXPRESCALE, &info->mux_prescale);
    write_info_net_trace(m, 0, 0, NC_EV_PLCOPEN_TC, cif->cyc_task_class, 0, 0);
    write_info_net_trace(m, 0, 0, NC_EV_IF_EXT_COUPLING, cif->ext_coupling, 0, 0);
  }
  /* Checked after the trace, so the rejected class can still be read there, and outside the module
     test, so it also holds for an interface without modules. */
  if (cif->cyc_task_class > NC_PLCOPEN_TC_MAX) return bi_fail(l, NC_ERR_IF_CYCDATA_CLASS, NC_PLCOPEN_TC_MAX);
  return 0;
}

unsigned nc_net_if_init(MC_NC_LIST* l, unsigned if_index) {
  /* An index without a configured interface is no error, there is simply nothing to initialise. */
  if (if_index >= l->plk_count || !l->plk_if_records) return 0;
  const NC_CFG_PLK_IF* cif = &((const NC_CFG_PLK_IF*)l->plk_if_records)[if_index];
  NC_NWC_REC* rec = nc_nwc_rec(l, 0, if_index);
  char name[34];
  snprintf(name, sizeof name, "%.32s", cif->name);
  /* 1. */
  if (rec) {
    /* The pre-increment makes the first interface number 1 if the list's counter starts at 0, and
       gives later ones rising numbers in the order of their initialisation. */
    rec->sequence = ++nc_net_list(l)->if_sequence;
    rec->if_index = (uint8_t)if_index;
    rec->if_kind = 0;
  }
  /* 2., 3. */
  if (all_simulated(l, if_index)) return simulated_interface(l, if_index, cif);
  /* Interfaces with this name prefix are not driven through the POWERLINK library, so the steps
     below are left out with success. */
  if (strncmp(name, "HXR.", 4) == 0) return 0;
  const NC_PLK_FUNCT* f = if_functions(l, if_index);
  if (!f->plAction || !f->plState) return bi_fail(l, NC_ERR_DEV_TO_BUS, PL_ERR_NOT_AVAILABLE);
  /* 4., 5. */
  uint32_t bus = 0, ident = 0;
  /* The configured name is first turned into a bus number, the device name is built from its low
     byte, and that name yields the identifier used by all later calls. */
  uint16_t s = action_named(f, PL_ACT_DEV_TO_BUS_NR, name, &bus);
  if (s) return action_failed(l, name, "plAction(DEV_TO_BUS_NR) (see info)", NC_ERR_DEV_TO_BUS, s);
  char device[16];
  snprintf(device, sizeof device, "PL%u", (unsigned)(bus & 0xFFu));
  s = action_named(f, PL_ACT_GET_IDENT, device, &ident);
  if (s) return action_failed(l, device, "plAction(GET_IDENT) (see info)", NC_ERR_GET_IDENT, s);
  /* 6. */
  uint8_t p[24];
  memset(p, 0, sizeof p);
  s = f->plAction(ident, PL_ACT_GET_IF_PARAMETERS, p, sizeof p);
  if (s) return action_failed(l, device, "plAction(GET_IF_PARAMETERS) (see info)", NC_ERR_IF_PARAMETERS, s);
  uint32_t mux = 1, protocol = 1;
  uint8_t mux_unavailable = 0;
  s = f->plAction(ident, PL_ACT_GET_IF_MUXPRESCALE, &mux, 4);
  /* A library without this function is tolerated: the prescale becomes 1 and the flag keeps
     nc_net_properties_NcMod from asking for the station flags. Any other status ends the start-up. */
  if (s == PL_ERR_NOT_AVAILABLE) {
    mux_unavailable = 1;
    mux = 1;
    log_library(bus);
  } else if (s) {
    return action_failed(l, device, "plAction(GET_IF_MUXPRESCALE) (see info)", NC_ERR_IF_MUXPRESCALE, s);
  }
  s = f->plAction(ident, PL_ACT_GET_PROTOCOL_VERSION, &protocol, 4);
  /* An unsupported query means version 1 and gives no log entry. */
  if (s == PL_ERR_NOT_AVAILABLE) protocol = 1;
  else if (s) return action_failed(l, device, "plAction(GET_PROTOCOL_VERSION) (see info)", NC_ERR_PROTOCOL_VERSION, s);
  /* 7. */
  PLK_IF_INFO info;
  memset(&info, 0, sizeof info);
  info.valid = 1;
  info.bus = (uint8_t)bus;
  info.if_index = (uint8_t)if_index;
  info.cycle_us = u32_of(p + 4);
  info.if_par2 = u32_of(p + 8);
  info.out_class = p[19];
  /* A reported prescale of 0 is raised to 1, since it is used as a factor of the node's cycle
     time. */
  info.mux_prescale = mux ? mux : 1u;
  info.protocol = protocol;
  /* This fills info.netcyc_us and must come before the copies into the record and the modules,
     which would otherwise keep 0 and lose the network cycle. */
  if (nc_net_if_init_nc_net_cyc(l, &info, name)) return 1;
  if (rec) rec->info = info;
  /* 8. */
  const uint32_t t = info.cycle_us;
  /* The time-out grows with the cycle time, with the inner factor capped at 256: 400 us gives 2 x
     400 x 20 / 10000 + 20 = 21, 2000 us gives 60, 10000 us gives 532. */
  const uint32_t acyc = 2u * t * (t / 20u < 256u ? t / 20u : 256u) / 10000u + 20u;
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    /* On an interface with mixed nodes the simulated ones keep their own values. */
    if (!of_interface(m, if_index) || m->node_kind == 2) continue;
    NC_NET_MOD* nm = nc_net_mod(m);
    m->bus = (uint8_t)bus;
    m->plk_protocol = (uint8_t)(protocol > 255u ? 255u : protocol);
    nm->info = info;
    nm->mux_unavailable = mux_unavailable;
    nm->nwc = rec;
    /* Kept apart from the working time-out in the next line, because the node properties add a
       share for the node's cycle to this base. */
    nm->acyc_timeout = acyc;
    nc_acyc(m)->timeout = acyc;
  }
  /* 9. */
  if (wait_ready(l, f, ident, device)) return 1;
  /* 10. */
  if (cif->node_count == 0 || cif->nodes[0] == 0) {
    ER_write_string(NC_LOG_WARN, if_index, 2, "POWERLINK interface in Orv10cfg");
    ER_write_string(NC_LOG_WARN, if_index, 2, name);
    ER_write_string(NC_LOG_WARN, if_index, 2, "No drive node defined");
    const ErrorRecord w = {0, NC_WARN_NO_NODE, if_index};
    write_global_ncman_err_net_trace(l, &w);
    return bi_fail(l, NC_WARN_NO_NODE, if_index);
  }
  /* 11. */
  if (rec) {
    /* The cycle, the extended flag and the bus must be in the record before the call below: the
       flag decides the entry size and the cycle is compared with the task classes. */
    rec->cycle_us = info.cycle_us;
    rec->ext = cif->ext_coupling ? 1u : 0u;
    rec->bus = (uint8_t)bus;
    nc_plk_if_init_MN_PRes(l, if_index, ident);
  }
  /* 12. */
  return trace_interface(l, if_index, &info, f, ident, cif);
}

/* ---- the network cycle ---- */

unsigned nc_net_if_init_nc_net_cyc(MC_NC_LIST* l, PLK_IF_INFO* info, const char* if_name) {
  /* Stays 0 on every early way out, and 0 means for the later steps that the interface has no
     network cycle. */
  info->netcyc_us = 0;
  if (!(l->netcyc_opts[0] & 1u)) return 0;
  char buf[128];
  const unsigned own = l->cyc_task_class;
  const unsigned c = info->out_class;
  uint32_t netcyc = 0;
  int8_t task_class;
  uint8_t install = 0;
  const char* task;
  char task_name[20];
  if (c) {
    /* The output class may not have a higher number than the manager's own class. */
    if (c > own) {
      snprintf(buf, sizeof buf, "%s: Output cycle task class (Cyclic #%d) > NC manager task class (Cyclic #%u)",
               if_name, (int)c, own);
      log_err(buf, own);
      return bi_fail(l, NC_ERR_NETCYC_CLASS, own);
    }
    UDINT cycle = 0;
    const UINT s = GetTaskclassCycleTime((USINT)c, &cycle);
    if (s) {
      snprintf(buf, sizeof buf, "%s: GetTaskclassCycleTime() for output cycle task class (Cyclic #%d): Error=%d",
               if_name, (int)c, (int)s);
      log_err(buf, s);
      return bi_fail(l, NC_ERR_TC_CYCLE, s);
    }
    netcyc = cycle;
    task_class = (int8_t)c;
    /* In the manager's own class its cyclic task does the work and nothing is installed. A lower
       class needs a task of its own, noted as bit c: class 2 sets 0x04. */
    if (c == own) {
      task = l->cyclic_task.name;
    } else {
      snprintf(task_name, sizeof task_name, "Orv10McCycTC%u", c % 10u);
      task = task_name;
      install = (uint8_t)(1u << c);
    }
    snprintf(buf, sizeof buf, "%s: NetCyc handled by '%s' (output cycle task class: 'Cyclic #%d')", if_name, task,
             (int)c);
  } else if (l->cycle_us == info->cycle_us) {
    /* the manager's cycle is the POWERLINK cycle: its own task streams the lists */
    netcyc = l->cycle_us;
    task_class = (int8_t)own;
    task = l->cyclic_task.name;
    snprintf(buf, sizeof buf, "%s: NetCyc handled by '%s'", if_name, task);
  } else {
    /* Neither an output class nor an equal cycle: a separate task takes over, on the tick if one
       is known, else on the POWERLINK cycle. Bit 0 requests it, which no class uses because c is
       at least 1 above. */
    netcyc = l->sios_tick_us ? l->sios_tick_us : info->cycle_us;
    task_class = 0;
    task = NC_NETCYC_TASK;
    install = 1u;
    snprintf(buf, sizeof buf, "%s: NetCyc handled by '%s'", if_name, task);
  }
  ER_write_string(NC_LOG_WARN, 0, 3, buf);
  /* Cycles that do not fit switch the feature off but are no start-up error: the function returns
     0 before any module or the install mask is changed. */
  if (!nc_net_netcyc_ratio(l, info->if_index, if_name, info->cycle_us, netcyc)) return 0;
  info->netcyc_us = netcyc;
  /* Collected with OR because several interfaces may need different tasks. */
  nc_net_list(l)->task_install |= install;
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    if (!of_interface(m, info->if_index) || m->node_kind == 2) continue;
    /* From here on this switch bit tells whether a module takes part; module_ratio_warning may
       clear it again for a single node. */
    m->netcyc_switch |= NC_NETCYC_LIST_ON;
    m->netcyc_task_class = task_class;
    nc_netcyc_mod(m)->tick_us = netcyc;
  }
  return 0;
}

/* ---- node properties ---- */

static void module_ratio_warning(NC_MOD* mod, uint32_t c, uint32_t t, uint32_t mux, uint32_t n) {
  char node[40], buf[128];
  nc_net_node_name(mod->list, mod, node, sizeof node);
  const char* dot = strrchr(node, '.');
  /* The text before the last dot is taken as the interface part and printed through the precision;
     a name without a dot is used whole. */
  const int iflen = dot ? (int)(dot - node) : (int)strlen(node);
  snprintf(buf, sizeof buf, "%.*s.ST%u: No integral ratio between PlkMuxCycle=%lu (%lu*%lu) and NetCycCycle=%lu",
           iflen, node, (unsigned)mod->node, (unsigned long)c, (unsigned long)t, (unsigned long)mux,
           (unsigned long)n);
  ER_write_string(NC_LOG_WARN, n, 2, buf);
  snprintf(buf, sizeof buf, "%.*s.ST%u: NetCyc is disabled for this module", iflen, node, (unsigned)mod->node);
  ER_write_string(NC_LOG_WARN, n, 2, buf);
  const ErrorRecord w = {0, NC_WARN_NETCYC_MUX, n};
  write_err_rec_all(mod, &w, 0, 1);
  /* Only this module loses the network cycle, the others on the interface keep it. */
  mod->netcyc_switch &= (uint8_t)~NC_NETCYC_LIST_ON;
}

unsigned nc_net_properties_NcMod(NC_MOD* mod, ErrorRecord* err) {
  MC_NC_LIST* l = mod->list;
  NC_NET_MOD* nm = nc_net_mod(mod);
  if (nc_net_phase_reached(mod) > 50) *nc_mod_initialised(mod) = 1;
  uint32_t flags = 0;
  const NC_PLK_FUNCT* f = (const NC_PLK_FUNCT*)mod->if_functions;
  /* When the prescale query was unavailable the flags stay 0 and the node is treated as not
     multiplexed. */
  if (!nm->mux_unavailable && f && f->plAction) {
    const uint16_t s = f->plAction(mod->plk_ident, PL_ACT_GET_STATIONFLAG, &flags, 4);
    if (s == PL_ERR_NOT_AVAILABLE) {
      flags = 0;
      log_library(mod->node);
    } else if (s) {
      log_err("NodeNr (see info)", mod->node);
      log_err("plAction(GET_STATIONFLAG) (see info)", s);
      err->Number = NC_ERR_STATIONFLAG;
      err->Info = s;
      return 1;
    }
  }
  nm->multiplexed = (flags & 0x20u) ? 1u : 0u;
  /* The fallbacks end at 1, so the divisions by m below cannot divide by zero. */
  const uint32_t m = mod->cycle_us ? mod->cycle_us : (l && l->cycle_us ? l->cycle_us : 1u);
  const uint32_t t = nm->info.cycle_us ? nm->info.cycle_us : m;
  const uint32_t mux = nm->info.mux_prescale ? nm->info.mux_prescale : 1u;
  /* A multiplexed node is served once in mux cycles, so its effective cycle is longer: 400 us with
     prescale 8 gives 3200 us. */
  const uint32_t c = nm->multiplexed ? t * mux : t;
  mod->node_cycle_us = t;  /* the motion library's view: cycle time x multiplier = C */
  mod->node_cycle_mult = nm->multiplexed ? mux : 1u;
  /* Counted in manager cycles, rounded down, plus one: with c = 3200 and m = 800 nine may be
     missed, with c = 400 two. */
  mod->allowed_missed = (uint16_t)(2u * c / m + 1u);
  /* Also in manager cycles: the multiplexed node above gets 5 x 3200 / 800 + 6 = 26, a plain node
     with c = 400 gets 10 x 400 / 800 + 6 = 11. */
  const uint32_t cyc_timeout = (nm->multiplexed ? 5u : 10u) * c / m + 6u;
  *nc_mod_cyc_timeout(mod) = (uint16_t)cyc_timeout;
  /* Built from the stored base, so repeating the initialisation does not add the node's share
     again when that base is set. */
  nc_acyc(mod)->timeout = (nm->acyc_timeout ? nm->acyc_timeout : nc_acyc(mod)->timeout) + c / 10000u;
  const uint32_t n = nm->info.netcyc_us;
  /* The interface check compared only the plain POWERLINK cycle; a multiplexed node has to fit
     with its longer cycle too. The warning clears the switch, so the block below is then skipped. */
  if (nm->multiplexed && (mod->netcyc_switch & NC_NETCYC_LIST_ON) && !nc_net_cycles_integral(c, n))
    module_ratio_warning(mod, c, t, mux, n);
  if ((mod->netcyc_switch & NC_NETCYC_LIST_ON) && n) {
    NC_NETCYC_MOD* nc = nc_netcyc_mod(mod);
    const uint32_t k = l && l->netcyc_opts[2] ? l->netcyc_opts[2] : 1u;
    /* Converts the time-out from manager cycles to network cycles: 26 at m = 800 and n = 400
       becomes 52. */
    nc->resp_timeout = (uint16_t)(cyc_timeout * (m / n));
    /* The number of network cycles between two turns, at least 1: c = 3200, n = 400 and k = 1 give
       8, k = 2 gives 16. */
    nc->interval = (uint16_t)(n >= k * c ? 1u : k * (c <= n ? 1u : c / n));
  }
  return 0;
}

unsigned nc_net_InitCyclic_NcMod(NC_MOD* mod, ErrorRecord* err) {
  /* The entries come first; if one cannot be made, the node's properties are left as they were. */
  if (nc_net_CECreate_NcMod(mod->list, mod, err)) return 1;
  return nc_net_properties_NcMod(mod, err);
}

/* ---- the broadcast channel ---- */

static void channel_error(NC_NWC_REC* rec, uint16_t number, uint32_t info) {
  const ErrorRecord e = {0, number, info};
  for (unsigned h = 0; h < 2; ++h) {
    nc_nwc_half(rec, h)->brc_err = e;
    nc_nwc_half(rec, h)->nwc_err = e;
  }
}

/* The data point "ORV10_MC_BROADCAST" of the interface and the area's buffers. */
static unsigned nc_plk_if_MN_PRes_Channel_Init(MC_NC_LIST* l, NC_NWC_REC* rec, const NC_PLK_FUNCT* f,
                                               const char* if_name) {
  uint8_t q[36];
  memset(q, 0, sizeof q);
  const uint32_t n = (uint32_t)(uintptr_t)if_name, p = (uint32_t)(uintptr_t)NC_BCAST_NAME;
  /* The query starts with two 32-bit addresses, interface name and data point name; the answer is
     read from byte 8 on as direction, bit offset and bit length. */
  memcpy(q, &n, 4);
  memcpy(q + 4, &p, 4);
  if (f->plAction(0, PL_ACT_DATAPOINT_INFO, q, sizeof q) != 0) {
    channel_error(rec, NC_ERR_BCAST_NONE, 0);
    return 1;
  }
  /* The manager writes this area, so a data point of another direction is refused and its
     direction reported. */
  if (u32_of(q + 8) != DIRECTION_OUTPUT) {
    channel_error(rec, NC_ERR_BCAST_DIRECTION, u32_of(q + 8));
    return 1;
  }
  const uint32_t length = u32_of(q + 16) / 8u;
  rec->bc_offset = (uint16_t)(u32_of(q + 12) / 8u);
  rec->bc_length = (uint16_t)length;
  /* 1920 bits are 240 bytes, which hold 30 plain entries or 20 extended ones; a remainder stays
     unused. */
  rec->entries = (uint16_t)(length / (rec->ext ? 12u : 8u));
  rec->used = 0;
  rec->copies = 0;
  rec->bc_buffer = length ? (uint8_t*)SM_malloc(1, length) : NULL;
  rec->copy_recs = rec->entries ? (NC_NWC_COPY*)SM_malloc(1, rec->entries * (uint32_t)sizeof(NC_NWC_COPY)) : NULL;
  /* Either both buffers exist or neither: the one that was obtained is freed, and entries becomes
     0 so that no slot can be taken from the area. */
  if ((length && !rec->bc_buffer) || (rec->entries && !rec->copy_recs)) {
    if (rec->bc_buffer) SM_free(rec->bc_buffer);
    if (rec->copy_recs) SM_free(rec->copy_recs);
    rec->bc_buffer = NULL;
    rec->copy_recs = NULL;
    rec->entries = 0;
    channel_error(rec, NC_ERR_BCAST_MEMORY, length);
    return 1;
  }
  memset(rec->bc_buffer, 0, length);
  if (rec->copy_recs) memset(rec->copy_recs, 0, rec->entries * sizeof(NC_NWC_COPY));
  (void)l;
  return 0;
}

static void tc_info_log(const uint8_t q[40]) {
  static const char* const items[9] = {"TC_INFO: sys_cycle", "TC_INFO: pl_cycle", "TC_INFO: tc_cycle",
                                       "TC_INFO: tc_outdelay", "TC_INFO: tc_tolerance", "TC_INFO: minSkew",
                                       "TC_INFO: maxSkew", "TC_INFO: minOutTime", "TC_INFO: maxOutTime"};
  ER_write_string(NC_LOG_WARN, q[0], 3, "TC_INFO: taskclass");
  ER_write_string(NC_LOG_WARN, q[1], 3, "TC_INFO: synchron");
  ER_write_string(NC_LOG_WARN, q[2], 3, "TC_INFO: outTrigger");
  /* The nine words lie from byte 4 to byte 39 in the order of the texts, so the two must be
     changed together. */
  for (unsigned i = 0; i < 9; ++i) ER_write_string(NC_LOG_WARN, u32_of(q + 4 + 4 * i), 3, items[i]);
}

/* The two uses of a half can fail with different numbers while sharing the information value. */
static void half_error(NC_NWC_HALF* h, uint16_t brc, uint16_t nwc, uint32_t info) {
  h->brc_err = (ErrorRecord){0, brc, info};
  h->nwc_err = (ErrorRecord){0, nwc, info};
}

/* One task class's half: its time information (extended data) and its entry kind. */
static void nc_plk_if_init_MN_PRes_taskclass(MC_NC_LIST* l, NC_NWC_REC* rec, NC_NWC_HALF* h, uint8_t cls,
                                             uint32_t cycle, uint32_t* time_source, const NC_PLK_FUNCT* f,
                                             uint32_t ident, const char* if_name) {
  /* These three are set before the checks, so a half that is refused still shows its class and
     cycle; its kind and entry size then stay 0. */
  h->task_class = cls;
  h->cycle_us = cycle;
  h->time_source = time_source;
  const int timed = (l->nwc_ctrl[NC_NWC_CTRL_STAMP] & 1u) != 0;
  if (rec->ext && !timed) {
    uint8_t q[40];
    memset(q, 0, sizeof q);
    q[0] = cls;
    h->tc_status = f->plAction(ident, PL_ACT_GET_TC_INFO, q, sizeof q);
    if (h->tc_status) {
      log_err(if_name, h->tc_status);
      log_err("plAction(GET_TC_INFO) (see info)", h->tc_status);
      half_error(h, NC_ERR_TC_INFO, NC_ERR_TC_INFO, h->tc_status);
      return;
    }
    tc_info_log(q);
    const uint32_t pl = u32_of(q + 8), tc = u32_of(q + 12), tol = u32_of(q + 20);
    h->min_out_us = u32_of(q + 32);
    h->max_out_us = u32_of(q + 36);
    /* A class with a tolerance is refused for extended data, with the class as information. */
    if (tol) {
      half_error(h, NC_ERR_EXT_TOLERANCE, NC_ERR_EXT_TOLERANCE, cls);
      return;
    }
    /* If the maximum lies below the minimum this difference wraps, which the first half of the
       next test catches. Otherwise the spread must stay below the longer of the two cycles: with
       400 and 800 us, 799 passes and 800 does not. */
    const uint32_t diff = h->max_out_us - h->min_out_us;
    if (h->max_out_us < h->min_out_us || diff >= (pl > tc ? pl : tc)) {
      half_error(h, NC_ERR_EXT_OUTTIME, NC_ERR_EXT_OUTTIME, diff);
      return;
    }
  } else if (rec->ext && !(cls == 1u && nc_net_list(l)->tc1_out_sync)) {
    half_error(h, NC_ERR_EXT_TC1_ONLY, NC_ERR_EXT_TC1_ONLY, cls);
    return;
  }
  /* the copy records' kind: the cycles must match (extended data: divide each other) */
  const int fits = rec->ext ? nc_net_cycles_integral(rec->cycle_us, cycle) : rec->cycle_us == cycle;
  if (!fits) {
    half_error(h, NC_ERR_BCAST_CYCLES, NC_ERR_NWC_CYCLES, rec->ext);
    return;
  }
  if (!rec->ext) {
    h->kind = KIND_PLAIN;
    h->entry_size = 8;
  } else if (h->min_out_us == h->max_out_us) {
    h->kind = KIND_EXT;
    h->entry_size = 12;
  } else {
    /* the outputs of the class leave at varying times: the copy carries the time, and
     * the class is marked for the copy function (bit class - 1) */
    h->kind = KIND_EXT_TIMED;
    h->entry_size = 12;
    if (cls >= 1u && cls <= 8u) l->nwc_ctrl[NC_NWC_CTRL_CLASSES] |= (uint8_t)(1u << (cls - 1u));
  }
}

/* Sets up the first half for the manager's class and the second for the second HXR entry's class,
   if that entry has interfaces. It returns nothing: failures are found in the halves' error
   records, and the interface's start-up goes on. */
void nc_plk_if_init_MN_PRes(MC_NC_LIST* l, unsigned if_index, uint32_t ident) {
  NC_NWC_REC* rec = nc_nwc_rec(l, 0, if_index);
  if (!rec || !l->plk_if_records) return;
  const NC_CFG_PLK_IF* cif = &((const NC_CFG_PLK_IF*)l->plk_if_records)[if_index];
  char name[34];
  snprintf(name, sizeof name, "%.32s", cif->name);
  const NC_PLK_FUNCT* f = if_functions(l, if_index);
  rec->nc_class = l->cyc_task_class;
  rec->nc_cycle_us = l->cycle_us;
  const int hxr2 = l->hxr[1].if_count != 0;
  rec->hxr2_class = hxr2 ? l->hxr[1].task_class : 0u;
  rec->configured = 0;
  /* Cleared before the channel is set up, because that step enters its errors in the halves. */
  memset(&rec->half0, 0, sizeof rec->half0);
  memset(&rec->half1, 0, sizeof rec->half1);
  if (!f->plAction || nc_plk_if_MN_PRes_Channel_Init(l, rec, f, name)) return;
  nc_plk_if_init_MN_PRes_taskclass(l, rec, &rec->half0, l->cyc_task_class, l->cycle_us, &l->cycle_stamp_us, f, ident,
                                   name);
  if (hxr2) {
    UDINT cycle = 0;
    /* If the system does not give the class's cycle time, the configured one is used. */
    if (GetTaskclassCycleTime(l->hxr[1].task_class, &cycle) != 0) cycle = l->hxr[1].cycle_us;
    nc_plk_if_init_MN_PRes_taskclass(l, rec, &rec->half1, l->hxr[1].task_class, cycle, l->hxr[1].systime_us, f,
                                     ident, name);
  }
  /* Tells that the area and its buffers exist; a half can still carry an error of its own, so both
     have to be looked at. */
  rec->configured = 1;
}

/* The counterpart for an interface whose broadcast memory the caller provides: the buffer is taken
   from the entry and only the copy records are allocated. Both halves get the same class, cycle
   and time stamp, and a missing coupling record means there is nothing to do. */
void nc_virt_if_init_MN_PRes(MC_NC_LIST* l, uint8_t task_class, uint32_t cycle_us, uint32_t* time_stamp,
                             HxrIfCfg* entry, void* coupling) {
  NC_NWC_REC* c = (NC_NWC_REC*)coupling;
  if (!c) return;
  const unsigned size = c->ext ? 12u : 8u;
  c->bc_buffer = (uint8_t*)entry->bcast;
  c->bc_offset = 0;
  c->bc_length = (uint16_t)entry->bcast_size;
  c->entries = (uint16_t)(entry->bcast_size / size);
  c->used = 0;
  c->copies = 0;
  c->nc_class = task_class;
  c->nc_cycle_us = cycle_us;
  c->copy_recs = c->entries ? (NC_NWC_COPY*)SM_malloc(1, c->entries * (uint32_t)sizeof(NC_NWC_COPY)) : NULL;
  for (unsigned h = 0; h < 2; ++h) {
    NC_NWC_HALF* half = nc_nwc_half(c, h);
    memset(half, 0, sizeof *half);
    /* Without memory for the copy records both halves carry the error, and the function leaves
       below with no entries and without setting the configured flag. */
    if (c->entries && !c->copy_recs) {
      half->brc_err = half->nwc_err = (ErrorRecord){0, NC_ERR_BCAST_MEMORY, c->entries * (uint32_t)sizeof(NC_NWC_COPY)};
      continue;
    }
    half->task_class = task_class;
    /* The same two values as KIND_EXT and KIND_PLAIN; the timed kind is not used here. */
    half->kind = c->ext ? 65u : 64u;
    half->entry_size = (uint16_t)size;
    half->cycle_us = cycle_us;
    half->time_source = time_stamp;
  }
  if (c->entries && !c->copy_recs) {
    c->entries = 0;
    return;
  }
  memset(c->copy_recs, 0, c->entries * sizeof(NC_NWC_COPY));
  c->configured = 1;
  (void)l;
}

/* ---- entries and copy records of the broadcast area ---- */

NC_NWC_REC* nc_nwc_of_module(NC_MOD* mod) {
  MC_NC_LIST* l = mod->list;
  if (!l) return NULL;
  switch (mod->node_kind) {
    /* The record linked at the interface start-up is preferred; without it, it is looked up by
       index. The result can be NULL for each kind of node. */
    case 0: return nc_net_mod(mod)->nwc ? nc_net_mod(mod)->nwc : nc_nwc_rec(l, 0, mod->if_index);
    case 1: return nc_nwc_rec(l, 1, mod->if_index);
    default: return nc_nwc_rec(l, 2, mod->if_index);
  }
}

/* Slots are handed out in rising order from 0; on a full area the caller's variable is left
   unchanged. */
unsigned nc_nwc_take_slot(NC_NWC_REC* rec, unsigned* slot) {
  if (rec->used >= rec->entries) return NC_ERR_NWC_NO_ROOM;
  *slot = rec->used++;
  return 0;
}

void nc_nwc_give_back_slot(NC_NWC_REC* rec, unsigned slot) {
  /* Only the slot taken last can be returned: with three in use, slot 2 brings the count to 2,
     while slot 1 is ignored because a later one is still occupied. */
  if (rec->used && slot + 1u == rec->used) --rec->used;
}

unsigned nc_nwc_slot_offset(const NC_NWC_REC* rec, const NC_NWC_HALF* half, unsigned slot) {
  /* Position in the frame: an area at byte 40 with 12-byte entries has slot 2 at 64. A half
     without an entry size counts with 8. */
  return rec->bc_offset + slot * (half->entry_size ? half->entry_size : 8u);
}

uint8_t* nc_nwc_slot_buffer(NC_NWC_REC* rec, const NC_NWC_HALF* half, unsigned slot) {
  /* The buffer holds the area alone, so bc_offset is not added here; the same slot 2 lies at byte
     24. */
  return rec->bc_buffer ? rec->bc_buffer + slot * (half->entry_size ? half->entry_size : 8u) : NULL;
}

unsigned nc_nwc_output_point(NC_MOD* mod, NC_NWC_REC* rec, const NC_NWC_HALF* half, unsigned slot,
                             unsigned task_class, ErrorRecord* err) {
  /* nc_CECreate skips an entry whose handle is set, so starting from 0 makes each call create one. */
  uint32_t handle = 0;
  const unsigned length = half->entry_size ? half->entry_size : 8u;
  return nc_CECreate(mod, err, rec->bus, NC_PLK_MN_NODE, task_class, 'Q', nc_nwc_slot_offset(rec, half, slot),
                     nc_nwc_slot_buffer(rec, half, slot), 0, length, &handle);
}

unsigned nc_nwc_count_in(MC_NC_LIST* l, NC_NWC_REC* rec, NC_NWC_HALF* half, const void* src, void* dst,
                         const void* src2, const uint32_t* counter) {
  unsigned r = NC_ERR_NWC_NO_ROOM;
  /* Both halves share the array and the total, so the room test and the entry must not be
     separated by another caller. */
  nc_cs_enter(l->cs_nwc);
  if (rec->copy_recs && rec->copies < rec->entries) {
    /* the first half's list from the array's start, the second half's from its end */
    const int second = half == &rec->half1;
    /* With 20 entries the first half fills 0, 1, 2 and the second 19, 18, 17. The shared total
       stops them before they meet, so neither needs a fixed share. */
    NC_NWC_COPY* c = &rec->copy_recs[second ? rec->entries - 1u - half->copies : half->copies];
    *c = (NC_NWC_COPY){src, dst, src2, counter, 0u};
    ++half->copies;
    /* Stored last and with release order, so a reader that loads this count with acquire order
       finds the record and the half's own count already written. */
    __atomic_store_n(&rec->copies, (uint16_t)(rec->copies + 1u), __ATOMIC_RELEASE);
    r = 0;
  }
  nc_cs_leave(l->cs_nwc);
  return r;
}
