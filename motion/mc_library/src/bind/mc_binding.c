/* The binding to the NC manager and the loader entries (mc_binding.h). Every failure
 * writes one logger entry (29499, an information word, a text) and ends the binding with
 * 29498; the hooks are entered only at the very end, so the NC manager never calls into a
 * half-built block. */
#include "mc_binding.h"
#include "mc_axis_fields.h"
#include "mc_cam_solver.h"
#include "mc_globals.h"
#include "mc_hooks.h"
#include "mc_plcopen_par.h"
#include "mc_tables.h"
#include "orv10/mc/mc_errors.h"
#include "zr/loader.h"
#include "zr/nc.h"
#include "zr/sm.h"
#include "zr/symbols.h"
#include "zr/syslog.h"
#include <stdio.h>
#include <string.h>

#define NC_SERVICE 0x8000u
#define NC_ANY     0xFFFFu
#define NC_LIST_VERSION_MIN    0x1108u  /* the list's version must lie above it */
#define NC_LIST_VERSION_FAMILY 0x5090u
#define SW_END_MAX 8388607
#define SW_END_MIN (-8388608)

static uint32_t align8(uint32_t n) { return (n + 7u) & ~7u; }

static uint16_t fail(uint32_t info, const char* text) {
  ERRxwarning(mcERR_INIT_DETAILS, info, text);
  return mcERR_INIT_ABORTED;
}

static uint16_t alloc(uint16_t channel, uint16_t type, uint16_t index, uint32_t* out) {
  UDINT a = 0;
  alloc_status = (uint16_t)ncalloc(NC_SERVICE, channel, type, index, &a);
  *out = a;
  return alloc_status;
}

static int accepted(uint16_t r) { return r == 0 || r == mcNC_STARTUP_ERROR; }

uint16_t GetFPAsLib(const char* name, void** fn, uint16_t mode, uint32_t context) {
  UDINT adr = 0, info = 0;
  const uint16_t r = (uint16_t)SystemGotSearch(name, &adr, &info, context);
  *fn = r == 0 ? (void*)(uintptr_t)adr : NULL;
  if (r != 0 && mode != 0) {
    char text[96];
    snprintf(text, sizeof text, "Function %s not found", name);
    if (mode == 1) ERRxfatal(mcERR_INIT_DETAILS, r, text);
    else ERRxwarning(mcERR_INIT_DETAILS, r, text);
  }
  return r;
}

NC_OBJ_ELE* getP_ObjEle(const NC_MOD* mod, uint16_t type, uint16_t channel) {
  for (NC_OBJ_ELE* e = mod->first_ele; e; e = e->next) {
    if (e->module != mod) return NULL;  /* the chain left the module */
    if (e->obj_type == type && e->index == channel) return e;
  }
  return NULL;
}


/* The counts of the module chain (at most `count` modules, to the first null). */
typedef struct Counts {
  uint16_t channels, can_nodes;
  uint8_t can_ifs, hxr_ifs;
} Counts;

static Counts count_modules(const MC_NC_LIST* nc) {
  Counts c = {0, 0, 0, 0};
  const NC_MOD* m = nc->first_module;
  for (unsigned i = 0; m && i < nc->module_count; ++i, m = m->next) {
    c.channels = (uint16_t)(c.channels + m->used_channels);
    const uint8_t next = (uint8_t)(m->if_index + 1u);
    if (m->kind == NC_MOD_KIND_BASE) {
      ++c.can_nodes;
      if (next > c.can_ifs) c.can_ifs = next;
    } else if (next > c.hxr_ifs) {
      c.hxr_ifs = next;
    }
  }
  return c;
}

/* The block: its size and the places of its sections. */
typedef struct Layout {
  uint32_t nodes, mods, objs, parid_real, parid_virtual, aut, can_ifs, hxr_ifs, can_data, service, equ, taip, size;
} Layout;

