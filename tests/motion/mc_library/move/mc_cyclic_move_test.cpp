// The cyclic move blocks on a drive channel wired by hand (mc_channel_rig.hpp), called
// once per task cycle as an application calls them. The NC manager's side (the data
// point's answer, the lists' outcomes, the status read's answer word) is played by the
// test; the set-value arithmetic is checked alone first.
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "../probe/probe_lock_round.hpp"
#include "velocity_moves_round.hpp"
#include "mc_cyclic_move.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "orv10/mc/mc_cyclic_move.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::ChannelRig;

TEST(McCycMoveArith, PositionInDriveUnits) {
  struct Case {
    int32_t whole;
    float rest;
    int32_t pos;
    float frac;
  } cases[] = {{2, 0.5f, 250, 0.0f}, {2, 0.125f, 212, 0.5f}, {-1, -0.25f, -125, 0.0f}, {0, 0.004f, 0, 0.4f}};
  for (const Case& c : cases) {
    int32_t pos = 0;
    float frac = 0;
    McCyclicPositionToDrive(100, c.whole, c.rest, &pos, &frac);
    EXPECT_EQ(pos, c.pos) << c.whole << " + " << c.rest;
    EXPECT_NEAR(frac, c.frac, 1e-5f) << c.whole << " + " << c.rest;
  }
}

// A rest that is not finite, or a position beyond the drive's 32 bits (the rest's part
// or the whole's), is no set position: 29217 with the outputs as they were.
TEST(McCycMoveArith, PositionThatIsNoDriveValueNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t whole;
    float rest;
    uint16_t error;
  } cases[] = {{2, nan, 29217},         {2, inf, 29217},        {2, -inf, 29217},
               {0, 3e7f, 29217},        {0, -3e7f, 29217},      {30000000, 0.0f, 29217},
               {-30000000, 0.0f, 29217}, {21474836, 0.47f, 0},   {21474836, 0.48f, 29217},
               {-21474836, -0.48f, 0},  {0, 2.1e7f, 0},         {2, 0.5f, 0}};
  for (const Case& k : cases) {
    int32_t pos = 77;
    float frac = 0.25f;
    EXPECT_EQ(McCyclicPositionToDrive(100, k.whole, k.rest, &pos, &frac), k.error) << k.whole << " + " << k.rest;
    if (k.error) {
      EXPECT_EQ(pos, 77) << k.whole << " + " << k.rest;
      EXPECT_EQ(frac, 0.25f);
    } else {
      EXPECT_NEAR(static_cast<double>(pos) + frac, (k.whole + static_cast<double>(k.rest)) * 100.0, 2.0);
    }
  }
}

TEST(McCycMoveArith, PeriodBaseFollowsTheNearestPeriod) {
  struct Case {
    int32_t pos, period_pos, base, expect;
    uint8_t off_after;
  } cases[] = {
      {500, 450, 3000, 3000, 0},    // same period
      {950, 20, 3000, 2000, 0},     // d >= P/2: the previous period
      {30, 980, 3000, 4000, 0},     // d < -P/2: the next period
      {-1, 0, 3000, 3000, 0},       // -1 still inside
      {1000, 990, 3000, 3000, 0},   // P itself inside (below P + 1)
      {1001, 990, 3000, 0, 1},      // outside: tracking off
      {-2, 0, 3000, 0, 1},
  };
  for (const Case& c : cases) {
    uint8_t off = 0;
    EXPECT_EQ(McCyclicPeriodBase(c.pos, 1000, c.period_pos, c.base, &off), c.expect) << c.pos;
    EXPECT_EQ(off, c.off_after) << c.pos;
  }
  uint8_t off = 1;
  EXPECT_EQ(McCyclicPeriodBase(500, 1000, 450, 3000, &off), 0) << "once off, no base";
  off = 0;
  EXPECT_EQ(McCyclicPeriodBase(500, 0, 450, 3000, &off), 0) << "no period";
}

