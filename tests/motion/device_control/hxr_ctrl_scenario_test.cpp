// The controller of an I/O axis on the loaded library under the loaded NC manager: one
// HXR axis whose AX_HwPv names the I/O variables of a plant (encoder 101, servo 120,
// digital I/O 140 with drive ready), 1 ms cycle, switched on by ParID 93 over the
// manager's cyclic parameter channel; the servo output of a lag error; a lag error
// beyond the stop limit switches the controller off through the emergency ramp. And on
// simulated POWERLINK nodes with the library as behaviour, the manager's controller
// command switches the axis on, which the manager's axis structure shows.
#include <cmath>
#include "hxr_plant.hpp"
#include "hxr_loaded_rig.hpp"
#include "hxr_net_drive_rig.hpp"
#include "nc_boot_fixture.hpp"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "Orv10hxr.h"
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/pv.h"
#include "zr/sim/task.h"

namespace {

class HxrCtrlLoaded : public HxrLoadedRig {
 protected:
  void SetUp() override {
    HxrLoadedRig::SetUp();
    zr_pv_clear();
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);
    HxrPlant::Config pc;
    pc.prefix = "X1";          // AX_HwPv "X1_HW", the manager's name for axis X1
    pc.dead_cycles = 1000000;  // the load stays where it is: the lag error is the test's
    plant = HxrPlant(pc);
    plant.set_stamp_step(1000);
    plant.declare();
    boot_hxr("<NcObject Name=\"X1\" Type=\"ncAXIS\" InterfaceName=\"H1\" InterfaceType=\"HXR\" NodeNumber=\"1\" "
             "OrvantSimulation=\"OFF\"/>",  // the real plant, also on the simulated target
             l);
    if (HasFatalFailure()) return;
    m = l->first_module;
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 20000 && m->net_phase != 90; ++i) step();
    ASSERT_EQ(m->net_phase, 90u) << logText();
  }
  void step() {
    plant.step(0);
    zr_taskclass_step(l->cyc_task_class);
  }
  // One request of the cyclic parameter channel, answered in the next cycle: the answer.
  std::vector<uint8_t> cyc(uint16_t par_id, bool write, uint32_t value = 0, size_t n = 4) {
    HxrAxisCfg* node = nc_hxr_link(m, 0)->node;
    auto* req = static_cast<uint8_t*>(node->cyc_par_request);
    auto* resp = static_cast<uint8_t*>(node->cyc_par_response);
    std::memset(req, 0, 12);
    req[0] = static_cast<uint8_t>(par_id);
    req[1] = static_cast<uint8_t>(par_id >> 8);
    if (write) std::memcpy(req + 2, &value, n);
    req[10] = write ? 1 : 0;
    req[11] = static_cast<uint8_t>(resp[11] + 1);
    step();
    EXPECT_EQ(resp[11], req[11]) << "answered in one cycle";
    return std::vector<uint8_t>(resp, resp + 16);
  }
  bool ok(const std::vector<uint8_t>& a, uint16_t par_id) { return (a[0] | a[1] << 8) == par_id; }
  uint32_t u32(const std::vector<uint8_t>& a, size_t at = 2) {
    uint32_t v;
    std::memcpy(&v, a.data() + at, 4);
    return v;
  }
  uint32_t read(uint16_t par_id) { return u32(cyc(par_id, false)); }
  static uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  }
  HxrPlant plant;
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
};

