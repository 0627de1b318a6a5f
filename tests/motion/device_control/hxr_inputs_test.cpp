// The digital inputs of a started axis: edge stamps by active level, forcing through
// 184/185 (one stamp per activation), active levels, the edge-time selectors, the
// latched position of a trigger time, the quickstop input (583) with the controller
// error 0x20000 and the stop it starts, and the drive parameters accepted without
// support. Requests go through the cyclic channel, the cycle is run by the test.
#include "hxr_rig.hpp"
#include "hxr_dig_calc.h"
#include "hxr_dig_in.h"
#include "hxr_msg.h"
#include "hxr_quickstop.h"
#include <cstring>

namespace {

// SetUp starts the instance before each test. A nonzero start result is a fatal failure there, so
// googletest skips the test body and no test works on an axis that did not start.
class HxrInputs : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(), 0u);
  }
  HxrInst* h() { return inst.get(); }
  // ASSERT_TRUE returns from this helper only, so the error number is not read from a good answer,
  // while the calling test carries on with its next check.
  void expect_error(const HxrAnswer& a, uint16_t number, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
  }
  void expect_ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0);
  }
};

TEST_F(HxrInputs, TriggerEdgesAreStampedByActiveLevelAndTwoInOneMicrosecondDiffer) {
  AxisData* a = ax();
  // level bit set: a rising hardware edge is the activation; clear: the deactivation
  const struct { unsigned trigger; uint8_t levels; unsigned edge; uint32_t* stamped; } cases[] = {
      {1, 31, 0, &a->pv.p789}, {1, 31, 1, &a->pv.p790}, {1, 31 & ~8, 0, &a->pv.p790}, {1, 31 & ~8, 1, &a->pv.p789},
      {2, 31, 0, &a->pv.p791}, {2, 31, 1, &a->pv.p792}, {2, 31 & ~16, 0, &a->pv.p792}, {2, 31 & ~16, 1, &a->pv.p791},
  };
  uint32_t t = 10000;
  for (const auto& c : cases) {
    const std::string what = "trigger " + std::to_string(c.trigger) + " levels " + std::to_string(c.levels) +
                             " edge " + std::to_string(c.edge);
    // The levels are written before the four stamps are copied, so whatever the write's own cycle
    // does to them cannot be mistaken for an effect of the edge.
    expect_ok(cyc_write<uint8_t>(186, c.levels), what);
    uint32_t* times[] = {&a->pv.p789, &a->pv.p790, &a->pv.p791, &a->pv.p792};
    uint32_t before[4];
    for (int i = 0; i < 4; ++i) before[i] = *times[i];
    // The step of 100 keeps each new time clear of the stamps left by earlier cases: the first
    // case leaves 10100 and then 10101, the second begins at 10200. A time equal to the stored
    // stamp would be raised by one and fail the first comparison.
    t += 100;
    get_trigger_time(h(), a, c.trigger, c.edge, t);
    // Comparing addresses picks the one stamp the case names; the other three must keep their
    // copied values, which catches an edge stored for the wrong trigger or direction.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(*times[i], times[i] == c.stamped ? t : before[i]) << what;
    get_trigger_time(h(), a, c.trigger, c.edge, t);
    EXPECT_EQ(*c.stamped, t + 1) << what << ": the second edge in the same microsecond";
  }
  // an edge value other than 0 and 1, or a forced trigger, stamps nothing
  const uint32_t r1 = a->pv.p789, f1 = a->pv.p790;
  // 99999 lies above every time used in the loop (at most 10801), so a stamp taken by mistake
  // would be visible.
  get_trigger_time(h(), a, 1, 2, 99999);
  expect_ok(cyc_write<uint8_t>(184, 8), "force trigger 1");
  get_trigger_time(h(), a, 1, 0, 99999);
  get_trigger_time(h(), a, 1, 1, 99999);
  EXPECT_EQ(a->pv.p789, r1);
  EXPECT_EQ(a->pv.p790, f1);
}

