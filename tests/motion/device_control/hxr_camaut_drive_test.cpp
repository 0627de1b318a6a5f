// The real axis's cam automat and the set-value generator on an axis switched on over the
// plant (93 = 258), driven only by ParID writes as a controller sends them: the virtual
// axis as the master (503 = 412), cams downloaded by 432/1070/1071, triggers from the
// plant's trigger interface. The cams an automat holds stay allocated and a new version
// of an index reaches the automat at its next state change; the coupling ends in every
// SW-end mode, is not thrown off by a trigger stop armed before it, stops on a target
// that asks more than the stop acceleration and shows no stop-event bit when the automat
// stops it; the generator's commands and status words that work with the automat (147,
// 623, 917, 931, 179) and the signal masks of 516/518.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "hxr_cam_types.h"
#include "hxr_heap.h"
#include "hxr_plant_rig.hpp"
#include "hxr_sgen.h"

namespace {

constexpr uint16_t kVaxPos = 412;  // the virtual axis's position: the master
constexpr uint32_t kStopEv = 0x1000u;

// A cam of one section y = a1 x over the master period mp, slave period sp = a1 mp.
std::vector<uint8_t> line_cam(int32_t mp, int32_t sp, float a1) {
  std::vector<uint8_t> b(48, 0);
  const uint32_t n = 1;
  const float xe = static_cast<float>(mp);
  std::memcpy(b.data(), &mp, 4);
  std::memcpy(b.data() + 4, &sp, 4);
  std::memcpy(b.data() + 8, &n, 4);
  std::memcpy(b.data() + 16, &a1, 4);
  std::memcpy(b.data() + 40, &xe, 4);
  return b;
}

class HxrCamAutDrive : public HxrPlantRig {
 protected:
  void SetUp() override {
    HxrPlantRig::SetUp();
    HxrPlant::Config c;
    c.increments = 10000;  // one unit per increment
    c.vmax = 0;            // the load stands; the lag error limit below keeps the loop on
    c.trig1 = 130;
    ASSERT_EQ(start_plant(c), 0u);
    ok(put<uint32_t>(109, 10000), "109");
    ok(put<float>(98, 1.0e6f), "98");
    run(2);
  }
  // SW-end mode m (mode 0 with the axis homed directly at 0), then switched on.
  void begin(uint8_t m) {
    ok(put<uint8_t>(128, m), "128");
    switch_on();
    if (m == 0) {
      uint8_t b[6] = {};  // 167 = {position 0, mode 0 direct, no bits}
      ok(raw(167, b, 6), "167 direct homing");
      run(5);
      ASSERT_NE(get(466).u32(), 0u) << "referenced";
    }
  }
  void ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0) << " info "
                            << (a.error() ? a.info() : 0);
  }
  void refused(const HxrAnswer& a, uint16_t number, uint32_t info, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
    EXPECT_EQ(a.info(), info) << what;
  }
  HxrAnswer raw(uint16_t id, const void* data, size_t n) {
    HxrAnswer a = cyc(id, true, data, n);
    plant.step(systime + cfg.cycle_us);
    return a;
  }
  // A group of an I4 and a UI1 (115, 416, 931).
  HxrAnswer group(uint16_t id, int32_t v, uint8_t b) {
    uint8_t d[5];
    std::memcpy(d, &v, 4);
    d[4] = b;
    return raw(id, d, 5);
  }
  // 432 = {501 = index, 500} with the block's length, then its segments by 1070/1071.
  HxrAnswer download(uint16_t index, const std::vector<uint8_t>& bytes) {
    uint8_t head[6] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    std::memcpy(head + 2, &n, 4);
    HxrAnswer a = raw(432, head, 6);
    if (a.error()) return a;
    for (size_t at = 0; at < bytes.size(); at += 6)
      a = raw(bytes.size() - at <= 6 ? 1071 : 1070, bytes.data() + at, std::min<size_t>(6, bytes.size() - at));
    return a;
  }
  // State s on the cam k (0xFFFF the line) with the factors k1, k2.
  void state(uint8_t s, uint16_t k, int32_t k1, int32_t k2) {
    ok(put<uint8_t>(507, s), "507");
    ok(put<uint16_t>(509, k), "509");
    ok(put<int32_t>(519, k1), "519");
    ok(put<int32_t>(520, k2), "520");
  }
  // Event slot e of the edited state: type, next state.
  void event(uint8_t e, uint8_t type, uint8_t next) {
    ok(put<uint8_t>(508, e), "508");
    ok(put<uint8_t>(513, type), "513");
    ok(put<uint8_t>(515, next), "515");
  }
  // The master is the virtual axis; the automat starts in state `start`.
  void master_and_start_state(uint8_t start) {
    ok(put<uint16_t>(503, kVaxPos), "503");
    ok(put<uint8_t>(495, start), "495");
  }
  // The virtual axis moves by d at 1000 units/s; the cycles until it stands.
  void master_by(int32_t d) {
    ok(put<int32_t>(401, d), "401");
    for (int k = 0; k < 20000 && ax()->vax.state != 0; ++k) run();
    ASSERT_EQ(ax()->vax.state, 0u);
  }
  void run_until_idle(int max = 5000) {
    for (int k = 0; k < max && (ax()->sgen.state != 0 || ax()->ctrl_state != 5); ++k) run();
  }
  static double pos(const HxrPair& p) { return p.i + static_cast<double>(p.f); }
  double out() { return pos(ax()->spf.out_pos); }
  double master() { return pos(ax()->vax.spf.out_pos); }
};

