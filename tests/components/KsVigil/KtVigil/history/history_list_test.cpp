// The history list: filling from a history and following it (new entries, the oldest
// id dropping entries, clearing), projections and their visits (beyond the end, count
// 0, removed handles, a busy lock), message formatting, the change listeners and the
// range walk; and the list over a real RAM history whose storage drops old entries.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "history/HistoryList.hpp"
#include "history/HistoryService.hpp"
#include "history_fixture.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;

// A history that replays the entries it is given and keeps its observers.
class FakeHistory final : public kest::ServiceBase<IAlarmHistoryService> {
 public:
  FakeHistory() : kest::ServiceBase<IAlarmHistoryService>("kest.Vigil.History") {}
  // Replays first and then keeps the observer, so one that wants both gets the old entries before
  // live ones. The replay passes 0 as the oldest id, which drops nothing.
  int32_t subscribe(IHistoryObserver& o, HistorySubscriptionKind::Enum kind) override {
    if (kind != HistorySubscriptionKind::LIVE_ONLY)
      for (auto& e : stored) o.onNewTransaction(e.first, e.second, 0);
    if (kind != HistorySubscriptionKind::REPLAY_ONLY) observers.push_back(&o);
    return 0;
  }
  int32_t unsubscribe(IHistoryObserver& o) override {
    observers.erase(std::remove(observers.begin(), observers.end(), &o), observers.end());
    return 0;
  }
  // The entries go before the observers are told, so an observer that looked back at the history
  // would find it empty.
  void clearHistory() override {
    stored.clear();
    for (auto* o : observers) o->onClearHistory();
  }
  // The oldest id is only passed on to the observers; the fake keeps its own entries whatever it
  // says. Entries made here have no message.
  void add(uint32_t id, const std::string& name, uint32_t oldest) {
    stored.emplace_back(id, change(name, 2));
    for (auto* o : observers) o->onNewTransaction(id, stored.back().second, oldest);
  }
  std::vector<std::pair<uint32_t, SerializedChange>> stored;
  std::vector<IHistoryObserver*> observers;
};

struct Visit {
  std::string name;  // "-" for a null change
  std::string message;
  bool operator==(const Visit& o) const { return name == o.name && message == o.message; }
};
// Lets a failed comparison print name and message instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Visit& v) { return os << v.name << '/' << v.message; }

// Keeps the visits in order and copies their texts, so they can be compared after the call. A
// place without an entry arrives as a null change and is kept as "-".
class Visits final : public IProjectionVisitor {
 public:
  void onEntry(const SerializedChange* c, const char* message) override {
    seen.push_back({c ? c->name : "-", message});
  }
  std::vector<Visit> seen;
};

class Listener final : public IChangeListener {
 public:
  void onChanged(unsigned long id) override { told.push_back(id); }
  std::vector<unsigned long> told;
};

// Needs no base class: the range walk only calls render with a change and its id.
struct Ids {
  std::vector<uint32_t> ids;
  void render(const SerializedChange*, uint32_t id) { ids.push_back(id); }
};

class HistoryListTest : public ::testing::Test {
 protected:
  // Listener and projection are added before listening starts, so the replay of 5, 6 and 7 reaches
  // both. The three entries get messages "mA5" to "mA7", which tells them from later ones made by
  // add.
  void SetUp() override {
    zr_platform_reset();
    texts_.reset(new kest::TextSystem());
    for (uint32_t id : {5u, 6u, 7u}) history_.stored.emplace_back(id, change("A" + std::to_string(id), 2));
    for (auto& e : history_.stored) e.second.message = "m" + e.second.name;
    list_.addChangeListener(listener_);
    handle_ = list_.addProjection(*texts_);
    ASSERT_EQ(list_.listenTo(history_), 0);
  }
  // The fake holds plain pointers to its observers, so the list leaves it before the members are
  // destroyed.
  void TearDown() override { list_.stopListening(); }
  // Uses a new visitor for each call, so visits don't add up. The result says whether the call was
  // carried out, not whether entries were found.
  std::vector<Visit> iterate(unsigned long first, unsigned long count, bool* result = nullptr) {
    Visits v;
    const bool r = list_.iterateProjection(handle_, first, count, v);
    if (result) *result = r;
    return v.seen;
  }

  std::unique_ptr<kest::TextSystem> texts_;
  FakeHistory history_;
  HistoryList list_;
  Listener listener_;
  unsigned long handle_ = 0;
};

