// The pending list's index of rows by session id: after many inserts, updates and
// removals in varied orders the rows stay newest first, each change reaches its own
// row, and the unacknowledged count matches the rows, past the list's inline rows too;
// removing an old row moves none of the newer ones.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "list_fixture.hpp"
#include "session/KeyValueContainer.hpp"

namespace {

using namespace vigillists;
using kest::KsAlarm::SessionChangedKind::ActiveToInactive;
using kest::KsAlarm::SessionChangedKind::InactiveToActive;
using kest::KsAlarm::SessionChangedKind::UnacknowledgedToAcknowledged;
using kest::KsAlarm::SessionChangedKind::Update;

class PendingIndexTest : public ListFixture {};

TEST_F(PendingIndexTest, RowsStayNewestFirstAndChangesReachTheirRowsAfterManyChanges) {
  struct Case {
    int sessions;
    int steps;
    uint32_t seed;
  } cases[] = {{8, 60, 1}, {250, 1500, 2}, {600, 3000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sessions << " sessions");
    auto p = vigiltest::properties(1);
    std::vector<AlarmSession*> made;
    for (int i = 0; i < c.sessions; ++i) made.push_back(&make(("A" + std::to_string(i)).c_str(), *p));
    std::vector<uint32_t> expected;  // newest first
    std::vector<Ref<kest::KsAlarm::KeyValueContainer>> latest(c.sessions);
    uint32_t rnd = c.seed;
    auto next = [&rnd](uint32_t n) {
      rnd = rnd * 1103515245u + 12345u;
      return (rnd >> 8) % n;
    };
    for (int step = 0; step < c.steps; ++step) {
      const uint32_t k = next(static_cast<uint32_t>(c.sessions));
      AlarmSession& s = *made[k];
      const auto listed = std::find(expected.begin(), expected.end(), s.getId());
      switch (next(4)) {
        case 0:  // raised (again): a new row goes first, a listed one stays in place
          if (s.state().isClosed()) break;
          if (listed == expected.end()) expected.insert(expected.begin(), s.getId());
          if (s.state().isActive()) feed(s, InactiveToActive);
          else s.activate();
          break;
        case 1: {  // new attached values reach the session's own row
          if (listed == expected.end()) break;
          Ref<kest::KsAlarm::KeyValueContainer> v(new kest::KsAlarm::KeyValueContainerBuffer());
          v->attachInt32("step", step);
          latest[k] = v;
          feed(s, Update, 0, v);
          break;
        }
        case 2:  // reset and acknowledged: the session closes and its row goes
          if (listed == expected.end() || s.state().isClosed()) break;
          s.reset();
          s.acknowledge();
          expected.erase(std::find(expected.begin(), expected.end(), s.getId()));
          break;
        case 3:  // acknowledged only: the row stays
          if (listed == expected.end() || s.state().isClosed()) break;
          s.acknowledge();
          break;
      }
      ASSERT_EQ(rowIds(), expected) << "step " << step;
    }
    uint32_t unacknowledged = 0;
    for (size_t i = 0; i < list.rows().size(); ++i) {
      const ProjectionRenderState& row = list.rows()[i];
      if ((row.session->getState() & 4u) == 0) ++unacknowledged;
      const size_t k = static_cast<size_t>(std::find_if(made.begin(), made.end(), [&](AlarmSession* m) {
                                              return m->getId() == row.sessionId;
                                            }) -
                                            made.begin());
      if (latest[k]) {
        EXPECT_EQ(row.values.get(), latest[k].get()) << "row " << i;
      }
    }
    EXPECT_EQ(list.unacknowledgedCount(), unacknowledged);
    for (AlarmSession* s : made) s->disable();
    for (AlarmSession* s : made) feed(*s, ActiveToInactive);
    EXPECT_TRUE(list.rows().empty());
    sessions.clear();
    observer.seen.clear();
  }
}

// Rows of alarms that go oldest first: every removal leaves the newer rows where they
// are (none is moved down), the rows by index stay newest first, and the holes are
// squeezed out once they outnumber the rows, so that the stored places stay bounded.
TEST_F(PendingIndexTest, RemovingAnOldRowMovesNoNewerRow) {
  auto p = vigiltest::properties(1);
  constexpr int kRows = 300;
  std::vector<AlarmSession*> made;
  for (int i = 0; i < kRows; ++i) {
    made.push_back(&make(("A" + std::to_string(i)).c_str(), *p));
    made.back()->activate();
  }
  ASSERT_EQ(list.rows().size(), static_cast<size_t>(kRows));
  const ProjectionRenderState* newest = &list.rows()[0];
  uint32_t mostPlaces = list.places();
  for (int gone = 0; gone < kRows - 1; ++gone) {
    const ProjectionRenderState* before = &list.rows()[kRows - 2 - gone];  // second oldest
    made[gone]->reset();
    made[gone]->acknowledge();
    const size_t left = static_cast<size_t>(kRows - 1 - gone);
    ASSERT_EQ(list.rows().size(), left) << gone;
    ASSERT_EQ(list.rows()[left - 1].sessionId, made[gone + 1]->getId()) << gone << ": the oldest row now";
    ASSERT_EQ(list.rows()[0].sessionId, made[kRows - 1]->getId()) << gone;
    if (list.places() == mostPlaces) {
      EXPECT_EQ(&list.rows()[0], newest) << gone << ": the newest row stayed in its place";
      EXPECT_EQ(&list.rows()[left - 1], before) << gone << ": and so did the oldest one left";
    } else {
      EXPECT_LE(list.places(), 2 * left + 64) << gone << ": squeezed";
      EXPECT_EQ(list.places(), left) << gone;
      newest = &list.rows()[0];
      mostPlaces = list.places();
    }
    EXPECT_EQ(list.unacknowledgedCount(), left) << gone;
  }
  EXPECT_LT(mostPlaces, static_cast<uint32_t>(kRows)) << "the holes were squeezed out at least once";
  std::vector<uint32_t> ids;
  for (const ProjectionRenderState& r : list.rows()) ids.push_back(r.sessionId);
  EXPECT_EQ(ids, std::vector<uint32_t>{made[kRows - 1]->getId()});
  for (AlarmSession* s : made) s->disable();
  for (AlarmSession* s : made) feed(*s, ActiveToInactive);
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(list.places(), 0u);
}

}  // namespace
