// MC_KV_VelocityControl through a booted NC manager with the drive-control library's
// network drive (McFixture's Drive::Library) on X2, cycle by cycle: a behaviour of the
// test stands in front of X2's drive and samples, after each of its network cycles, the
// set speed (114), the set position (113) and the speed the drive reports in its monitor
// data (the arithmetic function's result), so that the run is seen per network cycle:
// one frame of the node per cycle of the manager's task (10 ms), in which the drive runs
// its ten 1 ms cycles.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "../cyc/mc_cycle_rig.hpp"
#include "golden_trace.hpp"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_drive_scenario_rig.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/orv_atomic.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_torque.h"

namespace {

// What the drive shows after one of its network cycles.
struct Frame {
  float set_speed;     // 114, drive units/s
  int32_t set_pos;     // 113
  float monitor_speed; // monitor entry 1, drive units/s
};

// The behaviour in front of X2's drive: the drive's own, then the sample.
struct Sampler {
  HxrNetBehaviour inner{};
  std::vector<Frame>* frames = nullptr;
};
Sampler g_sampler;

uint16_t sampler_read(void* ctx, HxrNetView* v, uint8_t c, uint16_t par, uint8_t* d, uint16_t* n, uint32_t* info) {
  (void)ctx;
  return g_sampler.inner.read(g_sampler.inner.ctx, v, c, par, d, n, info);
}
uint16_t sampler_write(void* ctx, HxrNetView* v, uint8_t c, uint16_t par, const uint8_t* d, uint16_t n,
                       uint32_t* info) {
  (void)ctx;
  return g_sampler.inner.write(g_sampler.inner.ctx, v, c, par, d, n, info);
}
void sampler_cycle(void* ctx, HxrNetView* v) {
  (void)ctx;
  g_sampler.inner.cycle(g_sampler.inner.ctx, v);
  if (!g_sampler.frames) return;
  HxrNetView r = *v;
  r.transport = 0;
  uint8_t d[260] = {};
  uint16_t n = 0;
  uint32_t info = 0;
  Frame f{};
  if (g_sampler.inner.read(g_sampler.inner.ctx, &r, 0, 114, d, &n, &info) == 0) std::memcpy(&f.set_speed, d, 4);
  if (g_sampler.inner.read(g_sampler.inner.ctx, &r, 0, 113, d, &n, &info) == 0) std::memcpy(&f.set_pos, d, 4);
  f.monitor_speed = v->positions[0].speed_real;
  g_sampler.frames->push_back(f);
}

using Write = mctest::DriveWrite;

class McVelocityScenario : public mctest::McDriveScenario {
 protected:
  void SetUp() override {
    node = 2;
    McDriveScenario::SetUp();
    bootHomed(2);
    if (HasFatalFailure()) return;
    x2 = ax;
    g_sampler.inner = library_drives[2];
    const HxrNetBehaviour front{sampler_read, sampler_write, sampler_cycle, nullptr};
    ASSERT_EQ(zr_drive_set_behaviour(1, 2, reinterpret_cast<const ZR_DRIVE_BEHAVIOUR*>(&front)), 0u);
    zr_drive_log_clear(1, 2);
  }
  void TearDown() override {
    g_sampler.frames = nullptr;
    McDriveScenario::TearDown();
  }
  // One application cycle: the power block, then the NC manager's cycle.
  void step() {
    MC_Power(&power);
    cycle();
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    return mctest::untilCycled(done, [this] { step(); }, cycles);
  }
  ORV10AXIS_typ* x2 = nullptr;
};

constexpr float kFrame = 0.01f;  // s, one network cycle here

// MC_KV_VelocityControl on X2 (factor 1, 1000 units a motor revolution) with Acceleration
// 1000 and Deceleration 1500 units/s², the speed written each cycle as a ramp: up by 2
// units/s a cycle to 60 (200 units/s², inside the acceleration), held, then down by 20 a
// cycle to -40 (beyond the deceleration and, past 0, the acceleration), held; Enable FALSE
// then stops the axis with its deceleration and writes back 253, 255, 102 and 230 as read
// at the start. Per network cycle, the set speed (114), the set position (113) and the
// monitor speed against the golden trace, and against the ramp: the speed follows a ramp
// inside the limits with the ramp's own increment, trailing it by less than two cycles'
// increments (the frame's transport and the drive's jolt filter); it moves by at most the
// limit in effect (x 10 ms, 0.1 % and 1e-3 units/s of rounding) and by exactly that while
// the ramp runs ahead of it; the set position advances by the mean speed of the frame
// (within 1 unit, its integer part); the monitor speed (the drive's actual speed through
// the arithmetic function, the speed one 1 ms cycle earlier) trails the set speed by at
// most one drive cycle's change.
TEST_F(McVelocityScenario, SpeedRampPerNetworkCycleAndEnableFalseStopsAndWritesBack) {
  const uint32_t gain = readDrive(253), integral = readDrive(255), prediction = readDrive(102),
                 encoder = readDrive(230) & 0xFFFFu;
  ASSERT_EQ(encoder, 91u) << "encoder 1's actual position";
  std::vector<Frame> frames;
  MC_KV_VelocityControl_typ b{};
  b.Axis = x2;
  b.FilterMode = 32;
  b.Acceleration = 1000.0f;
  b.Deceleration = 1500.0f;
  b.WriteCtrlParameters = 1;
  b.ProportionalGain = 7.5f;
  b.IntegralTime = 0.05f;
  b.Enable = 1;
  ASSERT_TRUE(until([&] {
    MC_KV_VelocityControl(&b);
    return b.Active || b.Error;
  })) << b.ErrorID << " state " << b.state << ": " << logText();
  ASSERT_FALSE(b.Error);
  EXPECT_TRUE(b.CtrlParametersWritten);
  EXPECT_EQ(o->plcState, mcAXIS_CONTINUOUS_VELOCITY);
  // the drive as the block configured it
  const uint16_t var = static_cast<uint16_t>(0x8820 + b.varSlot);
  EXPECT_EQ(readDrive(230) & 0xFFFFu, 113u) << "the set position as the loop's actual position";
  EXPECT_EQ(readDrive(288) & 0xFFFFu, var + 8u);
  EXPECT_EQ(readDrive(826) & 0xFFFFu, var + 16u);
  EXPECT_EQ(readDrive(829) & 0xFFFFu, 54u);
  EXPECT_EQ(readDrive(1032) & 0xFFFFu, 8u);
  EXPECT_FLOAT_EQ(f32(102), o->pNode->cycleTime);
  EXPECT_EQ(f32(1035), 0.0f);
  EXPECT_EQ(f32(1038), 0.0f);

  // the ramp, one value per cycle
  std::vector<float> ramp;
  for (int k = 1; k <= 30; ++k) ramp.push_back(2.0f * static_cast<float>(k));
  for (int k = 0; k < 10; ++k) ramp.push_back(60.0f);
  for (int k = 1; k <= 5; ++k) ramp.push_back(60.0f - 20.0f * static_cast<float>(k));
  for (int k = 0; k < 20; ++k) ramp.push_back(-40.0f);
  g_sampler.frames = &frames;
  for (float v : ramp) {
    b.Velocity = v;
    MC_KV_VelocityControl(&b);
    step();
  }
  ASSERT_EQ(frames.size(), ramp.size()) << "one network cycle per cycle";
  ASSERT_TRUE(b.Active && !b.Error) << b.ErrorID;
  const size_t stop_at = frames.size();
  b.Enable = 0;
  ASSERT_TRUE(until([&] {
    MC_KV_VelocityControl(&b);
    return !b.Busy;
  }, 500));
  g_sampler.frames = nullptr;
  EXPECT_FALSE(b.Error || b.CommandAborted) << b.ErrorID;
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);