TEST_F(HistoryListTest, ListeningFillsNewestFirstAndFollowsTheHistory) {
  EXPECT_EQ(iterate(0, 3), (std::vector<Visit>{{"A7", "mA7"}, {"A6", "mA6"}, {"A5", "mA5"}}));
  EXPECT_EQ(listener_.told.back(), 7u);  // once per replayed entry, then once for the whole
  listener_.told.clear();

  // Oldest id 6 makes the list drop 5 while 8 comes in, so the size stays 3. The drop isn't told
  // separately: the listener hears only 8, and later 9.
  history_.add(8, "A8", 6);  // the storage dropped 5
  ASSERT_EQ(list_.size(), 3u);
  auto state = list_.getProjectionRenderState(handle_);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->count, 3u);
  EXPECT_TRUE(state->changed);
  EXPECT_EQ(iterate(0, 3), (std::vector<Visit>{{"A8", ""}, {"A7", "mA7"}, {"A6", "mA6"}}));
  history_.add(9, "A9", 0);  // oldest 0 never drops
  EXPECT_EQ(list_.size(), 4u);
  EXPECT_EQ(listener_.told, (std::vector<unsigned long>{8, 9}));

  // A second projection made now formats every present entry.
  const unsigned long other = list_.addProjection(*texts_);
  // Index 0 is the newest entry, so index 3 of 9, 8, 7, 6 is A6. Its message shows that entries
  // older than the projection were formatted too.
  Visits v;
  ASSERT_TRUE(list_.getProjection(other, 3, v));
  EXPECT_EQ(v.seen, (std::vector<Visit>{{"A6", "mA6"}}));

  history_.clearHistory();
  // A clear is told as id 0, and each projection reports a change with count 0.
  EXPECT_EQ(listener_.told.back(), 0u);
  EXPECT_EQ(list_.size(), 0u);
  EXPECT_EQ(list_.getProjectionRenderState(other)->count, 0u);
  EXPECT_TRUE(list_.getProjectionRenderState(other)->changed);

  // Listening anew leaves the old source first and starts again from its entries.
  history_.stored.emplace_back(20, change("B", 3));
  FakeHistory second;
  second.stored.emplace_back(40, change("C", 3));
  // The list is still listening to the first history here. It must leave that one by itself, and
  // neither its old entries nor the 20 added above may show up.
  ASSERT_EQ(list_.listenTo(second), 0);
  EXPECT_TRUE(history_.observers.empty());
  EXPECT_EQ(iterate(0, 1), (std::vector<Visit>{{"C", ""}}));
  // The second history is local to this test and gone before TearDown runs, so the list has to
  // leave it here.
  EXPECT_EQ(list_.stopListening(), 0);
  EXPECT_TRUE(second.observers.empty());
}

TEST_F(HistoryListTest, VisitsOutsideTheEntriesAndUnknownHandles) {
  history_.add(8, "A8", 0);  // four entries
  // The entries are 8, 7, 6, 5. Five visits from index 2 give A6 and A5, then a null visit for
  // each of the three places past the end. In the last case 3 + 0xFFFFFFFF comes to 2 in 32 bits,
  // and nothing is visited rather than a wrong range.
  struct Case {
    const char* what;
    unsigned long first, count;
    std::vector<Visit> seen;
  } cases[] = {
      {"past the end", 2, 5, {{"A6", "mA6"}, {"A5", "mA5"}, {"-", ""}, {"-", ""}, {"-", ""}}},
      {"count 0", 1, 0, {}},
      {"wrapping range", 3, 0xFFFFFFFFul, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With the flag set first, finding it false below proves that the visit cleared it, even when
    // no entry was visited.
    list_.refreshProjection(handle_);  // sets changed
    bool r = false;
    EXPECT_EQ(iterate(c.first, c.count, &r), c.seen);
    EXPECT_TRUE(r);
    auto state = list_.getProjectionRenderState(handle_);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->count, 4u);
    EXPECT_FALSE(state->changed);
  }

  const unsigned long removed = list_.addProjection(*texts_);
  EXPECT_TRUE(list_.removeProjection(removed));
  EXPECT_FALSE(list_.removeProjection(removed));
  Visits v;
  // An unknown handle still gives true and a null visit for each place asked for: one from this
  // call and two from the next, three in all. A busy lock differs, giving false and no visit.
  EXPECT_TRUE(list_.getProjection(removed, 0, v));
  EXPECT_TRUE(list_.iterateProjection(removed, 0, 2, v));
  EXPECT_EQ(v.seen, (std::vector<Visit>{{"-", ""}, {"-", ""}, {"-", ""}}));
  EXPECT_FALSE(list_.getProjectionRenderState(removed));
  list_.refreshProjection(removed);  // nothing happens

  // While another context holds the list lock nothing waits and nothing is visited.
  list_.lockForTest().acquire();
  Visits none;
  EXPECT_FALSE(list_.getProjectionRenderState(handle_));
  EXPECT_FALSE(list_.iterateProjection(handle_, 0, 1, none));
  EXPECT_FALSE(list_.getProjection(handle_, 0, none));
  list_.lockForTest().release();
  EXPECT_TRUE(none.seen.empty());
}

