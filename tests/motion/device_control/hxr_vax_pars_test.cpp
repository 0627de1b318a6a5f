// The virtual axis's ParIDs beyond its basis movements, cycle by cycle at T = 1 ms on a
// started instance: the overrides on a running speed movement, the jolt time's jerk
// filter (the output is the mean of the last n profile positions), the period with its
// offset and the movement to a position within it, cyclic set positions and speeds with
// their sources, the event start, the commanded error response into its own error FIFO,
// its parameter sequence and the network supervision's abort. Speeds are checked in units per cycle (1000 units/s = 1).
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include "hxr_fifo.h"
#include "hxr_lifesign.h"
#include "hxr_rig.hpp"
#include "hxr_vax.h"

namespace {

class HxrVaxPars : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(2), 0u);
  }
  void ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0);
  }
  void refused(const HxrAnswer& a, uint16_t number, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
  }
  HxrVax* vx(unsigned i = 0) { return &ax(i)->vax; }
  double pos(unsigned i = 0) {
    const HxrPair p = vx(i)->spf.out_pos;
    return p.i + static_cast<double>(p.f);
  }
  double prof(unsigned i = 0) {
    const HxrPair p = vx(i)->spf.prof_pos;
    return p.i + static_cast<double>(p.f);
  }
  float v(unsigned i = 0) { return vx(i)->spf.out_v; }  // units per cycle
  // The same write to both axes, answered in one cycle.
  template <class T> void both(uint16_t par_id, T value) {
    for (unsigned a = 0; a < 2; ++a) {
      AxisBuffers& b = buffers[a];
      b.req.par_id = par_id;
      std::memset(b.req.data, 0, sizeof b.req.data);
      std::memcpy(b.req.data, &value, sizeof value);
      b.req.service = 1;
      b.req.sequence = static_cast<uint8_t>(b.resp.sequence + 1);
    }
    cycle();
    for (unsigned a = 0; a < 2; ++a) EXPECT_EQ(buffers[a].resp.par_id, par_id) << par_id << " on axis " << a;
  }
  // The oldest entry of the virtual FIFO, read as 632: number and information.
  std::pair<uint32_t, uint32_t> vax_error() {
    const HxrAnswer a = cyc_read(632);
    EXPECT_FALSE(a.error());
    return {static_cast<uint32_t>(a.data[0] | a.data[1] << 8), a.u32(2)};
  }
};

// A speed movement at 1 unit per cycle with 0.01 units per cycle^2: the speed override
// halves the speed at the deceleration, the acceleration override doubles the
// acceleration back up; 0 rests without ending the movement; the range refusals.
TEST_F(HxrVaxPars, OverridesChangeTheRunningSpeedMovement) {
  for (uint16_t id : {406, 407, 408, 409}) ok(cyc_write<float>(id, 10000.0f), "acceleration");
  ok(cyc_write<float>(402, 1000.0f), "402 = 1000");
  cycle(120);
  ASSERT_NEAR(v(), 1.0f, 1e-6f);
  ok(cyc_write<int16_t>(783, 5000), "783 = 50 %");  // its cycle is the first of the ramp
  for (int k = 1; k <= 60; ++k) {
    const double expect = std::max(0.5, 1.0 - 0.01 * k);
    ASSERT_NEAR(v(), expect, 1e-4) << "cycle " << k << " of the deceleration";
    cycle();
  }
  double p0 = pos();
  cycle(10);
  EXPECT_NEAR(pos() - p0, 5.0, 1e-4) << "0.5 per cycle";
  EXPECT_EQ(ax()->pv.p783, 5000);
  refused(cyc_write<int16_t>(784, 0), HXR_ERR_RANGE, "784 = 0");
  refused(cyc_write<int16_t>(783, 20001), HXR_ERR_RANGE, "783 = 20001");
  refused(cyc_write<int16_t>(783, -1), HXR_ERR_RANGE, "783 = -1");
  // 782 = {100 %, 0}: refused as a whole, the speed override stays
  refused(cyc(782, true, std::vector<uint8_t>{0x10, 0x27, 0, 0}.data(), 4), HXR_ERR_RANGE, "782 with 784 = 0");
  EXPECT_EQ(ax()->pv.p783, 5000);
  ok(cyc_write<int16_t>(784, 20000), "784 = 200 %");
  ok(cyc_write<int16_t>(783, 10000), "783 = 100 %");
  for (int k = 1; k <= 30; ++k) {
    ASSERT_NEAR(v(), std::min(1.0, 0.5 + 0.02 * k), 1e-4) << "cycle " << k << " at twice the acceleration";
    cycle();
  }
  // 782 = {0, 100 %}: to rest, the movement stays active
  const uint8_t zero_full[4] = {0, 0, 0x10, 0x27};
  ok(cyc(782, true, zero_full, 4), "782 = {0, 100 %}");
  cycle(150);
  EXPECT_NEAR(v(), 0.0f, 1e-6f);
  EXPECT_EQ(vx()->state, 1) << "a speed override of 0 does not end the movement";
  EXPECT_EQ(ax()->pv.p784, 10000);
  p0 = pos();
  ok(cyc_write<int16_t>(783, 10000), "783 = 100 %");
  cycle(150);
  EXPECT_NEAR(v(), 1.0f, 1e-6f) << "the movement goes on";
}

