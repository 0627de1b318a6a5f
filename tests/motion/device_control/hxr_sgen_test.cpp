// The set-value generator white-box on a started instance: movements commanded by ParID
// on the cyclic parameter channel and run cycle by cycle with the controller taken as
// on (its state set as the controller would), the start refusals, the commands and
// parameters of the generator, and golden traces of the profile per cycle.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "hxr_rig.hpp"
#include "hxr_dig_in.h"
#include "hxr_heap.h"
#include "hxr_sgen.h"

namespace {

// Fixture for one axis without a plant. A test calls begin() and limits(), commands a movement
// through cmd() or cmd_f(), and then steps it with cycle() or run_to_rest(). Each parameter write
// also runs one cycle, so a running movement advances during it.
class HxrSgen : public HxrRig {
 protected:
  // The cycle of 1000 us from layout() in seconds. It turns units/s into units per cycle (10000
  // becomes 10), and its square turns units/s² into units per cycle² (100000 becomes 0.1).
  static constexpr float kT = 0.001f;
  // Mode 1 ignores the SW ends, so the axis may move without being referenced; with mode 0 a start
  // is refused with 5006 until it is.
  void begin(uint8_t sw_mode = 1) {
    ASSERT_EQ(start(1), 0u);
    begin_on(sw_mode);
  }
  // on a started instance
  void begin_on(uint8_t sw_mode) {
    // Written before the controller state is set. Tests that need further parameters beforehand
    // call start(1) and begin_on() separately.
    ok(cyc_write<uint8_t>(128, sw_mode), "128");
    ax()->ctrl_state = SGEN_CTRL_ON;  // the controller is on
  }
  void ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0);
  }
  void refused(const HxrAnswer& a, uint16_t number, const std::string& what) {
    // The assertion stops a good answer from having its value bytes read as an error number. It
    // leaves only this helper, and the test itself goes on.
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
  }
  void limits(float v, float acc) {
    // 119 to 124 are the limits and 161 to 166 the basis values. Both groups get the same numbers,
    // so a test that needs room between them, for an override for example, lowers a basis value or
    // raises a limit afterwards.
    for (uint16_t id : {119, 120, 161, 162}) ok(cyc_write<float>(id, v), std::to_string(id));
    for (uint16_t id : {121, 122, 123, 124, 163, 164, 165, 166}) ok(cyc_write<float>(id, acc), std::to_string(id));
  }
  // Sends a command as five bytes, the 4-byte value and then the mode. The answer comes back after
  // one cycle, and in that cycle an accepted movement already makes its first step.
  HxrAnswer cmd(uint16_t id, int32_t value, uint8_t mode = 0) {
    uint8_t b[5];
    std::memcpy(b, &value, 4);
    b[4] = mode;
    return cyc(id, true, b, 5);
  }
  HxrAnswer cmd_f(uint16_t id, float value, uint8_t mode = 0) {
    int32_t v;
    // The bits are passed on, not the number converted: 1.0f goes out as 0x3F800000.
    std::memcpy(&v, &value, 4);
    return cmd(id, v, mode);
  }
  // The sum is formed in double because a float near 100000 resolves only about 0.008, which would
  // swallow the small fractions the tests check.
  double out() const { return inst->hxr_if_cfg.ifs[0].data[0].spf.out_pos.i + static_cast<double>(inst->hxr_if_cfg.ifs[0].data[0].spf.out_pos.f); }
  // Cycles until the generator is at rest again (state 0), at most `max`: the cycles run.
  int run_to_rest(int max = 30000) {
    // State 2, the in-position wait, counts as not yet at rest. If the limit is reached, `max` is
    // returned without a failure, so the caller must check the end state or position.
    int k = 0;
    while (ax()->sgen.state != 0 && k < max) cycle(), ++k;
    return k;
  }
  // wr is the next free slot, so the newest entry lies one before it. Adding HXR_FIFO_SIZE - 1
  // keeps the index positive when wr is 0. With nothing entered yet, the result has no meaning.
  uint16_t fifo_last() const { return static_cast<uint16_t>(inst->hxr_if_cfg.ifs[0].data[0].fifo.entry[(inst->hxr_if_cfg.ifs[0].data[0].fifo.wr + HXR_FIFO_SIZE - 1) % HXR_FIFO_SIZE].number); }
};

// ---- golden traces ----
std::string trace_line(int k, const AxisData* a) {
  char b[200];
  // %a writes the floats exactly, so comparing two traces as text compares their bits. The
  // closed-form test at the end reads the first six columns by position; keep their order.
  std::snprintf(b, sizeof b, "%d %d %a %a %d %a %a %a\n", k, a->spf.prof_pos.i, static_cast<double>(a->spf.prof_pos.f),
                static_cast<double>(a->spf.prof_v), a->spf.out_pos.i, static_cast<double>(a->spf.out_pos.f),
                static_cast<double>(a->spf.out_v), static_cast<double>(a->spf.out_a));
  return b;
}

