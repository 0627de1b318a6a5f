// The move blocks through a booted NC manager with the drive-control library as the
// POWERLINK drive (McFixture's Drive::Library, as the runner's simulated drives have it),
// cycle by cycle: the library's set-value generator runs the moves, so an absolute move
// ends with Done on its own and a velocity move shows InVelocity from the speed the drive
// sends. The set position of the drive (ParID 113, read from the library after each
// 10 ms cycle of the manager's task class) of an absolute move is compared with the golden trace
// beside this file (golden/move_absolute_library.csv, one line per cycle); a mismatch names the first
// differing cycle. Set ZR_WRITE_GOLDEN=1 to write the trace anew.
// The period set-up and a move in the period the shortest way have their trace in
// golden/move_absolute_period_library.txt (MC_GOLDEN_REGEN=1 writes it anew).
// The moves with a stop after a trigger run on the same drive with its trigger 1 forced
// (ParIDs 184/185): the edge is the drive's own, latched with its time stamp.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "mc_binding.h"
#include "../cyc/mc_cycle_rig.hpp"
#include "golden_trace.hpp"
#include "mc_fixture.hpp"
#include "mc_axis_state.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_home.h"
#include "orv10/mc/mc_move.h"
#include "orv10/mc/mc_net.h"
#include "mc_list_shadows.h"

