// The endless-position blocks of an axis on axes wired by hand: registration with the
// repair of one copy from the other, the admissible states, and the check that reads
// without writing.
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_axis_rig.hpp"
#include "mc_axis_state.h"
#include "mc_crc.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"

namespace {

using mctest::AxisRig;

struct Record {
  MC_ENDLESS_COPY copy[2]{};
  explicit Record(int32_t pos = 1234) {
    copy[0] = {pos, 5, 1, 100, 0};
    CalculateChecksumEndlessPos(copy);
  }
};

class McEndless : public ::testing::Test {
 protected:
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
  EXPECT_EQ(rec.copy[0].posInStep, 1234);
}

TEST_F(McEndless, BothCopiesDamagedIsRegisteredNotValid) {
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  Record rec;
  rec.copy[0].crc ^= 1;
  rec.copy[1].crc ^= 1;
  MC_KV_InitEndlessPosition_typ b{};
  init(b, &rec);
  EXPECT_TRUE(b.Done) << "no error";
  EXPECT_EQ(rig.obj(0)->pEndlessPos, rec.copy);
  EXPECT_EQ(rig.obj(0)->endlessPosValid, 0u);
  MC_KV_CheckEndlessPosition_typ c{};
  check(c, nullptr);
  EXPECT_TRUE(c.Done);
  EXPECT_TRUE(c.Registered);
  EXPECT_FALSE(c.DataValid);
}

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

}  // namespace