void golden(const std::string& name, const std::string& trace) {
  const std::string path = std::string(HXR_GOLDEN_DIR) + "/" + name + ".txt";
  // If the variable is set, whatever its value, the trace is stored and nothing is compared, so
  // such a run passes without checking the trace.
  if (std::getenv("HXR_GOLDEN_REGEN")) {
    std::ofstream(path) << trace;
    return;
  }
  std::ifstream f(path);
  ASSERT_TRUE(f.good()) << path << " (regenerate with HXR_GOLDEN_REGEN=1)";
  std::stringstream want;
  want << f.rdbuf();
  // The whole texts decide; the loop below only looks for the first differing line to report it.
  if (want.str() == trace) return;
  std::istringstream a(want.str()), b(trace);
  std::string la, lb;
  int line = 0;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  FAIL() << name << ": differs at line " << line + 1 << "\n want " << la << "\n got  " << lb;
}

TEST_F(HxrSgen, AbsoluteMoveWithFilterAndInPositionWait) {
  begin();
  limits(10000.0f, 100000.0f);
  ok(cyc_write<float>(125, 0.010f), "125");
  ok(cyc_write<float>(150, 0.005f), "150");
  // 0.010 s at 1 ms is 10 cycles, and the filter averages one position more than that: 11.
  EXPECT_EQ(ax()->spf.n, 11) << "0.010 s of jolt at 1 ms";
  EXPECT_EQ(ax()->sgen.inpos_wait_cycles, 5u) << "0.005 s of in-position wait";
  ok(cmd(115, 100000), "115");
  EXPECT_EQ(ax()->pv.p468, 0x800u);
  EXPECT_TRUE(buffers[0].resp.status & 0x800u) << "movement active in the status word";
  std::string trace = trace_line(0, ax());
  float v_prev = ax()->spf.prof_v;
  int k = 1, settled = 0, ended = 0;
  // The loop leaves after the cycle that turns the state from 1 to 2, so that cycle is still
  // traced and `ended` is set in it.
  for (; k < 30000 && ax()->sgen.state == 1; ++k) {
    cycle();
    trace += trace_line(k, ax());
    const float v = ax()->spf.prof_v;
    EXPECT_LE(v, 10000.0f * kT * 1.000001f) << k;
    EXPECT_LE(v - v_prev, 100000.0f * kT * kT * 1.0001f) << k;
    // Braking may exceed the nominal 0.1 per cycle² by 1 %, so about 0.101 is allowed; the factor
    // 1.0001 only covers float rounding.
    EXPECT_GE(v - v_prev, -100000.0f * kT * kT * 1.01f * 1.0001f) << k;
    v_prev = v;
    if (std::fabs(v) >= 0.1f * kT) settled = k;  // the last cycle the profile still moved
    if (ax()->sgen.state == 2 && !ended) ended = k;
  }
  ASSERT_EQ(ax()->sgen.state, 2);
  // The filter's output reaches the target only when its 11 positions all lie there, so the end
  // follows the last profile movement by the filter's length.
  EXPECT_EQ(ended - settled, 11) << "ends n cycles after the profile's last moving cycle";
  EXPECT_EQ(ax()->spf.out_pos.i, 100000);
  EXPECT_EQ(ax()->spf.out_pos.f, 0.0f);
  for (int w = 0; w < 5; ++w) {
    cycle();
    EXPECT_EQ(ax()->sgen.state, 2) << "in-position wait, cycle " << w;
    EXPECT_EQ(ax()->pv.p467, 0u);
  }
  // The five waiting cycles have passed, so the sixth one reports in position and clears movement
  // active.
  cycle();
  EXPECT_EQ(ax()->sgen.state, 0);
  EXPECT_EQ(ax()->pv.p467, 1024u);
  EXPECT_EQ(ax()->pv.p468, 0u);
  EXPECT_EQ(buffers[0].resp.status & 0xC00u, 0x400u) << "0x800 fell, 0x400 rose";
  const HxrAnswer r = cyc_read(179);
  // The wider mask also takes in the stop-event bit 0x1000, which a normal end must leave at 0.
  EXPECT_EQ(r.u32() & 0x1C00u, 0x400u);
  EXPECT_EQ(cyc_read(428).u32(), 100000u);
  // The closed-form test at the end of the file reads this trace by its name, so a rename has to
  // be made in both places.
  golden("abs_move_filtered", trace);
}

TEST_F(HxrSgen, RelativeMoveAddsToTheRunningTarget) {
  begin();
  limits(10000.0f, 100000.0f);
  ok(cmd(115, 50000), "115");
  std::string trace;
  for (int k = 1; k <= 2000; ++k) cycle(), trace += trace_line(k, ax());
  ok(cmd(168, 20000), "168 while moving");
  EXPECT_EQ(ax()->sgen.abs_target.i, 70000) << "added to the running target";
  int k = 2001;
  for (; ax()->sgen.state == 1 && k < 30000; ++k) cycle(), trace += trace_line(k, ax());
  EXPECT_EQ(ax()->spf.out_pos.i, 70000);
  // The traced loop ends as soon as state 1 is left. State 0 is needed here, because only at rest
  // does 168 count from the output position: 70000 - 1000 = 69000.
  run_to_rest();
  ok(cmd(168, -1000), "168 at rest");
  EXPECT_EQ(ax()->sgen.abs_target.i, 69000) << "added to the output position";
  golden("rel_added_to_running_target", trace);
}

