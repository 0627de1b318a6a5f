// The cross cutter through a booted NC manager with the library bound (McFixture), the
// web X1 and the knife X2 on POWERLINK nodes run by the drive-control library (the gear
// scenario's rig). The knife's pitch is 360 increments (units factor 1), the web keeps
// its factor 1000. With SyncMasterLength 0, KnifeRadius 100, KnifeCount 2 and
// SyncSlaveLength 90 (a quarter pitch) the zone is 79 increments, and SyncAdjust -50
// doubles it to 158. The first Enable sends the network list (thirteen drive blocks),
// sets up the cyclic write of the cut length and sends the automat's states 0 to 6;
// with X1 moving, the drive cuts: every synchronous zone ends in a cut counted by
// CutCount, and each latched capture gives NextCutPosition = capture - 158 / 2. A new
// cut length reaches states 2 and 5 through the cyclic data in the drive cycle it
// arrives. The lists handed over per call and 517, 529, 619, the latch and 771 per cycle
// are golden traces in golden/ (written anew only with MC_GOLDEN_REGEN=1). Tables: the
// refusals and the inputs taken over while cutting.
#include <cstdio>
#include <cstdlib>
#include "../couple/mc_gear_rig.hpp"
#include "golden_trace.hpp"
#include "list_recorder.hpp"
#include "mc_aut_data.h"
#include "mc_cross_cutter_calc.h"
#include "orv10/mc/mc_cam_cutter.h"

namespace {

using List = std::vector<std::pair<uint16_t, uint32_t>>;
using Cut = MC_KV_CrossCutterControl_typ;

class CamCutterScenario : public mctest::GearRig {
 protected:
  void SetUp() override {
    GearRig::SetUp();
    if (HasFatalFailure()) return;
    MC_OBJ* k = mc_obj_of(x2);  // the knife in increments: one pitch of 360
    k->factor = 1;
    k->invFactor = 1.0f;
    k->invFactorD = 1.0;
    k->halfInvFactor = 0.5f;
    k->period = 360;
  }
  bool inFlight() { return mctest::listInFlight(x2); }
  void call(Cut& fb) {
    mctest::recordListCall(
        x2, "state", n_call++,
        [&] {
          MC_KV_CrossCutterControl(&fb);
          return static_cast<int>(fb.ListSender);
        },
        calls, lists);
  }
  struct Trace {
    uint32_t state, kind;
    int32_t offset, latch, pos;
  };
  Trace cycle(Cut& fb, MC_MoveVelocity_typ* v = nullptr) {
    if (v) MC_MoveVelocity(v);
    call(fb);
    step();
    const Trace t = {readPar(2, 517), readPar(2, 529), static_cast<int32_t>(readPar(2, 619)),
                     static_cast<int32_t>(readPar(2, McCutPar(MC_CUT_LATCH, 12, fb.SlotLatch))),
                     static_cast<int32_t>(readPar(2, 771))};
    if (tracing) {
      char b[96];
      std::snprintf(b, sizeof b, "%d %u %u %d %d %d\n", n_call, t.state, t.kind, t.offset, t.latch, t.pos);
      cycles += b;
    }
    return t;
  }
  static bool has(const List& l, uint16_t par, uint32_t value) {
    return std::find(l.begin(), l.end(), std::make_pair(par, value)) != l.end();
  }
  static std::ptrdiff_t at(const List& l, uint16_t par) {
    return std::find_if(l.begin(), l.end(), [&](const auto& e) { return e.first == par; }) - l.begin();
  }
  Cut knife() {
    Cut fb{};
    fb.Master = x1;
    fb.Slave = x2;
    fb.SyncMasterLength = 0.0f;
    fb.SyncSlaveLength = 90.0f;  // a quarter of the pitch
    fb.CutLength = 1.0f;         // 1000 web increments
    fb.SyncAdjust = -50;
    fb.KnifeRadius = 100.0f;
    fb.KnifeCount = 2;
    fb.MasterMaxVelocity = 100.0f;
    fb.CutOn = 1;
    return fb;
  }
  bool activate(Cut& fb) {
    fb.Enable = 1;
    for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb);
    return fb.Active;
  }
  void moveWeb(MC_MoveVelocity_typ& v, float speed = 1.0f) {
    v.Axis = x1;
    v.Velocity = speed;
    v.Acceleration = v.Deceleration = 100.0f;
    v.Execute = 1;
  }
  void disable(Cut& fb) {
    fb.Enable = 0;
    for (int i = 0; i < 500 && (fb.Busy || fb.Active || fb.Error || fb.CommandAborted); ++i) cycle(fb);
  }

