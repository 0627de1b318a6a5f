// The cycle hook's per-axis and per-channel states and the set-up engines of cyclic data,
// on a channel wired by hand (mc_channel_rig.hpp), one hook call (or engine call) at a
// time.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "../core/mc_channel_rig.hpp"
#include "mc_command.h"
#include "mc_crc.h"
#include "mc_cycinit.h"
#include "mc_cycle.h"
#include "mc_globals.h"
#include "mc_list_shadows.h"
#include "mc_locks.h"
#include "mc_tables.h"
#include "orv10/mc/mc_errors.h"
#include "zr/sim/syslog.h"

namespace {

using mctest::ChannelRig;

std::vector<uint32_t>& traced() {
  static std::vector<uint32_t> v;
  return v;
}
void trace(MC_NC_LIST*, void*, unsigned short, unsigned short event, unsigned short fb, unsigned short number,
           unsigned short) {
  traced().push_back((uint32_t)event << 16 | number);
  (void)fb;
}

class McCycleAxis : public ::testing::Test {
 protected:
  void SetUp() override {
    traced().clear();
    saved = p_NetTraceInfo_MC_FB;
    p_NetTraceInfo_MC_FB = &trace;
  }
  void TearDown() override { p_NetTraceInfo_MC_FB = saved; }
  ChannelRig rig;
  NC_NET_TRACE_INFO_MC_FB_FN saved = nullptr;
};

TEST_F(McCycleAxis, ElementNotActiveIsAnInitialisationErrorAtOnce) {
  rig.axes[0].ele.active = 0;
  rig.obj(0)->initState = 0;
  mc_cycle_axis(rig.obj(0));
  EXPECT_EQ(rig.obj(0)->initState, mcERR_NOT_INITIALISED);
  EXPECT_EQ(rig.obj(0)->initDoneFlag, 1u) << "so that blocks report it";
}

TEST_F(McCycleAxis, VirtualAxisWithoutPeriodStillIgnoresTheSoftwareEnds) {
  MC_OBJ* v = rig.obj(1);
  v->initState = 15;
  mc_cycle_axis(v);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].subject, 165u);
  EXPECT_EQ(rig.calls[0].action, 264u);
  EXPECT_EQ(rig.ax(1)->par_id, mc_parid_virtual[1]);
  EXPECT_EQ(v->initParData[0], 1u);
  EXPECT_EQ(v->initState, 16u);
  std::memcpy(reinterpret_cast<uint8_t*>(rig.ax(1)) + NC_AX_SVC_ANSWER, &rig.ax(1)->par_id, 2);
  mc_cycle_axis(v);
  EXPECT_EQ(v->initState, 18u);
  EXPECT_EQ(v->swLimitIgnore, 1u);
}

TEST_F(McCycleAxis, RealAxisWithoutPeriodSkipsThePeriodWrites) {
  MC_OBJ* o = rig.obj(0);
  o->initState = 8;
  mc_cycle_axis(o);
  EXPECT_EQ(o->initState, 15u);
  mc_cycle_axis(o);
  EXPECT_EQ(o->initState, 18u);
  EXPECT_TRUE(rig.calls.empty());
}

TEST_F(McCycleAxis, NetworkLostInState19IsErrorStopAndStartsAgain) {
  MC_OBJ* o = rig.obj(0);
  o->initState = 19;
  o->plcState = mcAXIS_STANDSTILL;
  o->axisReady = 1;
  rig.axes[0].put8(NC_AX_NET_INIT, 0);
  mc_cycle_axis(o);
  EXPECT_EQ(o->plcState, mcAXIS_ERRORSTOP);
  EXPECT_EQ(o->initState, 1u);
  EXPECT_EQ(o->axisReady, 0u);
  rig.mcmod(0)->cycCfgState = 4;  // the channel is configured anew
  rig.axes[0].put8(NC_AX_NET_INIT, 1);
  mc_cycle_axis(o);
  EXPECT_EQ(o->initState, 1u) << "waits for the channel's configuration";
  rig.mcmod(0)->cycCfgState = 9;
  mc_cycle_axis(o);
  EXPECT_EQ(o->initState, 2u);
}

