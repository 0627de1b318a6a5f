// The virtual axis on a started instance: its basis movements by ParID (speed, absolute,
// relative during a movement, halt with the current direction's deceleration), its
// refusals, its position set in standstill, and its position as the master of the real
// axis's cam automat: a cam downloaded to index 1 runs from the next start-interval
// position on, 0.5 slave units per master unit, repeated at each cam end.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "hxr_rig.hpp"
#include "hxr_sgen.h"

namespace {

class HxrVax : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(1), 0u);
  }
  void ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0);
  }
  void refused(const HxrAnswer& a, uint16_t number, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
  }
  double pos() const {
    const HxrPair p = inst->hxr_if_cfg.ifs[0].data[0].vax.spf.out_pos;
    return p.i + static_cast<double>(p.f);
  }
  float speed() {
    const HxrAnswer a = cyc_read(413);
    float v;
    std::memcpy(&v, a.data.data(), 4);
    return v;
  }
};

TEST_F(HxrVax, SpeedMoveAndHaltWithTheDirectionsDeceleration) {
  ok(cyc_write<float>(407, 100000.0f), "407");
  ok(cyc_write<float>(402, 1000.0f), "402 = {404 = 1000}");
  cycle(5);
  const double p0 = pos();
  for (int k = 1; k <= 100; ++k) {
    cycle();
    ASSERT_NEAR(pos() - p0, k, 1e-4) << k;
  }
  EXPECT_NEAR(speed(), 1000.0f, 1e-2);
  refused(cyc_write<uint8_t>(799, 1), 1005, "799 while moving");
  refused(cyc_write<int32_t>(577, 5), 5018, "577 while moving");
  // 1027 = 0: the deceleration of the positive direction (100000: 0.1 per cycle^2)
  ok(cyc_write<float>(1027, 0.0f), "halt");
  EXPECT_EQ(ax()->pv.p1027, 100000.0f);
  const double at = pos();
  cycle(30);
  EXPECT_EQ(ax()->vax.state, 0);
  EXPECT_NEAR(pos() - at, 1000.0 * 1000.0 / 2.0 / 100000.0, 1.5) << "stopped over v^2 / 2b";
  EXPECT_EQ(ax()->pv.p407, 100000.0f);
  EXPECT_EQ(ax()->pv.p409, 500000.0f);
  refused(cyc_write<uint8_t>(799, 2), 1002, "799 = 2");
  ok(cyc_write<uint8_t>(799, 3), "799 = 3");
  ok(cyc_write<int32_t>(577, 12345), "577 in standstill");
  EXPECT_EQ(pos(), 12345.0);
}

TEST_F(HxrVax, RelativeMoveAddsToTheRunningTarget) {
  ok(cyc_write<int32_t>(400, 10000), "400");
  cycle(3);
  ok(cyc_write<int32_t>(401, 500), "401 during the absolute move");
  EXPECT_EQ(ax()->vax.abs_target.i, 10500);
  for (int k = 0; k < 3000 && ax()->vax.state; ++k) cycle();
  EXPECT_EQ(ax()->vax.state, 0);
  EXPECT_NEAR(pos(), 10500.0, 1e-3);
  // during a speed movement the distance counts from the position
  ok(cyc_write<float>(403, 2000.0f), "403");
  cycle(10);
  const int32_t here = ax()->vax.spf.out_pos.i;
  ok(cyc_write<int32_t>(401, -100), "401 during the speed move");
  EXPECT_NEAR(ax()->vax.abs_target.i, here - 100, 3);
}

TEST_F(HxrVax, PositionIsTheMasterOfTheRealAxisCamAutomat) {
  ok(cyc_write<uint8_t>(128, 1), "128");
  ax()->ctrl_state = SGEN_CTRL_ON;
  // cam index 1: master period 1000, slave period 500, one polynomial a1 = 0.5
  {
    std::vector<uint8_t> b(48, 0);
    const int32_t mp = 1000, sp = 500;
    const uint32_t n = 1;
    const float a1 = 0.5f, xe = 1000.0f;
    std::memcpy(b.data(), &mp, 4), std::memcpy(b.data() + 4, &sp, 4), std::memcpy(b.data() + 8, &n, 4);
    std::memcpy(b.data() + 16, &a1, 4), std::memcpy(b.data() + 40, &xe, 4);
    uint8_t head[6] = {1, 0, 48, 0, 0, 0};
    ok(cyc(432, true, head, 6), "432");
    for (size_t at = 0; at < b.size(); at += 6) ok(cyc(at + 6 >= b.size() ? 1071 : 1070, true, b.data() + at, 6), "seg");
  }
  ok(cyc_write<float>(402, 1000.0f), "402");
  ok(cyc_write<uint16_t>(503, 412), "503 = 412");
  ok(cyc_write<uint32_t>(505, 1000), "505");
  ok(cyc_write<uint8_t>(513, 10), "513"), ok(cyc_write<uint8_t>(515, 1), "515");
  ok(cyc_write<uint8_t>(507, 1), "507");
  ok(cyc_write<uint16_t>(509, 1), "509"), ok(cyc_write<int32_t>(519, 1), "519"), ok(cyc_write<int32_t>(520, 1), "520");
  ok(cyc_write<uint8_t>(508, 0), "508"), ok(cyc_write<uint8_t>(513, 12), "513");
  ok(cyc_write<uint8_t>(514, 12), "514"), ok(cyc_write<uint8_t>(515, 1), "515");
  ok(cyc_write<uint16_t>(502, 260), "502");
  // the base state up to the next interval position, then the cam from it
  const double y0 = ax()->spf.out_pos.i + static_cast<double>(ax()->spf.out_pos.f);
  const double first = 1000.0 * std::ceil(pos() / 1000.0 + 1e-9);
  int cam_cycles = 0;
  for (int k = 0; k < 3500; ++k) {
    cycle();
    const double m = pos();
    const double y = ax()->spf.out_pos.i + static_cast<double>(ax()->spf.out_pos.f);
    const double s = ax()->aut.set_pos.i + static_cast<double>(ax()->aut.set_pos.f);
    if (m < first) {
      ASSERT_EQ(ax()->aut.act, 0) << m;
      ASSERT_NEAR(y, y0, 1e-6) << m;
      continue;
    }
    ASSERT_EQ(ax()->aut.act, 1) << m;
    ASSERT_NEAR(s, y0 + 0.5 * (m - first), 1e-3) << m;
    ASSERT_NEAR(y, s, 1e-9) << "the output follows the automat";
    ASSERT_EQ(ax()->aut.ma_off.i, static_cast<int32_t>(first + 1000.0 * std::floor((m - first) / 1000.0))) << m;
    ++cam_cycles;
  }
  EXPECT_GT(cam_cycles, 2000);
  EXPECT_EQ(ax()->aut.cam_index, 1);
  EXPECT_GE(ax()->aut.count, 3);
}

}  // namespace