static Layout layout(uint16_t node_count, const Counts* c) {
  Layout l;
  uint32_t at = align8(sizeof(MC_LIST));
  l.nodes = at;         at = align8(at + node_count * (uint32_t)sizeof(MC_NODE));
  l.mods = at;          at = align8(at + c->channels * (uint32_t)sizeof(MC_MOD));
  l.objs = at;          at = align8(at + 2u * c->channels * (uint32_t)sizeof(MC_OBJ));
  l.parid_real = at;    at += MC_PARID_SLOTS * 2u;
  l.parid_virtual = at; at = align8(at + MC_PARID_SLOTS * 2u);
  l.aut = at;           at = align8(at + (uint32_t)sizeof(MC_AUT_DATA));
  l.can_ifs = at;       at = align8(at + c->can_ifs * (uint32_t)sizeof(MC_CAN_IF));
  l.hxr_ifs = at;       at = align8(at + c->hxr_ifs * (uint32_t)sizeof(MC_HXR_IF));
  l.can_data = at;      at = align8(at + c->can_nodes * MC_CAN_NODE_BYTES);
  l.service = at;       at = align8(at + MC_SERVICE_AREA);
  l.equ = at;           at = align8(at + (uint32_t)sizeof(CMmaLinearEquations));
  l.taip = at;          at = align8(at + MC_TAIP_SIZE);
  l.size = at;
  return l;
}

static void lay_out(MC_LIST* b, const Layout* l, uint16_t node_count, const Counts* c) {
  uint8_t* base = (uint8_t*)b;
  b->blockSize = l->size;
  b->nodeCount = node_count;
  b->channelCount = c->channels;
  b->pNodes = (MC_NODE*)(base + l->nodes);
  b->pMcMods = (MC_MOD*)(base + l->mods);
  b->pMcObjs = (MC_OBJ*)(base + l->objs);
  b->canIfCount = c->can_ifs;
  b->hxrIfCount = c->hxr_ifs;
  b->pParIdReal = (uint16_t*)(base + l->parid_real);
  b->pParIdVirtual = (uint16_t*)(base + l->parid_virtual);
  b->pAutDefault = (MC_AUT_DATA*)(base + l->aut);
  b->pCanIfs = (MC_CAN_IF*)(base + l->can_ifs);
  b->pHxrIfs = (MC_HXR_IF*)(base + l->hxr_ifs);
  b->pCanNodeData = base + l->can_data;
  b->pServiceArea = base + l->service;
  b->pMessageText = (MC_MSG_TEXT_REQ*)(b->pServiceArea + MC_SERVICE_MSG_TEXT);
  b->pDatObjSave = (MC_DATOBJ_SAVE_REQ*)(b->pServiceArea + MC_SERVICE_DATOBJ);
  b->pWorkArea = b->pServiceArea + MC_SERVICE_WORK;
  b->pEquSys = (CMmaLinearEquations*)(base + l->equ);
  b->pTaip = base + l->taip;
}

static void fill_tables(MC_LIST* b) {
  memcpy(b->pParIdReal, mc_parid_real, sizeof mc_parid_real);
  memcpy(b->pParIdVirtual, mc_parid_virtual, sizeof mc_parid_virtual);
  mc_aut_default_fill(b->pAutDefault);
  memcpy(b->cycLimits, mc_cyc_limits, sizeof b->cycLimits);
}

