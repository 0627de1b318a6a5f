// MC_KV_PowerMeter on a drive channel wired by hand (mc_channel_rig.hpp), called once per
// task cycle; the NC manager's part (the lists' outcomes) and the drive's (the result
// values and cycle counters in the channel's read image) are played by the test.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include "../core/mc_channel_rig.hpp"
#include "orv10/mc/mc_drive.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

constexpr unsigned kHwType = 79;  // byte 3 of the axis's hardware information

// Gives both axes a hardware code and type that the meter admits, and a 1 ms cycle. With three
// areas in rotation a full round takes 3 ms, far below the 100 ms interval used by most tests.
void wire(ChannelRig& r) {
  for (int i = 0; i < 2; ++i) {
    r.axes[static_cast<size_t>(i)].put8(NC_AX_HARDWARE_CODE, 5);
    r.axes[static_cast<size_t>(i)].put8(kHwType, 3);
  }
  r.nc.cycle_us = 1000;
}

// A multimap, because parameter 236 occurs once for each read slot and a plain map would keep only
// one of them.
std::multimap<uint16_t, uint32_t> listed(ChannelRig& r) {
  std::multimap<uint16_t, uint32_t> m;
  for (unsigned e = 0; e < r.entries(); ++e) m.emplace(r.list().entry[e].ParID, r.value(static_cast<int>(e)));
  return m;
}

class MeterRig : public ::testing::Test {
 protected:
  void SetUp() override { wire(rig); }
  // The drive's measurement in the read image: every counter slot `counter`, the values.
  void measure(MC_KV_PowerMeter_typ& b, uint16_t counter, int32_t cycle_ns = 0, float consumed = 0.0f) {
    uint8_t* img = rig.mcmod(0)->cyc.image;
    for (unsigned k = 0; k < b.counterCount; ++k) std::memcpy(img + b.counterPos[k], &counter, 2);
    std::memcpy(img + b.valuePos[0], &cycle_ns, 4);
    const uint32_t mean = 4321;
    std::memcpy(img + b.valuePos[1], &mean, 4);
    std::memcpy(img + b.valuePos[5], &consumed, 4);
    const float produced = 1.5f;
    std::memcpy(img + b.valuePos[6], &produced, 4);
  }
  // Enabled in mode `mode` until it measures (the lists accepted at once).
  void start(MC_KV_PowerMeter_typ& b, uint8_t mode = 1, uint16_t interval = 100) {
    b.Axis = rig.ax(0);
    b.Mode = mode;
    b.IntervalTime = interval;
    b.Enable = 1;
    for (int i = 0; i < 10 && b.state != 2 && !b.Error; ++i) {
      MC_KV_PowerMeter(&b);
      if (b.state == 9) rig.accept();
    }
  }
  ChannelRig rig;
};

using McPowerMeter = MeterRig;

TEST_F(McPowerMeter, PlacesItsSlotsAndConfiguresTheDrive) {
  MC_KV_PowerMeter_typ b{};
  b.Axis = rig.ax(0);
  b.Mode = 1;
  b.IntervalTime = 100;
  b.Enable = 1;
  MC_KV_PowerMeter(&b);
  ASSERT_EQ(b.state, 9u) << b.ErrorID;
  EXPECT_EQ(b.placed, 7u);
  EXPECT_EQ(b.counterCount, 3u) << "a counter in each area it uses";
  EXPECT_EQ(rig.mcmod(0)->cyc.areasInRotation, 3u);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].subject, 567u);
  EXPECT_EQ(rig.calls[0].action, 2560u);
  EXPECT_EQ(rig.calls[0].fb, 89u);
  auto m = listed(rig);
  // Ten is the 7 placed value slots plus the 3 counters.
  EXPECT_EQ(m.count(236), 10u) << "one read slot per placed slot";
  ASSERT_EQ(m.count(777), 1u);
  // Only the low 16 bits are compared. The exact number is left open within a range of eight, and
  // parameter 1141 must follow it at a fixed distance of 0x40.
  const uint32_t inst = m.find(777)->second & 0xFFFF;
  EXPECT_GE(inst, 0x8800u);
  EXPECT_LE(inst, 0x8807u);
  EXPECT_EQ(m.find(1141)->second & 0xFFFF, inst + 0x40u);
  // The interval of 100 ms is sent multiplied by 1000.
  EXPECT_EQ(m.find(1140)->second, 100000u);
  EXPECT_EQ(m.find(1139)->second & 0xFF, 1u);
  rig.accept();
  MC_KV_PowerMeter(&b);
  EXPECT_EQ(b.state, 2u);
  EXPECT_TRUE(b.Busy);
  EXPECT_FALSE(b.Valid) << "nothing measured yet";
  // The list lock and the lock on the cyclic section are needed only while configuring, so both
  // are free again once the meter measures.
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 0u);
  EXPECT_EQ(rig.mcmod(0)->pmLock.lock, 1u) << "held while it measures";
}

