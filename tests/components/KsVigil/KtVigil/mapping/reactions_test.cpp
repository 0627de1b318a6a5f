// The reaction monitor: which sessions hold a reaction, when they let it go (at once,
// or with reactions kept until acknowledged only then), sessions listed once, any
// number of reaction names, and sessions that let a reaction go dropped when it is set
// again even if nobody asks for it.
#include "mapping/ReactionService.hpp"
#include "mapping_fixture.hpp"

namespace {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::Behavior::REACTION_UNTIL_ACKNOWLEDGED;
using kest::KsAlarm::ReactionMonitor;
using kest::KsAlarm::Ref;

class Reactions : public vigiltest::SessionFixture {
 protected:
  Ref<AlarmSession> active(bool untilAcknowledged) {
    Ref<kest::KsAlarm::PropertySet> p = vigiltest::properties(1);
    p->setBehavior(REACTION_UNTIL_ACKNOWLEDGED, untilAcknowledged);
    Ref<AlarmSession> s = session(*p);
    s->activate();
    return s;
  }
  ReactionMonitor monitor;
};

TEST_F(Reactions, ASessionHoldsItsReactionWhileActiveOrUntilAcknowledged) {
  EXPECT_FALSE(monitor.isReactionSet("Stop"));
  EXPECT_FALSE(monitor.isReactionSet(""));
  for (bool until : {false, true}) {
    SCOPED_TRACE(until);
    Ref<AlarmSession> s = active(until);
    monitor.setReaction("Stop", *s);
    EXPECT_TRUE(monitor.isReactionSet("Stop"));
    EXPECT_FALSE(monitor.isReactionSet("stop"));  // names are compared exactly
    s->reset();
    EXPECT_EQ(monitor.isReactionSet("Stop"), until);
    s->acknowledge();
    EXPECT_FALSE(monitor.isReactionSet("Stop"));
  }
}

TEST_F(Reactions, SessionsAreListedOnceAndEachHoldsTheReaction) {
  Ref<AlarmSession> a = active(false);
  Ref<AlarmSession> b = active(false);
  monitor.setReaction("Stop", *a);
  monitor.setReaction("Stop", *a);
  monitor.setReaction("Stop", *b);
  EXPECT_EQ(monitor.sessionCount("Stop"), 2u);
  a->reset();
  a->acknowledge();
  EXPECT_TRUE(monitor.isReactionSet("Stop"));
  EXPECT_EQ(monitor.sessionCount("Stop"), 1u);
  for (int i = 0; i < 33; ++i) monitor.setReaction("R" + std::to_string(i), *b);
  EXPECT_EQ(monitor.reactionCount(), 34u);
  EXPECT_TRUE(monitor.isReactionSet("R32"));
}

TEST_F(Reactions, SettingAReactionDropsTheSessionsThatLetItGo) {
  const uint32_t before = AlarmSession::sessionsInUse();
  for (int i = 0; i < 50; ++i) {  // a reaction the application never asks for
    Ref<AlarmSession> s = active(false);
    monitor.setReaction("Horn", *s);
    s->reset();
    s->acknowledge();
  }
  zr_com_pump_events();
  EXPECT_EQ(monitor.sessionCount("Horn"), 1u);  // only the last one is still listed
  EXPECT_LE(AlarmSession::sessionsInUse(), before + 1);
}

TEST_F(Reactions, TheServiceAnswersThroughItsInterface) {
  auto* service = new kest::KsAlarm::StdReactionService();
  EXPECT_TRUE(service->hasInterface(kest::KsAlarm::IReactionService::id_));
  EXPECT_EQ(kest::KsAlarm::IReactionService::id_.number, 0x7A754A11u);
  EXPECT_STREQ(service->getInstanceName(), "kest.Vigil.Reaction");
  Ref<AlarmSession> s = active(false);
  service->monitor().setReaction("Stop", *s);
  kest::KsAlarm::IReactionService& asked = *service;
  EXPECT_TRUE(asked.isReactionSet("Stop"));
  s->reset();
  EXPECT_EQ(service->remove(), 0);
}

}  // namespace
