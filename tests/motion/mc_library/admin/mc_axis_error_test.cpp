// The axis error blocks on a drive channel wired by hand (mc_channel_rig.hpp), called
// once per task cycle; the NC manager's side (the error queue, the text service's status
// and ready words, the acknowledge) is the rig's and the test's.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "../core/mc_channel_rig.hpp"
#include "mc_globals.h"
#include "orv10/mc/mc_axis_error.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

// These tests call the axis error function blocks directly, one call standing for one task cycle,
// and check both the block outputs and the state left on the axis. A test fills an axis's error
// record, calls a block, then reads back the record and the actions that the rig logged in
// rig.calls. Text replies come either from the test writing status and ready into the record, or
// from a function bound to pMessageText. GoogleTest builds a new fixture for each test, but within
// one test the record, its format and width, and the call log carry over between blocks.
class McAxisError : public ::testing::Test {
 protected:
  void SetUp() override { rig.mclist()->channelCount = 1; }
  NC_ERR_DISPLAY& err(int i = 0) { return rig.ax(i)->err; }
  // Writes axis 0's record directly. There is one current number for all three counts, so a test
  // with several pending errors sees the same number after each acknowledge unless it calls this
  // again.
  void queue(uint8_t drive, uint8_t warn, uint8_t fb, uint16_t number) {
    err().counts[0] = drive;
    err().counts[1] = warn;
    err().counts[2] = fb;
    err().current.Number = number;
  }
  // Tallies logged actions since the rig was built or its log last cleared, so a second check in
  // the same test expects the running total. The pairs used here are 1/257 for an acknowledge,
  // 1/271 for a text request and 1/281 for a command error.
  size_t count(unsigned short subject, unsigned short action) {
    size_t n = 0;
    for (const auto& c : rig.calls) n += c.subject == subject && c.action == action;
    return n;
  }
  // Returns a zeroed block, so no edge or state is inherited from an earlier instance. Address,
  // length, columns and name stay empty, which mode 0 accepts; the text modes need the caller to
  // fill them in.
  MC_KV_ReadAxisError_typ kv(uint16_t mode) {
    MC_KV_ReadAxisError_typ b{};
    b.Axis = rig.ax(0);
    b.Mode = mode;
    b.Enable = 1;
    return b;
  }
  ChannelRig rig;
};

TEST_F(McAxisError, CountsTypeAndOneAcknowledgePerEdge) {
  queue(2, 0, 0, 6021);
  auto b = kv(0);
  MC_KV_ReadAxisError(&b);
  EXPECT_TRUE(b.Valid);
  EXPECT_TRUE(b.RecordValid);
  EXPECT_EQ(b.AxisErrorCount, 2u);
  EXPECT_EQ(b.ErrorRecord.Number, 6021u);
  EXPECT_EQ(b.ErrorRecord.Type, 0u);
  b.Acknowledge = 1;
  // Acknowledge stays high for four calls, but just the first sees a rising edge, so the count
  // goes from 2 to 1 and stops there.
  for (int call = 0; call < 4; ++call) MC_KV_ReadAxisError(&b);
  EXPECT_EQ(count(1, 257), 1u) << "one edge, one acknowledge";
  EXPECT_EQ(err().counts[0], 1u);
  b.Acknowledge = 0;
  // The block has to be called once with Acknowledge low, otherwise it cannot see the second
  // rising edge.
  MC_KV_ReadAxisError(&b);
  b.Acknowledge = 1;
  for (int call = 0; call < 4; ++call) MC_KV_ReadAxisError(&b);
  EXPECT_EQ(count(1, 257), 2u);
  EXPECT_EQ(b.AxisErrorCount, 0u);
  EXPECT_FALSE(b.RecordValid);
}

TEST_F(McAxisError, Mode3AcknowledgesAllOnePerCall) {
  queue(3, 1, 0, 6021);
  auto b = kv(3);
  // Filled with a non-zero character so that the final check on buf[0] proves the block cleared
  // the text.
  std::vector<char> buf(64, 'x');
  // DataAddress is 32 bits wide, so the cast keeps the pointer intact just when the buffer lies in
  // the low 4 GB of the address space.
  b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data()));
  b.DataLength = 64;
  b.Columns = 40;
  std::strcpy(b.TextModuleName, "acp10etxen");
  MC_KV_ReadAxisError(&b);
  ASSERT_EQ(count(1, 271), 1u);
  EXPECT_EQ(std::string(err().name), "acp10etxen");
  // The test plays the text service here: status 0 with ready set is the answer that lets the next
  // call report the record as valid.
  err().status = 0;
  err().ready = 1;
  MC_KV_ReadAxisError(&b);
  EXPECT_TRUE(b.RecordValid);
  b.Acknowledge = 1;
  int calls = 0;
  // The limit of 40 calls ends the loop if the counts do not fall. Three errors and one warning
  // need four acknowledges, all from an input that rises once.
  for (; calls < 40 && (err().counts[0] || err().counts[1]); ++calls) MC_KV_ReadAxisError(&b);
  EXPECT_EQ(count(1, 257), 4u) << "all four with one press";
  EXPECT_EQ(buf[0], 0) << "the text is cleared after an acknowledge";
}