// After a drive restart the axis's automat data start again from the template, with the
// axis's speed and acceleration limits in the thirteenth to fifteenth words of each state
// record; the template's own words (1, 1, 1 in the second to fourth) stay.
TEST_F(McCycleAxis, RestartResetsTheAutomatDataWithTheLimitsInTheirWords) {
  MC_OBJ* o = rig.obj(0);
  MC_AUT_DATA templ;
  mc_aut_default_fill(&templ);
  o->pAutDefault = &templ;
  std::memset(&o->automat, 0xA5, sizeof o->automat);
  rig.axes[0].putf(NC_AX_LIMITS, 2500.0f);
  rig.axes[0].putf(NC_AX_LIMITS + 8u, 40000.0f);
  rig.axes[0].put8(NC_AX_RESTART, 1);
  o->initState = 1;
  mc_cycle_axis(o);
  ASSERT_EQ(o->initState, 2u);
  for (unsigned i = 0; i < MC_AUT_STATES; ++i) {
    const MC_AUT_STATE& st = o->automat.state[i];
    const MC_AUT_STATE& def = o->pAutDefault->state[i];
    float speed = 0, acc1 = 0, acc2 = 0;
    std::memcpy(&speed, &st.w[12], 4);
    std::memcpy(&acc1, &st.w[13], 4);
    std::memcpy(&acc2, &st.w[14], 4);
    EXPECT_EQ(speed, 2500.0f) << "state " << i;
    EXPECT_EQ(acc1, 40000.0f) << "state " << i;
    EXPECT_EQ(acc2, 40000.0f) << "state " << i;
    for (unsigned w = 0; w < 12; ++w) EXPECT_EQ(st.w[w], def.w[w]) << "state " << i << " word " << w;
  }
  EXPECT_EQ(o->automat.state[0].w[1], 1u) << "the template's second word";
  o->pAutDefault = nullptr;
}

// Once the NC manager's global initialisation has run (byte set in state 5, or already in
// state 4), the drive holds the axis structure's six basis-movement values, and after a
// drive restart none of the values sent before: the basis shadows take the structure's
// values, and with a restart every other list shadow its start value 0, while without
// one they keep what the last lists sent. The lists before are shadowed lists the NC
// manager accepted (copying their values into the shadows they name).
TEST_F(McCycleAxis, GlobalInitialisationSetsTheShadowsToWhatTheDriveHolds) {
  const struct { uint8_t restart, doneAtState4; } rows[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const float basis[6] = {1000.0f, 1100.0f, 20000.0f, 21000.0f, 22000.0f, 23000.0f};
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "restart " << int(r.restart) << ", done at state 4 " << int(r.doneAtState4));
    ChannelRig fresh;
    MC_OBJ* o = fresh.obj(0);
    ORV10AXIS_typ* ax = fresh.ax(0);
    uint16_t n = 0;
    const float sent = 5000.0f;
    const uint8_t dir = 3;
    for (unsigned k = 0; k < MC_SH_BASIS_COUNT; ++k)
      enterNewParamValueToParList(ax, &n, &sent, McBasisShadow(o, k), 4, 161);
    enterNewParamValueToParList(ax, &n, &sent, o->listShadows + MC_SH_TORQUE_DEC_POS, 4, 1180);
    enterNewParamValueToParList(ax, &n, &dir, o->listShadows + MC_SH_PERIOD_DIR, 1, 930);
    enterNewParamValueToParList(ax, &n, &sent, o->listShadows + 96u, 4, 1181);
    ASSERT_EQ(McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 1), 0u);
    fresh.accept();
    ASSERT_FLOAT_EQ(*McBasisShadow(o, 0), sent);
    ASSERT_EQ(o->listShadows[MC_SH_PERIOD_DIR], dir);

    for (unsigned k = 0; k < 6; ++k) fresh.axes[0].putf(NC_AX_BASIS_MOVES + 4u * k, basis[k]);
    fresh.axes[0].put8(NC_AX_GLOBAL_INIT, r.doneAtState4);
    o->restartSeen = r.restart;
    o->initState = 4;
    mc_cycle_axis(o);
    if (!r.doneAtState4) {
      ASSERT_EQ(o->initState, 5u);
      fresh.axes[0].put8(NC_AX_GLOBAL_INIT, 1);
      mc_cycle_axis(o);
    }
    ASSERT_EQ(o->initState, 6u);
    for (unsigned k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(*McBasisShadow(o, k), basis[k]) << "basis " << k;
    float dec = 0, gear = 0;
    std::memcpy(&dec, o->listShadows + MC_SH_TORQUE_DEC_POS, 4);
    std::memcpy(&gear, o->listShadows + 96u, 4);
    EXPECT_FLOAT_EQ(dec, r.restart ? 0.0f : sent);
    EXPECT_FLOAT_EQ(gear, r.restart ? 0.0f : sent);
    EXPECT_EQ(o->listShadows[MC_SH_PERIOD_DIR], r.restart ? 0u : dir);
    if (r.restart) {
      for (size_t k = MC_SH_BASIS_COUNT * 4u; k < sizeof o->listShadows; ++k)
        EXPECT_EQ(o->listShadows[k], 0u) << "byte " << k;
    }
  }
}