TEST_F(HxrCtrlLoaded, SwitchedOnTheLoopHoldsAndALargeLagErrorSwitchesOff) {
  EXPECT_TRUE(ok(cyc(98, true, bits(100.0f)), 98));
  EXPECT_TRUE(ok(cyc(673, true, 10000), 673));
  EXPECT_TRUE(ok(cyc(674, true, 1), 674));
  EXPECT_TRUE(ok(cyc(109, true, 4096), 109));
  EXPECT_TRUE(ok(cyc(93, true, 258, 2), 93));
  EXPECT_EQ(read(1413) & 0xFFFF, 3u) << "switching on";
  EXPECT_EQ(read(1413) & 0xFFFF, 5u) << "drive ready and drive OK seen, no brake to wait for";
  EXPECT_EQ(read(465), 0x100u);
  EXPECT_EQ(plant.dido[8], 1u) << "drive enable";
  EXPECT_EQ(plant.servo_out(), 0) << "holding its position";

  // the encoder moves back by 4 increments: a lag error of 4 x 10000 / 4096 units
  plant.counter_offset -= 4;
  for (int i = 0; i < 3; ++i) step();
  const float lag = 4.0f * 10000.0f / 4096.0f;
  float seen;
  const uint32_t raw = read(112);
  std::memcpy(&seen, &raw, 4);
  EXPECT_FLOAT_EQ(seen, lag);
  EXPECT_EQ(plant.servo_out(), static_cast<int16_t>(0.32767f * (50.0f * lag) + 0.5f)) << "kv 50, output scale 32767 / 100000";

  // beyond the stop limit of 100 units: 4007, the emergency ramp, and the controller off
  plant.counter_offset -= 62;
  std::vector<uint32_t> states;
  std::vector<uint8_t> record;  // the manager's own read of the drive's error record
  for (int i = 0; i < 10; ++i) {
    const std::vector<uint8_t> a = cyc(1413, false);
    if (ok(a, 183)) record = a;
    if (!ok(a, 1413)) continue;
    const uint32_t s = u32(a) & 0xFFFF;
    if (states.empty() || states.back() != s) states.push_back(s);
  }
  // in order 5, 2, 1, 0; a state may hide behind a cycle in which the manager read the
  // drive's error record
  ASSERT_GE(states.size(), 3u) << ::testing::PrintToString(states);
  EXPECT_EQ(states.front(), 5u);
  EXPECT_EQ(states[1], 2u) << "the emergency ramp";
  EXPECT_EQ(states.back(), 0u) << "off";
  EXPECT_EQ(read(465), 0u);
  EXPECT_EQ(plant.dido[8], 0u) << "drive enable off";
  // the manager read the error record from the drive (183: number, information)
  ASSERT_FALSE(record.empty()) << "the manager reads the error the status bits announce";
  EXPECT_EQ(record[2] | record[3] << 8, 4007) << "lag error stop limit exceeded";
  float info;
  const uint32_t inf = u32(record, 4);
  std::memcpy(&info, &inf, 4);
  EXPECT_NEAR(info, 66.0f * 10000.0f / 4096.0f, 0.01f) << "the lag error as information";
}

}  // namespace

namespace {

// Simulated POWERLINK nodes with the loaded library as their behaviour (fully simulated
// axes): the NC manager's controller command switches the axis on.
class HxrCtrlNetDrive : public HxrNetDriveRig {
 protected:
  void SetUp() override {
    HxrNetDriveRig::SetUp();
    boot_net_drives(1, 1000, l);
    if (HasFatalFailure()) return;
    m = l->first_module;
    for (int i = 0; i < 30000 && m->net_phase != 90; ++i) step();
    ASSERT_EQ(m->net_phase, 90u) << logText();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) zr_taskclass_step(l->cyc_task_class);
  }
  static uint32_t read(uint16_t par_id) {
    const uint8_t f[4] = {7, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    uint8_t a[260] = {};
    UDINT n = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f, 4, a, 260, &n));
    uint32_t v = 0;
    std::memcpy(&v, a + 4, 4);
    return v;
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
};

TEST_F(HxrCtrlNetDrive, TheControllerCommandSwitchesTheAxisOn) {
  NC_OBJ_ELE* e = &m->first_ele[0];
  using Action = unsigned short (*)(NC_OBJ_ELE*, unsigned short, unsigned short);
  const auto action = reinterpret_cast<Action>(e->action_table->ncaction_hw);
  const uint8_t* ax = static_cast<const uint8_t*>(e->data);
  EXPECT_EQ(ax[442], 0u) << "controller off";
  ASSERT_EQ(action(e, 105, 258), 0u) << "controller on";
  for (int i = 0; i < 200 && !ax[442]; ++i) step();
  EXPECT_EQ(ax[442], 1u) << "the manager's axis shows the controller on" << logText();
  EXPECT_EQ(read(1413) & 0xFFFF, 5u);
  EXPECT_EQ(read(465), 0x100u);
  const uint32_t p111 = read(111), p113 = read(113);
  step(10);
  EXPECT_EQ(read(111), p111) << "it holds its position";
  EXPECT_EQ(read(113), p113);
  int32_t shown;
  std::memcpy(&shown, ax + 1104, 4);
  EXPECT_EQ(static_cast<uint32_t>(shown), p111) << "the actual position in the manager's axis";
}

}  // namespace