TEST_F(McAxisError, StartRefusals) {
  std::vector<char> buf(64);
  const uint32_t adr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data()));
  // Each refusal row spoils one input and is expected to fail on the first call. The name limit
  // counts the terminating zero: eleven characters take 12 bytes and fit, twelve take 13 and are
  // refused. The last row is the accepted counterpart.
  const struct { uint16_t mode, format, columns, len; uint32_t adr; const char* name; uint16_t error; } rows[] = {
      {1, 0, 40, 64, 0, "etx", 29257},        // no buffer
      {1, 0, 40, 0, adr, "etx", 29293},       // no length
      {1, 4, 40, 64, adr, "etx", 29217},      // Format 4
      {1, 0, 0, 64, adr, "etx", 29217},       // no columns
      {3, 0, 40, 64, adr, "twelve_chars", 29217},  // longer than its field
      {4, 0, 0, 0, 0, "", 29217},             // unknown mode
      {1, 0, 40, 64, adr, "elevenchars", 0}};
  for (const auto& r : rows) {
    auto b = kv(r.mode);
    b.Format = r.format;
    b.Columns = r.columns;
    b.DataLength = r.len;
    b.DataAddress = r.adr;
    std::strcpy(b.TextModuleName, r.name);
    MC_KV_ReadAxisError(&b);
    EXPECT_EQ(b.ErrorID, r.error) << r.mode << " " << r.name;
  }
}

TEST_F(McAxisError, ShortBufferAnsweredByTheTextService) {
  // Both lengths are non-zero and so pass the start check; the error comes from the service's
  // answer instead. 39 is the largest length that is still too short.
  for (uint16_t len : {20, 39}) {
    queue(1, 0, 0, 6021);
    std::vector<char> buf(len);
    auto b = kv(1);
    b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data()));
    b.DataLength = len;
    b.Columns = 10;
    std::strcpy(b.TextModuleName, "etx");
    MC_KV_ReadAxisError(&b);
    err().status = 2;  // buffer shorter than 40 bytes
    MC_KV_ReadAxisError(&b);
    EXPECT_EQ(b.ErrorID, 29293u) << len;
    // The record outlives the block instance, so the failure status is taken back before the next
    // length is tried.
    err().status = 0;
  }
}

TEST_F(McAxisError, NetworkObjectBeforeBindingAndErrorTypes) {
  auto b = kv(0);
  // This test sets no pNetGlobal, so the network object has no error record to read and the block
  // answers 29490.
  b.Axis = MC_AXIS_NETWORK;
  MC_KV_ReadAxisError(&b);
  EXPECT_EQ(b.ErrorID, 29490u);
  // The rows pin the borders of the classification: 29699 is still type 2 while 29700 is type 0,
  // and 32768 is already type 1.
  const struct { uint16_t number; uint8_t type; } rows[] = {{29207, 2}, {32768, 1}, {6021, 0}, {29699, 2}, {29700, 0},
                                                              {29226, 2}, {39011, 1}, {7200, 0}};
  for (const auto& r : rows) {
    queue(1, 0, 0, r.number);
    auto k = kv(0);
    MC_KV_ReadAxisError(&k);
    EXPECT_EQ(k.ErrorRecord.Type, r.type) << r.number;
  }
}

TEST_F(McAxisError, BusyAcknowledgeIsRetriedByMC_ReadAxisError) {
  queue(1, 0, 0, 6021);
  MC_ReadAxisError_typ b{};
  b.Axis = rig.ax(0);
  b.Enable = 1;
  MC_ReadAxisError(&b);
  MC_ReadAxisError(&b);
  ASSERT_TRUE(b.Valid);
  EXPECT_EQ(b.AxisErrorID, 6021u);
  // A non-zero action result makes the rig turn the acknowledge down, so the pending count must
  // stay at 1 after the next call.
  rig.action_result = 1;  // the object is busy
  b.Acknowledge = 1;
  MC_ReadAxisError(&b);
  EXPECT_EQ(err().counts[0], 1u);
  rig.action_result = 0;
  // Acknowledge has not fallen in between, so this call has no new edge; the count reaches 0
  // because the block remembered the refused request.
  MC_ReadAxisError(&b);
  EXPECT_EQ(err().counts[0], 0u) << "the operator's acknowledge is not lost";
  MC_ReadAxisError(&b);
  EXPECT_EQ(b.AxisErrorCount, 0u);
  std::strcpy(b.TextModuleName, "twelve_chars");
  // The name is checked when the block starts, so Enable must be seen low and then high again
  // before the long name is noticed.
  b.Enable = 0;
  MC_ReadAxisError(&b);
  b.Enable = 1;
  MC_ReadAxisError(&b);
  EXPECT_EQ(b.ErrorID, 29217u) << "a name longer than its 12-byte field";
}

