// One alarm system end to end: a core loaded from its configuration raises a
// configured alarm with a snippet's process value, names its category, counts it once
// its handler took ownership, refuses the early acknowledgement, and a component's local
// alarm service from the factory raises only its declared alarm.
#include "../session/vigil_fixture.hpp"
#include "service/LocalAlarmService.hpp"
#include "service_fixture.hpp"
#include "vigil_core_adapter.hpp"
#include "zr/sim/pv.h"

namespace {

using vigiltest::makeRegistry;

class Scenario : public vigiltest::SessionFixture {};

TEST_F(Scenario, CoreAndLocalServiceRaiseTheirAlarms) {
  // The value is a four-byte REAL here, while the snippet must deliver it as Float64. 87.5 is
  // exact in both formats, so the later comparison needs no tolerance.
  float temp = 87.5f;
  zr_pv_declare_basic("gTemp", &temp, ZR_IEC_REAL);
  // All sections have to be loaded before onCreated, because nothing in this test asks the core to
  // read them again. Acknowledge mode 2 and the snippet flag set here decide what the session does
  // further down.
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Configuration",
                                  "[0]/Name : STRING = Overheat\n[0]/Severity : UDINT = 4\n[0]/Code : UDINT = 1001\n"
                                  "[0]/Message : STRING = Temp {&Temperature}\n"
                                  "[0]/Behavior/Acknowledge : DINT = 2\n"
                                  "[0]/Behavior/DataUpdate/Activation/Snippets : BOOL = TRUE\n"),
            0);
  // The pattern Over* is a prefix match, so this snippet applies to Overheat, and its key is the
  // name the message uses between the braces.
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Snippets",
                                  "[0]/Key : STRING = Temperature\n[0]/Alarm : STRING = Over*\n"
                                  "[0]/Value/Type : DINT = 1\n[0]/Value/PV : STRING = gTemp\n"),
            0);
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Categories",
                                  "[0]/Name : STRING = Critical\n[0]/SourceProperty/Severity : STRING = 3..5\n"),
            0);
  // This line starts with the section name and not with a bracket, so the fixture's escaping
  // leaves it as it stands.
  ASSERT_EQ(vigilsvc::loadSection("UserMgmt", "Alarms",
                                  "kest.Vigil.Core.Configuration/[0]/Name : STRING = LoginFailed\n"),
            0);

  vigiltest::Registry line1 = makeRegistry("Line1");
  vigiltest::CoreAdapter core;
  ASSERT_EQ(core.onCreated(line1), 0);

  uint32_t id = 0;
  kest::IAlarmSession* session = nullptr;
  ASSERT_EQ(core.core().createOrSetExisting("Overheat", &id, &session), 0);
  EXPECT_EQ(id, 1u);
  // Anything recorded while the core came up is dropped, so the single event expected after
  // pumping can only belong to this activation.
  recorder.events.clear();
  zr_com_pump_events();
  ASSERT_EQ(recorder.events.size(), 1u);
  ASSERT_EQ(recorder.events[0].changes, (std::vector<std::string>{"2"}));
  ASSERT_TRUE(recorder.events[0].values[0]);
  kest::KsAlarm::Variant value;
  llvm::StringRef unit;
  ASSERT_TRUE(recorder.events[0].values[0]->tryGet("Temperature", value, unit));
  EXPECT_EQ(value.getType(), kest::KsAlarm::Variant::Float64);
  EXPECT_DOUBLE_EQ(value.getFloat64(), 87.5);
  // The snippet configures no unit, and the name of the process variable comes back in its place.
  EXPECT_EQ(unit, "gTemp");
  // Severity 4 lies inside the configured range 3..5, which is enough for the category.
  EXPECT_EQ(core.categories().getCategory(4, 1001).text(), "Critical");

  uint32_t active = 0, pending = 0;
  core.run(active, pending);
  EXPECT_EQ(active, 1u);
  EXPECT_EQ(pending, 1u);
  EXPECT_FALSE(session->acknowledge());  // mode 2: only once inactive
  session->release();

  // The component's registry hangs below Line1, where the core lives, so the local service can
  // reach that core and its alarm shows up in the core's mapped list.
  vigiltest::Registry users = makeRegistry("UserMgmt", line1);
  kest::KsAlarm::StdVigilFactory factory;
  kest::IVigilService* local = factory.createAlarmService(users.get());
  ASSERT_NE(local, nullptr);
  uint32_t localId = 0;
  EXPECT_EQ(local->createOrSetExisting("LoginFailed", &localId, nullptr), 0);
  EXPECT_NE(localId, 0u);
  const std::vector<std::string> mapped = core.mapped();
  EXPECT_EQ(mapped.back(), "UserMgmt|LoginFailed");
  uint32_t otherId = 0;
  // A refused name leaves the id untouched at 0 and creates no session, which the search by name
  // confirms.
  EXPECT_EQ(local->createOrSetExisting("Other", &otherId, nullptr), kest::KsAlarm::VigilStatus::NOT_DECLARED);
  EXPECT_EQ(otherId, 0u);
  kest::IAlarmSession* none = nullptr;
  EXPECT_EQ(local->findSessionByName("Other", &none, 0), kest::KsAlarm::VigilStatus::SESSION_NOT_FOUND);

  // Teardown runs from the inside out: first the core, then the child registry, then its parent.
  core.shutdown();
  EXPECT_EQ(users->remove(), 0);
  EXPECT_EQ(line1->remove(), 0);
}

}  // namespace
