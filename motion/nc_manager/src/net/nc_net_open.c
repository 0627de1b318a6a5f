/* Identities and acyclic channels of the drive nodes (see nc_net_open.h). Protocol
 * version 1 and older interfaces open the channels in modes 2 (node) and 1 (broadcast)
 * and take the error output at PL<bus>/255/252; later ones use 66, 17 and PL<bus>/252/252. */
#include "net/nc_net_open.h"
#include "config/nc_config.h"
#include "net/nc_net.h"
#include "zr/plk.h"
#include "zr/syslog.h"
#include <stdio.h>
#include <string.h>

/* Walks the module list to fetch each drive node's identity and to open its acyclic channels,
   skipping modules that already carry an error. A failure is stored in the module itself, which
   drops it from the later walks while the others carry on; the walk then returns 1. The first
   module served on a bus opens the bus-wide broadcast and error output channels, and those behind
   it copy the handles. */
static int served(const NC_MOD* m) {
  return m->node_kind == 0 && m->err_number == 0 && m->netinit_err.Number == 0 && m->if_functions;
}
static const NC_PLK_FUNCT* plk(const NC_MOD* m) { return (const NC_PLK_FUNCT*)m->if_functions; }

/* Logs the name and text and marks the module; it always returns 1 so callers can OR it into their
   result. The info keeps only the low 16 bits of the status. */
static unsigned module_error(NC_MOD* m, const char* name, const char* text, uint16_t number, uint32_t status) {
  ER_write_string(NC_LOG_ERR, status, 1, name);
  ER_write_string(NC_LOG_ERR, status, 1, text);
  m->err_number = number;
  m->err_info = (uint16_t)status;
  return 1;
}

unsigned nc_net_GetPlActionIdentAllNcMod(MC_NC_LIST* list) {
  unsigned failed = 0;
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!served(m)) continue;
    char name[24];
    snprintf(name, sizeof name, "PL%u/%u", (unsigned)m->bus, (unsigned)m->node);
    /* The first word passes the address of the node name in, the second receives the identity. */
    uint32_t q[2] = {(uint32_t)(uintptr_t)name, 0};
    const uint16_t s = plk(m)->plAction(0, PL_ACT_GET_IDENT, q, sizeof q);
    if (s) failed |= module_error(m, name, "plAction(GET_IDENT) (see info)", NC_ERR_GET_IDENT, s);
    else m->plk_ident = q[1];
  }
  return failed;
}

/* Searches only the modules ahead of mod. A module whose error output failed to open has an error
   number and is passed over, so the next one on that bus tries the opening again. */
static const NC_MOD* bus_opened(const MC_NC_LIST* list, const NC_MOD* mod) {
  for (const NC_MOD* m = list->first_module; m && m != mod; m = m->next)
    if (served(m) && m->bus == mod->bus && m->err_out_handle) return m;
  return NULL;
}

static unsigned open_bus(NC_MOD* m, int later) {
  NC_ACYC_CHANNEL* a = nc_acyc(m);
  char name[24];
  snprintf(name, sizeof name, "PL%u/255/253", (unsigned)m->bus);
  uint32_t h = 0;
  /* A refused broadcast channel is only a warning: the flag is set and the module stays usable. A
     refused error output below fails the module. */
  if (plk(m)->plAcycOpen(name, later ? 17u : 1u, &h) != 0) {
    m->bcast_unavailable = 1;
    ER_write_string(NC_LOG_WARN, m->bus, 2, "Upgrade library if required");
    ER_write_string(NC_LOG_WARN, m->bus, 2, "'AcycBroadcast' not implemented");
    ER_write_string(NC_LOG_WARN, m->bus, 2, "Powerlink Library Info:");
  } else {
    a->bcast_handle = h;
  }
  snprintf(name, sizeof name, later ? "PL%u/252/252" : "PL%u/255/252", (unsigned)m->bus);
  h = 0;
  const uint16_t s = plk(m)->plAcycOpen(name, 1u, &h);
  if (s) return module_error(m, name, "plAcycOpen Error (see info)", NC_ERR_ACYC_OPEN, s);
  m->err_out_handle = h;
  return 0;
}

unsigned nc_net_AcycOpenAllNcMod(MC_NC_LIST* list) {
  unsigned failed = 0;
  for (NC_MOD* m = list->first_module; m; m = m->next) {
    if (!served(m)) continue;
    const int later = m->plk_protocol > 1;
    NC_ACYC_CHANNEL* a = nc_acyc(m);
    char name[24];
    snprintf(name, sizeof name, "PL%u/%u/253", (unsigned)m->bus, (unsigned)m->node);
    uint32_t h = 0;
    const uint16_t s = plk(m)->plAcycOpen(name, later ? 66u : 2u, &h);
    if (s) {
      failed |= module_error(m, name, "plAcycOpen Error (see info)", NC_ERR_ACYC_OPEN, s);
      continue;
    }
    a->handle = h;
    const NC_MOD* first = bus_opened(list, m);
    if (first) {
      a->bcast_handle = nc_acyc((NC_MOD*)first)->bcast_handle;
      m->err_out_handle = first->err_out_handle;
      m->bcast_unavailable = first->bcast_unavailable;
    } else {
      failed |= open_bus(m, later);
    }
  }
  return failed;
}

/* Builds the node's name from its interface name, cut to 32 characters: interface IF3 with node 5
   gives IF3.ST5. Without interface records, or with an index beyond them, only .ST5 remains. */
void nc_net_node_name(const MC_NC_LIST* list, const NC_MOD* mod, char* buf, size_t n) {
  const NC_CFG_PLK_IF* ifs = (const NC_CFG_PLK_IF*)list->plk_if_records;
  const char* ifname = ifs && mod->if_index < list->plk_count ? ifs[mod->if_index].name : "";
  snprintf(buf, n, "%.32s.ST%u", ifname, (unsigned)mod->node);
}