class CycRig : public ::testing::Test {
 protected:
  void SetUp() override {
    MC_OBJ* o = rig.obj(0);
    o->factor = 100;
    o->invFactor = 0.01f;
    o->halfInvFactor = 0.005f;
    o->period = 36000;
    o->periodBase = 72000;
    o->periodPos = 100;
    o->plcState = mcAXIS_STANDSTILL;
    o->axisReady = 1;
    o->dynamicsSource = 255;
    o->par1010 = 2;
    o->par1011 = 1;
    o->speedLimitPos = o->speedLimitNeg = 1.0e6f;
    o->overrideVelWhole = o->overrideAccWhole = 1.0f;
    rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
    rig.axes[0].put8(NC_AX_HOMING_OK, 1);
    for (unsigned k = 0; k < 6; ++k) {
      rig.axes[0].putf(NC_AX_LIMITS + 4u * k, 2.0e5f);
      rig.axes[0].putf(NC_AX_BASIS_MOVES + 4u * k, 1.0e5f);
    }
    b.Axis = ax();
    b.CyclicPositionInt = 2;
    b.CyclicPosition = 0.125f;
    b.Velocity = 10;
    b.Acceleration = b.Deceleration = 100;
    b.Enable = 1;
  }
  MC_OBJ* o() { return rig.obj(0); }
  ORV10AXIS_typ* ax() { return rig.ax(0); }
  size_t count(unsigned short subject, unsigned short action) {
    size_t n = 0;
    for (const auto& c : rig.calls) n += c.subject == subject && c.action == action;
    return n;
  }
  std::vector<uint16_t> parIds() {
    std::vector<uint16_t> v;
    for (unsigned e = 0; e < rig.entries(); ++e) v.push_back(rig.list().entry[e].ParID);
    return v;
  }
  uint32_t value(uint16_t par) {
    for (unsigned e = 0; e < rig.entries(); ++e)
      if (rig.list().entry[e].ParID == par) return rig.value(static_cast<int>(e));
    return 0xDEADBEEF;
  }
  // The NC manager's answer to the data point: byte offset 16, time-stamped, 400 us.
  void dataPointDone() {
    MC_BRC_CMD& c = o()->brcCmd;
    c.byteOffset = 16;
    c.dataType = 65;
    c.cycleUs = 400;
    c.companion = &stamp;
    c.done = 1;
  }
  void statusAnswer(uint16_t answer, uint16_t status) {
    std::memcpy(o()->readBack, &status, 2);
    rig.axes[0].put16(NC_AX_SVC_ANSWER, answer);
  }
  // Enable to following: data point, set-up list, status 0, start list.
  void start() {
    MC_KV_MoveCyclicPosition(&b);
    ASSERT_EQ(count(568, 354), 1u);
    dataPointDone();
    MC_KV_MoveCyclicPosition(&b);
    ASSERT_EQ(count(567, 2560), 1u);
    rig.accept();
    MC_KV_MoveCyclicPosition(&b);
    ASSERT_EQ(count(165, 265), 1u);
    statusAnswer(714, 0);
    MC_KV_MoveCyclicPosition(&b);
    ASSERT_EQ(count(567, 2560), 2u);
    rig.accept();
    MC_KV_MoveCyclicPosition(&b);
  }
  int32_t pointInt() {
    int32_t v;
    std::memcpy(&v, o()->cycDataPoint, 4);
    return v;
  }
  float pointFrac() {
    float v;
    std::memcpy(&v, o()->cycDataPoint + 4, 4);
    return v;
  }
  ChannelRig rig;
  MC_KV_MoveCyclicPosition_typ b{};
  uint32_t stamp = 0x1234;
};

using McCycMove = CycRig;

