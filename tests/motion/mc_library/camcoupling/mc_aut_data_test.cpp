// The cam automat's data rules: the layout of the application's automat description and
// of the library's automat image, the conversions into drive units, the start position
// stepped to the master's period, the master ParID and the additive-ParID rule.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include "../core/mc_channel_rig.hpp"
#include "mc_cycle.h"
#include "mc_aut_data.h"
#include "mc_tables.h"
#include "orv10/mc/mc_camcoupling.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::AxisRig;

void units(MC_OBJ* o, uint32_t f) {
  o->factor = f;
  o->invFactor = 1.0f / static_cast<float>(f);
  o->halfInvFactor = 0.5f / static_cast<float>(f);
}

TEST(CamAutData, ApplicationDescriptionIsTheInterfaceLayout) {
  static_assert(sizeof(CamAutomatData_typ) == 2052, "");
  static_assert(offsetof(CamAutomatData_typ, State[3]) == 72 + 3 * 132, "");
  static_assert(offsetof(CamAutomatState_typ, Event[4]) == 72 + 4 * 12, "");
  static_assert(sizeof(AutParImage) == 1616, "");
  // a description written byte by byte at the documented offsets reads back by member
  unsigned char raw[2052] = {};
  const float pos = 12.5f;
  std::memcpy(raw + 4, &pos, 4);
  raw[44] = 0x81;
  const uint16_t parid = 35860;
  std::memcpy(raw + 54, &parid, 2);
  const uint16_t cam = 7;
  std::memcpy(raw + 72 + 132 * 2 + 2, &cam, 2);
  raw[72 + 132 * 2 + 72 + 12 * 3 + 8] = 9;
  CamAutomatData_typ d;
  std::memcpy(&d, raw, sizeof d);
  EXPECT_EQ(d.Common.StartPosition, 12.5f);
  EXPECT_EQ(d.Common.StartMode, 0x81);
  EXPECT_EQ(d.Common.AddMasterParID, 35860);
  EXPECT_EQ(d.State[2].CamIndex, 7);
  EXPECT_EQ(d.State[2].Event[3].NextState, 9);
}

TEST(CamAutData, DefaultImageHoldsWhatTheDriveHoldsAfterAReset) {
  AutParImage d;
  std::memset(&d, 0xA5, sizeof d);
  mc_aut_default_fill(&d);
  EXPECT_EQ(d.c.startInterval, 16777216u);
  EXPECT_EQ(d.c.maxMasterSpeed, 1.0f);
  EXPECT_EQ(d.c.startPosition, 0);
  for (unsigned s = 0; s < MC_AUT_STATES; ++s) {
    const AutParState& st = d.state[s].s;
    EXPECT_EQ(st.masterFactor, 1);
    EXPECT_EQ(st.slaveFactor, 1);
    EXPECT_EQ(st.masterCompDistance, 1);
    EXPECT_EQ(st.minMasterCompDistance, 1);
    EXPECT_EQ(st.minSlaveCompDistance, INT32_MIN);
    EXPECT_EQ(st.maxSlaveCompDistance, INT32_MAX);
    EXPECT_EQ(st.slaveCompDistance, 0);
    EXPECT_EQ(st.maxSlaveCompSpeed, 0.0f);
    EXPECT_EQ(st.event[4].type, 0);
  }
}

// The axis's limits go into the compensation speed and both accelerations of the states
// reset, nowhere else (the cam index, compensation mode and factors keep the default).
TEST(CamAutData, ShadowResetPutsTheAxisLimitsIntoTheCompensationLimits) {
  AutParImage def, sh;
  mc_aut_default_fill(&def);
  std::memset(&sh, 0x11, sizeof sh);
  mc_aut_shadow_reset(&sh, &def, 4, 250.0f, 900.0f);
  for (unsigned s = 0; s < 4; ++s) {
    const AutParState& st = sh.state[s].s;
    EXPECT_EQ(st.maxSlaveCompSpeed, 250.0f) << s;
    EXPECT_EQ(st.maxSlaveCompAccel1, 900.0f) << s;
    EXPECT_EQ(st.maxSlaveCompAccel2, 900.0f) << s;
    EXPECT_EQ(st.camIndex, 0) << s;
    EXPECT_EQ(st.masterFactor, 1) << s;
    EXPECT_EQ(st.slaveFactor, 1) << s;
  }
  EXPECT_EQ(sh.c.startInterval, 16777216u);
  EXPECT_EQ(sh.state[4].w[0], 0x11111111u);  // states beyond the reset untouched
}

