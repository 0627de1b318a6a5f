// The parameter service over one drive: text and binary writes and reads by the
// parameter's type, segments of 6 bytes for longer data, the refusals before any
// request, a read text held to its field, the acyclic channel before the module is
// initialised, the pause for a high-priority command, and the read without trace that
// marks the start-up entry. The service step runs in the manager's cycle, as the
// command steps call it.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "cmd/nc_par_service.h"
#include "nc_par_fixture.hpp"
#include "nc_trace.h"

namespace {

// The codes differ by single bits: a read is its write plus 1, text adds 0x400 (264 + 1024 =
// 1288), the reserved range adds 0x800 (2312) and a read without trace adds 0x8000 (265 + 32768 =
// 33033).
constexpr uint16_t kWriteBin = 264, kReadBin = 265, kWriteText = 1288, kReadText = 1289, kWriteBinReserved = 2312,
                   kReadNoTrace = 33033;

// Tests go through serve() and then compare its result with the drive's request log, the stored
// bytes and the object's current error. Only the high-priority test drives the cycles itself,
// because it has to step in between two segments.
class NcParService : public ::testing::Test, protected nc_par_test::NcParFixture {
 protected:
  void SetUp() override {
    build_par();
    step = [this] { return cmd_service(m, ax_ele); };
  }
  void TearDown() override { end_par(); }

