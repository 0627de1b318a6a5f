// MC_Home mode 2, a homing movement on the reference switch, through a booted NC manager
// whose drive is the drive-control library's network drive (McFixture's Drive::Library).
// The test is the machine: the drive's reference-switch input is forced (184/185) and
// switched on while the drive's actual position stands at or beyond the switch's edge at
// 3000 drive units of the slide, as a cam on the slide would switch it. The drive searches the switch
// in the positive direction at the search speed (153), turns back at its rising edge at
// the trigger speed (154), turns again where the switch falls and takes the next rising
// edge as the homing position (0): the set position is sampled in every NC cycle and
// checked against the speeds and the acceleration (155) it was given, and the whole
// movement is a golden trace.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "golden_trace.hpp"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_cycle_rig.hpp"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"

namespace {

using mctest::McFixture;

constexpr int32_t kSwitchEdge = 3000;    // drive units: the switch is on at and beyond it
constexpr float kSearchSpeed = 5000.0f;  // 153 [drive units/s]: 50 per 10 ms cycle
constexpr float kTriggerSpeed = 1000.0f; // 154: 10 per cycle
constexpr float kAcceleration = 50000.0f;// 155 [drive units/s^2]

class McHomeSwitchScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    o = mc_obj_of(x1);
    ASSERT_TRUE(until([&] { return o->initState == 18; }, 30000)) << o->initState << ": " << logText();
    cycle();
    // the reference switch forced (input 0), while the controller is off; off at first
    const uint8_t force = 0x01;
    writeDrive(184, &force, 1);
    setSwitch(false);
    MC_Power_typ p{};
    mctest::powerCycled(p, x1, true, [this] { cycle(); }, 3000);
    ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
    ASSERT_EQ(o->plcState, mcAXIS_STANDSTILL);
    writeDrive(153, &kSearchSpeed, 4);
    writeDrive(154, &kTriggerSpeed, 4);
    writeDrive(155, &kAcceleration, 4);
    // the homing flags as the application sets them: reference edge, search and trigger
    // in the positive direction, no reference pulse, turning allowed
    std::memset(reinterpret_cast<uint8_t*>(x1) + NC_AX_HOMING_FLAGS, 0, 5);
  }
  void writeDrive(uint16_t par_id, const void* data, size_t n) {
    std::vector<uint8_t> f = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    uint8_t a[260] = {};
    UDINT got = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a, sizeof a, &got));
  }
  int32_t readDrive(uint16_t par_id) {
    const uint8_t f[4] = {++seq, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    uint8_t a[260] = {};
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f, 4, a, sizeof a, &got));
    int32_t v = 0;
    if (got >= 8) std::memcpy(&v, a + 4, 4);
    return v;
  }
  void setSwitch(bool on) {
    const uint8_t level = on ? 0x01 : 0x00;
    writeDrive(185, &level, 1);
    switch_on = on;
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    return mctest::untilCycled(done, [this] { cycle(); }, cycles);
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
  uint8_t seq = 100;
  bool switch_on = false;
};

TEST_F(McHomeSwitchScenario, Mode2SearchesTheSwitchTurnsTwiceAndHomesOnItsEdge) {
  const int32_t start = readDrive(111);
  ASSERT_LT(start, kSwitchEdge - 1000) << "the axis starts before the switch";
  MC_Home_typ h{};
  h.Axis = x1;
  h.HomingMode = 2;
  h.Position = 0.0f;
  h.Execute = 1;
  std::vector<int32_t> set;  // the drive's set position per NC cycle
  std::vector<int> edges;    // cycles in which the switch changed
  std::string trace;
  // the slide's position in machine coordinates: the drive's actual position moves with
  // the slide, but jumps when the drive is homed (a step no movement makes in one cycle)
  int32_t slide = start, last = start;
  for (int k = 0; k < 6000 && !h.Done && !h.Error; ++k) {
    MC_Home(&h);
    cycle();
    const int32_t act = readDrive(111);
    if (std::abs(act - last) < 1000) slide += act - last;
    last = act;
    if ((slide >= kSwitchEdge) != switch_on) {
      setSwitch(!switch_on);
      edges.push_back(static_cast<int>(set.size()));
    }
    set.push_back(readDrive(113));
    char b[48];
    std::snprintf(b, sizeof b, "%d %d %d\n", k, static_cast<int>(set.back()), switch_on ? 1 : 0);
    trace += b;
  }
  ASSERT_TRUE(h.Done) << h.ErrorID << " state " << int(h.state) << " edges " << edges.size() << ": " << logText();
  EXPECT_FALSE(h.Error);
  EXPECT_EQ(mc_u8(x1, NC_AX_HOMING_PROCEDURE), 2u) << "mode 2 passes procedure 2";
  EXPECT_EQ(mc_u8(x1, NC_AX_HOMING_OK), 1u);
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
  ASSERT_EQ(edges.size(), 3u) << "on, off, on: the search, the way back and the homing edge";

  // the search towards the switch: positive, at most the search speed (50 per cycle and
  // one for the rounding), accelerating by at most 155 (5 per cycle per cycle)
  const size_t on1 = static_cast<size_t>(edges[0]), off = static_cast<size_t>(edges[1]),
               on2 = static_cast<size_t>(edges[2]);
  for (size_t k = 1; k < on1; ++k) {
    const int32_t step = set[k] - set[k - 1];
    EXPECT_GE(step, 0) << "cycle " << k;
    EXPECT_LE(step, 51) << "cycle " << k;
  }
  const auto peak = [&](size_t a, size_t b) {
    int32_t m = 0;
    for (size_t k = a + 1; k < b; ++k) m = std::max(m, std::abs(set[k] - set[k - 1]));
    return m;
  };
  EXPECT_GE(peak(0, on1), 49) << "the search reaches its speed before the switch";
  // behind the first edge the drive brakes, turns and comes back at the trigger speed;
  // after the switch fell it turns again and meets the edge at the trigger speed
  EXPECT_LE(peak(on1 + 12, off), 11) << "back at the trigger speed";
  EXPECT_LE(peak(off + 3, on2), 11) << "towards the edge at the trigger speed";
  EXPECT_LT(set[off] - set[off - 1], 0) << "moving back when the switch falls";
  EXPECT_GT(set[on2] - set[on2 - 1], 0) << "moving forward onto the homing edge";
  // the homing edge is position 0: the axis stands where the stop from the trigger
  // speed ends, v^2 / 2a = 10 drive units beyond it (and the cycles of the transfer)
  const int32_t end = readDrive(111);
  EXPECT_GE(end, 0);
  EXPECT_LE(end, 40) << "the stop from the trigger speed beyond the edge at 0";
  EXPECT_EQ(end, x1->position) << "the NC manager's actual position";
  mctest::golden(MC_HOME_GOLDEN_DIR, "home_mode2_switch", trace);
}

}  // namespace