// ---- the cams an automat holds ----

// Index 1 (slope 0.5) runs under the automat; three more versions of index 1 and a cam of
// index 2 (slope 400) must not take its memory: 10 master units still move the slave 5.
TEST_F(HxrCamAutDrive, CamUnderTheRunningAutomatIsNeverFreed) {
  begin(1);
  ok(download(1, line_cam(1000, 500, 0.5f)), "index 1");
  const CamProfileData* running = ax()->cam.cur[1];
  master_and_start_state(0);
  ok(put<uint8_t>(507, 0), "507");
  event(0, 91, 1);  // signal 1 into state 1
  state(1, 1, 1, 1);
  event(0, 12, 1);  // its end into itself
  ok(put<uint16_t>(502, 260), "start");
  ok(put<uint8_t>(516, 1), "signal 1");
  ASSERT_EQ(get(517).u32() & 0xFFu, 1u);
  for (int v = 0; v < 3; ++v) ok(download(1, line_cam(1000, 500, 0.5f)), "a newer version of index 1");
  EXPECT_NE(ax()->cam.cur[1], running);
  EXPECT_TRUE(reinterpret_cast<const uint32_t*>(running)[-1] & HXR_HEAP_USED) << "the held block stays allocated";
  ok(download(2, line_cam(1000, 400000, 400.0f)), "index 2");
  const double y0 = out(), m0 = master();
  master_by(10);
  run(3);
  ASSERT_NEAR(master() - m0, 10.0, 1e-3);
  EXPECT_NEAR(out() - y0, 5.0, 0.5) << "the running cam, slope 0.5";
  EXPECT_EQ(get(900).u32() & 0xFFu, 3u);
}

// The real axis's automat, the virtual axis's automat and a CURVE block each hold a
// version of index 4: a fourth download finds no slot (5315) and leaves the newest
// current.
TEST_F(HxrCamAutDrive, FourthVersionWhileBothAutomatsAndACurveBlockHoldOne) {
  begin(1);
  ok(download(4, line_cam(1000, 500, 0.5f)), "version 1");
  master_and_start_state(1);
  state(1, 4, 1, 1);
  ok(put<uint16_t>(502, 260), "the real axis's automat on version 1");
  ok(download(4, line_cam(1000, 501, 0.501f)), "version 2");
  ok(put<uint16_t>(552, 126), "552: a master that stands");
  ok(put<uint8_t>(496, 1), "496");
  ok(put<uint8_t>(556, 1), "556");
  ok(put<uint16_t>(558, 4), "558");
  ok(put<uint16_t>(551, 260), "the virtual axis's automat on version 2");
  ok(download(4, line_cam(1000, 502, 0.502f)), "version 3");
  ok(put<uint16_t>(777, 8192), "CURVE 0");
  ok(put<uint16_t>(8208, 4), "the CURVE block on version 3");
  EXPECT_EQ(get(900).u32() & 0xFFu, 3u);
  EXPECT_EQ(get(901).u32() & 0xFFu, 3u);
  const CamProfileData* newest = ax()->cam.cur[4];
  refused(download(4, line_cam(1000, 503, 0.503f)), 5315, 0, "every version is held");
  EXPECT_EQ(ax()->cam.cur[4], newest);
  // a stopped automat still holds version 1: a restart runs on it
  ok(put<uint16_t>(502, 261), "stop");
  refused(download(4, line_cam(1000, 503, 0.503f)), 5315, 0, "a stopped automat keeps its cams for a restart");
}