  std::string trace;
  char line[96];
  for (size_t n = 0; n < frames.size(); ++n) {
    std::snprintf(line, sizeof line, "%3zu %8.2f %6d %8.2f\n", n, frames[n].set_speed, frames[n].set_pos,
                  frames[n].monitor_speed);
    trace += line;
  }
  mctest::golden(TORQUE_GOLDEN_DIR, "velocity_ramp_and_stop", trace);

  const float acc = 1000.0f, dec = 1500.0f;
  for (size_t n = 1; n < frames.size(); ++n) {
    SCOPED_TRACE(n);
    const float v0 = frames[n - 1].set_speed, v1 = frames[n].set_speed;
    const float d = std::fabs(v1 - v0);
    EXPECT_LE(d, std::max(acc, dec) * kFrame * 1.001f + 1e-3f) << "within the limits";
    // the set position advances by the frame's mean speed
    const float travel = 0.5f * (v0 + v1) * kFrame;
    EXPECT_NEAR(static_cast<float>(frames[n].set_pos - frames[n - 1].set_pos), travel, 1.0f + std::fabs(v1 - v0) * kFrame);
    // the monitor speed: one 1 ms cycle behind the set speed
    EXPECT_LE(std::fabs(frames[n].monitor_speed - v1), std::max(acc, dec) * 0.001f + 1e-3f);
  }
  // the rising ramp inside the acceleration: the ramp's increment, trailing the ramp
  for (size_t n = 4; n < 30; ++n) {
    SCOPED_TRACE(n);
    EXPECT_NEAR(frames[n].set_speed - frames[n - 1].set_speed, 2.0f, 1e-3f);
    EXPECT_GT(ramp[n] - frames[n].set_speed, 0.0f);
    EXPECT_LT(ramp[n] - frames[n].set_speed, 2.0f * 2.0f);
  }
  for (size_t n = 36; n < 40; ++n) EXPECT_NEAR(frames[n].set_speed, 60.0f, 1e-3f) << n;
  // the falling ramp beyond the limits: the deceleration down to 0, then the acceleration
  // (a frame whose jolt filter window, two frames, holds both moves between the two)
  bool dec_seen = false, acc_seen = false;
  for (size_t n = 41; n < stop_at; ++n) {
    const float d = frames[n].set_speed - frames[n - 1].set_speed;
    if (std::fabs(d + dec * kFrame) < 1e-2f && frames[n].set_speed > 0.0f) dec_seen = true;
    if (frames[n - 2].set_speed < 0.0f) {
      EXPECT_LE(-d, acc * kFrame * 1.001f + 1e-3f) << n << ": the acceleration below 0";
      if (std::fabs(d + acc * kFrame) < 5e-2f) acc_seen = true;
    }
  }
  EXPECT_TRUE(dec_seen && acc_seen) << "the limits, each in its direction";
  for (size_t n = stop_at - 3; n < stop_at; ++n) EXPECT_NEAR(frames[n].set_speed, -40.0f, 1e-3f) << n;
  // the stop: with the deceleration to standstill
  bool stop_dec = false;
  for (size_t n = stop_at; n < frames.size(); ++n) {
    const float d = frames[n].set_speed - frames[n - 1].set_speed;
    EXPECT_GE(d, -1e-3f) << n << ": towards 0 from below";
    EXPECT_LE(d, dec * kFrame * 1.001f + 1e-3f) << n;
    if (std::fabs(d - dec * kFrame) < 1e-2f) stop_dec = true;
  }
  EXPECT_TRUE(stop_dec) << "the stop's deceleration";
  EXPECT_EQ(frames.back().set_speed, 0.0f);

