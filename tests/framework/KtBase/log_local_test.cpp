// The local log: events written into a named logbook (or the system logbook), origins
// from written parents, reference events, pooled reuse, and description texts.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "kest/ExitList.hpp"
#include "kest/Log.hpp"
#include "kest/locallog/LocalLog.hpp"
#include "zr/sim/eventlog.h"
#include "zr/sim/reset.h"

using kest::LocalLog;
using LogEvent = kest::IDiagnosticService::LogEvent;
using EventPtr = Tavik::Pointer<LogEvent>;

namespace {
constexpr int32_t kStatus = kest::statusWord(0xC0920001u);

class LocalLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    zr_eventlog_create("KsVigil");
  }
  static zr_eventlog_entry entry(const char* book, UDINT i) {
    zr_eventlog_entry e{};
    EXPECT_TRUE(zr_eventlog_get(book, i, &e)) << book << " #" << i;
    return e;
  }
};
}  // namespace

TEST_F(LocalLogTest, EventsGoToTheNamedLogbookWithTheirArguments) {
  LocalLog log("KsVigil", 4);
  EventPtr e = log.create(kStatus, nullptr, "0123456789012345678901234567890123456789");
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->enteredBy(), "0123456789012345678901234567890123");  // first 34
  EXPECT_TRUE(e->isOfType(0x4090F004u));
  EXPECT_FALSE(e->isOfType(0x4090F001u));
  EXPECT_EQ(e->eventId(), kStatus);
  EXPECT_EQ(e->recordId(), 0u);
  e->attach(static_cast<long>(-7));
  e->attach(static_cast<unsigned long>(7));
  e->attach(2.5);
  e->attach("text");
  e->attachQuantity(1.5, 4, "bar");
  log.send(e);
  EXPECT_EQ(e->recordId(), 1u);
  log.send(e);  // written once only
  ASSERT_EQ(zr_eventlog_count("KsVigil"), 1u);
  const zr_eventlog_entry w = entry("KsVigil", 0);
  EXPECT_EQ(w.eventId, kStatus);
  EXPECT_EQ(w.originRecordId, 0u);
  EXPECT_STREQ(w.enteredBy, "0123456789012345678901234567890123");
  EXPECT_EQ(evblobGetCount(static_cast<UDINT>(reinterpret_cast<uintptr_t>(w.blob))), 5u);

  zr_text_set("$event", "0xC0920001", "en", "Alarm {1}/{2}/{3}/{4}/{5}");
  char text[64];
  EXPECT_EQ(e->getText(text, sizeof text, "en"), std::strlen("Alarm -7/7/2.5/text/1.5 bar"));
  EXPECT_STREQ(text, "Alarm -7/7/2.5/text/1.5 bar");
  EventPtr bare = log.create(0x12345, nullptr, nullptr);
  EXPECT_STREQ(bare->enteredBy(), "");
  EXPECT_EQ(bare->getText(text, sizeof text, "en"), 14u);
  EXPECT_STREQ(text, "Text not found");
  EXPECT_EQ(bare->getText(text, 5, "en"), 4u);
  EXPECT_STREQ(text, "Text");
  log.send(bare);  // no arguments: blob size 0
  EXPECT_EQ(entry("KsVigil", 1).blobSize, 0u);
}

TEST_F(LocalLogTest, ChildrenCarryTheirWrittenParentsRecordNumber) {
  LocalLog log("KsVigil", 2);
  EventPtr first = log.create(1, nullptr, "a");
  log.send(first);
  EventPtr second = log.create(2, nullptr, "b");
  log.send(second);
  ASSERT_EQ(second->recordId(), 2u);
  EventPtr child = log.create(3, nullptr, "c");
  child->linkParent(second);
  EXPECT_EQ(child->parent().get(), second.get());
  log.send(child);
  EXPECT_EQ(entry("KsVigil", 2).originRecordId, 2u);

  EventPtr unwritten = log.create(4, nullptr, "d");
  EventPtr orphan = log.create(5, nullptr, "e");
  orphan->linkParent(unwritten);
  log.send(orphan);
  EXPECT_EQ(entry("KsVigil", 3).originRecordId, 0u);

  EventPtr reference = log.createReference(17);
  EXPECT_EQ(reference->eventId(), 0);
  EXPECT_EQ(reference->recordId(), 17u);
  log.send(reference);  // stands for an existing entry: nothing written
  EXPECT_EQ(zr_eventlog_count("KsVigil"), 4u);
  EventPtr late = log.create(6, nullptr, "f");
  late->linkParent(reference);
  log.send(late);
  EXPECT_EQ(entry("KsVigil", 4).originRecordId, 17u);
}