// A second version of index 1 (slope 1.0) downloaded in the middle of the cam (slope
// 0.5) becomes effective at the cam-end change back into state 1: 250 slave units for
// the 500 master units before it, 500 for the 500 after it.
TEST_F(HxrCamAutDrive, NewVersionOfAnIndexInUseAtTheNextStateChange) {
  begin(1);
  ok(download(1, line_cam(1000, 500, 0.5f)), "index 1");
  master_and_start_state(1);
  state(1, 1, 1, 1);
  event(0, 12, 1);
  ok(put<uint16_t>(502, 260), "start");
  const double m0 = master(), y0 = out();
  ok(put<float>(402, 1000.0f), "the master at 1 unit per cycle");
  while (master() - m0 < 500.0) run();
  ok(download(1, line_cam(1000, 1000, 1.0f)), "version 2 of index 1");
  int cycles = 0;
  while (master() - m0 < 1500.0 && cycles++ < 5000) {
    run();
    const double x = master() - m0;
    const double want = x < 1000.0 ? 0.5 * x : 500.0 + (x - 1000.0);
    ASSERT_NEAR(out() - y0, want, 1e-3) << "master " << x;
  }
  EXPECT_EQ(ax()->cam.aut[0].blk[1], ax()->cam.cur[1]) << "the change took the new version";
}

// ---- the end of a coupling ----

// State 1 the 1:1 line with signal 1 into the end state: in every SW-end mode the
// movement ends (state 0, 468 = 0) and 179 never shows the stop-event bit.
class HxrCamAutDriveEnd : public HxrCamAutDrive, public ::testing::WithParamInterface<int> {};

TEST_P(HxrCamAutDriveEnd, EndStateEndsTheMovement) {
  const uint8_t m = static_cast<uint8_t>(GetParam());
  begin(m);
  master_and_start_state(1);
  state(1, 0xFFFF, 1000, 1000);
  event(0, 91, 255);
  ok(put<uint16_t>(502, 260), "start");
  ok(put<float>(402, 1000.0f), "the master at 1 unit per cycle");
  run(50);
  EXPECT_NEAR(ax()->spf.out_v, 1.0, 1e-3) << "follows the master";
  ok(put<uint8_t>(516, 1), "signal 1: the end state");
  EXPECT_EQ(get(900).u32() & 0xFFu, 0u);
  int k = 0;
  for (; k < 3000 && get(468).u32() != 0; ++k) {
    const uint32_t s = ax()->status_cyc;
    ASSERT_EQ(s & kStopEv, 0u) << "mode " << int(m) << " cycle " << k;
  }
  EXPECT_EQ(get(468).u32(), 0u) << "mode " << int(m);
  run_until_idle();
  EXPECT_EQ(ax()->sgen.state, 0u) << "mode " << int(m);
  EXPECT_EQ(ax()->ctrl_state, 5u) << "mode " << int(m);
  EXPECT_EQ(get(179).u32() & (kStopEv | 0x800u), 0u) << "mode " << int(m);
}
INSTANTIATE_TEST_SUITE_P(HxrSwEndModes, HxrCamAutDriveEnd, ::testing::Values(0, 1, 2, 3));