TEST_F(McAxisError, CollectorOfOneAxisAndOfAll) {
  MC_KV_AxisErrorCollector_typ c{};
  c.Axis = rig.ax(0);
  c.Enable = 1;
  // Index 2 feeds FunctionError alone, which is why AxisError is expected to stay false. The count
  // is left in place and supplies FunctionError for the collector over all axes further down.
  err().counts[2] = 1;
  rig.obj(0)->plcState = 0x400;
  MC_KV_AxisErrorCollector(&c);
  MC_KV_AxisErrorCollector(&c);
  EXPECT_TRUE(c.Valid);
  EXPECT_TRUE(c.FunctionError);
  EXPECT_FALSE(c.AxisError);
  EXPECT_TRUE(c.ErrorStop);
  // Each source gets a different kind of entry, so each output shows which object was visited:
  // axis 0 gives the function error, the network the warning, and the second axis object the axis
  // error. The network object is a local and has to outlive the calls that read it through
  // pNetGlobal.
  ncNET_GLOBAL net{};
  net.err.counts[1] = 1;
  rig.mclist()->pNetGlobal = &net;
  // Replaces the 0x400 state that raised ErrorStop above, so the collector over all axes must
  // report it false despite the pending errors.
  rig.obj(0)->plcState = 0x200;
  err(1).counts[0] = 1;
  MC_KV_AxisErrorCollector_typ all{};
  all.Axis = MC_AXIS_NETWORK;
  all.Enable = 1;
  MC_KV_AxisErrorCollector(&all);
  MC_KV_AxisErrorCollector(&all);
  EXPECT_TRUE(all.FunctionError);
  EXPECT_TRUE(all.AxisError) << "the virtual axis";
  EXPECT_TRUE(all.AxisWarning) << "the network";
  EXPECT_FALSE(all.ErrorStop);
}

TEST_F(McAxisError, CommandErrorEndsByTheDriveAnswer) {
  MC_KV_CommandError_typ c{};
  c.Axis = rig.ax(0);
  c.Command = 0x1234;
  c.Execute = 1;
  MC_KV_CommandError(&c);
  EXPECT_EQ(count(1, 281), 1u);
  uint16_t w = 0;
  // The command word sits at a byte offset in the raw axis data, so it is copied out rather than
  // read through a cast pointer.
  std::memcpy(&w, rig.axes[0].data.data() + NC_AX_CMD_ERR_WORD, 2);
  EXPECT_EQ(w, 0x1234u);
  EXPECT_TRUE(c.Busy);
  // Stands in for the drive's answer. The block stays Busy until this byte is set, and the
  // following call turns it into the error.
  rig.axes[0].put8(NC_AX_CMD_ERR_FAILED, 1);
  MC_KV_CommandError(&c);
  EXPECT_EQ(c.ErrorID, 29217u);
}

