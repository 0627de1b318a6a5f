// The deviation and rate-of-change monitors: the deviation against a setpoint variable,
// the rate per second and its filter, cycles within one millisecond, the clock's wrap,
// the exclusive rule that stays on, and readings that are not finite numbers.
#include <cmath>
#include <limits>
#include "monitor/RateOfChangeMonitor.hpp"
#include "monitor_fixture.hpp"

namespace {

using namespace monitortest;

class DeviationTest : public MonitorFixture {
 protected:
  double value = 0.0;
  float setpoint = 0.0f;
  void SetUp() override {
    MonitorFixture::SetUp();
    zr_pv_declare_basic("gFlow", &value, ZR_IEC_LREAL);
    zr_pv_declare_basic("gFlowSet", &setpoint, ZR_IEC_REAL);
    build(alarm(0, "FlowDeviation", "Deviation",
                {"MonitoredPV : STRING = gFlow", "SetpointPV : STRING = gFlowSet",
                 "HighLimitEnable/LimitType : UDINT = 1", "HighLimitEnable/Limit : LREAL = 2",
                 "LowLimitEnable/LimitType : UDINT = 1", "LowLimitEnable/Limit : LREAL = -5"}));
  }
  Lines at(double v, float sp) {
    value = v;
    setpoint = sp;
    return cycle();
  }
};

TEST_F(DeviationTest, OnlyTheDifferenceToTheSetpointCounts) {
  EXPECT_EQ(at(202, 200), Lines{});  // at the limit: not beyond it
  EXPECT_EQ(at(302, 300), Lines{});
  EXPECT_EQ(at(103, 100), (Lines{"+High 3 #1"}));
  EXPECT_EQ(log.lastValues, "LimitText= Limit=2[gFlow] MonitoredValue=3[gFlow]");
  EXPECT_EQ(at(100, 100), (Lines{"-High #1"}));
  EXPECT_EQ(at(94, 100), (Lines{"+Low -6 #2"}));
}

class RateTest : public MonitorFixture {
 protected:
  double value = 0.0;
  void SetUp() override {
    MonitorFixture::SetUp();
    zr_pv_declare_basic("gTemp", &value, ZR_IEC_LREAL);
  }
  // A rate alarm with a high limit 5 and a high-high limit 25 and these extra keys.
  void rate_(const std::vector<std::string>& keys) {
    std::vector<std::string> all{"MonitoredPV : STRING = gTemp", "HighLimitEnable/LimitType : UDINT = 1",
                                 "HighLimitEnable/Limit : LREAL = 5",
                                 "HighLimitEnable/HighHighLimitEnable/LimitType : UDINT = 1",
                                 "HighLimitEnable/HighHighLimitEnable/Limit : LREAL = 25"};
    all.insert(all.end(), keys.begin(), keys.end());
    build(alarm(0, "Heating", "RateOfChange", all));
  }
  kest::KsAlarm::RateOfChangeMonitor& monitor() {
    return *static_cast<kest::KsAlarm::RateOfChangeMonitor*>(monitoring->at(0));
  }
};

TEST_F(RateTest, TheFirstRateComesInTheSecondCycleUnfiltered) {
  rate_({"Settings/TimeConstant : LREAL = 2", "Settings/Hysteresis : LREAL = 50"});
  EXPECT_EQ(monitor().timeConstant(), 2.0);
  EXPECT_EQ(run(value, {0.0, 10.0}, 1000), (C{{}, {"+High 10 #1"}}));  // no hysteresis read
  EXPECT_EQ(log.lastValues, "LimitText= Limit=5[gTemp] MonitoredValue=10[gTemp]");
}

TEST_F(RateTest, TheFilterFollowsTheRawRateByItsTimeConstant) {
  const struct {
    const char* timeConstant;
    std::vector<double> values;
    double rate;
  } cases[] = {
      {"0", {0, 10, 20}, 10.0},   // without filter the rate is the raw one
      {"-1", {0, 0, 30}, 30.0},   // a negative time constant switches the filter off
      {"2", {0, 0, 30}, 10.0},    // 0 + 1/3 * (30 - 0)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeConstant);
    TearDown();
    SetUp();
    rate_({std::string("Settings/TimeConstant : LREAL = ") + c.timeConstant});
    for (double v : c.values) {
      value = v;
      cycle(1000);
    }
    EXPECT_DOUBLE_EQ(monitor().filteredRate(), c.rate);
  }
}

TEST_F(RateTest, CyclesWithinOneMillisecondKeepTheRateAndRestartTheMeasurement) {
  rate_({});
  value = 0;
  cycle(1000);
  value = 4;
  EXPECT_EQ(cycle(1000), Lines{});  // 4 per second
  value = 100;                      // the same millisecond: not counted in any rate
  EXPECT_EQ(cycle(0), Lines{});
  EXPECT_DOUBLE_EQ(monitor().filteredRate(), 4.0);
  value = 106;
  EXPECT_EQ(cycle(1000), (Lines{"+High 6 #1"}));
}

TEST_F(RateTest, TheRateSpansTheClocksWrap) {
  zr_clock_set_us((uint64_t{1} << 32) * 1000u - 500000u);  // clock_ms 500 ms before the wrap
  rate_({});
  value = 0;
  cycle(0);
  value = 8;
  EXPECT_EQ(cycle(1000), (Lines{"+High 8 #1"}));  // dt 1 s across the wrap
  EXPECT_DOUBLE_EQ(monitor().filteredRate(), 8.0);
}

TEST_F(RateTest, AnExclusiveFalseIsIgnored) {
  rate_({"Exclusive : BOOL = FALSE"});
  EXPECT_EQ(run(value, {0.0, 10.0, 40.0}, 1000), (C{{}, {"+High 10 #1"}, {"+HighHigh 30 #2", "-High #1"}}));
}

// A reading that is not a finite number would enter the filtered rate and stay there:
// such a cycle evaluates nothing and the rate goes on from the last good reading.
TEST_F(RateTest, AReadingThatIsNotAFiniteNumberLeavesTheRateAsItWas) {
  rate_({"Settings/TimeConstant : LREAL = 1"});
  value = std::nan("");  // not taken as the first reading
  cycle(1000);
  value = 0;
  cycle(1000);
  value = 2;
  cycle(1000);
  EXPECT_DOUBLE_EQ(monitor().filteredRate(), 2.0);
  value = std::numeric_limits<double>::max();  // finite, but its raw rate is not
  EXPECT_EQ(cycle(1), Lines{});
  value = std::nan("");  // nor as the reading a cycle of no clock time restarts from
  EXPECT_EQ(cycle(0), Lines{});
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    value = bad;
    EXPECT_EQ(cycle(1000), Lines{});
  }
  EXPECT_DOUBLE_EQ(monitor().filteredRate(), 2.0);
  value = 62;  // 60 in the 4 s since the last good reading: 15 per second, filtered to 12.4
  EXPECT_EQ(cycle(999), (Lines{"+High 12.4 #1"}));
}

}  // namespace