/* The NC manager's objects and functions (steps 6 to 9). */
static uint16_t bind_services(MC_LIST* b) {
  uint32_t a = 0;
  uint16_t r = alloc(1, NC_OBJ_NET_GLOBAL, 1, &a);
  if (!accepted(r) || !a) return fail(r, "ORV10_MC: ORV10MAN pNetGlobal not available");
  const ncNET_GLOBAL* ng = (const ncNET_GLOBAL*)(uintptr_t)a;
  if (ng->size != NC_NET_GLOBAL_SIZE) return fail(ng->size, "ncNET_GLOBAL, invalid size");
  if ((ng->version & 0xFFF0u) != NC_LIST_VERSION_FAMILY) return fail(ng->version, "NC-Man, MC-Lib version mismatch");
  b->pNetGlobal = (void*)ng;

  r = alloc(NC_ANY, NC_ANY, 0xFFF8u, &a);
  b->pMessageText->fn = (NC_MSG_TEXT_EXPORT_FN)(uintptr_t)a;
  if (!accepted(r) || !b->pMessageText->fn) return fail(r, "ORV10_MC: ORV10MAN pMessageText not available");

  r = alloc(1, NC_OBJ_MULTI_TRACE, 1, &a);
  if (!accepted(r) || !a) return fail(r, "ORV10_MC: ORV10MAN pMultiAxTrace not available");
  const NC_MULTI_TRACE* mt = (const NC_MULTI_TRACE*)(uintptr_t)a;
  if (mt->size != NC_MULTI_TRACE_SIZE) return fail(mt->size, "");
  if ((mt->version & 0xFFF0u) != (ng->version & 0xFFF0u)) return fail(mt->version, "NC-Man, MC-Lib version mismatch");
  b->pMultiAxTrace = (void*)mt;

  r = alloc(NC_ANY, NC_ANY, 0xFFF7u, &a);
  if (!accepted(r) || !a) return fail(r, "ORV10_MC: ORV10MAN p_NetTraceInfo_MC_FB not available");
  p_NetTraceInfo_MC_FB = (NC_NET_TRACE_INFO_MC_FB_FN)(uintptr_t)a;
  r = alloc(NC_ANY, NC_ANY, 0xFFFCu, &a);
  if (r != 0 || !a) return fail(r, "ORV10_MC: ORV10MAN p_McNcaction_pParStruct not available");
  p_McNcaction_pParStruct = (NC_PAR_STRUCT_FN)(uintptr_t)a;
  r = alloc(NC_ANY, NC_ANY, 0xFFF5u, &a);
  if (!accepted(r) || !a) return fail(r, "ORV10_MC: ORV10MAN p_EnterErrorRecord not available");
  p_EnterErrorRecord = (NC_ENTER_ERROR_RECORD_FN)(uintptr_t)a;
  return 0;
}

/* Step 11: each CAN interface's cyclic-data descriptor; a refused one is only logged. */
static void bind_can_interfaces(MC_LIST* b) {
  for (unsigned i = 0; i < b->canIfCount; ++i) {
    MC_CAN_IF* cif = &b->pCanIfs[i];
    uint32_t a = 0;
    const uint16_t r = alloc((uint16_t)(1u + 256u * i), 255, 1, &a);
    if (r != 0 || !a) {
      ERRxwarning(mcERR_INIT_DETAILS, i * 256u, "Cyc. to drive (info=mod_adr,cob_idx)");
      cif->pCycDesc = NULL;
      cif->usedEntries = 0;  /* no descriptor: no entries in use */
      continue;
    }
    cif->pCycDesc = (void*)(uintptr_t)a;
    /* the table behind the descriptor's header (its first word is the object's element) */
    const NC_CAN_CYC_DESC* d = (const NC_CAN_CYC_DESC*)cif->pCycDesc;
    uint8_t n = 0;
    while (n < MC_CAN_DESC_ENTRIES && (mc_u32(&d->entry[n], 0) != 0 || mc_u16(&d->entry[n], 4) != 0)) ++n;
    cif->usedEntries = n;
  }
}

/* Step 12.6: software end positions outside the 24-bit range of an axis without period. */
static void clamp_sw_ends(ORV10AXIS_typ* ax) {
  const int32_t pos = mc_i32(ax, NC_AX_SW_END_POS), neg = mc_i32(ax, NC_AX_SW_END_NEG);
  if (pos <= SW_END_MAX && neg >= SW_END_MIN) return;
  char name[sizeof ax->name + 1];
  memcpy(name, ax->name, sizeof ax->name);
  name[sizeof ax->name] = '\0';
  ERRxwarning(mcINF_AXIS_ADJUSTED, 0, name);
  ERRxwarning(mcINF_AXIS_ADJUSTED, 0, "PLCopen MC axis period is zero");
  if (pos > SW_END_MAX) {
    mc_put_i32(ax, NC_AX_SW_END_POS, SW_END_MAX);
    ERRxwarning(mcINF_AXIS_ADJUSTED, 0, "POS_SW_END adjusted to 8388607");
  }
  if (neg < SW_END_MIN) {
    mc_put_i32(ax, NC_AX_SW_END_NEG, SW_END_MIN);
    ERRxwarning(mcINF_AXIS_ADJUSTED, 0, "NEG_SW_END adjusted to -8388608");
  }
}

/* Steps 12.3 to 12.7 for one axis that is not blocked: 0, or 29498 for an axis
 * structure of another size. */
