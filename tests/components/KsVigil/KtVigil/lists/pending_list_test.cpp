// The core's pending list: rows inserted, updated and removed by the kinds of change,
// the unacknowledged count (also for sessions the list met late), the time of a row,
// the acknowledgement of all rows with changes delivered at once or queued, and a
// row's own acknowledgement and message.
#include "list_fixture.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/clock.h"

namespace vigillists {
namespace {

using kest::KsAlarm::SessionChangedKind::AcknowledgedToUnacknowledged;
using kest::KsAlarm::SessionChangedKind::InactiveToActive;
using kest::KsAlarm::SessionChangedKind::UnacknowledgedToAcknowledged;
using kest::KsAlarm::SessionChangedKind::Update;

using Fixture = ListFixture;

// One alarm's road through set, reset and acknowledge in both orders, each change
// delivered inside its operation.
TEST_F(Fixture, RowsAndCountsFollowTheOperations) {
  enum Op { SET, RESET, ACK };
  struct Step {
    Op op;
    size_t rows;
    uint32_t unacknowledged;
    uint32_t type;  // notified
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"acknowledged while active", {{SET, 1, 1, 0}, {ACK, 1, 0, 2}, {RESET, 0, 0, 1}}},
      {"acknowledged once inactive", {{SET, 1, 1, 0}, {RESET, 1, 1, 2}, {ACK, 0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED);
    AlarmSession& s = make("Temp", *p);
    observer.seen.clear();
    uint32_t updates = list.updateCount();
    for (const Step& step : c.steps) {
      if (step.op == SET) s.activate();
      else if (step.op == RESET) s.reset();
      else s.acknowledge();
      EXPECT_EQ(list.rows().size(), step.rows);
      EXPECT_EQ(list.unacknowledgedCount(), step.unacknowledged);
      ASSERT_FALSE(observer.seen.empty());
      EXPECT_EQ(observer.seen.back().type, step.type);
      EXPECT_EQ(observer.seen.back().sessionId, s.getId());
      EXPECT_GT(list.updateCount(), updates);
      updates = list.updateCount();
    }
  }
}

TEST_F(Fixture, NewRowsGoToTheTopAndStayInOrder) {
  auto p = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED);
  std::vector<uint32_t> expected;
  for (int i = 0; i < 201; ++i) {
    AlarmSession& s = make(("A" + std::to_string(i)).c_str(), *p);
    s.activate();
    expected.insert(expected.begin(), s.getId());
  }
  EXPECT_EQ(rowIds(), expected);
  EXPECT_EQ(list.unacknowledgedCount(), 201u);
  EXPECT_EQ(list.updateCount(), 201u);
  // Removing one from the middle keeps the order of the others.
  sessions[100]->acknowledge();
  sessions[100]->reset();
  expected.erase(expected.begin() + 100);
  EXPECT_EQ(rowIds(), expected);
  EXPECT_EQ(list.unacknowledgedCount(), 200u);
}

// Changes of sessions the list met late (set before it was attached): each session is
// counted once, from its acknowledged bit, and the count never goes below 0.
TEST_F(Fixture, LateSessionsAreCountedOnceAndNeverBelowZero) {
  list.filter().detach();
  auto p = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED);
  AlarmSession& a = make("A", *p);
  AlarmSession& b = make("B", *p);
  a.activate();
  b.activate();
  b.acknowledge();
  Ref<kest::KsAlarm::KeyValueContainer> values(new kest::KsAlarm::KeyValueContainerBuffer());
  values->attachInt32("Level", 3);