namespace {

using mctest::McFixture;

class McMoveLibrary : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    if (loaded) boot(1, Library::Module);
    else boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    o = mc_obj_of(x1);
    ASSERT_TRUE(until([&] { return o->initState == 18; }, 30000)) << o->initState << ": " << logText();
    cycle();
    if (force_trigger1) {  // forcing is set up while the controller is off
      const uint8_t enable = 0x08, off = 0;
      writeDrive(184, &enable, 1);
      writeDrive(185, &off, 1);
    }
    power(pw, true);
    ASSERT_TRUE(pw.Status) << pw.ErrorID << ": " << logText();
    ASSERT_EQ(o->plcState, mcAXIS_STANDSTILL);
    // homed by the drive, directly at 0 (mode 0, no reference pulse; the homing block
    // comes later)
    const uint8_t home[6] = {0, 0, 0, 0, 0, 0};
    writeDrive(167, home, sizeof home);
    ASSERT_TRUE(until([&] { return reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK] == 1; }, 500));
  }
  void writeDrive(uint16_t par_id, const void* data, size_t n) {
    std::vector<uint8_t> f = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    uint8_t a[260] = {};
    UDINT got = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a, sizeof a, &got));
  }
  // A block called as the application calls it: the linked core's function, or with
  // `loaded` the module's export of the same name as a program of the manager's task class.
  template <class T>
  void run(void (*linked)(T*), const char* name, T& inst) {
    if (!loaded) return linked(&inst);
    auto fn = reinterpret_cast<void (*)(T*)>(zr_module_symbol(mc, name));
    ASSERT_NE(fn, nullptr) << name;
    zr_task_be_program(nc->cyc_task_class);
    fn(&inst);
    zr_task_be_program(0);
  }
  // MC_Power with Enable `on` once per cycle until the axis is on, or off (its controller
  // off, Disabled) and the block idle.
  void power(MC_Power_typ& p, bool on) {
    p.Axis = x1;
    p.Enable = on;
    for (int i = 0; i < 3000; ++i) {
      run(MC_Power, "MC_Power", p);
      if (p.Error) return;
      if (on ? p.Status
             : !p.Status && !p.Busy && o->plcState == mcAXIS_DISABLED &&
                   reinterpret_cast<const uint8_t*>(x1)[NC_AX_CONTROLLER_ON] == 0)
        return;
      cycle();
    }
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    return mctest::untilCycled(done, [this] { cycle(); }, cycles);
  }
  // A ParID of the drive read through its acyclic channel (answered at once).
  int32_t readDrive(uint16_t par_id) {
    const uint8_t f[4] = {++seq, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    uint8_t a[260] = {};
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f, 4, a, sizeof a, &got));
    int32_t v = 0;
    if (got >= 8) std::memcpy(&v, a + 4, 4);
    return v;
  }
  float readDriveF(uint16_t par_id) {
    const int32_t v = readDrive(par_id);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // The speed the drive sends, as the NC manager keeps it for the blocks.
  float speed() const {
    float f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(x1) + NC_AX_MONITOR_SPEED, 4);
    return f;
  }
  // MC_MoveAdditive by `units` at `velocity` units/s (acceleration and deceleration 100
  // units/s^2) to its Done: the set position's steps per 10 ms cycle (ParID 113).
  std::vector<int32_t> moveSteps(float units, float velocity) {
    MC_MoveAdditive_typ m{};
    m.Axis = x1;
    m.Distance = units;
    m.Velocity = velocity;
    m.Acceleration = m.Deceleration = 100.0f;
    m.Execute = 1;
    std::vector<int32_t> steps;
    int32_t last = readDrive(113);
    for (int i = 0; i < 20000 && !m.Done && !m.Error; ++i) {
      MC_MoveAdditive(&m);
      cycle();
      const int32_t now = readDrive(113);
      steps.push_back(now - last);
      last = now;
    }
    EXPECT_TRUE(m.Done) << m.ErrorID << " state " << int(m.state) << ": " << logText();
    return steps;
  }
  // The drive rebooted (its software reset 1050, which loses the homing, and the start of
  // its operating system 1051, as at power-on) and the network initialised again by
  // MC_KV_NetworkInit Mode 260: the NC manager clears the global-initialisation byte and
  // initialises the axis's parameters again. Up to the library's initialised axis, the
  // controller on and the axis homed by the drive again.
  void rebootDrive() {
    MC_Power_typ off{};
    mctest::powerCycled(off, x1, false, [this] { cycle(); }, 3000);
    ASSERT_TRUE(until([&] { return o->plcState == mcAXIS_DISABLED; }, 100));
    writeDrive(1050, nullptr, 0);
    const uint16_t os = 24;
    writeDrive(1051, &os, 2);
    MC_KV_NetworkInit_typ ni{};
    ni.Axis = 0xFFFFFFFFu;  // the whole network
    ni.Mode = 260;
    ni.Execute = 1;
    for (int i = 0; i < 30000 && !ni.Done && !ni.Error; ++i) {
      MC_KV_NetworkInit(&ni);
      cycle();
    }
    ASSERT_TRUE(ni.Done) << ni.ErrorID << ": " << logText();
    ASSERT_TRUE(until([&] { return o->initState < 18; }, 30000)) << "the library sees the network go";
    ASSERT_TRUE(until([&] { return nc->first_module->net_phase == 90 && mc_u8(x1, NC_AX_NET_INIT) == 1 &&
                                   (o->initState == 18 || o->initState == 19); }, 30000))
        << o->initState << ": " << logText();
    for (int i = 0; i < 20; ++i) cycle();
    ASSERT_EQ(o->plcState, mcAXIS_ERRORSTOP) << "the network was lost";
    MC_Reset_typ r{};
    r.Axis = x1;
    r.Execute = 1;
    for (int i = 0; i < 3000 && !r.Done && !r.Error; ++i) {
      MC_Reset(&r);
      cycle();
    }
    ASSERT_TRUE(r.Done) << r.ErrorID;
    ASSERT_EQ(o->plcState, mcAXIS_DISABLED);
    MC_Power_typ p{};
    mctest::powerCycled(p, x1, true, [this] { cycle(); }, 3000);
    ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
    const uint8_t home[6] = {0, 0, 0, 0, 0, 0};
    writeDrive(167, home, sizeof home);
    ASSERT_TRUE(until([&] { return reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK] == 1; }, 500));
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
  uint8_t seq = 100;
  bool force_trigger1 = false;  // trigger 1 forced (184), its level then set by 185
  void offTheSoftwareEnds();
  // MC_Reset once per cycle until Done.
  void reset() {
    MC_Reset_typ r{};
    r.Axis = x1;
    r.Execute = 1;
    for (int i = 0; i < 3000 && !r.Done && !r.Error; ++i) {
      run(MC_Reset, "MC_Reset", r);
      cycle();
    }
    ASSERT_TRUE(r.Done) << r.ErrorID << ": " << logText();
    r.Execute = 0;
    run(MC_Reset, "MC_Reset", r);
  }
  MC_Power_typ pw{};            // the axis's power block, called by power()
  bool loaded = false;          // the blocks of the loaded module Orv10_MC; set before SetUp
};