TEST_F(LocalLogTest, UnresolvedLogbookFallsBackToTheSystemLogbookUntilItExists) {
  LocalLog log("Missing", 1);
  EventPtr e = log.create(1, nullptr, "x");
  log.send(e);
  EXPECT_EQ(zr_eventlog_count(EVLOG_SYSTEM_LOGBOOK), 1u);
  zr_eventlog_create("Missing");
  EventPtr f = log.create(2, nullptr, "y");
  log.send(f);  // the name is tried again
  EXPECT_EQ(zr_eventlog_count("Missing"), 1u);
  EXPECT_EQ(zr_eventlog_count(EVLOG_SYSTEM_LOGBOOK), 1u);
}

TEST_F(LocalLogTest, CountsAndPooledReuse) {
  LocalLog log("KsVigil", 3);
  EventPtr parent = log.create(1, nullptr, "p");
  LogEvent* raw = nullptr;
  EventPtr behind = log.create(3, nullptr, "b");
  {
    EventPtr e = log.create(2, nullptr, "e");
    raw = e.get();
    EXPECT_EQ(e->acquire(), 2);
    EXPECT_EQ(e->release(), 1);
    e->linkParent(parent);
    EXPECT_EQ(parent->acquire(), 3);  // ours, the child's link, this one
    EXPECT_EQ(parent->release(), 2);
    e->attach("x");
  }  // last count: back to the pool, parent released
  EXPECT_EQ(parent->acquire(), 2);
  EXPECT_EQ(parent->release(), 1);
  behind.reset();  // the queue always keeps its last node: one more behind ours
  // Taken again from the pool, the event starts clean.
  bool reused = false;
  EventPtr held[8];
  for (auto& h : held) {
    h = log.create(9, nullptr, "again");
    reused = reused || h.get() == raw;
    EXPECT_TRUE(h->parent().empty());
    EXPECT_EQ(h->recordId(), 0u);
  }
  EXPECT_TRUE(reused);
  log.send(held[0]);
  EXPECT_EQ(entry("KsVigil", 0).blobSize, 0u);  // the old argument is gone
}

namespace {
// Runs in the child process of the death test below.
[[noreturn]] void logThroughRedirectedLibrary() {
  kest_finalize();  // a fresh logger is created by the next log call
  static LocalLog log("KsVigil", 8);
  kest::Log::redirect(log);
  kest::Log::EventRef first = kest::Log::event(kStatus, "Core");
  first.send();
  kest::Log::EventRef child = kest::Log::event(first, kStatus + 1, "Core");
  child.send();
  kest::Log::error(nullptr, "Core", kStatus, "value %d", 42);
  zr_eventlog_entry a{}, b{}, c{};
  const bool ok = zr_eventlog_count("KsVigil") == 3 && zr_eventlog_get("KsVigil", 0, &a) &&
                  zr_eventlog_get("KsVigil", 1, &b) && zr_eventlog_get("KsVigil", 2, &c) && a.eventId == kStatus &&
                  std::strcmp(a.enteredBy, "Core") == 0 && b.originRecordId == 1 && b.eventId == kStatus + 1 &&
                  c.eventId == kStatus && c.blobSize > 8;
  std::exit(ok ? 0 : 1);
}
}  // namespace

TEST_F(LocalLogTest, RedirectedLibraryLogsIntoTheLogbook) {
  // Redirect binds the library's logger for good, so it runs in a child process.
  EXPECT_EXIT(logThroughRedirectedLibrary(), ::testing::ExitedWithCode(0), "");
}