TEST_F(McPowerMeter, ResultsWithTheirCycleCounter) {
  MC_KV_PowerMeter_typ b{};
  start(b);
  ASSERT_EQ(b.state, 2u) << b.ErrorID;
  struct Step {
    uint16_t counter;
    bool agree;
    uint32_t want_counter;
    uint16_t lost;
  };
  // The steps build on each other. Counter 5 as the first value means 4 were missed; going from 5
  // to 9 misses 3 more, which makes 7. At 10 the slots disagree at first, so the old results stay;
  // once they agree, 10 follows 9 and nothing is added. A counter that falls back to 1 starts the
  // count of lost cycles again at 0.
  static const Step steps[] = {{5, true, 5, 4}, {9, true, 9, 7}, {10, false, 9, 7}, {10, true, 10, 7}, {1, true, 1, 0}};
  for (const Step& s : steps) {
    measure(b, s.counter, 2500000, 12.5f);
    if (!s.agree) {
      const uint16_t other = static_cast<uint16_t>(s.counter - 1);
      // One slot still holds the previous cycle, 9 against 10 in the others, as when the areas
      // have not all been refreshed yet.
      std::memcpy(rig.mcmod(0)->cyc.image + b.counterPos[2], &other, 2);
    }
    MC_KV_PowerMeter(&b);
    EXPECT_EQ(b.CycleCounter, s.want_counter) << s.counter;
    EXPECT_EQ(b.LostCycles, s.lost) << s.counter;
  }
  EXPECT_TRUE(b.Valid);
  // The image holds 2500000 ns and the output is a thousandth of that.
  EXPECT_EQ(b.CycleTime, 2500);
  EXPECT_EQ(b.MeanActivePower, 4321u);
  // Consumed minus produced energy: 12.5 - 1.5 = 11.0.
  EXPECT_FLOAT_EQ(b.EnergyBalance, 11.0f);
  // The image is left as it was, so only the missing hardware type can take Valid away.
  rig.axes[0].put8(kHwType, 0);
  MC_KV_PowerMeter(&b);
  EXPECT_FALSE(b.Valid) << "a disabled axis without a hardware type";
}

