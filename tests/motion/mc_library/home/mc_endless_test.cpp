// The endless-position blocks of an axis on axes wired by hand: registration with the
// repair of one copy from the other, the admissible states, and the check that reads
// without writing.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "../core/mc_axis_rig.hpp"
#include "mc_axis_state.h"
#include "mc_crc.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"

namespace {

using mctest::AxisRig;

// An endless-position record whose two copies agree, as the tests need it before they damage one.
// Only copy A is written by hand, its crc left 0; the sealing call in the constructor also has to
// produce copy B, since a later test gets 1234 back from B alone.
struct Record {
  MC_ENDLESS_COPY copy[2]{};
  explicit Record(int32_t pos = 1234) {
    copy[0] = {pos, 5, 1, 100, 0};
    CalculateChecksumEndlessPos(copy);
  }
};

class McEndless : public ::testing::Test {
 protected:
  // Calls the block exactly once, so what a test asserts afterwards was reached within that single
  // call. The instance comes in by reference because the tests call it again, with Execute still
  // TRUE or dropped, to see the outputs held or cleared.
  void init(MC_KV_InitEndlessPosition_typ& b, void* rec, int axis = 0) {
    b.Axis = rig.ax(axis);
    b.DataAddress = rec;
    b.Execute = 1;
    MC_KV_InitEndlessPosition(&b);
  }
  void check(MC_KV_CheckEndlessPosition_typ& b, void* rec, int axis = 0) {
    b.Axis = rig.ax(axis);
    b.DataAddress = rec;
    b.Execute = 1;
    MC_KV_CheckEndlessPosition(&b);
  }
  AxisRig rig{2};
};

TEST_F(McEndless, RegistersAValidRecordAndIsDoneWhileExecute) {
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  Record rec;
  MC_KV_InitEndlessPosition_typ b{};
  init(b, &rec);
  EXPECT_TRUE(b.Done);
  EXPECT_FALSE(b.Busy);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(rig.obj(0)->pEndlessPos, rec.copy);
  EXPECT_EQ(rig.obj(0)->endlessPosValid, 1u);
  MC_KV_InitEndlessPosition(&b);
  EXPECT_TRUE(b.Done) << "while Execute stays TRUE";
  b.Execute = 0;
  MC_KV_InitEndlessPosition(&b);
  EXPECT_FALSE(b.Done);
  EXPECT_EQ(b.state, 0u);
}

// Disabled is admissible for the registration as well as StandStill. The check has to run before
// the registration: afterwards A is repaired and a read of the damaged state is no longer
// possible.
TEST_F(McEndless, CopyADamagedIsRepairedFromB) {
  rig.obj(0)->plcState = mcAXIS_DISABLED;
  Record rec;
  rec.copy[0].posInStep = 99;  // A no longer matches its CRC
  MC_KV_CheckEndlessPosition_typ c{};
  check(c, &rec);
  EXPECT_TRUE(c.Done);
  EXPECT_TRUE(c.DataValid) << "copy B is intact";
  EXPECT_FALSE(c.Registered);
  EXPECT_EQ(rec.copy[0].posInStep, 99) << "the check repairs nothing";
  MC_KV_InitEndlessPosition_typ b{};
  init(b, &rec);
  ASSERT_TRUE(b.Done);
  EXPECT_EQ(rig.obj(0)->endlessPosValid, 1u);
  EXPECT_EQ(std::memcmp(&rec.copy[0], &rec.copy[1], sizeof rec.copy[0]), 0) << "B over A";
  // 1234 can only come from B, because A held 99; equal copies alone would also result from A
  // copied over B.
  EXPECT_EQ(rec.copy[0].posInStep, 1234);
}

TEST_F(McEndless, BothCopiesDamagedIsRegisteredNotValid) {
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  Record rec;
  // Flipping one bit of each stored crc makes it differ from the right one whatever its value,
  // while the position data stays untouched.
  rec.copy[0].crc ^= 1;
  rec.copy[1].crc ^= 1;
  MC_KV_InitEndlessPosition_typ b{};
  init(b, &rec);
  EXPECT_TRUE(b.Done) << "no error";
  EXPECT_EQ(rig.obj(0)->pEndlessPos, rec.copy);
  EXPECT_EQ(rig.obj(0)->endlessPosValid, 0u);
  MC_KV_CheckEndlessPosition_typ c{};
  // Without an address the check judges the registered record, so Registered is TRUE although
  // neither copy is valid.
  check(c, nullptr);
  EXPECT_TRUE(c.Done);
  EXPECT_TRUE(c.Registered);
  EXPECT_FALSE(c.DataValid);
}

// Each case has a single reason for refusal: the null address comes in StandStill, and the three
// inadmissible states come with an intact record.
TEST_F(McEndless, RefusedWithoutAddressOrWhileMoving) {
  struct Case { uint16_t state; void* rec; uint16_t error; };
  Record old, rec;
  const Case cases[] = {
      {mcAXIS_STANDSTILL, nullptr, mcERR_SCALED_VALUE},
      {mcAXIS_DISCRETE, &rec, mcERR_PLC_STATE},
      {mcAXIS_HOMING, &rec, mcERR_PLC_STATE},
      {mcAXIS_ERRORSTOP, &rec, mcERR_PLC_STATE},
  };
  for (const Case& c : cases) {
    rig.obj(0)->plcState = c.state;
    // Registered by hand before each case, so that a refused call which overwrote or cleared the
    // pointer would show.
    rig.obj(0)->pEndlessPos = old.copy;
    MC_KV_InitEndlessPosition_typ b{};
    init(b, c.rec);
    EXPECT_TRUE(b.Error) << c.state;
    EXPECT_EQ(b.ErrorID, c.error) << c.state;
    EXPECT_FALSE(b.Done) << c.state;
    EXPECT_FALSE(b.Busy) << c.state;
    EXPECT_EQ(rig.obj(0)->pEndlessPos, old.copy) << "the old registration stays";
    MC_KV_InitEndlessPosition(&b);
    EXPECT_TRUE(b.Error) << "until Execute falls";
    b.Execute = 0;
    MC_KV_InitEndlessPosition(&b);
    EXPECT_FALSE(b.Error);
    EXPECT_EQ(b.ErrorID, 0u);
  }
}

// A null address with nothing registered is an answer, not an error: Done with both flags FALSE.
TEST_F(McEndless, CheckWithoutRecordAndOfAnotherRecord) {
  MC_KV_CheckEndlessPosition_typ c{};
  check(c, nullptr);
  EXPECT_TRUE(c.Done);
  EXPECT_FALSE(c.Registered);
  EXPECT_FALSE(c.DataValid);
  EXPECT_FALSE(c.Error);
  c.Execute = 0;
  MC_KV_CheckEndlessPosition(&c);
  EXPECT_FALSE(c.Done);
  // Both records hold the same values, so Registered can only tell them apart by address, while
  // DataValid goes by the content of the record passed in.
  Record registered, other;
  rig.obj(0)->pEndlessPos = registered.copy;
  MC_KV_CheckEndlessPosition_typ d{};
  check(d, &other);
  EXPECT_TRUE(d.Done);
  EXPECT_FALSE(d.Registered) << "another record";
  EXPECT_TRUE(d.DataValid);
  MC_KV_CheckEndlessPosition_typ e{};
  check(e, &registered);
  EXPECT_TRUE(e.Registered);
}

// An external encoder's 64-byte record: two copies of 28 bytes and their CRC.
struct EncRecord {
  // Words 0 to 6 are the 28 data bytes of copy A and word 7 their CRC; words 8 to 15 repeat all 32
  // bytes as copy B. Word 1 stays 0, so a test can damage it and recognise the repair.
  uint32_t words[16]{};
  explicit EncRecord(uint32_t pos) {
    words[0] = pos;
    words[2] = 7;
    words[7] = CalculateChecksum(words, 28);
    std::memcpy(&words[8], words, 32);
  }
};

TEST_F(McEndless, ExternalEncoderRecordInTheEntryOfItsHardwareCode) {
  // An entry of -1 matches no index in the loop below, so a refused case requires all four pRecord
  // pointers to be null. Code 12 with encoder 1 expects the record in entry 2 alone.
  struct Case { uint8_t code, encoder; uint16_t error; int entry; };
  const Case cases[] = {
      {12, 1, 0, 2}, {12, 2, mcERR_SCALED_VALUE, -1},
      {0, 2, 0, 1}, {0, 4, 0, 3}, {0, 1, mcERR_SCALED_VALUE, -1},
      {4, 1, mcERR_AXIS_TYPE, -1}, {128, 1, mcERR_AXIS_TYPE, -1},
      {50, 3, 0, 3}, {50, 5, mcERR_SCALED_VALUE, -1},  // past the four entries
  };
  for (const Case& c : cases) {
    // The entries outlive a case while its record does not. Without the reset, entry 2 from code
    // 12 would still be set when code 0 with encoder 2 expects only entry 1.
    for (MC_EXT_ENC& h : rig.mcmod(0)->extEnc) h = MC_EXT_ENC{};
    rig.axes[0].put8(NC_AX_HARDWARE_CODE, c.code);
    EncRecord rec(4242);
    // The CRC in word 7 was computed with word 1 at 0, so A no longer matches; B was copied
    // earlier and still does.
    rec.words[1] = 1;  // copy A damaged: B repairs it
    MC_KV_InitEndlessPosOrvEnc_typ b{};
    b.Axis = rig.ax(0);
    b.Encoder = c.encoder;
    b.DataAddress = rec.words;
    b.Execute = 1;
    MC_KV_InitEndlessPosOrvEnc(&b);
    const std::string what = "code " + std::to_string(c.code) + " encoder " + std::to_string(c.encoder);
    EXPECT_EQ(b.ErrorID, c.error) << what;
    EXPECT_EQ(b.Error, c.error != 0) << what;
    EXPECT_EQ(b.Done, c.error == 0) << what;
    EXPECT_EQ(b.DataValid, c.error == 0) << what;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(rig.mcmod(0)->extEnc[i].pRecord != nullptr, i == c.entry) << what << " entry " << i;
    if (c.entry >= 0) {
      EXPECT_EQ(rig.mcmod(0)->extEnc[c.entry].valid, 1u) << what;
      EXPECT_EQ(rec.words[1], 0u) << what << ": B over A";
    }
    MC_KV_InitEndlessPosOrvEnc(&b);
    EXPECT_EQ(b.Done, c.error == 0) << what << " while Execute";
    EXPECT_EQ(b.Error, c.error != 0) << what << " while Execute";
    b.Execute = 0;
    MC_KV_InitEndlessPosOrvEnc(&b);
    EXPECT_FALSE(b.Done || b.Error || b.Busy) << what;
  }
}

// Encoder 2 with an intact record is accepted on axis 0 with hardware code 0, so here the refusal
// comes from the axis, not from the number or the data.
TEST_F(McEndless, ExternalEncoderRecordRefusedOnAVirtualAxis) {
  EncRecord rec(1);
  MC_KV_InitEndlessPosOrvEnc_typ b{};
  b.Axis = rig.ax(1);
  b.Encoder = 2;
  b.DataAddress = rec.words;
  b.Execute = 1;
  MC_KV_InitEndlessPosOrvEnc(&b);
  EXPECT_EQ(b.ErrorID, mcERR_AXIS_TYPE);
}

}  // namespace