// Jolt time 0.010 s at 1 ms: n = 11. The filtered axis's output is the mean of its last
// 11 profile positions, which are the unfiltered axis's positions; it reaches the target
// n - 1 cycles after the unfiltered one.
TEST_F(HxrVaxPars, JoltTimeFiltersTheOutputAsTheMeanOfElevenProfilePositions) {
  ok(cyc_write<float>(415, 0.010f), "415 = 0.010");
  EXPECT_EQ(vx()->spf.n, 11);
  refused(cyc_write<float>(415, 1.002f), HXR_ERR_R4_TOO_HIGH, "above 1000 T");
  for (uint16_t id : {406, 407, 408, 409}) both<float>(id, 20000.0f);
  both<float>(404, 1000.0f);
  both<int32_t>(400, 300);
  std::deque<double> last(10, 0.0);  // the profile before the start: at rest at 0
  last.push_back(pos(1));
  int plain_end = -1, filtered_end = -1;
  for (int k = 1; k <= 400 && filtered_end < 0; ++k) {
    double mean = 0.0;
    for (double p : last) mean += p;
    mean /= 11.0;
    ASSERT_NEAR(pos(0), mean, 1e-4) << "cycle " << k - 1;
    ASSERT_NEAR(prof(0), pos(1), 1e-9) << "the same profile, cycle " << k - 1;
    if (plain_end < 0 && vx(1)->state == 0) plain_end = k - 1;
    if (vx(0)->state == 0) filtered_end = k - 1;
    cycle();
    last.pop_front();
    last.push_back(pos(1));
  }
  ASSERT_GT(plain_end, 0);
  EXPECT_EQ(filtered_end - plain_end, 10);
  EXPECT_EQ(pos(0), 300.0) << "the filtered axis ends exactly at the target";
  EXPECT_TRUE(vx(0)->status & VAX_TARGET);
  ok(cyc_write<float>(403, 100.0f), "403");
  refused(cyc_write<float>(415, 0.0f), 1005, "415 while moving");
}

// The period 1000: the offset of the actual period follows the position one cycle later,
// 577 sets it at once; a movement to a position within the period by direction mode.
TEST_F(HxrVaxPars, PeriodOffsetFollowsThePosition) {
  refused(cyc_write<int32_t>(932, 0), HXR_ERR_I4_TOO_LOW, "932 = 0");
  refused(cyc_write<uint8_t>(934, 4), HXR_ERR_RANGE, "934 = 4");
  ok(cyc_write<uint8_t>(934, 8), "934 = 8");
  ok(cyc_write<int32_t>(577, -1500), "577");
  ok(cyc_write<int32_t>(932, 1000), "932 = 1000");
  EXPECT_EQ(ax()->pv.p933, -2000);
  ok(cyc_write<float>(402, 10000.0f), "402: 10 units per cycle");
  double before = pos();
  for (int k = 0; k < 500; ++k) {
    cycle();
    ASSERT_EQ(ax()->pv.p933, 1000 * static_cast<int32_t>(std::floor(std::floor(before) / 1000.0))) << "cycle " << k;
    before = pos();
  }
  EXPECT_GT(pos(), 2500.0);
}

