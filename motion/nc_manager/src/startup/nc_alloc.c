/* ncalloc_hw and ncaccess_hw: request codes in the order the service tests them, the
 * objects of the NC modules, and the cyclic-data buffers of the axis channels. Every
 * refusal is a number without a logger entry; the out word is cleared first and may have
 * been written even for a refusal (trace objects, network globals, cyclic data). */
#include "startup/nc_alloc.h"
#include "nc_anchor.h"
#include "startup/nc_entries.h"
#include "nc_errrec.h"
#include "nc_trace.h"
#include "nc_util.h"
#include "config/nc_config_summary.h"
#include "config/nc_msg_text.h"
#include <string.h>

/* Turns numeric requests and object names into 32-bit addresses inside the NC list. ncalloc_hw
   tests fixed codes first, then the list-wide objects, then searches the module chain; ncaccess_hw
   searches the deployment table by name. Both normally end in ncalloc_standard_nc_obj, which
   refuses after a module error and otherwise marks the element as allocated. Requests for cyclic
   data take their own path and may create a network entry through nc_CECreate_alloc. */
#define ADR(p) ((uint32_t)(uintptr_t)(p))

/* Low half first, the order in which nc_list_alloc stores the address: {0x5678, 0x1234} gives
   0x12345678. */
static uint32_t halves(const uint16_t h[2]) { return (uint32_t)h[0] | ((uint32_t)h[1] << 16); }

/* At least one deployment entry is an axis of a network module. */
static int has_network_axis(const MC_NC_LIST* list) {
  const NC_DEPL_REC* d = (const NC_DEPL_REC*)list->depl;
  /* A null table ends the loop before its first pass, so a list without deployment has no network
     axis. */
  for (int32_t i = 0; d && i < list->depl_count; ++i)
    if (d[i].obj_type == NC_OBJ_AXIS && d[i].if_type == NC_IFTYP_PLK) return 1;
  return 0;
}

/* An unknown code leaves the word at the 0 that ncalloc_hw wrote. Codes 0xFFFE and 0xFFF6 hand out
   a stored address, not the address of the list field holding it. */
static unsigned short service_code(MC_NC_LIST* list, unsigned short code, uint32_t* a) {
  switch (code) {
    case 0xFFFF: *a = ADR(list); return 0;
    case 0xFFFE: *a = halves(list->cfg_data); return 0;
    case 0xFFFD: *a = ADR(&CNC_ncaction_hw); return 0;
    case 0xFFFC: *a = ADR(&McNcaction_pParStruct); return 0;
    case 0xFFFB: *a = ADR(&list->nclink); return 0;
    case 0xFFF8: *a = ADR(&message_text_export); return 0;
    case 0xFFF7: *a = ADR(&NetTraceInfo_MC_FB); return 0;
    case 0xFFF6: *a = ADR(list->cnc_list); return 0;
    case 0xFFF5: *a = ADR(&EnterErrorRecord); return 0;
    case 0xFFF4: *a = ADR(&NetTraceInfo_pardat6B); return 0;
    case 0xFFF3: *a = ADR(&OrvantHwInfoVersionIndependent); return 0;
    case 0xFFF1: *a = ADR(&list->nwc_ctrl); return 0;
    default: return NC_ALLOC_NOT_FOUND;
  }
}

/* Marks the object allocated; its commands are enabled unless a link holds them. */
static void allocate_object(NC_OBJ_ELE* ele) {
  ele->enable_bits |= NC_ENABLE_ALLOCATED;
  /* While a link holds the commands, only the allocated bit is set and cmd_enabled keeps its
     value. */
  if (!(ele->enable_bits & NC_ENABLE_LINK_HELD)) ele->cmd_enabled = 1;
}

/* The trace objects and the network globals (module 0x8000, channel 1). */
static unsigned short global_object(MC_NC_LIST* list, NC_OBJ_ELE* ele, void* data, uint32_t* a) {
  if (!ele || !data) return NC_ALLOC_NOT_FOUND;
  *a = ADR(data);
  /* The address is already written here, but after a start-up error the element is not marked as
     allocated. */
  if (list->startup_err) return NC_ALLOC_STARTUP_ERROR;
  allocate_object(ele);
  return 0;
}

static NC_OBJ_ELE* net_global_ele(MC_NC_LIST* list) {
  return list->net_global ? ((ncNET_GLOBAL*)list->net_global)->element : NULL;
}

/* The low byte of channel is the node, the high byte the interface index: 0x0102 asks for node 2
   on interface 1. */
static NC_MOD* find_module(MC_NC_LIST* list, unsigned short kind, unsigned short channel) {
  for (NC_MOD* m = list->first_module; m; m = m->next)
    if (m->kind == kind && m->node == (channel & 0xFFu) && m->if_index == (channel >> 8)) return m;
  return NULL;
}

