// The golden trace of the position loop: per cycle the set position, lag error, speed
// set value and servo output counts of a switch-on followed by a 10-unit step of the
// input set position, with a total delay of 2 cycles, on a plant with a dead time of 2
// cycles. The loop calls no libm function on this path, so the trace is exact on every
// target (both built with -ffp-contract=off); floats are written in hexadecimal.
// Regenerate deliberately: HXR_GOLDEN_WRITE=1 hxr_golden_test.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "hxr_plant_rig.hpp"

namespace {

class HxrLoopGolden : public HxrPlantRig {};

std::string hex(float f) {
  char b[40];
  std::snprintf(b, sizeof b, "%a", static_cast<double>(f));
  return b;
}

TEST_F(HxrLoopGolden, SwitchOnAndATenUnitStepFollowTheTrace) {
  HxrPlant::Config c;
  c.dead_cycles = 2;
  ASSERT_EQ(start_plant(c), 0u);
  ASSERT_FALSE(put<float>(98, 100.0f).error());
  ASSERT_FALSE(put<uint32_t>(109, 4096).error());
  ASSERT_FALSE(put<float>(103, 0.002f).error());
  std::ostringstream out;
  out << "# cycle set.i set.f lag speed_set_value counts\n";
  const auto sample = [&](int k) {
    const HxrAxis& hx = inst->hxr_if_cfg.ifs[0].axes[0];
    out << k << ' ' << ax()->pv.p113.i << ' ' << hex(ax()->pv.p113.f) << ' ' << hex(ax()->pv.p112) << ' '
        << hex(hx.out_speed) << ' ' << plant.servo_out() << '\n';
  };
  ASSERT_FALSE(put<uint16_t>(93, 258).error());
  sample(0);
  for (int k = 1; k <= 5; ++k) {
    run(1);
    sample(k);
  }
  ASSERT_EQ(ax()->ctrl_state, 5u);
  ax()->spf.out_pos.i += 10;  // the set-value generator's step
  for (int k = 6; k <= 60; ++k) {
    run(1);
    sample(k);
  }
  const std::string path = std::string(HXR_GOLDEN_DIR) + "/loop_step.txt";
  if (std::getenv("HXR_GOLDEN_WRITE")) {
    std::ofstream(path) << out.str();
    GTEST_SKIP() << "written " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(out.str(), want.str());
}

}  // namespace
