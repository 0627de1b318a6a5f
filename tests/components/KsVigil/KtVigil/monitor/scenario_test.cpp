// A tank's level alarm end to end: the core adapter loads a level monitor from the
// alarm's "Behavior/Monitoring" group; the core block's cycles raise the alarm with its
// limit text, limit and level, the mapping of the alarm's High kind sets its reaction,
// and the alarm is kept inside the hysteresis band and reset below it.
#include "monitor_fixture.hpp"

namespace {

using namespace monitortest;

class TankScenario : public MonitorFixture {};

TEST_F(TankScenario, TheLevelMonitorRaisesAndResetsTankHigh) {
  float level = 0.0f;
  zr_pv_declare_basic("gLevel", &level, ZR_IEC_REAL);
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core",
                                  "Mapping/[0]/Alarm : STRING = TankHigh#High\n"
                                  "Mapping/[0]/[0]/Type : STRING = Reaction\nMapping/[0]/[0]/Name : STRING = Overflow\n"
                                  "Mapping/[1]/Alarm : STRING = TankHigh#Low\n"
                                  "Mapping/[1]/[0]/Type : STRING = Reaction\nMapping/[1]/[0]/Name : STRING = Dry\n"),
            0);
  build(alarm(0, "TankHigh", "Level",
              {"MonitoredPV : STRING = gLevel", "HighLimitEnable/LimitType : UDINT = 1",
               "HighLimitEnable/Limit : LREAL = 100", "HighLimitEnable/LimitText : STRING = max",
               "Settings/Hysteresis : LREAL = 2", "Settings/Delay : LREAL = 0"}));
  ASSERT_EQ(monitoring->size(), 1u);

  struct Step {
    float level;
    Lines changes;
    uint32_t active;
  } steps[] = {
      {101.0f, {}, 0}, {102.0f, {}, 0}, {102.5f, {"+High 102.5 #1"}, 1}, {99.0f, {}, 1}, {97.9f, {"-High #1"}, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.level);
    level = s.level;
    zr_clock_advance_us(100000);
    uint32_t active = 0, pending = 0;
    core->run(active, pending);
    zr_com_pump_events();
    EXPECT_EQ(log.take(), s.changes);
    EXPECT_EQ(active, s.active);
    if (s.level == 102.5f) {
      EXPECT_EQ(log.lastValues, "LimitText=max Limit=100[gLevel] MonitoredValue=102.5[gLevel]");
      EXPECT_TRUE(core->reactions().isReactionSet("Overflow"));
      EXPECT_FALSE(core->reactions().isReactionSet("Dry"));
    }
  }
}

}  // namespace
