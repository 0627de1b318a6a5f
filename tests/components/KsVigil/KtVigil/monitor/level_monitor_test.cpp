// The level monitor: hysteresis, the exclusive rule (and without it), the delay on the
// simulated clock, limit variables, limits that build no evaluator, inhibiting an active
// alarm, and sets that yield no session (no alarm service yet, a look-up refused while
// the definitions reload), which are tried again in the next cycle.
#include "../service/service_fixture.hpp"
#include "monitor/LevelMonitor.hpp"
#include "monitor/MonitorStatus.hpp"
#include "monitor_fixture.hpp"

namespace {

using namespace monitortest;
using kest::KsAlarm::delayMilliseconds;
namespace MonitorStatus = kest::KsAlarm::MonitorStatus;

std::string high(const std::string& limit, const std::string& extra = "") {
  return "HighLimitEnable/LimitType : UDINT = 1\n" + std::string() + "HighLimitEnable/Limit : LREAL = " + limit + extra;
}

class LevelMonitorTest : public MonitorFixture {
 protected:
  float level = 0.0f;
  void SetUp() override {
    MonitorFixture::SetUp();
    zr_pv_declare_basic("gLevel", &level, ZR_IEC_REAL);
  }
  // A level alarm "Tank" over gLevel with these monitoring keys.
  void level_(const std::vector<std::string>& keys, bool assign = true) {
    std::vector<std::string> all{"MonitoredPV : STRING = gLevel"};
    all.insert(all.end(), keys.begin(), keys.end());
    build(alarm(0, "Tank", "Level", all), assign);
  }
};

TEST_F(LevelMonitorTest, HighLimitWithHysteresisSetsBeyondTheBandAndResetsBelowIt) {
  level_({"HighLimitEnable/LimitType : UDINT = 1", "HighLimitEnable/Limit : LREAL = 100",
          "HighLimitEnable/LimitText : STRING = max", "Settings/Hysteresis : LREAL = 2"});
  ASSERT_EQ(monitoring->size(), 1u);
  EXPECT_EQ(run(level, {101.0, 102.0, 102.5, 99.0, 97.9}), (C{{}, {}, {"+High 102.5 #1"}, {}, {"-High #1"}}));
  EXPECT_EQ(log.lastValues, "LimitText=max Limit=100[gLevel] MonitoredValue=102.5[gLevel]");
}

TEST_F(LevelMonitorTest, LowAndLowLowWithAndWithoutTheExclusiveRule) {
  const std::vector<std::string> limits{
      "LowLimitEnable/LimitType : UDINT = 1", "LowLimitEnable/Limit : LREAL = 10",
      "LowLimitEnable/LowLowLimitEnable/LimitType : UDINT = 1", "LowLimitEnable/LowLowLimitEnable/Limit : LREAL = 5"};
  struct Case {
    const char* exclusive;
    C expected;
  } cases[] = {
      {"TRUE",
       {{}, {"+Low 3 #1", "+LowLow 3 #2", "-Low #1"}, {"-LowLow #2", "+Low 7 #3"}, {"-Low #3"}}},
      {"FALSE", {{}, {"+Low 3 #1", "+LowLow 3 #2"}, {"-LowLow #2"}, {"-Low #1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exclusive);
    TearDown();
    SetUp();
    std::vector<std::string> keys = limits;
    keys.push_back(std::string("Exclusive : BOOL = ") + c.exclusive);
    level_(keys);
    EXPECT_EQ(run(level, {20, 3, 7, 12}), c.expected);
  }
}

TEST_F(LevelMonitorTest, DelayCountsClockTimeFromTheFirstCheckBeyondAndRestartsInsideTheBand) {
  level_({"LowLimitEnable/LimitType : UDINT = 1", "LowLimitEnable/Limit : LREAL = 10", "Settings/Delay : LREAL = 1.5"});
  level = 9.0f;
  EXPECT_EQ(cycle(500), Lines{});  // timing starts
  EXPECT_EQ(cycle(500), Lines{});
  EXPECT_EQ(cycle(999), Lines{});  // 1499 ms
  level = 10.0f;                     // at the limit: not beyond, the delay restarts
  EXPECT_EQ(cycle(1), Lines{});
  level = 9.0f;
  EXPECT_EQ(cycle(10), Lines{});
  EXPECT_EQ(cycle(1499), Lines{});
  EXPECT_EQ(cycle(1), (Lines{"+Low 9 #1"}));
  level = 10.5f;  // back above: reset in that cycle, no delay
  EXPECT_EQ(cycle(1), (Lines{"-Low #1"}));
}

TEST(LevelDelay, SecondsBecomeTheNearestMillisecondWithinTheSignedRange) {
  const struct {
    double seconds;
    int32_t ms;
  } cases[] = {{0.0004, 0},  {0.0015, 2},         {1.5, 1500}, {-1.0, 0}, {0.0, 0}, {std::nan(""), 0},
               {2147483.0, 2147483000}, {1e7, INT32_MAX}, {HUGE_VAL, INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(delayMilliseconds(c.seconds), c.ms) << c.seconds;
}

// A delay beyond the signed 32-bit milliseconds is the longest one, not a wrapped one.
TEST_F(LevelMonitorTest, ADelayOfMonthsIsTheLongestDelayNotAnImmediateAlarm) {
  level_({high("100"), "Settings/Delay : LREAL = 3000000"});
  level = 150.0f;
  EXPECT_EQ(cycle(), Lines{});
  for (int day = 0; day < 20; ++day) EXPECT_EQ(cycle(86400000u), Lines{}) << day;
}

TEST_F(LevelMonitorTest, LimitVariablesAreFollowedOrRefusedAtLoad) {
  float limit = 50.0f;
  char text[21] = "x";
  zr_pv_declare_basic("gLimit", &limit, ZR_IEC_REAL);
  zr_pv_declare("gText", text, zr_pv_string(20));
  zr_diag_clear();
  level_({"HighLimitEnable/LimitType : UDINT = 2", "HighLimitEnable/LimitPV : STRING = gLimit",
          "LowLimitEnable/LimitType : UDINT = 2", "LowLimitEnable/LimitPV : STRING = gText",
          "LowLimitEnable/LowLowLimitEnable/LimitType : UDINT = 2",
          "LowLimitEnable/LowLowLimitEnable/LimitPV : STRING = gMissing",
          "HighLimitEnable/HighHighLimitEnable/LimitType : UDINT = 2"});
  EXPECT_EQ(vigilsvc::loggedTexts(MonitorStatus::PV_TYPE_INVALID), (std::vector<std::string>{"STRING"}));
  EXPECT_EQ(vigilsvc::loggedTexts(MonitorStatus::LIMIT_PV_NOT_FOUND), (std::vector<std::string>{"gMissing"}));
  EXPECT_EQ(vigilsvc::loggedTexts(MonitorStatus::LIMIT_PV_NAME_EMPTY).size(), 1u);
  ASSERT_EQ(monitoring->size(), 1u);
  auto* m = static_cast<kest::KsAlarm::LevelMonitor*>(monitoring->at(0));
  ASSERT_NE(m->low(), nullptr);
  EXPECT_STREQ(m->low()->getSnippet(), "-CONFIG ERROR (see Logger)");
  EXPECT_NE(m->lowLow(), nullptr);  // built behind a faulty low limit, never alarms
  EXPECT_NE(m->highHigh(), nullptr);

  // The high limit follows its variable; the alarm carries the limit of its moment.
  EXPECT_EQ(run(level, {-1000, 40, 60}), (C{{}, {}, {"+High 60 #1"}}));
  EXPECT_EQ(log.lastValues, "LimitText= Limit=50[gLevel] MonitoredValue=60[gLevel]");
  limit = 70.0f;
  EXPECT_EQ(cycle(), (Lines{"-High #1"}));
  limit = 55.0f;
  EXPECT_EQ(cycle(), (Lines{"+High 60 #2"}));
  EXPECT_EQ(log.lastValues, "LimitText= Limit=55[gLevel] MonitoredValue=60[gLevel]");
}

TEST_F(LevelMonitorTest, ALowLimitWithoutTypeBuildsNeitherItNorItsLowLowLimit) {
  level_({"LowLimitEnable/LimitType : UDINT = 0", "LowLimitEnable/LowLowLimitEnable/LimitType : UDINT = 1",
          "LowLimitEnable/LowLowLimitEnable/Limit : LREAL = 5", "HighLimitEnable/LimitType : UDINT = 7"});
  auto* m = static_cast<kest::KsAlarm::LevelMonitor*>(monitoring->at(0));
  EXPECT_EQ(m->low(), nullptr);
  EXPECT_EQ(m->lowLow(), nullptr);
  EXPECT_EQ(m->high(), nullptr);
  EXPECT_EQ(run(level, {-100, 1000}), (C{{}, {}}));
}

TEST_F(LevelMonitorTest, InhibitResetsTheActiveAlarmAndTheAlarmReturnsAfterTheDelay) {
  uint8_t inhibit = 0;
  zr_pv_declare_basic("gInhibit", &inhibit, ZR_IEC_BOOL);
  level_({high("100"), "Settings/Delay : LREAL = 0.1", "InhibitPV : STRING = gInhibit"});
  level = 120.0f;
  EXPECT_EQ(cycle(), Lines{});
  EXPECT_EQ(cycle(100), (Lines{"+High 120 #1"}));
  inhibit = 1;
  EXPECT_EQ(cycle(), (Lines{"-High #1"}));  // the rising edge
  EXPECT_EQ(cycle(500), Lines{});           // held TRUE: silent, nothing reset again
  inhibit = 0;
  EXPECT_EQ(cycle(), Lines{});  // back on the normal side: the delay runs again
  EXPECT_EQ(cycle(99), Lines{});
  EXPECT_EQ(cycle(1), (Lines{"+High 120 #2"}));
}

// Without the alarm service a set yields no session: the evaluator stays on the normal
// side, so the alarm comes with the first cycle that has the service (also for the
// high-high limit, which the exclusive rule never raises again).
TEST_F(LevelMonitorTest, ASetBeforeTheAlarmServiceIsAssignedIsTriedAgain) {
  level_({high("100"), "HighLimitEnable/HighHighLimitEnable/LimitType : UDINT = 1",
          "HighLimitEnable/HighHighLimitEnable/Limit : LREAL = 110", "Settings/Delay : LREAL = 0.05"},
         false);
  level = 120.0f;
  EXPECT_EQ(cycle(), Lines{});
  EXPECT_EQ(cycle(100), Lines{});  // delays served, but no service
  monitoring->assignAlarmService(&core->core());
  EXPECT_EQ(cycle(1), (Lines{"+High 120 #1", "+HighHigh 120 #2", "-High #1"}));  // the served delays are kept
}

// Runs the monitors in the middle of a reload of the definitions, as a cycle of the
// core block may while the background context reloads them.
class CyclingReader final : public kest::IConfigReader {
 public:
  CyclingReader(kest::IConfigReader& inner, Monitoring& monitoring) : inner_(inner), monitoring_(monitoring) {}
  int32_t enterGroup(const char* path) override { return inner_.enterGroup(path); }
  int32_t nextGroup(const char* path) override { return inner_.nextGroup(path); }
  void leaveGroup() override { inner_.leaveGroup(); }
  int32_t deleteGroup(const char* path) override { return inner_.deleteGroup(path); }
  int32_t visit(kest::IConfigVisitor& visitor) override {
    monitoring_.run();
    return inner_.visit(visitor);
  }
  kest::IConfigProperty& property(const char* name) override { return inner_.property(name); }

 private:
  kest::IConfigReader& inner_;
  Monitoring& monitoring_;
};

TEST_F(LevelMonitorTest, ALookUpRefusedDuringAReloadIsTriedAgainInTheNextCycle) {
  level_({high("100"), "LowLimitEnable/LimitType : UDINT = 1", "LowLimitEnable/Limit : LREAL = 0"});
  level = 120.0f;
  zr_diag_clear();
  vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration", [&](kest::IConfigReader& r) {
    CyclingReader cycling(r, *monitoring);
    core->core().loadPropertyConfiguration(cycling, nullptr);
  });
  EXPECT_EQ(vigilsvc::loggedTexts(kest::KsAlarm::VigilStatus::RELOAD_BUSY), (std::vector<std::string>{"Tank"}));
  zr_com_pump_events();
  EXPECT_EQ(log.take(), Lines{});
  EXPECT_EQ(cycle(), (Lines{"+High 120 #1"}));
  level = -5.0f;  // the same holds for the low side
  zr_diag_clear();
  vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration", [&](kest::IConfigReader& r) {
    CyclingReader cycling(r, *monitoring);
    core->core().loadPropertyConfiguration(cycling, nullptr);
  });
  zr_com_pump_events();
  EXPECT_EQ(log.take(), (Lines{"-High #1"}));
  EXPECT_EQ(cycle(), (Lines{"+Low -5 #2"}));
}

}  // namespace
