// The digital cam switch: its record set-up alone (with arbitrary cam data from the
// application), and the block on a drive channel wired by hand, the virtual axis as the
// master and the real axis's drive owning the output; the NC manager's outcome of each
// list and the cam controller's active record in the cyclic image are given by the test.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "mc_camswitch_math.h"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_probe.h"
#include "probe_lock_round.hpp"

namespace {

TEST(McCamSwitchMath, OutputConfigAndAllowedOutputs) {
  const uint32_t cfg[11] = {0, 3, 3, 0x0C, 0x0C, 0x30, 0x30, 0xC0, 0xC0, 0x300, 0x300};
  for (uint8_t n = 0; n <= 10; ++n) EXPECT_EQ(McCamOutputConfig(n), cfg[n]) << int(n);
  struct C {
    uint8_t type, module, number;
    int ok;
  } const cases[] = {{5, 1, 8, 1}, {5, 1, 9, 0}, {6, 2, 1, 0}, {9, 1, 1, 1}, {12, 1, 10, 1},
                     {12, 2, 1, 0}, {0, 2, 10, 1}, {0, 1, 1, 0}, {0, 5, 1, 0}, {0, 4, 0, 0}};
  for (const C& c : cases) EXPECT_EQ(McCamOutputAllowed(c.type, c.module, c.number), c.ok) << int(c.type);
}

TEST(McCamSwitchMath, Track) {
  int32_t start = 0, interval = 0;
  EXPECT_EQ(McCamTrack(0.0f, 0.01f, 0.005f, 100, 0, 0, &start, &interval), 2u);
  EXPECT_EQ(interval, 0x40000000);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(McCamTrack(0.0f, 0.01f, 0.005f, 100, 36000, 72000, &start, &interval), 4u);
  EXPECT_EQ(interval, 36000);
  EXPECT_EQ(start, 108000);
  EXPECT_EQ(McCamTrack(100.0f, 0.01f, 0.005f, 100, 0, 0, &start, &interval), 4u);
  EXPECT_EQ(interval, 10000);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(McCamTrack(0.01f, 0.01f, 0.005f, 100, 0, 0, &start, &interval), 2u) << "not above invFactor: none";
}

// Arbitrary cam data (NaN, infinities, unsorted, 0 to the maximum cams): the entries of a
// record never exceed the record's room and every position written is finite.
TEST(McCamSwitchMath, FuzzRecordEntries) {
  std::mt19937 rng(26);
  std::uniform_real_distribution<float> pos(-1e6f, 1e6f);
  const float specials[] = {NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 1e38f};
  for (int round = 0; round < 5000; ++round) {
    const unsigned max = (round & 1) ? 64u : 16u;
    float first[64], last[64];
    const unsigned cams = rng() % (max + 1);
    for (unsigned k = 0; k < 64; ++k) {
      first[k] = (rng() % 8 == 0) ? specials[rng() % 6] : pos(rng);
      last[k] = (rng() % 8 == 0) ? specials[rng() % 6] : pos(rng);
      if (k >= cams) last[k] = 0.0f;
    }
    McCamEntry e[1 + 3 * 64 + 1];
    const unsigned n = McCamRecordEntries(3, 2, 1, first, last, max, 100.0f, round % 3 == 0, e);
    ASSERT_LE(n, 2u + 3u * max);
    for (unsigned i = 0; i < n; ++i) {
      if (e[i].par == McCamconPar(3, 10) || e[i].par == McCamconPar(3, 11)) {
        float f = 0;
        std::memcpy(&f, &e[i].value, 4);
        ASSERT_TRUE(std::isfinite(f));
      }
    }
  }
}

struct Entry {
  uint16_t par;
  uint32_t value;
};
using List = std::vector<Entry>;

class McCamSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      rig.obj(i)->factor = 100;
      rig.obj(i)->invFactor = 0.01f;
      rig.obj(i)->halfInvFactor = 0.005f;
    }
  }
  MC_DigitalCamSwitch_typ block(unsigned cams) {
    MC_DigitalCamSwitch_typ b{};
    b.Axis = rig.ax(1);
    b.OutputAxis = rig.ax(0);
    b.OutputModule = 2;
    b.OutputNumber = 3;
    b.OnCompensation = 1500;
    b.Hysteresis = 0.5f;
    b.EnableMask = 1;
    for (unsigned k = 0; k < cams; ++k) {
      b.Switches.FirstOnPosition[k] = 10.0f * static_cast<float>(k);
      b.Switches.LastOnPosition[k] = 10.0f * static_cast<float>(k) + 5.0f;
    }
    b.Enable = 1;
    return b;
  }
  void serve() {
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) {
      List v;
      for (unsigned i = 0; i < rig.entries(); ++i) {
        const MC_PAR_ENTRY& e = rig.list().entry[i];
        uint32_t x = 0;
        std::memcpy(&x, e.Value, std::min<unsigned>(e.ValueLength, 4));
        v.push_back({e.ParID, x});
      }
      lists.push_back(v);
      if (!hold) rig.accept();
    }
    served = rig.calls.size();
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  void step(MC_DigitalCamSwitch_typ& b) {
    MC_DigitalCamSwitch(&b);
    serve();
  }
  void running(MC_DigitalCamSwitch_typ& b) {
    for (int i = 0; i < 40 && b.state != 11 && !b.Error; ++i) step(b);
    ASSERT_EQ(b.state, 11u) << b.ErrorID;
  }
  void report(const MC_DigitalCamSwitch_typ& b, uint8_t record) { rig.mcmod(0)->cyc.image[b.readOffset] = record; }
  static const Entry* find(const List& l, uint16_t par, size_t from = 0) {
    for (size_t i = from; i < l.size(); ++i)
      if (l[i].par == par) return &l[i];
    return nullptr;
  }
  static size_t count(const List& l, uint16_t par) {
    return static_cast<size_t>(std::count_if(l.begin(), l.end(), [&](const Entry& e) { return e.par == par; }));
  }
  mctest::ChannelRig rig;
  size_t served = 0;
  bool hold = false;
  std::vector<List> lists;
};