  feed(a, UnacknowledgedToAcknowledged);  // never counted: nothing to take away
  EXPECT_EQ(list.unacknowledgedCount(), 0u);
  feed(a, AcknowledgedToUnacknowledged, 0, values);  // gets a row: counted once
  EXPECT_EQ(rowIds(), std::vector<uint32_t>{a.getId()});
  EXPECT_EQ(list.unacknowledgedCount(), 1u);
  feed(a, AcknowledgedToUnacknowledged);  // the same session again
  EXPECT_EQ(list.unacknowledgedCount(), 1u);
  feed(b, Update, 0, values);  // acknowledged: a row, not counted
  EXPECT_EQ(rowIds(), (std::vector<uint32_t>{b.getId(), a.getId()}));
  EXPECT_EQ(list.unacknowledgedCount(), 1u);
  feed(b, UnacknowledgedToAcknowledged);
  feed(b, UnacknowledgedToAcknowledged);
  EXPECT_EQ(list.unacknowledgedCount(), 1u);
  a.acknowledge();
  feed(a, UnacknowledgedToAcknowledged);
  feed(a, UnacknowledgedToAcknowledged);
  EXPECT_EQ(list.unacknowledgedCount(), 0u);
  // Finished while still counted (its acknowledgement never arrived): the removal takes
  // it out of the count.
  AlarmSession& c = make("C", *p);
  c.activate();
  feed(c, InactiveToActive);
  EXPECT_EQ(list.unacknowledgedCount(), 1u);
  c.acknowledge();
  c.reset();
  feed(c, kest::KsAlarm::SessionChangedKind::ActiveToInactive);
  EXPECT_EQ(list.unacknowledgedCount(), 0u);
  EXPECT_EQ(rowIds(), (std::vector<uint32_t>{b.getId(), a.getId()}));
}

// Changes that touch no row are still notified as updates where the list says so.
TEST_F(Fixture, UpdatesWithoutValuesOrTimeStamp) {
  list.filter().detach();
  auto p = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED);
  AlarmSession& s = make("A", *p);
  s.activate();
  feed(s, InactiveToActive, 5);
  feed(s, InactiveToActive, 6);
  feed(s, Update, 7);
  feed(s, AcknowledgedToUnacknowledged, 8);  // no values, no time stamp: no row touched
  EXPECT_EQ(observer.seen, (std::vector<Notified>{{s.getId(), 0, 1}, {s.getId(), 2, 1}, {s.getId(), 2, 1},
                                                  {s.getId(), 2, 1}}));
  EXPECT_EQ(list.updateCount(), 4u);
  feed(s, 1);
  feed(s, 7);
  EXPECT_EQ(list.updateCount(), 4u);  // other kinds change nothing
  // A kind 5 without values for a session without row adds none.
  AlarmSession& t = make("B", *p);
  t.activate();
  feed(t, AcknowledgedToUnacknowledged);
  EXPECT_EQ(list.rows().size(), 1u);
}

TEST_F(Fixture, AReactivationMovesTheTimeOnlyWhenConfigured) {
  list.filter().detach();
  for (bool timeStamp : {false, true}) {
    SCOPED_TRACE(timeStamp);
    auto p = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED,
                                   timeStamp ? kest::KsAlarm::Behavior::TIME_STAMP : 0u);
    AlarmSession& s = make("A", *p);
    s.activate();
    const uint32_t first = static_cast<uint32_t>(zr_clock_now_us() / 1000);
    feed(s, InactiveToActive, first);
    const auto builtAt = list.rows()[0].time;
    zr_clock_advance_us(5000000);
    feed(s, Update, first + 5000);
    const int64_t moved =
        list.rows()[0].time.timeSinceEpoch().count() - builtAt.timeSinceEpoch().count();
    EXPECT_EQ(moved, timeStamp ? 5000 : 0);
    s.acknowledge();
    s.reset();
    feed(s, UnacknowledgedToAcknowledged);
    EXPECT_TRUE(list.rows().empty());
  }
}

// Three inactive, unacknowledged alarms of the core and one the list may only see.
class AcknowledgeAll : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    p = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED);
    for (const char* name : {"A", "B", "C"}) {
      AlarmSession& s = make(name, *p);
      s.activate();
      s.reset();
    }
    AlarmSession& seen = make("Seen", *p, false);
    seen.activate();
    seen.reset();
    ASSERT_EQ(list.rows().size(), 4u);
    observer.seen.clear();
  }
  uint32_t id(int i) const { return sessions[i]->getId(); }
  Ref<PropertySet> p;
};

