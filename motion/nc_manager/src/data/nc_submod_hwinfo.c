/* Idle message 253: the hardware identification of every drive and of the sub-modules in
 * its slots, read over the acyclic channel and written into the network trace only. */
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "boot/nc_hwinfo.h"
#include "data/nc_hprio.h"
#include "nc_trace.h"
#include "net/nc_net.h"
#include <stdio.h>
#include <string.h>

/* Reads the hardware identification of each suitable drive and its slots and writes it to the
   network trace as events. For each module a component is selected first, and the reads that
   follow refer to it: 0 for the drive, then one per slot. A failed request ends the work on that
   module, and the walk goes on with the next. */
static void trace1(NC_MOD* mod, uint16_t event, uint8_t v) {
  write_info_net_trace_pardat1B(mod, NC_TRC_KIND_IF, 0, 0, event, v);
}

/* Each request of this blocking service lets the module's queued high-priority commands
 * go first. */
static unsigned rd(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint16_t len, void* out) {
  rzt_hprio_command_execute(mod->list, mod);
  return nc_boot_read(mod, err, par_id, len, 3, 0, out, len);
}

static unsigned select_component(NC_MOD* mod, ErrorRecord* err, uint16_t which) {
  rzt_hprio_command_execute(mod->list, mod);
  return nc_boot_write(mod, err, NC_PAR_FB_ID, &which, 2, 3);
}

/* One slot (ReadSubModuleHwInfoFromDrive): 0 read (or no sub-module), 1 a request failed. */
static unsigned ReadSubModuleHwInfoFromDrive(NC_MOD* mod, ErrorRecord* err, unsigned slot) {
  /* Slot 0 is component 2 on the drive but appears in the trace as slot 1. */
  if (select_component(mod, err, (uint16_t)(slot + 2u))) return 1;
  trace1(mod, NC_EV_HW_SLOT, (uint8_t)(slot + 1u));
  uint32_t type = 0, code = 0, serial = 0;
  uint8_t rev[2] = {0, 0};
  if (rd(mod, err, NC_PAR_FB_PRODUCT_TYPE, 4, &type)) return 1;
  /* A product type of 0 marks an empty slot, which is not an error. */
  if (type == 0) return 0;
  if (rd(mod, err, NC_PAR_FB_PRODUCT_CODE, 4, &code)) return 1;
  char text[12];
  /* Codes below 10000 are shown in decimal and larger ones in hexadecimal: 123 gives 0123, 12345
     gives 3039. The trace takes the first four characters. */
  snprintf(text, sizeof text, code < 10000u ? "%04lu" : "%04lX", (unsigned long)code);
  uint8_t d[6] = {0};
  for (unsigned i = 0; i < 4 && text[i]; ++i) d[i] = (uint8_t)text[i];
  write_info_net_trace_pardat6B(mod, NC_TRC_KIND_IF, 0, 0, NC_EV_HW_BARCODE, d);
  if (rd(mod, err, NC_PAR_FB_SERIAL, 4, &serial) || rd(mod, err, NC_PAR_FB_HW_REV, 2, rev)) return 1;
  /* A revision of all zeros or all ones is not traced. */
  if (!((rev[0] == 0 && rev[1] == 0) || (rev[0] == 0xFFu && rev[1] == 0xFFu))) {
    const uint8_t r[6] = {rev[1], rev[0], 0, 0, 0, 0};
    write_info_net_trace_pardat6B(mod, NC_TRC_KIND_IF, 0, 0, NC_EV_HW_REVISION, r);
  }
  return 0;
}

static void read_module(NC_MOD* mod) {
  const NC_BOOT_MOD* b = nc_boot(mod);
  /* Starts from the module's empty record, as a copy local to this module's requests. */
  ErrorRecord err = mod->empty_err;
  trace1(mod, NC_EV_DRIVE_ID, b->drive_id);
  trace1(mod, NC_EV_HW_VERSION, b->hw_version);
  uint32_t type = 0, code = 0, serial = 0;
  uint8_t stages = 0, slots = 0;
  if (select_component(mod, &err, 0) || rd(mod, &err, NC_PAR_FB_PRODUCT_TYPE, 4, &type)) return;
  trace1(mod, NC_EV_HW_PRODUCT_TYPE, (uint8_t)type);
  if (rd(mod, &err, NC_PAR_FB_PRODUCT_CODE, 4, &code) || rd(mod, &err, NC_PAR_FB_SERIAL, 4, &serial) ||
      rd(mod, &err, NC_PAR_POWER_STAGES, 1, &stages) || rd(mod, &err, NC_PAR_SLOTS, 1, &slots))
    return;
  for (unsigned j = 0; j < slots; ++j)
    if (ReadSubModuleHwInfoFromDrive(mod, &err, j)) return;
}

void rzt_read_drive_hw_info_all_ncmod(MC_NC_LIST* list) {
  if (!list) return;
  /* Modules of HXR nodes, and those that have not reached the NC_BOOT_SYSTEM state, are passed
     over. */
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (m->node_kind != NC_NODE_HXR && m->boot_state >= NC_BOOT_SYSTEM) read_module(m);
}