  std::string calls, cycles;
  bool tracing = false;
  std::vector<List> lists;
  int n_call = 0;
};

uint16_t par(McCutKind k, unsigned p, unsigned s) { return McCutPar(k, p, s); }

TEST_F(CamCutterScenario, KnifeGeometryNetworkAutomatAndOneCutPerZone) {
  Cut fb = knife();
  tracing = true;
  ASSERT_TRUE(activate(fb)) << fb.ErrorID << " state " << int(fb.State) << ": " << logText();
  EXPECT_EQ(fb.SyncMasterScaled, 158) << "L_sync 79, doubled by SyncAdjust -50";
  EXPECT_EQ(fb.SyncSlaveScaled, 90);
  EXPECT_EQ(fb.CutLengthScaled, 1000);
  ASSERT_GE(lists.size(), 3u) << calls;
  // the network: thirteen instances created in the order of the table
  const List& net = lists[0];
  std::vector<uint32_t> made;
  for (const auto& e : net)
    if (e.first == 777) made.push_back(e.second);
  const std::vector<uint32_t> want = {
      par(MC_CUT_BIT, 0, fb.SlotBit),       par(MC_CUT_VAR, 12, fb.SlotVar),
      par(MC_CUT_COUNT, 0, fb.SlotCount),   par(MC_CUT_DELAY, 0, fb.SlotDelay),
      par(MC_CUT_EVWR, 4, fb.SlotEvwr + 3), par(MC_CUT_EVWR, 4, fb.SlotEvwr + 2),
      par(MC_CUT_EVWR, 4, fb.SlotEvwr + 1), par(MC_CUT_EVWR, 4, fb.SlotEvwr),
      par(MC_CUT_MUX, 0, fb.SlotMux + 1),   par(MC_CUT_LOGIC, 0, fb.SlotLogic),
      par(MC_CUT_MUX, 0, fb.SlotMux),       par(MC_CUT_ARITH, 0, fb.SlotArith),
      par(MC_CUT_LATCH, 0, fb.SlotLatch)};
  EXPECT_EQ(made, want);
  EXPECT_EQ(net.back(), (std::pair<uint16_t, uint32_t>(par(MC_CUT_LATCH, 0, fb.SlotLatch), 4)));
  // the cyclic write of the cut length: its slot and the VAR's ParID
  bool cyclic = false;
  for (const List& l : lists) cyclic = cyclic || has(l, 207, par(MC_CUT_VAR, 0, fb.SlotVar));
  EXPECT_TRUE(cyclic) << calls;
  EXPECT_LT(fb.CyclicWriteSlot, 10u);
  // the automat: reset, mode 31 in states 1 to 6, started
  const List& aut = lists.back();
  const List head = {{194, 255}, {194, 0}, {194, 1}, {194, 2}, {194, 3}, {194, 4}, {194, 5}, {194, 6}, {920, 2}};
  ASSERT_GE(aut.size(), head.size());
  EXPECT_EQ(List(aut.begin() + at(aut, 194), aut.begin() + at(aut, 194) + 9), head);
  int modes = 0;
  for (const auto& e : aut) modes += e == std::pair<uint16_t, uint32_t>(510, 31);
  EXPECT_EQ(modes, 6);
  EXPECT_TRUE(has(aut, 502, 260));
  EXPECT_TRUE(has(aut, 518, 15));
  EXPECT_EQ(aut.back(), (std::pair<uint16_t, uint32_t>(par(MC_CUT_VAR, 1, fb.SlotVar), 500 + 79)))
      << "the first cut's latch offset: FirstCutOffset (L / 2) + L_sync' / 2";
  EXPECT_EQ(mc_obj_of(x2)->automatFbId, 114u);
  EXPECT_EQ(static_cast<int32_t>(readPar(2, par(MC_CUT_VAR, 0, fb.SlotVar))), 1000) << "the cut length, cyclic";

  // the web runs: every zone is a cut
  MC_MoveVelocity_typ v{};
  moveWeb(v);
  int zones = 0, latches = 0, bad_next = 0, in_zone = 0, off_ratio = 0;
  uint32_t last_state = 0, last_kind = 1;
  int32_t last_latch = fb.LastLatch, last_master = 0, last_slave = 0;
  std::vector<int32_t> zone_starts;  // the knife's set position as each zone begins
  for (int i = 0; i < 3000 && zones < 5 && !fb.Error; ++i) {
    const Trace t = cycle(fb, &v);
    const int32_t master = static_cast<int32_t>(readPar(2, 542));  // the web as the knife's drive gets it
    if (t.kind == 0 && last_kind == 1 && t.state != 0) zone_starts.push_back(t.pos);
    if (t.kind == 0 && last_kind == 0 && t.state == last_state && master != last_master) {
      // inside a zone the knife runs S_sync / L_sync' = 90 / 158 of the web's speed,
      // within the one increment that the drive's whole positions round to per cycle
      ++in_zone;
      const double want = (master - last_master) * 90.0 / 158.0;
      if (std::fabs((t.pos - last_slave) - want) > 1.0) ++off_ratio;
    }
    last_master = master;
    last_slave = t.pos;
    if ((last_state == 1 || last_state == 2 || last_state == 5) && last_kind == 0 && t.kind == 1) ++zones;
    if (fb.LastLatch != last_latch) {
      ++latches;
      last_latch = fb.LastLatch;
      if (fb.NextCutPosition != fb.LastLatch - 79) ++bad_next;
    }
    last_state = t.state;
    last_kind = t.kind;
  }
  ASSERT_FALSE(fb.Error) << fb.ErrorID;
  ASSERT_EQ(zones, 5) << "517 " << readPar(2, 517) << ": " << logText();
  for (int i = 0; i < 3; ++i) cycle(fb, &v);  // the status word follows through the cyclic read
  EXPECT_GE(fb.CutCount, 4u);
  EXPECT_LE(fb.CutCount, 5u);
  EXPECT_GE(latches, 4);
  EXPECT_EQ(bad_next, 0);
  EXPECT_GE(in_zone, 20);
  EXPECT_EQ(off_ratio, 0) << "of " << in_zone << " cycles in a zone";
  ASSERT_GE(zone_starts.size(), 4u);
  for (size_t k = 1; k < zone_starts.size(); ++k)  // one knife pitch from zone to zone, within a cycle's travel
    EXPECT_NEAR(zone_starts[k] - zone_starts[k - 1], 360, 12) << k;
  EXPECT_TRUE(fb.Active);
  mctest::golden(CAM_GOLDEN_DIR, "cross_cutter_lists", calls);
  mctest::golden(CAM_GOLDEN_DIR, "cross_cutter_cycles", cycles);
}