// In exclusive test mode (the command link's status word 1) the state of an initialised
// axis follows the drive, as the test tool commands it: controller on and no drive command
// StandStill, a homing command Homing (then StandStill again), the controller off Disabled;
// out of test mode the
// state stays what the blocks made it.
TEST_F(McCycleAxis, InExclusiveTestModeTheStateFollowsTheDrive) {
  MC_OBJ* o = rig.obj(0);
  o->initState = 19;
  o->moduloPending = 1;
  rig.axes[0].put16(NC_AX_TEST_MODE, 1);
  rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
  mc_cycle_axis(o);
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 106);
  mc_cycle_axis(o);
  EXPECT_EQ(o->plcState, mcAXIS_HOMING);
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 0);
  mc_cycle_axis(o);
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL) << "the homing ended";
  rig.axes[0].put8(NC_AX_CONTROLLER_ON, 0);
  mc_cycle_axis(o);
  EXPECT_EQ(o->plcState, mcAXIS_DISABLED);
  rig.axes[0].put16(NC_AX_TEST_MODE, 2);  // off
  rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
  mc_cycle_axis(o);
  EXPECT_EQ(o->plcState, mcAXIS_DISABLED) << "the blocks' state again";
}

// The override words are factors with their fractions: 5000 is 50 %, 15000 150 %.
TEST_F(McCycleAxis, OverridesAreTakenAsFactors) {
  struct { uint16_t word; float factor; } rows[] = {{5000, 0.5f}, {15000, 1.5f}, {10000, 1.0f}, {0, 0.0f}};
  for (const auto& r : rows) {
    MC_OBJ* o = rig.obj(0);
    o->initState = 4;
    rig.axes[0].put16(NC_AX_OVERRIDE_V, r.word);
    rig.axes[0].put16(NC_AX_OVERRIDE_A, r.word);
    rig.axes[0].put8(NC_AX_GLOBAL_INIT, 1);
    mc_cycle_axis(o);
    EXPECT_FLOAT_EQ(o->overrideVelWhole, r.factor) << r.word;
    EXPECT_FLOAT_EQ(o->overrideAccWhole, r.factor) << r.word;
    EXPECT_EQ(o->initState, 6u);
  }
}

