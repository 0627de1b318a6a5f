// Event logbooks, the event blob builder and the description provider.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "zr/sim/clock.h"
#include "zr/sim/eventlog.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace {
// Covers event logbooks, the blob builder and the description provider, and how they feed each
// other. A blob is built in the caller's buffer through a handle; the buffer itself, with the size
// evblobGetSize answers, then goes to a logbook entry or to a description call that puts its
// arguments into a text. Description calls answer a length on success and a negated error number
// on failure. Logbooks, texts and the clock belong to the platform, so each test starts from a
// reset.
class EventLog : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};
}  // namespace

TEST_F(EventLog, LogbooksNumberTheirEntries) {
  const UDINT sys = eventLogHandleGet(EVLOG_SYSTEM_LOGBOOK);
  ASSERT_NE(sys, 0u);
  // A logbook is unknown, with handle 0, until it has been created.
  EXPECT_EQ(eventLogHandleGet("Vigil"), 0u);
  const UDINT own = zr_eventlog_create("Vigil");
  EXPECT_EQ(eventLogHandleGet("Vigil"), own);
  zr_clock_set_epoch(1767225600u);
  // 2,345,000 microseconds after the epoch is 2 seconds and 345 milliseconds, so the entry carries
  // 1767225602 and 345.
  zr_clock_set_us(2'345'000);
  UDINT rec = 0;
  ASSERT_EQ(eventLogWrite(own, -1064304639, 0, 0, 0, 0, nullptr, "a-source-name-that-is-longer-than-35-characters", &rec), 0);
  EXPECT_EQ(rec, 1u);
  // The third argument names the record this one stems from, here record 1.
  ASSERT_EQ(eventLogWrite(own, 7, 1, 0, 0, 0, nullptr, "child", &rec), 0);
  EXPECT_EQ(rec, 2u);
  ASSERT_EQ(eventLogWrite(sys, 8, 0, 0, 0, 0, nullptr, nullptr, &rec), 0);
  EXPECT_EQ(rec, 1u);  // numbered per logbook
  ASSERT_EQ(zr_eventlog_count("Vigil"), 2u);
  zr_eventlog_entry e{};
  ASSERT_TRUE(zr_eventlog_get("Vigil", 0, &e));
  EXPECT_EQ(e.eventId, -1064304639);
  // A source name that is too long is cut, not refused.
  EXPECT_EQ(std::strlen(e.enteredBy), EVLOG_ENTERED_BY_MAX);
  EXPECT_EQ(e.seconds, 1767225602u);
  EXPECT_EQ(e.milliseconds, 345u);
  ASSERT_TRUE(zr_eventlog_get("Vigil", 1, &e));
  EXPECT_EQ(e.originRecordId, 1u);
  // zr_eventlog_get counts positions from 0, unlike record numbers, which start at 1; position 2
  // is past the two entries.
  EXPECT_FALSE(zr_eventlog_get("Vigil", 2, &e));

  // 99 is a marker: none of the three failing writes may touch the record number.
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
  // An empty blob already takes 8 bytes, so 4 are too few; the next call has room but an unknown
  // format.
  EXPECT_EQ(evblobCreateToBuffer(buffer, 4, EVBLOB_FORMAT), 0u);
  EXPECT_EQ(evblobCreateToBuffer(buffer, sizeof buffer, 1), 0u);
  const UDINT blob = evblobCreateToBuffer(buffer, sizeof buffer, EVBLOB_FORMAT);
  ASSERT_NE(blob, 0u);
  EXPECT_EQ(evblobGetSize(blob), 8u);
  EXPECT_EQ(evblobAddInt32(blob, -5), 0);
  EXPECT_EQ(evblobAddUInt32(blob, 4000000000u), 0);
  EXPECT_EQ(evblobAddString(blob, "abc"), 0);
  // Each 32-bit number takes 5 bytes and "abc" takes 6, which makes 24 with the 8 at the start.
  EXPECT_EQ(evblobGetSize(blob), 8u + 5 + 5 + 6);
  EXPECT_EQ(evblobAddQuantity(blob, 1.5, 4, "bar"), EVLOG_ERR_BLOB_FULL);  // 18 bytes: no room
  // The refused quantity would have needed 24 + 18 = 42 of 40 bytes. It leaves the blob as it was,
  // so the double's 9 bytes still fit and bring it to 33.
  EXPECT_EQ(evblobAddDouble(blob, 2.5), 0);
  EXPECT_EQ(evblobGetCount(blob), 4u);
  EXPECT_EQ(evblobGetSize(blob), 33u);
  EXPECT_EQ(evblobAddString(blob, "too long"), EVLOG_ERR_BLOB_FULL);
  EXPECT_EQ(evblobGetCount(blob), 4u);

  // {1} to {4} take the blob's arguments in order, {{ gives a plain brace, and {9} has no argument
  // and becomes empty. The id is the event number 42 written as eight hex digits.
  zr_text_set("$event", "0x0000002A", "en", "Value {1}, {2} of {3}: {4} {{ok} {9}");
  zr_text_set("$event", "0x0000002A", "de", "Wert {1}");
  const UDINT p = evdescInitializeProvider(nullptr);
  char text[64];
  // The answer is the description's full length, also when the buffer holds it cut.
  ASSERT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "en", buffer, evblobGetSize(blob), EVBLOB_FORMAT), 38);
  EXPECT_STREQ(text, "Value -5, 4000000000 of abc: 2.5 {ok} ");
  ASSERT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "de", buffer, evblobGetSize(blob), EVBLOB_FORMAT), 7);
  EXPECT_STREQ(text, "Wert -5");
  // Without a blob each placeholder becomes empty, but the text is still answered.
  ASSERT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "fr", nullptr, 0, 0), 20);  // falls back to en
  EXPECT_STREQ(text, "Value ,  of :  {ok} ");
  // Six bytes hold five characters and the terminator, while the answer stays 7.
  ASSERT_EQ(evdescGetFromEventId(p, text, 6, 42, "de", buffer, evblobGetSize(blob), EVBLOB_FORMAT), 7);
  EXPECT_STREQ(text, "Wert ");
  EXPECT_EQ(evdescGetFromEventId(p, text, sizeof text, 43, "en", nullptr, 0, 0), -EVDESC_ERR_NOT_FOUND);
  EXPECT_STREQ(text, "");
  // A size of 0 leaves no room even for a terminator, so it is an error and not a cut text.
  EXPECT_EQ(evdescGetFromEventId(p, text, 0, 42, "en", nullptr, 0, 0), -EVLOG_ERR_PARAM);
  EXPECT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "en", buffer, evblobGetSize(blob), 1), -EVLOG_ERR_PARAM);
  // Error texts are looked up by the decimal number, not in the hex form of event ids.
  zr_text_set("$error", "20700", "en", "Invalid path {1}");
  unsigned char q[64];
  const UDINT qb = evblobCreateToBuffer(q, sizeof q, EVBLOB_FORMAT);
  ASSERT_EQ(evblobAddQuantity(qb, 1.5, 4, "bar"), 0);
  // A quantity is written as its value and unit, so the text has 13 + 7 = 20 characters.
  ASSERT_EQ(evdescGetFromErrorNum(p, text, sizeof text, 20700, "en", q, evblobGetSize(qb), EVBLOB_FORMAT), 20);
  EXPECT_STREQ(text, "Invalid path 1.5 bar");
  EXPECT_EQ(evdescDeInitializeProvider(p), 0);
  // A provider can be closed once; afterwards its handle is refused here and, negated, by the
  // description calls.
  EXPECT_EQ(evdescDeInitializeProvider(p), EVDESC_ERR_PROVIDER);
  EXPECT_EQ(evdescGetFromEventId(p, text, sizeof text, 42, "en", nullptr, 0, 0), -EVDESC_ERR_PROVIDER);

  char fetched[8];
  // Fetching gives the stored text with its placeholders as they are. It answers 0 even though 8
  // bytes cut the last brace off.
  EXPECT_EQ(textSysFetchText("$event", "0x0000002A", "de", fetched, sizeof fetched), 0);
  EXPECT_STREQ(fetched, "Wert {1");
  EXPECT_EQ(textSysFetchText("$event", "nope", "de", fetched, sizeof fetched), TEXTSYS_ERR_NOT_FOUND);
  EXPECT_STREQ(fetched, "");
}

