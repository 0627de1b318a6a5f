// A hand-made NC list behind a test allocation entry in the system anchor, for what the
// NC manager never builds: CAN modules, malformed lists, refused services. Each module
// has its nine elements (three axes, three virtual axes, three module objects) chained
// in one list, every axis its 1,228-byte structure and its axis state record; the
// network globals, the multi-axis trace object and the NC manager's functions are
// recording stand-ins. A request's answer can be replaced (`answer`) to refuse it.
#pragma once
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include "orv10/nc_list.h"
#include "zr/anchor.h"
#include "zr/nc.h"
#include "zr/sim/reset.h"
#include "zr/sim/syslog.h"
#include <cstdio>

namespace mctest {

struct HandModule {
  NC_MOD mod{};
  NC_OBJ_ELE ele[9]{};
  std::vector<uint8_t> data[6];
  NC_AXIS_STATE state[6]{};
};

struct TraceCall {
  void* axis;
  unsigned short kind, event, v1, v2, v3;
};
struct ErrorCall {
  void* axis;
  ErrorRecord rec;
};

class HandList {
 public:
  using Key = std::tuple<unsigned, unsigned, unsigned>;  // channel, type, index

  HandList() {
    list.revision = NC_LIST_REVISION;
    list.version = 0x5092;
    net_global.size = NC_NET_GLOBAL_SIZE;
    net_global.version = 0x5092;
    trace.size = NC_MULTI_TRACE_SIZE;
    trace.version = 0x5092;
    std::memset(can_desc, 0, sizeof can_desc);
  }
  HandList(const HandList&) = delete;
  HandList& operator=(const HandList&) = delete;

  // A module of this kind on an interface with `channels` axis channels; its axes are
  // bound to the list once `install` runs.
  HandModule& add(uint16_t kind, uint8_t if_index, uint8_t channels) {
    modules.emplace_back();
    HandModule& m = modules.back();
    m.mod.kind = kind;
    m.mod.if_index = if_index;
    m.mod.used_channels = channels;
    m.mod.node = static_cast<uint8_t>(modules.size());
    for (int i = 0; i < 9; ++i) {
      NC_OBJ_ELE& e = m.ele[i];
      e.obj_type = i < 3 ? NC_OBJ_AXIS : i < 6 ? NC_OBJ_V_AXIS : NC_OBJ_MODULE;
      e.index = static_cast<uint16_t>(i % 3);
      e.mark = NC_ELE_MARK;
      e.self = &e;
      e.module = &m.mod;
      if (i < 6) {
        m.data[i].assign(NC_AXIS_SIZE, 0);
        auto* ax = reinterpret_cast<ORV10AXIS_typ*>(m.data[i].data());
        ax->element = &e;
        ax->size = NC_AXIS_SIZE;
        ax->obj_type = e.obj_type;
        ax->index = e.index;
        ax->if_kind = static_cast<uint16_t>(kind - NC_MOD_KIND_BASE);
        ax->if_index = if_index;
        ax->node = m.mod.node;
        std::snprintf(ax->name, sizeof ax->name, "%s%zu_%d", i < 3 ? "X" : "V", modules.size(), i % 3);
        e.data = ax;
        e.axis_state = &m.state[i];
      }
    }
    return m;
  }
  static ORV10AXIS_typ* axis(HandModule& m, int i) { return reinterpret_cast<ORV10AXIS_typ*>(m.data[i].data()); }

  // Links the modules and elements and chains the list's element into the anchor.
  void install() {
    NC_OBJ_ELE* prev = nullptr;
    for (size_t k = 0; k < modules.size(); ++k) {
      HandModule& m = modules[k];
      m.mod.first_ele = &m.ele[0];
      m.mod.next = k + 1 < modules.size() ? &modules[k + 1].mod : nullptr;
      m.mod.list = &list;
      for (auto& e : m.ele) {
        if (prev) prev->next = &e;
        prev = &e;
      }
    }
    list.first_module = modules.empty() ? nullptr : &modules[0].mod;
    if (module_count < 0) list.module_count = static_cast<uint16_t>(modules.size());
    else list.module_count = static_cast<uint16_t>(module_count);
    net_global.element = &net_global_ele;
    net_global_ele.data = &net_global;
    net_global_ele.self = &net_global_ele;
    net_global_ele.mark = NC_ELE_MARK;
    net_global_ele.obj_type = NC_OBJ_NET_GLOBAL;
    std::memset(anchor_ele, 0, sizeof anchor_ele);
    anchor_ele[0] = 2;
    anchor_ele[1] = ZR_NC_ELE_TYPE_MANAGER;
    put(anchor_ele + ZR_NC_ELE_OFS_LIST, &list);
    put(anchor_ele + ZR_NC_ELE_OFS_ALLOC, reinterpret_cast<void*>(&HandList::alloc_hw));
    current() = this;
    put(static_cast<unsigned char*>(GetRpsAnchorAddress(0)) + ZR_ANCHOR_OFS_CHAIN, anchor_ele);
  }