TEST_F(McCycleAxis, OverwrittenEndlessRecordIsReportedOncePerCycleAndRewritten) {
  MC_OBJ* o = rig.obj(1);  // virtual: word 0 is the period position
  MC_ENDLESS_COPY rec[2] = {};
  o->pEndlessPos = rec;
  o->endlessPosValid = 1;
  o->initState = 19;
  o->plcState = mcAXIS_STANDSTILL;
  rig.axes[1].put8(NC_AX_HOMING_OK, 1);
  CalculateChecksumEndlessPos(rec);
  mc_cycle_axis(o);
  EXPECT_TRUE(traced().empty());
  for (int round = 0; round < 2; ++round) {
    rec[0].stepBase ^= 0x5A5A;  // the application writes over it
    mc_cycle_axis(o);
    mc_cycle_axis(o);
  }
  ASSERT_EQ(traced().size(), 2u) << "once for each overwrite";
  EXPECT_EQ(traced()[0], (uint32_t)MC_EVENT_ERROR << 16 | mcERR_ENDLESS_POS_OVERWRITTEN);
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 16)) << "sealed again";
  EXPECT_EQ(std::memcmp(&rec[0], &rec[1], sizeof rec[0]), 0) << "copy B follows";
}

// The encoder-source bytes (the axis's position comes from another encoder; the second:
// one of the controller's). State 4: the second byte makes the node's limits the HXR row.
// Leaving state 18 after a homing with an endless record (period 1000, raw position
// 5500): only with either byte is the modulo record initialised again from the raw
// position (period position 500); else Modulo moves it a period per call. State 19, a
// homed real axis without period, raw position 5000 and record word 3 = 1000: word 0 is
// the raw position minus word 3 (4000), with either byte the period position (5000).
TEST_F(McCycleAxis, TheEncoderSourceBytesSelectTheLimitsAndTheRecordsPosition) {
  struct Row {
    const char* name;
    uint8_t first, second;
    bool hxr_row;
    bool reinit;
    int32_t word0;
  } rows[] = {
      {"neither byte", 0, 0, false, false, 4000},
      {"first byte", 1, 0, false, true, 5000},
      {"second byte", 0, 1, true, true, 5000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MC_ENDLESS_COPY rec[2] = {};
    {
      ChannelRig a;
      MC_OBJ* o = a.obj(0);
      o->period = 1000;
      a.axes[0].put8(NC_AX_ENC_SOURCE, r.first);
      a.axes[0].put8(NC_AX_ENC_SOURCE + 1u, r.second);
      a.axes[0].put8(NC_AX_GLOBAL_INIT, 1);
      a.axes[0].put8(NC_AX_HOMING_OK, 1);
      a.axes[0].put32(1104u, 5500);  // the raw position
      CalculateChecksumEndlessPos(rec);
      o->pEndlessPos = rec;
      o->endlessPosValid = 1;
      o->initState = 4;
      mc_cycle_axis(o);
      ASSERT_EQ(o->initState, 6u);
      if (r.hxr_row) EXPECT_EQ(a.node.pCycLimits, &p_mc_list->cycLimits[MC_CYC_ROW_HXR]);
      else EXPECT_EQ(a.node.pCycLimits, &mc_cyc_limits[MC_CYC_ROW_PLK]) << "the rig's own row";
      ASSERT_EQ(o->homedOnce, 1u) << "homed when the initialisation ran";
      o->initState = 18;  // the ParID writes of states 6 to 16 done
      mc_cycle_axis(o);
      ASSERT_EQ(o->initState, 19u);
      EXPECT_EQ(o->periodPos == 500, r.reinit) << o->periodPos;
    }
    ChannelRig b;
    MC_OBJ* o = b.obj(0);
    ASSERT_EQ(o->period, 0) << "an axis without period";
    b.axes[0].put8(NC_AX_ENC_SOURCE, r.first);
    b.axes[0].put8(NC_AX_ENC_SOURCE + 1u, r.second);
    b.axes[0].put32(1104u, 5000);
    b.axes[0].put8(NC_AX_HOMING_OK, 1);
    std::memset(rec, 0, sizeof rec);
    rec[0].stepBase = 1000;
    CalculateChecksumEndlessPos(rec);
    o->stepInt = 1 << 24;  // the bookkeeping a homing leaves: a range of 2^24 steps
    o->stepDen = 1;
    o->pEndlessPos = rec;
    o->endlessPosValid = 1;
    o->initState = 19;
    mc_cycle_axis(o);
    EXPECT_EQ(rec[0].posInStep, r.word0);
    EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 16)) << "sealed";
  }
}