std::string goldenPath() { return std::string(MC_MOVE_GOLDEN_DIR) + "/move_absolute_library.csv"; }

// MC_MoveAbsolute from standstill by 2 units (factor 1000: 2000 drive units) at 10 units/s
// with acceleration and deceleration 100 units/s^2 (0.1 s ramps, 0.1 s at speed): the
// drive's set position per network cycle is the golden trace; the move ends by itself
// with Done, the axis standing still.
TEST_F(McMoveLibrary, AbsoluteMoveFollowsTheGoldenTraceAndEndsDone) {
  const int32_t start = readDrive(113);
  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  m.Position = static_cast<float>(start) / 1000.0f + 2.0f;
  m.Velocity = 10.0f;
  m.Acceleration = m.Deceleration = 100.0f;
  m.Execute = 1;
  std::vector<int32_t> trace;
  for (int i = 0; i < 20000 && !m.Done && !m.Error; ++i) {
    MC_MoveAbsolute(&m);
    cycle();
    if (m.state >= 5 || m.Done) trace.push_back(readDrive(113) - start);
  }
  ASSERT_TRUE(m.Done) << m.ErrorID << " state " << int(m.state) << ": " << logText();
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
  EXPECT_NEAR(o->cmdTargetUnits, m.Position, 1e-3f);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), 2000) << "the set position ends on the target";
  const auto reached = std::find(trace.begin(), trace.end(), 2000) - trace.begin();
  EXPECT_NEAR(static_cast<double>(reached), 30.0, 3.0) << "0.3 s of ramps and speed, in 10 ms cycles";
  // a drive engineer's look at the ramp: never backwards, never beyond the target, no
  // step larger than the velocity allows in a 10 ms cycle of the manager's task class
  // (100 drive units, and one for the rounding), the ramps about 0.1 s long
  for (size_t k = 1; k < trace.size(); ++k) {
    EXPECT_GE(trace[k], trace[k - 1]) << "cycle " << k;
    EXPECT_LE(trace[k] - trace[k - 1], 101) << "cycle " << k;
    EXPECT_LE(trace[k], 2000) << "cycle " << k;
  }
  if (std::getenv("ZR_WRITE_GOLDEN")) {
    std::ofstream out(goldenPath());
    out << "# set position (ParID 113) minus the start, per network cycle\n";
    for (int32_t v : trace) out << v << "\n";
    return;
  }
  std::ifstream in(goldenPath());
  ASSERT_TRUE(in) << "no golden trace " << goldenPath();
  std::vector<int32_t> golden;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') golden.push_back(std::stoi(line));
  const size_t n = std::min(golden.size(), trace.size());
  for (size_t k = 0; k < n; ++k)
    ASSERT_EQ(trace[k], golden[k]) << "the set position differs first in cycle " << k;
  EXPECT_EQ(trace.size(), golden.size()) << "the trace's length (cycles) differs";
}