// An Update with a new cut length while cutting: the cyclic data carries it; the drive
// cycle that shows it in the VAR block has counted the change (COUNT, whose event makes
// the four EVWR write it into states 2 and 5), and the cut that follows lies the new
// length after the one before (the latched captures). The configuration
// list sent for the Update carries no 511 of states 2 and 5.
TEST_F(CamCutterScenario, NewCutLengthTakenByStates2And5InTheCycleItArrives) {
  Cut fb = knife();
  ASSERT_TRUE(activate(fb)) << fb.ErrorID;
  MC_MoveVelocity_typ v{};
  moveWeb(v);
  for (int i = 0; i < 3000 && !(fb.AutomatRunning && fb.ActualState == 2 && fb.InSyncZone); ++i) cycle(fb, &v);
  ASSERT_EQ(fb.ActualState, 2u);
  const uint16_t var0 = par(MC_CUT_VAR, 0, fb.SlotVar);
  lists.clear();
  fb.CutLength = 1.5f;
  fb.Update = 1;
  const uint16_t counted = par(MC_CUT_COUNT, 7, fb.SlotCount);
  const uint32_t changes = readPar(2, counted);
  int arrived = -1;
  for (int i = 0; i < 50 && arrived < 0; ++i) {
    cycle(fb, &v);
    if (static_cast<int32_t>(readPar(2, var0)) == 1500) {
      arrived = i;
      EXPECT_EQ(readPar(2, counted), changes + 1) << "the change counted in the cycle it arrived";
    } else {
      EXPECT_EQ(readPar(2, counted), changes);
    }
  }
  ASSERT_GE(arrived, 0);
  std::vector<int32_t> latched;
  for (int i = 0; i < 4000 && latched.size() < 3; ++i) {
    const int32_t before = fb.LastLatch;
    cycle(fb, &v);
    if (fb.LastLatch != before) latched.push_back(fb.LastLatch);
  }
  ASSERT_EQ(latched.size(), 3u);
  EXPECT_EQ(latched[2] - latched[1], 1500) << "the cut after the new length";
  EXPECT_TRUE(fb.UpdateDone);
  for (const List& l : lists) {
    for (size_t k = 0; k + 1 < l.size(); ++k)
      if (l[k].first == 507 && (l[k].second == 2 || l[k].second == 5)) {
        for (size_t j = k + 1; j < l.size() && l[j].first != 507; ++j) {
          EXPECT_NE(l[j].first, 511) << "state " << l[k].second;
        }
      }
  }
}

