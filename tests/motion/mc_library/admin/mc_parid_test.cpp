// The ParID blocks on a drive channel wired by hand (mc_channel_rig.hpp), called once per
// task cycle as an application calls them; the NC manager's service step is the test's:
// it fills the axis structure's answer word (and for a text read the text buffer) as the
// manager's parameter service does when the drive answered. The text fields and the
// data-type words are tested alone as the pure functions they are.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_cycinit.h"
#include "mc_globals.h"
#include "mc_parid_text.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_parid.h"

namespace {

using mctest::ChannelRig;

// ---- the pure functions ----
TEST(McParIdText, WriteTextGoesIntoTheBufferAsItIsAndReadTextIsTerminatedAfter32) {
  // The source has no NUL, so a copy that looked for the end of the string would run past it; the
  // length has to come from the fixed size of 32.
  char text[MC_PARID_TEXT_IN];
  for (unsigned i = 0; i < sizeof text; ++i) text[i] = static_cast<char>('A' + i % 26);  // no NUL
  // Two bytes longer than the text and filled with a pattern, so a write past byte 31 shows up.
  uint8_t buffer[34];
  std::memset(buffer, 0x5A, sizeof buffer);
  McParIdTextToBuffer(buffer, text);
  EXPECT_EQ(std::memcmp(buffer, text, 32), 0);
  EXPECT_EQ(buffer[32], 0x5A) << "nothing behind the 32 bytes";
  // One byte more than the output field as a guard: the text takes bytes 0 to 31, the terminator
  // byte 32, and byte 33 must keep its pattern.
  char out[MC_PARID_TEXT_OUT + 1];
  std::memset(out, 0x5A, sizeof out);
  McParIdTextFromBuffer(out, buffer);
  EXPECT_EQ(std::string(out), std::string(text, 32));
  EXPECT_EQ(out[33], 0x5A) << "the terminator is the field's last byte";
}

TEST(McParIdText, TypeWordAndItsTest) {
  // For text the length goes into the high byte: 12 * 256 + 10 = 3082. For other types the word is
  // the bare code, as in the next check, where length 2 leaves no trace.
  EXPECT_EQ(McParIdTypeWord(10, 12), 3082u) << "text of 12 characters";
  EXPECT_EQ(McParIdTypeWord(3, 2), 3u);
  struct Case {
    uint16_t requested, code, length;
    // A text must match in code and length, so 3082 fits 12 characters but not 11. For other codes
    // the low byte decides: 0x0203 still matches code 3. 0xFFFF and 0xFFFE fit any known type,
    // while an unknown type (0xFFFF as code) fails against a concrete request.
    int mismatch;
  } cases[] = {
      {3, 3, 2, 0},          {4, 3, 2, 1},          {3082, 10, 12, 0},    {3082, 10, 11, 1},
      {10, 10, 0, 0},        {0xFFFF, 7, 4, 0},     {0xFFFE, 7, 4, 0},    {0x0203, 3, 2, 0},  // the high byte only for text
      {3, 0xFFFF, 0xFFFF, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(McParIdTypeMismatch(c.requested, c.code, c.length), c.mismatch)
        << c.requested << " against " << c.code << "/" << c.length;
}

// ---- the blocks on the rig ----
class ParIdRig : public ::testing::Test {
 protected:
  ORV10AXIS_typ* ax() { return rig.ax(0); }
  MC_OBJ* obj() { return rig.obj(0); }
  // Counts the commands of one subject and action in the rig's log, including those the rig
  // refused.
  size_t count(unsigned short subject, unsigned short action) {
    size_t n = 0;
    for (const auto& c : rig.calls) n += c.subject == subject && c.action == action;
    return n;
  }
  unsigned short lastAction() { return rig.calls.empty() ? 0 : rig.calls.back().action; }
  // Plays the manager's answer: 0 means none yet, the requested ParID means success and 0xFFFF a
  // drive error. The word is reached by its byte offset in the axis structure, hence the memcpy.
  void answer(uint16_t word) { std::memcpy(reinterpret_cast<uint8_t*>(ax()) + NC_AX_SVC_ANSWER, &word, 2); }
  bool listLocked() { return obj()->parListLock.lock != 0; }
  template <class B, class F>
  void callUntil(B& b, F call, unsigned state, int max = 10) {
    for (int i = 0; i < max && b.state != state && !b.Error; ++i) call(&b);
  }
  ChannelRig rig;
};

using McParIdBlocks = ParIdRig;

TEST_F(McParIdBlocks, ReadChecksTheTypeAndCopiesTheDriveValueWhenTheAnswerIsTheParId) {
  rig.par_type = 7;
  rig.par_length = 4;
  uint32_t value = 0;
  MC_KV_ReadParID_typ b{};
  b.Axis = ax();
  b.ParID = 1234;
  b.DataAddress = &value;
  b.DataType = 7;
  b.Execute = 1;
  // One call asks the type, takes the list lock and issues the read. State 3 then waits for the
  // answer word.
  MC_KV_ReadParID(&b);
  EXPECT_TRUE(b.Busy);
  EXPECT_EQ(b.state, 3u);
  EXPECT_EQ(count(165, 268), 1u) << "the type asked first";
  EXPECT_EQ(lastAction(), 265u);
  EXPECT_EQ(rig.calls.back().fb, mcFB_READ_PARID);
  EXPECT_EQ(ax()->par_id, 1234u);
  EXPECT_EQ(ax()->par_pointer, &value) << "the NC manager copies the value there";
  // The axis has a single par_id, par_pointer and answer word, so a second service started now
  // would overwrite the first one's request.
  EXPECT_TRUE(listLocked()) << "one service per axis";
  MC_KV_ReadParID(&b);
  EXPECT_TRUE(b.Busy) << "answer word 0: waiting";
  // An answer counts only if it equals the block's own ParID; otherwise a late answer to an
  // earlier request would end this one with the wrong value.
  answer(99);
  MC_KV_ReadParID(&b);
  EXPECT_TRUE(b.Busy) << "another ParID's answer: waiting";
  answer(1234);
  MC_KV_ReadParID(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_FALSE(b.Busy);
  EXPECT_FALSE(listLocked());
  MC_KV_ReadParID(&b);
  EXPECT_TRUE(b.Done) << "held while Execute stays high";
  b.Execute = 0;
  MC_KV_ReadParID(&b);
  EXPECT_FALSE(b.Done);
  EXPECT_EQ(b.state, 0u);
}

// The start and answer cases of the binary and text blocks, each a row.
TEST_F(McParIdBlocks, Table) {
  struct Row {
    const char* name;
    // Chooses the block in `call` below: 21 binary read, 22 binary write, 90 text read, and any
    // other value (91 here) text write.
    uint16_t fb;
    uint16_t data_type;
    bool address;
    bool setup_held;
    uint16_t drive_type;     // the NC manager's type code of the ParID (length 2)
    uint16_t answer;         // 0: none
    unsigned short action;   // the service command issued, 0 none
    uint16_t error;
    // State 3 waits for the answer, state 2 has not got its command out yet, and 255 is the error
    // state.
    unsigned state;
  } rows[] = {
      {"raw read skips the type check", 21, 0xFFFE, true, false, 7, 0, 33033, 0, 3},
      {"any type", 21, 0xFFFF, true, false, 7, 0, 265, 0, 3},
      {"wrong type", 21, 3, true, false, 7, 0, 0, mcERR_CYC_WRONG_TYPE, 255},
      {"read with address 0", 21, 0xFFFF, false, false, 7, 0, 0, mcERR_DATA_ADDRESS, 255},
      {"write with address 0", 22, 0xFFFF, false, false, 7, 0, 0, mcERR_DATA_ADDRESS, 255},
      {"text read without address", 90, 0, false, false, 7, 0, 1289, 0, 3},
      {"text write", 91, 0, false, false, 7, 0, 1288, 0, 3},
      {"setup held: read proceeds", 21, 0xFFFF, true, true, 7, 0, 265, 0, 3},
      {"setup held: text read proceeds", 90, 0, false, true, 7, 0, 1289, 0, 3},
      {"setup held: write waits", 22, 0xFFFF, true, true, 7, 0, 0, 0, 2},
      {"setup held: text write waits", 91, 0, false, true, 7, 0, 0, 0, 2},
      {"drive error answer", 22, 0xFFFF, true, false, 7, 0xFFFF, 264, mcERR_DRIVE_ERROR, 255},
      {"drive error answer of a text read", 90, 0, false, false, 7, 0xFFFF, 1289, mcERR_DRIVE_ERROR, 255},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    rig.calls.clear();
    // A row that ends in state 3 leaves the lock held by a block that no longer exists. It is
    // opened here, but its ticket is kept rather than set back to 0.
    obj()->parListLock = MC_LOCK_PAIR{0, obj()->parListLock.ticket};
    // A set-up in progress holds back the writes, which stay in state 2 without a command; the
    // reads do not change the drive's parameters and go ahead.
    obj()->setupSema.lock = r.setup_held ? 1 : 0;
    rig.par_type = r.drive_type;
    rig.par_length = 2;
    // Clears an answer left by an earlier row, which the next block could otherwise take for its
    // own.
    answer(0);
    uint32_t value = 0;
    MC_KV_ReadParID_typ bin{};
    MC_KV_ReadParIDText_typ rt{};
    MC_KV_WriteParIDText_typ wt{};
    auto call = [&] {
      switch (r.fb) {
        case 21: MC_KV_ReadParID(&bin); break;
        case 22: MC_KV_WriteParID(&bin); break;
        case 90: MC_KV_ReadParIDText(&rt); break;
        default: MC_KV_WriteParIDText(&wt); break;
      }
    };
    // All three structures are filled, though each row calls one block; the others stay untouched
    // in state 0.
    bin.Axis = rt.Axis = wt.Axis = ax();
    bin.ParID = rt.ParID = wt.ParID = 500;
    bin.DataAddress = r.address ? &value : nullptr;
    bin.DataType = r.data_type;
    bin.Execute = rt.Execute = wt.Execute = 1;
    std::strcpy(wt.DataText, "0x10");
    call();
    // The answer is given after the first call, since the block has to send its command before it
    // looks at the word.
    if (r.answer) {
      answer(r.answer);
      call();
    }
    const unsigned state = r.fb == 90 ? rt.state : r.fb == 91 ? wt.state : bin.state;
    const uint16_t error = r.fb == 90 ? rt.ErrorID : r.fb == 91 ? wt.ErrorID : bin.ErrorID;
    EXPECT_EQ(state, r.state);
    EXPECT_EQ(error, r.error);
    EXPECT_EQ(r.action ? count(165, r.action) : 0u, r.action ? 1u : 0u);
    if (!r.action) {
      // Rows without a command must show none of the five service actions, so a write that waits
      // or a refused start cannot have sent a different one.
      EXPECT_EQ(count(165, 264) + count(165, 265) + count(165, 1288) + count(165, 1289) + count(165, 33033), 0u);
    }
    EXPECT_EQ(listLocked(), r.state == 3) << "the list lock is held only while the answer is awaited";
    if (r.fb == 91 && r.action) {
      // The text itself is handed over unconverted in the axis's 32-byte buffer; turning "0x10"
      // into a number is left to the manager.
      EXPECT_EQ(std::memcmp(ax()->par_record, wt.DataText, 32), 0);
    }
  }
  obj()->setupSema.lock = 0;
}

TEST_F(McParIdBlocks, TextReadCopiesTheBufferAndClearsDataTextWhenExecuteFalls) {
  MC_KV_ReadParIDText_typ b{};
  b.Axis = ax();
  b.ParID = 700;
  b.Execute = 1;
  MC_KV_ReadParIDText(&b);
  ASSERT_EQ(b.state, 3u);
  std::memset(ax()->par_record, 'x', 32);  // a drive text filling the buffer, no NUL
  answer(700);
  MC_KV_ReadParIDText(&b);
  ASSERT_TRUE(b.Done);
  EXPECT_EQ(std::string(b.DataText), std::string(32, 'x'));
  // The falling edge also empties the text, so a caller cannot mistake an old text for the result
  // of the next read.
  b.Execute = 0;
  MC_KV_ReadParIDText(&b);
  EXPECT_EQ(b.DataText[0], '\0');
  EXPECT_FALSE(b.Done);
}

TEST_F(McParIdBlocks, ChangedAxisWhileWaitingIsAnErrorThatReleasesTheList) {
  MC_KV_WriteParID_typ b{};
  uint16_t v = 5;
  b.Axis = ax();
  b.ParID = 117;
  b.DataAddress = &v;
  b.DataType = 0xFFFF;
  b.Execute = 1;
  MC_KV_WriteParID(&b);
  ASSERT_EQ(b.state, 3u);
  // The command went out on the first axis, so that axis's list has to be released, not the new
  // one's; listLocked() looks at the first.
  b.Axis = rig.ax(1);
  MC_KV_WriteParID(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, mcERR_AXIS_CHANGED);
  EXPECT_FALSE(listLocked());
  // The error clears with Execute even though the axis input still differs from the one at the
  // start.
  b.Execute = 0;
  MC_KV_WriteParID(&b);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(b.state, 0u);
}

TEST_F(McParIdBlocks, LostNetworkWhileWaitingForTheAnswerIs29265WithTheListReleased) {
  MC_KV_ReadParIDText_typ b{};
  b.Axis = ax();
  b.ParID = 700;
  b.Execute = 1;
  MC_KV_ReadParIDText(&b);
  ASSERT_EQ(b.state, 3u);
  // The answer word stays 0 here, so without the check of the network the block would stay Busy
  // and keep the list locked against other blocks.
  rig.axes[0].put8(NC_AX_NET_UP, 0);
  MC_KV_ReadParIDText(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, mcERR_NETWORK_LOST);
  EXPECT_FALSE(b.Busy);
  EXPECT_FALSE(listLocked());
}

TEST_F(McParIdBlocks, BusyObjectRetriesTheCommandInTheNextCall) {
  // Result 1 means busy, not refused: the block reports no error, gives the list back and stays in
  // state 2, so others can use the list until its next try. The count of 2 below is the refused
  // command plus the repeated one.
  rig.action_result = 1;
  MC_KV_ReadParIDText_typ b{};
  b.Axis = ax();
  b.ParID = 700;
  b.Execute = 1;
  MC_KV_ReadParIDText(&b);
  EXPECT_EQ(b.state, 2u);
  EXPECT_FALSE(listLocked());
  rig.action_result = 0;
  MC_KV_ReadParIDText(&b);
  EXPECT_EQ(b.state, 3u);
  EXPECT_EQ(count(165, 1289), 2u);
}

// ---- MC_KV_GetParIDInfo over the NC manager's service without axis ----
struct InfoAnswer {
  // Static, because the service is reached through a plain function pointer that carries no
  // object; each case sets these before it calls the block.
  static uint16_t type, length, result;
  static unsigned short fn(MC_NC_LIST*, void* record, uint32_t, unsigned short s, unsigned short a, unsigned short) {
    // The record is filled only on success, so on a refusal the block finds no type or length in
    // it.
    if (s == 16 && a == 268 && result == 0) {
      auto* i = static_cast<MC_PARID_INFO*>(record);
      i->type = type;
      i->length = length;
    }
    return result;
  }
};
uint16_t InfoAnswer::type, InfoAnswer::length, InfoAnswer::result;

using McParIdInfo = ParIdRig;

TEST_F(McParIdInfo, Table) {
  // The pointer is global and shared with other tests, so it is put back below. The checks in
  // between are EXPECTs, which do not leave the test, so the restore is reached.
  const NC_PAR_STRUCT_FN saved = p_McNcaction_pParStruct;
  p_McNcaction_pParStruct = &InfoAnswer::fn;
  struct Row {
    const char* name;
    // Three ways to the same error: the service succeeds but reports type 0xFFFF, the ParID is 0
    // although the service would answer it, or the service returns an error code. In each the data
    // outputs stay 0.
    uint16_t par_id, type, length, result;
    uint16_t error, data_type, data_length;
  } rows[] = {
      {"a 12-character text", 100, 10, 12, 0, 0, 3082, 12},
      {"a 16-bit signed value", 117, 3, 2, 0, 0, 3, 2},
      {"unknown ParID", 9999, 0xFFFF, 0xFFFF, 0, mcERR_SCALED_VALUE, 0, 0},
      {"ParID 0", 0, 3, 2, 0, mcERR_SCALED_VALUE, 0, 0},
      {"service refused", 117, 3, 2, 10729, mcERR_SCALED_VALUE, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    InfoAnswer::type = r.type;
    InfoAnswer::length = r.length;
    InfoAnswer::result = r.result;
    MC_KV_GetParIDInfo_typ b{};
    b.ParID = r.par_id;
    b.Execute = 1;
    MC_KV_GetParIDInfo(&b);
    EXPECT_EQ(b.ErrorID, r.error);
    EXPECT_EQ(b.Error, r.error != 0);
    EXPECT_EQ(b.Done, r.error == 0);
    EXPECT_FALSE(b.Busy);
    EXPECT_EQ(b.DataType, r.data_type);
    EXPECT_EQ(b.DataLength, r.data_length);
    b.Execute = 0;
    MC_KV_GetParIDInfo(&b);
    EXPECT_FALSE(b.Done || b.Error);
  }
  // Result 1 keeps the block Busy, in contrast to 10729 above, which ends it with an error.
  InfoAnswer::result = 1;  // the service not ready: the block waits
  MC_KV_GetParIDInfo_typ b{};
  b.ParID = 117;
  b.Execute = 1;
  MC_KV_GetParIDInfo(&b);
  EXPECT_TRUE(b.Busy);
  p_McNcaction_pParStruct = saved;
  // Without the library's list the block must report an error at once instead of calling the
  // service through it. The global is set back afterwards for the code that follows.
  p_mc_list = nullptr;
  MC_KV_GetParIDInfo_typ n{};
  n.ParID = 117;
  n.Execute = 1;
  MC_KV_GetParIDInfo(&n);
  EXPECT_EQ(n.ErrorID, mcERR_NOT_INITIALISED) << "no library";
  p_mc_list = rig.mclist();
}

}  // namespace