TEST_F(McCycMove, PositionSetsUpTheDataPointAndFollows) {
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_EQ(count(568, 354), 1u);
  EXPECT_EQ(ax()->par_pointer, &o()->brcCmd);
  EXPECT_EQ(o()->brcCmd.data, o()->cycDataPoint);
  EXPECT_TRUE(b.Busy);
  dataPointDone();
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_EQ(count(567, 2560), 1u);
  const std::vector<uint16_t> setup = parIds();
  ASSERT_GE(setup.size(), 5u);
  EXPECT_EQ(std::vector<uint16_t>(setup.begin(), setup.begin() + 5), (std::vector<uint16_t>{1183, 923, 922, 602, 593}));
  EXPECT_EQ(value(1183), 400u);
  EXPECT_EQ(value(923) & 0xFFFF, 65u);
  EXPECT_EQ(value(922) & 0xFFFF, 128u) << "bit offset of byte 16";
  EXPECT_EQ(value(602) & 0xFF, 2u) << "the axis's interpolation mode for position moves";
  EXPECT_EQ(value(593), 922u << 16) << "station 0 (the broadcast), data point";
  EXPECT_EQ(pointInt(), 212 + 72000) << "the first set value with the period base";
  EXPECT_FLOAT_EQ(pointFrac(), 0.5f);
  rig.accept();
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_EQ(count(165, 265), 1u);
  EXPECT_EQ(ax()->par_id, 714u);
  EXPECT_EQ(o()->parListLock.lock, 1u) << "the read holds the list";
  statusAnswer(714, 0);
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_EQ(count(567, 2560), 2u);
  EXPECT_EQ(parIds(), (std::vector<uint16_t>{780, 778}));
  EXPECT_EQ(value(780) & 0xFFFF, 542u);
  EXPECT_EQ(value(778) & 0xFF, 2u);
  EXPECT_EQ(rig.list().hdr.listMode, MC_LIST_MODE_MOVE);
  rig.accept();
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.UsedParID, 542u);
  EXPECT_EQ(o()->plcState, 1792u);
  EXPECT_EQ(o()->activeFbId, 84u);
  const MC_RECV_CHANNEL& ch = rig.mcmod(0)->recvChannels[0];
  EXPECT_EQ(ch.active, 1u);
  EXPECT_EQ(ch.ownerFbId, 84u);
  EXPECT_EQ(o()->parListLock.lock, 0u);
  EXPECT_EQ(rig.mcmod(0)->posRecvLock.lock, 0u);
  // following: each call writes the set value
  b.CyclicPositionInt = 3;
  b.CyclicPosition = 0.5f;
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_EQ(pointInt(), 350 + 72000);
  EXPECT_FLOAT_EQ(pointFrac(), 0.0f);
  uint32_t behind;
  std::memcpy(&behind, o()->cycDataPoint + 8, 4);
  EXPECT_EQ(behind, stamp) << "the companion behind the value";
}

// The block's REAL inputs at its start: a set position or a dynamic that is not finite,
// a negative magnitude, or a set position beyond 32 bits ends in 29217 in the first call,
// before the data point is asked for.
TEST_F(McCycMove, StartRefusesInputsNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* input;
    float value;
  } rows[] = {{"CyclicPosition", nan}, {"CyclicPosition", inf}, {"CyclicPosition", -inf}, {"CyclicPosition", 3e7f},
              {"Velocity", nan},       {"Velocity", inf},       {"Velocity", -1.0f},      {"Acceleration", nan},
              {"Acceleration", -inf},  {"Acceleration", -1.0f}, {"Deceleration", inf},    {"Deceleration", -1.0f}};
  for (const Row& r : rows) {
    MC_KV_MoveCyclicPosition_typ k = b;
    const std::string in = r.input;
    if (in == "CyclicPosition") k.CyclicPosition = r.value;
    if (in == "Velocity") k.Velocity = r.value;
    if (in == "Acceleration") k.Acceleration = r.value;
    if (in == "Deceleration") k.Deceleration = r.value;
    MC_KV_MoveCyclicPosition(&k);
    EXPECT_TRUE(k.Error) << r.input << "=" << r.value;
    EXPECT_EQ(k.ErrorID, 29217u) << r.input << "=" << r.value;
    EXPECT_EQ(count(568, 354), 0u) << r.input << "=" << r.value << ": no data point";
    k.Enable = 0;
    MC_KV_MoveCyclicPosition(&k);
  }
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_FALSE(b.Error) << b.ErrorID;
  EXPECT_EQ(count(568, 354), 1u) << "the sound start asks for its data point";
}

// While following, a set value that is not a drive position is not written: the data
// point keeps the last good set position (no jump of 2^31 drive units in one frame) and
// the block ends with 29217.
struct HoldRow {
  int32_t whole;
  float rest;
};
class McCycMoveHold : public CycRig, public ::testing::WithParamInterface<HoldRow> {};

