// A drive channel wired by hand on top of AxisRig: its real axis (axis 0) and virtual
// axis (axis 1) with their node record, the POWERLINK limits row, the ParID tables, both
// axes initialised (initState 18) and the channel's cyclic data configured, and an action
// entry that answers like the NC manager for the requests the tests need (1/257 takes the
// current error off the counts; 165/268 reports the type set in `par_type`, or refuses
// with `par_refusal`).
#pragma once
#include <cstring>
#include "mc_axis_rig.hpp"
#include "mc_axis_state.h"
#include "mc_cycdata.h"
#include "mc_tables.h"
#include "zr/sim/reset.h"

namespace mctest {

class ChannelRig : public AxisRig {
 public:
  ChannelRig() : AxisRig(2) {
    zr_platform_reset();
    node.pNcModule = &mod;
    node.pMcMod = mcmod(0);
    node.pCycLimits = &mc_cyc_limits[MC_CYC_ROW_PLK];
    node.cycleTime = 0.001f;
    mcmod(0)->pMcObjReal = obj(0);
    mod.used_channels = 1;
    mod.action_slot = reinterpret_cast<void*>(&ChannelRig::answer);
    self() = this;
    for (int i = 0; i < 2; ++i) {
      MC_OBJ* o = obj(i);
      o->pNode = &node;
      o->pParIdTab = i == 0 ? mc_parid_real : mc_parid_virtual;
      o->initState = 18;
      o->initDoneFlag = 1;
      o->plcState = i == 0 ? mcAXIS_DISABLED : mcAXIS_STANDSTILL;
      axes[static_cast<size_t>(i)].ele.active = 1;
      axes[static_cast<size_t>(i)].ele.ready = 1;
      axes[static_cast<size_t>(i)].put8(NC_AX_NET_INIT, 1);
      axes[static_cast<size_t>(i)].put8(NC_AX_NET_UP, 1);
      axes[static_cast<size_t>(i)].put8(NC_AX_DRIVE_READY, 1);
      axes[static_cast<size_t>(i)].put16(NC_AX_OVERRIDE_V, 10000);
      axes[static_cast<size_t>(i)].put16(NC_AX_OVERRIDE_A, 10000);
    }
    MC_CYC_SECTION& c = mcmod(0)->cyc;
    c.readCap = 18;
    c.writeCap = 10;
    c.cycConfigured = 1;
    c.divReload = c.divCount = 1;
    mcmod(0)->cycCfgState = 9;
    mcmod(0)->cycRunning = 1;
  }
  ~ChannelRig() { self() = nullptr; }
  // The NC manager's outcome of the list last handed over. Accepting copies each
  // transferred value of a shadowed list into the shadow its entry names, as the NC
  // manager does for entry format 255, so a later list leaves out what the drive holds.
  void accept(int i = 0) {
    MC_PAR_LIST& l = obj(i)->parList;
    if (l.hdr.entryFormat == MC_ENTRY_SHADOWED) {
      for (unsigned e = 0; e < entries(i); ++e) {
        const MC_PAR_ENTRY& en = l.entry[e];
        const unsigned n = en.ValueLength < sizeof en.Value ? en.ValueLength : sizeof en.Value;
        if (en.pShadow) std::memcpy(en.pShadow, en.Value, n);
      }
    }
    l.hdr.accepted = 1;
    l.hdr.transferred = entries(i);
  }
  void reject(int i = 0) { obj(i)->parList.hdr.rejected = 1; }
  const MC_PAR_LIST& list(int i = 0) { return obj(i)->parList; }
  unsigned entries(int i = 0) { return list(i).hdr.length / 20u; }
  uint32_t value(int e, int i = 0) {
    uint32_t v = 0;
    std::memcpy(&v, list(i).entry[e].Value, 4);
    return v;
  }
  float valuef(int e, int i = 0) {
    float v = 0;
    std::memcpy(&v, list(i).entry[e].Value, 4);
    return v;
  }

  MC_NODE node{};
  uint16_t par_type = 0xFFFF, par_length = 0xFFFF;
  uint16_t par_refusal = 0;  // the answer to 165/268 instead of the type: busy (1) or an error

 private:
  static ChannelRig*& self() {
    static ChannelRig* r = nullptr;
    return r;
  }
  static unsigned short answer(NC_OBJ_ELE* ele, unsigned short s, unsigned short a, unsigned short fb) {
    ChannelRig* r = self();
    r->calls.push_back({ele, s, a, fb});
    auto* ax = static_cast<ORV10AXIS_typ*>(ele->data);
    if (s == 1 && a == 257 && r->action_result == 0) {  // a busy object takes nothing
      uint8_t* counts = reinterpret_cast<uint8_t*>(ax) + NC_AX_ERR_COUNTS;
      for (int k = 0; k < 3; ++k)
        if (counts[k]) {
          --counts[k];
          break;
        }
    } else if (s == 165 && a == 268) {
      if (r->par_refusal) return r->par_refusal;
      ax->par_type = r->par_type;
      ax->par_type2 = r->par_length;
    } else if (s == 567 && r->action_result == 0) {
      MC_PAR_LIST_HDR* h = static_cast<MC_PAR_LIST_HDR*>(ax->par_pointer);
      h->transferred = 0;
      h->accepted = h->rejected = h->aborted = 0;
    }
    return r->action_result;
  }
};

}  // namespace mctest