TEST_F(EventLog, RecordsAreReadBackByNumberWithTheirWholeBinaryData) {
  const UDINT app = zr_eventlog_create("$app");
  zr_clock_set_epoch(1767225600u);
  zr_clock_set_us(1'250'000);
  unsigned char buffer[400];
  const UDINT blob = evblobCreateToBuffer(buffer, sizeof buffer, EVBLOB_FORMAT);
  // With the 3 bytes a string adds to its characters and the 8 at the start, the blob has 301
  // bytes.
  ASSERT_EQ(evblobAddString(blob, std::string(290, 'x').c_str()), 0);
  const UDINT size = evblobGetSize(blob);
  ASSERT_GT(size, 256u) << "longer than an entry's first bytes";
  UDINT first = 0;
  ASSERT_EQ(eventLogWrite(app, 0x40001234, 0, 0, EVBLOB_FORMAT, size, buffer, "press", &first), 0);
  const unsigned char raw[3] = {1, 2, 3};
  // A record with an error number and no event id, linked to the first one. Its data is in a
  // format other than the blob's and must come back as raw bytes; its flags read 0.
  const zr_eventlog_record legacy{0, first, 7, raw, sizeof raw, 20700, 0, "safety"};
  const UDINT second = zr_eventlog_write_record("$app", &legacy);
  EXPECT_EQ(second, 2u);

  // Starting values differ from the expected ones, so an output that is never written fails its
  // check.
  DINT eventId = 0;
  UDINT origin = 99, dataSize = 0, objectIdSize = 99, error = 99, flags = 0;
  DATE_AND_TIME seconds = 0;
  UINT ms = 0;
  USINT format = 0;
  ASSERT_EQ(eventLogRead(app, first, &eventId, &origin, &seconds, &format, &dataSize, &objectIdSize, &error, &ms, &flags), 0);
  EXPECT_EQ(eventId, 0x40001234);
  EXPECT_EQ(origin, 0u);
  EXPECT_EQ(seconds, 1767225601u);
  EXPECT_EQ(ms, 250u);
  EXPECT_EQ(format, EVBLOB_FORMAT);
  EXPECT_EQ(dataSize, size);
  EXPECT_EQ(objectIdSize, 0u);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(flags, EVLOG_FLAG_EVENT_ID);
  unsigned char back[400] = {};
  UDINT copied = 0;
  ASSERT_EQ(eventLogBinaryDataRead(app, first, sizeof back, back, &copied), 0);
  EXPECT_EQ(copied, size);
  EXPECT_EQ(std::memcmp(back, buffer, size), 0) << "the whole binary data";
  // The limit cuts the copy, and copied tells the bytes delivered, not the size stored.
  ASSERT_EQ(eventLogBinaryDataRead(app, first, 4, back, &copied), 0);
  EXPECT_EQ(copied, 4u);

  // Outputs the caller does not want may be null.
  ASSERT_EQ(eventLogRead(app, second, &eventId, &origin, nullptr, &format, &dataSize, nullptr, &error, nullptr, &flags), 0);
  EXPECT_EQ(origin, first);
  EXPECT_EQ(format, 7u);
  EXPECT_EQ(dataSize, 3u);
  EXPECT_EQ(error, 20700u);
  EXPECT_EQ(flags, 0u);
  ASSERT_EQ(eventLogBinaryDataRead(app, second, sizeof back, back, &copied), 0);
  EXPECT_EQ(std::memcmp(back, raw, 3), 0);

  // Handle 0 and a handle nobody was given are refused, as are record 0, since numbers start at 1,
  // and record 3, one past the newest.
  const struct {
    UDINT handle, record;
    DINT status;
  } refused[] = {{0, 1, EVLOG_ERR_HANDLE}, {app + 5, 1, EVLOG_ERR_HANDLE}, {app, 0, EVLOG_ERR_RECORD}, {app, 3, EVLOG_ERR_RECORD}};
  for (const auto& r : refused) {
    eventId = 5;
    EXPECT_EQ(eventLogRead(r.handle, r.record, &eventId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              r.status);
    EXPECT_EQ(eventId, 5) << "outputs untouched";
    EXPECT_EQ(eventLogBinaryDataRead(r.handle, r.record, sizeof back, back, &copied), r.status);
  }
  EXPECT_EQ(eventLogBinaryDataRead(app, first, 4, nullptr, &copied), EVLOG_ERR_PARAM);
  // Since record numbers start at 1, an answer of 0 means nothing was written.
  EXPECT_EQ(zr_eventlog_write_record("$app", nullptr), 0u);
  EXPECT_EQ(zr_eventlog_write_record(nullptr, &legacy), 0u);
}

namespace {
// A text function of its own: one long description, nothing else.
DINT longTexts(const char*, const char* id, const char*, char* buffer, UDINT size) {
  if (std::strcmp(id, "0x00000001") != 0) {
    buffer[0] = '\0';
    return TEXTSYS_ERR_NOT_FOUND;
  }
  const std::string text(700, 'd');
  // Keeps one byte for the terminator, so size must be at least 1: a size of 200 copies 199
  // characters, 701 copies all 700.
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return 0;
}
}  // namespace

TEST_F(EventLog, ProviderReadsThroughItsTextFunctionAndAnswersTheFullLength) {
  const UDINT p = evdescInitializeProvider(&longTexts);
  char text[200];
  // longTexts answers 0 for a cut text too, so the provider can know the length 700 only by
  // reading with more room than the caller's 200 bytes.
  EXPECT_EQ(evdescGetFromEventId(p, text, sizeof text, 1, "en", nullptr, 0, 0), 700);
  EXPECT_EQ(std::string(text), std::string(199, 'd')) << "cut to the buffer, terminated";
  std::string whole(701, '\0');
  EXPECT_EQ(evdescGetFromEventId(p, &whole[0], 701, 1, "en", nullptr, 0, 0), 700);
  EXPECT_EQ(std::strlen(whole.c_str()), 700u);
  EXPECT_EQ(evdescGetFromEventId(p, text, sizeof text, 2, "en", nullptr, 0, 0), -EVDESC_ERR_NOT_FOUND);
  // Error number 1 is not asked for under the hex id of event 1, so the text function does not
  // know it.
  EXPECT_EQ(evdescGetFromErrorNum(p, text, sizeof text, 1, "en", nullptr, 0, 0), -EVDESC_ERR_NOT_FOUND);
  EXPECT_EQ(evdescDeInitializeProvider(p), 0);
}

TEST_F(EventLog, AFullLogbookLetsItsOldestGoAndNumbersOn) {
  const UDINT book = zr_eventlog_create("$ring");
  UDINT rec = 0;
  // Two writes more than a logbook keeps push out records 1 and 2, which makes record 3 the
  // oldest.
  for (UDINT i = 0; i < EVLOG_KEEP + 2; ++i) ASSERT_EQ(eventLogWrite(book, 7, 0, 0, 0, 0, nullptr, "", &rec), 0);
  // Numbers go on counting and are not reused when entries drop out.
  EXPECT_EQ(rec, EVLOG_KEEP + 2);
  EXPECT_EQ(zr_eventlog_count("$ring"), EVLOG_KEEP);
  zr_eventlog_entry oldest{};
  ASSERT_TRUE(zr_eventlog_get("$ring", 0, &oldest));
  EXPECT_EQ(oldest.recordId, 3u);
  DINT eventId = 0;
  for (UDINT gone : {1u, 2u})
    EXPECT_EQ(eventLogRead(book, gone, &eventId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              EVLOG_ERR_RECORD);
  for (UDINT kept : {3u, EVLOG_KEEP + 2})
    EXPECT_EQ(eventLogRead(book, kept, &eventId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  // One past the newest record gets the same refusal as the dropped ones.
  EXPECT_EQ(eventLogRead(book, EVLOG_KEEP + 3, &eventId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr),
            EVLOG_ERR_RECORD);
}