TEST_P(McCycMoveHold, FollowingHoldsTheLastSetPositionNonFinite) {
  const HoldRow& r = GetParam();
  start();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(b.Active);
  b.CyclicPositionInt = 3;
  b.CyclicPosition = 0.5f;
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_EQ(pointInt(), 350 + 72000);
  b.CyclicPositionInt = r.whole;
  b.CyclicPosition = r.rest;
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_EQ(pointInt(), 350 + 72000) << "the last good set position";
  EXPECT_FLOAT_EQ(pointFrac(), 0.0f);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29217u);
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_EQ(pointInt(), 350 + 72000);
}

INSTANTIATE_TEST_SUITE_P(Rows, McCycMoveHold,
                         ::testing::Values(HoldRow{2, std::numeric_limits<float>::quiet_NaN()}, HoldRow{0, 3e7f},
                                           HoldRow{30000000, 0.0f},
                                           HoldRow{2, -std::numeric_limits<float>::infinity()}));

// State 1 holds the receive lock while the list is not free (the block retries in its
// next call). A set position that has meanwhile become no drive value (not finite, or
// beyond 32 bits once scaled) ends the block there with 29217: the receive lock given
// back, no data point asked for, nothing written into it. The sound row goes on.
struct ClaimRow {
  const char* name;
  int32_t whole;
  float rest;
  uint16_t error;
};
class McCycMoveClaim : public CycRig, public ::testing::WithParamInterface<ClaimRow> {};