// The entries of a state's record in a list (after its 507 select entry).
List record(const List& l, uint32_t state) {
  List r;
  for (size_t k = 0; k < l.size(); ++k)
    if (l[k].first == 507 && l[k].second == state)
      for (size_t j = k + 1; j < l.size() && l[j].first != 507 && l[j].first != 518 && l[j].first != 516; ++j)
        r.push_back(l[j]);
  return r;
}

// Updates while cutting: a master shift for one cut (the cyclic cut length L + shift
// until the zone ends, then L again; the captures lie L + shift apart once), the shift
// as a state of its own (signal 2, state 6's master distance, the cyclic length
// unchanged) and a knife correction (signal 3, state 5's slave distance P_s + the
// correction).
TEST_F(CamCutterScenario, ShiftAndKnifeCorrectionOnUpdate) {
  struct Case {
    const char* what;
    uint16_t start_mode;
    float shift, cut_position;
  } cases[] = {{"shift for one cut", 0, 0.2f, 0.0f},
               {"shift as state 6", 32768, 0.2f, 0.0f},
               {"knife correction", 0, 0.0f, 10.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Cut fb = knife();
    fb.StartMode = k.start_mode;
    ASSERT_TRUE(activate(fb)) << fb.ErrorID;
    MC_MoveVelocity_typ v{};
    moveWeb(v);
    for (int i = 0; i < 3000 && !(fb.AutomatRunning && fb.ActualState == 2 && fb.InSyncZone); ++i) cycle(fb, &v);
    ASSERT_EQ(fb.ActualState, 2u);
    const uint16_t var0 = par(MC_CUT_VAR, 0, fb.SlotVar);
    lists.clear();
    const int32_t at_update = fb.LastLatch;
    fb.MasterShift = k.shift;
    fb.CutPosition = k.cut_position;
    fb.Update = 1;
    for (int i = 0; i < 50 && !fb.UpdateDone && !fb.Error; ++i) cycle(fb, &v);
    ASSERT_TRUE(fb.UpdateDone) << fb.ErrorID;
    ASSERT_EQ(lists.size(), 1u);
    const List& l = lists.back();
    if (k.start_mode == 0 && k.shift != 0.0f) {
      EXPECT_EQ(static_cast<int32_t>(readPar(2, var0)), 1200) << "L + shift for the next cut";
      std::vector<int32_t> latched;
      int back = -1;
      for (int i = 0; i < 4000 && latched.size() < 3; ++i) {
        const int32_t before = fb.LastLatch;
        cycle(fb, &v);
        if (fb.LastLatch != before) latched.push_back(fb.LastLatch);
        if (back < 0 && static_cast<int32_t>(readPar(2, var0)) == 1000) back = static_cast<int>(latched.size());
      }
      ASSERT_EQ(latched.size(), 3u);
      EXPECT_EQ(latched[0] - at_update, 1200) << "the shifted cut";
      EXPECT_EQ(latched[1] - latched[0], 1000) << "then L again";
      EXPECT_EQ(latched[2] - latched[1], 1000);
      EXPECT_GE(back, 0);
      EXPECT_FALSE(has(l, 516, 2));
    } else if (k.start_mode == 32768) {
      EXPECT_TRUE(has(l, 516, 2)) << "signal 2";
      EXPECT_TRUE(has(record(l, 6), 511, 200)) << "state 6's master distance";
      EXPECT_EQ(static_cast<int32_t>(readPar(2, var0)), 1000) << "the cyclic length unchanged";
    } else {
      EXPECT_TRUE(has(l, 516, 4)) << "signal 3";
      EXPECT_TRUE(has(record(l, 5), 512, 370)) << "state 5: P_s + the correction";
      EXPECT_EQ(fb.SlaveCorrection, 0) << "cleared once the list was taken";
      EXPECT_EQ(fb.CutPositionUsed, 10);
    }
    fb.Update = 0;
    disable(fb);
    ASSERT_FALSE(fb.Busy);
    ASSERT_FALSE(fb.Error) << fb.ErrorID;
  }
}

TEST_F(CamCutterScenario, RefusalsBeforeAnyList) {
  struct Case {
    const char* what;
    void (*set)(Cut&);
  } cases[] = {
      {"SyncAdjust -51", [](Cut& f) { f.SyncAdjust = -51; }},
      {"StartMode 1", [](Cut& f) { f.StartMode = 1; }},
      {"CutLength 0", [](Cut& f) { f.CutLength = 0.0f; }},
      {"zone from the knife not shorter than the cut", [](Cut& f) { f.CutLength = 0.158f; }},
      {"CamTableID 15", [](Cut& f) { f.CamTableID = 15; }},
      {"no knife", [](Cut& f) { f.KnifeCount = 0; }},
      // the maximum master speed goes to the drive: a NaN would take the small value's
      // meaning (the master's speed), an infinity would be sent
      {"MasterMaxVelocity NaN", [](Cut& f) { f.MasterMaxVelocity = __builtin_nanf(""); }},
      {"MasterMaxVelocity +inf", [](Cut& f) { f.MasterMaxVelocity = __builtin_inff(); }},
      {"MasterMaxVelocity -inf", [](Cut& f) { f.MasterMaxVelocity = -__builtin_inff(); }},
  };
  for (const Case& k : cases) {
    Cut fb = knife();
    k.set(fb);
    fb.Enable = 1;
    lists.clear();
    for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
    EXPECT_TRUE(fb.Error) << k.what;
    EXPECT_EQ(fb.ErrorID, 29217u) << k.what;
    EXPECT_TRUE(lists.empty()) << k.what;
    fb.Enable = 0;
    cycle(fb);
    EXPECT_FALSE(fb.Error) << k.what;
  }
}

// The numbers of the block's own axis checks, each on its path: before any list (no
// master, a slave without period or on a CAN bus, a slave not at standstill) and while
// cutting (ErrorStop); Enable FALSE clears each.
TEST_F(CamCutterScenario, AxisRefusalsAndErrorStopWhileCutting) {
  MC_OBJ* k = mc_obj_of(x2);
  struct Case {
    const char* what;
    uint16_t error;
    void (*set)(Cut&, ORV10AXIS_typ*, MC_OBJ*);
    void (*undo)(ORV10AXIS_typ*, MC_OBJ*);
  } cases[] = {
      {"no master", 29200, [](Cut& f, ORV10AXIS_typ*, MC_OBJ*) { f.Master = nullptr; },
       [](ORV10AXIS_typ*, MC_OBJ*) {}},
      {"a slave without period", 29278, [](Cut&, ORV10AXIS_typ*, MC_OBJ* o) { o->period = 0; },
       [](ORV10AXIS_typ*, MC_OBJ* o) { o->period = 360; }},
      {"a slave on a CAN bus", 29239, [](Cut&, ORV10AXIS_typ* a, MC_OBJ*) { a->if_kind = 0; },
       [](ORV10AXIS_typ* a, MC_OBJ*) { a->if_kind = 1; }},
      {"a slave not at standstill", 29207, [](Cut&, ORV10AXIS_typ*, MC_OBJ* o) { o->plcState = 2050; },
       [](ORV10AXIS_typ*, MC_OBJ* o) { o->plcState = 512; }},
  };
  const uint16_t if_kind = x2->if_kind;
  for (const Case& c : cases) {
    Cut fb = knife();
    c.set(fb, x2, k);
    fb.Enable = 1;
    lists.clear();
    for (int i = 0; i < 20 && !fb.Error; ++i) cycle(fb);
    EXPECT_TRUE(fb.Error) << c.what;
    EXPECT_EQ(fb.ErrorID, c.error) << c.what;
    EXPECT_TRUE(lists.empty()) << c.what;
    c.undo(x2, k);
    x2->if_kind = if_kind;
    disable(fb);
    EXPECT_FALSE(fb.Error) << c.what;
  }
  // while cutting: ErrorStop ends the block with 29229, reported after the halt
  Cut fb = knife();
  ASSERT_TRUE(activate(fb)) << fb.ErrorID << ": " << logText();
  k->plcState = 1024;
  for (int i = 0; i < 500 && !fb.Error; ++i) {
    MC_KV_CrossCutterControl(&fb);
    step();
    if (!fb.Error) k->plcState = 1024;
  }
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, 29229u);
  EXPECT_FALSE(fb.Active);
  k->plcState = 512;
  disable(fb);
  EXPECT_FALSE(fb.Error);
}