  // the write-back: the controller values as read at the start, the filter off, the
  // monitor data back on the set position and speed
  EXPECT_EQ(readDrive(253), gain);
  EXPECT_EQ(readDrive(255), integral);
  EXPECT_EQ(readDrive(102), prediction);
  EXPECT_EQ(readDrive(230) & 0xFFFFu, encoder);
  EXPECT_EQ(readDrive(1032) & 0xFFFFu, 0u);
  EXPECT_EQ(readDrive(826) & 0xFFFFu, 0u);
  EXPECT_EQ(readDrive(829) & 0xFFFFu, 0u);
  const std::vector<Write> src = writes({643, 288});
  ASSERT_EQ(src.size(), 2u);
  EXPECT_EQ(src[0].value & 0xFFFFu, var) << "the cyclic set speed from variable 0";
  EXPECT_EQ(src[1].value & 0xFFFFu, var + 8u) << "the additive set speed from variable 1";
  const std::vector<Write> w = writes({253, 255, 102, 230});
  ASSERT_EQ(w.size(), 8u) << "the run's values, then the saved ones";
  EXPECT_FLOAT_EQ(w[0].f(), o->pNode->cycleTime);
  EXPECT_EQ(w[1].value & 0xFFFFu, 113u);
  EXPECT_FLOAT_EQ(w[2].f(), 7.5f);
  EXPECT_FLOAT_EQ(w[3].f(), 0.05f);
  const std::vector<std::pair<uint16_t, uint32_t>> back = {{253, gain}, {255, integral}, {102, prediction}, {230, encoder}};
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(w[4 + i].par, back[i].first) << i;
    EXPECT_EQ(w[4 + i].value & (w[4 + i].par == 230 ? 0xFFFFu : 0xFFFFFFFFu), back[i].second) << w[4 + i].par;
  }
}