TEST_P(McCycMoveClaim, AWaitingClaimRefusesASetPositionThatIsNoDriveValueNonFinite) {
  const ClaimRow& r = GetParam();
  o()->setupSema.lock = 1;  // the NC manager's set-up runs: the list is not free
  std::memset(o()->cycDataPoint, 0xA5, 8);
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_FALSE(b.Error) << b.ErrorID;
  ASSERT_EQ(rig.mcmod(0)->posRecvLock.lock, 1u) << "state 1 waits holding the receive lock";
  ASSERT_EQ(count(568, 354), 0u);
  b.CyclicPositionInt = r.whole;
  b.CyclicPosition = r.rest;
  o()->setupSema.lock = 0;
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_EQ(b.ErrorID, r.error) << r.name;
  EXPECT_EQ(bool(b.Error), r.error != 0) << r.name;
  EXPECT_EQ(count(568, 354), r.error ? 0u : 1u) << r.name;
  uint8_t point[8];
  std::memset(point, 0xA5, 8);
  EXPECT_EQ(std::memcmp(o()->cycDataPoint, point, 8), 0) << r.name << ": nothing written";
  if (r.error) {
    EXPECT_EQ(rig.mcmod(0)->posRecvLock.lock, 0u) << r.name << ": the receive lock given back";
    b.Enable = 0;
    MC_KV_MoveCyclicPosition(&b);
    EXPECT_FALSE(b.Error) << r.name;
  } else {
    EXPECT_EQ(rig.mcmod(0)->posRecvLock.lock, 1u) << "the data point's set-up holds it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, McCycMoveClaim,
    ::testing::Values(ClaimRow{"NaN", 2, std::numeric_limits<float>::quiet_NaN(), 29217},
                      ClaimRow{"inf", 2, std::numeric_limits<float>::infinity(), 29217},
                      ClaimRow{"-inf", 2, -std::numeric_limits<float>::infinity(), 29217},
                      ClaimRow{"rest beyond 32 bits", 0, 3e7f, 29217},
                      ClaimRow{"whole beyond 32 bits", 30000000, 0.0f, 29217},
                      ClaimRow{"sound", 3, 0.5f, 0}),
    mctest::CaseName());

// The locks of a cyclic move that leaves a lock-holding state on an error or a lost
// network: the receive lock while state 1 waits for the list with it, the list and the
// receive lock while the data point is set up (13), the list while the set-up list (3),
// the receive status read (5) or the start list (7) travels. Each is given back by the
// call that leaves the state, once: a holder that has since taken the lock under the
// block's old ticket keeps it over the block's further calls in its error state (Enable
// TRUE).
struct CycHeldRow {
  const char* name;
  uint8_t at;  // 1, 13, 3, 5 or 7
  int how;     // 0 the network lost, 1 Axis changed, 2 the list rejected, 3 the axis in ErrorStop
};
class McCycMoveHeld : public CycRig, public ::testing::WithParamInterface<CycHeldRow> {};

TEST_P(McCycMoveHeld, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  const CycHeldRow& r = GetParam();
  if (r.at == 1) o()->setupSema.lock = 1;  // the NC manager's set-up runs: the list is not free
  MC_KV_MoveCyclicPosition(&b);
  if (r.at == 1) {
    MC_KV_MoveCyclicPosition(&b);  // the claim retries, the receive lock kept
  } else if (r.at != 13) {
    dataPointDone();
    MC_KV_MoveCyclicPosition(&b);
    if (r.at != 3) {
      rig.accept();
      MC_KV_MoveCyclicPosition(&b);
    }
    if (r.at == 7) {
      statusAnswer(714, 0);
      MC_KV_MoveCyclicPosition(&b);
    }
  }
  ASSERT_EQ(b.state, r.at) << b.ErrorID;
  const bool list = r.at != 1, recv = r.at == 1 || r.at == 13;
  ASSERT_EQ(o()->parListLock.lock, list ? 1u : 0u);
  ASSERT_EQ(rig.mcmod(0)->posRecvLock.lock, recv ? 1u : 0u);
  switch (r.how) {
    case 0: rig.axes[0].put8(NC_AX_NET_UP, 0); break;
    case 1: b.Axis = rig.ax(1); break;
    case 2: rig.reject(); break;
    default: o()->plcState = mcAXIS_ERRORSTOP; break;
  }
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_TRUE(b.Error) << r.name;
  EXPECT_EQ(o()->parListLock.lock, 0u) << r.name << ": the list given back with the state";
  EXPECT_EQ(rig.mcmod(0)->posRecvLock.lock, 0u) << r.name << ": the receive lock given back";
  uint8_t held_list = 0, held_recv = 0;
  holdAtTicket([&](uint8_t* t) { return lockMcObjParArray(ax(), t); },
               [&](uint8_t t) { return unlockMcObjParArray(ax(), t); }, b.listTicket, &held_list);
  if (HasFatalFailure()) return;
  holdAtTicket([&](uint8_t* t) { return lockPositionReceive(ax(), t); },
               [&](uint8_t t) { return unlockPositionReceive(ax(), t); }, b.recvLockTicket, &held_recv);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 5; ++i) MC_KV_MoveCyclicPosition(&b);
  EXPECT_TRUE(b.Error) << r.name;
  EXPECT_EQ(o()->parListLock.lock, 1u) << r.name << ": the holder keeps its list lock";
  EXPECT_EQ(rig.mcmod(0)->posRecvLock.lock, 1u) << r.name << ": the holder keeps its receive lock";
  EXPECT_EQ(unlockMcObjParArray(ax(), held_list), 1);
  EXPECT_EQ(unlockPositionReceive(ax(), held_recv), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, McCycMoveHeld,
                         ::testing::Values(CycHeldRow{"claim_network_lost", 1, 0},
                                           CycHeldRow{"claim_error_stop", 1, 3},
                                           CycHeldRow{"data_point_network_lost", 13, 0},
                                           CycHeldRow{"setup_list_network_lost", 3, 0},
                                           CycHeldRow{"setup_list_axis_changed", 3, 1},
                                           CycHeldRow{"setup_list_rejected", 3, 2},
                                           CycHeldRow{"status_read_network_lost", 5, 0},
                                           CycHeldRow{"start_list_axis_changed", 7, 1},
                                           CycHeldRow{"start_list_rejected", 7, 2}),
                         mctest::CaseName());

TEST_F(McCycMove, SecondEnableReusesTheReceiveChannel) {
  start();
  ASSERT_TRUE(b.Active);
  b.Enable = 0;
  for (int i = 0; i < 5; ++i) {
    MC_KV_MoveCyclicPosition(&b);
    if (count(567, 512)) rig.accept();
  }
  MC_KV_MoveCyclicPosition_typ second{};
  second.Axis = ax();
  second.Enable = 1;
  second.Velocity = 10;
  MC_KV_MoveCyclicPosition(&second);
  EXPECT_EQ(count(568, 354), 1u) << "no new data point";
  EXPECT_EQ(count(567, 2560), 3u) << "straight to the set-up list";
  EXPECT_EQ(second.recvChannel, 0u);
}

TEST_F(McCycMove, SetValueParIdUsesNoDataPoint) {
  b.SetValueParID = 1234;
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_EQ(count(568, 354), 0u);
  ASSERT_EQ(count(567, 2560), 1u);
  for (uint16_t p : parIds()) EXPECT_TRUE(p != 922 && p != 923 && p != 593) << p;
  rig.accept();
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_EQ(count(567, 2560), 2u) << "no status read";
  EXPECT_EQ(value(780) & 0xFFFF, 1234u);
  rig.accept();
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.UsedParID, 1234u);
  EXPECT_EQ(rig.mcmod(0)->recvChannels[0].active, 0u);
}

