// Audit records of the history: the record an event writes (state texts per kind, the
// time split, attached values by kind and unit, the owner registry), the observer's
// switch and binding, its events reaching the event service's subscribers, the pool's
// blocks of ten, and the clear job.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "event_records.hpp"
#include "history/AuditObserver.hpp"
#include "history/HistoryClearProcess.hpp"
#include "history/HistoryService.hpp"
#include "history_fixture.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;
using V = std::vector<std::string>;

// The record as key=value lines, every argument of an entry written out.
struct Lines : kest::ISerializer {
  // Lines are kept in the order the event writes them, so comparing the whole vector checks the
  // order of the entries as well as their content.
  V lines;
  void add(const char* k, const std::string& v) { lines.push_back(std::string(k) + "=" + v); }
  void writeString(const char* k, const char* t, uint32_t n) override { add(k, std::string(t, n)); }
  // The marker character is promoted to int and printed as its code: the '&' of "Speed &Speed"
  // comes out as "marker 38".
  void writeText(const char* k, const char* t, uint32_t n, char m) override {
    add(k, std::string(t, n) + " marker " + std::to_string(m));
  }
  // The type word in front of the number tells which write call was used; without it, 9 written as
  // signed or unsigned would look the same.
  void writeInt(const char* k, int32_t v) override { add(k, "int " + std::to_string(v)); }
  void writeUint(const char* k, uint32_t v) override { add(k, "uint " + std::to_string(v)); }
  void writeDouble(const char* k, double v) override { add(k, "double " + std::to_string(v)); }
  void writeBool(const char* k, bool v) override { add(k, v ? "bool 1" : "bool 0"); }
  void writeQuantity(const char* k, double v, const char* u, uint32_t n) override {
    add(k, "quantity " + std::to_string(v) + " " + std::string(u, n));
  }
  void writeTime(const char* k, uint32_t s, uint32_t ns, uint32_t a, uint32_t b) override {
    add(k, std::to_string(s) + " " + std::to_string(ns) + " " + std::to_string(a) + " " + std::to_string(b));
  }
};

V record(SessionAuditEvent& e) {
  Lines l;
  e.getEventData(l);
  return l.lines;
}

TEST(Audit, TheRecordOfAChange) {
  zr_platform_reset();
  // The time 12345 is split by the event into 12 seconds and 345000000 nanoseconds, which gives
  // "time=12 345000000 0 0" below.
  SerializedChange c = change("Temp", 2, 12345);
  c.message = "Speed &Speed";
  c.code = 17;
  c.severity = 3;
  c.values = Ref<KeyValueContainer>(new KeyValueContainerBuffer());
  c.values->attachUInt32("Speed", 9);
  // The integer 4 with a unit arrives through writeQuantity as the double 4.000000, while "NoUnit"
  // with its empty unit falls back to writeDouble.
  c.values->attachUnitValue("Pos", 4ul, "mm");
  c.values->attachInt32("N", -1);
  c.values->attachFloat64("F", 0.5);
  c.values->attachBoolean("B", true);
  c.values->attachString("S", "x");
  c.values->attachUnitValue("NoUnit", 1.0, "");
  SessionAuditEvent* e = SessionAuditEvent::create(c);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->isOfType(0x4090F021u));
  EXPECT_FALSE(e->isOfType(0x4090F020u));
  EXPECT_EQ(record(*e), (V{"desc=Alarm state changed", "map=", "name=Temp", "msg=Speed &Speed marker 38",
                           "code=uint 17", "sev=uint 3", "stold=Inactive", "stnew=Active", "time=12 345000000 0 0",
                           "&Speed=uint 9", "&Pos=quantity 4.000000 mm", "&N=int -1", "&F=double 0.500000",
                           "&B=bool 1", "&S=x", "&NoUnit=double 1.000000"}));
  EXPECT_EQ(c.values->referenceCount(), 2);  // shared with the event

  auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
  // Until here the event had no registry and wrote an empty "map="; from now on the entry reads
  // "map=Line1".
  factory->create(e->registry, "Line1", 1);
  struct Case {
    uint32_t kind;
    const char *stold, *stnew;
  } cases[] = {{0, "Unknown", "Unknown"},
               {1, nullptr, nullptr},
               {3, "Active", "Inactive"},
               {4, "Unacknowledged", "Acknowledged"},
               {5, "Acknowledged", "Unacknowledged"},
               {6, "Active", "Active"},
               {7, nullptr, nullptr}};
  for (const Case& k : cases) {
    e->change.kind = k.kind;
    // Dropping the event's reference removes the "&" entries from the record. The container itself
    // stays alive through c.
    e->change.values = Ref<KeyValueContainer>();
    V expected{"desc=Alarm state changed", "map=Line1", "name=Temp", "msg=Speed &Speed marker 38", "code=uint 17",
               "sev=uint 3"};
    // Kinds 1 and 7 have no state texts, so for them "time" must follow directly after "sev" with
    // neither "stold" nor "stnew" written.
    if (k.stold) {
      expected.push_back(std::string("stold=") + k.stold);
      expected.push_back(std::string("stnew=") + k.stnew);
    }
    expected.push_back("time=12 345000000 0 0");
    EXPECT_EQ(record(*e), expected) << "kind " << k.kind;
  }
  e->dispose();
  // A returned event must let go of its registry, or the pool would keep "Line1" referenced until
  // the event is used again.
  EXPECT_FALSE(e->registry);
  EXPECT_EQ(c.values->referenceCount(), 1);
}