// ---- pass 2 ----
class McCycleChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    NC_CYC_DATA_REC& cd = rig.mod.cyc_data[0];
    cd.to_present = cd.from_present = cd.monitor_present = 1;
    cd.to_frame = to;
    cd.to_length = sizeof to;
    cd.from_frame = from;
    cd.from_length = sizeof from;
    cd.monitor_frame = monitor;
    cd.monitor_length = 16;
    mm = rig.mcmod(0);
    mm->cycCfgState = 6;
    mm->cyc.cycConfigured = 0;
  }
  ChannelRig rig;
  MC_MOD* mm = nullptr;
  uint8_t to[12]{}, from[20]{}, monitor[16]{};
};

TEST_F(McCycleChannel, SelectorSlotIsConfiguredWithTheDrive) {
  EXPECT_EQ(mc_cycle_channel(&rig.node, 0), 0);
  EXPECT_EQ(mm->cycCfgState, 7u);
  EXPECT_EQ(mm->cyc.readCap, 18u);
  EXPECT_EQ(mm->cyc.writeCap, 10u);
  mc_cycle_channel(&rig.node, 0);
  ASSERT_EQ(mm->cycCfgState, 8u);
  ASSERT_EQ(rig.entries(), 2u);
  EXPECT_EQ(rig.list().entry[0].ParID, 232u);
  EXPECT_EQ(rig.value(0) & 0xFF, mm->cyc.write[mm->cyc.selSlot].frameOfs);
  EXPECT_EQ(rig.list().entry[1].ParID, 207u);
  EXPECT_EQ(rig.value(1) & 0xFFFF, 234u);
  rig.accept();
  mc_cycle_channel(&rig.node, 0);
  EXPECT_EQ(mm->cycCfgState, 9u);
  EXPECT_EQ(mm->cycRunning, 1u);
  EXPECT_EQ(mm->cyc.cycConfigured, 1u);
}

TEST_F(McCycleChannel, TwoByteFromDriveFrameLogsThreeMessagesAndGoesOn) {
  rig.mod.cyc_data[0].from_length = 2;
  mm->cyc.cycConfigured = 1;  // configured before
  mc_cycle_channel(&rig.node, 0);
  EXPECT_EQ(mm->cycCfgState, 9u);
  EXPECT_EQ(mm->cyc.readCap, 0u);
  ASSERT_EQ(zr_syslog_count(), 3u);
  zr_syslog_entry e;
  zr_syslog_get(1, &e);
  EXPECT_STREQ(e.text, "POWERLINK configuration");
  zr_syslog_get(2, &e);
  EXPECT_STREQ(e.text, "Cyc. data from drive off");
}

TEST_F(McCycleChannel, MonitorDataShorterThanSixteenFails) {
  rig.mod.cyc_data[0].monitor_length = 8;
  EXPECT_EQ(mc_cycle_channel(&rig.node, 0), 1) << "the hook ends its call";
  EXPECT_EQ(mm->cycCfgState, 255u);
  mc_cycle_channel(&rig.node, 0);
  EXPECT_EQ(rig.obj(0)->initState, mcERR_NOT_INITIALISED);
  EXPECT_EQ(rig.obj(1)->initState, mcERR_NOT_INITIALISED);
}

TEST(McCycleDivider, ModuleCycleAgainstTheServingClass) {
  EXPECT_EQ(mc_frame_divider(1000, 1000), 1u);
  EXPECT_EQ(mc_frame_divider(400, 1000), 1u);
  EXPECT_EQ(mc_frame_divider(2500, 1000), 3u);
  EXPECT_EQ(mc_frame_divider(1000, 0), 1u);
}

// ---- the set-up engines ----
class McCycDataInit : public ::testing::Test {
 protected:
  MC_CYC_READ_REQ request(uint16_t par_id, uint16_t mode = 0) {
    MC_CYC_READ_REQ r{};
    r.axis = r.axisInput = rig.ax(0);
    r.state = MC_CYC_READ_START;
    r.expectedType = MC_CYC_ANY_TYPE;
    r.entry[0].ParID = par_id;
    r.entry[0].size = 4;
    r.entry[0].pImgPos = &img;
    r.mode = mode;
    r.Enable = 1;
    return r;
  }
  ChannelRig rig;
  int16_t img = -1;
};

