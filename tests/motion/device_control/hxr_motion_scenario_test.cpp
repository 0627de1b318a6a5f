// A movement commanded through the loaded NC manager on a simulated POWERLINK node
// whose behaviour is the loaded library (a fully simulated axis, 1 ms): the manager's
// controller command switches it on, its absolute move runs in the drive's set-value
// generator cycle by cycle within the speed and acceleration it sent, through the jerk
// filter, ends exactly on the target with the in-position state, and the position comes
// back through the frame into the manager's axis structure. The same move on an axis of
// the manager's own HXR interface, the library cycled in the manager's task.
#include "hxr_loaded_rig.hpp"
#include "hxr_motion_rig.hpp"
#include "net/nc_hxr.h"

namespace {

constexpr float kT = 0.001f;

class HxrMotionScenario : public HxrMotionRig {};

// The move sampled at each of the manager's frames (n drive cycles each): the profile
// speed within 161·T, its change within n·163 (n·164 × 1.01 braking) per frame, the end
// n·k cycles after the start with the profile's 10.1 s plus the filter's 11 cycles, the
// output exactly on the target, then the in-position state.
void absolute_move(HxrMotionRig& r, int n) {
  r.prepare();
  if (::testing::Test::HasFatalFailure()) return;
  uint8_t* ax = r.ax_struct();
  const int32_t target = 100000;
  const float v = 10000.0f, acc = 100000.0f;
  r.move_pars(target, v, acc);
  ASSERT_EQ(r.action()(&r.m->first_ele[0], 132, 772), 0u);
  float v_prev = 0.0f;
  int settled = -1, ended = -1, k = 0, started = -1;
  for (; k < 30000 && ended < 0; ++k) {
    r.step();
    const float pv = r.read<float>(1187);
    if (pv != 0.0f && started < 0) started = k;
    if (started < 0) continue;
    EXPECT_LE(pv, v * kT * 1.000001f) << k;
    EXPECT_LE(pv - v_prev, n * acc * kT * kT * 1.0001f) << k;
    EXPECT_GE(pv - v_prev, -n * acc * kT * kT * 1.01f * 1.0001f) << k;
    v_prev = pv;
    if (std::fabs(pv) >= 0.1f * kT) settled = k;
    if (r.read<int32_t>(428) == target && r.read<float>(1049) == 0.0f && k > settled) ended = k;
  }
  ASSERT_GE(started, 0) << "the drive's profile moved";
  EXPECT_EQ(r.read<int32_t>(159), target) << "115's target";
  EXPECT_EQ(r.read<uint8_t>(419), 0u) << "115's mode";
  EXPECT_EQ(r.read<float>(161), v) << "the basis movement's parameters sent";
  EXPECT_EQ(r.read<float>(166), acc);
  ASSERT_GE(ended, 0);
  if (n == 1) {
    EXPECT_EQ(ended - settled, 11) << "the jerk filter of 0.010 s at 1 ms has 11 taps";
  }
  EXPECT_NEAR((ended - started) * n, 10100 + 11, 15 + n) << "d/v + v/a and the filter, in drive cycles";
  for (int i = 0; i < 100 && r.read<uint32_t>(467) != 1024u; ++i) r.step();
  EXPECT_EQ(r.read<uint32_t>(467), 1024u);
  EXPECT_EQ(r.read<uint32_t>(468), 0u);
  const uint32_t st = r.read<uint32_t>(179);
  EXPECT_EQ(st & 0x800u, 0u);
  EXPECT_EQ(st & 0x400u, 0x400u);
  int32_t shown = 0;
  for (int i = 0; i < 100 && shown != target; ++i) {
    r.step();
    std::memcpy(&shown, ax + 1104, 4);
  }
  EXPECT_EQ(shown, target) << "the manager's axis shows the position";
}

TEST_F(HxrMotionScenario, AbsoluteMoveThroughTheManagerEndsExactlyOnTheTarget) { absolute_move(*this, 1); }

// The manager's class at 10 ms: ten drive cycles per frame, the same movement.
class HxrMotionScenario10ms : public HxrMotionRig {
 protected:
  uint32_t class_us() const override { return 10000; }
};
TEST_F(HxrMotionScenario10ms, TenDriveCyclesPerFrameGiveTheSameMovement) { absolute_move(*this, 10); }

class HxrMotionScenarioHxr : public HxrLoadedRig {
 protected:
  void SetUp() override {
    HxrLoadedRig::SetUp();
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);
    boot_hxr(hxr_axis("X1", 1), l);
    if (HasFatalFailure()) return;
    m = l->first_module;
    for (int i = 0; i < 20000 && m->net_phase != 90; ++i) step();
    ASSERT_EQ(m->net_phase, 90u) << logText();
  }
  void step() { zr_taskclass_step(l->cyc_task_class); }
  // A write on the axis's cyclic parameter channel, answered in the next cycle.
  void write(uint16_t par_id, uint32_t value, size_t n = 4) {
    HxrAxisCfg* node = nc_hxr_link(m, 0)->node;
    auto* req = static_cast<uint8_t*>(node->cyc_par_request);
    auto* resp = static_cast<uint8_t*>(node->cyc_par_response);
    std::memset(req, 0, 12);
    req[0] = static_cast<uint8_t>(par_id);
    req[1] = static_cast<uint8_t>(par_id >> 8);
    std::memcpy(req + 2, &value, n);
    req[10] = 1;
    req[11] = static_cast<uint8_t>(resp[11] + 1);
    step();
    EXPECT_EQ(resp[0] | resp[1] << 8, par_id) << "written " << par_id;
  }
  static uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  }
  // A read on the acyclic channel, answered in a cycle of the task.
  uint32_t read(uint16_t par_id) {
    const uint8_t f[4] = {++seq, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    uint32_t n = 0;
    EXPECT_EQ(HXR_AcycWrite(m, 0, f, 4, &n), 0u);
    uint8_t a[256] = {};
    for (int i = 0; i < 10; ++i) {
      step();
      if (HXR_AcycRead(m, 0, a, 256, &n) == 0) {
        uint32_t v = 0;
        std::memcpy(&v, a + 4, 4);
        return v;
      }
    }
    ADD_FAILURE() << "no answer to " << par_id;
    return 0;
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
  uint8_t seq = 0;
};

TEST_F(HxrMotionScenarioHxr, AbsoluteMoveOnAnHxrAxisEndsExactlyOnTheTarget) {
  for (uint16_t id : {119, 120}) write(id, bits(20000.0f));
  for (uint16_t id : {121, 122, 123, 124}) write(id, bits(200000.0f));
  write(125, bits(0.010f));
  write(128, 1, 1);
  write(98, bits(1000.0f));
  NC_OBJ_ELE* e = &m->first_ele[0];
  using Action = unsigned short (*)(NC_OBJ_ELE*, unsigned short, unsigned short);
  const auto action = reinterpret_cast<Action>(e->action_table->ncaction_hw);
  uint8_t* ax = static_cast<uint8_t*>(e->data);
  ASSERT_EQ(action(e, 105, 258), 0u);
  for (int i = 0; i < 200 && !ax[442]; ++i) step();
  ASSERT_EQ(ax[442], 1u) << "controller on" << logText();
  const int32_t target = 100000;
  std::memcpy(ax + 756, &target, 4);
  const float v = 10000.0f, acc = 100000.0f;
  for (unsigned k = 0; k < 2; ++k) std::memcpy(ax + 760 + 4 * k, &v, 4);
  for (unsigned k = 2; k < 6; ++k) std::memcpy(ax + 760 + 4 * k, &acc, 4);
  ASSERT_EQ(action(e, 132, 772), 0u);
  int32_t shown = 0;
  int k = 0, half = -1;
  for (; k < 20000 && shown != target; ++k) {
    step();
    std::memcpy(&shown, ax + 1104, 4);
    if (half < 0 && shown >= target / 2) half = k;
  }
  EXPECT_EQ(shown, target) << "the manager's axis shows the target" << logText();
  EXPECT_GT(k, 10000) << "100000 units at 10000 units/s";
  EXPECT_NEAR(half, 5000 + 50, 60) << "half way after about 5 s (plus the acceleration's half time)";
  for (int i = 0; i < 50; ++i) step();
  EXPECT_EQ(static_cast<int32_t>(read(428)), target);
  EXPECT_EQ(read(467), 1024u);
  EXPECT_EQ(read(468), 0u);
}

}  // namespace