TEST_F(McCamSwitch, ConfigurationListOnTheSameDrive) {
  auto b = block(2);
  running(b);
  EXPECT_TRUE(b.InOperation);
  EXPECT_TRUE(b.Busy);
  const List& l = lists.front();
  const uint16_t s = b.camSlot, g = static_cast<uint16_t>(0x8400u + b.logicSlot), m = static_cast<uint16_t>(0x8800u + b.maskSlot);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0].par, 777u);
  EXPECT_EQ(l[0].value, 0xA200u + s);
  EXPECT_EQ(l[1].value, g);
  EXPECT_EQ(l[2].value, m);
  EXPECT_EQ(find(l, 6010)->value, 0x0Cu) << "output 3 of module 2";
  EXPECT_EQ(find(l, 5776 + 16 + 2)->value, g + 24u) << "the output follows the logic result";
  EXPECT_EQ(find(l, g + 8u)->value, 0xA200u + s + 96u);
  EXPECT_EQ(find(l, g + 16u)->value, m);
  EXPECT_EQ(find(l, m)->value, 1u);
  EXPECT_EQ(find(l, 0xA200u + s + 8u)->value, 412u) << "the virtual master's position on its own drive";
  EXPECT_EQ(find(l, 0xA200u + s + 24u)->value, 0x40000000u) << "no period anywhere";
  float on = 0;
  std::memcpy(&on, &find(l, 0xA200u + s + 32u)->value, 4);
  EXPECT_FLOAT_EQ(on, 1.5f);
  EXPECT_EQ(count(l, 0xA200u + s + 120u), 6u) << "records 0 to 4, then record 0 for the cams";
  const Entry* cnt = find(l, 0xA200u + s + 64u, l.size() - 10);
  ASSERT_NE(cnt, nullptr);
  EXPECT_EQ(cnt->value, 2u) << "two cams";
  EXPECT_EQ(l.back().par, 0xA200u + s);
  EXPECT_EQ(l.back().value, 2u);
  EXPECT_EQ(rig.calls.front().action, 2560u);
  EXPECT_EQ(rig.calls.front().fb, 26u);
}