TEST_F(HxrInputs, ForcingActivatesOnceAndStampsTheCycleTime) {
  AxisData* a = ax();
  // 184 selects the inputs that are forced and 185 gives their forced state, with the same bit for
  // an input in both. Here the positive end switch (2) is selected but stays off until 185 sets
  // its bit.
  expect_ok(cyc_write<uint8_t>(184, 8 | 1 | 2), "force enable trigger 1, reference and positive end switch");
  expect_ok(cyc_write<uint8_t>(185, 8 | 1), "force trigger 1 and the reference switch on");
  const uint32_t t_on = h()->sys_time;
  EXPECT_EQ(a->pv.p463, 8u);
  EXPECT_EQ(a->pv.p460, 1u);
  EXPECT_EQ(a->pv.p461, 0u);
  EXPECT_EQ(a->status_cyc & 0x1Fu, 9u) << "the inputs' bits of 179";
  EXPECT_EQ(a->pv.p789, t_on);
  EXPECT_EQ(a->din.ref_rise, t_on);
  // The cycles in between move the system time on, so a repeated stamp would differ from t_on.
  cycle(3);
  expect_ok(cyc_write<uint8_t>(185, 8 | 1), "forcing trigger 1 on a second time");
  EXPECT_EQ(a->pv.p789, t_on) << "one rising-edge stamp only";
  // Going from 9 to 2 in a single write clears two inputs and sets a third, so both deactivation
  // stamps must carry the time of this same cycle.
  expect_ok(cyc_write<uint8_t>(185, 2), "trigger 1 and reference off, positive end switch on");
  EXPECT_EQ(a->pv.p790, h()->sys_time);
  EXPECT_EQ(a->din.ref_fall, h()->sys_time);
  EXPECT_EQ(a->pv.p463, 0u);
  EXPECT_EQ(a->pv.p461, 2u) << "an end switch follows the force bit";
  EXPECT_EQ(a->status_cyc & 0x1Fu, 2u);
  EXPECT_EQ(cyc_read(461).u32(), 2u);
  expect_ok(cyc_write<uint8_t>(185, 0), "end switch off");
  EXPECT_EQ(a->pv.p461, 0u);
  EXPECT_EQ(a->status_cyc & 0x1Fu, 0u);
  // Five inputs give the valid range 0 to 31; 32 is the first value with a bit beyond them.
  for (uint16_t par : {184, 185, 186}) {
    expect_error(cyc_write<uint8_t>(par, 32), 1002, std::to_string(par) + " = 32");
  }
  EXPECT_EQ(cyc_read(184).data[0], 8 | 1 | 2) << "refused values leave the stored one";
  EXPECT_EQ(cyc_read(186).data[0], 31) << "start default";
}

TEST_F(HxrInputs, ActiveLevelsGiveTheSwitchComparisonValues) {
  // 0x16 is binary 10110. Its low three bits, 110, are the switches active at level 1, and their
  // complement within three bits, 001, those active at level 0. The trigger bits (8 and 16) appear
  // in neither word.
  ASSERT_FALSE(cyc_write<uint8_t>(186, 0x16).error());
  EXPECT_EQ(ax()->din.switch_hi, 0x6u) << "positive and negative end switch active at level 1";
  EXPECT_EQ(ax()->din.switch_lo, 0x1u) << "reference switch active at level 0";
}

TEST_F(HxrInputs, EdgeSelectorsPointAtTheirEdgeTimes) {
  AxisData* a = ax();
  const struct { uint32_t selector; const uint32_t* time; } cases[] = {
      {0, nullptr}, {20, &a->pv.p789}, {21, &a->pv.p790}, {22, &a->pv.p791}, {23, &a->pv.p792},
      {106, &a->din.ref_rise}, {107, &a->din.ref_fall},
  };
  for (const auto& c : cases) {
    // Starting from a non-null address shows that selector 0 really writes a null pointer instead
    // of leaving the old one.
    const uint32_t* p = &hxr_nil_buf;
    EXPECT_EQ(set_trig_ts_ptr(h(), a, &p, c.selector), 0) << c.selector;
    EXPECT_EQ(p, c.time) << c.selector;
  }
  // 24, 105 and 108 border the valid groups 20 to 23 and 106 to 107, so a range check that is off
  // by one fails here.
  for (uint32_t bad : {1u, 24u, 105u, 108u}) {
    const uint32_t* p = &hxr_nil_buf;
    // Cleared for each value, so that 1006 must come from this call and not from the one before.
    h()->resp_error_no = 0;
    EXPECT_EQ(set_trig_ts_ptr(h(), a, &p, bad), 1) << bad;
    EXPECT_EQ(h()->resp_error_no, 1006) << bad;
    EXPECT_EQ(p, &hxr_nil_buf) << bad << ": the pointer is left";
  }
}

