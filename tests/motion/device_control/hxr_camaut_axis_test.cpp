// The real axis's cam automat on a started instance: configured by its ParIDs, started by
// the command 260 with a master ParID, the slave's set position per cycle against the
// cam; restart, stop and the refusals of the command and parameters.
#include <cmath>
#include <string>
#include "hxr_rig.hpp"
#include "hxr_sgen.h"

namespace {

class HxrCamAutAxis : public HxrRig {
 protected:
  // the master: a plain I4 parameter that the test moves (ParID 126 with SW ends ignored)
  static constexpr uint16_t kMaster = 126;
  void SetUp() override {
    ASSERT_EQ(start(1), 0u);
    ok(cyc_write<uint8_t>(128, 1), "128");
    ax()->ctrl_state = SGEN_CTRL_ON;
    ax()->pv.p126 = 0;
  }
  void ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0);
  }
  void refused(const HxrAnswer& a, uint16_t number, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
  }
  double out() { return ax()->spf.out_pos.i + static_cast<double>(ax()->spf.out_pos.f); }
  // state 0 waits for signal 1 and goes to state 1: the 1:1 line with the factors k1, k2,
  // repeated at each cam end
  void configure(int32_t k1, int32_t k2) {
    ok(cyc_write<uint16_t>(503, kMaster), "503");
    ok(cyc_write<uint8_t>(495, 0), "495");
    ok(cyc_write<uint8_t>(507, 0), "507 = 0");
    ok(cyc_write<uint8_t>(508, 0), "508");
    ok(cyc_write<uint8_t>(513, 91), "513 signal 1");
    ok(cyc_write<uint8_t>(515, 1), "515");
    ok(cyc_write<uint8_t>(507, 1), "507 = 1");
    ok(cyc_write<uint16_t>(509, 0xFFFF), "509 line");
    ok(cyc_write<int32_t>(519, k1), "519");
    ok(cyc_write<int32_t>(520, k2), "520");
    ok(cyc_write<uint8_t>(508, 0), "508");
    ok(cyc_write<uint8_t>(513, 12), "513 cam end");
    ok(cyc_write<uint8_t>(515, 1), "515");
  }
};

TEST_F(HxrCamAutAxis, StartedAutomatGearsTheSlaveToTheMaster) {
  configure(1000, 500);
  ok(cyc_write<uint16_t>(502, 260), "start");
  EXPECT_EQ(ax()->sgen.state, 1);
  EXPECT_EQ(ax()->sgen.move_type, 502);
  EXPECT_EQ(ax()->aut.status, 3u);
  EXPECT_EQ(ax()->aut.act, 0);
  // the base state: the slave stands while the master runs
  for (int k = 0; k < 20; ++k) {
    ax()->pv.p126 += 7;
    cycle();
    EXPECT_NEAR(out(), 0.0, 1e-6) << k;
  }
  ok(cyc_write<uint8_t>(516, 1), "signal 1");  // the change happens in this cycle
  EXPECT_EQ(ax()->aut.act, 1);
  const double m0 = ax()->pv.p126;
  // state 1: slave = 500 / 1000 of the master travelled since the change, across cam ends
  for (int k = 1; k <= 600; ++k) {
    ax()->pv.p126 += 9;
    cycle();
    const double want = 0.5 * (ax()->pv.p126 - m0);
    ASSERT_NEAR(out(), want, 1e-3) << "cycle " << k;
    EXPECT_NEAR(ax()->spf.out_v, 4.5, 1e-3) << "cycle " << k;
  }
  EXPECT_EQ(ax()->aut.act, 1);
  EXPECT_GT(ax()->aut.count, 4);
  // the stop ends the coupling; the automat is idle then
  ok(cyc_write<uint16_t>(502, 261), "stop");
  EXPECT_EQ(ax()->aut.status, 0u);
  EXPECT_EQ(ax()->aut.act, 255);
}

TEST_F(HxrCamAutAxis, RestartGoesOnFromTheAxisPosition) {
  refused(cyc_write<uint16_t>(502, 273), 5115, "restart while not started");
  configure(1000, 1000);
  ok(cyc_write<uint16_t>(502, 260), "start");
  ok(cyc_write<uint8_t>(516, 1), "signal 1");
  for (int k = 0; k < 10; ++k) ax()->pv.p126 += 10, cycle();
  const double at = out();
  EXPECT_NEAR(at, 100.0, 1e-3);
  // another movement takes the axis: the automat keeps its data, bit 1 cleared
  stop_sgen_movement(inst.get(), ax());
  EXPECT_EQ(ax()->aut.status, 1u);
  ok(cyc_write<uint16_t>(502, 273), "restart");
  EXPECT_EQ(ax()->aut.status, 3u);
  for (int k = 1; k <= 10; ++k) {
    ax()->pv.p126 += 10;
    cycle();
    EXPECT_NEAR(out(), at + 10.0 * k, 1e-3) << k;
  }
}

TEST_F(HxrCamAutAxis, CommandAndParameterRefusals) {
  struct Case {
    uint16_t id;
    uint32_t value;
    uint16_t error;
  } const cases[] = {
      {502, 262, 1002},  // no such command
      {507, 15, 1002},   // the end state is reached only through 515 = 255
      {509, 5, 5319},    // state 0 takes no cam (507 is 0 here)
      {515, 15, 1002},
      {513, 14, 1002},   // no event type
      {510, 39, 1002},   // state 0 takes no compensation
      {519, 0, 54},      // below the minimum
  };
  for (const Case& c : cases) {
    const HxrAnswer a = cyc_write<uint32_t>(c.id, c.value);
    ASSERT_TRUE(a.error()) << c.id;
    EXPECT_NE(a.number(), 0) << c.id;
    EXPECT_EQ(a.number(), c.error) << c.id;
  }
  ok(cyc_write<uint16_t>(509, 0), "509 = 0 for state 0 changes nothing");
  ok(cyc_write<uint8_t>(507, 2), "507");
  refused(cyc_write<uint16_t>(509, 5), 5303, "no cam at index 5");
  ok(cyc_write<int32_t>(549, -1), "549");
  refused(cyc_write<uint16_t>(502, 260), 5301, "start with a compensation");
  EXPECT_EQ(ax()->sgen.state, 0);
}

}  // namespace