// A stop after trigger armed by a basis movement that ended without its trigger
// (416 = {1000, trigger 1 rising}, 115 = {10, mode 1}) is no part of a later coupling
// in SW-end mode 2: the trigger edge leaves it following the master to 110.
TEST_F(HxrCamAutDrive, StaleTriggerStopLeavesTheCouplingAlone) {
  begin(2);
  ok(group(416, 1000, 20), "416");
  ok(group(115, 10, 1), "115 with stop after trigger");
  run_until_idle();
  ASSERT_NEAR(out(), 10.0, 1e-3);
  master_and_start_state(1);
  state(1, 0xFFFF, 1000, 1000);
  ok(put<uint16_t>(502, 260), "start");
  ok(put<int32_t>(401, 100), "the master by 100");
  run(30);
  plant.trig1[1] = static_cast<uint8_t>(plant.trig1[1] + 1);  // one rising edge
  const uint16_t ts = static_cast<uint16_t>(systime + cfg.cycle_us - 200);
  std::memcpy(plant.trig1 + 4, &ts, 2);
  for (int k = 0; k < 20000 && ax()->vax.state != 0; ++k) run();
  run(200);
  EXPECT_EQ(ax()->sgen.move_type, 502u);
  EXPECT_EQ(get(900).u32() & 0xFFu, 3u);
  EXPECT_NEAR(out(), 110.0, 2.0);
}

// In SW-end mode 2 a set position whose change asks more than T^2 x 635 of the profile
// ends with 5036, the acceleration asked as information, and the stop with the ramp of
// 197 (here 50: the ramp that switches the controller off): the master starts with
// 200000 units/s^2 against a limit of 1000.
TEST_F(HxrCamAutDrive, TargetBeyondTheStopAccelerationStops) {
  ok(put<uint8_t>(197, 50), "197");
  begin(2);
  ok(put<float>(635, 1000.0f), "635");
  ok(put<float>(406, 200000.0f), "the master's acceleration");
  master_and_start_state(1);
  state(1, 0xFFFF, 1000, 1000);
  ok(put<uint16_t>(502, 260), "start");
  run(3);
  EXPECT_EQ(count(5036), 0u);
  ok(put<int32_t>(401, 1000), "the master by 1000");
  ASSERT_EQ(count(5036), 1u);
  for (const auto& e : fifo()) {
    if (e.first != 5036) continue;
    float info;
    std::memcpy(&info, &e.second, 4);
    EXPECT_NEAR(info, 200000.0f, 2000.0f) << "units/s^2";
  }
  EXPECT_EQ(ax()->sgen.state, 0u) << "the coupling ended";
  int k = 0;
  while (ax()->ctrl_state != 0 && k++ < 2000) run();
  EXPECT_EQ(ax()->ctrl_state, 0u) << "the ramp of 197 switched the controller off";
}

// Below the limit the check stays quiet: the master accelerating and braking at 500
// units/s^2 against 635 = 1000 (the set position's change of speed, not its speed, is
// what counts), and the coupling follows it to 1000.
TEST_F(HxrCamAutDrive, TargetWithinTheStopAccelerationFollows) {
  begin(2);
  ok(put<float>(635, 1000.0f), "635");
  for (uint16_t id = 406; id <= 409; ++id) ok(put<float>(id, 500.0f), std::to_string(id));
  master_and_start_state(1);
  state(1, 0xFFFF, 1000, 1000);
  ok(put<uint16_t>(502, 260), "start");
  const double y0 = out();
  ok(put<int32_t>(401, 1000), "the master by 1000");
  for (int k = 0; k < 20000 && ax()->vax.state != 0; ++k) {
    run();
    ASSERT_EQ(count(5036), 0u) << k;
  }
  run(20);
  EXPECT_EQ(count(5036), 0u);
  EXPECT_EQ(get(900).u32() & 0xFFu, 3u) << "still coupled";
  EXPECT_NEAR(out() - y0, 1000.0, 1e-3);
}

