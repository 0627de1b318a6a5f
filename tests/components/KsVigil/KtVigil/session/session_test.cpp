// Alarm sessions and their change events: what one public operation publishes in
// each state and acknowledgement mode, aggregation of children into a parent, and how
// long a session lives while its events are undelivered.
#include <gtest/gtest.h>
#include "kest/ExitList.hpp"
#include "session/ChangeFilter.hpp"
#include "session/LocalSessionTracker.hpp"
#include "session/SessionContainer.hpp"
#include "vigil_fixture.hpp"

using namespace vigiltest;
using kest::KsAlarm::Behavior::AUTO_RESET;
using kest::KsAlarm::Behavior::TIME_STAMP;

namespace {

class SessionTest : public SessionFixture {};

// What a change filter hands its owner, as "kind#access".
struct Seen {
  std::vector<std::string> changes;
  void onSessionChanged(const kest::KsAlarm::SessionChanged& c, uint32_t access) {
    changes.push_back(changeText(c.kind, c.finished) + "#" + std::to_string(access));
  }
};

enum Op { Activate, Reset, Acknowledge };

bool run(AlarmSession& s, Op op) {
  switch (op) {
    case Activate: return s.activate();
    case Reset: return s.reset();
    case Acknowledge: return s.acknowledge();
  }
  return false;
}

struct StateCase {
  const char* what;
  uint32_t mode;
  uint32_t behavior;
  std::vector<Op> before;  // brings the session into the starting state
  Op op;
  bool result;
  uint32_t state;
  Changes events;          // the events the operation published, each its changes
};

TEST_F(SessionTest, EachOperationPublishesItsChangesInOneEventPerStateAndMode) {
  const StateCase cases[] = {
      {"mode 1 activate", 1, 0, {}, Activate, true, 2, {{"2"}}},
      {"mode 0 activate acknowledges itself", 0, 0, {}, Activate, true, 6, {{"2", "4"}}},
      {"mode 0 auto reset closes in one event", 0, AUTO_RESET, {}, Activate, true, 5, {{"2", "3", "4f"}}},
      {"mode 1 auto reset ends inactive", 1, AUTO_RESET, {}, Activate, true, 0, {{"2", "3"}}},
      {"reset of an inactive session posts an empty event", 1, 0, {}, Reset, false, 0, {{}}},
      {"acknowledge of a never activated session closes it", 1, 0, {}, Acknowledge, true, 5, {{"4f"}}},
      {"mode 1 reset of an active session", 1, 0, {Activate}, Reset, true, 0, {{"3"}}},
      {"mode 1 acknowledge of an active session", 1, 0, {Activate}, Acknowledge, true, 6, {{"4"}}},
      {"mode 1 reset of an acknowledged one closes it", 1, 0, {Activate, Acknowledge}, Reset, true, 5, {{"3f"}}},
      {"mode 1 acknowledge twice changes nothing", 1, 0, {Activate, Acknowledge}, Acknowledge, false, 6, {{}}},
      {"mode 0 reset closes, the automatic acknowledgement finds it closed", 0, 0, {Activate}, Reset, false, 5,
       {{"3f"}}},
      {"mode 2 refuses acknowledging an active session", 2, 0, {Activate}, Acknowledge, false, 2, {{}}},
      {"mode 2 acknowledges after the reset", 2, 0, {Activate, Reset}, Acknowledge, true, 5, {{"4f"}}},
      {"mode 3 setting again withdraws the acknowledgement", 3, 0, {Activate, Acknowledge}, Activate, true, 2,
       {{"5"}}},
      {"active again without snippets or time stamp publishes nothing", 1, 0, {Activate}, Activate, false, 2, {}},
      {"active again with time stamp publishes a data update", 1, TIME_STAMP, {Activate}, Activate, false, 2,
       {{"6"}}},
      {"a closed session takes no activation and publishes nothing", 1, 0, {Acknowledge}, Activate, false, 5, {}},
      {"a closed session still posts the reset's empty event", 1, 0, {Acknowledge}, Reset, false, 5, {{}}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = properties(c.mode, c.behavior);
    Ref<AlarmSession> s = session(*p);
    for (Op op : c.before) run(*s, op);
    pumped();
    EXPECT_EQ(run(*s, c.op), c.result);
    EXPECT_EQ(s->getState(), c.state);
    EXPECT_EQ(pumped(), c.events);
  }
}

TEST_F(SessionTest, ScenarioOfOneAlarmFromRaisingToCollection) {
  Registry owner = makeRegistry("Line1");
  auto p = properties(1);
  kest::KsAlarm::SessionContainer table;
  kest::KsAlarm::LocalSessionTracker tracker(table, nullptr, false);
  Seen seen;
  kest::KsAlarm::ChangeFilter<Seen> filter(seen);
  filter.setRegistry(owner);
  filter.attachTo(eventService());
  Ref<AlarmSession> s;
  ASSERT_EQ(tracker.createNew("Overheat", *p, &s), 0);
  s->changeOwner(owner);
  const uint32_t inUse = AlarmSession::sessionsInUse();

  EXPECT_TRUE(s->activate());
  EXPECT_EQ(s->getState(), 2u);
  EXPECT_EQ(pumped(), (Changes{{"2"}}));
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].source, owner.get());
  EXPECT_EQ(recorder.events[0].sessionId, s->getId());