// The axis initialisation after a drive restart sets the axis's shadow from the default
// image, with the axis's speed and acceleration limits in each state's compensation
// speed and accelerations (before, they landed on the cam index, compensation mode and
// the two factors, so that the first automat list compared against wrong shadows).
TEST(CamAutData, AxisInitialisationSetsTheShadowWithTheAxisLimits) {
  mctest::ChannelRig rig;
  AutParImage def;
  mc_aut_default_fill(&def);
  for (int i = 0; i < 2; ++i) {
    MC_OBJ* o = rig.obj(i);
    o->pAutDefault = &def;
    std::memset(&o->automat, 0x5A, sizeof o->automat);
    o->initState = 1;
    rig.axes[static_cast<size_t>(i)].put8(NC_AX_RESTART, 1);
    rig.axes[static_cast<size_t>(i)].putf(NC_AX_LIMITS, 500.0f);
    rig.axes[static_cast<size_t>(i)].putf(NC_AX_LIMITS + 8, 7000.0f);
    rig.axes[static_cast<size_t>(i)].putf(NC_AX_BASIS_MOVES, 40.0f);
    rig.axes[static_cast<size_t>(i)].putf(NC_AX_BASIS_MOVES + 8, 300.0f);
    mc_cycle_axis(o);
    ASSERT_EQ(o->initState, 2u);
    const float speed = i == 0 ? 500.0f : 40.0f, acc = i == 0 ? 7000.0f : 300.0f;
    for (unsigned s = 0; s < MC_AUT_STATES; ++s) {
      const AutParState& st = o->automat.state[s].s;
      EXPECT_EQ(st.maxSlaveCompSpeed, speed) << i << " " << s;
      EXPECT_EQ(st.maxSlaveCompAccel1, acc) << i << " " << s;
      EXPECT_EQ(st.maxSlaveCompAccel2, acc) << i << " " << s;
      EXPECT_EQ(st.camIndex, 0u) << i << " " << s;
      EXPECT_EQ(st.masterFactor, 1) << i << " " << s;
      EXPECT_EQ(st.slaveFactor, 1) << i << " " << s;
    }
    EXPECT_EQ(o->automat.c.startInterval, 16777216u);
  }
}

struct RuleMCase {
  uint32_t factor;  // 0: a master ParID
  float x;
  int32_t drive;
};

TEST(CamAutData, RuleMRoundsHalvesAwayFromZero) {
  const RuleMCase cases[] = {
      {1, -2.5f, -3}, {1, 2.5f, 3}, {1, -0.4f, 0}, {1, 0.4f, 0},  {1000, 10.0f, 10000},
      {1000, -0.0004f, 0}, {1000, -0.0005f, -1}, {0, -2.5f, -3}, {0, 2.5f, 3},
      {0, 10000.0f, 10000}, {0, -0.4f, 0},
  };
  AxisRig rig(1);
  for (const RuleMCase& c : cases) {
    units(rig.obj(0), c.factor ? c.factor : 1);
    int32_t v = 12345;
    ASSERT_EQ(McAutRuleM(c.factor ? rig.obj(0) : nullptr, c.x, &v), 0u) << c.x;
    EXPECT_EQ(v, c.drive) << "factor " << c.factor << " x " << c.x;
  }
}

TEST(CamAutData, ConversionsRefuseWhatDoesNotFit) {
  AxisRig rig(1);
  units(rig.obj(0), 1000);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 5.0e6f, -5.0e6f};
  for (float x : bad) {
    int32_t v = 77;
    uint32_t u = 77;
    EXPECT_EQ(McAutRuleM(rig.obj(0), x, &v), mcERR_SCALED_VALUE) << x;
    EXPECT_EQ(v, 77);
    if (!(x < 0)) {
      EXPECT_EQ(McAutRuleI(rig.obj(0), x, &u), mcERR_SCALED_VALUE) << x;
    }
  }
  int32_t v = 0;
  EXPECT_EQ(McAutRuleM(nullptr, 3.0e9f, &v), mcERR_SCALED_VALUE);
  EXPECT_EQ(McAutRuleM(nullptr, -2147483904.0f, &v), mcERR_SCALED_VALUE);
  ASSERT_EQ(McAutRuleM(nullptr, -2147483648.0f, &v), 0u);  // -2^31 - 0.5 truncates to -2^31
  EXPECT_EQ(v, INT32_MIN);
}

