// Two cores, Plant above Line1: a HighHigh temperature sets the reaction "Stop" in
// Line1 and stays there; another alarm escalates by the default list to Plant, which
// owns it under the path "Line1" and sends its message once its activation arrives; the
// reaction holds after the reset until the acknowledgement.
#include "mapping_fixture.hpp"
#include "recording_messenger.hpp"

namespace {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::Ref;

class MappingScenario : public vigilmap::MappingFixture {};

TEST_F(MappingScenario, ReactionStaysEscalationMessagesAtThePlant) {
  Core& plant = core("Plant", nullptr,
                     "Mapping/[0]/Alarm : STRING = Line1.*\nMapping/[0]/[0]/Type : STRING = SendMessage\n");
  Core& line1 = core("Line1", &plant,
                     "Mapping/[0]/Alarm : STRING = Temp*#HighHigh\nMapping/[0]/[0]/Type : STRING = Reaction\n"
                     "Mapping/[0]/[0]/Name : STRING = Stop\nDefault/[0]/Type : STRING = Escalate\n",
                     "[0]/Name : STRING = TempTank\n[1]/Name : STRING = Pressure\n"
                     "[1]/Message : STRING = Pressure too high\n");
  zrtest::RecordingMessenger* messenger = zrtest::RecordingMessenger::registerIn(*plant.registry);
  ASSERT_NE(messenger, nullptr);

  // The application asks through the core's reaction service.
  Tavik::Pointer<KV::IAbstractService> found;
  line1.registry->find(found, "kest.Vigil.Reaction", KV::kServiceKind);
  Tavik::Pointer<kest::KsAlarm::IReactionService> reactions =
      kest::serviceCast<kest::KsAlarm::IReactionService>(found);
  ASSERT_TRUE(reactions);
  Ref<AlarmSession> temp = raise(line1, "TempTank", 8);
  EXPECT_TRUE(reactions->isReactionSet("Stop"));
  EXPECT_TRUE(temp->isOwnedBy(line1.registry.get()));
  EXPECT_TRUE(plant->mapped().empty());  // nothing escalates

  Ref<AlarmSession> pressure = raise(line1, "Pressure");
  EXPECT_EQ(plant->mapped(), (std::vector<std::string>{"Line1|Pressure"}));
  EXPECT_TRUE(pressure->isOwnedBy(plant.registry.get()));
  EXPECT_TRUE(pressure->contextPathEquals("Line1"));
  EXPECT_TRUE(messenger->texts().empty());  // not before its activation event arrives
  zr_com_pump_events();
  ASSERT_EQ(messenger->sent().size(), 1u);
  EXPECT_EQ(messenger->sent()[0].text, "Pressure too high");
  EXPECT_EQ(messenger->sent()[0].reference, 0u);
  EXPECT_EQ(messenger->sent()[0].flag, 1u);
  zr_com_pump_events();
  EXPECT_EQ(messenger->sent().size(), 1u);

  temp->reset();  // reactions are kept until acknowledged by default
  EXPECT_TRUE(reactions->isReactionSet("Stop"));
  temp->acknowledge();
  EXPECT_FALSE(reactions->isReactionSet("Stop"));
  pressure->reset();
  pressure->acknowledge();
  zrtest::RecordingMessenger::unregisterFrom(*plant.registry, messenger);
}

}  // namespace
