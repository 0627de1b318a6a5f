// Test helper: a configuration summary built in memory (interfaces, nodes, deployment
// entries), as the configuration reading would hand it to the NC list construction, and
// the NC manager's element chained into the system anchor.
#pragma once
#include "startup/nc_list_init.h"
#include "zr/anchor.h"
#include "zr/sm.h"
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Collects interfaces, nodes and deployment records in its own arrays, then `finish` counts them
// and points `info` at them. The summary holds pointers into this object, so the object must stay
// alive and in place while the summary is used, and everything must be added before `finish`.
struct TestConfig {
  NC_CFG_SEC sec{};
  NC_CFG_PLK_IF plk[2]{};
  NC_CFG_HXR_IF hxr[2]{};
  std::vector<NC_DEPL_REC> depl;
  // A deque keeps its elements in place when it grows, so the `c_str()` pointers handed out by
  // `text` survive later calls, even for short strings stored inside the string object.
  std::deque<std::string> texts;  // stable storage for the text references
  std::vector<uint32_t> words;
  NC_CFG_INFO info{};
  uint16_t plk_n = 0, hxr_n = 0;

  TestConfig() {
    sec.mark = NC_CFG_MARK;
    sec.trace_per_node = 500;
    sec.trace_extra = 252;
    sec.task_class = 1;
    sec.netinit_default = 1;
    sec.auto_netinit = 1;
    sec.fb_trace = 1;
    // Up to 32 records fit without reallocation, which keeps the references returned by `object`
    // valid while more are added.
    depl.reserve(32);
  }
  NC_TEXT_REF text(const std::string& s) {
    texts.push_back(s);
    return {texts.back().c_str(), static_cast<uint32_t>(texts.back().size())};
  }
  // At most two calls fit `plk`. The copy stops one byte short of the zeroed name field, so a long
  // name is cut but stays terminated.
  void plk_if(const char* name, std::initializer_list<uint16_t> nodes) {
    NC_CFG_PLK_IF& r = plk[plk_n++];
    std::strncpy(r.name, name, sizeof r.name - 1);
    int i = 0;
    for (uint16_t n : nodes) r.nodes[i++] = n;
    r.node_count = static_cast<uint8_t>(i);
  }
  void hxr_if(const char* name, uint8_t task_class, std::initializer_list<uint16_t> nodes) {
    NC_CFG_HXR_IF& r = hxr[hxr_n++];
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.task_class = task_class;
    int i = 0;
    for (uint16_t n : nodes) r.nodes[i++] = n;
    r.node_count = static_cast<uint8_t>(i);
  }
  NC_DEPL_REC& object(const char* name, uint16_t type, int16_t if_type, uint16_t if_index,
                      uint16_t node, uint16_t channel) {
    NC_DEPL_REC r{};
    r.if_type = if_type;
    r.if_index = if_index;
    r.node_nr = node;
    r.obj_type = type;
    r.channel = channel;
    r.depl_subtype = NC_SUBTYP_NCMAN;
    r.name = text(name);
    depl.push_back(r);
    return depl.back();
  }
  // With one PLK interface of 2 nodes and one HXR interface of 3, `if_count` is 2,
  // `hxr_node_count` 3 and `node_count` 5.
  NC_CFG_INFO* finish(uint32_t trace_entries = 1000) {
    info.cfg = reinterpret_cast<uint8_t*>(&sec);
    info.cfg_len = sizeof sec;
    info.plk_count = plk_n;
    info.plk_if = plk;
    info.hxr_count = hxr_n;
    info.hxr_if = hxr;
    info.if_count = static_cast<uint16_t>(plk_n + hxr_n);
    uint32_t nodes = 0;
    for (int i = 0; i < plk_n; ++i) nodes += plk[i].node_count;
    info.hxr_node_count = 0;
    for (int i = 0; i < hxr_n; ++i) info.hxr_node_count = static_cast<uint16_t>(info.hxr_node_count + hxr[i].node_count);
    info.node_count = nodes + info.hxr_node_count;
    info.trace_entries = trace_entries;
    // 65535 entries still give 16; 65536 give 28.
    info.trace_hdr_size = trace_entries > 65535 ? 28 : 16;
    info.depl_count = static_cast<int32_t>(depl.size());
    info.depl = depl.data();
    // The extra word keeps `data()` pointing at real storage even without deployment records.
    words.assign(depl.size() + 1, 0);
    info.depl_words = words.data();
    // Taken from `sec`, not from the interfaces' own task classes, and copied here, so `sec` must
    // be set before `finish`.
    info.hxr_task_class1 = hxr_n ? sec.task_class : 0;
    info.drvtrc_buf_size = sec.trace_extra;
    return &info;
  }
};

// Chains the NC manager's element into the anchor with the two entries, as the start-up
// does once the list is complete.
inline nc_list_ele* chain_manager_element(MC_NC_LIST* list, void* alloc_entry, void* access_entry) {
  auto* e = static_cast<nc_list_ele*>(SM_malloc(1, sizeof(nc_list_ele)));
  std::memset(e, 0, sizeof *e);
  e->revision = NC_LIST_REVISION;
  e->type = NC_ELE_TYPE_MANAGER;
  e->nc_list = list;
  e->ncalloc_hw = alloc_entry;
  e->ncaccess_hw = access_entry;
  e->nclink = &list->nclink;
  auto* a = static_cast<unsigned char*>(GetRpsAnchorAddress(0));
  // Copies the pointer itself, not the element, replacing whatever the anchor held at that offset.
  std::memcpy(a + ZR_ANCHOR_OFS_CHAIN, &e, sizeof e);
  return e;
}