// The speed controller's ParIDs of the network drive, with its loop controlling (the axis
// powered): 1032 takes 0 and 8 only; 230 takes 113 and 91 (the position source switched)
// but no other ParID, and nothing while a movement runs; 1035, 1038 and 54 keep what is
// written; 251 is the actual speed 92 in motor revolutions (1000 units a revolution).
// The library's own axes keep refusing 230 under loop control (HxrPosCtrl's parameter
// test): that refusal stands for them, this drive's handler only for the network drive.
TEST_F(McVelocityScenario, NetworkDriveTakesTheSpeedControllerParIDs) {
  ASSERT_EQ(mc_live_u8(x2, NC_AX_CONTROLLER_ON), 1u) << "the loop controls";
  struct Case {
    uint16_t par;
    uint32_t value;
    uint16_t error;  // 0: taken and read back
  };
  const float a0 = 0.25f, a1 = -0.5f, peak = 12.5f;
  uint32_t a0u, a1u, peaku;
  std::memcpy(&a0u, &a0, 4);
  std::memcpy(&a1u, &a1, 4);
  std::memcpy(&peaku, &peak, 4);
  const Case cases[] = {{1032, 8, 0},      {1032, 3, 1002},   {1032, 0, 0},     {230, 113, 0},
                        {230, 92, 1002},   {230, 91, 0},      {1035, a0u, 0},   {1038, a1u, 0},
                        {54, peaku, 0},    {251, a0u, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.par) + " := " + std::to_string(c.value));
    const uint32_t before = readDrive(c.par);
    const uint16_t e = writeDrive(c.par, &c.value, c.par == 1032 || c.par == 230 ? 2 : 4);
    EXPECT_EQ(e, c.error);
    const uint32_t mask = c.par == 1032 || c.par == 230 ? 0xFFFFu : 0xFFFFFFFFu;
    EXPECT_EQ(readDrive(c.par) & mask, (e ? before : c.value) & mask);
  }
  // a speed movement of the drive's own: 230 refused while it runs; 251 follows 92
  const float speed = 2000.0f;
  uint8_t move[5] = {};
  std::memcpy(move, &speed, 4);
  ASSERT_EQ(writeDrive(169, move, sizeof move), 0u);
  ASSERT_TRUE(until([&] { return std::fabs(f32(92) - speed) < 0.01f; }, 200)) << f32(92);
  for (int k = 0; k < 3; ++k) step();
  EXPECT_FLOAT_EQ(f32(251), f32(92) / 1000.0f) << "motor revolutions per second";
  const uint16_t src = 113;
  EXPECT_EQ(writeDrive(230, &src, 2), 1005u) << "not while a movement runs";
  EXPECT_EQ(readDrive(230) & 0xFFFFu, 91u);
  const float halt = 100000.0f;
  ASSERT_EQ(writeDrive(1009, &halt, 4), 0u);
  ASSERT_TRUE(until([&] { return f32(92) == 0.0f; }, 200)) << f32(92);
  for (int k = 0; k < 3; ++k) step();
  EXPECT_EQ(writeDrive(230, &src, 2), 0u);
  EXPECT_EQ(f32(251), 0.0f);
}