TEST_F(HxrVaxPars, MovementToAPositionWithinThePeriod) {
  struct Case {
    int32_t at;
    uint8_t dir;
    int32_t req, target;
  } cases[] = {
      {0, 0, 250, 250},     {300, 0, 250, 1250}, {300, 1, 250, 250},   {300, 1, 400, -600},
      {300, 3, 250, 250},   {900, 3, 250, 1250}, {100, 3, 900, -100},  {1300, 0, 250, 2250},
      {300, 2, 250, 1250},  {300, 1, 1250, 250},
  };
  ok(cyc_write<int32_t>(932, 1000), "932");
  for (const Case& c : cases) {
    const std::string what = "from " + std::to_string(c.at) + " mode " + std::to_string(c.dir) + " to " + std::to_string(c.req);
    ok(cyc_write<int32_t>(577, c.at), what + ": 577");
    ok(cyc_write<uint8_t>(934, c.dir), what + ": 934");
    ok(cyc_write<int32_t>(935, c.req), what);
    EXPECT_EQ(vx()->abs_target.i, c.target) << what;
    EXPECT_EQ(cyc_read(1418).u32(), static_cast<uint32_t>(c.target)) << what;
    EXPECT_EQ(buffers[0].resp.status & (VAX_ACTIVE | VAX_TARGET), VAX_ACTIVE) << what << ": 179 while moving";
    for (int k = 0; k < 5000 && vx()->state; ++k) cycle();
    EXPECT_EQ(pos(), static_cast<double>(c.target)) << what;
    EXPECT_TRUE(vx()->status & VAX_TARGET) << what;
    EXPECT_EQ(buffers[0].resp.status & (VAX_ACTIVE | VAX_TARGET), VAX_TARGET) << what << ": 179 at the target";
  }
}

// Cyclic set positions: the virtual axis follows the source as a moving target and
// takes a new source at once; a cyclic position movement never ends by itself.
TEST_F(HxrVaxPars, CyclicSetPositionsFollowTheSource) {
  refused(cyc_write<uint16_t>(779, 4), HXR_ERR_RANGE, "779 = 4");
  EXPECT_TRUE(cyc_write<uint16_t>(781, 1).error()) << "a ParID without a record";
  ok(cyc_write<uint16_t>(781, 584), "781 = 584");
  ax()->pv.p584 = 0;
  ok(cyc_write<uint16_t>(779, 3), "779 = 3");
  EXPECT_EQ(vx()->move_type, 778);
  // the source at 1 unit per cycle; the profile accelerates at 0.5 per cycle^2 (500000
  // units/s^2): 0.5, 1.0, 1.5, then on the source and at its speed
  const double catch_up[] = {0.5, 1.5, 3.0};
  for (int k = 1; k <= 400; ++k) {
    ax()->pv.p584 = k;
    cycle();
    if (k <= 3) {
      ASSERT_NEAR(pos(), catch_up[k - 1], 1e-6) << "cycle " << k;
    } else {
      ASSERT_NEAR(pos(), k, 1e-6) << "cycle " << k;
      ASSERT_NEAR(v(), 1.0f, 1e-6f) << "cycle " << k;
    }
  }
  ax()->pv.p585 = 1000;
  ok(cyc_write<uint16_t>(781, 585), "781 = 585 while running");
  for (int k = 0; k < 500; ++k) cycle();
  EXPECT_EQ(pos(), 1000.0) << "on the new source";
  EXPECT_EQ(vx()->state, 1) << "never ends by itself";
  EXPECT_EQ(vx()->move_type, 778);
}

// Cyclic set speeds in units/s from an R4 source, with the speed override applied.
TEST_F(HxrVaxPars, CyclicSetSpeedsFromTheSourceWithTheOverride) {
  refused(cyc_write<uint16_t>(642, 1), HXR_ERR_RANGE, "642 = 1");
  refused(cyc_write<uint16_t>(644, 584), HXR_ERR_CYCLIC_READ, "an I4 ParID as speed source");
  ax()->pv.p587 = 500.0f;
  ok(cyc_write<uint16_t>(644, 587), "644 = 587");
  ok(cyc_write<uint16_t>(642, 3), "642 = 3");
  cycle(20);
  double p0 = pos();
  cycle(10);
  EXPECT_NEAR(pos() - p0, 5.0, 1e-4) << "0.5 per cycle";
  ax()->pv.p587 = -250.0f;
  cycle(20);
  p0 = pos();
  cycle(10);
  EXPECT_NEAR(pos() - p0, -2.5, 1e-4) << "the source's new value";
  ok(cyc_write<int16_t>(783, 5000), "783 = 50 %");
  cycle(20);
  p0 = pos();
  cycle(10);
  EXPECT_NEAR(pos() - p0, -1.25, 1e-4) << "with the override";
  float s;
  const HxrAnswer a = cyc_read(413);
  std::memcpy(&s, a.data.data(), 4);
  EXPECT_NEAR(s, -125.0f, 1e-2f);
}