// The period set-up on the drive, then an absolute move in the period the shortest way
// (Direction 3): MC_KV_InitModPos with Period 36000 and Factor 100 puts the period into
// the drive (928) and switches its SW end positions off (128 = 1); MC_MoveAbsolute to
// 359.9 from 0 travels 10 drive units backwards (the period's image of the target), the
// absolute target is read back from the drive (1417 = -10, the period base -36000) and
// the move ends with Done, StandStill and the commanded target 359.9. The set position
// per cycle: never forwards, never beyond the target, at most 10 drive units a cycle
// (10 units/s), and against its golden trace (golden/move_absolute_period_library.txt).
TEST_F(McMoveLibrary, PeriodSetUpThenAnAbsoluteMoveTheShortestWay) {
  MC_KV_InitModPos_typ imp{};
  imp.Axis = x1;
  imp.Period = 36000;
  imp.Factor = 100;
  imp.Execute = 1;
  for (int i = 0; i < 3000 && !imp.Done && !imp.Error; ++i) {
    MC_KV_InitModPos(&imp);
    cycle();
  }
  ASSERT_TRUE(imp.Done) << imp.ErrorID << ": " << logText();
  EXPECT_EQ(readDrive(928), 36000);
  EXPECT_EQ(readDrive(128) & 0xFF, 1);
  EXPECT_EQ(o->period, 36000);
  EXPECT_EQ(o->factor, 100u);
  const int32_t start = readDrive(113);
  ASSERT_EQ(start, 0);
  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  m.Position = 359.9f;
  m.Velocity = 10.0f;
  m.Acceleration = m.Deceleration = 100.0f;
  m.Direction = 3;
  m.Execute = 1;
  std::ostringstream trace;
  trace << "# cycle;set position (113);block state\n";
  std::vector<int32_t> pos;
  for (int i = 0; i < 3000 && !m.Done && !m.Error; ++i) {
    MC_MoveAbsolute(&m);
    cycle();
    pos.push_back(readDrive(113));
    trace << i << ";" << pos.back() << ";" << int(m.state) << "\n";
  }
  ASSERT_TRUE(m.Done) << m.ErrorID << " state " << int(m.state) << ": " << logText();
  EXPECT_EQ(readDrive(1417), -10) << "the absolute target of the drive";
  EXPECT_EQ(o->cmdPeriodPos, 35990);
  EXPECT_EQ(o->cmdPeriodBase, -36000);
  EXPECT_NEAR(o->cmdTargetUnits, 359.9f, 1e-3f);
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(pos.back(), -10);
  for (size_t k = 1; k < pos.size(); ++k) {
    EXPECT_LE(pos[k], pos[k - 1]) << "cycle " << k;
    EXPECT_LE(pos[k - 1] - pos[k], 11) << "cycle " << k;
    EXPECT_GE(pos[k], -10) << "cycle " << k;
  }
  mctest::golden(MC_MOVE_GOLDEN_DIR, "move_absolute_period_library", trace.str());
}

// MC_MoveVelocity at 5 units/s: InVelocity once the speed the drive sends lies within
// 5000 +/- 0.5 drive units/s; MC_Stop aborts it and the library's stop ends it with Done.
TEST_F(McMoveLibrary, VelocityMoveReachesInVelocityAndAStopEndsIt) {
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 5.0f;
  v.Acceleration = v.Deceleration = 50.0f;
  v.Execute = 1;
  for (int i = 0; i < 5000 && !v.InVelocity && !v.Error; ++i) {
    MC_MoveVelocity(&v);
    cycle();
  }
  ASSERT_TRUE(v.InVelocity) << v.ErrorID << " state " << int(v.state) << " speed "
                            << speed() << ": " << logText();
  EXPECT_NEAR(speed(), 5000.0f, 0.5f);
  EXPECT_EQ(o->plcState, 1792u);
  MC_Stop_typ s{};
  s.Axis = x1;
  s.Deceleration = 50.0f;
  s.Execute = 1;
  for (int i = 0; i < 5000 && !s.Done && !s.Error; ++i) {
    MC_Stop(&s);
    MC_MoveVelocity(&v);
    cycle();
  }
  ASSERT_TRUE(s.Done) << s.ErrorID << " state " << int(s.state) << ": " << logText();
  EXPECT_TRUE(v.CommandAborted);
  EXPECT_EQ(o->plcState, 1280u);
  s.Execute = 0;
  MC_Stop(&s);
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
}

// A move's speed reaches the drive whatever was sent to 161 since the last move. Factor
// 1000: 10 units/s is 10000 drive units/s on 161 and at most 100 drive units of set
// position (and one for the rounding) per 10 ms cycle; the ramps of 100 units/s^2 reach
// that speed after 0.1 s of a 2-unit move. Row by row, between two equal moves: the NC
// manager's global initialisation of a network initialised again sends the axis
// structure's basis-movement speed to 161; MC_WriteParameter 1001 = 8 sends 8000.
class McMoveLibraryBasis : public McMoveLibrary {
 protected:
  // the axis structure's basis-movement speeds, which the NC manager's global
  // initialisation sends to 161 and 162
  static constexpr float kBasisSpeed = 100000.0f;
  void SetUp() override {
    const float speeds[2] = {kBasisSpeed, kBasisSpeed};
    std::vector<uint8_t> b(sizeof speeds);
    std::memcpy(b.data(), speeds, sizeof speeds);
    axis_init_blocks.push_back({NC_AX_BASIS_MOVES, b});
    McMoveLibrary::SetUp();
  }
};

