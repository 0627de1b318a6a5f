// The comparator, counter, delay, FIFO and interpolation blocks created, wired and run by
// ParID on a started instance (1 ms cycle), cycle by cycle, with their refusals.
#include "hxr_blocks_fixture.hpp"

namespace {

class HxrBlocksTiming : public HxrBlocksFixture {};

TEST_F(HxrBlocksTiming, CmpWindowHysteresisAndDelayedStart) {
  create(6656);
  refused(bind(6656, 0), 1017, 0, "the input cannot be unbound");
  ASSERT_FALSE(bind(6656, kR4).error());
  // The limit is 10 + 2 = 12 and the hysteresis puts the way back at 12 - 1 = 11. 12.0 is not
  // above the limit and gives 0, 12.5 gives 1, 11.5 lies between the two and keeps the 1, 11.0
  // gives 0 and 12.01 gives 1 again.
  set<float>(6664, 10.0f);
  set<float>(6672, 2.0f);
  set<float>(6680, 1.0f);
  set<uint16_t>(6688, 4);
  refused(cyc_write<float>(6672, -1.0f), 52, 0, "a negative window");
  refused(cyc_write<uint16_t>(6688, 16), 41, 15, "mode above 15");
  const struct { float x; uint32_t r; } steps[] = {{12.0f, 0}, {12.5f, 1}, {11.5f, 1}, {11.0f, 0}, {12.01f, 1}};
  for (const auto& s : steps) {
    put_f(kR4, s.x);
    cycle();
    EXPECT_EQ(slot(6696), s.r) << s.x;
  }
  set<float>(6680, 0.0f);  // no hysteresis
  set<uint16_t>(6688, 0);
  EXPECT_EQ(slot(6696), 0u);
  put_f(kR4, 20.0f);
  set<uint16_t>(6688, 12);  // above the window when mode 12 is written
  // Mode 12 holds its output at 0 until the input has come back within the window once: 30 is
  // above 12 but the input was so from the start, 11 arms the comparison, and the next 20 gives 1.
  const struct { float x; uint32_t r; } delayed[] = {{30.0f, 0}, {11.0f, 0}, {11.0f, 0}, {20.0f, 1}};
  for (const auto& s : delayed) {
    put_f(kR4, s.x);
    cycle();
    EXPECT_EQ(slot(6696), s.r) << "mode 12 at " << s.x;
  }
}

TEST_F(HxrBlocksTiming, CountRisingEdgesWrapsAndCountsDownFromZero) {
  create(13824);
  EXPECT_EQ(i4(13904), 310) << "enabled by default";
  EXPECT_EQ(static_cast<uint32_t>(i4(13864)), 4294967295u);
  refused(cyc_write<uint16_t>(13824, 7), 1002, 7, "comparison 7");
  refused(cyc_write<uint16_t>(13824, 0x41), 1002, 0x41, "bit 6");
  refused(bind(13832, kR4), 1017, kR4, "an R4 event source");
  ASSERT_FALSE(bind(13832, kI4).error());
  ASSERT_FALSE(bind(13840, 310).error());
  // With 9 as the maximum the counter has ten states. The input alternates, so each odd k is a
  // rising edge: 24 cycles give 12 counts, the tenth going from 9 to 0 and the last ending at 2.
  set<uint32_t>(13864, 9);
  set<uint16_t>(13824, 0x12);
  std::vector<uint32_t> counts;
  for (int k = 0; k < 24; ++k) {
    slot(kI4) = static_cast<uint32_t>(k & 1);
    cycle();
    EXPECT_EQ(slot(13896), static_cast<uint32_t>(k & 1)) << "event status in the counting cycle";
    if (k & 1) counts.push_back(slot(13880));
  }
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}));
  // The input is 1 since the last loop cycle and stays so; both counts that follow therefore come
  // from its level, not from an edge.
  slot(kI4) = 1;
  set<uint32_t>(13880, 0);
  set<uint16_t>(13824, 0x102);  // runs in this cycle already
  EXPECT_EQ(slot(13880), 9u) << "down from 0 to the maximum";
  cycle();
  EXPECT_EQ(slot(13880), 8u);
}

TEST_F(HxrBlocksTiming, DelayRoundsToWholeCycles) {
  create(7168);
  ASSERT_FALSE(bind(7168, kI4).error());
  set<float>(7176, 0.0025f);
  EXPECT_FLOAT_EQ(r4(7176), 0.003f) << "2.5 cycle times give 3";
  refused(cyc_write<float>(7176, -0.001f), 52, 0, "negative");
  refused(cyc_write<float>(7176, 0.151f), 40, bits(150.0f * 0.001f), "above 150 cycles");
  for (int k = 1; k <= 10; ++k) {
    slot(kI4) = static_cast<uint32_t>(100 * k);
    cycle();
    // The first three outputs depend on inputs from before the loop and are not checked. From then
    // on the output is the input of three cycles ago: at k = 4 the input is 400 and the output
    // 100.
    if (k > 3) {
      EXPECT_EQ(si(7184), 100 * (k - 3)) << k;
    }
  }
  set<float>(7176, 0.0f);
  slot(kI4) = 777;
  cycle();
  EXPECT_EQ(si(7184), 777) << "0 passes the input through";
  EXPECT_FLOAT_EQ(sf(7200), 777.0f);
}