// Event start: a change of the event source away from 0 starts the selected virtual
// command with the value of its source; mode 1 one shot, mode 2 once per movement,
// mode 3 each time; a refusal goes to the virtual FIFO.
TEST_F(HxrVaxPars, EventStartRunsTheVirtualCommand) {
  refused(cyc_write<uint16_t>(1021, 4), HXR_ERR_RANGE, "1021 = 4");
  refused(cyc_write<uint16_t>(1025, 116), HXR_ERR_RANGE, "1025 = 116");
  ok(cyc_write<uint16_t>(1022, 584), "1022"), ok(cyc_write<uint16_t>(1023, 585), "1023");
  ok(cyc_write<uint16_t>(1024, 587), "1024"), ok(cyc_write<uint16_t>(1025, 115), "1025 = 115");
  ok(cyc_write<uint16_t>(1021, 1), "1021 = 1");
  EXPECT_EQ(cyc_read(1026).u32() & 0xFF, 1u) << "armed";
  ax()->pv.p585 = 3000;
  cycle(3);
  EXPECT_EQ(vx()->state, 0) << "no change of the event";
  ax()->pv.p584 = 1;
  cycle();
  EXPECT_EQ(vx()->state, 1);
  EXPECT_EQ(vx()->move_type, 115);
  EXPECT_EQ(vx()->abs_target.i, 3000);
  EXPECT_EQ(ax()->pv.p1026, 0) << "mode 1: the start disarms";
  // mode 2: once while the movement runs
  ok(cyc_write<uint16_t>(1021, 2), "1021 = 2");
  ax()->pv.p584 = 0, ax()->pv.p585 = 5000;
  cycle();
  ax()->pv.p584 = 2;
  cycle();
  EXPECT_EQ(vx()->abs_target.i, 5000);
  EXPECT_EQ(ax()->pv.p1026, 1);
  ax()->pv.p584 = 0, ax()->pv.p585 = 7000;
  cycle();
  ax()->pv.p584 = 3;
  cycle();
  EXPECT_EQ(vx()->abs_target.i, 5000) << "fired once while moving";
  // mode 3 with the speed command and its source
  ok(cyc_write<uint16_t>(1025, 169), "1025 = 169");
  ok(cyc_write<uint16_t>(1021, 3), "1021 = 3");
  ax()->pv.p587 = 1500.0f;
  ax()->pv.p584 = 0;
  cycle();
  ax()->pv.p584 = 1;
  cycle();
  EXPECT_EQ(vx()->move_type, 169);
  EXPECT_EQ(ax()->pv.p404, 1500.0f);
  EXPECT_EQ(ax()->pv.p1026, 1);
  // refused during a stop: 5012 into the virtual FIFO, disarmed
  ok(cyc_write<float>(1066, 1000.0f), "1066");
  ok(cyc_write<uint16_t>(1025, 115), "1025 = 115");
  ax()->pv.p584 = 0;
  cycle();
  ax()->pv.p584 = 4;
  cycle();
  EXPECT_EQ(vx()->move_type, 176);
  EXPECT_EQ(ax()->pv.p1026, 0);
  EXPECT_EQ(vax_error().first, 5012u);
  EXPECT_EQ(cyc_read(183).u32() & 0xFFFF, 0u) << "the real axis's FIFO stays empty";
}

// 1502: a warning, an error, a stop with the stop-event bit and the error, into the
// virtual FIFO, shown by 0x8000 and 0x4000 of the status bits until read by 632.
TEST_F(HxrVaxPars, CommandedErrorResponsesGoToTheVirtualFifo) {
  refused(cyc_write<uint16_t>(1502, 3), HXR_ERR_RANGE, "1502 = 3");
  ok(cyc_write<uint16_t>(1502, 0), "1502 = 0");
  cycle();
  EXPECT_EQ(buffers[0].resp.status & (VAX_ST_WARNING | VAX_ST_ERROR), VAX_ST_WARNING);
  EXPECT_EQ(vax_error(), std::make_pair(36005u, 0u));
  cycle();
  EXPECT_EQ(buffers[0].resp.status & VAX_ST_WARNING, 0u);
  ok(cyc_write<uint16_t>(1502, 1), "1502 = 1");
  cycle();
  EXPECT_EQ(buffers[0].resp.status & VAX_ST_ERROR, VAX_ST_ERROR);
  EXPECT_EQ(vax_error(), std::make_pair(4015u, 1u));
  EXPECT_EQ(cyc_read(630).u32() & 0xFFFF, 4015u);
  ok(cyc_write<float>(402, 1000.0f), "402");
  cycle(20);
  ok(cyc_write<uint16_t>(1502, 2), "1502 = 2");
  EXPECT_EQ(vx()->move_type, 176);
  EXPECT_TRUE(vx()->status & VAX_STOP_EV);
  EXPECT_TRUE(buffers[0].resp.status & VAX_STOP_EV) << "in 179";
  EXPECT_EQ(vax_error(), std::make_pair(4015u, 2u));
  EXPECT_EQ(vax_error(), std::make_pair(0u, 0u)) << "empty";
  for (int k = 0; k < 100 && vx()->state; ++k) cycle();
  EXPECT_EQ(vx()->state, 0);
  cycle();
  EXPECT_FALSE(vx()->status & VAX_STOP_EV) << "cleared once stopped";
  EXPECT_FALSE(buffers[0].resp.status & VAX_STOP_EV) << "in 179";
  EXPECT_EQ(cyc_read(183).u32() & 0xFFFF, 0u) << "the real axis's FIFO stays empty";
}

