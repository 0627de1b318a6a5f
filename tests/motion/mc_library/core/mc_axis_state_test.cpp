// The PLCopen state code from the drive status, the modulo split, the encoder-overflow
// bookkeeping and the CRC-32-sealed endless-position records, as pure functions on
// records set up by hand.
#include <gtest/gtest.h>
#include <ostream>
#include "mc_case_name.hpp"
#include "mc_axis_rig.hpp"
#include "mc_axis_state.h"
#include "mc_crc.h"
#include "orv10/mc/mc_errors.h"
#include <cstring>

namespace {

using mctest::AxisRig;

// Expected values follow a floor split: raw -1 lies in the period that starts at -1000, so the
// position is 999 and not -1. ModuloInit also resets the commanded pair, which is preloaded with 7
// and 8 here so that the reset shows. It takes the split in one go, whereas Modulo moves the base
// by one period per call.
TEST(McAxisStateModulo, SplitsIntoPeriodBaseAndPosition) {
  MC_OBJ m{};
  m.period = 1000;
  m.factor = 4;
  m.cmdPeriodBase = 7;
  m.cmdPeriodPos = 8;
  ModuloInit(&m, -1000);
  EXPECT_EQ(m.periodPos, 0);
  EXPECT_EQ(m.periodBase, -1000);
  EXPECT_EQ(m.cmdPeriodBase, 0);
  EXPECT_EQ(m.cmdPeriodPos, 0);
  ModuloInit(&m, -1);
  EXPECT_EQ(m.periodPos, 999);
  EXPECT_EQ(m.periodBase, -1000);
  ModuloInit(&m, 0);
  // a move of more than one period is caught up over the following calls
  Modulo(&m, 2500);
  // From base 0, raw 2500 is more than one period away, so the first call moves the base to 1000
  // and leaves 1500, which is outside the period. A caller may see a position beyond the period
  // until the next call brings it to 500. With factor 4 that is 125 user units.
  EXPECT_EQ(m.periodPos, 1500);
  EXPECT_EQ(m.periodBase, 1000);
  Modulo(&m, 2500);
  EXPECT_EQ(m.periodPos, 500);
  EXPECT_EQ(m.periodBase, 2000);
  EXPECT_FLOAT_EQ(m.periodPosUnits, 125.0f);
  // Raw 1999 lies one unit below the base of 2000, so the base goes back one period to 1000 and
  // the position becomes 999.
  Modulo(&m, 1999);
  EXPECT_EQ(m.periodPos, 999);
  EXPECT_EQ(m.periodBase, 1000);
  m.period = 0;
  Modulo(&m, -77);
  EXPECT_EQ(m.periodPos, -77) << "without period the raw position";
}

// The encoder range is 4096 + 1/3 units. The whole part moves the base and the third collects in
// stepRem: 0, 1, 2, then 3 reaches stepDen, resets to 0 and lengthens that step to 4097. Without
// the carry the base would lose one unit in three ranges.
TEST(McAxisStateEncoder, OverflowCarriesTheRemainderIntoTheBase) {
  MC_OBJ m{};
  m.stepInt = 4096;
  m.stepNum = 1;
  m.stepDen = 3;
  for (int i = 0; i < 3; ++i) {
    m.posInStep += 4096 + (i == 2);  // the third range carries: one unit longer
    HandleEncoderOverflow(&m);
    EXPECT_EQ(m.posInStep, 0);
  }
  EXPECT_EQ(m.stepBase, 3 * 4096 + 1) << "three up-steps";
  EXPECT_EQ(m.stepRem, 0);
  // The raw position is now 12289 - 1 = 12288. Stepping down borrows from the empty remainder (0 -
  // 1 + 3 = 2), so this range is again 4097 long: base 12289 - 4097 = 8192, position 12288 - 8192
  // = 4096. The down-step thus undoes the third up-step exactly.
  m.posInStep = -1;
  HandleEncoderOverflow(&m);
  EXPECT_EQ(m.posInStep, 4096) << "the raw position minus the new base";
  EXPECT_EQ(m.stepRem, 2);
  EXPECT_EQ(m.stepBase, 2 * 4096);
}

// A standing axis at the raw position where the up-step carries (range 100 + 1/3, base
// 200 with remainder 2, raw 300) keeps one record: the start of the next range, 301, lies
// above it; one unit on, the range steps once and stays.
TEST(McAxisStateEncoder, StandingWhereTheUpStepCarriesKeepsOneRecord) {
  struct Words { int32_t pos, rem, base; };
  // Both variants must behave alike: HandleEncoderOverflow keeps base and remainder in stepBase
  // and stepRem, ModuloMT with a period in mtRefPos and mtRefRem. The references below let one
  // sequence of raw positions drive either pair.
  for (int withPeriod = 0; withPeriod < 2; ++withPeriod) {
    MC_OBJ m{};
    m.stepInt = 100;
    m.stepNum = 1;
    m.stepDen = 3;
    m.period = withPeriod ? 1000 : 0;
    m.stepIntInPeriod = 100;
    m.stepNumInPeriod = 1;
    int32_t& rem = withPeriod ? m.mtRefRem : m.stepRem;
    int32_t& base = withPeriod ? m.mtRefPos : m.stepBase;
    rem = 2;
    base = 200;
    auto cycle = [&](int32_t raw) -> Words {
      // The position is formed anew from the raw value and the base that the previous call left,
      // so a wrong step in one cycle shows up in the next.
      m.posInStep = raw - base;
      if (withPeriod) ModuloMT(&m); else HandleEncoderOverflow(&m);
      return {m.posInStep, rem, base};
    };
    // The next step would carry (2 + 1 = 3), so this range is 101 long and position 100 is still
    // inside it. Comparing with the whole part 100 alone would step to base 301, leave -1, step
    // back in the next cycle and make a standing axis alternate between two records.
    for (int i = 0; i < 4; ++i) {
      Words w = cycle(300);
      EXPECT_EQ(w.pos, 100) << withPeriod << " cycle " << i;
      EXPECT_EQ(w.rem, 2) << withPeriod << " cycle " << i;
      EXPECT_EQ(w.base, 200) << withPeriod << " cycle " << i;
    }
    for (int i = 0; i < 4; ++i) {
      Words w = cycle(301);
      EXPECT_EQ(w.pos, 0) << withPeriod << " cycle " << i;
      EXPECT_EQ(w.rem, 0) << withPeriod << " cycle " << i;
      EXPECT_EQ(w.base, 301) << withPeriod << " cycle " << i;
    }
    Words back = cycle(300);
    EXPECT_EQ(back.base, 200) << withPeriod;
    EXPECT_EQ(back.pos, 100) << withPeriod << " back one unit: the raw position minus the base";
    EXPECT_EQ(back.rem, 2) << withPeriod;
  }
}

// The up-step adds 4096 mod 1000 = 96 to the phase: 950 + 96 = 1046, wrapped to 46. The way back
// gives 46 - 96 = -50, wrapped to 950. The remainder goes from 0 to 1 and back without a carry, so
// both ranges are 4096 long and -5 becomes 4091.
TEST(McAxisStateEncoder, PeriodPhaseFollowsTheRangesInBothDirections) {
  MC_OBJ m{};
  m.period = 1000;
  m.stepInt = 4096;
  m.stepNum = 1;
  m.stepDen = 3;
  m.stepIntInPeriod = 96;  // 4096 mod 1000
  m.stepNumInPeriod = 1;
  m.periodPhase = 950;
  m.posInStep = 4096;
  ModuloMT(&m);
  EXPECT_EQ(m.periodPhase, 46);
  EXPECT_EQ(m.mtRefPos, 4096);
  EXPECT_EQ(m.stepRem, 1);
  m.posInStep = -5;
  ModuloMT(&m);
  EXPECT_EQ(m.posInStep, 4091);
  EXPECT_EQ(m.periodPhase, 950) << "back where it was";
  EXPECT_EQ(m.stepRem, 0);
  EXPECT_EQ(m.mtRefPos, 0);
}

// The range is 10000 + 1/2, so alternate up-steps carry. The first takes 10000 and leaves
// remainder 1; the second takes 10001, which turns 10001 into 0. Going down from remainder 0
// borrows, so 10001 is added to -3 and gives 9998.
TEST(McAxisStateEncoder, ExternalEncoderKeepsItsPositionWithinOneStep) {
  MC_EXT_ENC h{};
  h.stepLen = 10000;
  h.stepNum = 1;
  h.encData[MC_ENC_DEN] = 2;
  h.pos = 10001;
  HandleEncoderOverflowExtEncoder(&h);
  EXPECT_EQ(h.pos, 1);
  EXPECT_EQ(h.base, 10000);
  EXPECT_EQ(h.rem, 1);
  h.pos = 10001;
  HandleEncoderOverflowExtEncoder(&h);
  EXPECT_EQ(h.pos, 0) << "the remainder's carry takes one more unit";
  EXPECT_EQ(h.base, 20001);
  EXPECT_EQ(h.rem, 0);
  h.pos = -3;
  HandleEncoderOverflowExtEncoder(&h);
  EXPECT_EQ(h.pos, 9998);
  EXPECT_EQ(h.base, 10000);
  EXPECT_EQ(h.rem, 1);
  h.encData[MC_ENC_MODE] = 255;  // counting the other way: the range is -S .. 0
  // Position 5 is above the upper end 0 of the reversed range. The remainder is 1 from the step
  // before, so this step carries: 5 - 10001 = -9996.
  h.pos = 5;
  HandleEncoderOverflowExtEncoder(&h);
  EXPECT_EQ(h.pos, -9996) << "the carry moves it one unit further";
}

// The second value is the well-known check value of CRC-32 for the digits 1 to 9. Length 0 gives 0
// whatever the pointer refers to.
TEST(McAxisStateCrc, IsTheReflectedCrc32) {
  EXPECT_EQ(CalculateChecksum("abc", 3), 0x352441C2u);
  EXPECT_EQ(CalculateChecksum("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(CalculateChecksum("abc", 0), 0u);
}

// Sealing writes the checksum into copy A and makes copy B identical. The check then returns 1 as
// long as one copy still matches its own checksum, and overwrites the other with it.
TEST(McAxisStateCrc, DamagedCopyIsRepairedFromTheOther) {
  MC_ENDLESS_COPY rec[2]{};
  rec[0] = {123, 456, 2, -4096, 0};
  CalculateChecksumEndlessPos(rec);
  EXPECT_EQ(std::memcmp(&rec[0], &rec[1], sizeof rec[0]), 0);
  const MC_ENDLESS_COPY good = rec[0];
  rec[0].posInStep = 124;  // copy A damaged
  ASSERT_EQ(ValidateChecksumEndlessPos(rec), 1);
  EXPECT_EQ(std::memcmp(&rec[0], &good, sizeof good), 0) << "copy A repaired from B";
  rec[1].stepBase = 0;  // copy B damaged
  ASSERT_EQ(ValidateChecksumEndlessPos(rec), 1);
  EXPECT_EQ(std::memcmp(&rec[1], &good, sizeof good), 0);
  // Different bits are flipped so that both checksums fail and the copies also differ from each
  // other; a copy made in either direction would show in the comparisons below.
  rec[0].crc ^= 1u;
  rec[1].crc ^= 2u;
  const MC_ENDLESS_COPY a = rec[0], b = rec[1];
  EXPECT_EQ(ValidateChecksumEndlessPos(rec), 0);
  EXPECT_EQ(std::memcmp(&rec[0], &a, sizeof a), 0) << "both damaged: nothing written";
  EXPECT_EQ(std::memcmp(&rec[1], &b, sizeof b), 0);
}

// The checksum covers the first 28 bytes of a copy, the zero words included, so a stray value in
// zero[2] counts as damage. The result goes to the holder's valid byte, which is cleared before
// the check to prove that the check itself sets it.
TEST(McAxisStateCrc, ExternalRecordCheckSetsTheHoldersValidByte) {
  MC_EXT_ENDLESS_COPY rec[2]{};
  MC_EXT_ENC h{};
  h.pRecord = rec;
  rec[0].pos = -123456789012LL;
  rec[0].rem = 5;
  rec[0].base = 77;
  CalculateChecksumEndlessPosExtEnc(&h);
  EXPECT_EQ(h.valid, 1u);
  EXPECT_EQ(rec[1].crc, CalculateChecksum(&rec[1], 28));
  rec[1].zero[2] = 1;
  h.valid = 0;
  ValidateChecksumEndlessPosExtEnc(&h);
  EXPECT_EQ(h.valid, 1u);
  EXPECT_EQ(rec[1].zero[2], 0u) << "B repaired from A";
  rec[0].crc = rec[1].crc = 0;
  ValidateChecksumEndlessPosExtEnc(&h);
  EXPECT_EQ(h.valid, 0u);
}

// setAxisState: the drive status of the axis structure and the owner before, the state
// code and the owner after.
struct StateCase {
  // The name labels the row in the test output; the fields after it are the inputs in the order in
  // which the test writes them, then the expected results.
  const char* name;
  uint16_t obj_type;
  uint8_t controller;
  uint16_t cmd, sub;
  uint16_t setup_kind;
  // Block id of the axis's owner, 0 for none. It decides several rows: drive command 261 takes the
  // axis from owner 32 but leaves it with owner 49.
  uint16_t owner;
  uint16_t before;
  uint16_t after;
  bool owner_dropped;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Rows that differ in one input show what decides. With drive command 130 the second word selects
// the state: 131 gives 0x600, 0x2085 gives 0x700 and 219 gives 0x601. With no command, state 0x600
// falls to 0x200 without an owner and stays with owner 32.
const StateCase kStates[] = {
    {"controller off in StandStill", 1, 0, 0, 0, 0, 0, 0x200, 0x100, false},
    {"controller off keeps ErrorStop", 1, 0, 0, 0, 0, 0, 0x400, 0x400, false},
    {"controller off keeps Homing", 1, 0, 0, 0, 0, 0, 0x300, 0x300, false},
    {"virtual axis ignores the controller", 4, 0, 0, 0, 0, 0, 0x100, 0x200, false},
    {"drive stop takes the axis from a move", 1, 1, 261, 261, 0, 32, 0x600, 0x500, true},
    {"drive stop under MC_Stop", 1, 1, 261, 261, 0, 49, 0x500, 0x500, false},
    {"drive's own discrete movement", 1, 1, 130, 131, 0, 0, 0x200, 0x600, false},
    {"drive's own continuous movement", 1, 1, 130, 0x2085, 0, 32, 0x600, 0x700, true},
    {"drive halting", 1, 1, 130, 219, 0, 0, 0x600, 0x601, false},
    {"no command and no owner", 1, 1, 0, 0, 0, 0, 0x600, 0x200, false},
    {"no command with an owner", 1, 1, 0, 0, 0, 32, 0x600, 0x600, false},
    {"no command keeps ErrorStop", 1, 1, 0, 0, 0, 0, 0x400, 0x400, false},
    {"drive homing", 1, 1, 106, 0, 0, 0, 0x200, 0x300, false},
    {"homing of MC_Home", 1, 1, 106, 0, 0, 31, 0x302, 0x302, false},
    {"drive command 1", 1, 1, 1, 0, 0, 0, 0x200, 0x900, false},
    {"drive command 1 of an event move", 1, 1, 1, 0, 0, 61, 0x701, 0x701, false},
    {"controller setup running", 1, 1, 0, 0, 105, 0, 0x200, 0x301, false},
    {"motor setup", 1, 1, 0, 0, 143, 0, 0x200, 0x301, false},
    {"other command word", 1, 1, 7, 0, 0, 0, 0x700, 0x700, false},
};

class McAxisStateDerived : public ::testing::TestWithParam<StateCase> {};

TEST_P(McAxisStateDerived, FromTheDriveStatus) {
  const StateCase& c = GetParam();
  AxisRig rig(1);
  ORV10AXIS_typ* ax = rig.ax(0);
  // This changes the type in the axis structure alone; the rig's object element keeps type 1.
  ax->obj_type = c.obj_type;
  rig.axes[0].put8(NC_AX_CONTROLLER_ON, c.controller);
  rig.axes[0].put16(NC_AX_DRIVE_CMD, c.cmd);
  rig.axes[0].put16(NC_AX_DRIVE_CMD + 2, c.sub);
  rig.axes[0].put16(NC_AX_SETUP_KIND, c.setup_kind);
  MC_OBJ* o = rig.obj(0);
  o->plcState = c.before;
  o->activeFbId = c.owner;
  o->cmdFbId = c.owner;
  // Ticket and counter start equal, so dropping the owner shows as both moving on to 6. In the
  // other rows the ticket must stay 5, or a block still in control would take itself for replaced.
  o->activeTicket = 5;
  o->ticketCounter = 5;
  o->cmdVelocityUnits = 3.0f;
  setAxisState(o, ax);
  EXPECT_EQ(o->plcState, c.after);
  if (c.owner_dropped) {
    EXPECT_EQ(o->activeFbId, 0u);
    EXPECT_EQ(o->activeTicket, 6u) << "the owner sees a ticket mismatch";
    EXPECT_EQ(o->ticketCounter, 6u);
  } else {
    EXPECT_EQ(o->activeTicket, 5u);
  }
  // Entering 0x200 must clear the commanded velocity, which was preset to 3 for this. Two rows get
  // here: the virtual axis from 0x100 and the axis without command and owner from 0x600.
  if (c.after == 0x200 && c.before != 0x200) {
    EXPECT_EQ(o->cmdVelocityUnits, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, McAxisStateDerived, ::testing::ValuesIn(kStates), mctest::CaseName());

TEST(McAxisStateAfterUpdateError, FollowsTheBlocksMovementUp) {
  AxisRig rig(1);
  MC_OBJ* o = rig.obj(0);
  // With drive command 0 the pending mark goes, and the movement states fall to 0x200 while 0x100
  // stays. With command 1 the mark survives where the owner fits the state: none for 0x600 and
  // 0x602, 20 for 0x700, 23 for 0x802. Owners 32 and 27 in the same states clear it.
  struct { uint16_t before, cmd, owner, after; uint8_t pending; } cases[] = {
      {0x600, 0, 0, 0x200, 0}, {0x802, 0, 23, 0x200, 0}, {0x602, 1, 0, 0x600, 1}, {0x600, 1, 0, 0x600, 1},
      {0x700, 1, 20, 0x700, 1}, {0x700, 1, 32, 0x700, 0}, {0x802, 1, 23, 0x802, 1}, {0x802, 1, 27, 0x802, 0},
      {0x100, 0, 0, 0x100, 0},
  };
  for (auto& c : cases) {
    // The rig is shared by the rows and the function writes both state and mark, so these inputs
    // are set again for each row.
    o->plcState = c.before;
    o->activeFbId = c.owner;
    o->updateErrorPending = 1;
    rig.axes[0].put16(NC_AX_DRIVE_CMD, c.cmd);
    setAxisStateAfterUpdateError(o, rig.ax(0));
    EXPECT_EQ(o->plcState, c.after) << std::hex << c.before;
    EXPECT_EQ(o->updateErrorPending, c.pending) << std::hex << c.before << " owner " << std::dec << c.owner;
  }
}

}  // namespace
