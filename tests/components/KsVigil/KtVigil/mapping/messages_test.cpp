// Alarm messages: sent once per activation when its change event arrives, formatted
// with the activation's attached values; other changes send nothing; a missing or
// refusing messenger is logged per message; nothing is queued without an event
// service, and an entry that its activation event has passed is dropped once its
// session closes instead of standing for a later session.
#include "mapping_fixture.hpp"
#include "recording_messenger.hpp"

namespace {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::Ref;
using kest::KsAlarm::VigilStatus::MESSAGE_REFUSED;
using kest::KsAlarm::VigilStatus::NO_MESSENGER;
using zrtest::RecordingMessenger;

constexpr const char* SEND_ALL =
    "Mapping/[0]/Alarm : STRING = *\nMapping/[0]/[0]/Type : STRING = SendMessage\n"
    "BySeverity/[0]/Severity : STRING = 0..9\nBySeverity/[0]/[0]/Type : STRING = SendMessage\n";
constexpr const char* ALARMS =
    "[0]/Name : STRING = A\n[0]/Message : STRING = Alarm A\n"
    "[1]/Name : STRING = T\n[1]/Message : STRING = Temp {&Temp}\n";

class Messages : public vigilmap::MappingFixture {
 protected:
  void withMessenger(Core& c) {
    messenger = RecordingMessenger::registerIn(*c.registry);
    ASSERT_NE(messenger, nullptr);
    owner = &c;
  }
  void TearDown() override {
    if (messenger != nullptr) RecordingMessenger::unregisterFrom(*owner->registry, messenger);
    MappingFixture::TearDown();
  }
  RecordingMessenger* messenger = nullptr;
  Core* owner = nullptr;
};

TEST_F(Messages, OneMessagePerActivationWhenItsEventArrives) {
  Core& c = core("Line1", nullptr, SEND_ALL, ALARMS);
  withMessenger(c);
  messenger->setLanguage("de");
  Ref<AlarmSession> a = raise(c, "A");  // name and severity mapping both send
  EXPECT_EQ(c->messages().queued(), 2u);
  zr_com_pump_events();
  EXPECT_EQ(messenger->texts(), (std::vector<std::string>{"Alarm A"}));
  EXPECT_EQ(c->messages().queued(), 0u);
  a->reset();  // other changes send nothing
  zr_com_pump_events();
  EXPECT_EQ(messenger->texts().size(), 1u);
  a->activate();  // a fresh activation is mapped again
  zr_com_pump_events();
  EXPECT_EQ(messenger->texts(), (std::vector<std::string>{"Alarm A", "Alarm A"}));
  a->acknowledge();
  a->reset();
  zr_com_pump_events();
  EXPECT_EQ(messenger->texts().size(), 2u);

  kest::IAlarmBuilder* builder = nullptr;
  kest::IAlarmSession* t = nullptr;
  ASSERT_EQ(c->core().create("T", &builder, &t), 0);
  builder->attachInt32("Temp", 71);
  builder->set();
  builder->release();
  zr_com_pump_events();
  EXPECT_EQ(messenger->texts().back(), "Temp 71");
  t->reset();
  t->release();
}

TEST_F(Messages, AQueuedSessionWaitsThroughOtherChanges) {
  Core& c = core("Line1", nullptr, "", ALARMS);
  withMessenger(c);
  Ref<AlarmSession> a = raise(c, "A");
  zr_com_pump_events();  // its activation went by before it was queued
  c->messages().sendMessage(*a);
  a->acknowledge();
  zr_com_pump_events();
  EXPECT_TRUE(messenger->texts().empty());
  EXPECT_EQ(c->messages().queued(), 1u);  // still active: kept
  a->reset();  // acknowledged and reset: closed
  zr_com_pump_events();
  Ref<AlarmSession> b = raise(c, "B");  // the next event finds it without events on their way
  zr_com_pump_events();
  EXPECT_EQ(c->messages().queued(), 0u);
  b->reset();
}

TEST_F(Messages, AMissingOrRefusingMessengerIsLoggedPerMessage) {
  Core& c = core("Line1", nullptr, SEND_ALL, ALARMS);
  zr_diag_clear();
  Ref<AlarmSession> a = raise(c, "A");
  zr_com_pump_events();
  Ref<AlarmSession> b = raise(c, "T");
  zr_com_pump_events();
  EXPECT_EQ(vigilsvc::loggedTexts(NO_MESSENGER).size(), 2u);
  withMessenger(c);
  EXPECT_TRUE(c->messages().hasMessenger());
  zr_fault_arm("messenger.send", 1);
  a->reset();
  a->activate();
  zr_com_pump_events();
  ASSERT_EQ(vigilsvc::loggedTexts(MESSAGE_REFUSED).size(), 1u);
  EXPECT_TRUE(messenger->texts().empty());  // lost, and not queued again
  EXPECT_EQ(c->messages().queued(), 0u);
  bool origin = false;
  for (uint32_t i = 0; i < zr_diag_count(); ++i) {
    zr_diag_record r;
    if (zr_diag_get(i, &r) && r.status == MESSAGE_REFUSED && r.arg_count > 0) origin = true;
  }
  EXPECT_TRUE(origin);
  c->messages().setMessenger(nullptr);
  EXPECT_FALSE(c->messages().hasMessenger());
  a->reset();
  b->reset();
}

TEST_F(Messages, NothingIsQueuedWithoutAnEventService) {
  Core& c = core("Line1", nullptr, SEND_ALL, ALARMS);
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Event"));
  for (int i = 0; i < 5; ++i) {
    Ref<AlarmSession> a = raise(c, "A");
    a->reset();
    a->acknowledge();
  }
  EXPECT_FALSE(c->messages().subscribed());
  EXPECT_EQ(c->messages().queued(), 0u);
  EXPECT_TRUE(zr_com_republish("kest.Com.Event"));
}

TEST_F(Messages, AnEntryPassedByItsActivationNeverSendsForALaterSession) {
  // The aggregating alarm G is made (and its activation delivered) before it is mapped
  // to its message.
  Core& c = core("Line1", nullptr,
                 "Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = AggregateLocal\n"
                 "Mapping/[0]/[0]/Name : STRING = G\n"
                 "Mapping/[1]/Alarm : STRING = G\nMapping/[1]/[0]/Type : STRING = SendMessage\n",
                 "[0]/Name : STRING = G\n[0]/Message : STRING = Group\n[1]/Name : STRING = C\n"
                 "[1]/Message : STRING = Other\n");
  withMessenger(c);
  zr_com_set_deliver_at_post(TRUE);
  Ref<AlarmSession> a = raise(c, "A");
  Ref<AlarmSession> g = a->parent();
  ASSERT_TRUE(g);
  EXPECT_EQ(c->messages().queued(), 1u);
  const uint32_t gId = g->getId();
  g.reset();
  a->reset();  // G resets with its last child
  kest::IAlarmSession* found = nullptr;
  ASSERT_EQ(c->core().findSessionById(gId, &found, 1), 0);
  found->acknowledge();  // closed now
  found->release();
  a->acknowledge();
  uint32_t active = 0, pending = 0;
  c->run(active, pending);
  for (int i = 0; i < 4; ++i) {  // later sessions, some of them in G's old place
    kest::IAlarmSession* other = nullptr;
    ASSERT_EQ(c->core().createAndSetNew("C", &other), 0);
    other->reset();
    other->acknowledge();
    other->release();
    c->run(active, pending);
  }
  EXPECT_TRUE(messenger->texts().empty());
  EXPECT_EQ(c->messages().queued(), 0u);
  zr_com_set_deliver_at_post(FALSE);
}

}  // namespace
