// Building monitors from the "Monitoring" groups of the alarm definitions: the failures
// and what each logs, which groups and keys are read where, repeated keys, and the
// numbers that the configuration may hold (a negative or NaN hysteresis).
#include <cmath>
#include "../service/service_fixture.hpp"
#include "diag_records.hpp"
#include "monitor/DeviationMonitor.hpp"
#include "monitor/DiscreteMonitor.hpp"
#include "monitor/LevelMonitor.hpp"
#include "monitor/MonitorStatus.hpp"
#include "monitor_fixture.hpp"
#include "support/VigilStatus.hpp"

namespace {

using namespace monitortest;
namespace MonitorStatus = kest::KsAlarm::MonitorStatus;
using kest::KsAlarm::LevelMonitor;
constexpr int32_t NOT_BUILT = kest::KsAlarm::VigilStatus::NOT_OPEN_FOR_READING;

// The numeric arguments of the recorded events of that status from the monitors'
// source, one list per event.
std::vector<std::vector<uint32_t>> numbersOf(int32_t status) {
  // Gives one list per event, even an empty one, so the outer size counts the events. Signed
  // arguments are cast to unsigned so that a negative status can be compared with a literal such
  // as 0x80901344u; text arguments are left out.
  std::vector<std::vector<uint32_t>> out;
  for (const zr_diag_record& r : zrtest::diagRecords(status)) {
    if (std::string(r.source) != "KsVigil") continue;
    std::vector<uint32_t> n;
    // Bounded by the array's size as well as by the count, so a larger count cannot lead past the
    // stored arguments.
    for (uint32_t a = 0; a < r.arg_count && a < ZR_DIAG_MAX_ARGS; ++a) {
      if (r.args[a].kind == ZR_DIAG_ARG_INT) n.push_back(static_cast<uint32_t>(r.args[a].i));
      if (r.args[a].kind == ZR_DIAG_ARG_UINT) n.push_back(r.args[a].u);
    }
    out.push_back(n);
  }
  return out;
}

// Every recorded event of these statuses as "status:text,text" in send order.
std::vector<std::string> logged(std::initializer_list<int32_t> statuses) {
  // Unlike numbersOf this takes events from any source. An event without texts still gives its
  // bare head, "80901344:", and a text of "-" counts as none.
  std::vector<std::string> out;
  for (uint32_t i = 0; i < zr_diag_count(); ++i) {
    zr_diag_record r{};
    zr_diag_get(i, &r);
    if (std::find(statuses.begin(), statuses.end(), r.status) == statuses.end()) continue;
    char head[16];
    std::snprintf(head, sizeof head, "%08X:", static_cast<uint32_t>(r.status));
    std::string line = head;
    for (uint32_t a = 0; a < r.arg_count && a < ZR_DIAG_MAX_ARGS; ++a) {
      if (r.args[a].kind != ZR_DIAG_ARG_TEXT || std::string(r.args[a].text) == "-") continue;
      // The head ends in a colon, so the first text follows it directly and later ones get a
      // comma: "80901348:gText,STRING".
      if (line.back() != ':') line += ",";
      line += r.args[a].text;
    }
    out.push_back(line);
  }
  return out;
}

class MonitorConfigurationTest : public MonitorFixture {
 protected:
  // The variables are declared over these members, so the memory outlives the monitors, which go
  // in TearDown. Between them they offer a REAL, an LREAL, a text and a BOOL, enough to meet or
  // miss what each monitor type accepts; the text has room for 20 characters and the terminator.
  float level = 0.0f;
  double ratio = 0.0;
  char text[21] = "";
  uint8_t flag = 0;
  void SetUp() override {
    MonitorFixture::SetUp();
    zr_pv_declare_basic("gLevel", &level, ZR_IEC_REAL);
    zr_pv_declare_basic("gRatio", &ratio, ZR_IEC_LREAL);
    zr_pv_declare("gText", text, zr_pv_string(20));
    zr_pv_declare_basic("gFlag", &flag, ZR_IEC_BOOL);
  }
};

// A problem with the monitored variable or the setpoint ends in one "not built" error that carries
// the cause as its number. A problem with the inhibit variable or the hysteresis gives only a
// warning, and the monitor is built without an inhibit. The discrete monitor over a real logs no
// warning of its own, so its cause 0x80901348 shows only in the error.
TEST_F(MonitorConfigurationTest, FailuresAreLoggedAndOnlyTheVariableProblemsStopTheBuild) {
  const struct Case {
    const char* what;
    const char* type;
    std::vector<std::string> keys;
    bool built;
    std::vector<std::string> logs;  // warnings with their texts
    uint32_t origin;                // of the "not built" error
    bool inhibit;
  } cases[] = {
      {"empty monitored PV", "Level", {"MonitoredPV : STRING = "}, false, {"80901344:"}, 0x80901344u, false},
      {"no monitored PV", "Level", {"Exclusive : BOOL = TRUE"}, false, {"80901344:"}, 0x80901344u, false},
      {"missing monitored PV", "Level", {"MonitoredPV : STRING = gNone"}, false, {"80901345:gNone"}, 0x80901345u,
       false},
      {"monitored PV of text", "Level", {"MonitoredPV : STRING = gText"}, false, {"80901348:gText,STRING"},
       0x80901348u, false},
      {"discrete over a real", "DiscreteValueMonitoring", {"MonitoredPV : STRING = gLevel"}, false, {}, 0x80901348u,
       false},
      {"deviation without setpoint", "Deviation", {"MonitoredPV : STRING = gLevel"}, false, {"80901344:"},
       0x80901344u, false},
      {"deviation with a missing setpoint", "Deviation",
       {"MonitoredPV : STRING = gLevel", "SetpointPV : STRING = gNone"}, false, {"80901345:gNone"}, 0x80901345u,
       false},
      {"empty inhibit", "Level", {"MonitoredPV : STRING = gLevel", "InhibitPV : STRING = "}, true, {}, 0, false},
      {"missing inhibit", "Level", {"MonitoredPV : STRING = gLevel", "InhibitPV : STRING = gNone"}, true,
       {"80901345:gNone"}, 0, false},
      {"inhibit of a real", "Deviation",
       {"MonitoredPV : STRING = gLevel", "SetpointPV : STRING = gRatio", "InhibitPV : STRING = gRatio"}, true,
       {"80901348:gRatio,LREAL"}, 0, false},
      {"inhibit of a bool", "DiscreteValueMonitoring", {"MonitoredPV : STRING = gFlag", "InhibitPV : STRING = gFlag"},
       true, {}, 0, true},
      {"negative hysteresis", "Level", {"MonitoredPV : STRING = gLevel", "Settings/Hysteresis : LREAL = -1"}, true,
       {"8090134C:"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a core without monitors from the case before. The framework's own SetUp
    // comes before the first of these calls and its TearDown after the last, so the pairs stay
    // balanced.
    TearDown();
    SetUp();
    std::string items = alarm(0, "A", c.type, c.keys);
    // Cleared right before the build, so that the events counted below come from this load alone.
    zr_diag_clear();
    build(items);
    EXPECT_EQ(monitoring->size(), c.built ? 1u : 0u);
    EXPECT_EQ(logged({MonitorStatus::PV_NAME_EMPTY, MonitorStatus::PV_NOT_FOUND, MonitorStatus::PV_TYPE_INVALID,
                      MonitorStatus::HYSTERESIS_NEGATIVE}),
              c.logs);
    const std::vector<std::vector<uint32_t>> notBuilt = numbersOf(NOT_BUILT);
    if (c.built) {
      EXPECT_TRUE(notBuilt.empty());
      EXPECT_EQ(static_cast<kest::KsAlarm::MonitorBase*>(monitoring->at(0))->hasInhibit(), c.inhibit);
    } else {
      ASSERT_EQ(notBuilt.size(), 1u);
      // Comparing the whole list also pins that the cause is the only number the error carries.
      EXPECT_EQ(notBuilt[0], std::vector<uint32_t>{c.origin});
    }
    // The definition is stored in any case.
    bool found = false;
    core->core().configurationMap().find("A", &found);
    EXPECT_TRUE(found);
  }
}

TEST_F(MonitorConfigurationTest, AnAlarmWithoutNameBuildsNoMonitor) {
  zr_diag_clear();
  // Written by hand because alarm() puts the name first. Here "Name" follows the "Behavior" group,
  // so the alarm has no name yet when its monitoring group is read, and the error gives 0xC092E001
  // as the cause.
  build("[0]/Behavior/Type : STRING = Level\n[0]/Behavior/Monitoring/MonitoredPV : STRING = gLevel\n"
        "[0]/Name : STRING = Late\n");
  EXPECT_EQ(monitoring->size(), 0u);
  EXPECT_EQ(numbersOf(NOT_BUILT), (std::vector<std::vector<uint32_t>>{{0xC092E001u}}));
}

TEST_F(MonitorConfigurationTest, LimitGroupsAndTheirNestedGroupsAreReadWhereTheyBelong) {
  build(alarm(0, "A", "Level",
              {"MonitoredPV : STRING = gLevel", "HighLimitEnable/LimitType : UDINT = 1",
               "HighLimitEnable/Limit : LREAL = 80",
               // a nested name directly in the monitoring group is skipped
               "HighHighLimitEnable/LimitType : UDINT = 1", "HighHighLimitEnable/Limit : LREAL = 90",
               "LowLimitEnable/LimitType : UDINT = 1", "LowLimitEnable/Limit : LREAL = 10",
               // either nested name fills the nested limit of its group; no deeper group counts
               "LowLimitEnable/HighHighLimitEnable/LimitType : UDINT = 1",
               "LowLimitEnable/HighHighLimitEnable/Limit : LREAL = 5",
               "LowLimitEnable/HighHighLimitEnable/LowLowLimitEnable/Limit : LREAL = 1", "Unknown/Limit : LREAL = 3"}));
  ASSERT_EQ(monitoring->size(), 1u);
  auto& m = *static_cast<LevelMonitor*>(monitoring->at(0));
  // No "Exclusive" key is given above, so this pins the default.
  EXPECT_TRUE(m.exclusive());
  ASSERT_NE(m.high(), nullptr);
  EXPECT_EQ(static_cast<kest::KsAlarm::LimitEvaluator*>(m.high())->limit().current(), 80.0);
  // Null for two reasons: the group named directly under the monitoring group was skipped, and
  // "HighLimitEnable" holds no nested one.
  EXPECT_EQ(m.highHigh(), nullptr);
  ASSERT_NE(m.lowLow(), nullptr);
  // 5 and not 1, since the group one level deeper must not overwrite its parent's limit.
  EXPECT_EQ(static_cast<kest::KsAlarm::LimitEvaluator*>(m.lowLow())->limit().current(), 5.0);
  // The group was called "HighHighLimitEnable", but it lies inside the low limit: the place
  // decides the kind, not the name.
  EXPECT_EQ(static_cast<kest::KsAlarm::LimitEvaluator*>(m.lowLow())->limit().kind(),
            kest::KsAlarm::MonitoringKind::LowLow);
}

TEST_F(MonitorConfigurationTest, MonitorsAreBuiltOnlyWithAMonitorConfigurationAndInDefinitionOrder) {
  build(alarm(0, "Second", "Level", {"MonitoredPV : STRING = gLevel"}) +
        alarm(1, "First", "DiscreteValueMonitoring",
              {"MonitoredPV : STRING = gFlag", "TriggerValues/a : STRING = 0", "TriggerValues/b : STRING = 1",
               "TriggerValues/zz : STRING = x"}) +
        alarm(2, "Third", "UserDefined", {"MonitoredPV : STRING = gLevel"}));
  // Three definitions give two monitors, as the type "UserDefined" builds none. The casts below
  // depend on the order: index 0 is the level monitor and index 1 the discrete one.
  ASSERT_EQ(monitoring->size(), 2u);
  EXPECT_EQ(static_cast<kest::KsAlarm::MonitorBase*>(monitoring->at(0))->alarmName(), "Second");
  auto& discrete = *static_cast<kest::KsAlarm::DiscreteMonitor*>(monitoring->at(1));
  EXPECT_EQ(discrete.alarmName(), "First");
  EXPECT_EQ(discrete.evaluatorCount(), 2u);  // "x" refused for a BOOL
  // A reload without a monitor configuration leaves the monitors as they are.
  vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration", [&](kest::IConfigReader& r) {
    core->core().loadPropertyConfiguration(r, nullptr);
  });
  EXPECT_EQ(monitoring->size(), 2u);
}

// A NaN hysteresis would pass a "not negative" check and make every threshold NaN, so
// that no limit ever alarms: it counts as a negative one.
TEST_F(MonitorConfigurationTest, ANaNHysteresisIsLoggedAndCountsAsNone) {
  // Defines the alarm without a monitoring group, so the load builds no monitor and the one made
  // by hand below is the only one.
  build("[0]/Name : STRING = A\n");
  kest::KsAlarm::MonitoringConfig config;
  config.alarmName = "A";
  config.monitoredPv.reset(new kest::KsAlarm::PvWrapper("gLevel"));
  kest::KsAlarm::Limit::LimitConfig high;
  high.type = 1;
  high.value = 100.0;
  config.limits[kest::KsAlarm::MonitoringConfig::HighSlot]->loadFrom(high);
  config.hysteresis = std::nan("");
  // The delay is NaN too, and must not hold the alarm back: it is expected in the very cycle in
  // which the limit is passed.
  config.delay = std::nan("");
  zr_diag_clear();
  LevelMonitor* m = new LevelMonitor(monitoring->clock());
  ASSERT_EQ(m->loadFrom(config), 0);
  monitoring->append(m);
  ASSERT_EQ(zrtest::diagRecords(MonitorStatus::HYSTERESIS_NEGATIVE).size(), 1u);
  EXPECT_TRUE(std::isnan(zrtest::diagRecords(MonitorStatus::HYSTERESIS_NEGATIVE)[0].args[1].d));
  // The monitor was appended after build() had handed out the service, so it is handed out again;
  // a monitor without one raises nothing.
  monitoring->assignAlarmService(&core->core());
  // With no band both thresholds are 100. The value 100.0 is not above the limit, 100.5 raises the
  // alarm, and 99.5 resets it at once, where a hysteresis of 2 would have kept it until the value
  // fell below 98.
  EXPECT_EQ(run(level, {100.0, 100.5, 99.5}), (C{{}, {"+High 100.5 #1"}, {"-High #1"}}));
}

// A text property as the configuration service hands it to a visitor.
class TextProperty final : public kest::IConfigProperty {
 public:
  // Keeps the pointers without copying, so the texts must outlive the object; the tests pass
  // literals. The typed getters answer the caller's fallback, so only getText carries a value.
  TextProperty(const char* name, const char* text) : name_(name), text_(text) {}
  bool exists() const override { return true; }
  const char* name() const override { return name_; }
  bool getBool(bool fallback) const override { return fallback; }
  int32_t getInt32(int32_t fallback) const override { return fallback; }
  uint32_t getUint32(uint32_t fallback) const override { return fallback; }
  float getFloat32(float fallback) const override { return fallback; }
  double getFloat64(double fallback) const override { return fallback; }
  const char* getText(const char*) const override { return text_; }