TEST_F(HxrSgen, SpeedMoveBrakesIntoTheSwEnd) {
  ASSERT_EQ(start(1), 0u);
  // A minimum time of 0 for the stop-event bit, so that below it depends only on whether a
  // movement is active.
  ok(cyc_write<int32_t>(1179, 0), "1179");
  begin_on(0);
  // With the SW ends checked, an unreferenced axis would refuse the start with 5006.
  ax()->pv.p466 = 512;  // referenced
  limits(10000.0f, 100000.0f);
  ok(cyc_write<int32_t>(126, 30000), "126");
  ok(cmd_f(169, 10000.0f), "169");
  std::string trace;
  int k = 1;
  for (; ax()->sgen.state == 1 && k < 30000; ++k) cycle(), trace += trace_line(k, ax());
  // Braking from 10 units per cycle by 0.1 covers 9.9 + 9.8 + ... + 0.1 = 495 units, so it has to
  // begin about 500 units before the end at 30000.
  EXPECT_NEAR(out(), 30000.0, 1e-3);
  EXPECT_EQ(fifo_last(), 5003u);
  EXPECT_TRUE(ax()->sgen.status_bits & 0x1000u) << "stop-event bit";
  for (int w = 0; w < 3; ++w) cycle();
  // The bit's fall is checked one cycle after state 0, because it drops only once the movement is
  // over.
  EXPECT_EQ(ax()->sgen.state, 0);
  cycle();
  EXPECT_FALSE(ax()->sgen.status_bits & 0x1000u) << "falls once no movement is active";
  golden("speed_move_into_sw_end", trace);
}

TEST_F(HxrSgen, CyclicPositionTargetThatJumps) {
  begin();
  limits(10000.0f, 100000.0f);
  ok(cyc_write<uint16_t>(780, 584), "780 = user I4 variable");
  ok(cyc_write<uint16_t>(778, 260), "778: the target's speed fed forward");
  std::string trace;
  for (int k = 1; k <= 400; ++k) {
    // The jump of 1000 units takes about 200 cycles: 505 units to reach 10 per cycle and 495 to
    // brake. The target therefore starts moving at cycle 200 while the axis is still catching up.
    if (k == 10) ax()->pv.p584 = 1000;
    // Continues from 1000 without a second jump and stands at 1000 + 2 x 200 = 1400 in the last
    // cycle.
    if (k >= 200) ax()->pv.p584 = 1000 + 2 * (k - 200);  // then moves at 2 units per cycle
    cycle();
    trace += trace_line(k, ax());
    EXPECT_LE(std::fabs(ax()->spf.prof_v), 10000.0f * kT * 1.0001f);
  }
  EXPECT_EQ(ax()->sgen.state, 1) << "a cyclic position movement never ends by itself";
  EXPECT_NEAR(out(), 1000.0 + 2 * 200, 0.5) << "follows the moving target";
  EXPECT_NEAR(ax()->spf.out_v, 2.0f, 1e-4) << "at its speed";
  golden("cyclic_position_jump", trace);
}

TEST_F(HxrSgen, NonFiniteSourceValuesKeepPositionsFinite) {
  // a VAR block's R4 takes any bits (the user R4 variable 586, a REAL ParID, answers a
  // NaN with 73); as a position or speed source its NaN counts as 0
  ASSERT_EQ(start(1), 0u);
  // 147, the last case below, is refused as long as 459 is not set.
  ok(cyc_write<uint8_t>(459, 1), "459");
  begin_on(1);
  limits(10000.0f, 100000.0f);
  EXPECT_TRUE(cyc_write<float>(586, std::nanf("")).error()) << "586 = NaN: 73";
  ok(cyc_write<uint16_t>(777, 4096), "VAR 0");
  ok(cyc_write<float>(4128, std::nanf("")), "the VAR block's first R4 = NaN");
  struct Case {
    uint16_t source_par, command, value;
  } cases[] = {{780, 778, 260}, {643, 641, 260}, {146, 147, 260}};
  // For each command the source parameter is pointed at 4128, the NaN, before the command is
  // started with 260.
  for (const Case& c : cases) {
    ok(cyc_write<uint16_t>(c.source_par, 4128), std::to_string(c.source_par));
    ok(cyc_write<uint16_t>(c.command, c.value), std::to_string(c.command));
    cycle(20);
    // Finiteness is tested directly because a NaN held in the fraction or the speed would not show
    // in the integer position checked below.
    EXPECT_TRUE(std::isfinite(ax()->spf.out_pos.f) && std::isfinite(ax()->spf.out_v) &&
                std::isfinite(ax()->spf.prof_v) && std::isfinite(ax()->spf.prof_pos.f))
        << c.command;
    EXPECT_EQ(ax()->spf.out_pos.i, 0) << c.command;
    // Ends the cyclic movement, which does not end by itself, before the next command is tried.
    stop_sgen_movement(inst.get(), ax());
  }
}