TEST_F(CamCutterScenario, AcceptedStartModesAndTheStraightLine) {
  struct Case {
    uint16_t start_mode;
    uint8_t cam;
  } cases[] = {{33024, 0}, {0, 253}};
  for (const Case& k : cases) {
    Cut fb = knife();
    fb.StartMode = k.start_mode;
    fb.CamTableID = k.cam;
    lists.clear();
    ASSERT_TRUE(activate(fb)) << k.start_mode << " " << fb.ErrorID;
    EXPECT_EQ(fb.CamTableIDUsed, 253u);
    EXPECT_EQ(fb.ShiftAsState, k.start_mode == 33024);
    EXPECT_EQ(fb.StartModeUsed, k.start_mode & 0x7FFFu);
    const List& aut = lists.back();
    if (k.start_mode == 33024) {
      EXPECT_TRUE(has(aut, 513, 10)) << "start event of StartMode 256";
    }
    disable(fb);
    ASSERT_FALSE(fb.Busy);
  }
  // 0 and 253 give the same cam index to the zone states: -1, which the shadow keeps
  EXPECT_EQ(static_cast<int16_t>(mc_obj_of(x2)->automat.state[2].s.camIndex), -1);
}

// A second start on the same knife finds its network configured: no network list.
TEST_F(CamCutterScenario, SecondStartSendsNoNetwork) {
  Cut fb = knife();
  ASSERT_TRUE(activate(fb)) << fb.ErrorID;
  disable(fb);
  ASSERT_FALSE(fb.Busy);
  ASSERT_FALSE(fb.Error) << fb.ErrorID;
  lists.clear();
  calls.clear();
  fb = knife();
  ASSERT_TRUE(activate(fb)) << fb.ErrorID;
  for (const List& l : lists) EXPECT_EQ(at(l, 777), static_cast<std::ptrdiff_t>(l.size())) << calls;
}