TEST_F(McPowerMeter, Admission) {
  struct Row {
    const char* name;
    uint8_t mode;
    uint16_t interval;
    uint8_t hw;
    uint16_t error;
  };
  // In mode 1 the interval may run from 20 to 60000, so 19 and 60001 lie just outside. Mode 9 does
  // not look at the interval and takes 19. Hardware code 9 is admitted with mode 4, which places
  // no read slots.
  static const Row rows[] = {
      {"interval 19", 1, 19, 5, mcERR_SCALED_VALUE},   {"interval 60001", 1, 60001, 5, mcERR_SCALED_VALUE},
      {"interval 20", 1, 20, 5, 0},                    {"fixed period, any interval", 9, 19, 5, 0},
      {"mode 3", 3, 100, 5, mcERR_SCALED_VALUE},       {"hardware code 7", 1, 100, 7, mcERR_AXIS_TYPE},
      {"not cyclic", 4, 100, 9, 0},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    wire(r);
    r.axes[0].put8(NC_AX_HARDWARE_CODE, row.hw);
    MC_KV_PowerMeter_typ b{};
    b.Axis = r.ax(0);
    b.Mode = row.mode;
    b.IntervalTime = row.interval;
    b.Enable = 1;
    MC_KV_PowerMeter(&b);
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    // One call settles it: either the configuration list goes out or the error is there with
    // nothing sent.
    EXPECT_EQ(r.calls.size(), row.error ? 0u : 1u) << row.name;
    if (row.mode == 4 && !row.error) {
      EXPECT_EQ(listed(r).count(236), 0u) << "no read slots";
    }
  }
}

// The second meter runs on the other axis and in a mode without read slots, and is still refused:
// the meter lock belongs to the channel, not to the axis.
TEST_F(McPowerMeter, ASecondMeterOnTheChannelIs29302) {
  MC_KV_PowerMeter_typ a{};
  start(a);
  ASSERT_EQ(a.state, 2u);
  MC_KV_PowerMeter_typ v{};
  v.Axis = rig.ax(1);
  v.Mode = 4;
  v.IntervalTime = 100;
  v.Enable = 1;
  MC_KV_PowerMeter(&v);
  EXPECT_EQ(v.ErrorID, mcERR_FB_ACTIVE);
  EXPECT_EQ(rig.obj(1)->parListLock.lock, 0u);
}

TEST_F(McPowerMeter, SlowRotationIs29303AndTheStopWritesMode0) {
  // Three areas at 40 ms make a round of 120 ms. The lists are still accepted, and the interval is
  // refused only in the first call after the meter reaches state 2.
  rig.nc.cycle_us = 40000;  // 3 areas x 40 ms: not below 100 ms
  MC_KV_PowerMeter_typ b{};
  start(b);
  ASSERT_EQ(b.state, 2u);
  MC_KV_PowerMeter(&b);
  EXPECT_EQ(b.state, 11u);
  auto m = listed(rig);
  // Stopping sends a list of its own with a single entry, the mode set to 0.
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.begin()->first, 1139u);
  EXPECT_EQ(m.begin()->second & 0xFF, 0u);
  rig.accept();
  MC_KV_PowerMeter(&b);
  // The error appears only after the stop list was accepted, so the drive is switched off before
  // the channel's meter lock is given back.
  EXPECT_EQ(b.ErrorID, mcERR_INTERVAL_TOO_SMALL);
  EXPECT_EQ(rig.mcmod(0)->pmLock.lock, 0u);
}

TEST_F(McPowerMeter, ReEnableFindsItsSlotsAndSomeOfThemIs29242) {
  MC_KV_PowerMeter_typ b{};
  start(b);
  ASSERT_EQ(b.state, 2u);
  b.Enable = 0;
  MC_KV_PowerMeter(&b);
  ASSERT_EQ(b.state, 11u);
  rig.accept();
  // Disabling also goes through the stop list, and state 0 is reached only once that list is
  // accepted.
  MC_KV_PowerMeter(&b);
  ASSERT_EQ(b.state, 0u);
  const unsigned allocations = rig.mcmod(0)->cyc.allocations;
  const size_t before = rig.calls.size();
  start(b);
  EXPECT_EQ(b.state, 2u) << b.ErrorID;
  EXPECT_EQ(rig.mcmod(0)->cyc.allocations, allocations) << "nothing placed anew";
  // The slots are reused, but the drive is configured again, so new commands must have gone out.
  EXPECT_GT(rig.calls.size(), before);

  ChannelRig r;
  wire(r);
  MC_CYC_SECTION& c = r.mcmod(0)->cyc;
  // The slot is entered by hand together with its area's bookkeeping, so the section looks as if
  // one of the meter's slots had been placed earlier. Finding some of its slots but not all, the
  // block gives up instead of adding the rest.
  c.read[0].key = 1144;  // a slot of another run, alone
  c.read[0].size = 4;
  c.area[0].n4 = 1;
  c.area[0].used = 4;
  MC_KV_PowerMeter_typ p{};
  p.Axis = r.ax(0);
  p.Mode = 1;
  p.IntervalTime = 100;
  p.Enable = 1;
  MC_KV_PowerMeter(&p);
  EXPECT_EQ(p.ErrorID, mcERR_CYC_READ_FULL);
  EXPECT_EQ(c.lock.lock, 0u);
  EXPECT_TRUE(r.calls.empty());
}