TEST_F(HxrSgen, EventStartOnAChangeAwayFromZero) {
  begin();
  limits(10000.0f, 100000.0f);
  ok(cyc_write<uint16_t>(1016, 584), "1016: event from the user I4 variable 1");
  ok(cyc_write<uint16_t>(1017, 585), "1017: target from the user I4 variable 2");
  ok(cyc_write<uint16_t>(1019, 115), "1019: absolute move");
  refused(cyc_write<uint16_t>(1019, 116), HXR_ERR_RANGE, "1019 = 116");
  ok(cyc_write<uint16_t>(1015, 1), "1015 = 1");
  EXPECT_EQ(ax()->pv.p1020, 1u) << "armed";
  // Set after arming and still used as the target below: the source is read when the event fires,
  // not when 1015 is written.
  ax()->pv.p585 = 5000;
  cycle(3);
  EXPECT_EQ(ax()->sgen.state, 0) << "no change of the event yet";
  ax()->pv.p584 = 7;
  cycle();
  EXPECT_EQ(ax()->sgen.state, 1) << "started by the change away from 0";
  EXPECT_EQ(ax()->sgen.abs_target.i, 5000);
  EXPECT_EQ(ax()->pv.p1020, 0u) << "mode 1: one shot";
  run_to_rest();
  EXPECT_EQ(ax()->spf.out_pos.i, 5000);
  // a refused command goes to the FIFO
  ax()->ctrl_state = 0;
  ok(cyc_write<uint16_t>(1015, 3), "1015 = 3");
  ax()->ctrl_state = SGEN_CTRL_ON;
  // Homing active makes the start fail with 5015. There is no request to answer when an event
  // starts a movement, so the error has to appear in the FIFO.
  ax()->status_gen |= SGEN_GEN_HOMING;
  // The variable still holds 7 from the first start. It must be seen at 0 for one cycle before the
  // change to 1 counts as a change away from 0.
  ax()->pv.p584 = 0;
  cycle();
  ax()->pv.p584 = 1;
  cycle();
  EXPECT_EQ(fifo_last(), 5015u);
  EXPECT_EQ(ax()->pv.p1020, 0u);
}

TEST_F(HxrSgen, AbsoluteStartWithAdjustedDeceleration) {
  begin();
  limits(10000.0f, 100000.0f);
  ok(cyc_write<float>(122, 400000.0f), "122");
  ok(cyc_write<float>(164, 50000.0f), "164: braking from 10 per cycle takes about 990 units");
  ok(cmd_f(169, 10000.0f), "169");
  cycle(200);
  ASSERT_NEAR(ax()->spf.prof_v, 10.0f, 1e-3);
  // With 700 units left at 10 per cycle, stopping needs about 100 / (2 x 700) = 0.071 per cycle².
  // The basis 0.05 would need some 1000 units and the limit 0.4 only about 125, so the adjusted
  // value must lie between them.
  const int32_t target = ax()->spf.out_pos.i + 700;
  const float b_before = ax()->sgen.rec[1].b_pos;
  ok(cyc_write<int32_t>(1185, target), "1185");
  EXPECT_GT(ax()->spf.b_pos, 0.05f * 1.2f) << "above the record's deceleration";
  EXPECT_LT(ax()->spf.b_pos, 0.4f * 0.5f) << "below the limit's: the one that stops at the target";
  EXPECT_EQ(ax()->sgen.rec[1].b_pos, b_before) << "the record's deceleration put back";
  float peak = 0;
  int k = 0;
  while (ax()->sgen.state == 1 && k++ < 5000) {
    cycle();
    peak = std::fmax(peak, static_cast<float>(out()));
  }
  EXPECT_EQ(ax()->spf.out_pos.i, target);
  EXPECT_LE(peak, target + 0.1f) << "no overshoot";
}

TEST_F(HxrSgen, HomingSpeedMovementIsNoBasisMovement) {
  begin();
  // Called directly and not through a ParID, so the type and the movement-active bit are checked
  // before any cycle has run.
  refp_v_move_rqst(inst.get(), ax(), -1, 2000.0f, 100000.0f);
  EXPECT_EQ(ax()->sgen.move_type, 167);
  EXPECT_TRUE(ax()->sgen.status_bits & 0x800u);
  cycle(100);
  EXPECT_NEAR(ax()->spf.prof_v, -2.0f, 1e-5) << "2000 units/s in the negative direction";
  refused(cyc(191, true), 5028, "halt of a homing movement");
  ok(cyc_write<uint8_t>(925, 3), "925: only stored");
  // The running homing movement keeps its own speed limit. During a basis movement the same write
  // takes effect at once, as the test of the configuration index shows.
  EXPECT_NEAR(ax()->spf.v_lim_neg, -2.0f, 1e-5);
}