// StartMode 273 after a run: the start event of state 0 as the drive has it (no event
// type in state 0's record), the restart command instead of the start.
TEST_F(CamCutterScenario, StartMode273KeepsTheStartEventAndRestarts) {
  Cut fb = knife();
  ASSERT_TRUE(activate(fb)) << fb.ErrorID;
  disable(fb);
  ASSERT_FALSE(fb.Busy);
  lists.clear();
  calls.clear();
  fb = knife();
  fb.StartMode = 273;
  ASSERT_TRUE(activate(fb)) << fb.ErrorID << "\n" << calls;
  const List& aut = lists.back();
  EXPECT_TRUE(has(aut, 502, 273));
  EXPECT_FALSE(has(aut, 502, 260));
  const std::ptrdiff_t s0 = std::find(aut.begin(), aut.end(), std::make_pair<uint16_t, uint32_t>(507, 0)) - aut.begin();
  if (s0 < static_cast<std::ptrdiff_t>(aut.size())) {
    for (size_t k = s0 + 1; k < aut.size() && aut[k].first != 507; ++k) {
      EXPECT_NE(aut[k].first, 513);
    }
  }
}

// CutOn while cutting: FALSE sets signal 4 only when the knife is in its compensation,
// and TRUE in the same automat state takes the park request back (signal 4 reset).
TEST_F(CamCutterScenario, CutOnTakenAtTheCompensationAndTakenBackInTheSameState) {
  Cut fb = knife();
  ASSERT_TRUE(activate(fb)) << fb.ErrorID;
  MC_MoveVelocity_typ v{};
  moveWeb(v, 0.5f);  // slow: the state lasts long enough for both changes
  for (int i = 0; i < 5000 && !(fb.AutomatRunning && fb.InSyncZone && fb.ActualState == 2); ++i) cycle(fb, &v);
  ASSERT_TRUE(fb.InSyncZone);
  lists.clear();
  fb.CutOn = 0;
  for (int i = 0; i < 50 && fb.InSyncZone; ++i) {
    cycle(fb, &v);
    if (fb.InSyncZone) {
      EXPECT_TRUE(lists.empty()) << "not taken inside the zone";
    }
  }
  for (int i = 0; i < 50 && lists.empty(); ++i) cycle(fb, &v);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(has(lists.back(), 516, 8));
  EXPECT_EQ(fb.Signal4State, fb.ActualState);
  const uint8_t parked_in = fb.Signal4State;
  for (int i = 0; i < 10 && fb.State != 100; ++i) cycle(fb, &v);
  lists.clear();
  fb.CutOn = 1;
  for (int i = 0; i < 50 && lists.empty(); ++i) cycle(fb, &v);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(fb.ActualState, parked_in);
  EXPECT_TRUE(has(lists.back(), 518, 8)) << "the park request removed";
  EXPECT_EQ(fb.Signal4State, 222u);
}