// The configuration's failures: a rejected list is 29217; a refused action (other than
// busy) is 29217 after the placed slots were freed; a busy NC object frees the slots and
// starts over without an error. Every lock is given back.
TEST_F(McPowerMeter, ConfigurationFailures) {
  enum Way { kRejected, kRefused, kBusy };
  struct Row {
    const char* name;
    Way way;
    uint16_t error;
    bool slotsFreed;
  };
  static const Row rows[] = {
      {"list rejected", kRejected, mcERR_SCALED_VALUE, false},
      {"action refused", kRefused, mcERR_SCALED_VALUE, true},
      {"NC object busy", kBusy, 0, true},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    wire(r);
    MC_KV_PowerMeter_typ b{};
    b.Axis = r.ax(0);
    b.Mode = 1;
    b.IntervalTime = 100;
    b.Enable = 1;
    // Set before the first call, because that is the call that sends the configuration: 1 plays a
    // busy NC object and 5 any other refusal. The rejected row lets the action through and fails
    // later, on the list's outcome.
    if (row.way != kRejected) r.action_result = row.way == kBusy ? 1 : 5;
    MC_KV_PowerMeter(&b);
    if (row.way == kRejected) {
      ASSERT_EQ(b.state, 9u) << row.name;
      r.reject();
    } else {
      // From here on actions succeed again, so the busy row can finish its second attempt.
      r.action_result = 0;
    }
    if (row.way == kBusy) {
      for (int i = 0; i < 5 && b.state != 9; ++i) {
        EXPECT_FALSE(b.Error) << row.name;
        MC_KV_PowerMeter(&b);
      }
      EXPECT_EQ(b.state, 9u) << row.name << ": configured anew";
      // The refused attempt is counted as well as the repeated one.
      EXPECT_EQ(r.calls.size(), 2u) << row.name;
      // Had the first slots not been freed or the count not restarted, this would not come back to
      // 7.
      EXPECT_EQ(b.placed, 7u) << row.name << ": placed anew, the first slots freed";
      EXPECT_EQ(r.mcmod(0)->cyc.areasInRotation, 3u) << row.name;
      EXPECT_EQ(r.mcmod(0)->pmLock.lock, 1u) << row.name;
      continue;
    }
    MC_KV_PowerMeter(&b);
    MC_KV_PowerMeter(&b);
    EXPECT_TRUE(b.Error) << row.name;
    EXPECT_FALSE(b.Valid) << row.name;
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    EXPECT_EQ(r.obj(0)->parListLock.lock, 0u) << row.name;
    EXPECT_EQ(r.mcmod(0)->cyc.lock.lock, 0u) << row.name;
    EXPECT_EQ(r.mcmod(0)->pmLock.lock, 0u) << row.name;
    if (row.slotsFreed) {
      EXPECT_EQ(r.mcmod(0)->cyc.areasInRotation, 0u) << row.name;
    }
    // The error stays up until Enable is taken away, and one call then clears it.
    b.Enable = 0;
    MC_KV_PowerMeter(&b);
    EXPECT_FALSE(b.Error) << row.name;
  }
}

}  // namespace
