// The slave axes of the coupling benchmarks, wired by hand: `n` drive channels, each with
// its real axis (the slave) and its virtual axis (the master, on the same drive channel:
// no position transfer), both initialised, networked, controller on and homed, standing,
// with factor 1000 and a free parameter list. The globals of the NC manager and the
// library point at them.
#pragma once
#include <cstring>
#include <vector>
#include "mc_globals.h"
#include "mc_tables.h"
#include "mc_axis_state.h"

namespace zrbench {

struct SlaveAxes {
  explicit SlaveAxes(unsigned n) : axes(2 * n, std::vector<uint8_t>(NC_AXIS_SIZE)), eles(2 * n), states(2 * n),
                                   objs(2 * n), mcmods(n) {
    const unsigned kSlaves = n;
    p_nc_list = &nc;
    list.pMcObjs = objs.data();
    p_mc_list = &list;
    for (unsigned i = 0; i < 2 * kSlaves; ++i) {
      auto* a = ax(i);
      NC_OBJ_ELE& e = eles[i];
      std::memset(&e, 0, sizeof e);
      a->element = &e;
      a->size = NC_AXIS_SIZE;
      a->obj_type = (i & 1u) ? NC_OBJ_V_AXIS : NC_OBJ_AXIS;
      a->if_kind = 1;
      a->node = static_cast<uint16_t>(i / 2 + 1);
      axes[i][NC_AX_NET_INIT] = axes[i][NC_AX_NET_UP] = 1;
      axes[i][NC_AX_CONTROLLER_ON] = axes[i][NC_AX_HOMING_OK] = 1;
      const uint16_t moving = 0x4000;
      std::memcpy(axes[i].data() + NC_AX_DRIVE_CMD, &moving, 2);
      e.data = a;
      e.self = &e;
      e.mark = NC_ELE_MARK;
      e.active = e.ready = 1;
      e.obj_type = a->obj_type;
      e.module = &mod;
      e.axis_state = &states[i];
      MC_OBJ& o = objs[i];
      std::memset(&o, 0, sizeof o);
      o.pMcList = &list;
      o.pMcMod = &mcmods[i / 2];
      o.pObjEle = &e;
      o.pParIdTab = (i & 1u) ? mc_parid_virtual : mc_parid_real;
      o.factor = 1000;
      o.invFactor = 0.001f;
      o.halfInvFactor = 0.0005f;
      o.initState = 18;
      o.initDoneFlag = 1;
      o.plcState = mcAXIS_STANDSTILL;
      o.parList.hdr.transferred = 1;
      e.mc_obj = &o;
    }
    for (unsigned i = 0; i < kSlaves; ++i) std::memset(&mcmods[i], 0, sizeof mcmods[i]);
  }
  ORV10AXIS_typ* slave(unsigned i) { return ax(2 * i); }
  ORV10AXIS_typ* master(unsigned i) { return ax(2 * i + 1); }
  ORV10AXIS_typ* ax(unsigned i) { return reinterpret_cast<ORV10AXIS_typ*>(axes[i].data()); }
  MC_NC_LIST nc{};
  MC_LIST list{};
  NC_MOD mod{};
  std::vector<std::vector<uint8_t>> axes;
  std::vector<NC_OBJ_ELE> eles;
  std::vector<NC_AXIS_STATE> states;
  std::vector<MC_OBJ> objs;
  std::vector<MC_MOD> mcmods;
};

}  // namespace zrbench