/* Types 256 to 259: the cyclic data buffer of an axis channel. */
static unsigned short cyclic_data(NC_MOD* mod, unsigned short type, unsigned short index,
                                  uint32_t* a) {
  /* index packs three values: channel choice in bits 12 to 15, task class in bits 8 to 11, length
     in the low byte. 0x2108 means choice 2, class 1 and 8 bytes. */
  unsigned sel_ch = index >> 12;
  if (sel_ch > 3) return NC_ALLOC_NOT_FOUND;
  /* Choices 0 and 1 both mean channel 0; 2 gives channel 1 and 3 gives channel 2. */
  const unsigned ch = sel_ch <= 1 ? 0 : sel_ch - 1;
  const int to_drive = (type == 256 || type == 258);
  uint8_t* rec = (uint8_t*)&mod->cyc_par[ch];
  unsigned max_len;
  if (to_drive) {
    *a = ADR(rec + 56);
    max_len = rec[164];
  } else {
    *a = ADR(rec + 108);
    /* Data from the drive may be 8 bytes longer when byte 188 of the record is at least 8. */
    max_len = rec[184] + (rec[188] >= 8 ? 8u : 0u);
  }
  NC_CYC_DATA_REC* cd = &mod->cyc_data[ch];
  if (!mod->channel[ch].present) return NC_ALLOC_NO_CHANNEL;
  if (cd->plcopen_reserved) return NC_ALLOC_RESERVED;
  const uint8_t rec_len = to_drive ? cd->to_len : cd->from_len;
  /* Types 256 and 257 need active cyclic operation, and any length already recorded for the
     direction answers 1 without comparing class or size. Types 258 and 259 skip both tests. */
  if (type <= 257) {
    if (!mod->cyclic_active) return NC_ALLOC_NOT_ACTIVE;
    if (rec_len) return 1;
  }
  unsigned selector = (index >> 8) & 0xFu;
  if (selector == 0) selector = 1;
  if (selector > 3) return NC_ALLOC_SELECTOR;
  const unsigned len = index & 0xFFu;
  if (len == 0 || len > max_len) return NC_ALLOC_LENGTH;
  /* An HXR module gets no new entry: the request succeeds only if its class equals the one
     init_module_record gave the module. */
  if (mod->kind == NC_MOD_KIND_HXR) return selector == mod->hxr_task_class ? 0 : NC_ALLOC_SELECTOR;
  if (type <= 257) return nc_CECreate_alloc(mod, ch, type, selector, len);
  uint8_t* r_sel = to_drive ? &cd->to_selector : &cd->from_selector;
  uint8_t* r_len = to_drive ? &cd->to_len : &cd->from_len;
  /* A repeated request for 258 or 259 must name the same class and length and find the entry
     complete, a flag that nc_CECreate_alloc sets. It then answers 1 instead of 0. */
  if (*r_len) {
    if (*r_sel != selector || *r_len != len || !cd->complete) return NC_ALLOC_MISMATCH;
    return 1;
  }
  *r_sel = (uint8_t)selector;
  *r_len = (uint8_t)len;
  /* Up to step 500 the class and length are only recorded and 0 is returned; beyond it the entry
     is created at once. */
  if (mod->netinit_step > 500) return nc_CECreate_alloc(mod, ch, type, selector, len);
  return 0;
}

void enable_nc_object_cmd(NC_MOD* mod, NC_OBJ_ELE* ele) {
  allocate_object(ele);
  /* Module objects follow three real and three virtual axes, so channel 1 has its module object at
     element 7. That object gets the allocated bit but not cmd_enabled. */
  if (ele->index < NC_AXIS_CHANNELS && mod->first_ele) {
    NC_OBJ_ELE* modobj = &mod->first_ele[6 + ele->index];
    modobj->enable_bits |= NC_ENABLE_ALLOCATED;
  }
}

unsigned short ncalloc_standard_nc_obj(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele) {
  /* This comes before the refusals, so an element without a deployment entry is put in use even if
     the request then fails. */
  if (!ele->depl) set_nc_object_in_use_without_nc_mapping(list, mod, ele);
  if (mod->err_number) return NC_ALLOC_STARTUP_ERROR;
  if (ele->index >= NC_AXIS_CHANNELS || !mod->channel[ele->index].present) return NC_ALLOC_NO_CHANNEL;
  enable_nc_object_cmd(mod, ele);
  return 0;
}