std::vector<uint8_t> seq(std::initializer_list<std::pair<uint16_t, uint32_t>> entries) {
  std::vector<uint8_t> v;
  for (const auto& e : entries) {
    v.push_back(static_cast<uint8_t>(e.first)), v.push_back(static_cast<uint8_t>(e.first >> 8));
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(e.second >> (8 * i)));
  }
  return v;
}

class HxrVaxSeq : public HxrVaxPars {
 protected:
  uint16_t download(uint16_t index, const std::vector<uint8_t>& bytes) {
    uint8_t head[6] = {static_cast<uint8_t>(index), 0};
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    std::memcpy(head + 2, &n, 4);
    EXPECT_FALSE(cyc(544, true, head, 6).error());
    uint16_t last = 0;
    for (size_t at = 0; at < bytes.size(); at += 6) {
      const HxrAnswer a = cyc(bytes.size() - at <= 6 ? 1071 : 1070, true, bytes.data() + at, std::min<size_t>(6, bytes.size() - at));
      last = a.error() ? a.number() : 0;
    }
    return last;
  }
};

// 636 runs a sequence on the virtual axis's runner: one entry per cycle, its completion
// bit 0x80; a refused entry stops it with 7402 and the refusal in the virtual FIFO.
TEST_F(HxrVaxSeq, ParameterSequenceRunsOnTheVirtualRunner) {
  float v1000 = 1000.0f;
  uint32_t bits;
  std::memcpy(&bits, &v1000, 4);
  download(4, seq({{783, 5000}, {404, bits}, {402, bits}}));
  refused(cyc_write<uint16_t>(636, 11), HXR_ERR_UI4_TOO_HIGH, "636 = 11");
  refused(cyc_write<uint16_t>(636, 5), 7404, "636 on an empty slot");
  ok(cyc_write<uint16_t>(636, 4), "636 = 4");
  EXPECT_EQ(ax()->pv.p783, 5000) << "the first entry in the start's cycle";
  EXPECT_EQ(vx()->runner.index, 4u);
  refused(cyc_write<uint16_t>(636, 4), 7403, "636 while running");
  EXPECT_EQ(download(4, seq({{783, 10000}})), 0u) << "the runner had ended with the third entry";
  EXPECT_EQ(vx()->state, 1);
  EXPECT_EQ(vx()->move_type, 169);
  EXPECT_EQ(buffers[0].resp.status & VAX_ST_SEQU, VAX_ST_SEQU);
  EXPECT_EQ(buffers[0].resp.status & HXR_ST_SEQU, 0u) << "the real axis's runner did not run";
  // a refused second entry
  download(6, seq({{783, 7000}, {784, 0}, {783, 9000}}));
  ok(cyc_write<uint16_t>(636, 6), "636 = 6");
  cycle(4);
  EXPECT_EQ(ax()->pv.p783, 7000) << "the third entry is not written";
  EXPECT_EQ(buffers[0].resp.status & VAX_ST_SEQU, 0u);
  EXPECT_EQ(vax_error(), std::make_pair(7402u, 1u + 65536u * 6u));
  EXPECT_EQ(vax_error().first, static_cast<uint32_t>(HXR_ERR_RANGE));
  // downloading the slot the virtual runner runs
  download(7, seq({{584, 1}, {584, 2}, {584, 3}, {584, 4}, {584, 5}}));
  ok(cyc_write<uint16_t>(636, 7), "636 = 7");
  EXPECT_EQ(download(7, seq({{584, 9}})), 7403u);
}

}  // namespace

