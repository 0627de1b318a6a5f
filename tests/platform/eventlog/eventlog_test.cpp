// Event logbooks, the event blob builder and the description provider.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "zr/sim/clock.h"
#include "zr/sim/eventlog.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace {
class EventLog : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};
}  // namespace

TEST_F(EventLog, LogbooksNumberTheirEntries) {
  const UDINT sys = eventLogHandleGet(EVLOG_SYSTEM_LOGBOOK);
  ASSERT_NE(sys, 0u);
  EXPECT_EQ(eventLogHandleGet("Vigil"), 0u);
  const UDINT own = zr_eventlog_create("Vigil");
  EXPECT_EQ(eventLogHandleGet("Vigil"), own);
  zr_clock_set_epoch(1767225600u);
  zr_clock_set_us(2'345'000);
  UDINT rec = 0;
  ASSERT_EQ(eventLogWrite(own, -1064304639, 0, 0, 0, 0, nullptr, "a-source-name-that-is-longer-than-35-characters", &rec), 0);
  EXPECT_EQ(rec, 1u);
  ASSERT_EQ(eventLogWrite(own, 7, 1, 0, 0, 0, nullptr, "child", &rec), 0);
  EXPECT_EQ(rec, 2u);
  ASSERT_EQ(eventLogWrite(sys, 8, 0, 0, 0, 0, nullptr, nullptr, &rec), 0);
  EXPECT_EQ(rec, 1u);  // numbered per logbook
  ASSERT_EQ(zr_eventlog_count("Vigil"), 2u);
  zr_eventlog_entry e{};
  ASSERT_TRUE(zr_eventlog_get("Vigil", 0, &e));
  EXPECT_EQ(e.eventId, -1064304639);
  EXPECT_EQ(std::strlen(e.enteredBy), EVLOG_ENTERED_BY_MAX);
  EXPECT_EQ(e.seconds, 1767225602u);
  EXPECT_EQ(e.milliseconds, 345u);
  ASSERT_TRUE(zr_eventlog_get("Vigil", 1, &e));
  EXPECT_EQ(e.originRecordId, 1u);
  EXPECT_FALSE(zr_eventlog_get("Vigil", 2, &e));

  rec = 99;
  EXPECT_EQ(eventLogWrite(0, 1, 0, 0, 0, 0, nullptr, "", &rec), EVLOG_ERR_HANDLE);
  EXPECT_EQ(eventLogWrite(own, 1, 0, 1, 0, 0, nullptr, "", &rec), EVLOG_ERR_PARAM);
  zr_fault_arm("eventlog.write", 1);
  EXPECT_EQ(eventLogWrite(own, 1, 0, 0, 0, 0, nullptr, "", &rec), EVLOG_ERR_WRITE);
  EXPECT_EQ(rec, 99u);
  zr_platform_reset();
  EXPECT_EQ(eventLogHandleGet("Vigil"), 0u);
  EXPECT_EQ(zr_eventlog_count(EVLOG_SYSTEM_LOGBOOK), 0u);
}

TEST_F(EventLog, BlobHoldsTypedArgumentsAndDropsWhatDoesNotFit) {
  unsigned char buffer[40];
  EXPECT_EQ(evblobCreateToBuffer(buffer, 4, EVBLOB_FORMAT), 0u);
  EXPECT_EQ(evblobCreateToBuffer(buffer, sizeof buffer, 1), 0u);
  const UDINT blob = evblobCreateToBuffer(buffer, sizeof buffer, EVBLOB_FORMAT);
  ASSERT_NE(blob, 0u);
  EXPECT_EQ(evblobGetSize(blob), 8u);
  EXPECT_EQ(evblobAddInt32(blob, -5), 0);
  EXPECT_EQ(evblobAddUInt32(blob, 4000000000u), 0);
  EXPECT_EQ(evblobAddString(blob, "abc"), 0);
  EXPECT_EQ(evblobGetSize(blob), 8u + 5 + 5 + 6);
  EXPECT_EQ(evblobAddQuantity(blob, 1.5, 4, "bar"), EVLOG_ERR_BLOB_FULL);  // 18 bytes: no room
  EXPECT_EQ(evblobAddDouble(blob, 2.5), 0);
  EXPECT_EQ(evblobGetCount(blob), 4u);
  EXPECT_EQ(evblobGetSize(blob), 33u);
  EXPECT_EQ(evblobAddString(blob, "too long"), EVLOG_ERR_BLOB_FULL);
  EXPECT_EQ(evblobGetCount(blob), 4u);

  zr_text_set("$event", "0x0000002A", "en", "Value {1}, {2} of {3}: {4} {{ok} {9}");
  zr_text_set("$event", "0x0000002A", "de", "Wert {1}");
  const UDINT p = evdescInitializeProvider(0);
  char text[64];
  ASSERT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "en", buffer, evblobGetSize(blob), EVBLOB_FORMAT), 0);
  EXPECT_STREQ(text, "Value -5, 4000000000 of abc: 2.5 {ok} ");
  ASSERT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "de", buffer, evblobGetSize(blob), EVBLOB_FORMAT), 0);
  EXPECT_STREQ(text, "Wert -5");
  ASSERT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "fr", nullptr, 0, 0), 0);  // falls back to en
  EXPECT_STREQ(text, "Value ,  of :  {ok} ");
  ASSERT_EQ(evdescGetFromEventId(p, text, 6, 42, "de", buffer, evblobGetSize(blob), EVBLOB_FORMAT), 0);
  EXPECT_STREQ(text, "Wert ");
  EXPECT_EQ(evdescGetFromEventId(p, text, sizeof text, 43, "en", nullptr, 0, 0), EVDESC_ERR_NOT_FOUND);
  zr_text_set("$error", "20700", "en", "Invalid path {1}");
  unsigned char q[64];
  const UDINT qb = evblobCreateToBuffer(q, sizeof q, EVBLOB_FORMAT);
  ASSERT_EQ(evblobAddQuantity(qb, 1.5, 4, "bar"), 0);
  ASSERT_EQ(evdescGetFromErrorNum(p, text, sizeof text, 20700, "en", q, evblobGetSize(qb), EVBLOB_FORMAT), 0);
  EXPECT_STREQ(text, "Invalid path 1.5 bar");
  evdescReleaseProvider(p);
  EXPECT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "en", nullptr, 0, 0), EVDESC_ERR_PROVIDER);

  char fetched[8];
  EXPECT_EQ(textSysFetchText("$event", "0x0000002A", "de", fetched, sizeof fetched), 0);
  EXPECT_STREQ(fetched, "Wert {1");
  EXPECT_EQ(textSysFetchText("$event", "nope", "de", fetched, sizeof fetched), TEXTSYS_ERR_NOT_FOUND);
  EXPECT_STREQ(fetched, "");
}