TEST_F(McMoveLibraryBasis, AMoveRunsAtItsSpeedAfterAnotherValueReached161) {
  enum Between { kNetworkInit, kWrite1001 };
  for (const Between between : {kNetworkInit, kWrite1001}) {
    SCOPED_TRACE(between == kNetworkInit ? "network initialised again" : "1001 written");
    moveSteps(2.0f, 10.0f);
    if (HasFatalFailure()) return;
    ASSERT_FLOAT_EQ(readDriveF(161), 10000.0f);
    if (between == kNetworkInit) {
      rebootDrive();
      if (HasFatalFailure()) return;
      ASSERT_FLOAT_EQ(mc_f32(x1, NC_AX_BASIS_MOVES), kBasisSpeed);
      EXPECT_FLOAT_EQ(readDriveF(161), kBasisSpeed) << "the global initialisation sent it";
      EXPECT_FLOAT_EQ(*McBasisShadow(o, 0), kBasisSpeed) << "the shadow holds what the drive holds";
    } else {
      MC_WriteParameter_typ w{};
      w.Axis = x1;
      w.ParameterNumber = 1001;
      w.Value = 8.0f;
      w.Execute = 1;
      for (int i = 0; i < 3000 && !w.Done && !w.Error; ++i) {
        MC_WriteParameter(&w);
        cycle();
      }
      ASSERT_TRUE(w.Done) << w.ErrorID << ": " << logText();
      EXPECT_FLOAT_EQ(readDriveF(161), 8000.0f);
      EXPECT_FLOAT_EQ(*McBasisShadow(o, 0), 8000.0f) << "the NC manager copied the sent value";
    }
    const std::vector<int32_t> steps = moveSteps(2.0f, 10.0f);
    if (HasFatalFailure()) return;
    EXPECT_FLOAT_EQ(readDriveF(161), 10000.0f) << "the move sent its speed again";
    ASSERT_FALSE(steps.empty());
    const int32_t largest = *std::max_element(steps.begin(), steps.end());
    EXPECT_GE(largest, 99) << "at speed: 100 drive units a cycle";
    EXPECT_LE(largest, 101) << "never faster than the commanded speed";
  }
}

// A position move after a velocity move in the same direction runs at its own speed. Per
// direction: MC_MoveAbsolute by 2 units at 10 units/s, MC_MoveVelocity at 5 units/s (the
// drive's speed of that direction, 161 or 162, becomes 5000) and MC_Halt, then
// MC_MoveAbsolute by 3 units at 10 units/s again. Both position moves reach the step of
// 10 units/s in a 10 ms cycle, v x factor x 0.01 = 100 drive units (one more for the
// rounding), and the drive's speeds read back are 10000 in both directions after the
// second one.
TEST_F(McMoveLibrary, APositionMoveAfterAVelocityMoveRunsAtItsOwnSpeed) {
  for (const int sign : {1, -1}) {
    SCOPED_TRACE(sign > 0 ? "positive" : "negative");
    // the largest set-position step per cycle of an absolute move by `units` at 10 units/s
    const auto largest_step = [&](float units) {
      MC_MoveAbsolute_typ m{};
      m.Axis = x1;
      m.Position = static_cast<float>(readDrive(113)) / 1000.0f + static_cast<float>(sign) * units;
      m.Velocity = 10.0f;
      m.Acceleration = m.Deceleration = 100.0f;
      m.Execute = 1;
      int32_t last = readDrive(113), largest = 0;
      for (int i = 0; i < 3000 && !m.Done && !m.Error; ++i) {
        MC_MoveAbsolute(&m);
        cycle();
        const int32_t now = readDrive(113);
        largest = std::max(largest, std::abs(now - last));
        last = now;
      }
      EXPECT_TRUE(m.Done) << m.ErrorID << ": " << logText();
      m.Execute = 0;
      MC_MoveAbsolute(&m);
      return largest;
    };
    EXPECT_NEAR(largest_step(2.0f), 100, 1);
    MC_MoveVelocity_typ v{};
    v.Axis = x1;
    v.Velocity = 5.0f;
    v.Direction = sign > 0 ? 0 : 1;
    v.Acceleration = v.Deceleration = 100.0f;
    v.Execute = 1;
    for (int i = 0; i < 3000 && !v.InVelocity && !v.Error; ++i) {
      MC_MoveVelocity(&v);
      cycle();
    }
    ASSERT_TRUE(v.InVelocity) << v.ErrorID << ": " << logText();
    EXPECT_FLOAT_EQ(readDriveF(sign > 0 ? 161 : 162), 5000.0f) << "the velocity move's speed";
    MC_Halt_typ h{};
    h.Axis = x1;
    h.Deceleration = 100.0f;
    h.Execute = 1;
    for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
      MC_Halt(&h);
      MC_MoveVelocity(&v);
      cycle();
    }
    ASSERT_TRUE(h.Done) << h.ErrorID << ": " << logText();
    h.Execute = v.Execute = 0;
    MC_Halt(&h);
    MC_MoveVelocity(&v);
    EXPECT_NEAR(largest_step(3.0f), 100, 1) << "at 10 units/s again";
    EXPECT_FLOAT_EQ(readDriveF(161), 10000.0f);
    EXPECT_FLOAT_EQ(readDriveF(162), 10000.0f);
  }
}

