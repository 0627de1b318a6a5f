// What all monitors share: reading a variable as each of the four types, a suspended
// reference answering its last value, the IEC type names, an empty container, and the
// operator's sets with their attached values.
#include <cmath>
#include <cstring>
#include <functional>
#include "monitor/MonitorBase.hpp"
#include "monitor/MonitoringConfig.hpp"
#include "monitor/PvWrapper.hpp"
#include "monitor_fixture.hpp"

namespace {

using namespace monitortest;
using kest::KsAlarm::PvWrapper;

// The twelve digits matter for the double form: with the stream's default of six, 4294967295 would
// print as 4.29497e+09 and not match. A letter other than d, l or u falls to the bool form, which
// is how 'b' gets there.
std::string read(const PvWrapper& pv, char as) {
  std::ostringstream out;
  out.precision(12);
  switch (as) {
    case 'd': out << pv.getValueAs<double>(); break;
    case 'l': out << pv.getValueAs<long>(); break;
    case 'u': out << pv.getValueAs<unsigned long>(); break;
    default: out << (pv.getValueAs<bool>() ? "true" : "false"); break;
  }
  return out.str();
}

class PvWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

// The expected texts hold for a 32-bit long. Fractions are cut towards zero, and a real beyond the
// unsigned range keeps its low 32 bits: 1e10 less twice 4294967296 is 1410065408. As unsigned,
// -1.5 becomes -1 and then 4294967295, while 1e30 as long answers the smallest long. NaN differs
// from zero, so it reads as true.
TEST_F(PvWrapperTest, ValuesAreConvertedByTheVariablesTypeToTheOneAskedFor) {
  struct Case {
    IEC_TYPE type;
    double value;  // stored in the variable's own type
    char as;
    const char* expected;
  } cases[] = {
      {ZR_IEC_REAL, 2.75, 'l', "2"},           {ZR_IEC_REAL, -2.75, 'l', "-2"},
      {ZR_IEC_REAL, 2.75, 'd', "2.75"},        {ZR_IEC_REAL, 0.0, 'b', "false"},
      {ZR_IEC_LREAL, NAN, 'b', "true"},        {ZR_IEC_LREAL, 1e10, 'u', "1410065408"},
      {ZR_IEC_LREAL, -1.5, 'u', "4294967295"}, {ZR_IEC_LREAL, 1e30, 'l', "-2147483648"},
      {ZR_IEC_USINT, 200, 'l', "200"},         {ZR_IEC_SINT, -56, 'u', "4294967240"},
      {ZR_IEC_SINT, -56, 'd', "-56"},          {ZR_IEC_UDINT, 4294967295.0, 'l', "-1"},
      {ZR_IEC_UDINT, 4294967295.0, 'd', "4294967295"}, {ZR_IEC_INT, -300, 'b', "true"},
      {ZR_IEC_UINT, 65535, 'u', "65535"},      {ZR_IEC_DINT, -7, 'l', "-7"},
      {ZR_IEC_BOOL, 1, 'd', "1"},              {ZR_IEC_BOOL, 0, 'b', "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PvWrapper::iecTypeAsString(c.type)) + " " + std::to_string(c.value) + " as " + c.as);
    zr_pv_clear();
    // Eight bytes hold the widest case, LREAL, and the alignment lets the same buffer stand for
    // each of the types. It lives inside the loop body, so the wrapper below must not outlast this
    // pass.
    alignas(8) unsigned char memory[8] = {};
    switch (c.type) {
      case ZR_IEC_REAL: { const float f = static_cast<float>(c.value); std::memcpy(memory, &f, 4); break; }
      case ZR_IEC_LREAL: std::memcpy(memory, &c.value, 8); break;
      case ZR_IEC_SINT: case ZR_IEC_USINT: case ZR_IEC_BOOL:
        // Going through int32_t keeps the negative case defined, since a direct cast of a negative
        // double to an unsigned type is not. SINT -56 and USINT 200 both leave the byte 200 here,
        // so only the declared type tells them apart when they are read back.
        memory[0] = static_cast<unsigned char>(static_cast<int32_t>(c.value)); break;
      case ZR_IEC_INT: case ZR_IEC_UINT: {
        // The same detour for 16 bits: -300 is stored as 65236, which an INT reads as -300 again.
        const uint16_t v = static_cast<uint16_t>(static_cast<int32_t>(c.value)); std::memcpy(memory, &v, 2); break;
      }
      // UDINT and DINT end here. The step goes through 64 bits because 4294967295 does not fit an
      // int32_t, while -7 still has to wrap to its 32-bit pattern.
      default: { const uint32_t v = static_cast<uint32_t>(static_cast<int64_t>(c.value)); std::memcpy(memory, &v, 4); }
    }
    ASSERT_EQ(zr_pv_declare_basic("gValue", memory, c.type), 0);
    // Made after the declaration, because the wrapper finds its variable by name; a name that is
    // not declared gives an invalid wrapper.
    PvWrapper pv("gValue");
    ASSERT_TRUE(pv.valid());
    EXPECT_EQ(pv.type(), c.type);
    EXPECT_EQ(read(pv, c.as), c.expected);
  }
}

TEST_F(PvWrapperTest, ASuspendedReferenceAnswersTheLastValueAndOneNeverUpdatedZero) {
  float v = 1.5f;
  zr_pv_declare_basic("gValue", &v, ZR_IEC_REAL);
  PvWrapper pv("gValue");
  // Read while the reference is still live: this 1.5 is what the suspended read below has to
  // repeat, although the variable holds 9 by then.
  EXPECT_EQ(pv.getValueAs<double>(), 1.5);
  pv.reference().suspend();  // as the transfer service does while it replaces the variable
  v = 9.0f;
  EXPECT_EQ(pv.getValueAs<double>(), 1.5);
  zr_pv_refresh("gValue");  // suspended and updated again
  EXPECT_EQ(pv.getValueAs<double>(), 9.0);

  PvWrapper missing("gNothing");
  EXPECT_FALSE(missing.valid());
  // An unresolved wrapper may still be read: it answers zero, so a caller that must tell this from
  // a real zero has to ask valid().
  EXPECT_EQ(missing.getValueAs<double>(), 0.0);
}

// 23 and 24 lie on both sides of the point where the names end, and the huge number checks that
// one far outside is answered with a text too.
TEST(IecTypeNames, NamesByNumber) {
  const std::pair<uint32_t, const char*> cases[] = {{0, "INVALID"},       {1, "BOOL"},  {8, "REAL"},
                                                    {9, "STRING"},        {14, "LREAL"}, {15, "obsoleteDT15"},
                                                    {23, "LINT"},         {24, "UNKNOWN"}, {0x7FFFFFFF, "UNKNOWN"}};
  for (const auto& c : cases) EXPECT_STREQ(PvWrapper::iecTypeAsString(c.first), c.second) << c.first;
}

// The operator's forms over the core alarm service, with a monitor that evaluates
// nothing itself.
class ProbeMonitor final : public kest::KsAlarm::MonitorBase {
 public:
  void run() override {}
  void deactivate() override {}
  // Loads only the name and the variable. The name has to be that of a defined alarm, and the
  // variable's name returns as the unit "[gProbe]" in the values expected below.
  void name(const char* n) {
    kest::KsAlarm::MonitoringConfig c;
    c.alarmName = n;
    c.monitoredPv.reset(new PvWrapper("gProbe"));
    loadBasicPropertiesFrom(c);
  }
};

class OperatorTest : public MonitorFixture {
 protected:
  float probe = 1.0f;
  // The base comes first because it resets the platform; gProbe is declared before name() makes a
  // wrapper for it, and the definition of "Probe" is loaded before a test raises that alarm.
  void SetUp() override {
    MonitorFixture::SetUp();
    zr_pv_declare_basic("gProbe", &probe, ZR_IEC_REAL);
    build("[0]/Name : STRING = Probe\n");
    probeMonitor.name("Probe");
  }
  ProbeMonitor probeMonitor;
};

TEST_F(OperatorTest, EachFormAttachesItsValuesAndAnEmptyContainerDoesNothing) {
  Monitoring empty;
  empty.run();
  empty.assignAlarmService(&core->core());
  EXPECT_EQ(empty.size(), 0u);

  kest::IAlarmSession* slot = nullptr;
  EXPECT_EQ(probeMonitor.setAlarm(&slot, true), 0);  // no service yet: nothing, success
  EXPECT_EQ(slot, nullptr);
  probeMonitor.assignAlarmService(&core->core());
  // The suffixes L and UL pick the long and unsigned long forms. Only the forms with a limit
  // attach a unit, and a null limit text leaves out its entry instead of attaching an empty one.
  const struct {
    std::function<kest::Status(kest::IAlarmSession**)> set;
    const char* values;
  } forms[] = {
      {[&](kest::IAlarmSession** s) { return probeMonitor.setAlarm(s, true); }, "MonitoredValue=TRUE"},
      {[&](kest::IAlarmSession** s) { return probeMonitor.setAlarm(s, -3L); }, "MonitoredValue=-3"},
      {[&](kest::IAlarmSession** s) { return probeMonitor.setAlarm(s, 7UL); }, "MonitoredValue=7"},
      {[&](kest::IAlarmSession** s) { return probeMonitor.setAlarm(s, "max", 2.5, 2.0); },
       "LimitText=max Limit=2[gProbe] MonitoredValue=2.5[gProbe]"},
      {[&](kest::IAlarmSession** s) { return probeMonitor.setAlarm(s, nullptr, 2.5, 2.0); },
       "Limit=2[gProbe] MonitoredValue=2.5[gProbe]"},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.values);
    // All forms share one slot, so each pass relies on the reset of the pass before having emptied
    // it.
    ASSERT_EQ(f.set(&slot), 0);
    ASSERT_NE(slot, nullptr);
    zr_com_pump_events();
    EXPECT_EQ(log.take().size(), 1u);
    // take() removes the lines but leaves lastValues, so the values of the set can still be
    // compared here.
    EXPECT_EQ(log.lastValues, f.values);
    probeMonitor.resetAlarm(&slot);
    EXPECT_EQ(slot, nullptr);
    zr_com_pump_events();
    EXPECT_EQ(log.take().size(), 1u);  // the reset
  }
  probeMonitor.resetAlarm(&slot);  // an empty slot does nothing

  // This form returns the session instead of filling a slot, and takes the value before the limit.
  // Each of the five passes above raised a session of its own, so this one is number 6.
  kest::KsAlarm::Ref<AlarmSession> s = probeMonitor.setAlarm("lo", 1.0, 3.0, kest::KsAlarm::MonitoringKind::LowLow);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->monitoringKind(), 4);
  zr_com_pump_events();
  EXPECT_EQ(log.take(), (Lines{"+LowLow 1 #6"}));
  EXPECT_EQ(log.lastValues, "LimitText=lo Limit=3[gProbe] MonitoredValue=1[gProbe]");
  s->reset();
}

}  // namespace