// The automat's stop (502 = 261) is a commanded stop: no stop-event bit in the status
// bits or in 179 while it runs and after it.
TEST_F(HxrCamAutDrive, AutomatStopShowsNoStopEventBit) {
  begin(1);
  master_and_start_state(1);
  state(1, 0xFFFF, 1000, 1000);
  ok(put<uint16_t>(502, 260), "start");
  ok(put<float>(402, 2000.0f), "the master at 2 units per cycle");
  run(20);
  ok(put<uint16_t>(502, 261), "stop");
  EXPECT_EQ(ax()->ctrl_state, 2u) << "the stop ramp";
  for (int k = 0; k < 100; ++k) {
    ASSERT_EQ(get(179).u32() & kStopEv, 0u) << k;
    ASSERT_EQ(ax()->sgen.status_bits & kStopEv, 0u) << k;
  }
  run_until_idle();
  EXPECT_EQ(ax()->ctrl_state, 5u);
}

// ---- the generator's commands beside the automat ----

// 931 with direction 0 moves a negative position into its period by whole periods, in
// the write's own cycle: -2147483648 lies at 0 of a period of 1 and at 352 of 1000.
TEST_F(HxrCamAutDrive, TargetWithinThePeriodFromTheMostNegativePosition) {
  begin(1);
  const struct { int32_t period; int32_t at; } cases[] = {{1, 0}, {1000, 352}};
  for (const auto& c : cases) {
    ok(put<int32_t>(928, c.period), "928");
    ok(put<uint8_t>(930, 0), "930");
    const uint32_t before = systime;
    ok(group(931, INT32_MIN, 0), "931");
    EXPECT_EQ(systime - before, cfg.cycle_us) << "answered in its cycle";
    const int32_t target = static_cast<int32_t>(get(1417).u32());
    const int32_t offset = static_cast<int32_t>(get(929).u32());
    EXPECT_EQ(target - offset, c.at) << c.period;
    run_until_idle();
    EXPECT_NEAR(out(), target, 1e-3) << c.period;
  }
}

// 179 carries the holding brake's state (0 engaged, 4 released) at bit 26: clear during
// the 11 cycles of status 1 (release delay 10.5 ms), set with 5 and during the 4 cycles
// of status 4 (engaging delay 3.5 ms), clear with 0.
TEST_F(HxrCamAutDrive, BrakeStateInBit26OfTheCyclicStatus) {
  ok(put<uint16_t>(90, 77), "90");
  ok(put<float>(45, 0.0105f), "45");
  ok(put<float>(44, 0.0035f), "44");
  run(2);
  constexpr uint32_t kBit26 = 0x04000000u;
  std::vector<uint32_t> seen;  // the brake status of each cycle
  auto watch = [&](int n) {
    for (int k = 0; k < n; ++k) {
      run();
      const uint32_t st = ax()->pv.p8, bit = ax()->status_cyc & kBit26;
      seen.push_back(st);
      ASSERT_EQ(bit != 0, st == 5 || st == 4) << "status " << st << " cycle " << seen.size();
    }
  };
  ok(put<uint16_t>(86, 259), "release");
  seen.push_back(ax()->pv.p8);
  watch(20);
  ok(put<uint16_t>(86, 258), "engage");
  seen.push_back(ax()->pv.p8);
  watch(10);
  size_t ones = 0, fours = 0;
  for (uint32_t s : seen) ones += s == 1, fours += s == 4;
  EXPECT_EQ(ones, 11u);
  EXPECT_EQ(fours, 4u);
  EXPECT_EQ(seen.back(), 0u);
}

// 147 needs the automat at status 0: after a basis movement took the axis from the
// automat (status 1, it keeps its data) 67 with 900, where a missing 459 is named first;
// accepted once the automat is stopped.
TEST_F(HxrCamAutDrive, CyclicPositionCommandWhileTheAutomatKeepsItsData) {
  ok(put<uint8_t>(459, 1), "459");
  begin(1);
  master_and_start_state(1);
  state(1, 0xFFFF, 1000, 1000);
  ok(put<uint16_t>(502, 260), "start");
  ok(group(115, 100, 0), "another movement takes the axis");
  run_until_idle();
  EXPECT_EQ(get(900).u32() & 0xFFu, 1u);
  refused(put<uint16_t>(147, 260), 67, 900, "147 while the automat keeps its data");
  ok(put<uint16_t>(93, 259), "the controller off: 459 writable");
  run(2);
  ok(put<uint8_t>(459, 0), "459 = 0");
  EXPECT_EQ(get(900).u32() & 0xFFu, 1u);
  refused(put<uint16_t>(147, 260), 67, 459, "459 named before the automat");
  ok(put<uint8_t>(459, 1), "459 = 1");
  refused(put<uint16_t>(147, 260), 67, 900, "147 while the automat keeps its data");
  switch_on();
  ok(put<uint16_t>(502, 261), "the automat stopped: status 0");
  ok(put<uint16_t>(147, 260), "147");
}