TEST(CamAutData, RuleIIsUnsignedAndRuleVMultipliesUnrounded) {
  AxisRig rig(1);
  units(rig.obj(0), 1000);
  uint32_t u = 9;
  ASSERT_EQ(McAutRuleI(rig.obj(0), 360.0f, &u), 0u);
  EXPECT_EQ(u, 360000u);
  ASSERT_EQ(McAutRuleI(rig.obj(0), -5.0f, &u), 0u);
  EXPECT_EQ(u, 0u);
  ASSERT_EQ(McAutRuleI(nullptr, 3999999999.0f, &u), 0u);
  EXPECT_GT(u, 3000000000u);
  EXPECT_EQ(McAutRuleV(rig.obj(0), 1.2345f), 1.2345f * 1000.0f);
  EXPECT_EQ(McAutRuleV(nullptr, 1.2345f), 1.2345f);
}

// Rule P: the first value of the converted start plus the modulo offset plus k periods
// that is at or above the master's position; a master ParID takes no period step.
TEST(CamAutData, RulePStepsToTheFirstStartAtOrAfterTheMaster) {
  struct Case {
    int32_t offset, position;
    float x;
    int32_t want;
  } cases[] = {
      {0, 10000, 100.0f, 10900}, {0, 10900, 100.0f, 10900}, {0, 10901, 100.0f, 14500},
      {0, -10000, 100.0f, 100},  {7200, 0, 100.0f, 7300},   {-3600, 100, 100.0f, 100},
  };
  AxisRig rig(1);
  MC_OBJ* m = rig.obj(0);
  units(m, 1);
  m->period = 3600;
  for (const Case& c : cases) {
    m->periodBase = c.offset;
    int32_t v = 0;
    ASSERT_EQ(McAutRuleP(m, c.x, 0, 0, c.position, &v), 0u);
    EXPECT_EQ(v, c.want) << "offset " << c.offset << " position " << c.position;
  }
  int32_t v = 0;
  m->periodBase = 0;
  ASSERT_EQ(McAutRuleP(nullptr, 100.0f, 0, 0, 10000, &v), 0u);
  EXPECT_EQ(v, 100);
  ASSERT_EQ(McAutRuleP(m, 0.0f, 55, 1, 10000, &v), 0u);  // StartPositionRaw, period still applies
  EXPECT_EQ(v, 10855);
  m->period = 0;
  ASSERT_EQ(McAutRuleP(m, 100.0f, 0, 0, 10000, &v), 0u);
  EXPECT_EQ(v, 100);
}

// The stepping in closed form: the loop it replaces ran about distance / period times
// and wrapped 32-bit arithmetic near the ends of the range.
TEST(CamAutData, PeriodStepIsClosedFormAndRefusesWhatLeaves32Bits) {
  struct Case {
    int32_t s, p, period;
    int strict;
    uint16_t err;
    int32_t want;
  } cases[] = {
      {-1000000, 0, 1, 0, 0, 0},
      {-1000000, 0, 1, 1, 0, 1},
      {0, 2147483000, 1, 0, 0, 2147483000},
      {INT32_MIN, INT32_MAX, 1, 0, 0, INT32_MAX},
      {INT32_MIN, INT32_MAX, 1, 1, mcERR_SCALED_VALUE, 0},
      {-5, INT32_MAX, 1000000000, 0, mcERR_SCALED_VALUE, 0},
      {10000, 10000, 360000, 1, 0, 10000},  // a master on s is not above it
      {10000, 10001, 360000, 1, 0, 370000},
      {10000, 10000, 360000, 0, 0, 10000},
      {10000, 9999, 360000, 1, 0, 10000},
      {10000, 5000000, 0, 0, 0, 10000},
  };
  for (const Case& c : cases) {
    int32_t v = 4242;
    EXPECT_EQ(McPeriodStepUp(c.s, c.p, c.period, c.strict, &v), c.err) << c.s << " " << c.p;
    if (!c.err) {
      EXPECT_EQ(v, c.want) << c.s << " " << c.p << " " << c.period;
    } else {
      EXPECT_EQ(v, 4242);
    }
  }
}

