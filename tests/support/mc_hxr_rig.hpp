// McHxrRig: McFixture with an HXR axis "XH" (interface H1, node 1) beside `nodes` network
// axes, the drive-control library running it on the controller as a device-controller
// axis in the manager's 1 ms task class, bound by the motion library as an application
// uses it, with HxrPlant behind it (encoder 101 at the library's 10000 increments per
// revolution of 1000 units, so that a plant unit is a drive unit; servo 120 at 100000
// units/s; triggers 1 and 2 of type 130 with their microsecond stamps; digital I/O 140).
// The plant steps before each controller cycle. After SetUp the axis is powered
// (MC_Power, called each step) and homed where it stands (MC_Home).
//
// What a device-controller axis needs from its configuration that a network drive does
// not: its INIT module holds the controller mode as already sent (the manager sends
// 328 only on a change, and the library has no such ParID), the inputs active high and
// the position controller's gains (the manager's global initialisation sends them all).
#pragma once
#include <cstring>
#include "hxr_plant.hpp"
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_axis_fields.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_home.h"
#include "zr/sim/pv.h"
#include "zr/sim/task.h"

namespace mctest {

class McHxrRig : public McFixture {
 protected:
  static constexpr uint32_t kCycleUs = 1000;

  void SetUp() override {
    McFixture::SetUp();
    zr_pv_clear();
    ASSERT_EQ(zr_taskclass_configure(1, kCycleUs, 0), 0u);
    HxrPlant::Config pc;
    pc.prefix = "XH";  // AX_HwPv "XH_HW", the manager's default for axis XH
    pc.trig1 = pc.trig2 = 130;
    pc.units = 1000;        // 673 / 674 of the INIT module: 1000 units a revolution
    pc.increments = 10000;  // the library's increments a revolution (109)
    pc.cycle_us = kCycleUs;
    plant = HxrPlant(pc);
    plant.set_stamp_step(kCycleUs);
    plant.declare();
    hxr_axis = "XH";
    hxr_attributes = " OrvantSimulation=\"OFF\"";  // the plant, also on the simulated target
    // the controller mode the manager's controller group holds as sent (0): a
    // device-controller axis has no controller mode parameter (328)
    hxr_init_blocks.push_back({443, {0}});
    // the inputs (reference switch, end switches, triggers) active high (186 = 31), no
    // quickstop input, nothing forced
    hxr_init_blocks.push_back({336, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}});
    // the position controller (100 to 105): proportional 50/s, no integral action,
    // prediction and delay 0, the proportional action unlimited
    const float pctrl[6] = {50.0f, 0.0f, 0.0f, 0.0f, 1.0e30f, 0.0f};
    const auto* pb = reinterpret_cast<const uint8_t*>(pctrl);
    hxr_init_blocks.push_back({444, std::vector<uint8_t>(pb, pb + sizeof pctrl)});
    drive_kind = Drive::Library;
    before_cycle = [this] { plant.step(0); };
    boot(nodes, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    xh = hxr_ax;
    o = mc_obj_of(xh);
    for (int i = 0; i < 30000 && o->initState != 18; ++i) cycle();
    ASSERT_EQ(o->initState, 18) << driveError();
    power.Axis = xh;
    power.Enable = 1;
    for (int i = 0; i < 3000 && !power.Status && !power.Error; ++i) step();
    ASSERT_TRUE(power.Status) << power.ErrorID << ", " << driveError();
    ASSERT_EQ(o->plcState, mcAXIS_STANDSTILL);
    // homed where it stands by MC_Home (mode 1: the drive's direct homing to 0); the
    // library takes the homed axis into its upkeep (19)
    MC_Home_typ h{};
    h.Axis = xh;
    h.HomingMode = 1;
    h.Execute = 1;
    for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
      MC_Home(&h);
      step();
    }
    ASSERT_TRUE(h.Done) << h.ErrorID << ": " << driveError();
    h.Execute = 0;
    MC_Home(&h);
    for (int i = 0; i < 3000 && o->initState != 19; ++i) step();
    ASSERT_EQ(o->initState, 19) << logText();
  }
  // The error the manager shows for the axis, and the log.
  std::string driveError() const {
    return "error " + std::to_string(xh->err.current.Number) + " ParID " + std::to_string(xh->err.current.ParID) +
           " info " + std::to_string(xh->err.current.Info) + ": " + logText();
  }
  // One application cycle: the power block, then the controller's cycle.
  void step() {
    MC_Power(&power);
    cycle();
  }
  // The manager's time stamp of the coming cycle [us] (the drive-control library's time).
  uint32_t nextCycleUs() const { return nc->cycle_stamp_us + kCycleUs; }
  // A rising edge of trigger `n` (1, 2) `before_us` before the coming cycle, stamped.
  void risingEdge(unsigned n, uint32_t before_us) {
    uint8_t* t = n == 1 ? plant.trig1 : plant.trig2;
    t[3] = 1;  // the level
    ++t[1];
    const uint16_t at = static_cast<uint16_t>(nextCycleUs() - before_us);
    std::memcpy(t + 4, &at, 2);
  }
  // The set and actual positions of the axis as the manager shows them (drive units).
  int32_t setPos() const { return i32(NC_AX_SPEED - 4); }
  int32_t i32(unsigned at) const {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(xh) + at, 4);
    return v;
  }

  unsigned nodes = 0;  // network axes beside XH; set before SetUp
  HxrPlant plant;
  ORV10AXIS_typ* xh = nullptr;
  MC_OBJ* o = nullptr;
  MC_Power_typ power{};
};

}  // namespace mctest
