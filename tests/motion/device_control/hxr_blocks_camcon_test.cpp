// The cam switch block: its bisection alone, and the block run by ParID on a started
// instance (1 ms cycle) with its input a VAR position that the test moves one unit per
// cycle (1000 units/s), cycle by cycle; the record editing and exchange and its
// refusals.
#include "hxr_blocks_fixture.hpp"
#include "hxr_fb_cammath.h"
#include <algorithm>
#include <vector>

namespace {

TEST(HxrBlocksCamMath, BisectionCountsThePointsAtOrBelow) {
  std::vector<float> pts = {0, 0};
  for (int k = 1; k <= 64; ++k) pts.push_back(15.0f * k), pts.push_back(15.0f * k + 10.0f);
  for (float x : {-1.0f, 0.0f, 14.9f, 15.0f, 24.9f, 25.0f, 500.0f, 970.0f, 2000.0f})
    EXPECT_EQ(fb_cam_count_le(pts.data(), static_cast<uint32_t>(pts.size()), x),
              static_cast<uint32_t>(std::upper_bound(pts.begin(), pts.end(), x) - pts.begin()))
        << x;
}

class HxrBlocksCamcon : public HxrBlocksFixture {
 protected:
  void SetUp() override {
    HxrBlocksFixture::SetUp();
    create(10752);
    ASSERT_FALSE(bind(10760, kI4).error());
    set<int32_t>(10776, 1000);
  }
  // Record `rec` with cams {s1, s2}.
  void record(uint8_t rec, const std::vector<std::pair<float, float>>& cams) {
    set<uint8_t>(10872, rec);
    set<uint16_t>(10816, static_cast<uint16_t>(cams.size()));
    for (size_t k = 0; k < cams.size(); ++k) {
      set<uint16_t>(10824, static_cast<uint16_t>(k + 1));
      set<float>(10832, cams[k].first);
      set<float>(10840, cams[k].second);
    }
  }
  // Moves the input by `step` per cycle to `to`; the positions at which the output was on.
  std::vector<int32_t> run_to(int32_t to, int32_t step = 1) {
    std::vector<int32_t> on;
    while (static_cast<int32_t>(slot(kI4)) != to) {
      slot(kI4) += static_cast<uint32_t>(step);
      cycle();
      if (slot(10848)) on.push_back(static_cast<int32_t>(slot(kI4)));
    }
    return on;
  }
  static std::vector<int32_t> range(int32_t from, int32_t to, int32_t step = 1) {
    std::vector<int32_t> v;
    for (int32_t x = from; x != to; x += step) v.push_back(x);
    return v;
  }
};

TEST_F(HxrBlocksCamcon, ACamWithHysteresisForwardAndBackward) {
  record(0, {{100.0f, 200.0f}});
  set<float>(10808, 5.0f);
  set<uint16_t>(10752, 2);
  EXPECT_EQ(run_to(300), range(105, 205)) << "forward: from 100 + h to 200 + h";
  EXPECT_EQ(run_to(0, -1), range(194, 94, -1)) << "backward: from 200 - h down to 100 - h";
  refused(cyc_write<uint16_t>(10752, 1), 1021, 0, "only 0 while running");
  refused(bind(10760, kI4b), 1021, 0, "the input while running");
}

TEST_F(HxrBlocksCamcon, ForwardOnlyIgnoresBackwardMoves) {
  record(0, {{100.0f, 200.0f}});
  set<uint16_t>(10752, 18);
  EXPECT_EQ(run_to(150), range(100, 151));
  EXPECT_EQ(run_to(50, -1).size(), 100u) << "on while going back through the cam and beyond";
  set<uint16_t>(10752, 0);
  EXPECT_EQ(slot(10848), 1u) << "stopping leaves the output";
}

TEST_F(HxrBlocksCamcon, LastCamContinuesIntoTheNextInterval) {
  record(0, {{300.0f, 400.0f}, {900.0f, 1100.0f}});
  slot(kI4) = 800;
  cycle();
  set<uint16_t>(10752, 2);
  EXPECT_EQ(run_to(2150), [] {
    std::vector<int32_t> v = range(900, 1100);
    for (int32_t x : range(1300, 1400)) v.push_back(x);
    for (int32_t x : range(1900, 2100)) v.push_back(x);
    return v;
  }());
  EXPECT_EQ(run_to(2050, -1), range(2050, 2050)) << "back into the wrapped-over cam: off before 2100";
}

TEST_F(HxrBlocksCamcon, OnDelayLeadsBySpeedTimesDelay) {
  record(0, {{100.0f, 200.0f}});
  set<float>(10784, 0.01f);
  set<uint16_t>(10752, 2);
  slot(kI4) += 1u;  // 1000 units/s from here on
  cycle();
  const std::vector<int32_t> on = run_to(300);
  ASSERT_FALSE(on.empty());
  EXPECT_EQ(on.front(), 90) << "10 units before the cam at 1000 units/s";
  EXPECT_EQ(on.back(), 199) << "no OFF delay";
  EXPECT_NEAR(sf(10856), 1000.0f, 0.1f) << "input speed";
}

TEST_F(HxrBlocksCamcon, ModeFourWaitsForTheNextIntervalBoundary) {
  record(0, {{100.0f, 200.0f}});
  slot(kI4) = 2500;
  cycle();
  set<uint16_t>(10752, 4);
  EXPECT_EQ(run_to(3300), range(3100, 3200)) << "not before S + 3000";
}

TEST_F(HxrBlocksCamcon, RecordSelectedForTheNextIntervalAndCapacity) {
  record(0, {{100.0f, 200.0f}});
  record(1, {{500.0f, 600.0f}});
  set<uint16_t>(10752, 2);
  EXPECT_EQ(run_to(300), range(100, 200));
  set<uint8_t>(10880, 1);
  set<uint8_t>(10888, 4);
  EXPECT_EQ(i4(10896), 0) << "still record 0";
  EXPECT_EQ(run_to(1700), range(1500, 1600)) << "record 1 from the interval end on";
  EXPECT_EQ(i4(10896), 1);
  refused(cyc_write<uint8_t>(10888, 3), 1002, 3, "select mode 3");
  set<uint8_t>(10872, 2);
  set<uint16_t>(10816, 8);
  refused(cyc_write<uint16_t>(10816, 10), 41, 8, "above the capacity of 8");
  set<uint16_t>(10824, 1);
  set<float>(10832, 50.0f);
  refused(cyc_write<float>(10840, 40.0f), 5202, 0, "an end below the start");
}

// A record once allocated takes the count 0 (the cam switch blocks write it for an empty
// record): it is empty, so not configured, and a later count up to its capacity fills it
// again; a record without capacity still needs 1 to 64 to be allocated.
TEST_F(HxrBlocksCamcon, AnAllocatedRecordCanBeEmptied) {
  record(1, {{100.0f, 200.0f}, {300.0f, 400.0f}});
  set<uint16_t>(10816, 0);
  EXPECT_EQ(slot(10816), 0u);
  set<uint8_t>(10880, 1);
  refused(cyc_write<uint8_t>(10888, 1), 5202, 0, "an emptied record is not configured");
  record(1, {{100.0f, 200.0f}});
  set<uint8_t>(10888, 2);
  set<uint16_t>(10752, 2);
  EXPECT_EQ(run_to(300), range(100, 200)) << "filled again within its capacity";
  set<uint8_t>(10872, 3);
  refused(cyc_write<uint16_t>(10816, 0), 53, 1, "no capacity yet: 0 allocates nothing");
}

TEST_F(HxrBlocksCamcon, RecordWithoutCapacityIsNotConfigured) {
  refused(cyc_write<uint16_t>(10752, 2), 5202, 0, "record 0 has no switch points");
  record(0, {{100.0f, 200.0f}});
  set<uint16_t>(10752, 2);
  set<uint8_t>(10880, 3);
  refused(cyc_write<uint8_t>(10888, 1), 5202, 0, "record 3 has no switch points");
  EXPECT_EQ(i4(10896), 0);
  set<uint16_t>(10752, 0);
  refused(cyc_write<uint16_t>(10752, 3), 1002, 3, "mode 3");
}

}  // namespace