// The network lost while the velocity control runs: the block reports 29265 and leaves the
// saved controller values to the channel's controller-restore request; once the network is
// up again the cycle hook's list writes them back (monitor data, the filter off, 253, 255,
// 102 and 230 as read at the start) and clears the request. The drive supervises its
// frames (198, 30 ms, as a drive is configured), so that it stops by itself when they stop
// coming, before the write-back (which it refuses for 230 while a movement runs).
TEST_F(McVelocityScenario, NetworkLostTheCycleHookRestoresTheController) {
  const uint32_t gain = readDrive(253), integral = readDrive(255), prediction = readDrive(102),
                 encoder = readDrive(230) & 0xFFFFu;
  const uint32_t life = 30000;
  ASSERT_EQ(writeDrive(198, &life, 4), 0u);
  MC_KV_VelocityControl_typ b{};
  b.Axis = x2;
  b.FilterMode = 40;
  b.Velocity = 30.0f;
  b.Acceleration = b.Deceleration = 1000.0f;
  b.Enable = 1;
  ASSERT_TRUE(until([&] {
    MC_KV_VelocityControl(&b);
    return b.Active || b.Error;
  })) << b.ErrorID << ": " << logText();
  ASSERT_FALSE(b.Error);
  ASSERT_TRUE(until([&] {
    MC_KV_VelocityControl(&b);
    return f32(114) == 30.0f;
  }, 200));
  ASSERT_EQ(readDrive(230) & 0xFFFFu, 113u);
  ASSERT_EQ(readDrive(1032) & 0xFFFFu, 8u);
  zr_drive_log_clear(1, 2);
  zr_drive_hold_frames(1, 2, TRUE);
  const MC_MOD* mm = o->pMcMod;
  ASSERT_TRUE(until([&] {
    MC_KV_VelocityControl(&b);
    return b.Error;
  }, 1000)) << logText();
  EXPECT_EQ(b.ErrorID, mcERR_NETWORK_LOST);
  ASSERT_EQ(mm->ctrlRestore[0], 1u) << "the restore request";
  uint16_t saved = 0;
  std::memcpy(&saved, &mm->ctrlRestore[16], 2);
  EXPECT_EQ(saved, encoder);
  zr_drive_hold_frames(1, 2, FALSE);
  ASSERT_TRUE(until([&] {
    MC_KV_VelocityControl(&b);
    return orv_atomic_acquire_u8(&mm->ctrlRestore[0]) == 0;
  }, 3000)) << logText();
  const std::vector<Write> w = writes({787, 788, 1032, 826, 829, 253, 255, 102, 230});
  const std::vector<std::pair<uint16_t, uint32_t>> want = {
      {787, 0}, {788, 113}, {787, 1}, {788, 114}, {1032, 0}, {826, 0}, {829, 0},
      {253, gain}, {255, integral}, {102, prediction}, {230, encoder}};
  ASSERT_EQ(w.size(), want.size());
  for (size_t i = 0; i < w.size(); ++i) {
    EXPECT_EQ(w[i].par, want[i].first) << i;
    const uint32_t mask = w[i].par == 253 || w[i].par == 255 || w[i].par == 102 ? 0xFFFFFFFFu : 0xFFFFu;
    EXPECT_EQ(w[i].value & mask, want[i].second) << w[i].par;
  }
  EXPECT_EQ(readDrive(230) & 0xFFFFu, encoder);
  EXPECT_EQ(readDrive(102), prediction);
  EXPECT_EQ(readDrive(1032) & 0xFFFFu, 0u);
  EXPECT_EQ(readDrive(829) & 0xFFFFu, 0u);
  EXPECT_EQ(f32(114), 0.0f) << "the drive stopped itself";
  // The axis stopped communicating while in velocity control: it waits in state 1 for its
  // drive errors to be acknowledged, in ErrorStop and not ready, not in the motion of a
  // block that can no longer command it.
  EXPECT_EQ(o->initState, 1u);
  EXPECT_EQ(o->plcState, mcAXIS_ERRORSTOP);
  EXPECT_EQ(o->axisReady, 0u);
  b.Enable = 0;
  ASSERT_TRUE(until([&] {
    MC_KV_VelocityControl(&b);
    return !b.Error && !b.Busy;
  }, 100));
}

}  // namespace