// The knife's drive network lost while a list of the block travels (the network list or
// the configuration list, state 200): 29265, and the knife's list lock is given back with
// the error; none is left held for ever.
TEST_F(CamCutterScenario, ALostNetworkWhileAListTravelsGivesTheListBack) {
  Cut fb = knife();
  fb.Enable = 1;
  bool travelling = false;
  for (int i = 0; i < 3000 && !travelling && !fb.Error; ++i) {
    call(fb);
    travelling = fb.State == 200 && inFlight();
    if (!travelling) step();
  }
  ASSERT_TRUE(travelling) << fb.ErrorID << ": " << calls;
  ASSERT_EQ(mc_obj_of(x2)->parListLock.lock, 1u);
  uint8_t* net = reinterpret_cast<uint8_t*>(x2) + NC_AX_NET_UP;
  *net = 0;
  call(fb);
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(fb.ErrorID, 29265u);
  EXPECT_EQ(fb.State, 255u);
  EXPECT_EQ(mc_obj_of(x2)->parListLock.lock, 0u) << "the knife's list given back";
  call(fb);
  EXPECT_EQ(mc_obj_of(x2)->parListLock.lock, 0u);
  *net = 1;
  mc_obj_of(x2)->plcState = 512;
  disable(fb);
  EXPECT_FALSE(fb.Error);
}

