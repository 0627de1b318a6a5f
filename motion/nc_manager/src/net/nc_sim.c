/* The simulated axes and SIM_NcCfg (see nc_sim.h).
 *
 * Where the Part leaves a count open: a POWERLINK module counts one simulated channel for
 * the first simulated object of each channel (the axis and the virtual axis of a channel
 * share its node record), so the records are sized by channels, never twice for one.
 *
 * The simulation target gives every axis the standard simulation (source 2): that
 * simulation is the simulation object's work, so it is taken only when the module
 * "orv10sim" is loaded; without it the drives of the (simulated) network serve the axes.
 * A simulation the deployment asks for by attribute is always taken. */
#include "net/nc_sim.h"
#include "config/nc_config.h"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "net/nc_net_if.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "zr/sm.h"
#include "zr/syslog.h"
#include <string.h>


/* Decides which channels are simulated and builds the interface and node configuration that the
   simulation object is started with. Init_SIM_NcObjDepl first collects the wishes of the single
   objects in the module's channel records. Init_SIM_NcCfg then completes these modules, counts
   interfaces and channels, and lays everything out in one allocated block. nc_sim_basis_setup
   comes last: it connects the nodes and starts the object, and does nothing when no interface was
   counted. A module with an error fails the test below and so drops out of the counting and the
   layout. */
static int simulated_plk(NC_MOD* m) { return m->kind == NC_MOD_KIND_PLK && nc_sim_mod(m)->simulated && !m->err_number; }

/* The module "orv10sim" in the module store (the start-up has its functions looked up). */
static int sim_module_exists(MC_NC_LIST* l) {
  const NC_ZR_FUNCT* f = &l->zr_funct;
  /* Without the search function that the flag selects, the module counts as not loaded. */
  if (f->use_old_mo_funct ? !f->pMO_modul_search : !f->pMoFindByName) return 0;
  NC_MOD_PROPS p;
  memset(&p, 0, sizeof p);
  get_ncmod_properties_by_name(f, NC_SIM_MODULE, &p);
  return p.handle != 0 || p.adr != 0;
}

static int sim_object_loaded(MC_NC_LIST* l) {
  NC_NET_LIST* nl = nc_net_list(l);
  /* The answer is kept in the list: 0 not yet looked up, 1 loaded, 2 absent. The module store is
     therefore searched once. */
  if (!nl->sim_object) nl->sim_object = sim_module_exists(l) ? 1u : 2u;
  return nl->sim_object == 1;
}

void Init_SIM_NcObjDepl(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, const NC_DEPL_REC* depl) {
  if (!mod || !ele || !depl || ele->index >= NC_AXIS_CHANNELS) return;
  if (ele->obj_type != NC_OBJ_AXIS && ele->obj_type != NC_OBJ_V_AXIS) return;
  NC_SIM_MOD* s = nc_sim_mod(mod);
  NC_SIM_CHANNEL* c = &s->ch[ele->index];
  /* Set before the mode is looked at, so that complete_module can tell a channel in use without
     simulation from an unused one. */
  c->named = 1;
  if (!depl->sim_mode) return;
  if (depl->sim_source == NC_SIM_SRC_TARGET && !sim_object_loaded(list)) return;
  /* An attribute's mode replaces the channel's mode, while one from the target only fills an empty
     one: target mode 1 followed by attribute mode 2 gives 2. */
  if (depl->sim_source == NC_SIM_SRC_ATTR || !c->mode) c->mode = depl->sim_mode;
  /* The second object of a channel stops here, which keeps `counted` at one per channel. */
  if (c->simulated) return;
  c->simulated = 1;
  if (!s->simulated) {
    s->simulated = 1;
    s->mode = c->mode;
  }
  if (mod->kind == NC_MOD_KIND_PLK) ++s->counted;
}

static void take_mode(NC_OBJ_ELE* e, uint8_t mode) {
  ORV10AXIS_typ* ax = (ORV10AXIS_typ*)e->data;
  if (!ax) return;
  ax->sim_mode = mode;
  ax->sim_on = mode != 0;
}

/* Returns 1, with `mode` and the axis data untouched, when the object's own attribute asks for
   another mode than the channel has. Otherwise the channel's mode is handed out and written into
   the axis. */
unsigned Test_SIM_NcObj(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* mode) {
  const uint8_t channel = nc_sim_mod(mod)->ch[ele->index % NC_AXIS_CHANNELS].mode;
  const NC_DEPL_REC* d = (const NC_DEPL_REC*)ele->depl;
  if (d && d->sim_source == NC_SIM_SRC_ATTR && d->sim_mode != channel) return 1;
  *mode = channel;
  take_mode(ele, channel);
  return 0;
}