// 917 while the automat drives the axis loads the record at once: a coupling in SW-end
// mode 2 following a master at 500 units/s is limited to record 2's 100 units/s from the
// next cycle; while status bit 1 is clear it is only stored, and the start loads it.
TEST_F(HxrCamAutDrive, CamMoveRecordLoadedWhileTheAutomatDrives) {
  begin(2);
  ok(put<uint8_t>(910, 2), "910");
  ok(put<float>(911, 100.0f), "911");
  ok(put<float>(912, 100.0f), "912");
  for (uint16_t id = 913; id <= 916; ++id) ok(put<float>(id, 1.0e6f), std::to_string(id));
  const float t = 0.001f;
  ok(put<uint8_t>(917, 2), "917 = 2 before the start: stored");
  EXPECT_EQ(get(917).u32() & 0xFFu, 2u);
  EXPECT_NEAR(ax()->spf.v_lim_pos, 200000.0f * t, 1e-3) << "the running limits unchanged";
  ok(put<uint8_t>(917, 0), "917 = 0");
  master_and_start_state(1);
  state(1, 0xFFFF, 1000, 1000);
  ok(put<uint16_t>(502, 260), "start with record 0");
  ok(put<float>(402, 500.0f), "the master at 500 units/s");
  run(100);
  EXPECT_NEAR(ax()->spf.out_v, 0.5, 1e-3);
  ok(put<uint8_t>(917, 2), "917 = 2 while coupled");
  for (int k = 0; k < 50; ++k) {
    run();
    ASSERT_LE(ax()->spf.out_v, 100.0f * t * 1.0001f) << k;
  }
  EXPECT_NEAR(ax()->spf.out_v, 0.1, 1e-4);
  // a basis movement takes the axis: 917 is only stored until the automat's next start
  ok(put<uint16_t>(502, 261), "stop");
  run_until_idle();
  ok(put<uint8_t>(917, 0), "917 = 0 while not coupled");
  EXPECT_NEAR(ax()->spf.v_lim_pos, 100.0f * t, 1e-6);
  ok(put<uint16_t>(502, 260), "start");
  EXPECT_NEAR(ax()->spf.v_lim_pos, 200000.0f * t, 1e-3) << "record 0 at the start";
}

// 623 takes the fraction of the automat's set position: on the line 1:4 a master step of
// 1 puts the set position at 0.25; 623 = 1000 ends at 1000.25.
TEST_F(HxrCamAutDrive, AbsoluteMoveOfTheAutomatKeepsItsFraction) {
  begin(1);
  master_and_start_state(1);
  state(1, 0xFFFF, 4, 1);
  ok(put<uint16_t>(502, 260), "start");
  master_by(1);
  run(2);
  ASSERT_NEAR(pos(HxrPair{ax()->aut.set_pos.i, ax()->aut.set_pos.f}), 0.25, 1e-6);
  ok(put<int32_t>(623, 1000), "623");
  run_until_idle();
  EXPECT_EQ(ax()->spf.out_pos.i, 1000);
  EXPECT_NEAR(ax()->spf.out_pos.f, 0.25f, 1e-6f);
}

// The signal masks of 516 and 518 are 0 to 15; above 1002.
TEST_F(HxrCamAutDrive, SignalMasksAbove15Refused) {
  const struct { uint16_t id; uint8_t v; uint16_t err; } cases[] = {{516, 16, 1002}, {518, 16, 1002}, {516, 15, 0}, {518, 15, 0}};
  for (const auto& c : cases) {
    const HxrAnswer a = put<uint8_t>(c.id, c.v);
    if (c.err) refused(a, c.err, 0, std::to_string(c.id));
    else ok(a, std::to_string(c.id));
  }
}

}  // namespace