  EXPECT_TRUE(s->acknowledge());
  EXPECT_EQ(s->getState(), 6u);
  EXPECT_EQ(pumped(), (Changes{{"4"}}));

  EXPECT_TRUE(s->reset());
  EXPECT_EQ(s->getState(), 5u);
  s.reset();
  // Held back: the undelivered event keeps the closed session and its entry.
  tracker.performGC_();
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(AlarmSession::sessionsInUse(), inUse);
  EXPECT_EQ(pumped(), (Changes{{"3f"}}));
  tracker.performGC_();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(AlarmSession::sessionsInUse(), inUse - 1);
  EXPECT_EQ(SessionChangeEvent::eventsInUse(), 0u);
  // The owner's filter saw every change in order, with the right to acknowledge.
  EXPECT_EQ(seen.changes, (std::vector<std::string>{"2#3", "4#3", "3f#3"}));
  filter.detach();
}

TEST_F(SessionTest, DeliveryAtPostRunsSubscribersInsideTheOperation) {
  auto p = properties(1);
  Ref<AlarmSession> s = session(*p);
  zr_com_set_deliver_at_post(TRUE);
  EXPECT_TRUE(s->activate());
  ASSERT_EQ(recorder.events.size(), 1u);  // before any pump
  EXPECT_EQ(recorder.events[0].changes, (std::vector<std::string>{"2"}));
  EXPECT_EQ(recorder.events[0].stateAtDelivery, 2u);
  EXPECT_EQ(zr_com_pending_events(), 0u);
}

TEST_F(SessionTest, ParentStaysActiveUntilItsLastActiveChildIsReset) {
  auto pp = properties(1);
  auto pc = properties(1);
  Ref<AlarmSession> parent = session(*pp, "Line");
  Ref<AlarmSession> a = session(*pc, "A");
  Ref<AlarmSession> b = session(*pc, "B");
  for (AlarmSession* child : {a.get(), b.get()}) {
    child->setParent(parent);
    parent->addChild_(*child);
  }
  parent->addChild_(*a);  // already a child: not added twice
  parent->activate();
  a->activate();
  b->activate();
  pumped();

  EXPECT_TRUE(a->reset());
  EXPECT_EQ(parent->getState(), 2u);
  EXPECT_EQ(pumped(), (Changes{{"3"}}));

  EXPECT_TRUE(b->reset());
  EXPECT_EQ(parent->getState(), 0u);
  // The parent's reset runs inside the child's and posts its own event first.
  pumped();
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[0].sessionId, parent->getId());
  EXPECT_EQ(recorder.events[0].changes, (std::vector<std::string>{"3"}));
  EXPECT_EQ(recorder.events[1].sessionId, b->getId());

  // Acknowledging the parent passes on to each child, each with its own event.
  EXPECT_TRUE(parent->acknowledge());
  EXPECT_EQ(pumped(), (Changes{{"4f"}, {"4f"}, {"4f"}}));
  // Closed children have left their parent.
  EXPECT_FALSE(a->parent());
  EXPECT_FALSE(parent->firstChild());
}