TEST_F(McCycMove, PositionOutsideThePeriodSwitchesTrackingOff) {
  start();
  b.CyclicPositionInt = 361;  // 36100 drive units, beyond period + 1
  b.CyclicPosition = 0;
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_EQ(pointInt(), 36100);
  EXPECT_EQ(o()->cyclicPeriodOff, 1u);
  b.CyclicPositionInt = 2;
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_EQ(pointInt(), 200) << "no base any more";
}

TEST_F(McCycMove, EnableFalseHaltsAndStopModeStops) {
  start();
  b.Enable = 0;
  MC_KV_MoveCyclicPosition(&b);
  ASSERT_EQ(count(567, 512), 1u);
  EXPECT_EQ(parIds(), (std::vector<uint16_t>{o()->pParIdTab[25]})) << "halt";
  EXPECT_FLOAT_EQ(rig.valuef(0), 10000.0f) << "the deceleration in drive units";
  rig.accept();
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 25);  // the drive halts
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_TRUE(b.Busy) << "until the drive's command ends";
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 0);
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_FALSE(b.Busy);
  EXPECT_EQ(o()->plcState, mcAXIS_STANDSTILL);

  MC_KV_MoveCyclicPositionExt_typ x{};
  x.Axis = ax();
  x.Enable = 1;
  x.StopMode = 1;
  x.Deceleration = 0;  // the axis's limit
  MC_KV_MoveCyclicPositionExt(&x);  // the channel is re-used
  rig.accept();
  MC_KV_MoveCyclicPositionExt(&x);
  statusAnswer(714, 0);
  MC_KV_MoveCyclicPositionExt(&x);
  rig.accept();
  MC_KV_MoveCyclicPositionExt(&x);
  ASSERT_TRUE(x.Active) << x.ErrorID;
  x.Enable = 0;
  MC_KV_MoveCyclicPositionExt(&x);
  EXPECT_EQ(parIds(), (std::vector<uint16_t>{o()->pParIdTab[26]})) << "stop";
  EXPECT_FLOAT_EQ(rig.valuef(0), 2.0e5f);
}

struct StatusCase {
  const char* name;
  std::vector<std::pair<uint16_t, uint16_t>> answers;  // per call: answer word, status
  uint16_t error;
  uint8_t state;
};

const StatusCase status_cases[] = {
    {"pending answer waits", {{0, 0}, {0, 0}, {714, 0}}, 0, 7},
    {"failed read", {{0xFFFF, 0}}, mcERR_DRIVE_ERROR, 255},
    {"bad status ten times",
     {{714, 3}, {714, 3}, {714, 3}, {714, 3}, {714, 3}, {714, 3}, {714, 3}, {714, 3}, {714, 3}, {714, 3}},
     mcERR_CYC_CONFIG, 255},
    {"bad status then good", {{714, 3}, {714, 0}}, 0, 7},
};

class McCycMoveStatus : public CycRig, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(McCycMoveStatus, ReceiveStatusEndsAsTheTableSays) {
  const StatusCase& c = GetParam();
  MC_KV_MoveCyclicPosition(&b);
  dataPointDone();
  MC_KV_MoveCyclicPosition(&b);
  rig.accept();
  for (const auto& a : c.answers) {
    MC_KV_MoveCyclicPosition(&b);  // the read (again) or the wait
    ASSERT_EQ(b.state, 5u) << b.ErrorID;
    statusAnswer(a.first, a.second);
  }
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_EQ(b.ErrorID, c.error);
  EXPECT_EQ(b.state, c.state);
  EXPECT_EQ(o()->parListLock.lock, c.state == 7 ? 1u : 0u) << "the list lock released unless the start list runs";
}