// Watches the list's rows while the acknowledgements come back during the walk.
class RowWatcher final : public kest::IEventSubscriber {
 public:
  explicit RowWatcher(const ProjectedList& list) : list_(list) {}
  void executeEvent(kest::Event&) override { sizes.push_back(list_.rows().size()); }
  std::vector<size_t> sizes;

 private:
  const ProjectedList& list_;
};

TEST_F(AcknowledgeAll, ChangesDeliveredDuringTheWalkRemoveTheRowsAfterIt) {
  RowWatcher watcher(list);
  ASSERT_EQ(vigiltest::eventService().subscribe(&watcher), 0);
  const uint32_t updates = list.updateCount();
  list.acknowledgeAll();
  vigiltest::eventService().unsubscribe(&watcher);
  EXPECT_EQ(watcher.sizes, (std::vector<size_t>{4, 4, 4}));  // nothing moved during the walk
  EXPECT_EQ(observer.seen, (std::vector<Notified>{{id(2), 1, 3}, {id(1), 1, 2}, {id(0), 1, 1}}));
  EXPECT_EQ(list.updateCount(), updates + 1);
  EXPECT_EQ(rowIds(), std::vector<uint32_t>{id(3)});
  EXPECT_EQ(list.unacknowledgedCount(), 1u);
}

TEST_F(AcknowledgeAll, QueuedChangesRemoveTheRowsWhenDelivered) {
  zr_com_set_deliver_at_post(FALSE);
  const uint32_t updates = list.updateCount();
  list.acknowledgeAll();
  EXPECT_EQ(list.rows().size(), 4u);
  EXPECT_EQ(list.updateCount(), updates);
  zr_com_pump_events();  // in the order of the walk, newest first
  EXPECT_EQ(observer.seen, (std::vector<Notified>{{id(2), 1, 3}, {id(1), 1, 2}, {id(0), 1, 1}}));
  EXPECT_EQ(list.updateCount(), updates + 3);
  EXPECT_EQ(rowIds(), std::vector<uint32_t>{id(3)});
}

TEST_F(AcknowledgeAll, RowsWithoutTheRightAreLeftAlone) {
  for (int i = 0; i < 3; ++i) sessions[i]->acknowledge();
  observer.seen.clear();
  const uint32_t updates = list.updateCount();
  list.acknowledgeAll();
  EXPECT_TRUE(observer.seen.empty());
  EXPECT_EQ(list.updateCount(), updates);
  ASSERT_EQ(rowIds(), std::vector<uint32_t>{id(3)});
  EXPECT_EQ(list.rows()[0].acknowledge(), ProjectionRenderState::ACK_NOT_ALLOWED);
  EXPECT_EQ(sessions[3]->getState() & kest::KsAlarm::AtomicSessionState::ACKNOWLEDGED, 0u);
}

TEST_F(Fixture, ARowRendersItsMessage) {
  auto p = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED);
  p->message = "Temperature high";
  AlarmSession& s = make("A", *p);
  s.activate();
  ProjectionRenderState row = list.rows()[0];
  EXPECT_FALSE(row.rendered);
  kest::TextSystem texts;
  EXPECT_EQ(row.renderMessage(texts), 0);
  EXPECT_TRUE(row.rendered);
  EXPECT_EQ(std::string(row.message.data(), row.message.size()), std::string("Temperature high", 17));
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Text"));
  kest::TextSystem none;
  p->message = "Other";
  EXPECT_EQ(row.renderMessage(none), static_cast<int32_t>(0xC09003E9u));
  EXPECT_EQ(std::string(row.message.data(), row.message.size()), std::string("Temperature high", 17));
  zr_com_republish("kest.Com.Text");
}

}  // namespace
}  // namespace vigillists