// In mode 3 setting a child again withdraws the acknowledgement of every ancestor in
// turn, each with its own event, also when the child itself was not acknowledged.
TEST_F(SessionTest, SettingAgainWithdrawsTheAcknowledgementOfEveryAncestor) {
  struct Case {
    const char* what;
    bool childAcknowledged;
    bool result;
    std::vector<int> withdrawn;  // sessions in publishing order: 0 child, 1 parent, 2 grandparent
  } cases[] = {
      {"all acknowledged", true, true, {0, 1, 2}},
      {"only the ancestors acknowledged", false, false, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = properties(3);
    Ref<AlarmSession> line[3] = {session(*p, "Child"), session(*p, "Parent"), session(*p, "Grandparent")};
    for (int i = 0; i < 3; ++i) {
      line[i]->activate();
      if (i > 0 || c.childAcknowledged) line[i]->acknowledge();
    }
    for (int i = 0; i < 2; ++i) {
      line[i]->setParent(line[i + 1]);
      line[i + 1]->addChild_(*line[i]);
    }
    pumped();
    EXPECT_EQ(line[0]->activate(), c.result);
    pumped();
    std::vector<int> seen;
    for (const DeliveredEvent& e : recorder.events) {
      EXPECT_EQ(e.changes, (std::vector<std::string>{"5"}));
      for (int i = 0; i < 3; ++i)
        if (e.sessionId == line[i]->getId()) seen.push_back(i);
    }
    EXPECT_EQ(seen, c.withdrawn);
    for (const Ref<AlarmSession>& s : line) EXPECT_EQ(s->getState(), 2u);
    for (const Ref<AlarmSession>& s : line) s->disable();
  }
}

TEST_F(SessionTest, DisableCutsTheHierarchyAndClosesWithoutAnEvent) {
  auto p = properties(1);
  Ref<AlarmSession> parent = session(*p, "Line");
  Ref<AlarmSession> child = session(*p, "A");
  child->setParent(parent);
  parent->addChild_(*child);
  parent->activate();
  pumped();
  parent->disable();
  EXPECT_EQ(parent->getState(), 1u);
  EXPECT_FALSE(parent->firstChild());
  EXPECT_FALSE(child->parent());
  EXPECT_EQ(pumped(), Changes{});
  EXPECT_FALSE(parent->activate());
}

TEST_F(SessionTest, SessionReleasedBeforeDeliveryLivesUntilItsEventIsFinished) {
  auto p = properties(1);
  const uint32_t before = AlarmSession::sessionsInUse();
  Ref<AlarmSession> s = session(*p);
  s->activate();
  AlarmSession* raw = s.get();
  s.reset();
  EXPECT_EQ(AlarmSession::sessionsInUse(), before + 1);
  EXPECT_EQ(raw->holdCount(), 1u);
  EXPECT_EQ(pumped(), (Changes{{"2"}}));
  EXPECT_EQ(AlarmSession::sessionsInUse(), before);

  // finish and then dispose release the hold once.
  Ref<AlarmSession> t = session(*p);
  SessionChangeEvent* e = SessionChangeEvent::create(*t);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(t->holdCount(), 1u);
  EXPECT_TRUE(e->finish());
  EXPECT_EQ(t->holdCount(), 0u);
  e->dispose();
  EXPECT_EQ(t->holdCount(), 0u);
  EXPECT_EQ(t->referenceCount(), 1u);
  EXPECT_FALSE(e->isOfType(0x4090F021u));
  EXPECT_TRUE(e->isOfType(0x4090F020u));
}

// The hold count must not overflow: 300 undelivered data updates keep the session
// alive, and it goes only with the last delivery.
TEST_F(SessionTest, ThreeHundredUndeliveredEventsKeepAReleasedSessionAlive) {
  auto p = properties(1, TIME_STAMP);
  const uint32_t before = AlarmSession::sessionsInUse();
  Ref<AlarmSession> s = session(*p);
  s->activate();
  for (int i = 0; i < 299; ++i) s->activate();
  AlarmSession* raw = s.get();
  EXPECT_EQ(raw->holdCount(), 300u);
  s.reset();
  EXPECT_EQ(AlarmSession::sessionsInUse(), before + 1);
  recorder.events.clear();
  zr_com_pump_events();
  ASSERT_EQ(recorder.events.size(), 300u);
  EXPECT_EQ(recorder.events.back().changes, (std::vector<std::string>{"6"}));
  EXPECT_EQ(AlarmSession::sessionsInUse(), before);
  EXPECT_EQ(SessionChangeEvent::eventsInUse(), 0u);
}

TEST_F(SessionTest, SwitchedOffAlarmChangesStateButPublishesNothing) {
  auto p = properties(1);
  p->disabled = true;
  Ref<AlarmSession> s = session(*p);
  EXPECT_TRUE(s->activate());
  EXPECT_TRUE(s->reset());
  EXPECT_EQ(s->getState(), 0u);
  EXPECT_EQ(pumped(), Changes{});
}

TEST_F(SessionTest, RefusedPostGivesTheEventBackAndLetsTheSessionGo) {
  auto p = properties(1);
  const uint32_t before = AlarmSession::sessionsInUse();
  Ref<AlarmSession> s = session(*p);
  zr_fault_arm("event.post", 1);
  EXPECT_TRUE(s->activate());
  EXPECT_EQ(s->holdCount(), 0u);
  EXPECT_EQ(SessionChangeEvent::eventsInUse(), 0u);
  s.reset();
  EXPECT_EQ(AlarmSession::sessionsInUse(), before);
}

TEST_F(SessionTest, SessionsCountFromOneAfterTheExitListRan) {
  ASSERT_EQ(AlarmSession::sessionsInUse(), 0u);
  kest_finalize();
  auto p = properties(1);
  Ref<AlarmSession> first = session(*p, "A");
  Ref<AlarmSession> second = session(*p, "B");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getId(), 1u);
  EXPECT_EQ(second->getId(), 2u);
}

TEST_F(SessionTest, NamesLongerThanTheInlineRoomAreKeptWhole) {
  auto p = properties(1);
  const std::string name(80, 'n');
  Ref<AlarmSession> s = session(*p, name.c_str());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name(), name);
  ASSERT_TRUE(s->setContextPath(std::string(40, 'c')));
  EXPECT_TRUE(s->contextPathEquals(std::string(40, 'c')));
}

}  // namespace