  // The answer of a request instead of the list's own (0 with address 0 for a null).
  void answer(unsigned channel, unsigned type, unsigned index, UINT result, UDINT address = 0) {
    answers[{channel, type, index}] = {result, address};
  }

  MC_NC_LIST list{};
  std::deque<HandModule> modules;
  int module_count = -1;  // the header's count; -1: the modules added
  ncNET_GLOBAL net_global{};
  NC_OBJ_ELE net_global_ele{};
  NC_MULTI_TRACE trace{};
  NC_CAN_CYC_DESC can_desc[4];  // the CAN interfaces' cyclic-data descriptors
  std::vector<TraceCall> traces;
  std::vector<ErrorCall> errors;
  std::vector<Key> requests;

 private:
  static HandList*& current() {
    static HandList* c = nullptr;
    return c;
  }
  static void put(unsigned char* p, const void* v) {
    UDINT a = static_cast<UDINT>(reinterpret_cast<uintptr_t>(v));
    std::memcpy(p, &a, 4);
  }
  static UDINT adr(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }
  static void trace_fn(MC_NC_LIST*, void* axis, unsigned short kind, unsigned short event, unsigned short v1,
                       unsigned short v2, unsigned short v3) {
    current()->traces.push_back({axis, kind, event, v1, v2, v3});
  }
  static unsigned short error_fn(MC_NC_LIST*, void* axis, const ErrorRecord* rec) {
    current()->errors.push_back({axis, *rec});
    return 0;
  }
  static unsigned short par_struct_fn(MC_NC_LIST*, void*, uint32_t, unsigned short, unsigned short, unsigned short) {
    return 0;
  }
  static unsigned short text_fn(MC_NC_LIST*, void*, unsigned short) { return 0; }

  static UINT alloc_hw(UINT m, UINT c, UINT t, UINT i, UDINT* a, void*) {
    HandList* h = current();
    h->requests.emplace_back(c, t, i);
    auto it = h->answers.find({c, t, i});
    if (it != h->answers.end()) {
      *a = it->second.second;
      return it->second.first;
    }
    if (m != 0x8000) return 10703;
    if (c == 0xFFFF && t == 0xFFFF) {
      switch (i) {
        case 0xFFFF: *a = adr(&h->list); return 0;
        case 0xFFF8: *a = adr(reinterpret_cast<void*>(&text_fn)); return 0;
        case 0xFFF7: *a = adr(reinterpret_cast<void*>(&trace_fn)); return 0;
        case 0xFFFC: *a = adr(reinterpret_cast<void*>(&par_struct_fn)); return 0;
        case 0xFFF5: *a = adr(reinterpret_cast<void*>(&error_fn)); return 0;
        default: return 10703;
      }
    }
    if (c == 1 && t == NC_OBJ_NET_GLOBAL && i == 1) { *a = adr(&h->net_global); return 0; }
    if (c == 1 && t == NC_OBJ_MULTI_TRACE && i == 1) { *a = adr(&h->trace); return 0; }
    if (t == 255 && i == 1 && (c & 0xFFu) == 1 && (c >> 8) < 4) { *a = adr(&h->can_desc[c >> 8]); return 0; }
    return 10703;
  }

  alignas(4) unsigned char anchor_ele[64];
  std::map<Key, std::pair<UINT, UDINT>> answers;
};

// The system logger's entries, oldest first, as "number info text".
inline std::vector<std::string> logged() {
  std::vector<std::string> v;
  for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
    zr_syslog_entry e;
    zr_syslog_get(i, &e);
    v.push_back(std::to_string(e.number) + " " + std::to_string(e.info) + " " + e.text);
  }
  return v;
}

}  // namespace mctest