// MC_ReadAxisError: its start checks (plain reading needs neither address, length nor
// name; text needs all three), then two pending errors and Acknowledge held: one
// acknowledge per rising edge.
TEST_F(McAxisError, ReadAxisErrorStartChecksAndOneAcknowledgePerEdge) {
  std::vector<char> buf(64);
  const uint32_t adr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data()));
  // The codes depend on the combination: a missing address gives 29257 when a name is present but
  // 29217 when there is just a length. A missing length gives 29217 here, where
  // MC_KV_ReadAxisError reports 29293.
  const struct { uint32_t adr; uint16_t len; const char* name; uint16_t error; } rows[] = {
      {0, 0, "", 0},                 // plain: counts and number only
      {0, 0, "etx", 29257},          // a name but no address
      {0, 10, "", 29217},            // a length but no address
      {adr, 0, "etx", 29217},        // an address but no length
      {adr, 64, "twelve_chars", 29217},
      {adr, 64, "elevenchars", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    MC_ReadAxisError_typ b{};
    b.Axis = rig.ax(0);
    b.DataAddress = r.adr;
    b.DataLength = r.len;
    std::strcpy(b.TextModuleName, r.name);
    b.Enable = 1;
    MC_ReadAxisError(&b);
    EXPECT_EQ(b.ErrorID, r.error);
  }
  queue(2, 0, 0, 6021);
  MC_ReadAxisError_typ b{};
  b.Axis = rig.ax(0);
  b.Enable = 1;
  MC_ReadAxisError(&b);
  MC_ReadAxisError(&b);
  ASSERT_TRUE(b.Valid);
  EXPECT_EQ(b.AxisErrorCount, 2u);
  EXPECT_EQ(b.AxisErrorID, 6021u);
  // Drops the actions logged so far, so the totals below count acknowledges of these two errors
  // alone.
  rig.calls.clear();
  b.Acknowledge = 1;
  for (int call = 0; call < 5; ++call) MC_ReadAxisError(&b);
  EXPECT_EQ(count(1, 257), 1u) << "Acknowledge held: one";
  EXPECT_EQ(b.AxisErrorCount, 1u);
  b.Acknowledge = 0;
  MC_ReadAxisError(&b);
  b.Acknowledge = 1;
  for (int call = 0; call < 5; ++call) MC_ReadAxisError(&b);
  EXPECT_EQ(count(1, 257), 2u);
  EXPECT_EQ(b.AxisErrorCount, 0u);
}

// MC_ReadAxisError has no Columns input: on a record whose format and width nobody set it
// starts them so that the formatter makes texts (NUL-ended lines of 80 columns, or of the
// buffer's length when that is shorter); a width that MC_KV_ReadAxisError set is kept.
TEST_F(McAxisError, ReadAxisErrorGivesAnUnsetTextRecordAWidthThatMakesTexts) {
  // The width decides whether a record counts as unset. In the last row the format is 0 but the
  // width is 120, and both are kept; in the first two the width is 0, so format 1 is set with the
  // smaller of 80 and the buffer length, giving 80 for 200 bytes and 64 for 64.
  const struct { uint16_t format, columns, len, want_format, want_columns; } rows[] = {
      {0, 0, 200, 1, 80}, {0, 0, 64, 1, 64}, {3, 40, 200, 3, 40}, {0, 120, 200, 0, 120}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.len);
    std::vector<char> buf(r.len);
    MC_KV_ReadAxisError_typ k = kv(1);
    k.Format = r.format;
    k.Columns = r.columns;
    // Format and width persist in the axis record, so without this reset a row would inherit the
    // width of the row before it.
    err().format = 0;
    err().columns = 0;
    // Rows with width 0 skip this block, because it refuses to start a text mode without columns.
    if (r.columns != 0) {  // the width as the extended block sets it
      k.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data()));
      k.DataLength = r.len;
      std::strcpy(k.TextModuleName, "etx");
      MC_KV_ReadAxisError(&k);
      ASSERT_EQ(err().columns, r.columns);
    }
    MC_ReadAxisError_typ b{};
    b.Axis = rig.ax(0);
    b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data()));
    b.DataLength = r.len;
    std::strcpy(b.TextModuleName, "etx");
    b.Enable = 1;
    MC_ReadAxisError(&b);
    EXPECT_EQ(b.ErrorID, 0u);
    EXPECT_EQ(err().format, r.want_format);
    EXPECT_EQ(err().columns, r.want_columns);
    EXPECT_EQ(err().data_len, r.len);
    // Both blocks see Enable low before their instances and the buffer go out of scope at the end
    // of the row.
    b.Enable = 0;
    MC_ReadAxisError(&b);
    k.Enable = 0;
    MC_KV_ReadAxisError(&k);
  }
}