static void module_error(NC_MOD* m, uint16_t number, uint32_t info) {
  /* The first error of a module stays; later ones are dropped. */
  if (m->err_number) return;
  m->err_number = number;
  m->err_info = (uint16_t)info;
  const ErrorRecord e = {0, number, info};
  write_err_rec_all(m, &e, 0, 1);
}

static int modobj_uses(NC_MOD* m, unsigned ch) {
  for (unsigned k = 0; k < NC_ELE_PER_MODULE; ++k) {
    const NC_OBJ_ELE* e = &m->first_ele[k];
    if (e->obj_type == NC_OBJ_MODULE && e->index == ch && e->depl) return 1;
  }
  return 0;
}

/* Steps 1 and 2 for one module's channels. */
static void complete_module(NC_MOD* m) {
  NC_SIM_MOD* s = nc_sim_mod(m);
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
    NC_SIM_CHANNEL* c = &s->ch[ch];
    /* The two objects that share a channel are three elements apart: channel 1 has elements 1 and
       4. */
    NC_OBJ_ELE* pair[2] = {&m->first_ele[ch], &m->first_ele[3 + ch]};
    if (c->named) {
      /* complete_module runs only for modules with a simulated channel, so a channel in use
         without simulation means a mixed module, which is an error. The info is the channel
         counted from 1. */
      if (!c->simulated) {
        module_error(m, NC_ERR_SIM_CHANNEL_OFF, ch + 1u);
        continue;
      }
      for (unsigned i = 0; i < 2; ++i) {
        uint8_t mode = 0;
        if (Test_SIM_NcObj(m, pair[i], &mode)) module_error(m, NC_ERR_SIM_AXES_DIFFER, ch + 1u);
      }
      continue;
    }
    /* An unused channel is simulated too when a module object refers to it; channel 0 is simulated
       in either case. */
    if (modobj_uses(m, ch)) c->mode = s->mode;
    else if (ch == 0) c->mode = NC_SIM_MODE_STANDARD;
    else continue;
    c->simulated = 1;
    for (unsigned i = 0; i < 2; ++i) take_mode(pair[i], s->mode);
    if (m->kind == NC_MOD_KIND_PLK) ++s->counted;
  }
}

static int interface_simulated(MC_NC_LIST* l, unsigned i) {
  for (NC_MOD* m = l->first_module; m; m = m->next)
    if (m->if_index == i && simulated_plk(m)) return 1;
  return 0;
}

unsigned Init_SIM_NcCfg(MC_NC_LIST* l) {
  unsigned n_if = 0, n_ch = 0;
  for (NC_MOD* m = l->first_module; m; m = m->next)
    if (nc_sim_mod(m)->simulated) complete_module(m);
  /* Counted only after the loop above, because completing a module can add channels or set an
     error that takes the module out. */
  for (unsigned i = 0; i < l->plk_count; ++i) n_if += interface_simulated(l, i) ? 1u : 0u;
  for (NC_MOD* m = l->first_module; m; m = m->next)
    if (simulated_plk(m)) n_ch += nc_sim_mod(m)->counted;
  if (!n_if) return 0;
  /* The two constants must cover all parts laid out below: per interface its entry and memory, per
     channel its node, cyclic area and two acyclic buffers. */
  const uint32_t size = NC_SIM_BYTES_PER_IF * n_if + NC_SIM_BYTES_PER_CH * n_ch;
  uint8_t* block = (uint8_t*)SM_malloc(1, size);
  if (!block) {
    ER_write_string(NC_LOG_ERR, size, 1, "SM_malloc SIM_NcCfg memory");
    return NC_ERR_STARTUP;
  }
  memset(block, 0, size);
  nc_net_list(l)->sim_block = block;
  HxrIfCfg* entries = (HxrIfCfg*)(void*)block;
  /* The parts follow each other in the block. One interface with two channels gives 1 entry, 2
     nodes, 2 areas, 4 buffers and 1 interface memory. */
  HxrAxisCfg* nodes = (HxrAxisCfg*)(void*)(block + sizeof(HxrIfCfg) * n_if);
  uint8_t* areas = (uint8_t*)(nodes + n_ch);
  NC_HXR_ACYC_BUF* acyc = (NC_HXR_ACYC_BUF*)(void*)(areas + NC_HXR_CYCDATA_AREA * n_ch);
  uint8_t* memory = (uint8_t*)(acyc + 2u * n_ch);
  HxrIfCfg* e = entries;
  for (unsigned i = 0; i < l->plk_count; ++i) {
    if (!interface_simulated(l, i)) continue;
    e->if_index = (uint8_t)i;
    /* The interface's nodes start at the current position and stay contiguous, because all its
       modules are handled before the next interface. */
    e->axes = nodes;
    e->bcast_size = NC_SIM_IF_MEMORY;
    e->bcast = memory;
    memory += NC_SIM_IF_MEMORY;
    for (NC_MOD* m = l->first_module; m; m = m->next) {
      if (m->if_index != i || !simulated_plk(m)) continue;
      /* Kind 2 keeps the drive's own process data mapping away from this module and lets
         nc_sim_basis_setup find it when the start fails. */
      m->node_kind = 2;
      m->hxr_task_class = l->cyc_task_class;
      for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
        if (!nc_sim_mod(m)->ch[ch].simulated) continue;
        const uint32_t mod_adr = (uint32_t)(uintptr_t)m;
        /* The name field carries the module's address in its first 4 bytes and the channel in the
           fifth; SIM_IF_Init reads both back. */
        memcpy(nodes->hw_pv, &mod_adr, 4);
        nodes->hw_pv[4] = (char)ch;
        /* Channel 2 of node 5, for example, becomes 2 * 256 + 5 = 517. */
        nodes->node = (uint16_t)(ch * 256u + m->node);
        NC_HXR_LINK* link = nc_hxr_link(m, ch);
        link->node = nodes;
        link->cycdata = areas;
        link->acyc = acyc;
        ++nodes;
        areas += NC_HXR_CYCDATA_AREA;
        acyc += 2;
        ++e->axis_count;
      }
    }
    ++e;
  }
  l->sim.if_count = (uint16_t)n_if;
  l->sim.node_count = (uint16_t)n_ch;
  l->sim.ifs = entries;
  return 0;
}