static uint16_t set_up_axis(MC_LIST* b, MC_NODE* node, MC_OBJ* o, NC_OBJ_ELE* ele) {
  ORV10AXIS_typ* ax = (ORV10AXIS_typ*)ele->data;
  if (!ax) return fail(0, "ORV10AXIS_typ, invalid size");
  if (ax->size != NC_AXIS_SIZE) return fail(ax->size, "ORV10AXIS_typ, invalid size");
  o->pParIdTab = ax->obj_type == NC_OBJ_AXIS ? b->pParIdReal : ax->obj_type == NC_OBJ_V_AXIS ? b->pParIdVirtual : NULL;
  o->pAutDefault = b->pAutDefault;
  node->pCycLimits = &b->cycLimits[ax->if_kind == 129 ? MC_CYC_ROW_HXR : ax->if_kind == 1 ? MC_CYC_ROW_PLK : MC_CYC_ROW_OTHER];
  uint8_t* cfg = (uint8_t*)ele->axis_state;
  const uint32_t units = cfg ? mc_u32(cfg, NC_AXST_PLC_FACTOR) : 0;
  const uint32_t period = cfg ? mc_u32(cfg, NC_AXST_PLC_PERIOD) : 0;
  o->factor = units ? units : 1u;
  o->invFactorD = 1.0 / (double)o->factor;
  o->invFactor = (float)o->invFactorD;
  o->halfInvFactor = o->invFactor * 0.5f;
  o->period = (period >= 1 && period <= (uint32_t)SW_END_MAX) ? (int32_t)period : 0;
  if (o->period == 0) clamp_sw_ends(ax);
  setPLCopenParameters(o, ax);
  memcpy(o->axisText, ax->name, sizeof o->axisText - 1u);
  if (cfg) mc_put_ptr(cfg, NC_AXST_STATE_WORD, &o->plcState);
  /* the homing configuration as the axis was set up: the homing block's "configured"
   * procedure and option */
  o->cfgHomingProcedure = mc_u8(ax, NC_AX_HOMING_PROCEDURE);
  o->cfgHomingFlag4 = mc_u8(ax, NC_AX_HOMING_FLAGS + 3u);
  o->initState = 0;
  o->plcState = 0;
  return 0;
}

/* Step 12 and 13 for one module: its channels and their two axes. */
static uint16_t set_up_module(MC_LIST* b, MC_NODE* node, NC_MOD* mod, MC_MOD** next_mod, MC_OBJ** next_obj) {
  node->pMcList = b;
  node->pNcModule = mod;
  node->pMcMod = *next_mod;
  unsigned usable = 0;
  for (uint16_t c = 0; c < mod->used_channels; ++c) {
    MC_MOD* mm = (*next_mod)++;
    mm->pMcObjReal = *next_obj;
    for (unsigned k = 0; k < 2; ++k) {
      MC_OBJ* o = (*next_obj)++;
      NC_OBJ_ELE* ele = getP_ObjEle(mod, k == 0 ? NC_OBJ_AXIS : NC_OBJ_V_AXIS, c);
      o->pMcList = b;
      o->pNode = node;
      o->pMcMod = mm;
      if (!ele) {  /* no element of this channel: it cannot be used */
        mm->channelBlocked = 1;
        continue;
      }
      ele->mc_obj = o;
      o->pObjEle = ele;
      if (ele->other_product || mm->channelBlocked) {
        mm->channelBlocked = 1;
        continue;
      }
      const uint16_t r = set_up_axis(b, node, o, ele);
      if (r) return r;
    }
    if (!mm->channelBlocked) {
      ++usable;
      if (mod->kind != NC_MOD_KIND_BASE && c < NC_AXIS_CHANNELS) mod->cyc_data[c].plcopen_reserved = 1;
    }
    mm->cycCfgState = 0;
    mm->cycCfgStep = 0;
  }
  if (mod->kind == NC_MOD_KIND_BASE) {
    MC_CAN_IF* cif = &b->pCanIfs[mod->if_index];
    node->ifNodeIndex = cif->nodeCount++;
  } else {
    MC_HXR_IF* hif = &b->pHxrIfs[mod->if_index];
    node->ifNodeIndex = hif->nodeCount;
    if (usable) ++hif->nodeCount;
  }
  return 0;
}