// Input events on VAR 4104 (rising edges), output events on VAR 4112, input VAR 4096.
class HxrBlocksFifo : public HxrBlocksFixture {
 protected:
  void SetUp() override {
    HxrBlocksFixture::SetUp();
    create(11776);
    ASSERT_FALSE(bind(11800, kI4).error());
    ASSERT_FALSE(bind(11808, kI4b).error());
    ASSERT_FALSE(bind(11816, kI4c).error());
  }
  // Takes two cycles: the first sees the event at 1, the second sees it back at 0, so that the
  // next call makes a rising edge again. Without the second cycle only the first of several pushes
  // would count.
  void push(int32_t v, bool also_out = false) {
    slot(kI4) = static_cast<uint32_t>(v);
    slot(kI4b) = 1;
    if (also_out) slot(kI4c) = 1;
    cycle();
    slot(kI4b) = 0;
    slot(kI4c) = 0;
    cycle();
  }
  void pop() {
    slot(kI4c) = 1;
    cycle();
    slot(kI4c) = 0;
    cycle();
  }
};

TEST_F(HxrBlocksFifo, ModeThreeNeedsAMaximumLength) {
  refused(cyc_write<uint16_t>(11776, 3), 67, 11784, "no buffer to drop the oldest from");
  EXPECT_EQ(i4(11776), 0);
  set<uint16_t>(11776, 2);  // without a buffer mode 2 drops every sample
  push(5);
  push(6);
  EXPECT_EQ(slot(11824), 0u);
  set<uint16_t>(11776, 0);
  refused(cyc_write<uint16_t>(of(11776, 9), 3), 1, 0, "instance 9 was not created");
  create(of(11776, 9));
  refused(cyc_write<uint16_t>(of(11776, 9), 3), 67, of(11784, 9), "the instance's own ParID");
}

TEST_F(HxrBlocksFifo, FullRingInModesTwoAndThree) {
  set<uint16_t>(11784, 2);
  set<uint16_t>(11792, 1);
  refused(cyc_write<uint16_t>(11792, 2), 41, 1, "distance below the length");
  set<uint16_t>(11776, 2);
  refused(cyc_write<uint16_t>(11784, 1), 1021, 0, "the length while running");
  // Two entries fit: 10 and 20 stay, 30 finds no room. 11832 shows the head and 11848 the entry
  // one behind it, as distance 1 says.
  push(10), push(20), push(30);
  EXPECT_EQ(slot(11824), 2u);
  EXPECT_EQ(si(11832), 10);
  EXPECT_EQ(si(11848), 20);
  pop();
  EXPECT_EQ(si(11832), 20) << "the third was lost";
  set<uint16_t>(11776, 0);
  set<uint16_t>(11776, 3);  // from mode 0: empty
  EXPECT_EQ(slot(11824), 0u);
  push(10), push(20), push(30);
  EXPECT_EQ(slot(11824), 2u);
  EXPECT_EQ(si(11832), 20) << "mode 3 keeps the two newest";
  EXPECT_EQ(si(11848), 30);
  set<int32_t>(11832, 25);  // the head entry changes too
  pop();
  EXPECT_EQ(si(11832), 30);
  pop();
  EXPECT_EQ(slot(11824), 0u);
  push(7, true);  // one cycle: first appended, then removed
  EXPECT_EQ(slot(11824), 0u);
  EXPECT_EQ(si(11832), 7);
  set<uint16_t>(11776, 0);
  // The capacity stays at 2 from the first length written, so mode 0 allows a shorter length but
  // not a longer one. 257 is answered with the range limit 256, not with the capacity.
  refused(cyc_write<uint16_t>(11784, 3), 41, 2, "not above the allocated capacity");
  set<uint16_t>(11784, 1);
  refused(cyc_write<uint16_t>(11784, 257), 41, 256, "at most 256");
}

TEST_F(HxrBlocksTiming, IplFollowsAStepInFourCycles) {
  create(8704);
  EXPECT_EQ(i4(8720), 1000) << "the drive's cycle time by default";
  ASSERT_FALSE(bind(8712, kI4).error());
  refused(cyc_write<uint32_t>(8720, 999), 53, 1000, "below the drive cycle");
  set<uint32_t>(8720, 4000);
  refused(cyc_write<uint16_t>(8704, 3), 1002, 3, "mode 3");
  slot(kI4) = 1000;
  set<uint16_t>(8704, 1);
  refused(cyc_write<uint16_t>(8704, 2), 1021, 0, "another mode while running");
  refused(cyc_write<uint32_t>(8720, 2000), 1021, 0, "the cycle time while running");
  EXPECT_EQ(si(8736), 1000);
  // 4000 over a cycle of 1000 makes four steps: the jump of 400 is spread as 100 per cycle and the
  // output then stays at 1400. The start before it took the input 1000 at once, without a ramp.
  slot(kI4) = 1400;
  std::vector<int32_t> got;
  for (int k = 0; k < 8; ++k) {
    cycle();
    got.push_back(si(8736));
  }
  EXPECT_EQ(got, (std::vector<int32_t>{1100, 1200, 1300, 1400, 1400, 1400, 1400, 1400}));
  EXPECT_FLOAT_EQ(sf(8752), 1400.0f);
  set<uint16_t>(8704, 0);
  set<uint32_t>(8720, 2000);
}

}  // namespace