namespace {

// The virtual axis's own automat through its "VAX" ParIDs: the same parameters as the
// real automat's on their own record; with SW-end mode 1 the virtual position follows the
// automat's set position without limits; the stop command ends it with a ramp.
TEST_F(HxrVax, ItsOwnAutomatDrivesTheVirtualPosition) {
  ax()->pv.p584 = 0;
  ok(cyc_write<uint16_t>(552, 584), "552");
  ok(cyc_write<uint8_t>(562, 91), "562"), ok(cyc_write<uint8_t>(564, 1), "564");
  ok(cyc_write<uint8_t>(556, 1), "556");
  ok(cyc_write<uint16_t>(558, 0xFFFF), "558");
  ok(cyc_write<int32_t>(568, 1000), "568"), ok(cyc_write<int32_t>(569, 2000), "569");
  refused(cyc_write<uint8_t>(556, 15), HXR_ERR_RANGE, "556 = 15");
  refused(cyc_write<uint16_t>(551, 273), HXR_ERR_RANGE, "551 has no restart");
  EXPECT_EQ(ax()->pv.p507, 0) << "the real automat's edited state stays";
  EXPECT_EQ(ax()->pv.p556, 1);
  EXPECT_EQ(ax()->aut.act_tab->st[1].k2, 1) << "the real automat's table is untouched";
  EXPECT_EQ(ax()->aut_v.act_tab->st[1].k2, 2000);
  ok(cyc_write<uint16_t>(551, 260), "551 = 260");
  EXPECT_EQ(ax()->aut_v.status, 3u);
  ok(cyc_write<uint8_t>(565, 1), "565 signal 1");
  EXPECT_EQ(cyc_read(566).u32() & 0xFF, 1u);
  const double p0 = pos();
  for (int k = 1; k <= 300; ++k) {
    ax()->pv.p584 += 50;  // 100 units per cycle: 100000 units/s, beyond no limit
    cycle();
    ASSERT_NEAR(pos() - p0, 100.0 * k, 1e-3) << k;
  }
  EXPECT_NEAR(speed(), 100000.0f, 1.0f);
  EXPECT_EQ(ax()->aut.status, 0u) << "the real automat does not run";
  ok(cyc_write<uint16_t>(551, 261), "551 = 261");
  EXPECT_EQ(ax()->aut_v.status, 0u);
  EXPECT_EQ(ax()->vax.move_type, 176);
  for (int k = 0; k < 400 && ax()->vax.state; ++k) cycle();
  EXPECT_EQ(ax()->vax.state, 0) << "stopped with the basis deceleration";
}

}  // namespace

namespace {

// The stop commands: 1066 with its own deceleration (0: the current direction's), 576
// with a stop configuration's ramp; their refusals.
TEST_F(HxrVax, StopCommandsEndTheMovementWithTheirDeceleration) {
  refused(cyc_write<uint8_t>(576, 4), HXR_ERR_UI4_TOO_HIGH, "576 = 4");
  refused(cyc_write<uint8_t>(624, 4), HXR_ERR_UI4_TOO_HIGH, "624 = 4");
  refused(cyc_write<uint8_t>(625, 12), HXR_ERR_RANGE, "625 = 12");
  ok(cyc_write<uint8_t>(625, 10), "625 = 10");
  ok(cyc_write<float>(402, 2000.0f), "402");
  cycle(20);
  const double at = pos();
  ok(cyc_write<float>(1066, 40000.0f), "1066 = 40000");
  EXPECT_EQ(ax()->vax.move_type, 176);
  refused(cyc_write<float>(402, 1000.0f), 5012, "no start while the stop runs");
  for (int k = 0; k < 200 && ax()->vax.state; ++k) cycle();
  EXPECT_EQ(ax()->vax.state, 0);
  EXPECT_NEAR(pos() - at, 2000.0 * 2000.0 / 2.0 / 40000.0, 3.0) << "v^2 / 2d";
  ok(cyc_write<float>(403, 2000.0f), "403");
  cycle(20);
  const double at2 = pos();
  ok(cyc_write<uint8_t>(576, 0), "576 = 0");
  for (int k = 0; k < 200 && ax()->vax.state; ++k) cycle();
  EXPECT_EQ(ax()->vax.state, 0);
  EXPECT_NEAR(at2 - pos(), 2000.0 * 2000.0 / 2.0 / 500000.0, 3.0) << "the basis deceleration 409";
}

}  // namespace
