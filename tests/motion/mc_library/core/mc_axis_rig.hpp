// Axes wired to their records by hand, without a binding: each with its axis structure,
// NC object element, axis state record, MC_OBJ and its channel's MC_MOD, in one module
// record whose action entry records its calls and answers `action_result`. The
// library's globals name a stand-in NC list while the rig lives.
#pragma once
#include <cstring>
#include <memory>
#include <vector>
#include "mc_globals.h"
#include "mc_records.h"

namespace mctest {

struct RigAxis {
  std::vector<uint8_t> data = std::vector<uint8_t>(NC_AXIS_SIZE);
  NC_OBJ_ELE ele{};
  NC_AXIS_STATE state{};
  ORV10AXIS_typ* ax() { return reinterpret_cast<ORV10AXIS_typ*>(data.data()); }
  MC_OBJ* obj() { return static_cast<MC_OBJ*>(ele.mc_obj); }
  void put8(unsigned ofs, uint8_t v) { data[ofs] = v; }
  void put16(unsigned ofs, uint16_t v) { std::memcpy(&data[ofs], &v, 2); }
  void put32(unsigned ofs, uint32_t v) { std::memcpy(&data[ofs], &v, 4); }
  void putf(unsigned ofs, float v) { std::memcpy(&data[ofs], &v, 4); }
};

struct ActionCall {
  NC_OBJ_ELE* ele;
  unsigned short subject, action, fb;
};

class AxisRig {
 public:
  // `count` axes; even ones real (type 1), odd ones virtual (type 4), channel i / 2.
  explicit AxisRig(int count = 2) : axes(static_cast<size_t>(count)) {
    saved_list = p_nc_list;
    saved_mc = p_mc_list;
    p_nc_list = &nc;
    list_.pMcObjs = objs_;
    list_.pMessageText = &text_;
    p_mc_list = &list_;
    initError = 0;
    mod.action_slot = reinterpret_cast<void*>(&AxisRig::action);
    current() = this;
    for (int i = 0; i < count; ++i) {
      RigAxis& a = axes[static_cast<size_t>(i)];
      ORV10AXIS_typ* ax = a.ax();
      ax->element = &a.ele;
      ax->size = NC_AXIS_SIZE;
      ax->obj_type = (i % 2) ? NC_OBJ_V_AXIS : NC_OBJ_AXIS;
      ax->if_kind = 1;
      a.ele.data = ax;
      a.ele.self = &a.ele;
      a.ele.mark = NC_ELE_MARK;
      a.ele.obj_type = ax->obj_type;
      a.ele.index = static_cast<uint16_t>(i / 2);
      a.ele.module = &mod;
      a.ele.axis_state = &a.state;
      MC_OBJ& o = objs_[i];
      std::memset(&o, 0, sizeof o);
      o.pMcList = &list_;
      o.pMcMod = &mods_[i / 2];
      o.pObjEle = &a.ele;
      o.factor = 1;
      o.invFactor = 1.0f;
      o.halfInvFactor = 0.5f;
      o.decelLimitMode = 255;
      o.parList.hdr.transferred = 1;
      a.ele.mc_obj = &o;
    }
  }
  ~AxisRig() {
    p_nc_list = saved_list;
    p_mc_list = saved_mc;
    initError = 0;
    current() = nullptr;
  }
  AxisRig(const AxisRig&) = delete;
  AxisRig& operator=(const AxisRig&) = delete;

  ORV10AXIS_typ* ax(int i) { return axes[static_cast<size_t>(i)].ax(); }
  MC_OBJ* obj(int i) { return &objs_[i]; }
  MC_MOD* mcmod(int i) { return &mods_[i]; }
  MC_LIST* mclist() { return &list_; }

  std::vector<RigAxis> axes;
  MC_NC_LIST nc{};
  NC_MOD mod{};
  std::vector<ActionCall> calls;
  unsigned short action_result = 0;

 private:
  static AxisRig*& current() {
    static AxisRig* r = nullptr;
    return r;
  }
  static unsigned short action(NC_OBJ_ELE* ele, unsigned short s, unsigned short a, unsigned short fb) {
    current()->calls.push_back({ele, s, a, fb});
    return current()->action_result;
  }
  MC_NC_LIST* saved_list;
  MC_LIST* saved_mc;
  MC_LIST list_{};
  MC_MSG_TEXT_REQ text_{};
  MC_OBJ objs_[8];
  MC_MOD mods_[4]{};
};

}  // namespace mctest