TEST_F(HxrSgen, StopDecelerationRaisedBeforeTheSwEnd) {
  begin(0);
  ax()->pv.p466 = 512;
  limits(10000.0f, 100000.0f);
  ok(cyc_write<int32_t>(126, 3000), "126");
  ok(cmd_f(169, 10000.0f), "169");
  cycle(150);
  ASSERT_NEAR(ax()->spf.prof_v, 10.0f, 1e-4);
  const double d = 3000.0 - out();
  // The smallest deceleration that still stops in the distance d, v² / (2d) with v = 10. About
  // 1985 units are left here, which gives roughly 0.025 per cycle².
  const float need = static_cast<float>(100.0 / (2.0 * d));
  struct Case {
    float x, want;
    uint16_t warning;
  } cases[] = {{0.001f, need, 36003}, {0.09f, 0.09f, 0}};
  // 0.001 is too weak for that distance and is raised to `need` with warning 36003; 0.09 is enough
  // and is returned unchanged.
  for (const Case& c : cases) {
    // The function is called outside a request, so the warning of the previous case is cleared by
    // hand.
    inst->resp_error_no = 0;
    EXPECT_NEAR(check_increase_b_sw_end(inst.get(), ax(), c.x), c.want, 1e-4) << c.x;
    EXPECT_EQ(inst->resp_error_no, c.warning) << c.x;
  }
  inst->resp_error_no = 0;
}

TEST_F(HxrSgen, StartRefusals) {
  struct Case {
    const char* what;
    uint8_t ctrl, sw_mode;
    // `gen` is added to the generator's status bits, while `ref` replaces 466; 512 there means
    // referenced.
    uint32_t gen, ref;
    int32_t sw_pos, target;
    uint16_t error;  // 0: accepted
  } cases[] = {
      {"stop ramp active", SGEN_CTRL_STOP, 1, 0, 0, 2000000000, 1000, 5012},
      {"controller off", 0, 1, 0, 0, 2000000000, 1000, 5005},
      {"homing active", SGEN_CTRL_ON, 1, SGEN_GEN_HOMING, 0, 2000000000, 1000, 5015},
      {"not referenced, SW ends checked", SGEN_CTRL_ON, 0, 0, 0, 2000000000, 1000, 5006},
      {"not referenced, SW ends ignored", SGEN_CTRL_ON, 1, 0, 0, 2000000000, 1000, 0},
      {"target on the SW end", SGEN_CTRL_ON, 0, 0, 512, 5000, 5000, 0},
      {"one unit beyond the SW end", SGEN_CTRL_ON, 0, 0, 512, 5000, 5001, 5001},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(start(1), 0u);
    ok(cyc_write<uint8_t>(128, c.sw_mode), "128");
    // Written while the new instance's controller state is not yet set by hand; the state, homing
    // and reference conditions follow just before the command.
    ok(cyc_write<int32_t>(126, c.sw_pos), "126");
    ax()->ctrl_state = c.ctrl;
    ax()->status_gen |= c.gen;
    ax()->pv.p466 = c.ref;
    const HxrAnswer a = cmd(115, c.target);
    if (c.error) {
      refused(a, c.error, c.what);
      EXPECT_EQ(ax()->sgen.state, 0) << c.what;
      EXPECT_EQ(ax()->pv.p1417, 0) << c.what << ": target unchanged";
    } else {
      ok(a, c.what);
      EXPECT_EQ(ax()->sgen.state, 1) << c.what;
    }
  }
}

TEST_F(HxrSgen, StopAfterTriggerModes) {
  // moving towards 100000, a trigger latches position p; remaining distance 5000
  struct Case {
    uint8_t mode;
    int32_t latch;
    int32_t end;
  } cases[] = {{1, 20000, 25000}, {1, 97000, 100000}, {2, 97000, 102000}};
  // Mode 1 stops 5000 after the latched position but not beyond the commanded target: 20000 gives
  // 25000, and 97000 gives 102000, held at 100000. Mode 2 may pass the target and ends at 102000.
  for (const Case& c : cases) {
    ASSERT_EQ(start(1), 0u);
    ok(cyc_write<uint8_t>(128, 1), "128");
    ax()->ctrl_state = SGEN_CTRL_ON;
    limits(10000.0f, 100000.0f);
    uint8_t b[5];
    const int32_t rest = 5000;
    std::memcpy(b, &rest, 4);
    b[4] = HXR_TRIG1_RISING;
    ok(cyc(416, true, b, 5), "416");
    ok(cmd(115, 100000, c.mode), "115 with stop after trigger");
    cycle(100);
    // No plant moves the actual position in this rig, so the latched position is simply written,
    // far from where the output is after 100 cycles.
    ax()->pv.p111 = {c.latch, 0.0f};        // the actual position at the trigger
    ax()->pv.p789 = inst->sys_time + 1000;         // its time stamp (the cycle's time)
    run_to_rest();
    EXPECT_EQ(ax()->spf.out_pos.i, c.end) << "mode " << int(c.mode) << " latch " << c.latch;
  }
}