class McMoveLibraryTrigger : public McMoveLibrary {
 protected:
  void SetUp() override {
    force_trigger1 = true;
    McMoveLibrary::SetUp();
  }
};

// The moves with a stop after a trigger on the drive: the drive latches its position
// at the edge of trigger 1 (forced by the test: 185 while 184 forces the input) and stops
// StopDistance beyond it; the absolute and additive moves stop there only short of their
// target unless TriggerStopVariant is set (then always), and go to their target when no
// edge comes in time. Per 10 ms cycle, the set position (113) against the values of the
// move: 10 units/s is 100 drive units a cycle, 100 units/s^2 changes the step by at most
// 10 drive units a cycle, the braking distance is v^2/2a plus the jolt filter's v T/2
// (500 + 100 drive units), the axis stands at the latched position plus 2000 drive
// units (within one 1 ms drive frame of travel: 10 drive units) or on its target.
TEST_F(McMoveLibraryTrigger, MovesStopTheirDistanceAfterTheTriggerEdge) {
  enum End { kAfterTrigger, kTarget };
  const struct { int type; uint8_t variant; int32_t travel, trigger_at; End end; } rows[] = {
      {20, 0, 0, 3000, kAfterTrigger},      // velocity: stops after the edge
      {18, 0, 10000, 3000, kAfterTrigger},  // absolute: the stop lies short of the target
      {18, 0, 10000, 9000, kTarget},        // ... beyond it: the target stays
      {18, 1, 10000, 9000, kAfterTrigger},  // the variant stops after the edge even beyond it
      {19, 0, 10000, 3000, kAfterTrigger},  // additive
      {19, 1, 10000, 9000, kAfterTrigger},
      {18, 0, 4000, 0, kTarget}};           // no edge: an absolute move to its target
  constexpr int32_t kStopDrive = 2000, kBraking = 600, kStep = 100;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " variant " << int(r.variant) << " trigger at "
                                    << r.trigger_at);
    const uint8_t low = 0, high = 0x08;
    writeDrive(185, &low, 1);
    const int32_t start = readDrive(113);
    MC_KV_MoveAbsoluteTriggStop_typ a{};
    MC_KV_MoveAdditiveTriggStop_typ d{};
    MC_KV_MoveVelocityTriggStop_typ v{};
    a.Axis = d.Axis = v.Axis = x1;
    a.TriggerInput.Source = d.TriggerInput.Source = v.TriggerInput.Source = 20;  // trigger 1
    a.Velocity = d.Velocity = v.Velocity = 10.0f;
    a.Acceleration = a.Deceleration = d.Acceleration = d.Deceleration = v.Acceleration = v.Deceleration = 100.0f;
    a.StopDistance = d.StopDistance = v.StopDistance = 2.0f;
    a.TriggerStopVariant = d.TriggerStopVariant = r.variant;
    a.Position = static_cast<float>(start + r.travel) / 1000.0f;
    d.Distance = static_cast<float>(r.travel) / 1000.0f;
    a.Execute = d.Execute = v.Execute = 1;
    auto call = [&] {
      if (r.type == 18) MC_KV_MoveAbsoluteTriggStop(&a);
      else if (r.type == 19) MC_KV_MoveAdditiveTriggStop(&d);
      else MC_KV_MoveVelocityTriggStop(&v);
    };
    auto done = [&] { return r.type == 18 ? a.Done : r.type == 19 ? d.Done : v.Done; };
    auto error = [&] { return r.type == 18 ? a.ErrorID : r.type == 19 ? d.ErrorID : v.ErrorID; };
    std::vector<int32_t> trace;
    int32_t latched = 0;
    size_t edge = 0;
    for (int i = 0; i < 2000 && !done() && !error(); ++i) {
      call();
      cycle();
      trace.push_back(readDrive(113) - start);
      if (r.trigger_at && !edge && trace.back() >= r.trigger_at) {
        latched = readDrive(111) - start;  // the edge comes now
        writeDrive(185, &high, 1);
        edge = trace.size();
      }
    }
    ASSERT_TRUE(done()) << error() << ": " << logText();
    EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
    ASSERT_GT(trace.size(), 2u);
    const int32_t end = r.end == kTarget ? r.travel : latched + kStopDrive;
    if (r.end == kTarget) EXPECT_EQ(trace.back(), end);
    else EXPECT_NEAR(trace.back(), end, 10) << "stands StopDistance beyond the latched position";
    for (size_t k = 1; k < trace.size(); ++k) {
      const int32_t step = trace[k] - trace[k - 1], before = k > 1 ? trace[k - 1] - trace[k - 2] : 0;
      EXPECT_GE(step, 0) << "cycle " << k;
      EXPECT_LE(step, kStep + 1) << "cycle " << k;
      EXPECT_LE(std::abs(step - before), 11) << "cycle " << k;
      EXPECT_LE(trace[k], end + 10) << "cycle " << k;
    }
    if (r.end == kAfterTrigger) {
      // at speed from the edge until the drive brakes for the stop point
      size_t brake = edge;
      while (brake + 1 < trace.size() && trace[brake + 1] - trace[brake] >= kStep) ++brake;
      EXPECT_NEAR(trace.back() - trace[brake], kBraking, 15) << "braking distance";
      const double expect_cycles = static_cast<double>(end - latched - kBraking) / kStep + 12.0;
      EXPECT_NEAR(static_cast<double>(std::find(trace.begin(), trace.end(), trace.back()) - trace.begin()) -
                      static_cast<double>(edge - 1),
                  expect_cycles, 2.0)
          << "cycles from the edge to standstill";
    }
    a.Execute = d.Execute = v.Execute = 0;
    call();
  }
}