INSTANTIATE_TEST_SUITE_P(Table, McCycMoveStatus, ::testing::ValuesIn(status_cases), mctest::CaseName{});

TEST_F(McCycMove, FiveUsedReceiveChannelsGive29228) {
  for (auto& ch : rig.mcmod(0)->recvChannels) ch.active = 1, ch.master = rig.ax(1);
  MC_KV_MoveCyclicPosition(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, mcERR_NO_RECV_CHANNEL);
  EXPECT_EQ(rig.mcmod(0)->posRecvLock.lock, 0u);
}

TEST_F(McCycMove, VelocityBlockPutsTheArithmeticBlockBetween) {
  MC_KV_MoveCyclicVelocity_typ v{};
  v.Axis = ax();
  v.Velocity = 5;
  v.Direction = 1;
  v.Enable = 1;
  MC_KV_MoveCyclicVelocity(&v);
  dataPointDone();
  MC_KV_MoveCyclicVelocity(&v);
  ASSERT_EQ(count(567, 2560), 1u);
  const uint16_t p = static_cast<uint16_t>(0x8600 + v.fbSlot);
  EXPECT_EQ(v.fbSlot, 7u) << "the first resource slot handed out";
  const std::vector<uint16_t> ids = parIds();
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids[0], 777u);
  EXPECT_EQ(rig.value(0) & 0xFFFF, p);
  EXPECT_EQ(ids[1], p);
  EXPECT_EQ(ids[2], p + 16);
  EXPECT_EQ(rig.value(2) & 0xFFFF, 292u) << "constant zero without a second ParID";
  int32_t i;
  float f;
  std::memcpy(&i, o()->cycDataPoint, 4);
  std::memcpy(&f, o()->cycDataPoint + 4, 4);
  EXPECT_EQ(i, 0);
  EXPECT_FLOAT_EQ(f, -500.0f) << "negative direction";
  rig.accept();
  MC_KV_MoveCyclicVelocity(&v);
  statusAnswer(714, 0);
  MC_KV_MoveCyclicVelocity(&v);
  EXPECT_EQ(parIds(), (std::vector<uint16_t>{static_cast<uint16_t>(p + 8), 643, 641}));
  EXPECT_EQ(value(static_cast<uint16_t>(p + 8)) & 0xFFFF, 542u);
  EXPECT_EQ(value(643) & 0xFFFF, p + 40u);
}

// The cyclic move's ticket after 256 commands: a following block that was not called
// meanwhile, whose old ticket the 256th command (another cyclic move's) holds again, is
// not the owner: it ends with CommandAborted and writes no set value, and the later
// block keeps the axis.
TEST_F(McCycMove, An8BitTicketThatWentRoundIsNotTheOwnersAgain) {
  start();
  ASSERT_TRUE(b.Active);
  MC_KV_MoveCyclicPosition_typ a = b;
  velocityMovesRound(rig);
  if (HasFatalFailure()) return;
  MC_KV_MoveCyclicPosition_typ later{};
  later.Axis = ax();
  later.CyclicPositionInt = 3;
  later.Velocity = 10;
  later.Acceleration = later.Deceleration = 100;
  later.Enable = 1;
  for (int i = 0; i < 12 && !later.Active && !later.Error; ++i) {
    MC_KV_MoveCyclicPosition(&later);
    if (o()->brcCmd.done == 0) dataPointDone();
    if (rig.entries() && !o()->parList.hdr.accepted) rig.accept();
    statusAnswer(714, 0);
  }
  ASSERT_TRUE(later.Active) << later.ErrorID;
  ASSERT_EQ(o()->activeTicket, a.ticket) << "the 8-bit ticket has gone round";
  const int32_t point = pointInt();
  a.CyclicPositionInt = 9;
  MC_KV_MoveCyclicPosition(&a);
  EXPECT_TRUE(a.CommandAborted);
  EXPECT_FALSE(a.Active);
  EXPECT_EQ(pointInt(), point) << "no set value from the block that lost the axis";
  MC_KV_MoveCyclicPosition(&later);
  EXPECT_TRUE(later.Active) << "the later block keeps the axis";
  EXPECT_FALSE(later.CommandAborted);
}

}  // namespace