// What ends a cutting block from outside, each on its path (one fresh rig per case): a list
// the drive refuses (an entry's ParID made one the drive lacks while the list is in
// flight) is 29230: the network and the configuration list before the knife is taken at
// once, a park list while cutting after the halt, a refused halt as the pending error
// once the knife is at rest (it keeps moving until halted by other means);
// the drive network of the knife or of the web lost while cutting is 29265 in the same
// call. The knife's list is given back; Enable FALSE clears the error.
struct CutFailure {
  const char* what;
  uint8_t sender;  // the state whose list is refused; 0 for a network loss
  int down;        // the network lost: 1 the knife's, 2 the web's
  uint16_t error;
};

class CamCutterFailures : public CamCutterScenario, public ::testing::WithParamInterface<CutFailure> {};

TEST_P(CamCutterFailures, ReportedOnItsPathAndClearedByEnableFalse) {
  const CutFailure& k = GetParam();
  Cut fb = knife();
  if (k.sender == 90 || k.sender == 110 || k.down) {
    ASSERT_TRUE(activate(fb)) << fb.ErrorID << ": " << logText();
  }
  if (k.down) {
    uint8_t* net = reinterpret_cast<uint8_t*>(k.down == 1 ? x2 : x1) + NC_AX_NET_UP;
    *net = 0;
    const size_t before = lists.size();
    call(fb);
    EXPECT_EQ(lists.size(), before) << "no halt list without the network";
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, k.error);
    EXPECT_FALSE(fb.Active || fb.Busy);
    EXPECT_EQ(fb.State, 255u);
    call(fb);
    EXPECT_EQ(fb.ErrorID, k.error) << "held while Enable stays";
    *net = 1;
  } else {
    fb.Enable = 1;
    if (k.sender == 90) fb.CutOn = 0;
    if (k.sender == 110) fb.Enable = 0;
    bool injected = false, seen = false;
    for (int i = 0; i < 3000 && !seen; ++i) {
      call(fb);
      if (!injected && fb.State == 200 && fb.ListSender == k.sender && inFlight()) {
        injected = true;
        *reinterpret_cast<uint16_t*>(mc_obj_of(x2)->parList.hdr.pEntries) = 0x83FF;  // a ParID the drive lacks
      }
      step();
      seen = fb.Error;
      if (injected && k.sender == 110 && fb.State == 111 && !seen) {
        // the halt refused: the block waits while the knife still moves, the error
        // pending, until the knife is halted by other means
        EXPECT_TRUE(fb.Busy);
        MC_Stop_typ st{};
        st.Axis = x2;
        st.Deceleration = 5000.0f;
        st.Execute = 1;
        for (int j = 0; j < 2000 && fb.State == 111; ++j) {
          MC_Stop(&st);
          call(fb);
          step();
        }
        seen = fb.Error;
      }
    }
    ASSERT_TRUE(injected) << calls;
    EXPECT_TRUE(seen);
    EXPECT_EQ(fb.ErrorID, k.error);
    EXPECT_FALSE(fb.Active || fb.Busy);
    EXPECT_EQ(fb.State, 255u);
  }
  EXPECT_EQ(mc_obj_of(x2)->parListLock.lock, 0u) << "the knife's list given back";
  mc_obj_of(x2)->plcState = 512;
  disable(fb);
  EXPECT_FALSE(fb.Error);
  EXPECT_EQ(fb.State, 0u);
}

INSTANTIATE_TEST_SUITE_P(Numbers, CamCutterFailures,
                         ::testing::Values(CutFailure{"the network list refused", 20, 0, 29230},
                                           CutFailure{"the configuration list refused", 40, 0, 29230},
                                           CutFailure{"a park list refused while cutting", 90, 0, 29230},
                                           CutFailure{"the halt list refused", 110, 0, 29230},
                                           CutFailure{"the knife's network lost", 0, 1, 29265},
                                           CutFailure{"the web's network lost", 0, 2, 29265}));

}  // namespace