uint16_t initMCLibrary(void) {
  uint32_t a = 0;
  uint16_t r = alloc(NC_ANY, NC_ANY, NC_ANY, &a);
  if (r == mcNC_NO_MANAGER) return mcNC_NO_MANAGER;
  if (r != 0 || !a) return fail(r, "ORV10_MC: Error when accessing ORV10MAN NcConfig");
  MC_NC_LIST* nc = (MC_NC_LIST*)(uintptr_t)a;
  p_nc_list = nc;
  if (nc->revision != NC_LIST_REVISION) return fail(nc->revision, "wrong revision MC_NC_LIST_REV");
  if (nc->version <= NC_LIST_VERSION_MIN) return fail(nc->version, "NC-Man not supporting MC-lib");
  if ((nc->version & 0xFFF0u) != NC_LIST_VERSION_FAMILY) return fail(nc->version, "NC-Man, MC-Lib version mismatch");
  if (nc->module_count == 0) return fail(0, "no NC-objects found");

  const Counts counts = count_modules(nc);
  const Layout lay = layout(nc->module_count, &counts);
  void* block = NULL;
  r = (uint16_t)TMP_alloc(lay.size, &block);
  if (r != 0 || !block) return fail(r, "error allocating global memory");
  MC_LIST* b = (MC_LIST*)block;
  p_mc_list = b;
  lay_out(b, &lay, nc->module_count, &counts);

  GetFPAsLib("plAction", &b->pPlAction, 0, 0);
  r = bind_services(b);
  if (r) return r;
  fill_tables(b);
  bind_can_interfaces(b);

  MC_MOD* next_mod = b->pMcMods;
  MC_OBJ* next_obj = b->pMcObjs;
  NC_MOD* mod = nc->first_module;
  for (unsigned i = 0; mod && i < nc->module_count; ++i, mod = mod->next) {
    r = set_up_module(b, &b->pNodes[i], mod, &next_mod, &next_obj);
    if (r) return r;
  }

  nc->cycle_hook_arg = b;
  nc->cyc_data_hook = (void*)&TcFunctCyclicPlkData;
  nc->cyc_data_hook_arg = b;
  __atomic_store_n(&nc->cycle_hook, (void*)&cyclicBeginFunction, __ATOMIC_RELEASE);
  return 0;
}

long Init(long phase) {
  if (phase != 1) return 0;
  const uint16_t r = initMCLibrary();
  if (r != 0) {
    initError = 1;
    if (r != mcNC_NO_MANAGER) ERR_warning(r, 128);
  }
  return 0;
}

long exitMCLibrary(long phase) {
  if (phase != 1) return 0;
  MC_LIST* b = p_mc_list;
  if (p_nc_list) {
    __atomic_store_n(&p_nc_list->cycle_hook, NULL, __ATOMIC_RELEASE);
    p_nc_list->cycle_hook_arg = NULL;
    p_nc_list->cyc_data_hook = NULL;
    p_nc_list->cyc_data_hook_arg = NULL;
  }
  if (b) {
    /* unlink what the binding linked: the elements' slots and the state words that the
     * NC manager would otherwise read from the freed block */
    for (unsigned i = 0; i < 2u * b->channelCount; ++i) {
      MC_OBJ* o = &b->pMcObjs[i];
      NC_OBJ_ELE* ele = o->pObjEle;
      if (!ele) continue;
      if (ele->mc_obj == o) ele->mc_obj = NULL;
      uint8_t* cfg = (uint8_t*)ele->axis_state;
      if (cfg && (void*)(uintptr_t)mc_u32(cfg, NC_AXST_STATE_WORD) == &o->plcState) mc_put_ptr(cfg, NC_AXST_STATE_WORD, NULL);
    }
    p_mc_list = NULL;
    TMP_free(b->blockSize, b);
  }
  p_nc_list = NULL;
  p_NetTraceInfo_MC_FB = NULL;
  p_EnterErrorRecord = NULL;
  p_McNcaction_pParStruct = NULL;
  return 0;
}

ZR_MODULE_DEFINE("orv10_mc", 0, Init, exitMCLibrary, 1, 0);
