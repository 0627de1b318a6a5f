/* The small helpers that every file of the boot shares: the system tick, which modules
 * take part, the node's kind, its state and the interface's answers asked of the drive
 * network library, and the trace and information entries of a module. The bottom of the
 * boot: it calls nothing of boot/ above it. */
#include "boot/nc_boot.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "net/nc_net.h"
#include "config/nc_config_summary.h"
#include "zr/anchor.h"
#include "zr/plk.h"
#include <stdio.h>
#include <string.h>

uint32_t nc_boot_now(void) {
  uint32_t t = 0;
  const uint8_t* a = (const uint8_t*)GetRpsAnchorAddress(0);
  if (a) memcpy(&t, a + ZR_ANCHOR_OFS_TICK, 4);
  return t;
}

int nc_boot_excluded(const NC_MOD* mod) {
  return mod->err_number != 0 || mod->netinit_err.Number != 0 || mod->basis_init_off != 0;
}

int nc_boot_included(NC_MOD* mod) { return !nc_boot_excluded(mod); }
int nc_boot_is_plk(const NC_MOD* mod) { return mod->node_kind == NC_NODE_PLK; }
int nc_boot_is_virtual(const NC_MOD* mod) { return mod->node_kind == NC_NODE_HXR || mod->node_kind == NC_NODE_SIM; }
int nc_boot_pl_acyclic(uint16_t s) { return s == 4 || s == 5 || s == 7 || s == 8; }

NC_OBJ_ELE* nc_boot_ele(NC_MOD* mod, unsigned k) { return mod->first_ele ? &mod->first_ele[k] : NULL; }

static const NC_PLK_FUNCT* plk_of(NC_MOD* mod) { return (const NC_PLK_FUNCT*)mod->if_functions; }

/* The node's and the interface's identifiers, asked of the library once. */
static int idents(NC_MOD* mod) {
  NC_BOOT_MOD* b = nc_boot(mod);
  if (b->idents_read) return 1;
  const NC_PLK_FUNCT* f = plk_of(mod);
  MC_NC_LIST* list = mod->list;
  if (!f || !f->plAction || !list || !list->plk_if_records) return 0;
  const NC_CFG_PLK_IF* itf = &((const NC_CFG_PLK_IF*)list->plk_if_records)[mod->if_index];
  uint32_t q[2] = {(uint32_t)(uintptr_t)itf->name, 0};
  if (f->plAction(0, PL_ACT_DEV_TO_BUS_NR, q, sizeof q) != PL_OK) return 0;
  char name[24];
  snprintf(name, sizeof name, "PL%u/%u", (unsigned)q[1], (unsigned)mod->node);
  uint32_t n[2] = {(uint32_t)(uintptr_t)name, 0};
  if (f->plAction(0, PL_ACT_GET_IDENT, n, sizeof n) != PL_OK) return 0;
  snprintf(name, sizeof name, "PL%u", (unsigned)q[1]);
  uint32_t i[2] = {(uint32_t)(uintptr_t)name, 0};
  if (f->plAction(0, PL_ACT_GET_IDENT, i, sizeof i) != PL_OK) return 0;
  b->node_ident = n[1];
  b->if_ident = i[1];
  b->idents_read = 1;
  return 1;
}

uint16_t nc_boot_pl_state(NC_MOD* mod) {
  if (nc_boot_is_virtual(mod)) return 5;
  const NC_PLK_FUNCT* f = plk_of(mod);
  if (!f || !f->plState || !idents(mod)) return 0xFFFFu;
  return f->plState(nc_boot(mod)->node_ident);
}

static uint32_t if_action_u32(NC_MOD* mod, uint32_t code, uint32_t fallback) {
  const NC_PLK_FUNCT* f = plk_of(mod);
  uint32_t v = 0;
  if (!f || !f->plAction || !idents(mod) || f->plAction(nc_boot(mod)->if_ident, code, &v, 4) != PL_OK) return fallback;
  return v;
}
uint32_t nc_boot_protocol_version(NC_MOD* mod) { return if_action_u32(mod, PL_ACT_GET_PROTOCOL_VERSION, 1); }
uint32_t nc_boot_mux_prescale(NC_MOD* mod) { return if_action_u32(mod, PL_ACT_GET_IF_MUXPRESCALE, 1); }
uint32_t nc_boot_if_cycle_us(NC_MOD* mod) {
  const NC_PLK_FUNCT* f = plk_of(mod);
  uint8_t p[24] = {0};
  if (!f || !f->plAction || !idents(mod) || f->plAction(nc_boot(mod)->if_ident, PL_ACT_GET_IF_PARAMETERS, p, 24) != PL_OK)
    return mod->cycle_us;
  uint32_t us = 0;
  memcpy(&us, p + 4, 4);
  return us;
}
int nc_boot_info13(NC_MOD* mod, uint32_t* value) {
  const NC_PLK_FUNCT* f = plk_of(mod);
  return f && f->plAction && idents(mod) && f->plAction(nc_boot(mod)->if_ident, PL_ACT_BOOT_STATE, value, 4) == PL_OK;
}
int nc_boot_node_known(NC_MOD* mod) {
  /* a node identifier whose state reads 0 while the library can tell known nodes */
  return !(mod->list && mod->list->plGetNodeInfo && nc_boot_pl_state(mod) == 0);
}

void nc_boot_trace(NC_MOD* mod, uint16_t event, const void* data, unsigned n) {
  uint8_t d[6] = {0};
  if (data) memcpy(d, data, n > 6 ? 6 : n);
  write_info_net_trace_pardat6B(mod, NC_TRC_KIND_IF, 0, 0, event, d);
}

void nc_boot_info(NC_MOD* mod, uint16_t number, uint32_t info) {
  NC_BOOT_MOD* b = nc_boot(mod);
  b->info_err = mod->empty_err;
  b->info_err.Number = number;
  b->info_err.Info = info;
  write_err_rec_into_NcObjects_and_NetTrace(mod, &b->info_err, NULL);
  b->info_err = mod->empty_err;
}