TEST_F(McCamSwitch, CamCountEntry) {
  struct C {
    unsigned cams;
    size_t counts;  // entries of parameter 8: five record set-ups, plus one unless all 16
    uint32_t last_count;
  } const cases[] = {{0, 6, 0}, {16, 5, 16}, {7, 6, 7}};
  for (const C& c : cases) {
    lists.clear();
    auto b = block(c.cams);
    if (c.cams == 0) b.Switches.FirstOnPosition[0] = 3.0f;
    running(b);
    const List& l = lists.front();
    const uint16_t p8 = static_cast<uint16_t>(0xA200u + b.camSlot + 64u);
    EXPECT_EQ(count(l, p8), c.counts) << c.cams;
    uint32_t last = 0;
    for (const Entry& e : l)
      if (e.par == p8) last = e.value;
    EXPECT_EQ(last, c.last_count) << c.cams;
    EXPECT_EQ(count(l, static_cast<uint16_t>(0xA200u + b.camSlot + 72u)), c.cams);
    b.Enable = 0;
    for (int i = 0; i < 10 && b.state != 0; ++i) step(b);
    ASSERT_EQ(b.state, 0u);
  }
}

TEST_F(McCamSwitch, MaskChangeSendsOneEntryAndStaysInOperation) {
  auto b = block(2);
  running(b);
  const size_t n = lists.size();
  b.EnableMask = 0;
  step(b);
  step(b);
  ASSERT_EQ(lists.size(), n + 1);
  ASSERT_EQ(lists.back().size(), 1u);
  EXPECT_EQ(lists.back()[0].par, 0x8800u + b.maskSlot);
  EXPECT_EQ(lists.back()[0].value, 0u);
  EXPECT_TRUE(b.InOperation);
  step(b);
  EXPECT_EQ(b.state, 11u);
  EXPECT_TRUE(b.InOperation);
}

TEST_F(McCamSwitch, TwoQuickUpdatesWriteRecordsOneAndTwo) {
  auto b = block(2);
  running(b);
  report(b, 0);
  b.UpdateSwitches = 1;
  step(b);
  step(b);
  const uint16_t p16 = static_cast<uint16_t>(0xA200u + b.camSlot + 128u);
  ASSERT_NE(find(lists.back(), p16), nullptr);
  EXPECT_EQ(find(lists.back(), p16)->value, 1u);
  EXPECT_EQ(find(lists.back(), 0xA200u + b.camSlot + 136u, 1)->value, 2u) << "selection mode without period";
  EXPECT_FALSE(b.SwitchesUpdated) << "the drive has not switched yet";
  b.UpdateSwitches = 0;
  step(b);
  b.UpdateSwitches = 1;
  step(b);
  step(b);
  EXPECT_EQ(find(lists.back(), p16)->value, 2u);
  step(b);
  EXPECT_FALSE(b.SwitchesUpdated);
  report(b, 2);
  step(b);
  EXPECT_TRUE(b.SwitchesUpdated);
  b.UpdateSwitches = 0;
  step(b);
  EXPECT_FALSE(b.SwitchesUpdated);
}

TEST_F(McCamSwitch, DisableKeepsInOperationUntilTheStopListIsAccepted) {
  auto b = block(2);
  running(b);
  hold = true;
  b.Enable = 0;
  step(b);
  const List& l = lists.back();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2].par, 5776u + 16u + 2u);
  EXPECT_EQ(l[2].value, 292u) << "the output tied to the constant zero";
  for (int i = 0; i < 3; ++i) {
    step(b);
    EXPECT_TRUE(b.InOperation) << i;
    EXPECT_TRUE(b.Busy);
  }
  rig.accept();
  step(b);
  EXPECT_FALSE(b.InOperation);
  EXPECT_FALSE(b.Busy);
  EXPECT_EQ(b.state, 0u);
}