// The way off a software end (126 +8000000, 127 -8000000 drive units: +-8000 units at
// factor 1000). The axis homed 10 units short of the end runs into it at 45 units/s
// (MC_MoveVelocity): the drive stops it at the end, ErrorStop, 29216. After MC_Reset and
// MC_Power off and on, a move away from the end (to 100 units inside it) runs at its
// 10 units/s (100 drive units per 10 ms cycle, one more for the rounding), never beyond
// its target, and ends Done on it; a move towards the end is refused with the drive's
// error (5001). Both ends.
void McMoveLibrary::offTheSoftwareEnds() {
  for (const int sign : {1, -1}) {
    SCOPED_TRACE(sign > 0 ? "positive end" : "negative end");
    const int32_t end = sign * kSwEnd, home = end - sign * 10000;
    MC_Home_typ h{};
    h.Axis = x1;
    h.HomingMode = 1;
    h.Position = static_cast<float>(home) / 1000.0f;
    h.Execute = 1;
    for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
      run(MC_Home, "MC_Home", h);
      cycle();
    }
    ASSERT_TRUE(h.Done) << h.ErrorID << ": " << logText();
    h.Execute = 0;
    run(MC_Home, "MC_Home", h);
    ASSERT_EQ(readDrive(113), home);
    MC_MoveVelocity_typ v{};
    v.Axis = x1;
    v.Velocity = 45.0f;
    v.Direction = sign > 0 ? 0 : 1;
    v.Acceleration = v.Deceleration = 500.0f;
    v.Execute = 1;
    for (int i = 0; i < 3000 && !v.Error; ++i) {
      run(MC_MoveVelocity, "MC_MoveVelocity", v);
      cycle();
    }
    ASSERT_TRUE(v.Error) << "state " << int(v.state) << ": " << logText();
    EXPECT_EQ(v.ErrorID, 29216u);
    EXPECT_EQ(o->plcState, mcAXIS_ERRORSTOP);
    ASSERT_TRUE(until([&] { return speed() == 0.0f; }, 500));
    EXPECT_NEAR(readDrive(113), end, 1) << "stopped at the end";
    v.Execute = 0;
    run(MC_MoveVelocity, "MC_MoveVelocity", v);
    reset();
    power(pw, false);
    ASSERT_EQ(o->plcState, mcAXIS_DISABLED) << pw.ErrorID << ": " << logText();
    power(pw, true);
    ASSERT_TRUE(pw.Status) << pw.ErrorID << ": " << logText();
    ASSERT_EQ(o->plcState, mcAXIS_STANDSTILL);
    const int32_t at = readDrive(113);
    const auto absolute = [&](int32_t target, std::vector<int32_t>* trace) {
      MC_MoveAbsolute_typ m{};
      m.Axis = x1;
      m.Velocity = 10.0f;
      m.Acceleration = m.Deceleration = 100.0f;
      m.Position = static_cast<float>(target) / 1000.0f;
      m.Execute = 1;
      trace->push_back(readDrive(113));
      for (int i = 0; i < 3000 && !m.Done && !m.Error; ++i) {
        run(MC_MoveAbsolute, "MC_MoveAbsolute", m);
        cycle();
        trace->push_back(readDrive(113));
      }
      const MC_MoveAbsolute_typ out = m;
      m.Execute = 0;
      run(MC_MoveAbsolute, "MC_MoveAbsolute", m);
      return out;
    };
    // towards the end: the drive refuses the target beyond it, the axis stays
    std::vector<int32_t> towards;
    const MC_MoveAbsolute_typ t = absolute(end + sign * 1000, &towards);
    EXPECT_TRUE(t.Error) << "state " << int(t.state) << ": " << logText();
    EXPECT_EQ(x1->err.current.Number, sign > 0 ? 5001u : 5002u) << "the drive's error";
    for (int32_t p : towards) EXPECT_EQ(p, at) << "the refused move moves nothing";
    if (o->plcState != mcAXIS_STANDSTILL) reset();
    ASSERT_EQ(o->plcState, mcAXIS_STANDSTILL) << logText();
    // away from it: it runs at its speed and ends Done on its target
    const int32_t target = end - sign * 100000;
    std::vector<int32_t> away;
    const MC_MoveAbsolute_typ m = absolute(target, &away);
    ASSERT_TRUE(m.Done) << m.ErrorID << " state " << int(m.state) << " at " << readDrive(113) << ": " << logText();
    EXPECT_EQ(away.back(), target);
    EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
    for (size_t k = 1; k < away.size(); ++k) {
      const int32_t d = sign * (away[k - 1] - away[k]);
      EXPECT_GE(d, 0) << "cycle " << k;
      EXPECT_LE(d, 101) << "cycle " << k;
      EXPECT_GE(sign * (away[k] - target), 0) << "cycle " << k << ": never beyond the target";
    }
    EXPECT_GE(away.size(), 1000u) << "100 units at 10 units/s take 10 s: 1000 cycles";
  }
}

TEST_F(McMoveLibrary, AnAxisStoppedAtASoftwareEndMovesOffItAgain) { offTheSoftwareEnds(); }

class McMoveLoaded : public McMoveLibrary {
 protected:
  void SetUp() override {
    loaded = true;
    McMoveLibrary::SetUp();
  }
};

TEST_F(McMoveLoaded, AnAxisStoppedAtASoftwareEndMovesOffItAgain) { offTheSoftwareEnds(); }

}  // namespace
