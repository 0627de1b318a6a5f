// Sessions under two task threads while the event thread delivers: each event carries
// the changes of exactly one operation, every change arrives in the order the session
// made it, and both pools count back. (Threaded mode; the test drains with
// zr_com_wait_idle and never sleeps.)
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>
#include "vigil_fixture.hpp"

using namespace vigiltest;

namespace {

// Records, per session, the kinds in delivery order; delivery runs on the event thread.
class KindLog final : public kest::IEventSubscriber {
 public:
  void executeEvent(kest::Event& e) override {
    if (!e.isOfType(SessionChangeEvent::TYPE)) return;
    auto& ev = static_cast<SessionChangeEvent&>(e);
    std::lock_guard<std::mutex> g(m);
    if (ev.changeCount() > 1) ++eventsWithSeveralChanges;
    auto& kinds = bySession[ev.session()->getId()];
    for (uint32_t i = 0; i < ev.changeCount(); ++i) kinds.push_back(changeText(ev.change(i).kind, ev.change(i).finished));
  }
  std::mutex m;
  std::map<uint32_t, std::vector<std::string>> bySession;
  int eventsWithSeveralChanges = 0;
};

// The state a session in acknowledgement mode 1 reaches through the kinds, or -1 when
// one of them cannot follow the state before it.
int replay(const std::vector<std::string>& kinds) {
  int state = 0;
  for (const std::string& k : kinds) {
    if (k == "2" && state == 0) state = 2;
    else if (k == "4" && state == 2) state = 6;
    else if (k == "4f" && state == 0) state = 5;
    else if (k == "3" && state == 2) state = 0;
    else if (k == "3f" && state == 6) state = 5;
    else return -1;
  }
  return state;
}

class ThreadedTest : public SessionFixture {
 protected:
  void TearDown() override {
    zr_com_set_threaded(FALSE);
    eventService().unsubscribe(&log);
    SessionFixture::TearDown();
  }
  KindLog log;
};

TEST_F(ThreadedTest, TwoTasksOperatingOnTheSameSessionsPublishEveryChangeOnceInOrder) {
  ASSERT_EQ(eventService().subscribe(&log), 0);
  eventService().unsubscribe(&recorder);
  const uint32_t sessionsBefore = AlarmSession::sessionsInUse();
  auto p = properties(1);
  std::vector<Ref<AlarmSession>> all;
  zr_com_set_threaded(TRUE);
  for (int round = 0; round < 40; ++round) {
    Ref<AlarmSession> parent = AlarmSession::create("Line", *p, nullptr, Registry());
    std::vector<Ref<AlarmSession>> targets{parent};
    for (int i = 0; i < 4; ++i) {
      Ref<AlarmSession> c = AlarmSession::create("Part", *p, nullptr, Registry());
      if (i < 2) {
        c->setParent(parent);
        parent->addChild_(*c);
      }
      targets.push_back(c);
    }
    auto task = [&targets](unsigned seed) {
      std::mt19937 rng(seed);
      for (int i = 0; i < 60; ++i) {
        AlarmSession& s = *targets[rng() % targets.size()];
        switch (rng() % 3) {
          case 0: s.activate(); break;
          case 1: s.acknowledge(); break;
          default: s.reset(); break;
        }
      }
    };
    std::thread a(task, 2 * round + 1), b(task, 2 * round + 2);
    a.join();
    b.join();
    for (auto& t : targets) all.push_back(t);
  }
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(log.eventsWithSeveralChanges, 0);
  for (auto& s : all) {
    const auto& kinds = log.bySession[s->getId()];
    EXPECT_EQ(replay(kinds), static_cast<int>(s->getState())) << "session " << s->getId();
  }
  // Close every hierarchy so that parents and children let go of each other.
  for (auto& s : all) s->disable();
  all.clear();
  EXPECT_EQ(AlarmSession::sessionsInUse(), sessionsBefore);
  EXPECT_EQ(SessionChangeEvent::eventsInUse(), 0u);
}

// The child list is guarded also when no event service is bound: two tasks append
// children to one parent at once, then one takes its children out (they close and
// leave) while the other appends more.
TEST_F(ThreadedTest, ChildListStaysWholeUnderTwoTasksWithoutAnEventService) {
  AlarmSession::setEvents(nullptr);
  const uint32_t sessionsBefore = AlarmSession::sessionsInUse();
  auto p = properties(1);
  Ref<AlarmSession> parent = AlarmSession::create("Line", *p, nullptr, Registry());
  parent->activate();
  auto countChildren = [&] {
    int n = 0;
    for (Ref<AlarmSession> c = parent->firstChild(); c; c = c->nextSibling()) ++n;
    return n;
  };
  auto append = [&](std::vector<Ref<AlarmSession>>& mine) {
    for (int i = 0; i < 1500; ++i) {
      mine.push_back(AlarmSession::create("Part", *p, nullptr, Registry()));
      mine.back()->setParent(parent);
      parent->addChild_(*mine.back());
    }
  };
  std::vector<Ref<AlarmSession>> first, second, third;
  std::thread a(append, std::ref(first)), b(append, std::ref(second));
  a.join();
  b.join();
  EXPECT_EQ(countChildren(), 3000);
  std::thread c([&] {
    for (auto& s : first) s->acknowledge();  // never active: closes and leaves the parent
  });
  std::thread d(append, std::ref(third));
  c.join();
  d.join();
  EXPECT_EQ(countChildren(), 3000);
  parent->disable();
  parent.reset();
  first.clear();
  second.clear();
  third.clear();
  EXPECT_EQ(AlarmSession::sessionsInUse(), sessionsBefore);
}

}  // namespace