TEST_F(HxrSgen, StopEventBitHeldWhileMoving) {
  ASSERT_EQ(start(1), 0u);
  // The value is in microseconds, so the minimum time is two cycles. The ten cycles below are well
  // past it, and only the movement still holds the bit.
  ok(cyc_write<int32_t>(1179, 2000), "1179: 2 ms");
  begin_on(1);
  limits(10000.0f, 100000.0f);
  ok(cmd_f(169, 1000.0f), "169");
  init_abort_drive_event_bit(inst.get(), ax());
  cycle(10);
  EXPECT_TRUE(ax()->sgen.status_bits & 0x1000u) << "held after its minimum time while moving";
  EXPECT_TRUE(buffers[0].resp.status & 0x1000u);
  ok(cyc_write<float>(1009, 0.0f), "1009 halt");
  run_to_rest();
  // One cycle more after rest, since the bit falls in the cycle that finds no movement active.
  cycle();
  EXPECT_FALSE(ax()->sgen.status_bits & 0x1000u);
  EXPECT_FALSE(buffers[0].resp.status & 0x1000u);
}

TEST_F(HxrSgen, Overrides) {
  begin();
  limits(10000.0f, 100000.0f);
  // Overrides count in hundredths of a percent, 10000 being 100 %. An acceleration override of 0
  // is refused, while a speed override of 0 is allowed and brings the axis to rest.
  refused(cyc_write<int16_t>(118, 0), HXR_ERR_RANGE, "acceleration override 0");
  refused(cyc_write<int16_t>(117, 20001), HXR_ERR_RANGE, "speed override above 200 %");
  ok(cyc_write<float>(162, 6000.0f), "162");
  ok(cmd_f(169, 6000.0f), "169");
  cycle(200);
  ok(cyc_write<int16_t>(117, 0), "speed override 0");
  cycle(500);
  EXPECT_EQ(ax()->spf.prof_v, 0.0f) << "rests";
  EXPECT_EQ(ax()->sgen.state, 1) << "does not end";
  ok(cyc_write<int16_t>(117, 5000), "50 %");
  cycle(500);
  // 50 % of 6000 units/s is 3000, or 3 units per cycle.
  EXPECT_NEAR(ax()->spf.prof_v, 3.0f, 1e-4);
  ok(cyc_write<int16_t>(117, 15000), "150 % of 6000 stays within the limit 10000");
  // with override checks the basis speed times the override may not pass the limit
  refused(cyc_write<int16_t>(117, 20000), 5026, "200 % of 6000");
  EXPECT_EQ(ax()->pv.p117, 15000);
  refused(cyc_write<int16_t>(118, 20000), 5027, "200 % of the accelerations 100000 passes the limits");
}

TEST_F(HxrSgen, CommandsAndParameters) {
  begin();
  limits(10000.0f, 100000.0f);
  // 164 also sets 600; 600 may be lowered but not raised above 122
  ok(cyc_write<float>(164, 50000.0f), "164");
  EXPECT_EQ(ax()->pv.p600, 50000.0f);
  ok(cyc_write<float>(600, 20000.0f), "600 lower");
  EXPECT_EQ(ax()->pv.p600, 20000.0f);
  refused(cyc_write<float>(600, 200000.0f), HXR_ERR_R4_TOO_HIGH, "600 above 122");
  // jolt time: 1000 T accepted, above refused
  ok(cyc_write<float>(125, 1.0f), "125 = 1000 T");
  // 1.0 s is 1000 cycles, and the filter takes one position more.
  EXPECT_EQ(ax()->spf.n, 1001);
  refused(cyc_write<float>(125, 1.001f), HXR_ERR_R4_TOO_HIGH, "125 above 1000 T");
  EXPECT_EQ(ax()->spf.n, 1001);
  ok(cyc_write<float>(125, 0.0f), "125 = 0");
  // 641 = 4 refused
  refused(cyc_write<uint16_t>(641, 4), HXR_ERR_RANGE, "641 = 4");
  // 1185 with an acceleration override other than 10000
  ok(cyc_write<int16_t>(118, 9000), "118");
  const HxrAnswer a = cyc_write<int32_t>(1185, 1000);
  refused(a, HXR_ERR_PAR_MISSING, "1185 with override");
  EXPECT_EQ(a.info(), 118u);
  ok(cyc_write<int16_t>(118, 10000), "118");
  // 147 preconditions
  refused(cyc_write<uint16_t>(147, 260), HXR_ERR_PAR_MISSING, "147 without 459");
  // refused() checks only the error number, so the request is repeated to read which parameter was
  // missing.
  EXPECT_EQ(cyc_write<uint16_t>(147, 260).info(), 459u);
  // The controller state is taken back to off while 459 and 128 are written, and set on again for
  // the next attempt at 147.
  ax()->ctrl_state = 0;
  ok(cyc_write<uint8_t>(459, 1), "459");
  ok(cyc_write<uint8_t>(128, 0), "128 = 0");
  ax()->ctrl_state = SGEN_CTRL_ON;
  // 459 is now set, so the refusal moves on to the next unmet condition and names 128.
  const HxrAnswer b = cyc_write<uint16_t>(147, 260);
  refused(b, HXR_ERR_PAR_MISSING, "147 with SW ends checked");
  EXPECT_EQ(b.info(), 128u);
  // 128 = 2 lets 126/127 change while moving; otherwise 1005
  ok(cyc_write<uint8_t>(128, 1), "128 = 1");
  ok(cmd_f(169, 1000.0f), "169");
  refused(cyc_write<int32_t>(126, 100000), 1005, "126 while moving");
  refused(cyc_write<uint8_t>(128, 2), 1005, "128 while moving");
  // 128 cannot be changed while moving (1005), so the axis is halted and at rest before mode 2 is
  // written.
  ok(cyc_write<float>(1009, 0.0f), "halt");
  run_to_rest();
  ok(cyc_write<uint8_t>(128, 2), "128 = 2");
  ok(cmd_f(169, 1000.0f), "169");
  ok(cyc_write<int32_t>(126, 100000), "126 while moving in mode 2");
  ok(cyc_write<int32_t>(127, -100000), "127 while moving in mode 2");
  ok(cyc_write<float>(1009, 0.0f), "halt");
  run_to_rest();
  // 147 while the cam automat keeps its data: started, then a basis movement took the
  // axis (status 1)
  ok(cyc_write<uint8_t>(128, 1), "128 = 1");
  ok(cyc_write<uint16_t>(502, 260), "the automat started");
  ok(cmd_f(169, 1000.0f), "169 takes the axis");
  ok(cyc_write<float>(1009, 0.0f), "halt");
  run_to_rest();
  // The low byte still reads 1 after the basis movement has ended, and that alone makes 147 fail
  // below with 900 as its information.
  EXPECT_EQ(cyc_read(900).u32() & 0xFFu, 1u);
  const HxrAnswer c = cyc_write<uint16_t>(147, 260);
  refused(c, HXR_ERR_PAR_MISSING, "147 with the automat's data kept");
  EXPECT_EQ(c.info(), 900u);
}