void SIM_IF_Init(MC_NC_LIST* l, unsigned coupling_index, SIM_NcCfg* rec, HxrIfCfg* entry) {
  NC_NWC_REC* c = nc_virt_if_coupling(l, 2, coupling_index, entry->if_index);
  const NC_VIRT_TIMING t = {rec->task_class, rec->cycle_us, rec->acyc_timeout_us, rec->cyc_timeout_us, rec->systime_us};
  NC_MOD* first = NULL;
  /* Nodes without a module address or with a channel out of range are passed over; the first
     usable module represents the interface in the final call. */
  for (unsigned k = 0; k < entry->axis_count; ++k) {
    HxrAxisCfg* node = &entry->axes[k];
    uint32_t adr = 0;
    memcpy(&adr, node->hw_pv, 4);
    NC_MOD* m = (NC_MOD*)(uintptr_t)adr;
    const unsigned ch = (uint8_t)node->hw_pv[4];
    if (!m || ch >= NC_AXIS_CHANNELS) continue;
    if (!first) first = m;
    nc_virt_node_connect(m, ch, node, &t, c);
  }
  const NC_CFG_PLK_IF* cif = (const NC_CFG_PLK_IF*)l->plk_if_records;
  nc_virt_if_finish(l, c, first, cif && entry->if_index < l->plk_count ? cif[entry->if_index].ext_coupling : 0, &t,
                    entry);
}

unsigned nc_sim_basis_setup(MC_NC_LIST* l) {
  if (!l->sim.if_count) return 0;
  NC_NET_LIST* nl = nc_net_list(l);
  nl->bi_err = l->err_template;
  /* These values must be set before the loop below, since SIM_IF_Init copies them into the timing
     of each node. */
  l->sim.task_class = l->cyc_task_class;
  l->sim.cycle_us = l->cycle_us;
  l->sim.tolerance_us = l->tolerance_us;
  l->sim.systime_us = &l->cycle_stamp_us;
  unsigned failed = 0;
  if (!sim_module_exists(l)) {
    ER_write_string(NC_LOG_ERR, 0, 1, "SIM object 'orv10sim' does not exist");
    nl->bi_err.Number = NC_ERR_SIM_MISSING;
    failed = 1;
  } else {
    for (unsigned i = 0; i < l->sim.if_count; ++i) SIM_IF_Init(l, l->sim.ifs[i].if_index, &l->sim, &l->sim.ifs[i]);
    /* the record's layout is HXR_NcCfg's up to its cyclic function and time-outs */
    if (HXR_CallStartFunction(l, (HXR_NcCfg*)(void*)&l->sim, "ORV10SIM")) {
      nl->bi_err.Number = NC_ERR_HXR_START;
      failed = 1;
    }
  }
  /* Only simulated modules take the error, and one that already has a network initialisation error
     keeps it. */
  if (failed)
    for (NC_MOD* m = l->first_module; m; m = m->next)
      if (m->node_kind == 2 && !m->netinit_err.Number) m->netinit_err = nl->bi_err;
  return failed;
}