namespace {

// The virtual automat's own errors go to the virtual FIFO, and its end by an error stops
// the virtual axis with the stop-event bit: a master that passes a whole cam period in
// each of five cycles in a row (5102).
TEST_F(HxrVaxPars, VirtualAutomatErrorsGoToTheVirtualFifo) {
  {
    // cam index 1: master period 1000, slave period 500, one polynomial a1 = 0.5
    std::vector<uint8_t> b(48, 0);
    const int32_t mp = 1000, sp = 500;
    const uint32_t n = 1;
    const float a1 = 0.5f, xe = 1000.0f;
    std::memcpy(b.data(), &mp, 4), std::memcpy(b.data() + 4, &sp, 4), std::memcpy(b.data() + 8, &n, 4);
    std::memcpy(b.data() + 16, &a1, 4), std::memcpy(b.data() + 40, &xe, 4);
    uint8_t head[6] = {1, 0, 48, 0, 0, 0};
    ok(cyc(432, true, head, 6), "432");
    for (size_t at = 0; at < b.size(); at += 6) ok(cyc(at + 6 >= b.size() ? 1071 : 1070, true, b.data() + at, 6), "seg");
  }
  ax()->pv.p584 = 0;
  ok(cyc_write<uint16_t>(552, 584), "552");
  ok(cyc_write<uint8_t>(562, 91), "562"), ok(cyc_write<uint8_t>(564, 1), "564");
  ok(cyc_write<uint8_t>(556, 1), "556"), ok(cyc_write<uint16_t>(558, 1), "558 = cam 1");
  ok(cyc_write<uint8_t>(562, 12), "562"), ok(cyc_write<uint8_t>(563, 12), "563"), ok(cyc_write<uint8_t>(564, 1), "564");
  ok(cyc_write<uint16_t>(551, 260), "551 = 260");
  ok(cyc_write<uint8_t>(565, 1), "565 signal 1");
  EXPECT_EQ(ax()->aut_v.act, 1);
  ax()->pv.p584 = 100;
  cycle(5);
  EXPECT_EQ(ax()->aut_v.status, 3u) << "running";
  for (int k = 0; k < 10 && ax()->aut_v.status; ++k) {
    ax()->pv.p584 += 2000;  // two cam periods per cycle
    cycle();
  }
  EXPECT_EQ(ax()->aut_v.status, 0u) << "ended by the error";
  EXPECT_EQ(vx()->move_type, 176) << "the virtual axis stops";
  EXPECT_TRUE(vx()->status & VAX_STOP_EV);
  EXPECT_EQ(buffers[0].resp.status & VAX_ST_ERROR, VAX_ST_ERROR);
  EXPECT_EQ(vax_error().first, 5102u);
  EXPECT_EQ(cyc_read(183).u32() & 0xFFFF, 0u) << "the real axis's FIFO stays empty";
}

}  // namespace

namespace {

// The network supervision's live sign (189) while armed raises the network error and
// aborts the virtual axis's movement: a speed movement at 1 unit per cycle brakes to
// rest and ends, where it went on before the abort reached the virtual axis.
TEST_F(HxrVaxPars, NetworkLiveSignAbortsTheVirtualMovement) {
  for (uint16_t id : {406, 407, 408, 409}) ok(cyc_write<float>(id, 10000.0f), "acceleration");
  ok(cyc_write<float>(402, 1000.0f), "402 = 1000");
  cycle(120);
  ASSERT_NEAR(v(), 1.0f, 1e-6f);
  ASSERT_NE(vx()->state, 0) << "moving";
  ax()->status_gen |= HXR_GEN_LIVE_SIGN_ARMED;
  ok(cyc_write<uint32_t>(189, 5), "189 = 5");
  EXPECT_EQ(ax()->ctrl_error & HXR_CTRL_ERR_NETWORK, HXR_CTRL_ERR_NETWORK);
  double last = v();
  for (int k = 0; k < 400 && vx()->state != 0; ++k) {
    cycle();
    ASSERT_LE(v(), last + 1e-6f) << "cycle " << k << ": braking, never faster";
    last = v();
  }
  EXPECT_EQ(vx()->state, 0) << "the movement ended";
  EXPECT_NEAR(v(), 0.0f, 1e-6f);
  const double p = pos();
  cycle(10);
  EXPECT_NEAR(pos(), p, 1e-9) << "at rest";
}

}  // namespace