 private:
  const char* name_;
  const char* text_;
};

// A repeated "MonitoredPV" replaces the variable, but a failure is never cleared.
TEST_F(MonitorConfigurationTest, ARepeatedMonitoredPvReplacesTheVariableButNotAFailure) {
  build("[0]/Name : STRING = A\n");
  const struct {
    const char* first;
    const char* second;
    bool built;
  } cases[] = {{"gLevel", "gRatio", true}, {"gLevel", "gNone", false}, {"gNone", "gLevel", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "," + c.second);
    // The three cases share one core and its monitors add up, so each case compares with the count
    // before it: the first goes from 0 to 1 and the other two stay at 1.
    const uint32_t before = monitoring->size();
    kest::KsAlarm::VisitorRef v = monitoring->monitorVisitor("Level", "A");
    TextProperty first("MonitoredPV", c.first), second("MonitoredPV", c.second);
    v->property(first);
    v->property(second);
    // Both properties must be in before the group is left, since the outcome is judged for the
    // group as a whole: "gNone" followed by "gLevel" ends with a good variable and still builds
    // nothing.
    v->leaveGroup();
    ASSERT_EQ(monitoring->size(), before + (c.built ? 1u : 0u));
    if (c.built) {
      // The new monitor sits at the old count. The name can be fixed because the only case that
      // builds has "gRatio" as its second variable.
      EXPECT_STREQ(static_cast<kest::KsAlarm::MonitorBase*>(monitoring->at(before))->monitoredPv()->name(), "gRatio");
    }
  }
}

}  // namespace