// actual position + trunc(fraction + (t - cycle time) x speed x 1e-6)
TEST_F(HxrInputs, LatchPositionLiesTheTriggerTimeBackAtTheActualSpeed) {
  AxisData* a = ax();
  a->pv.p111 = {1000, 0.3f};
  a->pv.p92 = 2000.0f;  // units/s
  const struct { uint32_t cycle_time; int32_t dt_us; int32_t expected; } cases[] = {
      {50000, -500, 1000},  // 0.3 - 1.0 = -0.7: + 0
      {50000, 500, 1001},   // 1.3
      {50000, -1000, 999},  // -1.7: - 1
      {50000, 2000, 1004},  // 4.3
      {200, -500, 1000},    // the trigger time before a wrap of the system time
  };
  for (const auto& c : cases) {
    // At 2000 units/s, 500 us are one unit. Truncation goes towards zero, so -0.7 adds 0 where
    // rounding down would give 999. In the last case 200 - 500 wraps to 4294966996, and the
    // difference must still be read as -500.
    h()->sys_time = c.cycle_time;
    EXPECT_EQ(get_trig_latch_pos(h(), a, c.cycle_time + static_cast<uint32_t>(c.dt_us)), c.expected) << c.dt_us;
  }
  EXPECT_EQ(hxr_latch_whole(0.3f, -500, 2000.0f), 0);
  // 3e9 exceeds the largest int32_t, 2147483647; a plain cast of it would be undefined behaviour,
  // hence the defined result 0.
  EXPECT_EQ(hxr_trunc_i32(3e9f), 0) << "out of range converts to nothing";
  EXPECT_EQ(hxr_edge_stamp(7, 7), 8u);
  EXPECT_EQ(hxr_edge_stamp(7, 9), 9u);
}

TEST_F(HxrInputs, QuickstopInputStopsTheAxisAndSelectionZeroReleasesIt) {
  AxisData* a = ax();
  EXPECT_EQ(cyc_read(583).data[0], 16) << "start default: trigger 2";
  expect_error(cyc_write<uint8_t>(583, 3), 1002, "583 = 3");
  EXPECT_EQ(cyc_read(583).data[0], 16) << "selection unchanged";
  cycle(2);
  EXPECT_EQ(a->stop_starts, 0u);
  ASSERT_FALSE(cyc_write<uint8_t>(184, 16).error());
  ASSERT_FALSE(cyc_write<uint8_t>(185, 16).error());
  EXPECT_EQ(a->ctrl_error & HXR_CTRL_ERR_QUICKSTOP, HXR_CTRL_ERR_QUICKSTOP) << "active in the forcing cycle";
  EXPECT_EQ(a->stop_starts, 1u) << "a stop with switch-off";
  cycle(5);
  EXPECT_EQ(a->stop_starts, 1u) << "once per activation";
  // The input stays forced on here, so the error can only go away through the selection.
  expect_ok(cyc_write<uint8_t>(583, 0), "583 = 0 while active");
  EXPECT_EQ(a->ctrl_error & HXR_CTRL_ERR_QUICKSTOP, 0u) << "released at once";
  cycle(3);
  EXPECT_EQ(a->ctrl_error & HXR_CTRL_ERR_QUICKSTOP, 0u) << "no supervision while off";
  // Selecting an input that is already active counts as an activation: the second stop starts
  // without a new edge.
  expect_ok(cyc_write<uint8_t>(583, 16), "trigger 2 again");
  EXPECT_EQ(a->stop_starts, 2u);
  EXPECT_NE(a->ctrl_error & HXR_CTRL_ERR_QUICKSTOP, 0u);
  ASSERT_FALSE(cyc_write<uint8_t>(185, 0).error());
  EXPECT_EQ(a->ctrl_error & HXR_CTRL_ERR_QUICKSTOP, 0u) << "an inactive input clears the error";
  expect_ok(cyc_write<uint8_t>(583, 8), "trigger 1");
  // Trigger 2 loses its forcing with this write, so the third stop comes from trigger 1 alone.
  ASSERT_FALSE(cyc_write<uint8_t>(184, 8).error());
  ASSERT_FALSE(cyc_write<uint8_t>(185, 8).error());
  EXPECT_EQ(a->stop_starts, 3u);
  EXPECT_EQ(ax(1)->stop_starts, 0u) << "the other axis is untouched";
}

TEST_F(HxrInputs, UnsupportedDriveParametersAreAcceptedAndChangeNothing) {
  for (uint16_t par : {253, 255, 283, 1150}) {
    const std::string what = std::to_string(par);
    // The value is read first and compared as raw 32 bits, so the check does not depend on which
    // default each parameter has.
    const uint32_t before = cyc_read(par).u32();
    expect_ok(cyc_write<float>(par, 5.0f), what + " = 5");
    EXPECT_EQ(cyc_read(par).u32(), before) << what << " reads unchanged";
  }
  // Unlike the group above, these refuse a nonzero value with an error; only 0 is accepted.
  for (uint16_t par : {1030, 1031, 1032}) {
    expect_error(cyc_write<uint16_t>(par, 1), 1002, std::to_string(par) + " = 1");
    expect_ok(cyc_write<uint16_t>(par, 0), std::to_string(par) + " = 0");
  }
  expect_error(cyc_write<uint32_t>(1163, 1), 1002, "1163 = 1");
  expect_ok(cyc_write<uint32_t>(1163, 0), "1163 = 0");
  // Checked last, so that the motor parameter check runs after all the accepted and refused
  // writes.
  EXPECT_EQ(motor_check_initpara(h(), ax()), 0);
}

}  // namespace
