// The holding brake: its mode and command refusals, the release and engaging delays
// timed in the cycle, and the waits the control loop asks for.
#include "hxr_brake.h"
#include "hxr_plant_rig.hpp"

namespace {

class HxrBrake : public HxrPlantRig {};

TEST_F(HxrBrake, ModesOutsideTheirRangesAreRefused) {
  ASSERT_EQ(start_plant(), 0u);
  const struct { uint16_t mode; uint16_t error; } cases[] = {{80, 1002}, {200, 41}, {75, 1002}, {77, 0}, {76, 0}};
  for (const auto& c : cases) EXPECT_EQ(put<uint16_t>(90, c.mode).number() * (c.error != 0), c.error) << c.mode;
  ax()->pv.p197 = 50;
  EXPECT_EQ(put<uint16_t>(90, 77).number(), 1025u);
  EXPECT_EQ(ax()->pv.p90, 76u);
}

TEST_F(HxrBrake, ReleaseTakesItsDelayInWholeCycles) {
  ASSERT_EQ(start_plant(), 0u);
  float d = 0.0105f;
  ASSERT_FALSE(put<float>(45, d).error());
  ASSERT_FALSE(put<uint16_t>(86, 259).error());
  // the command's cycle ran the brake task once already
  std::vector<uint32_t> st = {ax()->pv.p8};
  for (int i = 0; i < 12; ++i) {
    run(1);
    st.push_back(ax()->pv.p8);
  }
  EXPECT_EQ(std::count(st.begin(), st.end(), 1u), 11) << ::testing::PrintToString(st);
  EXPECT_EQ(st.back(), 5u);
  EXPECT_EQ(plant.drv[9], 1u) << "the brake output releases";
}

TEST_F(HxrBrake, ManualCommandsWhileOnNeedTheirMode) {
  ASSERT_EQ(start_plant(), 0u);
  ASSERT_FALSE(put<uint16_t>(90, 77).error());
  ASSERT_FALSE(put<float>(45, 0.0f).error());
  ASSERT_FALSE(put<float>(44, 0.0f).error());
  ASSERT_FALSE(put<uint16_t>(93, 258).error());
  run(3);
  ASSERT_EQ(ax()->ctrl_state, 5u) << "switched on after the release";
  EXPECT_EQ(put<uint16_t>(86, 259).number(), 6027u);
  EXPECT_EQ(put<uint16_t>(86, 300).number(), 1002u);
  ax()->pv.p90 = 78;  // manual commands also while on
  EXPECT_FALSE(put<uint16_t>(86, 258).error());
}

TEST_F(HxrBrake, WaitsFollowTheMode) {
  ASSERT_EQ(start_plant(), 0u);
  ax()->pv.p90 = 78;
  EXPECT_EQ(wait_brake_off(ax()), 0) << "mode 78 does not follow the loop";
  ax()->pv.p90 = 77;
  EXPECT_EQ(wait_brake_off(ax()), 1);
  EXPECT_EQ(wait_brake_on(ax()), 0) << "engaged";
}

}  // namespace