// MC_KV_GetErrorText: its start checks, a buffer the text service finds too short, and
// a text that lives until Execute falls.
TEST_F(McAxisError, GetErrorTextChecksItsInputsAndClearsItsTextWhenExecuteFalls) {
  struct Service {
    // Answers within the call itself: under 40 bytes it sets status 2 and leaves the buffer alone,
    // otherwise it fills the whole stated length and sets ready. It is a static member because the
    // binding takes a plain function pointer.
    static unsigned short fn(MC_NC_LIST*, void* r, unsigned short) {
      auto* q = static_cast<MC_MSG_TEXT_REQ*>(r);
      if (q->text.data_len < 40) {
        q->text.status = 2;
        return 0;
      }
      std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(q->text.data_adr)), 'T', q->text.data_len);
      q->text.ready = 1;
      return 0;
    }
  };
  std::vector<char> buf(64, 'g');
  const uint32_t adr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data()));
  const struct { bool service; uint32_t adr; uint16_t len; const char* name; uint16_t error; } rows[] = {
      {false, adr, 64, "etx", 29490},          // no text service bound
      {true, 0, 64, "etx", 29257},             // no buffer
      {true, adr, 0, "etx", 29293},            // no length
      {true, adr, 64, "", 29260},              // no data object name
      {true, adr, 64, "twelve_chars", 29217},  // longer than its 12-byte field
      {true, adr, 39, "etx", 29293},           // the service finds it too short
      {true, adr, 64, "elevenchars", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    rig.mclist()->pMessageText->fn = r.service ? &Service::fn : nullptr;
    std::fill(buf.begin(), buf.end(), 'g');
    MC_KV_GetErrorText_typ t{};
    t.Columns = 40;
    t.DataAddress = r.adr;
    t.DataLength = r.len;
    std::strcpy(t.TextModuleName, r.name);
    t.Execute = 1;
    // Three calls are the most a request may take with a service that answers at once; the loop
    // stops earlier on Done or Error.
    for (int call = 0; call < 3 && !t.Done && !t.Error; ++call) MC_KV_GetErrorText(&t);
    EXPECT_EQ(t.ErrorID, r.error);
    EXPECT_EQ(t.Done, r.error == 0);
    // Checked before the error rows are skipped, so the lock must be free after a refusal as well
    // as after a finished text.
    EXPECT_EQ(rig.mclist()->pMessageText->lock.lock, 0u) << "the message lock free";
    if (r.error) continue;
    EXPECT_EQ(buf[0], 'T');
    t.Execute = 0;
    MC_KV_GetErrorText(&t);
    EXPECT_FALSE(t.Done);
    // All 64 bytes must be zero, not just the first, since the service had filled the full length.
    EXPECT_EQ(std::count(buf.begin(), buf.begin() + r.len, '\0'), r.len) << "the text cleared";
  }
  rig.mclist()->pMessageText->fn = nullptr;
}

TEST_F(McAxisError, GetErrorTextNeverWritesOutsideItsBuffer) {
  struct Service {
    // Writes exactly the length that the block passed on, so a wrong address or length in the
    // request would show up as damaged guard bytes.
    static unsigned short fn(MC_NC_LIST*, void* r, unsigned short) {
      auto* q = static_cast<MC_MSG_TEXT_REQ*>(r);
      if (q->text.data_len < 40) {
        q->text.status = 2;
        return 0;
      }
      std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(q->text.data_adr)), 'T', q->text.data_len);
      q->text.ready = 1;
      return 0;
    }
  };
  rig.mclist()->pMessageText->fn = &Service::fn;
  // The fixed seed makes the sequence the same on every run, so a failing round number can be
  // reproduced.
  uint32_t seed = 12345;
  // A multiplicative generator modulo a power of two has weak low bits, so the callers shift them
  // away and use the upper 16.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    std::vector<char> buf(300, 'g');
    MC_KV_GetErrorText_typ t{};
    t.Format = static_cast<uint16_t>(next() >> 16);
    t.Columns = static_cast<uint16_t>(next() >> 16);
    // Lengths run from 0 to 199 and the text starts at offset 50, so it ends at offset 249 at most
    // and at least 51 guard bytes remain behind it in the 300-byte buffer.
    t.DataLength = static_cast<uint16_t>((next() >> 16) % 200);
    t.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data() + 50));
    const size_t n = (next() >> 16) % 40;
    // The values run from 1 to 255, so no zero cuts the name short; the zeroed struct supplies the
    // terminator after up to 39 characters. Names of 12 or more exceed the 12-byte field and
    // exercise the refusal.
    for (size_t k = 0; k < n; ++k) t.TextModuleName[k] = static_cast<char>(1 + (next() >> 16) % 255);
    t.Execute = 1;
    for (int call = 0; call < 4; ++call) MC_KV_GetErrorText(&t);
    t.Execute = 0;
    // The falling edge clears the text, which is a second write to the buffer, so the guards are
    // checked after it.
    MC_KV_GetErrorText(&t);
    for (int k = 0; k < 50; ++k) ASSERT_EQ(buf[static_cast<size_t>(k)], 'g') << round;
    // The rear guard starts right behind the stated length: with DataLength 39, bytes 89 to 299
    // must be untouched.
    for (size_t k = 50u + t.DataLength; k < buf.size(); ++k) ASSERT_EQ(buf[k], 'g') << round;
    EXPECT_EQ(rig.mclist()->pMessageText->lock.lock, 0u) << round;
  }
  rig.mclist()->pMessageText->fn = nullptr;
}

}  // namespace