TEST_F(HistoryListTest, MessagesAreFormattedWithTheAttachedValuesElseTakenRaw) {
  SerializedChange c = change("Speed", 2);
  c.message = "v={&Speed}";
  c.values = Ref<KeyValueContainer>(new KeyValueContainerBuffer());
  c.values->attachUInt32("Speed", 42);
  history_.stored.emplace_back(8, c);
  // Tells the observers directly, because add builds its own change without a message or values.
  for (auto* o : history_.observers) o->onNewTransaction(8, c, 0);
  // Makes the next formatting fail once. Entry 8 is already formatted as "v=42"; entry 9 falls
  // back to the raw message and stays in the list.
  zr_fault_arm("text.format", 1);
  history_.stored.emplace_back(9, c);
  for (auto* o : history_.observers) o->onNewTransaction(9, c, 0);
  EXPECT_EQ(iterate(0, 2), (std::vector<Visit>{{"Speed", "v={&Speed}"}, {"Speed", "v=42"}}));
  // Refreshing formats again, and with the fault used up entry 9 now shows its value.
  list_.refreshProjection(handle_);
  EXPECT_EQ(iterate(0, 1), (std::vector<Visit>{{"Speed", "v=42"}}));
}

TEST_F(HistoryListTest, TheRangeWalkRendersNewestFirstBetweenBothIds) {
  history_.add(8, "A8", 0);
  struct Case {
    uint32_t from, to;
    // The walk goes from the higher id down to the lower, both included. A start of 100 begins at
    // the newest entry 8 and an end of 0 runs to the oldest, while 6 to 7 is the wrong way round
    // and gives nothing.
    std::vector<uint32_t> ids;
  } cases[] = {{7, 6, {7, 6}}, {0, 0, {}}, {100, 0, {8, 7, 6, 5}}, {6, 7, {}}};
  for (const Case& c : cases) {
    Ids r;
    list_.renderSync(r, c.from, c.to);
    EXPECT_EQ(r.ids, c.ids) << c.from << ".." << c.to;
  }
  list_.removeChangeListener(listener_);
  history_.add(9, "A9", 0);
  // Entry 9 came after the listener was removed, so the last id told is still 8.
  EXPECT_EQ(listener_.told.back(), 8u);
}

TEST(HistoryListOverStorage, TheListMirrorsWhatTheStorageKeeps) {
  zr_platform_reset();
  HistoryService history;
  // Left as constructed, with a RAM area of 4096 bytes, which is small enough for the loop below
  // to overfill.
  HistoryConfiguration config;
  ASSERT_EQ(history.initialize("Line1", config), 0);
  for (int i = 0; i < 3; ++i) history.store(change("early" + std::to_string(i), 2));
  HistoryList list;
  kest::TextSystem texts;
  const unsigned long handle = list.addProjection(texts);
  ASSERT_EQ(list.listenTo(history), 0);
  ASSERT_EQ(list.size(), 3u);
  for (int i = 0; i < 100; ++i) history.store(change(std::string(40, 'x'), 3));
  // The 100 names alone make 4000 characters, so old entries have to give way. This makes sure
  // that they did, as otherwise the comparisons below would hold without the list ever dropping
  // one.
  ASSERT_GT(history.oldestEntryId(), 3u);
  EXPECT_EQ(list.entry(0).transactionId, history.newestId());
  // Both ends are compared: the first entry with the newest id and the last with the oldest one
  // kept. A list that missed a drop would still end in an older id.
  EXPECT_EQ(list.entry(list.size() - 1).transactionId, history.oldestEntryId());
  EXPECT_EQ(list.getProjectionRenderState(handle)->count, list.size());
  history.clearHistory();
  EXPECT_EQ(list.size(), 0u);
  list.stopListening();
}

}  // namespace