TEST(Audit, TheObserverPostsOnlyWhenOnAndBound) {
  zr_platform_reset();
  // The recorder has to exist before the first change, since it is what shows which of the four
  // transactions were posted.
  zrtest::EventRecorder audits({0x4090F021u});
  AuditObserver observer;
  HistoryConfiguration on;
  on.audit = true;
  const SerializedChange c = change("Temp", 2);
  observer.initialize(on);
  observer.onNewTransaction(1, c, 0);  // not bound: nothing
  auto events = zrtest::findAs<kest::IEventService>("kest.Com.Event");
  observer.attachTo(*events);
  observer.attachTo(*events);  // binding the bound service again changes nothing
  ASSERT_TRUE(observer.bound());
  observer.onNewTransaction(2, c, 0);
  zr_fault_arm("event.post", 1);
  observer.onNewTransaction(3, c, 0);  // refused: the event goes back to the pool
  // The default configuration has the audit off. The observer is still bound here, so change 4
  // tests the switch alone.
  observer.initialize(HistoryConfiguration());
  observer.onNewTransaction(4, c, 0);
  zr_com_pump_all(10);
  auto seen = audits.records();
  // Only change 2 gets through: 1 came before the binding, 3 was refused and 4 met the
  // switched-off audit.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["desc"], "Alarm state changed");
  EXPECT_EQ(seen[0]["stold"], "Inactive");
  EXPECT_EQ(seen[0]["stnew"], "Active");
}

TEST(Audit, ThePoolGrowsByBlocksOfTenAndReusesReturnedEventsFirst) {
  zr_platform_reset();
  // The pool is shared by the whole program and may already hold blocks from other tests, so the
  // checks compare with counts read at the start.
  SessionAuditEvent::Pool& pool = SessionAuditEvent::pool();
  const SerializedChange c = change("Temp", 2);
  std::vector<SessionAuditEvent*> taken;
  // Take events until the pool starts a new block: that is its first event.
  const unsigned blocks = pool.blockCount();
  while (pool.blockCount() == blocks && taken.size() < 1000) taken.push_back(SessionAuditEvent::create(c));
  // Fails if the loop above stopped at its limit of 1000 events without a new block being started.
  ASSERT_EQ(pool.blockCount(), blocks + 1);
  const unsigned count = pool.elementCount();
  // The block's first event is already taken, so nine more use it up (1 + 9 = 10) without a
  // further block; the event after the loop needs one.
  for (unsigned i = 1; i < 10; ++i) {
    taken.push_back(SessionAuditEvent::create(c));
    EXPECT_EQ(pool.blockCount(), blocks + 1) << i;
  }
  taken.push_back(SessionAuditEvent::create(c));
  EXPECT_EQ(pool.blockCount(), blocks + 2);
  EXPECT_EQ(pool.elementCount(), count + 10);
  // A returned event is reused before the newest block hands out its next one.
  taken.front()->dispose();
  // The new event replaces the returned pointer in the vector, so the last loop disposes of each
  // taken event exactly once.
  taken.front() = SessionAuditEvent::create(c);
  EXPECT_EQ(pool.elementCount(), count + 10);
  EXPECT_EQ(pool.blockCount(), blocks + 2);
  for (SessionAuditEvent* e : taken) e->dispose();
}

TEST(HistoryClear, TheJobClearsTheHistoryAndTellsItsObservers) {
  zr_platform_reset();
  HistoryService history;
  ASSERT_EQ(history.initialize("Line1", HistoryConfiguration()), 0);
  history.store(change("Temp", 2));
  struct Clears : IHistoryObserver {
    void onNewTransaction(uint32_t, const SerializedChange&, uint32_t) override {}
    void onClearHistory() override { ++n; }
    int n = 0;
  } observer;
  history.subscribe(observer, HistorySubscriptionKind::LIVE_ONLY);
  {
    // The job holds a counted reference to the history, and the inner scope ends the job so that
    // the release can be checked. The history is a local object and is still used after its count
    // has dropped to 0.
    HistoryClearProcess job{Tavik::Pointer<IAlarmHistoryService>(&history)};
    EXPECT_EQ(history.referenceCount(), 1);
    EXPECT_EQ(job.execute(), 0);
    EXPECT_EQ(job.execute(), 0);  // an empty history still tells its observers
  }
  EXPECT_EQ(history.referenceCount(), 0);
  EXPECT_EQ(observer.n, 2);
  // After the clear no entry is left, which the history reports as the id 0.
  EXPECT_EQ(history.oldestEntryId(), 0u);
  // The observer is declared after the history and so is destroyed first; it must be unsubscribed
  // while both exist.
  history.unsubscribe(observer);
}

}  // namespace
