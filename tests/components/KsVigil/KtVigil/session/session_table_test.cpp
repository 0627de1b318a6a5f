// Session tables and the local session tracker: creating, setting again by id and by
// name, and collecting finished sessions only once no undelivered event holds them.
#include <gtest/gtest.h>
#include "session/LocalSessionTracker.hpp"
#include "session/SessionContainer.hpp"
#include "vigil_fixture.hpp"

using namespace vigiltest;
using kest::KsAlarm::IsSessionWithName;
using kest::KsAlarm::IsSessionWithNameAndContext;
using kest::KsAlarm::LocalSessionTracker;
using kest::KsAlarm::SessionContainer;
using kest::KsAlarm::Behavior::MULTIPLE_INSTANCES;

namespace {

class TableTest : public SessionFixture {
 protected:
  SessionContainer table;
};

TEST_F(TableTest, SettingAgainReusesTheOpenSessionUnlessEveryRaiseIsANewInstance) {
  struct Case {
    uint32_t behavior;
    bool secondCreated;
    bool sameSession;
  } cases[] = {{0, false, true}, {MULTIPLE_INSTANCES, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behavior);
    SessionContainer t;
    LocalSessionTracker tracker(t, nullptr, true);
    auto p = properties(1, c.behavior);
    Ref<AlarmSession> first, second;
    bool created = false;
    ASSERT_EQ(tracker.setExisitingOrCreateNew(0, "Overheat", *p, &first, created), 0);
    EXPECT_TRUE(created);
    first->activate();
    ASSERT_EQ(tracker.setExisitingOrCreateNew(0, "Overheat", *p, &second, created), 0);
    EXPECT_EQ(created, c.secondCreated);
    EXPECT_EQ(first == second, c.sameSession);
    EXPECT_EQ(t.size(), c.sameSession ? 1u : 2u);
  }
}

// An open session of the same name that the table holds only for the core (flag 2),
// entered before the one raised here, does not make every set a new session.
TEST_F(TableTest, SetByNameReusesTheSessionRaisedHerePastOnesOnlyTheCoreHolds) {
  LocalSessionTracker tracker(table, nullptr, false);
  auto p = properties(1);
  Ref<AlarmSession> held = AlarmSession::create("Overheat", *p, nullptr, Registry());
  held->activate();
  {
    KV::Core::MutexLock g(table.lock());
    ASSERT_TRUE(table.append(*held, kest::KsAlarm::SessionFlags::OWNED));
  }
  Ref<AlarmSession> first, second;
  bool created = false;
  ASSERT_EQ(tracker.setExisitingOrCreateNew(0, "Overheat", *p, &first, created), 0);
  EXPECT_TRUE(created);
  EXPECT_NE(first, held);
  first->activate();
  ASSERT_EQ(tracker.setExisitingOrCreateNew(0, "Overheat", *p, &second, created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(second, first);
  EXPECT_EQ(table.size(), 2u);
  table.clear();
}

TEST_F(TableTest, SetByIdFindsTheTrackedSessionEvenClosedUntilItIsCollected) {
  LocalSessionTracker tracker(table, nullptr, false);
  auto p = properties(1);
  Ref<AlarmSession> s;
  bool created = false;
  ASSERT_EQ(tracker.setExisitingOrCreateNew(0, "Overheat", *p, &s, created), 0);
  const uint32_t id = s->getId();
  s->acknowledge();  // closed
  pumped();
  Ref<AlarmSession> again;
  ASSERT_EQ(tracker.setExisitingOrCreateNew(id, "Overheat", *p, &again, created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(again, s);
  EXPECT_EQ(again->getState(), 5u);
  // By name a closed session is passed over: a new one is made.
  Ref<AlarmSession> byName;
  ASSERT_EQ(tracker.setExisitingOrCreateNew(0, "Overheat", *p, &byName, created), 0);
  EXPECT_TRUE(created);
  EXPECT_NE(byName, s);
  // Once collected, the old id leads to the by-name path.
  s.reset();
  again.reset();
  tracker.performGC_();
  Ref<AlarmSession> viaName;
  ASSERT_EQ(tracker.setExisitingOrCreateNew(id, "Overheat", *p, &viaName, created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(viaName, byName);
}

TEST_F(TableTest, LocalTrackersCollectAtTheNextCreationTheCoreOnlyWhenAsked) {
  auto p = properties(1);
  for (bool local : {true, false}) {
    SCOPED_TRACE(local);
    SessionContainer t;
    LocalSessionTracker tracker(t, nullptr, local);
    Ref<AlarmSession> s;
    ASSERT_EQ(tracker.createNew("A", *p, &s), 0);
    s->acknowledge();
    // Held by its undelivered event: stays through a collection.
    tracker.performGC_();
    EXPECT_EQ(t.size(), 1u);
    pumped();
    ASSERT_EQ(tracker.createNew("B", *p, nullptr), 0);
    EXPECT_EQ(t.size(), local ? 1u : 2u);
    tracker.performGC_();
    EXPECT_EQ(t.size(), 1u);
  }
}

TEST_F(TableTest, SwitchedOffAlarmCreatesNothingAndLeavesTheOutput) {
  LocalSessionTracker tracker(table, nullptr, true);
  auto p = properties(1);
  Ref<AlarmSession> kept = AlarmSession::create("Kept", *p, nullptr, Registry());
  Ref<AlarmSession> out = kept;
  p->disabled = true;
  EXPECT_EQ(tracker.createNew("Overheat", *p, &out), static_cast<int32_t>(0xC090134Du));
  EXPECT_EQ(out, kept);
  EXPECT_EQ(table.size(), 0u);
}

TEST_F(TableTest, GoingTrackerDisablesTheLiveSessionsItRaised) {
  auto p = properties(1);
  Ref<AlarmSession> s;
  {
    LocalSessionTracker tracker(table, nullptr, true);
    ASSERT_EQ(tracker.createNew("Overheat", *p, &s), 0);
    s->activate();
  }
  EXPECT_EQ(s->getState(), 1u);
  pumped();
  table.clear();
}

TEST_F(TableTest, SearchesMatchNameAndContextByLengthAndBytes) {
  auto p = properties(1);
  LocalSessionTracker tracker(table, nullptr, false);
  Ref<AlarmSession> a, b;
  ASSERT_EQ(tracker.createNew("Temp", *p, &a), 0);
  ASSERT_EQ(tracker.createNew("Temp", *p, &b), 0);
  b->setContextPath("Line1");
  KV::Core::MutexLock g(table.lock());
  EXPECT_EQ(table.find(IsSessionWithName{"Temp"})->session, a);
  EXPECT_EQ(table.find(IsSessionWithName{"Tem"}), table.end());
  EXPECT_EQ(table.find(IsSessionWithNameAndContext{"Temp", "Line1"})->session, b);
  EXPECT_EQ(table.find(IsSessionWithNameAndContext{"Temp", "Line"}), table.end());
}

TEST_F(TableTest, TablesGrowPastTheirInlineEntries) {
  auto p = properties(1);
  LocalSessionTracker tracker(table, nullptr, false);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(tracker.createNew("Many", *p, nullptr), 0);
  // A table that cannot grow refuses the session and keeps nothing of it.
  const uint32_t inUse = AlarmSession::sessionsInUse();
  zr_fault_arm("heap.alloc", 1);
  Ref<AlarmSession> refused;
  EXPECT_EQ(tracker.createNew("Many", *p, &refused), static_cast<int32_t>(0xC09003EBu));
  EXPECT_FALSE(refused);
  EXPECT_EQ(table.size(), 32u);
  EXPECT_EQ(AlarmSession::sessionsInUse(), inUse);
  for (int i = 32; i < 70; ++i) ASSERT_EQ(tracker.createNew("Many", *p, nullptr), 0);
  EXPECT_EQ(table.size(), 70u);
  uint32_t last = 0;
  for (auto& e : table) {
    EXPECT_GT(e.id, last);
    last = e.id;
  }
  table.clear();
}

}  // namespace
