// The position latch block run by ParID on a started instance (1 ms cycle): its input a
// VAR position and its trigger a VAR word that the test sets cycle by cycle (or trigger
// 1's edge time stamps), the results sampled after each cycle; the window handling, the
// trigger event types, the delay and time-stamp correction, and the refusals.
#include "hxr_blocks_fixture.hpp"
#include "hxr_dig_in.h"
#include "hxr_fb_latch.h"
#include <vector>

namespace {

constexpr uint16_t kMode = 9728, kIn = 9736, kTrig = 9744, kType = 9752, kMin = 9760, kMax = 9768, kWindow = 9776,
                   kWpos = 9784, kInterval = 9792, kElong = 9800, kDelay = 9808, kWidth = 9816, kResult = 9824,
                   kDiff = 9832, kStatus = 9840, kErrors = 9848, kWin2 = 9864, kResults = 9872;

class HxrBlocksLatch : public HxrBlocksFixture {
 protected:
  void SetUp() override {
    HxrBlocksFixture::SetUp();
    create(kMode);
    ASSERT_FALSE(bind(kIn, kI4).error());
    ASSERT_FALSE(bind(kTrig, kI4b).error());
  }
  struct Sample {
    int32_t result, diff, w;
    uint32_t status, errors, results;
  };
  Sample sample() {
    return {si(kResult), si(kDiff), si(kWpos), slot(kStatus), slot(kErrors), slot(kResults)};
  }
  // One cycle with input q and trigger state trig.
  Sample step(int32_t q, int trig) {
    slot(kI4) = static_cast<uint32_t>(q);
    slot(kI4b) = static_cast<uint32_t>(trig);
    cycle();
    return sample();
  }
  // Moves the input from `from` by `by` per cycle up to `to`, the trigger on at the listed
  // inputs for one cycle each; the sample of every cycle by its input.
  std::vector<std::pair<int32_t, Sample>> run(int32_t from, int32_t to, int32_t by, const std::vector<int32_t>& marks) {
    std::vector<std::pair<int32_t, Sample>> out;
    for (int32_t q = from; q <= to; q += by) {
      int trig = 0;
      for (int32_t m : marks) trig |= m == q;
      out.emplace_back(q, step(q, trig));
    }
    return out;
  }
  static Sample at(const std::vector<std::pair<int32_t, Sample>>& v, int32_t q) {
    for (const auto& s : v)
      if (s.first == q) return s.second;
    ADD_FAILURE() << "no cycle at " << q;
    return {};
  }
  void grid(uint16_t mode) {
    set<int32_t>(kWpos, 1000);
    set<int32_t>(kInterval, 500);
    set<int32_t>(kWindow, 20);
    set<int32_t>(kDelay, 3000);  // 5 units per cycle: each edge lies 15 units ahead of the input
    slot(kI4) = 900;
    set<uint16_t>(kMode, mode);
  }
};

// w = 1000, interval 500, windows 20; the input moves 5 units per cycle and the delay of
// 3 cycles places the marks seen at 995 and 1515 at 1010 and 1530. The mark at 1530 lies
// outside 1480..1520 and is ignored; the input passes 1520 (at 1525) without a capture.
TEST_F(HxrBlocksLatch, FixedGridIgnoresAMarkOutsideTheWindowAndCountsTheMissingOne) {
  const struct {
    uint16_t mode;
    int32_t missing_result;
    uint32_t missing_status, results;
  } cases[] = {{2, 1500, 1, 2}, {18, 1010, 1, 2}, {34, 1500, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    set<uint16_t>(kMode, 0);
    grid(c.mode);
    const auto v = run(900, 1600, 5, {995, 1515});
    const Sample mark = at(v, 995);
    EXPECT_EQ(mark.result, 1010);
    EXPECT_EQ(mark.diff, -10);
    EXPECT_EQ(mark.w, 1500);
    EXPECT_EQ(mark.status, 1u);
    EXPECT_EQ(at(v, 1000).status, 0u) << "status only in the cycle of the result";
    const Sample ignored = at(v, 1515), edge = at(v, 1520), missing = at(v, 1525);
    EXPECT_EQ(ignored.result, 1010) << "1530 is ignored";
    EXPECT_EQ(ignored.status, 0u);
    EXPECT_EQ(edge.errors, 0u) << "1520 still inside";
    EXPECT_EQ(missing.result, c.missing_result);
    EXPECT_EQ(missing.w, 2000);
    EXPECT_EQ(missing.diff, 0);
    EXPECT_EQ(missing.errors, 1u);
    EXPECT_EQ(missing.status, c.missing_status);
    EXPECT_EQ(v.back().second.results, c.results);
    EXPECT_EQ(v.back().second.errors, 1u);
  }
}

TEST_F(HxrBlocksLatch, FirstCaptureSetsTheOriginOfAFollowingWindow) {
  set<int32_t>(kWpos, 0);
  set<int32_t>(kInterval, 500);
  set<int32_t>(kElong, 7);
  set<int32_t>(kWindow, 20);
  slot(kI4) = 3000;
  set<uint16_t>(kMode, 65);
  const auto v = run(3000, 4400, 1, {3333, 3850, 4370});
  const Sample first = at(v, 3333), second = at(v, 3850), third = at(v, 4370);
  EXPECT_EQ(first.result, 3333) << "taken wherever it lies";
  EXPECT_EQ(first.diff, 0);
  EXPECT_EQ(first.w, 3840) << "one interval plus elongation on";
  EXPECT_EQ(second.result, 3850);
  EXPECT_EQ(second.diff, -10);
  EXPECT_EQ(second.w, 4357) << "the window follows the capture";
  EXPECT_EQ(third.result, 4370);
  EXPECT_EQ(v.back().second.errors, 0u);
  EXPECT_EQ(v.back().second.results, 3u);
}

TEST_F(HxrBlocksLatch, PulseQualificationByType) {
  const struct {
    uint8_t type;
    int32_t min, max, rise, fall, to;
    std::vector<int32_t> results;  // the inputs at which a result came, then its values
    std::vector<int32_t> values;
  } cases[] = {
      {5, 0, 100, 200, 211, 260, {211}, {205}},           // the middle, half of 11 truncated
      {5, 0, 10, 200, 211, 260, {}, {}},                  // too wide
      {2, 5, 20, 200, 211, 260, {211}, {200}},            // rising edge, decided at the falling one
      {3, 5, 20, 200, 211, 260, {211}, {211}},
      {1, 0, 0, 200, 211, 260, {211}, {211}},
      {0, 0, 0, 200, 211, 260, {200}, {200}},
      {4, 50, 0, 100, 130, 200, {}, {}},                  // ends after 30 units
      {4, 50, 0, 100, 400, 400, {150}, {100}},            // captured once the input moved 50
      {4, 50, 0, 100, 180, 200, {150}, {100}},            // and not again at its falling edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 1000 + c.max);
    set<uint16_t>(kMode, 0);
    set<uint8_t>(kType, c.type);
    set<int32_t>(kMin, c.min);
    set<int32_t>(kMax, c.max);
    slot(kI4) = static_cast<uint32_t>(c.rise - 10);
    slot(kI4b) = 0;
    set<uint16_t>(kMode, 4);
    std::vector<int32_t> at_q, values;
    for (int32_t q = c.rise - 10; q <= c.to; ++q)
      if (step(q, q >= c.rise && q < c.fall).status) at_q.push_back(q), values.push_back(si(kResult));
    EXPECT_EQ(at_q, c.results);
    EXPECT_EQ(values, c.values);
    if (c.fall < c.to) {
      EXPECT_EQ(si(kWidth), c.fall - c.rise);
    }
  }
}

TEST_F(HxrBlocksLatch, ActiveTriggerAtTheStart) {
  // without 16 an active trigger counts as a pulse from the input at the start
  set<uint8_t>(kType, 5);
  set<int32_t>(kMax, 1000);
  slot(kI4) = 100;
  slot(kI4b) = 1;
  set<uint16_t>(kMode, 4);
  for (int32_t q = 101; q < 120; ++q) step(q, 1);
  EXPECT_EQ(step(120, 0).result, 110);
  // with 16 its falling edge is ignored until a rising edge was seen
  set<uint16_t>(kMode, 0);
  set<uint8_t>(kType, 21);
  slot(kI4) = 300;
  slot(kI4b) = 1;
  set<uint16_t>(kMode, 4);
  EXPECT_EQ(step(310, 0).status, 0u);
  step(320, 1);
  EXPECT_EQ(step(330, 0).result, 325);
}

TEST_F(HxrBlocksLatch, TriggerTimeStampInterpolatesTheEdge) {
  ASSERT_FALSE(bind(kTrig, 463).error());
  slot(kI4) = 990;
  set<uint16_t>(kMode, 4);
  step(1000, 0);
  // trigger 1 rises 300 us before the next cycle's time, the input moves 10 units per cycle
  get_trigger_time(inst.get(), ax(), 1, 0, systime + 1000u - 300u);
  const Sample s = step(1010, 0);
  EXPECT_EQ(s.status, 1u);
  EXPECT_EQ(s.result, 1007) << "3 units behind the input";
  EXPECT_EQ(step(1020, 0).status, 0u) << "an unchanged stamp is no edge";
}

TEST_F(HxrBlocksLatch, BothStampsInOneCycleAreTakenInTheirOrder) {
  ASSERT_FALSE(bind(kTrig, 463).error());
  set<uint8_t>(kType, 5);
  set<int32_t>(kMax, 100);
  slot(kI4) = 990;
  set<uint16_t>(kMode, 4);
  step(1000, 0);
  // a whole pulse between two cycles: rising 600 us, falling 200 us before the next one
  get_trigger_time(inst.get(), ax(), 1, 0, systime + 400u);
  get_trigger_time(inst.get(), ax(), 1, 1, systime + 800u);
  const Sample s = step(1010, 0);
  EXPECT_EQ(s.status, 1u);
  EXPECT_EQ(s.result, 1006) << "the middle of 1004 and 1008";
  EXPECT_EQ(si(kWidth), 4);
}

// Trigger 369 on input 91: the rising edge is taken back to the encoder's reference pulse.
TEST_F(HxrBlocksLatch, ReferencePulseOfEncoder1CorrectsTheRisingEdge) {
  ASSERT_FALSE(bind(kIn, 91).error());
  ASSERT_FALSE(bind(kTrig, 369).error());
  auto* b = static_cast<FbLatchBlock*>(ax()->fb_inst[19 * HXR_FB_INSTANCES]);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->ref_enc, &ax()->enc[0]);
  auto* q = const_cast<int32_t*>(static_cast<const int32_t*>(b->in.p));
  auto* trig = const_cast<void*>(b->trig.p);
  HxrEncoder& e = ax()->enc[0];
  e.inc = 4096;
  e.half_rev = 2048;
  e.units_per_inc = 1.0f;
  e.latch_pos = 1000;
  e.raw_prev = 1007;  // 7 units after the pulse
  *q = 500;
  std::memset(trig, 0, 1);
  set<uint16_t>(kMode, 4);
  *q = 510;
  std::memset(trig, 1, 1);
  cycle();
  EXPECT_EQ(slot(kStatus), 1u);
  EXPECT_EQ(si(kResult), 503);
}

TEST_F(HxrBlocksLatch, DelayExtrapolatesAnEdgeWithoutTimeStamps) {
  EXPECT_EQ(fb_latch_edge_pos(1000, 990, 300, 1000), 1003);
  EXPECT_EQ(fb_latch_edge_pos(1000, 990, -350, 1000), 997) << "truncated toward zero";
  EXPECT_EQ(fb_latch_edge_pos(-1000, -990, 350, 1000), -1003);
  EXPECT_EQ(fb_latch_edge_pos(2000000000, -2000000000, 20000, 1000), static_cast<int32_t>(2000000000u + 2147483647u))
      << "saturated, wrapped";
}

TEST_F(HxrBlocksLatch, Refusals) {
  const struct { uint16_t mode; const char* why; } bad[] = {
      {3, "two window choices"}, {8, "bit 3"}, {16, "no window choice"}, {20, "16 with 4"}, {36, "32 with 4"}, {128, "bit 7"},
  };
  for (const auto& c : bad) refused(cyc_write<uint16_t>(kMode, c.mode), 1002, c.mode, c.why);
  for (uint8_t t : {6, 17, 22}) refused(cyc_write<uint8_t>(kType, t), 1002, t, "trigger type");
  refused(cyc_write<int32_t>(kWindow, -1), 54, 0, "negative window");
  EXPECT_TRUE(cyc_write<int32_t>(kDelay, 20001).error());
  refused(bind(kIn, kR4), 1017, kR4, "an R4 input");
  set<int32_t>(kWindow, 33);
  EXPECT_EQ(si(kWin2), 33) << "the window sets both extents";
  set<uint16_t>(kMode, 2);
  refused(cyc_write<uint16_t>(kMode, 1), 1021, 0, "only 0 while running");
  refused(bind(kIn, kI4c), 1021, 0, "the input while running");
  refused(bind(kTrig, kI4c), 1021, 0, "the trigger while running");
  set<int32_t>(kInterval, 10);  // written at any time
  set<uint16_t>(kMode, 0);
}

}  // namespace