TEST_F(McCamSwitch, InvalidOutputRefused) {
  auto b = block(1);
  b.OutputModule = 1;  // drive-type code 0 needs modules 2 to 4
  step(b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29217u);
  EXPECT_TRUE(lists.empty());
}

// A non-finite value in an update while the cam chain runs on the drive: the chain is
// stopped first (cams off, the output tied to the constant zero), InOperation stays until
// that list is accepted, and only then the error 29217 shows; no list carries the value.
struct NonFiniteUpdate {
  const char* name;
  bool switches;  // UpdateSwitches with a cam position, else UpdateTrackOptions with the hysteresis
};
class McCamSwitchNonFiniteUpdate : public McCamSwitch, public ::testing::WithParamInterface<NonFiniteUpdate> {};

TEST_P(McCamSwitchNonFiniteUpdate, StopsTheChainThenReports) {
  auto b = block(2);
  running(b);
  if (HasFatalFailure()) return;
  const size_t n = lists.size();
  hold = true;
  if (GetParam().switches) {
    b.Switches.LastOnPosition[1] = std::numeric_limits<float>::quiet_NaN();
    b.UpdateSwitches = 1;
  } else {
    b.Hysteresis = std::numeric_limits<float>::quiet_NaN();
    b.UpdateTrackOptions = 1;
  }
  for (int i = 0; i < 3; ++i) {
    step(b);
    EXPECT_FALSE(b.Error) << "kept while the chain is switched off, call " << i;
    EXPECT_TRUE(b.InOperation) << i;
  }
  ASSERT_EQ(lists.size(), n + 1) << "only the switch-off list";
  const List& l = lists.back();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].par, 0xA200u + b.camSlot);
  EXPECT_EQ(l[0].value, 0u) << "the cam controller off";
  EXPECT_EQ(l[2].par, 5776u + 16u + 2u);
  EXPECT_EQ(l[2].value, 292u) << "the output tied to the constant zero";
  rig.accept();
  step(b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29217u);
  EXPECT_FALSE(b.InOperation);
  EXPECT_EQ(lists.size(), n + 1);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << "the list lock given back";
}

INSTANTIATE_TEST_SUITE_P(Table, McCamSwitchNonFiniteUpdate,
                         ::testing::Values(NonFiniteUpdate{"switches", true}, NonFiniteUpdate{"track options", false}),
                         mctest::CaseName());

// The REALs the switch sends in drive units, through its inputs at the start and on
// UpdateSwitches: a cam position, the period (where it gives the interval) or the
// hysteresis that times the master's factor (100) lies beyond the drive's 32 bits is
// refused with 29217 before any list (once written as an infinity read as 0.0, or a
// saturated interval): a refused start hands nothing to the NC manager, a refused update
// only the stop list. The rows just inside go through.
struct CamRealRow {
  const char* name;
  bool update;        // UpdateSwitches while running, else the start
  const char* input;  // first, last, period, hysteresis
  float value;
  uint16_t error;
};
class McCamSwitchReals : public McCamSwitch, public ::testing::WithParamInterface<CamRealRow> {};

