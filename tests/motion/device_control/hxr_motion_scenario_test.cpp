// A movement commanded through the loaded NC manager on a simulated POWERLINK node
// whose behaviour is the loaded library (a fully simulated axis, 1 ms): the manager's
// controller command switches it on, its absolute move runs in the drive's set-value
// generator cycle by cycle within the speed and acceleration it sent, through the jerk
// filter, ends exactly on the target with the in-position state, and the position comes
// back through the frame into the manager's axis structure.
#include "hxr_motion_rig.hpp"

namespace {

constexpr float kT = 0.001f;

class HxrMotionScenario : public HxrMotionRig {};

TEST_F(HxrMotionScenario, AbsoluteMoveThroughTheManagerEndsExactlyOnTheTarget) {
  prepare();
  if (HasFatalFailure()) return;
  uint8_t* ax = ax_struct();
  const int32_t target = 100000;
  const float v = 10000.0f, acc = 100000.0f;
  move_pars(target, v, acc);
  ASSERT_EQ(action()(&m->first_ele[0], 132, 772), 0u);
  float v_prev = 0.0f;
  int settled = -1, ended = -1, k = 0, started = -1;
  for (; k < 30000 && ended < 0; ++k) {
    step();
    const float pv = read<float>(1187);
    if (pv != 0.0f && started < 0) started = k;
    if (started < 0) continue;
    EXPECT_LE(pv, v * kT * 1.000001f) << k;
    EXPECT_LE(pv - v_prev, acc * kT * kT * 1.0001f) << k;
    EXPECT_GE(pv - v_prev, -acc * kT * kT * 1.01f * 1.0001f) << k;
    v_prev = pv;
    if (std::fabs(pv) >= 0.1f * kT) settled = k;
    if (read<int32_t>(428) == target && read<float>(1049) == 0.0f && k > settled) ended = k;
  }
  ASSERT_GE(started, 0) << "the drive's profile moved" << logText();
  EXPECT_EQ(read<int32_t>(159), target) << "115's target";
  EXPECT_EQ(read<uint8_t>(419), 0u) << "115's mode";
  EXPECT_EQ(read<float>(161), v) << "the basis movement's parameters sent";
  EXPECT_EQ(read<float>(166), acc);
  ASSERT_GE(ended, 0);
  EXPECT_EQ(ended - settled, 11) << "the jerk filter of 0.010 s at 1 ms has 11 taps";
  EXPECT_GT(ended - started, 10000) << "100000 units at 10000 units/s";
  for (int i = 0; i < 100 && read<uint32_t>(467) != 1024u; ++i) step();
  EXPECT_EQ(read<uint32_t>(467), 1024u);
  EXPECT_EQ(read<uint32_t>(468), 0u);
  const uint32_t st = read<uint32_t>(179);
  EXPECT_EQ(st & 0x800u, 0u);
  EXPECT_EQ(st & 0x400u, 0x400u);
  int32_t shown = 0;
  for (int i = 0; i < 100 && shown != target; ++i) {
    step();
    std::memcpy(&shown, ax + 1104, 4);
  }
  EXPECT_EQ(shown, target) << "the manager's axis shows the position";
}

}  // namespace