TEST_F(McCycDataInit, ReadIsValidAfterOneRotationOfTheAreas) {
  MC_CYC_READ_REQ r = request(277);
  EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_PENDING);
  ASSERT_EQ(r.state, 7u);
  ASSERT_EQ(rig.entries(), 3u);
  EXPECT_EQ(rig.list().entry[0].ParID, 234u);
  EXPECT_EQ(rig.list().entry[2].ParID, 236u);
  EXPECT_EQ(rig.value(2) & 0xFFFF, 277u);
  rig.accept();
  MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
  c.counterSent = 250;
  EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_PENDING);
  EXPECT_EQ(r.state, 8u);
  EXPECT_EQ(c.rotationTarget, 251u);
  c.counterReceived = 250;
  EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_PENDING) << "the echo has not passed the target";
  c.counterReceived = 251;
  EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_DONE);
  EXPECT_EQ(c.read[0].valid, 1u);
  EXPECT_EQ(c.lock.lock, 0u) << "the locks are free again";
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
  EXPECT_EQ(img, 0);
  MC_CYC_READ_REQ again = request(277);
  const size_t calls = rig.calls.size();
  EXPECT_EQ(CyclicReadInit(&again, 38), MC_CYC_DONE) << "all valid: no list";
  EXPECT_EQ(rig.calls.size(), calls);
}

// A drive that answers nothing leaves the from-drive counter where it stood: the read
// stays pending however far the to-drive counter runs on, and is done once the echo comes.
TEST_F(McCycDataInit, ReadStaysPendingWhileTheEchoStandsStill) {
  MC_CYC_READ_REQ r = request(277);
  EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_PENDING);
  rig.accept();
  MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
  c.counterSent = 130;
  c.counterReceived = 0;
  EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_PENDING);
  ASSERT_EQ(r.state, 8u);
  for (unsigned k = 0; k < 600; ++k) {
    c.counterSent = static_cast<uint8_t>(c.counterSent + 1);
    ASSERT_EQ(CyclicReadInit(&r, 38), MC_CYC_PENDING) << "sent " << int(c.counterSent);
  }
  EXPECT_EQ(c.read[0].valid, 0u);
  c.counterReceived = c.rotationTarget;
  EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_DONE);
  EXPECT_EQ(c.read[0].valid, 1u);
}

TEST_F(McCycDataInit, AllAreasSendsOneTriplePerArea) {
  MC_CYC_READ_REQ r = request(113, MC_CYC_ALL_AREAS);
  EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_PENDING);
  ASSERT_EQ(rig.entries(), 24u);
  for (unsigned a = 0; a < 8; ++a) {
    EXPECT_EQ(rig.list().entry[3 * a].ParID, 234u);
    EXPECT_EQ(rig.value(3 * a) & 0xFF, a);
    EXPECT_EQ(rig.value(3 * a + 2) & 0xFFFF, 113u);
  }
}