unsigned short ncalloc_hw(unsigned short module, unsigned short channel, unsigned short type,
                          unsigned short index, uint32_t* address, MC_NC_LIST* list) {
  if (!address) return NC_ALLOC_NOT_FOUND;
  *address = 0;
  /* element_count is still 0 when nc_list_init returned early because no modules are configured. */
  if (!list || list->element_count == 0) return NC_ALLOC_NOT_FOUND;
  if (module == 0x8000u && channel == 0xFFFFu) {
    if (type == 0xFFF1u && index == 1) { *address = ADR(&list->sim); return 0; }
    if (type == 0xFFF0u && (index == 1 || index == 2)) { *address = ADR(&list->hxr[index - 1]); return 0; }
    if (type == 0xFFFFu) return service_code(list, index, address);
    return NC_ALLOC_NOT_FOUND;
  }
  if (module == 0x8FFFu && channel == 0xFFFFu && type == 0xFFFFu && index == 0xE000u) {
    if (!has_network_axis(list)) return NC_ALLOC_NOT_FOUND;
    *address = ADR(&TqbMotionAction_Frame);
    return 0;
  }
  /* A type that matches none of these tests falls through to the module search below. */
  if (module == 0x8000u && channel == 1) {
    if (type == NC_OBJ_MULTI_TRACE && index == 1)
      return global_object(list, list->multi_trace_ele, list->multi_trace_data, address);
    if (type == NC_OBJ_MULTI_TRACE && index == 2) {
      /* The element pointer is read from the first word of the trace data, so the data pointer
         must be tested before it. */
      if (!list->trace2_data) return NC_ALLOC_NOT_FOUND;
      return global_object(list, *(NC_OBJ_ELE**)list->trace2_data, list->trace2_data, address);
    }
    if (type == NC_OBJ_NET_GLOBAL && index == 1)
      return global_object(list, net_global_ele(list), list->net_global, address);
  }
  NC_MOD* mod = find_module(list, module, channel);
  if (!mod) return NC_ALLOC_NOT_FOUND;
  if (type == 272) { *address = ADR(&mod->frame_counter); return 0; }
  if (type >= 256 && type <= 259) return cyclic_data(mod, type, index, address);
  if (type != NC_OBJ_AXIS && type != NC_OBJ_MODULE && type != NC_OBJ_V_AXIS) return NC_ALLOC_NOT_FOUND;
  NC_OBJ_ELE* ele = NULL;
  /* The caller's index counts from 1. Index 0 wraps to 0xFFFF and matches no element, as those are
     numbered 0 to 2. */
  for (unsigned i = 0; i < NC_ELE_PER_MODULE && mod->first_ele; ++i)
    if (mod->first_ele[i].obj_type == type && mod->first_ele[i].index == (uint16_t)(index - 1)) {
      ele = &mod->first_ele[i];
      break;
    }
  if (!ele) return NC_ALLOC_NOT_FOUND;
  /* init_module_elements enables the virtual axis of a channel when it finds a deployment entry
     for it. */
  if (type == NC_OBJ_V_AXIS && !mod->channel[ele->index].vaxis_enabled) return NC_ALLOC_NOT_FOUND;
  *address = ADR(ele->data);
  return ncalloc_standard_nc_obj(list, mod, ele);
}

unsigned short ncaccess_hw(unsigned short mode, const char* name, uint32_t* address,
                           MC_NC_LIST* list) {
  if (!address) return NC_ALLOC_NOT_FOUND;
  *address = 0;
  if (!list || !name) return NC_ALLOC_NOT_FOUND;
  const size_t n = strlen(name);
  NC_DEPL_REC* d = (NC_DEPL_REC*)list->depl;
  for (int32_t i = 0; d && i < list->depl_count; ++i) {
    /* Lengths are compared before bytes, so a mere prefix does not match and the stored name needs
       no terminator. The first matching entry decides the result. */
    if (d[i].name.len != n || !d[i].name.ptr || memcmp(d[i].name.ptr, name, n) != 0) continue;
    NC_OBJ_ELE* ele = (NC_OBJ_ELE*)d[i].p_nc_obj_ele;
    if (!ele) return NC_ALLOC_NO_ELEMENT;
    *address = ADR(ele->data);
    /* This mode skips the module's error test and leaves the element's state unchanged. */
    if (mode == NC_ACCESS_NO_ALLOC) return 0;
    return ncalloc_standard_nc_obj(list, ele->module, ele);
  }
  return NC_ALLOC_NOT_FOUND;
}

void nc_list_ele_enter(nc_list_ele* e, MC_NC_LIST* list) {
  e->nc_list = list;
  e->nclink = &list->nclink;
  /* the two entries last, published: ncaccess and ncalloc look for them, and whoever
   * finds one finds the whole list */
  nc_publish_word(&e->ncaccess_hw, (uint32_t)(uintptr_t)&ncaccess_hw);
  nc_publish_word(&e->ncalloc_hw, (uint32_t)(uintptr_t)&ncalloc_hw);
}