TEST_P(McCamSwitchReals, BeyondThe32BitsOnceScaledRefusedBeforeAnyList) {
  const CamRealRow& r = GetParam();
  auto b = block(2);
  const std::string in = r.input;
  auto set = [&] {
    if (in == "first") b.Switches.FirstOnPosition[1] = r.value;
    if (in == "last") b.Switches.LastOnPosition[1] = r.value;
    if (in == "period") b.Switches.Period = r.value;
    if (in == "hysteresis") b.Hysteresis = r.value;
  };
  if (!r.update) {
    set();
    step(b);
    EXPECT_EQ(b.ErrorID, r.error) << r.name;
    if (r.error) {
      EXPECT_TRUE(lists.empty()) << r.name << ": nothing handed to the NC manager";
      EXPECT_TRUE(rig.calls.empty()) << r.name;
    } else {
      running(b);
    }
    return;
  }
  running(b);
  if (HasFatalFailure()) return;
  const size_t n = lists.size();
  set();
  b.UpdateSwitches = 1;
  for (int i = 0; i < 6 && !b.Error; ++i) step(b);
  EXPECT_EQ(b.ErrorID, r.error) << r.name;
  if (!r.error) return;
  ASSERT_EQ(lists.size(), n + 1) << r.name << ": the stop list only";
  ASSERT_EQ(lists.back().size(), 3u) << r.name;
  EXPECT_EQ(lists.back()[2].value, 292u) << r.name << ": the output tied to the constant zero";
}

constexpr float kAbove32 = 2.1475e7f;  // x 100 = 2147500000, beyond INT32_MAX
constexpr float kInside32 = 2.147e7f;  // x 100 = 2147000000

INSTANTIATE_TEST_SUITE_P(
    Rows, McCamSwitchReals,
    ::testing::Values(CamRealRow{"start_position_above", false, "first", kAbove32, 29217},
                      CamRealRow{"start_position_below", false, "first", -kAbove32, 29217},
                      CamRealRow{"start_position_1e38", false, "last", 1e38f, 29217},
                      CamRealRow{"start_position_inside", false, "last", kInside32, 0},
                      CamRealRow{"start_period_above", false, "period", kAbove32, 29217},
                      CamRealRow{"start_period_inside", false, "period", kInside32, 0},
                      CamRealRow{"start_hysteresis_above", false, "hysteresis", kAbove32, 29217},
                      CamRealRow{"start_hysteresis_inside", false, "hysteresis", kInside32, 0},
                      CamRealRow{"update_position_above", true, "first", kAbove32, 29217},
                      CamRealRow{"update_position_1e38", true, "last", 1e38f, 29217},
                      CamRealRow{"update_hysteresis_above", true, "hysteresis", kAbove32, 29217},
                      CamRealRow{"update_position_inside", true, "first", kInside32, 0}),
    mctest::CaseName());

// The locks of a cam switch that leaves a lock-holding state on an error or a lost
// network: the output drive's list while the configuration (10), an update (16) or the
// stop list (14) travels, the list and the cyclic-data lock while the cyclic read's list
// travels (7), the cyclic-data lock while the read areas rotate (8). Each is given back
// by the call that leaves the state, once: a holder that has since taken the lock under
// the block's old ticket keeps it over the block's further calls in its error state
// (Enable TRUE).
struct CamHeldRow {
  const char* name;
  uint8_t at;
  int how;  // 0 the network lost, 1 Axis changed, 2 the list rejected
};
class McCamSwitchHeld : public McCamSwitch, public ::testing::WithParamInterface<CamHeldRow> {
 protected:
  // Runs the block into state `at` (the list there travelling, unanswered). The stop
  // (14) is asked for by Enable falling, and Enable is TRUE again while it travels.
  void reach(MC_DigitalCamSwitch_typ& b, uint8_t at) {
    if (at == 14 || at == 16) {
      running(b);
      if (HasFatalFailure()) return;
      hold = true;
      if (at == 14) b.Enable = 0;
      else b.UpdateTrackOptions = 1;
      step(b);
      b.Enable = 1;
    } else {
      if (at == 7) step(b);  // the configuration, accepted
      hold = at != 8;
      for (int i = 0; i < 10 && b.state != at && !b.Error; ++i) step(b);
    }
    ASSERT_EQ(b.state, at) << b.ErrorID;
  }
};