TEST(CamAutData, MasterParIdFollowsTheDriveOrTheReceiveSlot) {
  AxisRig rig(4);  // axes 0, 1 on channel 0; 2, 3 on channel 1
  rig.obj(0)->pParIdTab = mc_parid_real;
  rig.obj(1)->pParIdTab = mc_parid_virtual;
  rig.obj(2)->pParIdTab = mc_parid_real;
  rig.ax(0)->node = rig.ax(1)->node = 1;
  rig.ax(2)->node = rig.ax(3)->node = 2;
  EXPECT_EQ(McAutMasterParId(rig.ax(0), rig.ax(1), 0, 3), 428u);
  EXPECT_EQ(McAutMasterParId(rig.ax(1), rig.ax(0), 0, 3), 412u);
  EXPECT_EQ(McAutMasterParId(rig.ax(1), rig.ax(0), 1234, 3), 1234u);
  const uint16_t slots[] = {542, 543, 548, 902, 903, 0};
  for (uint8_t s = 0; s < 6; ++s) EXPECT_EQ(McAutMasterParId(rig.ax(0), rig.ax(2), 0, s), slots[s]);
}

TEST(CamAutData, AdditiveParIdKeepsTheShiftBinding) {
  EXPECT_EQ(McAutAdditiveEntry(0, 35860), 0);
  EXPECT_EQ(McAutAdditiveEntry(0, 35856), 0);
  EXPECT_EQ(McAutAdditiveEntry(0, 35863), 0);
  EXPECT_EQ(McAutAdditiveEntry(0, 35864), 1);
  EXPECT_EQ(McAutAdditiveEntry(0, 0), 1);
  EXPECT_EQ(McAutAdditiveEntry(1111, 35860), 1);
}

TEST(CamAutData, VirtualSlaveUsesTheVirtualColumn) {
  AxisRig rig(2);
  rig.obj(0)->pParIdTab = mc_parid_real;
  rig.obj(1)->pParIdTab = mc_parid_virtual;
  struct Row {
    unsigned slot;
    uint16_t real, virt;
  } rows[] = {{MC_SLOT_AUT_MASTER, 503, 552},     {MC_SLOT_AUT_START_POS, 504, 553},
              {MC_SLOT_AUT_STATE_INDEX, 507, 556}, {MC_SLOT_AUT_COMMAND, 502, 551},
              {MC_SLOT_AUT_CAM_OFFSET, 619, 621},  {MC_SLOT_AUT_SET_POSITION, 771, 0},
              {MC_SLOT_AUT_RESET_PARAMS, 194, 195}, {MC_SLOT_AUT_FUNCTION_MODE, 920, 921},
              {MC_SLOT_AUT_EVENT_PARID1, 611, 940}, {MC_SLOT_HALT, 1009, 1027}};
  for (const Row& r : rows) {
    EXPECT_EQ(McAutParId(rig.obj(0), r.slot), r.real) << r.slot;
    EXPECT_EQ(McAutParId(rig.obj(1), r.slot), r.virt) << r.slot;
  }
}

TEST(CamAutData, IntervalStartElementZeroWithinTwoToMinus23) {
  EXPECT_EQ(McAutIntervalStartCheck(0.0f), 0u);
  EXPECT_EQ(McAutIntervalStartCheck(1.1920929e-7f), 0u);
  EXPECT_EQ(McAutIntervalStartCheck(-1.1920929e-7f), 0u);
  EXPECT_EQ(McAutIntervalStartCheck(2.4e-7f), mcERR_SCALED_VALUE);
  EXPECT_EQ(McAutIntervalStartCheck(std::numeric_limits<float>::quiet_NaN()), mcERR_SCALED_VALUE);
}

}  // namespace
