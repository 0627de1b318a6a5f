// The discrete monitor: reading trigger texts by the variable's type, values and ranges
// with and without delay, two triggers matching at once, BOOL triggers, inhibiting, and
// a set before the alarm service is assigned, which is tried again.
#include "../service/service_fixture.hpp"
#include "diag_records.hpp"
#include "monitor/DiscreteMonitor.hpp"
#include "monitor/MonitorStatus.hpp"
#include "monitor/TriggerText.hpp"
#include "monitor_fixture.hpp"

namespace {

using namespace monitortest;
namespace MonitorStatus = kest::KsAlarm::MonitorStatus;

// Signed types read their numbers in the signed 32-bit range whatever their own width, unsigned
// ones take no minus sign. A leading 0 means octal, so "010" is 8 and "09" is refused; the
// prefixes count in lower case only. "7.." is the single value 7, with no range and an upper bound
// of 0.
TEST(TriggerText, TextsAreReadByTheVariablesType) {
  constexpr int32_t BOOL_BAD = MonitorStatus::BOOL_TRIGGER_INVALID;
  constexpr int32_t BAD = MonitorStatus::TRIGGER_INVALID;
  const struct {
    IEC_TYPE type;
    const char* text;
    int32_t status;
    int64_t lower, upper;
    bool range;
    // The text reported back: normally the trigger as written, but "7" for "7..", and a fixed
    // wording when the variable's type cannot be monitored.
    const char* shown;
  } cases[] = {
      {ZR_IEC_BOOL, "TRUE", 0, 1, 0, false, "TRUE"},      {ZR_IEC_BOOL, "fAlSe", 0, 0, 0, false, "fAlSe"},
      {ZR_IEC_BOOL, "1", 0, 1, 0, false, "1"},            {ZR_IEC_BOOL, "0", 0, 0, 0, false, "0"},
      {ZR_IEC_BOOL, "yes", BOOL_BAD, 0, 0, false, "yes"}, {ZR_IEC_BOOL, "0..1", BOOL_BAD, 0, 0, false, "0..1"},
      {ZR_IEC_DINT, "0x10", 0, 16, 0, false, "0x10"},     {ZR_IEC_DINT, "010", 0, 8, 0, false, "010"},
      {ZR_IEC_DINT, "09", BAD, 0, 0, false, "09"},        {ZR_IEC_DINT, "-5..5", 0, -5, 5, true, "-5..5"},
      {ZR_IEC_DINT, "5..-5", 0, 5, -5, true, "5..-5"},    {ZR_IEC_DINT, "7..", 0, 7, 0, false, "7"},
      {ZR_IEC_DINT, "..7", BAD, 0, 0, false, "..7"},      {ZR_IEC_DINT, "0", 0, 0, 0, false, "0"},
      {ZR_IEC_DINT, "0b101", 0, 5, 0, false, "0b101"},    {ZR_IEC_DINT, "0o17", 0, 15, 0, false, "0o17"},
      {ZR_IEC_DINT, "-0x10", 0, -16, 0, false, "-0x10"},  {ZR_IEC_DINT, "0X10", BAD, 0, 0, false, "0X10"},
      {ZR_IEC_DINT, "0B1", BAD, 0, 0, false, "0B1"},      {ZR_IEC_DINT, "0x", BAD, 0, 0, false, "0x"},
      {ZR_IEC_DINT, "+5", BAD, 0, 0, false, "+5"},        {ZR_IEC_DINT, " 5", BAD, 0, 0, false, " 5"},
      {ZR_IEC_DINT, "1..2..3", BAD, 0, 0, false, "1..2..3"},
      {ZR_IEC_DINT, "-2147483648..2147483647", 0, INT32_MIN, INT32_MAX, true, "-2147483648..2147483647"},
      {ZR_IEC_SINT, "2147483648", BAD, 0, 0, false, "2147483648"},
      {ZR_IEC_INT, "1..x", BAD, 0, 0, false, "1..x"},     {ZR_IEC_INT, "", BAD, 0, 0, false, ""},
      {ZR_IEC_UDINT, "-1", BAD, 0, 0, false, "-1"},       {ZR_IEC_UDINT, "4294967295", 0, 4294967295, 0, false, "4294967295"},
      {ZR_IEC_UDINT, "4294967296", BAD, 0, 0, false, "4294967296"},
      {ZR_IEC_USINT, "0xff..0Xff", BAD, 0, 0, false, "0xff..0Xff"},
      {ZR_IEC_REAL, "1", MonitorStatus::PV_TYPE_INVALID, 0, 0, false, "monitored PV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kest::KsAlarm::PvWrapper::iecTypeAsString(c.type)) + " '" + c.text + "'");
    kest::KsAlarm::Trigger t;
    std::string shown;
    EXPECT_EQ(kest::KsAlarm::parseTrigger(c.type, c.text, t, shown), c.status);
    EXPECT_EQ(shown, c.shown);
    // For a refused text only the status and the shown text are checked, not what the trigger then
    // holds.
    if (c.status != 0) continue;
    // Bounds are kept as 32-bit patterns without a sign, so -5 is stored as 4294967291; the type
    // decides later how they are compared.
    EXPECT_EQ(t.lower, static_cast<uint32_t>(c.lower));
    EXPECT_EQ(t.upper, static_cast<uint32_t>(c.upper));
    EXPECT_EQ(t.range, c.range);
  }
}

// In the expected lines "+ 3 #1" is session 1 set with the value 3 and "- #1" is its reset; run()
// gives one list of such lines per value.
class DiscreteMonitorTest : public MonitorFixture {
 protected:
  // A discrete alarm "Mode" over the variable with these triggers and keys.
  void discrete_(const char* pv, const std::vector<std::string>& triggers, const std::vector<std::string>& keys = {},
                 bool assign = true) {
    std::vector<std::string> all{std::string("MonitoredPV : STRING = ") + pv};
    // The triggers become T0, T1 and so on in the order given, and their evaluators report in that
    // order within a cycle.
    for (size_t i = 0; i < triggers.size(); ++i)
      all.push_back("TriggerValues/T" + std::to_string(i) + " : STRING = " + triggers[i]);
    all.insert(all.end(), keys.begin(), keys.end());
    build(alarm(0, "Mode", "DiscreteValueMonitoring", all), assign);
  }
  // The cast relies on discrete_ having run before, as it builds the only alarm and makes it a
  // discrete one.
  kest::KsAlarm::DiscreteMonitor& monitor() { return *static_cast<kest::KsAlarm::DiscreteMonitor*>(monitoring->at(0)); }
};

// Going from 3 to 4 stays inside the range but still ends session 1 and opens session 2 in the
// same cycle. A repeated 4 does nothing.
TEST_F(DiscreteMonitorTest, ARangeSetsWithEachNewValueAndResetsWhenLeft) {
  int16_t value = 0;
  zr_pv_declare_basic("gMode", &value, ZR_IEC_INT);
  discrete_("gMode", {"1..10"});
  EXPECT_EQ(run(value, {3, 4, 4, 20}), (C{{"+ 3 #1"}, {"- #1", "+ 4 #2"}, {}, {"- #2"}}));
  // The last event was a reset, yet the values are still those of the last set.
  EXPECT_EQ(log.lastValues, "MonitoredValue=4");
}

// With cycles 1 s apart and a delay of 2 s, the third 3 sets the alarm. The change to 4 resets it
// at once and starts a new wait, so session 2 comes two cycles later. Leaving the range resets
// without delay too.
TEST_F(DiscreteMonitorTest, WithADelayEveryNewValueWaitsTheDelayAgain) {
  int16_t value = 0;
  zr_pv_declare_basic("gMode", &value, ZR_IEC_INT);
  discrete_("gMode", {"1..10"}, {"Settings/Delay : LREAL = 2"});
  EXPECT_EQ(run(value, {3, 3, 3, 4, 4, 4, 20}, 1000),
            (C{{}, {}, {"+ 3 #1"}, {"- #1"}, {}, {"+ 4 #2"}, {"- #2"}}));
}

// Compared without sign, -5..5 would run from 4294967291 to 5 and match nothing; here -5, 0 and 5
// all match.
TEST_F(DiscreteMonitorTest, SignedRangesCompareSignedAndAReversedRangeNeverMatches) {
  int32_t value = 0;
  zr_pv_declare_basic("gMode", &value, ZR_IEC_DINT);
  discrete_("gMode", {"-5..5", "5..-5", "0x10"});
  // The reversed range is not refused: it gets its evaluator, which then stays silent.
  EXPECT_EQ(monitor().evaluatorCount(), 3u);
  EXPECT_EQ(run(value, {-6, -5, 0, 5, 6, 16}),
            (C{{}, {"+ -5 #1"}, {"- #1", "+ 0 #2"}, {"- #2", "+ 5 #3"}, {"- #3"}, {"+ 16 #4"}}));
}

// Each matching trigger opens its own session, so 5 raises two alarms, one for "5" and one for
// "1..9". Both are reset in the cycle that raises the one for 4294967295.
TEST_F(DiscreteMonitorTest, UnsignedTriggersAndTwoTriggersMatchingTheSameValue) {
  uint32_t value = 0;
  zr_pv_declare_basic("gMode", &value, ZR_IEC_UDINT);
  zr_diag_clear();
  discrete_("gMode", {"5", "1..9", "-1", "4294967295", "4294967296"});
  EXPECT_EQ(vigilsvc::loggedTexts(MonitorStatus::TRIGGER_INVALID), (std::vector<std::string>{"-1", "4294967296"}));
  // The two refused triggers are logged and get no evaluator; the three others work on regardless.
  EXPECT_EQ(monitor().evaluatorCount(), 3u);
  EXPECT_EQ(run(value, {5u, 4294967295u}), (C{{"+ 5 #1", "+ 5 #2"}, {"- #1", "- #2", "+ 4294967295 #3"}}));
}

TEST_F(DiscreteMonitorTest, BoolTriggersAndTheirRefusals) {
  uint8_t flag = 0;
  zr_pv_declare_basic("gFlag", &flag, ZR_IEC_BOOL);
  zr_diag_clear();
  discrete_("gFlag", {"TRUE", "yes", "0..1", "0"});
  const std::vector<zr_diag_record> refused = zrtest::diagRecords(MonitorStatus::BOOL_TRIGGER_INVALID);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_STREQ(refused[0].source, "KsVigilCore");
  EXPECT_EQ(vigilsvc::loggedTexts(MonitorStatus::BOOL_TRIGGER_INVALID), (std::vector<std::string>{"yes", "0..1"}));
  // "TRUE" comes before "0" in the trigger order, which is why the second cycle below sets session
  // 2 before it resets session 1.
  EXPECT_EQ(monitor().evaluatorCount(), 2u);
  // The first cycle reads FALSE: the "0" trigger raises its alarm.
  EXPECT_EQ(run(flag, {0, 1, 0}), (C{{"+ FALSE #1"}, {"+ TRUE #2", "- #1"}, {"- #2", "+ FALSE #3"}}));
  EXPECT_EQ(log.lastValues, "MonitoredValue=FALSE");
}

// The 1000 ms that pass while inhibited do not count towards the delay: it starts in the first
// cycle after the release, and session 2 follows 500 ms later.
TEST_F(DiscreteMonitorTest, InhibitResetsAndTheAlarmReturnsAfterTheDelayWhileTheValueMatches) {
  int8_t value = 7;
  int32_t inhibit = 0;  // any integral type inhibits while not 0
  zr_pv_declare_basic("gMode", &value, ZR_IEC_SINT);
  zr_pv_declare_basic("gInhibit", &inhibit, ZR_IEC_DINT);
  discrete_("gMode", {"7"}, {"InhibitPV : STRING = gInhibit", "Settings/Delay : LREAL = 0.5"});
  EXPECT_EQ(cycle(), Lines{});
  EXPECT_EQ(cycle(500), (Lines{"+ 7 #1"}));
  inhibit = 3;
  EXPECT_EQ(cycle(), (Lines{"- #1"}));
  EXPECT_EQ(cycle(1000), Lines{});
  inhibit = 0;
  EXPECT_EQ(cycle(), Lines{});
  EXPECT_EQ(cycle(500), (Lines{"+ 7 #2"}));
}

// The inhibit is already on when the first cycle runs, so there is no rising edge to react to and
// the matching value must still raise nothing. With no delay set, the alarm comes in the very
// cycle that finds the inhibit off.
TEST_F(DiscreteMonitorTest, AnInhibitTrueInTheFirstCycleKeepsTheMonitorSilent) {
  int8_t value = 7;
  uint8_t inhibit = 1;
  zr_pv_declare_basic("gMode", &value, ZR_IEC_SINT);
  zr_pv_declare_basic("gInhibit", &inhibit, ZR_IEC_BOOL);
  discrete_("gMode", {"7"}, {"InhibitPV : STRING = gInhibit"});
  EXPECT_EQ(cycle(), Lines{});
  EXPECT_EQ(cycle(), Lines{});
  inhibit = 0;
  EXPECT_EQ(cycle(), (Lines{"+ 7 #1"}));
}

// Without the alarm service a set yields no session and is not counted as set, so the
// alarm comes with the first cycle that has the service, within the same excursion.
TEST_F(DiscreteMonitorTest, ASetBeforeTheAlarmServiceIsAssignedIsTriedAgain) {
  int16_t value = 2;
  zr_pv_declare_basic("gMode", &value, ZR_IEC_INT);
  discrete_("gMode", {"1..3"}, {"Settings/Delay : LREAL = 0.1"}, false);
  EXPECT_EQ(cycle(), Lines{});
  // The delay of 100 ms is over here, but without the service no session can be created.
  EXPECT_EQ(cycle(100), Lines{});
  monitoring->assignAlarmService(&core->core());
  // One millisecond is enough because the served delay is kept, and the number #1 shows that the
  // earlier attempt produced no session.
  EXPECT_EQ(cycle(1), (Lines{"+ 2 #1"}));
}

}  // namespace