TEST_P(McCamSwitchHeld, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  const CamHeldRow& r = GetParam();
  auto b = block(2);
  reach(b, r.at);
  if (HasFatalFailure()) return;
  const bool cyc = r.at == 7 || r.at == 8;
  ASSERT_EQ(rig.obj(0)->parListLock.lock, r.at == 8 ? 0u : 1u);
  ASSERT_EQ(rig.mcmod(0)->cyc.lock.lock, cyc ? 1u : 0u);
  switch (r.how) {
    case 0: rig.axes[0].put8(NC_AX_NET_UP, 0); break;
    case 1: b.Axis = rig.ax(0); break;
    default: rig.reject(); break;
  }
  MC_DigitalCamSwitch(&b);
  ASSERT_TRUE(b.Error) << r.name;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << r.name << ": the list given back with the state";
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 0u) << r.name << ": the cyclic-data lock given back";
  ORV10AXIS_typ* ax = rig.ax(0);
  uint8_t list = 0, held_cyc = 0;
  holdAtTicket([&](uint8_t* t) { return lockMcObjParArray(ax, t); },
               [&](uint8_t t) { return unlockMcObjParArray(ax, t); }, b.listTicket, &list);
  if (HasFatalFailure()) return;
  holdAtTicket([&](uint8_t* t) { return lockCyclData(ax, t); }, [&](uint8_t t) { return unlockCyclData(ax, t); },
               b.cycTicket, &held_cyc);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 5; ++i) MC_DigitalCamSwitch(&b);
  EXPECT_TRUE(b.Error) << r.name;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << r.name << ": the holder keeps its list lock";
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 1u) << r.name << ": the holder keeps its cyclic-data lock";
  EXPECT_EQ(unlockMcObjParArray(ax, list), 1);
  EXPECT_EQ(unlockCyclData(ax, held_cyc), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, McCamSwitchHeld,
                         ::testing::Values(CamHeldRow{"configuration_network_lost", 10, 0},
                                           CamHeldRow{"update_network_lost", 16, 0},
                                           CamHeldRow{"stop_network_lost", 14, 0},
                                           CamHeldRow{"stop_axis_changed", 14, 1},
                                           CamHeldRow{"stop_rejected", 14, 2},
                                           CamHeldRow{"cyclic_read_network_lost", 7, 0},
                                           CamHeldRow{"cyclic_read_rejected", 7, 2},
                                           CamHeldRow{"rotation_network_lost", 8, 0}),
                         mctest::CaseName());

// A supervision error (the master changed) while the configuration or an update travels:
// the chain is stopped first, and the list lock that state holds is given back for the
// stop list (which once waited for it for ever): the stop goes out once the manager has
// ended the list that travelled, and the error shows when the stop is accepted.
class McCamSwitchDeferHeld : public McCamSwitchHeld {};

TEST_P(McCamSwitchDeferHeld, ASupervisionErrorWhileAListTravelsStopsWithThatList) {
  const CamHeldRow& r = GetParam();
  auto b = block(2);
  reach(b, r.at);
  if (HasFatalFailure()) return;
  const size_t n = lists.size();
  b.Axis = rig.ax(0);
  MC_DigitalCamSwitch(&b);
  EXPECT_FALSE(b.Error) << r.name << ": kept until the chain is stopped";
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << r.name << ": the list lock given back";
  rig.accept();  // the manager ends the list that travelled
  served = rig.calls.size();
  MC_DigitalCamSwitch(&b);
  EXPECT_EQ(b.state, 14u) << r.name << ": the stop list handed over";
  serve();
  ASSERT_EQ(lists.size(), n + 1) << r.name;
  ASSERT_EQ(lists.back().size(), 3u);
  EXPECT_EQ(lists.back()[2].value, 292u) << r.name << ": the output tied to the constant zero";
  rig.accept();
  MC_DigitalCamSwitch(&b);
  EXPECT_TRUE(b.Error) << r.name;
  EXPECT_EQ(b.ErrorID, 29208u) << r.name;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << r.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, McCamSwitchDeferHeld,
                         ::testing::Values(CamHeldRow{"configuration", 10, 1}, CamHeldRow{"update", 16, 1}),
                         mctest::CaseName());

}  // namespace