  // Stores the service command as the action entry does and steps it to its end.
  int16_t serve(uint16_t action, uint16_t par_id, const char* text = "", void* data = nullptr) {
    ax_ele->cmd_busy = 0;
    // The record is cleared first so that no text, address or result of the service before it
    // remains.
    std::memset(rec(), 0, 44);
    // The record holds addresses in 32 bits, so the caller's data must lie where its address
    // survives the cast.
    nc_put32(rec(), NC_PAR_REC_ADR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
    // Copies at most the 32 bytes of the field and pads a shorter text with zeros; a text of 32
    // characters or more would end up without a NUL.
    std::strncpy(reinterpret_cast<char*>(rec()) + NC_PAR_REC_TEXT, text, 32);
    nc_put16(rec(), NC_PAR_REC_PARID, par_id);
    // A non-fatal check, as the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(ncaction_hw(ax_ele, 165, action), 0u);
    run();
    EXPECT_FALSE(running) << "the service ends";
    // The result is read as signed: the ParID on success, -1 on a refusal. ParIDs from 0x8000 up
    // therefore come back negative.
    return static_cast<int16_t>(nc_get16(rec(), NC_PAR_REC_RESULT));
  }
  std::string text() { return std::string(reinterpret_cast<char*>(rec()) + NC_PAR_REC_TEXT); }
};

TEST_F(NcParService, TextWritesAreStoredByType) {
  struct Row { uint16_t id; const char* text; std::vector<uint8_t> bytes; };
  // Values are stored low byte first, so -5 becomes 0xFFFB and then FB FF. A leading zero does not
  // mean octal: "010" gives 10, not 8. ParID 100 joins a two-byte 3 and the float 2.25
  // (0x40100000) into six bytes, which still fit one request.
  for (const Row& r : std::vector<Row>{{20, "0x10", {0x10, 0}}, {20, "-5", {0xFB, 0xFF}}, {40, "010", {10}},
                                       {40, "0x10", {16}}, {100, "3 2.25", {3, 0, 0, 0, 0x10, 0x40}}}) {
    EXPECT_EQ(serve(kWriteText, r.id, r.text), static_cast<int16_t>(r.id)) << r.text;
    EXPECT_EQ(stored(r.id, static_cast<unsigned>(r.bytes.size())), r.bytes) << r.text;
    EXPECT_EQ(requested(), std::vector<uint16_t>{r.id}) << r.text;
  }
}

TEST_F(NcParService, TextReadsByType) {
  struct Row { uint16_t id; std::vector<uint8_t> bytes; const char* text; };
  // The reverse way: the bytes 00 00 C0 3F are the float 0x3FC00000, printed as 1.5, and FB FF
  // read as a signed 16-bit value gives -5.
  for (const Row& r : std::vector<Row>{{70, {0, 0, 0xC0, 0x3F}, "1.5"},
                                       {100, {3, 0, 0, 0, 0x10, 0x40}, "3 2.25"},
                                       {80, {0xFA, 0x6E, 0x51, 0xE3, 0xAA}, "2025/03/14,10:15:07.42"},
                                       {20, {0xFB, 0xFF}, "-5"}}) {
    zr_drive_store_put(kBus, kNode, 0, r.id, r.bytes.data(), static_cast<UINT>(r.bytes.size()));
    EXPECT_EQ(serve(kReadText, r.id), static_cast<int16_t>(r.id)) << r.text;
    EXPECT_EQ(text(), r.text);
  }
}

TEST_F(NcParService, RefusalsEndTheCommandBeforeAnyRequest) {
  uint8_t data[8] = {};
  struct Row { const char* what; uint16_t action, id; const char* text; void* data; uint16_t number; };
  // ParID 40 holds one byte, so 300 exceeds its 255. Text is converted by the descriptor's type,
  // which is why ParID 7 is refused here, while the binary write further down gets by without a
  // descriptor.
  const std::vector<Row> rows = {
      {"ParID 0", kReadBin, 0, "", data, 32066},
      {"reserved ParID without bit 0x800", kWriteBin, 0x8400, "", data, 32191},
      {"binary with data address 0", kReadBin, 20, "", nullptr, 32063},
      {"text over the type's range", kWriteText, 40, "300", nullptr, 32064},
      {"text not a whole number", kWriteText, 50, "12abc", nullptr, 32064},
      {"empty text", kWriteText, 50, "", nullptr, 32064},
      {"ParID without descriptor", kWriteText, 7, "1", nullptr, 32067},
      {"text write longer than the field", kWriteText, 95, "abc", nullptr, 32064},
  };
  for (const Row& r : rows) {
    ax_ele->err_display->counts[0] = ax_ele->err_display->counts[1] = 0;
    EXPECT_EQ(serve(r.action, r.id, r.text, r.data), -1) << r.what;
    EXPECT_TRUE(requested().empty()) << r.what;
    EXPECT_EQ(current_error().Number, r.number) << r.what;
    EXPECT_EQ(current_error().ParID, r.id) << r.what;
  }
  // With bit 0x800 the reserved ParID is served.
  // (A ParID without descriptor takes 6 bytes from the caller.)
  uint8_t v[8] = {4, 3, 2, 1, 0, 0, 0, 0};
  // 0x8400 is 33792 and does not fit int16_t, so the expected value goes through the same cast as
  // the result.
  EXPECT_EQ(serve(kWriteBinReserved, 0x8400, "", v), static_cast<int16_t>(0x8400));
  EXPECT_EQ(stored(0x8400, 4), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST_F(NcParService, LongDataGoesBySegmentsOfSixBytes) {
  // ParID 90 is ten bytes long: six come from 1060 and four from 1061. The two x bytes fill up the
  // last segment and must not reach the caller.
  const uint8_t first[6] = {'A', 'B', 'C', 'D', 'E', 'F'}, last[6] = {'G', 'H', 'I', 'J', 'x', 'x'};
  zr_drive_store_put(kBus, kNode, 0, 1060, first, 6);
  zr_drive_store_put(kBus, kNode, 0, 1061, last, 6);
  uint8_t data[12];
  // The dots show where the copy ends: data[10] and data[11] have to keep theirs.
  std::memset(data, '.', sizeof data);
  EXPECT_EQ(serve(kReadBin, 90, "", data), 90);
  EXPECT_EQ(requested(), (std::vector<uint16_t>{90, 1060, 1061}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 12), "ABCDEFGHIJ..");
  // The channel's block transfer word must be back at zero once the service has ended.
  EXPECT_EQ(nc_get32(reinterpret_cast<uint8_t*>(&m->channel[0]), NC_CHAN_BLOCK_XFER), 0u);

  const uint8_t out[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(serve(kWriteBin, 90, "", const_cast<uint8_t*>(out)), 90);
  EXPECT_EQ(requested(), (std::vector<uint16_t>{90, 1070, 1071}));
  EXPECT_EQ(stored(90, 4), (std::vector<uint8_t>{10, 0, 0, 0})) << "the first request carries the length";
  EXPECT_EQ(stored(1070, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  // Only four bytes are compared, since 10 - 6 = 4 are left for the last segment.
  EXPECT_EQ(stored(1071, 4), (std::vector<uint8_t>{7, 8, 9, 10}));
}

TEST_F(NcParService, ReadTextStopsAtItsFieldAndTheServiceStillEnds) {
  const uint8_t seg[6] = {'0', '1', '2', '3', '4', '5'};
  zr_drive_store_put(kBus, kNode, 0, 1060, seg, 6);
  zr_drive_store_put(kBus, kNode, 0, 1061, seg, 6);
  EXPECT_EQ(serve(kReadText, 95), 95);
  // Every segment but the last is asked for with 1060. The field is full during the sixth, yet the
  // requests go on to 1061, so the transfer with the drive is completed.
  EXPECT_EQ(requested(), (std::vector<uint16_t>{95, 1060, 1060, 1060, 1060, 1060, 1060, 1061}));
  // Five whole segments give 30 characters and the sixth adds one; these 31 and the closing NUL
  // fill the 32-byte field.
  EXPECT_EQ(text(), "0123450123450123450123450123450");
  EXPECT_EQ(rec()[NC_PAR_REC_TEXT + 31], 0);
  EXPECT_EQ(current_error().Number, 32065u);
  EXPECT_EQ(current_error().ParID, 95u);
}

TEST_F(NcParService, AcyclicChannelBeforeTheModuleIsInitialised) {
  *nc_mod_initialised(m) = 0;
  const uint8_t v[2] = {0x34, 0x12};
  zr_drive_store_put(kBus, kNode, 0, 50, v, 2);
  EXPECT_EQ(serve(kReadText, 50), 50);
  EXPECT_EQ(text(), "4660");
  ZR_DRIVE_LOG e{};
  ASSERT_TRUE(zr_drive_log_get(kBus, kNode, 0, &e));
  // Log entry 0 is the first request of the read, so the transport is checked from the start.
  EXPECT_EQ(e.transport, ZR_DRIVE_ACYCLIC);
  EXPECT_EQ(serve(kWriteText, 50, "0xBEEF"), 50);
  EXPECT_EQ(stored(50, 2), (std::vector<uint8_t>{0xEF, 0xBE}));
}

TEST_F(NcParService, ADriveErrorFailsTheService) {
  zr_drive_error(kBus, kNode, 20, 7, 99, TRUE);
  EXPECT_EQ(serve(kReadText, 20), -1);
  // The drive's own error number and information arrive unchanged in the object's error.
  EXPECT_EQ(current_error().Number, 7u);
  EXPECT_EQ(current_error().Info, 99u);
  zr_drive_error(kBus, kNode, 20, 0, 0, FALSE);
}

TEST_F(NcParService, SegmentsWaitWhileAHighPriorityCommandIsPending) {
  uint8_t data[12] = {};
  ax_ele->cmd_busy = 0;
  std::memset(rec(), 0, 44);
  nc_put32(rec(), NC_PAR_REC_ADR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
  nc_put16(rec(), NC_PAR_REC_PARID, 90);
  ASSERT_EQ(ncaction_hw(ax_ele, 165, kReadBin), 0u);
  zr_drive_log_clear(kBus, kNode);
  running = true;
  // Stops as soon as cmd_end reaches 2, so that the pending command is set before the segments are
  // through; three cycles are the limit.
  for (int i = 0; i < 3 && ax_ele->cmd_end < 2; ++i) cycle();  // the first request and its answer
  ASSERT_EQ(ax_ele->cmd_end, 3u);
  m->channel[0].pending_hp = 1;
  for (int i = 0; i < 3; ++i) cycle();
  // The service holds at 2 however many cycles pass while the high-priority command is pending.
  EXPECT_EQ(ax_ele->cmd_end, 2u);
  // Set by hand to show that the waiting service gives the step back: the next cycle must clear
  // it.
  m->channel[0].step_taken = 1;
  cycle();
  EXPECT_EQ(m->channel[0].step_taken, 0u) << "the step is left to the high-priority command";
  EXPECT_EQ(requested(), (std::vector<uint16_t>{90, 1060}));
  m->channel[0].pending_hp = 0;
  for (int i = 0; i < 10 && running; ++i) cycle();
  // The service resumes with the segment still due and repeats neither 90 nor 1060.
  EXPECT_EQ(requested(), (std::vector<uint16_t>{90, 1060, 1061}));
  EXPECT_EQ(static_cast<int16_t>(nc_get16(rec(), NC_PAR_REC_RESULT)), 90);
}

TEST_F(NcParService, ReadWithoutTraceMarksTheStartUpEntryOnce) {
  // Keeps its own pointer to the entry, because the first successful read sets the global one to
  // null.
  NET_TRACE_ENTRY* startup = p_netdat_NoNetTrace;
  ASSERT_NE(startup, nullptr);
  uint16_t ev = 0;
  // The event number takes the first two bytes of the entry's data, and the byte after it is the
  // mark.
  std::memcpy(&ev, startup->data, 2);
  ASSERT_EQ(ev, NC_EV_STARTUP);
  EXPECT_EQ(startup->data[2], 0u);
  const uint32_t before = trace_count();
  uint8_t data[4] = {};
  EXPECT_EQ(serve(kReadNoTrace, 20, "", data), 20);
  EXPECT_EQ(startup->data[2], 1u);
  EXPECT_EQ(p_netdat_NoNetTrace, nullptr);
  EXPECT_EQ(trace_count(), before) << "a read that succeeds leaves no trace";
  // The mark is taken back by hand, so a second marking would show.
  startup->data[2] = 0;
  EXPECT_EQ(serve(kReadNoTrace, 20, "", data), 20);
  EXPECT_EQ(startup->data[2], 0u) << "only the first";
}

}  // namespace
