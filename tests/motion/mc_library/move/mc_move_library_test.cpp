// The move blocks through a booted NC manager with the drive-control library as the
// POWERLINK drive (McFixture's Drive::Library, as the runner's simulated drives have it),
// cycle by cycle: the library's set-value generator runs the moves, so an absolute move
// ends with Done on its own and a velocity move shows InVelocity from the speed the drive
// sends. The set position of the drive (ParID 113, read from the library after each
// 10 ms cycle of the manager's task class) of an absolute move is compared with the golden trace
// beside this file (golden/move_absolute_library.csv, one line per cycle); a mismatch names the first
// differing cycle. Set ZR_WRITE_GOLDEN=1 to write the trace anew.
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
#include "mc_fixture.hpp"
#include "mc_axis_state.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::McFixture;

class McMoveLibrary : public McFixture {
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
    MC_Power_typ p{};
    mctest::powerCycled(p, x1, true, [this] { cycle(); }, 3000);
    ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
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
  // The speed the drive sends, as the NC manager keeps it for the blocks.
  float speed() const {
    float f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(x1) + NC_AX_MONITOR_SPEED, 4);
    return f;
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
  uint8_t seq = 100;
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

}  // namespace
