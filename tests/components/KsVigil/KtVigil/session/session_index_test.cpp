// The hashed indexes of grown session tables and the collection through the finish
// log: every search answers what a scan of the entries in table order answers, and a
// collection leaves the table in the order a whole walk leaves it, for tables below
// and past their inline entries.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include "session/LocalSessionTracker.hpp"
#include "session/SessionContainer.hpp"
#include "vigil_fixture.hpp"

using namespace vigiltest;
using kest::KsAlarm::IsSessionWithId;
using kest::KsAlarm::IsSessionWithName;
using kest::KsAlarm::LocalSessionTracker;
using kest::KsAlarm::SessionContainer;
using kest::KsAlarm::SessionEntry;
namespace SessionFlags = kest::KsAlarm::SessionFlags;

namespace {

class IndexTest : public SessionFixture {
 protected:
  // The ids of the table in table order.
  static std::vector<uint32_t> order(SessionContainer& t) {
    std::vector<uint32_t> ids;
    for (SessionEntry& e : t) ids.push_back(e.id);
    return ids;
  }
  // The first entry (in table order) of the name that is open and carries the flag,
  // found by scanning: what an indexed search must answer.
  static SessionEntry* scanNamed(SessionContainer& t, llvm::StringRef name, uint32_t flag) {
    return t.find([&](const SessionEntry& e) { return (e.flags & flag) != 0 && IsSessionWithName{name}(e); });
  }
  // Removes the finished entries as a whole walk of the table does.
  static std::vector<uint32_t> walkOrderAfterCollection(SessionContainer& t) {
    std::vector<uint32_t> ids = order(t);
    std::vector<bool> gone;
    for (SessionEntry& e : t) gone.push_back(e.session->state().isClosed() && e.session->holdCount() == 0);
    uint32_t i = 0;
    while (i < ids.size()) {
      if (gone[i]) {
        ids[i] = ids.back();
        gone[i] = gone.back();
        ids.pop_back();
        gone.pop_back();
      } else {
        ++i;
      }
    }
    return ids;
  }
};

// Raising, setting again, resetting and acknowledging in varied orders over tables of
// several sizes: the tracker's answers by id and by name and the table's order match a
// scan, and the entries left are exactly the unfinished ones in a whole walk's order.
TEST_F(IndexTest, RaiseResetAcknowledgeOrdersAnswerAsAScanOfTheTable) {
  struct Case {
    int alarms;     // distinct names
    int instances;  // sessions per name raised over the run (several of one name at once)
    uint32_t seed;
  } cases[] = {{5, 3, 1}, {31, 2, 2}, {40, 3, 3}, {300, 2, 4}, {120, 6, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alarms << " names, seed " << c.seed);
    auto p = properties(1);
    auto many = properties(1, kest::KsAlarm::Behavior::MULTIPLE_INSTANCES);
    SessionContainer t;
    LocalSessionTracker tracker(t, nullptr, false);
    std::vector<Ref<AlarmSession>> live;
    uint32_t rnd = c.seed;
    auto next = [&rnd](uint32_t n) {
      rnd = rnd * 1103515245u + 12345u;
      return (rnd >> 8) % n;
    };
    for (int step = 0; step < c.alarms * c.instances * 4; ++step) {
      const std::string name = "Alarm" + std::to_string(next(static_cast<uint32_t>(c.alarms)));
      const bool multiple = next(4) == 0;
      switch (next(5)) {
        case 0:
        case 1: {  // raise (set by name)
          Ref<AlarmSession> s;
          bool created = false;
          SessionEntry* before = nullptr;
          uint32_t expected = 0;
          {
            KV::Core::MutexLock g(t.lock());
            before = scanNamed(t, name, SessionFlags::RAISED);
            if (before != t.end()) expected = before->id;
          }
          ASSERT_EQ(tracker.setExisitingOrCreateNew(0, name, multiple ? *many : *p, &s, created), 0);
          if (!multiple && expected != 0) {
            EXPECT_EQ(s->getId(), expected);
          }
          EXPECT_EQ(created, multiple || expected == 0);
          if (created) s->activate();
          live.push_back(s);
          break;
        }
        case 2:
          if (!live.empty()) live[next(static_cast<uint32_t>(live.size()))]->reset();
          break;
        case 3:
          if (!live.empty()) live[next(static_cast<uint32_t>(live.size()))]->acknowledge();
          break;
        case 4: {  // drop our references, deliver the events, collect
          if (next(3) == 0) live.clear();
          pumped();
          std::vector<uint32_t> expected;
          {
            KV::Core::MutexLock g(t.lock());
            expected = walkOrderAfterCollection(t);
          }
          tracker.performGC_();
          KV::Core::MutexLock g(t.lock());
          ASSERT_EQ(order(t), expected);
          break;
        }
      }
      // By id every entry is found at its place; an id never entered is not.
      KV::Core::MutexLock g(t.lock());
      for (SessionEntry& e : t) ASSERT_EQ(t.findById(e.id), &e);
      EXPECT_EQ(t.findById(0xFFFFFFF0u), t.end());
      const std::string probe = "Alarm" + std::to_string(next(static_cast<uint32_t>(c.alarms)));
      auto raised = [&probe](const SessionEntry& e) {
        return (e.flags & SessionFlags::RAISED) != 0 && IsSessionWithName{probe}(e);
      };
      ASSERT_EQ(t.findFirstNamed(probe, raised), scanNamed(t, probe, SessionFlags::RAISED));
    }
    for (SessionEntry& e : t) e.session->disable();
    live.clear();
    pumped();
    tracker.performGC_();
    EXPECT_EQ(t.size(), 0u);
  }
}

// Entries the core holds (flag 2) beside entries raised here: the first entry of a name
// in table order decides, also after removals moved entries of that name around.
TEST_F(IndexTest, FirstEntryOfANameStaysTheFirstInTableOrderAfterRemovals) {
  auto p = properties(1);
  SessionContainer t;
  std::vector<Ref<AlarmSession>> s;
  for (int i = 0; i < 60; ++i) {
    s.push_back(AlarmSession::create(i % 3 == 0 ? "Shared" : ("Own" + std::to_string(i)).c_str(), *p, nullptr,
                                     Registry()));
    s.back()->activate();
    KV::Core::MutexLock g(t.lock());
    ASSERT_TRUE(t.append(*s.back(), i % 2 == 0 ? SessionFlags::OWNED : SessionFlags::RAISED));
  }
  const uint32_t removals[] = {0, 5, 57, 3, 20, 0, 1};
  for (uint32_t at : removals) {
    KV::Core::MutexLock g(t.lock());
    t.removeAt(at);
    for (uint32_t flag : {SessionFlags::OWNED, SessionFlags::RAISED}) {
      auto withFlag = [flag](const SessionEntry& e) { return (e.flags & flag) != 0 && IsSessionWithName{"Shared"}(e); };
      EXPECT_EQ(t.findFirstNamed("Shared", withFlag), scanNamed(t, "Shared", flag));
    }
    for (SessionEntry& e : t) EXPECT_EQ(t.findById(e.id), &e);
    EXPECT_EQ(t.findById(s[at]->getId()) == t.end() || t.findById(s[at]->getId())->session == s[at], true);
  }
  t.clear();
}

// Finished sessions are collected whether they finished before or after they were
// entered, and through a log that has moved on by more than it keeps; one held again
// by a new event stays until that event is delivered.
TEST_F(IndexTest, CollectionFindsEverySessionThatFinished) {
  auto p = properties(1);
  SessionContainer t;
  LocalSessionTracker tracker(t, nullptr, false);
  std::vector<Ref<AlarmSession>> s(50);
  for (auto& x : s) ASSERT_EQ(tracker.createNew("Many", *p, &x), 0);
  // Finished before it is entered here.
  Ref<AlarmSession> early = AlarmSession::create("Early", *p, nullptr, Registry());
  early->acknowledge();
  pumped();
  {
    KV::Core::MutexLock g(t.lock());
    ASSERT_TRUE(t.append(*early, SessionFlags::OWNED));
  }
  early.reset();
  s[0]->acknowledge();
  s[1]->acknowledge();
  pumped();
  s[1]->reset();  // an empty event holds the closed session again
  s[0].reset();
  s[1].reset();
  tracker.performGC_();
  EXPECT_EQ(t.size(), 49u);
  pumped();
  tracker.performGC_();
  EXPECT_EQ(t.size(), 48u);
  // More finished sessions elsewhere than the log keeps, then two of this table.
  for (int i = 0; i < 5000; ++i) AlarmSession::create("Elsewhere", *p, nullptr, Registry())->disable();
  s[2]->disable();
  s[3]->acknowledge();
  pumped();
  s[2].reset();
  s[3].reset();
  tracker.performGC_();
  EXPECT_EQ(t.size(), 46u);
  KV::Core::MutexLock g(t.lock());
  for (SessionEntry& e : t) EXPECT_FALSE(e.session->state().isClosed());
}

}  // namespace