// All areas, three entries per area and ParID in the eight areas: on POWERLINK six ParIDs
// (four of one byte and two of two: one area's worth) make 144 entries, on the HXR
// interface (its limits row) nine of four bytes make 216, more than the 134 a list holds:
// the read set-up ends with 29230 at once, sends nothing and gives back its slots and
// locks, and a read of one ParID then goes through; the same in every call (a list that
// overflowed never fits on a retry).
TEST_F(McCycDataInit, AllAreasOverflowingTheListIsAnErrorWithNothingSent) {
  struct Row {
    const char* name;
    unsigned row;
    std::vector<uint8_t> sizes;
  };
  const Row rows[] = {{"POWERLINK", MC_CYC_ROW_PLK, {1, 1, 1, 1, 2, 2}},
                      {"HXR", MC_CYC_ROW_HXR, {4, 4, 4, 4, 4, 4, 4, 4, 4}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChannelRig fresh;
    fresh.node.pCycLimits = &mc_cyc_limits[row.row];
    fresh.mcmod(0)->cyc.readCap = mc_cyc_limits[row.row].v[1];
    MC_CYC_READ_REQ r{};
    r.axis = r.axisInput = fresh.ax(0);
    r.state = MC_CYC_READ_START;
    r.expectedType = MC_CYC_ANY_TYPE;
    r.mode = MC_CYC_ALL_AREAS;
    r.Enable = 1;
    int16_t imgs[MC_CYC_ENTRIES];
    for (unsigned i = 0; i < row.sizes.size(); ++i) {
      imgs[i] = -1;
      r.entry[i].ParID = static_cast<uint16_t>(180 + i);
      r.entry[i].size = row.sizes[i];
      r.entry[i].pImgPos = &imgs[i];
    }
    for (int call = 1; call <= 3; ++call) {
      EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_ERROR) << call;
      EXPECT_EQ(r.ErrorID, mcERR_PAR_LIST_OVERFLOW) << call;
      r.state = MC_CYC_READ_START;
    }
    for (const auto& c : fresh.calls) EXPECT_NE(c.subject, 567u) << "no list handed over";
    const MC_OBJ* o = fresh.obj(0);
    EXPECT_EQ(o->parListLock.lock, 0u);
    EXPECT_EQ(o->objLock, 0u);
    EXPECT_EQ(fresh.mcmod(0)->cyc.lock.lock, 0u);
    MC_CYC_READ_REQ one{};
    one.axis = one.axisInput = fresh.ax(0);
    one.state = MC_CYC_READ_START;
    one.expectedType = MC_CYC_ANY_TYPE;
    one.entry[0].ParID = 277;
    one.entry[0].size = 4;
    int16_t img = -1;
    one.entry[0].pImgPos = &img;
    one.Enable = 1;
    EXPECT_EQ(CyclicReadInit(&one, 38), MC_CYC_PENDING);
    EXPECT_EQ(one.state, 7u) << "handed over";
    EXPECT_EQ(fresh.entries(), 3u);
  }
}

TEST_F(McCycDataInit, UnknownTypeGivesTheSizeError) {
  MC_CYC_READ_REQ r = request(9999);
  EXPECT_EQ(CyclicReadInit(&r, 11), MC_CYC_ERROR);
  EXPECT_EQ(r.ErrorID, mcERR_CYC_SIZE) << "length 0xFFFF: size 255";
  EXPECT_EQ(r.Error, 1u);
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 0u);
}

TEST_F(McCycDataInit, RejectedListFreesItsSlots) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    MC_CYC_READ_REQ r = request(277);
    ASSERT_EQ(CyclicReadInit(&r, 38), MC_CYC_PENDING);
    EXPECT_EQ(img, 0) << attempt;
    rig.reject();
    EXPECT_EQ(CyclicReadInit(&r, 38), MC_CYC_ERROR);
    EXPECT_EQ(r.ErrorID, mcERR_PAR_LIST_OVERFLOW);
    EXPECT_EQ(rig.mcmod(0)->cyc.area[0].used, 0u);
    EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 0u);
  }
}

TEST_F(McCycDataInit, WriteIsValidOnceTheDriveAccepted) {
  MC_CYC_WRITE_REQ w{};
  w.axis = rig.ax(0);
  w.state = MC_CYC_WRITE_START;
  uint8_t slot = 0xFF;
  w.entry[0] = {1100, 4, 0, nullptr, &slot};
  EXPECT_EQ(CyclicWriteInit(&w, 3), MC_CYC_PENDING);
  ASSERT_EQ(rig.entries(), 2u);
  EXPECT_EQ(rig.list().entry[0].ParID, 232u);
  EXPECT_EQ(rig.list().entry[1].ParID, 207u);
  rig.accept();
  EXPECT_EQ(CyclicWriteInit(&w, 3), MC_CYC_DONE);
  EXPECT_EQ(rig.mcmod(0)->cyc.write[slot].valid, 1u);
}

}  // namespace