TEST_F(HxrSgen, HaltWithZeroUsesTheLargestDeceleration) {
  begin();
  limits(10000.0f, 100000.0f);
  ok(cyc_write<float>(164, 10000.0f), "164: basis deceleration low");
  ok(cmd_f(169, 10000.0f), "169");
  cycle(200);
  ASSERT_NEAR(ax()->spf.prof_v, 10.0f, 1e-3);
  ok(cyc_write<float>(1009, 0.0f), "1009 = 0");
  const int k = run_to_rest();
  // The basis deceleration of 0.01 per cycle² would need about 1000 cycles, so the bound of 105
  // clearly tells which deceleration was used.
  EXPECT_LE(k, 100 + 5) << "10 units per cycle braked by 0.1 per cycle²: the limit 122";
  EXPECT_EQ(ax()->pv.p925, 1) << "index put back";
}

TEST_F(HxrSgen, MoveConfigurationIndexDuringABasisMovement) {
  begin();
  limits(10000.0f, 100000.0f);
  // 910 selects record 3, and the writes to 911 to 916 that follow fill it; it stays unused until
  // 925 names it.
  ok(cyc_write<uint8_t>(910, 3), "910");
  ok(cyc_write<float>(911, 2000.0f), "911");
  ok(cyc_write<float>(912, 2000.0f), "912");
  for (uint16_t id : {913, 914, 915, 916}) ok(cyc_write<float>(id, 50000.0f), std::to_string(id));
  ok(cmd(115, 100000), "115");
  cycle(300);
  ASSERT_NEAR(ax()->spf.prof_v, 10.0f, 1e-3);
  ok(cyc_write<uint8_t>(925, 3), "925 while moving");
  EXPECT_NEAR(ax()->spf.v_lim_pos, 2.0f, 1e-5) << "taken at once";
  // Slowing from 10 to 2 units per cycle by 0.05 takes 160 cycles, so 300 are enough to settle at
  // the new speed.
  cycle(300);
  EXPECT_NEAR(ax()->spf.prof_v, 2.0f, 1e-3);
}

TEST_F(HxrSgen, TargetWithinThePeriod) {
  // period 1000, output at rest at 100 + k·1000; the requested position a
  struct Case {
    uint8_t dir;
    int32_t a;
    int32_t target;
    const char* what;
  } cases[] = {
      {0, 50, 1050, "positive: behind goes to the next period"},
      {0, 300, 300, "positive: ahead stays"},
      {1, 300, -700, "negative: ahead goes to the previous period"},
      {1, 50, 50, "negative: behind stays"},
      {2, 50, 1050, "current direction at rest: as positive"},
      {3, 900, -100, "shortest: 800 ahead is 200 back"},
      {3, 400, 400, "shortest: 300 ahead"},
      {3, 600, 600, "shortest: exactly half a period ahead stays forward (a - r = h is not > h)"},
      {8, 50, 50, "8: the period of the stop position"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(start(1), 0u);
    ok(cyc_write<uint8_t>(128, 1), "128");
    ok(cyc_write<int32_t>(928, 1000), "928");
    // Placed by hand before the move, so the current position lies at 100 within its period. A
    // request for 50 is then 50 behind, and one for 300 is 200 ahead.
    ax()->spf.out_pos = {100, 0.0f};
    ok(cyc_write<uint8_t>(930, c.dir), "930");
    ax()->ctrl_state = SGEN_CTRL_ON;
    limits(10000.0f, 100000.0f);
    ok(cmd(931, c.a), c.what);
    // Only the computed target is checked, right after the command's cycle; the move itself is not
    // run to its end.
    EXPECT_EQ(ax()->sgen.abs_target.i, c.target) << c.what;
  }
  refused(cyc_write<uint8_t>(930, 4), HXR_ERR_RANGE, "930 = 4");
}

TEST_F(HxrSgen, NoRingMemoryKeepsTheOldRing) {
  begin();
  ok(cyc_write<float>(125, 0.010f), "125");
  HxrPair* ring = ax()->spf.ruck.ring;
  // From here on the instance gets no new memory from outside: each call reports status 1 and
  // returns null.
  inst->kalloc = [](HxrInst*, uint32_t, uint32_t, uint32_t* st) -> void* {
    *st = 1;
    return nullptr;
  };
  // Uses up what the instance's own heap still holds, first in large blocks and then in the
  // smallest pieces, so that the longer ring cannot be served from it.
  while (orv_malloc(inst.get(), 4096)) {
  }
  while (orv_malloc(inst.get(), 8)) {
  }
  // The write is answered without an error although the ring for 501 positions cannot be had. Ring
  // and filter length must stay together as they were, which the checks below confirm.
  ok(cyc_write<float>(125, 0.5f), "125 without memory (the error goes to the FIFO)");
  EXPECT_EQ(fifo_last(), HXR_ERR_MEMORY);
  EXPECT_EQ(ax()->spf.ruck.ring, ring);
  EXPECT_EQ(ax()->spf.n, 11);
}

// The kept trace of the filtered absolute move, checked once against the discrete
// trapezoid (its profile) and the moving average of its last 11 profile positions (its
// output), recomputed from the trace itself.
TEST(HxrSgenGolden, AbsoluteMoveTraceAgainstClosedForms) {
  std::ifstream f(std::string(HXR_GOLDEN_DIR) + "/abs_move_filtered.txt");
  ASSERT_TRUE(f.good());
  std::vector<long double> prof, outp;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream l(line);
    // The fields are read as text because stream input into a double does not reliably take the
    // hexadecimal floats of the trace; strtod does.
    std::string k, pi, pf, pv, oi, of;
    l >> k >> pi >> pf >> pv >> oi >> of;
    prof.push_back(std::stold(pi) + static_cast<long double>(std::strtod(pf.c_str(), nullptr)));
    outp.push_back(std::stold(oi) + static_cast<long double>(std::strtod(of.c_str(), nullptr)));
  }
  ASSERT_GT(prof.size(), 10100u);
  // The speed 10 is reached in 100 steps of 0.1. Acceleration covers 505 units and braking 495,
  // which leaves 99000 units, or 9900 cycles, at full speed.
  const int N = 100, C = 9900, total = N + C + N, n = 11;
  // line k holds cycle k + 1 of the move: the command's own cycle runs the first step
  for (int k = 0; k < static_cast<int>(prof.size()); ++k) {
    // Lines after the end of the trapezoid, while the filter settles, are compared with its final
    // position of 100000.
    const int c = k + 1 < total ? k + 1 : total;
    long double want;
    // Acceleration adds 0.1, 0.2, 0.3 and so on: 0.6 units after 3 cycles and 505 after 100.
    if (c <= N) want = 0.1L * c * (c + 1) / 2;
    else if (c <= N + C) want = 505.0L + 10.0L * (c - N);
    else want = 505.0L + 10.0L * C + 10.0L * (c - N - C) - 0.1L * (c - N - C) * (c - N - C + 1) / 2;
    ASSERT_NEAR(static_cast<double>(prof[k]), static_cast<double>(want), 0.02) << "profile, cycle " << k;
    // The last line is already set onto the exact target, so it is left out of the average and
    // checked for equality after the loop.
    if (k + 1 == static_cast<int>(prof.size())) break;  // the last cycle snaps onto the target
    long double sum = 0;
    // Positions before the start count as 0, so the first output is the first profile step divided
    // by 11.
    for (int j = k - n + 1; j <= k; ++j) sum += j < 0 ? 0.0L : prof[j];  // at rest at 0 before the start
    ASSERT_NEAR(static_cast<double>(outp[k]), static_cast<double>(sum / n), 1e-6) << "output, cycle " << k;
  }
  EXPECT_EQ(outp.back(), 100000.0L);
}

}  // namespace
