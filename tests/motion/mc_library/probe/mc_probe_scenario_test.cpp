// The touch probe, the trigger abort and the digital cam switch through a booted NC
// manager with the library bound (McFixture with Drive::Library, the gear scenario's
// rig): X1 and X2 are POWERLINK drives run by the drive-control library, whose latch,
// cam controller, logic and variables blocks do the work; X1's trigger input 1 is raised
// by forcing it on its drive (184/185) while X1 moves; X2's digital output module 2
// evaluates its bound output each cycle and is read per cycle. The cam switch's output
// against X1's set position is a golden trace in golden/ (exact; written anew only with
// MC_GOLDEN_REGEN=1). MC_KV_EventMoveAbsolute starts at a forced edge of trigger input
// 2; MC_KV_DigitalCamSwitch drives the same output through the channel's bit functions.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <sstream>
#include "../couple/mc_gear_rig.hpp"
#include "orv10/mc/mc_event_move.h"
#include "orv10/mc/mc_probe.h"
#include "orv10/mc/mc_probe_kv.h"

namespace {

void golden(const std::string& name, const std::string& trace) {
  const std::string path = std::string(PROBE_GOLDEN_DIR) + "/" + name + ".txt";
  if (std::getenv("MC_GOLDEN_REGEN")) {
    std::ofstream(path) << trace;
    return;
  }
  std::ifstream f(path);
  ASSERT_TRUE(f.good()) << path << " (written with MC_GOLDEN_REGEN=1)";
  std::stringstream want;
  want << f.rdbuf();
  if (want.str() == trace) return;
  std::istringstream a(want.str()), b(trace);
  std::string la, lb;
  int line = 0;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  FAIL() << name << ": differs at line " << line + 1 << "\n want " << la << "\n got  " << lb;
}

struct Trace {
  unsigned short event, fb, v2;
};
std::vector<Trace>* g_traces = nullptr;
NC_NET_TRACE_INFO_MC_FB_FN g_next = nullptr;
void trace_fn(MC_NC_LIST* l, void* o, unsigned short a, unsigned short event, unsigned short fb, unsigned short v2,
              unsigned short v3) {
  if (g_traces) g_traces->push_back({event, fb, v2});
  if (g_next) g_next(l, o, a, event, fb, v2, v3);
}

struct Entry {
  uint16_t par;
  uint32_t value;
  uint8_t length;
};

class McProbeScenario : public mctest::GearRig {
 protected:
  void SetUp() override {
    GearRig::SetUp();
    if (HasFatalFailure()) return;
    g_traces = &traces;
    g_next = p_NetTraceInfo_MC_FB;
    p_NetTraceInfo_MC_FB = reinterpret_cast<NC_NET_TRACE_INFO_MC_FB_FN>(&trace_fn);
  }
  void TearDown() override {
    if (g_traces) p_NetTraceInfo_MC_FB = g_next;
    g_traces = nullptr;
    GearRig::TearDown();
  }
  // The list an axis got in this call, if it handed one over.
  std::vector<Entry> handed(ORV10AXIS_typ* x, bool& seen) {
    const MC_PAR_LIST& l = mc_obj_of(x)->parList;
    const bool in_flight = l.hdr.length > 0 && l.hdr.transferred == 0 && !l.hdr.accepted && !l.hdr.rejected;
    std::vector<Entry> v;
    if (in_flight && !seen)
      for (unsigned i = 0; i < l.hdr.length / 20u; ++i) {
        uint32_t x32 = 0;
        std::memcpy(&x32, l.entry[i].Value, l.entry[i].ValueLength <= 4 ? l.entry[i].ValueLength : 4);
        v.push_back({l.entry[i].ParID, x32, l.entry[i].ValueLength});
      }
    seen = in_flight;
    return v;
  }
  // X1 moving on at constant velocity in the positive direction.
  void runX1(MC_MoveVelocity_typ& v, float velocity = 3.0f) {
    v.Axis = x1;
    v.Velocity = velocity;
    v.Acceleration = v.Deceleration = 30.0f;
    v.Execute = 1;
    for (int i = 0; i < 300 && !v.Error; ++i) {
      MC_MoveVelocity(&v);
      step();
    }
    ASSERT_FALSE(v.Error) << v.ErrorID << ": " << logText();
  }
  // Trigger input 1 of X1's drive taken over by its force function (184, written while
  // the controller is off), low; then raised and lowered by the force value (185).
  void forceTrigger1() { forceTriggers(0x08); }
  void forceTriggers(uint8_t force) {
    power[0].Enable = 0;
    for (int i = 0; i < 3000 && power[0].Status; ++i) step();
    ASSERT_FALSE(power[0].Status);
    const uint8_t low = 0;
    ASSERT_EQ(acyc(1, 185, &low, 1).at(2), 185u);
    const auto a = acyc(1, 184, &force, 1);
    ASSERT_EQ(a.at(2), 184u) << "error " << int(a.at(4)) + 256 * int(a.at(5));
    power[0].Enable = 1;
    for (int i = 0; i < 3000 && !power[0].Status; ++i) step();
    ASSERT_TRUE(power[0].Status);
  }
  void trigger1(bool on) { triggers(on ? 0x08 : 0x00); }
  void triggers(uint8_t value) { ASSERT_EQ(acyc(1, 185, &value, 1).at(2), 185u); }
  MC_TouchProbe_typ probe() {
    MC_TouchProbe_typ b{};
    b.Axis = x1;
    b.TriggerInput = {20, 0, 11, 1};
    b.Execute = 1;
    return b;
  }
  // Calls the probe (and the velocity move) until it waits for its latch.
  void waiting(MC_TouchProbe_typ& b, MC_MoveVelocity_typ& v) {
    for (int i = 0; i < 3000 && b.state != 10 && !b.Error; ++i) {
      MC_TouchProbe(&b);
      MC_MoveVelocity(&v);
      step();
    }
    ASSERT_EQ(b.state, 10u) << b.ErrorID << ": " << logText();
  }
  std::vector<Trace> traces;
};

TEST_F(McProbeScenario, TouchProbeRecordsX1AtTheTriggerEdge) {
  forceTrigger1();
  MC_MoveVelocity_typ v{};
  runX1(v);
  MC_TouchProbe_typ b = probe();
  bool seen = false;
  std::vector<std::vector<Entry>> lists;
  std::vector<int32_t> at;  // X1's position in the call that handed the list over
  for (int i = 0; i < 3000 && b.state != 10 && !b.Error; ++i) {
    const int32_t pos = x1->position;
    MC_TouchProbe(&b);
    const auto l = handed(x1, seen);
    if (!l.empty()) {
      lists.push_back(l);
      at.push_back(pos);
    }
    MC_MoveVelocity(&v);
    step();
  }
  ASSERT_EQ(b.state, 10u) << b.ErrorID << ": " << logText();
  ASSERT_FALSE(lists.empty());
  const uint32_t arm = static_cast<uint32_t>(at[0]) - 2147483647u;
  const std::vector<Entry> want = {{777, 0x9E07, 2}, {0x9E0F, 111, 2}, {0x9E17, 463, 2},
                                   {0x9E1F, 0, 1},   {0x9E67, arm, 4}, {0x9E07, 4, 2}};
  ASSERT_EQ(lists[0].size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(lists[0][i].par, want[i].par) << i;
    EXPECT_EQ(lists[0][i].value, want[i].value) << i;
    EXPECT_EQ(lists[0][i].length, want[i].length) << i;
  }
  EXPECT_EQ(b.readOffset < MC_CYC_IMAGE, true);
  for (int i = 0; i < 20; ++i) {
    MC_TouchProbe(&b);
    MC_MoveVelocity(&v);
    step();
    ASSERT_FALSE(b.Done) << "no edge yet, cycle " << i;
    ASSERT_TRUE(b.Busy);
  }
  trigger1(true);
  for (int i = 0; i < 50 && !b.Done && !b.Error; ++i) {
    MC_TouchProbe(&b);
    MC_MoveVelocity(&v);
    step();
  }
  ASSERT_TRUE(b.Done) << b.ErrorID;
  const int32_t latched = read32(1, 0x9E67);
  EXPECT_NE(static_cast<uint32_t>(latched), arm) << "the drive latched";
  const MC_OBJ* o = mc_obj_of(x1);
  EXPECT_FLOAT_EQ(b.RecordedPosition, static_cast<float>(latched - o->periodBase) * o->invFactor);
  trigger1(false);
}

// MC_KV_TouchProbe on X1's actual position (111): the NC manager reads 111 as the I4 the
// drive answers, the latch and the event counter run on X1's drive, the read list of the
// latch's result and window difference comes back, and a rising edge of trigger input 1
// is recorded with its value and its place in the period (in 111's units).
TEST_F(McProbeScenario, KvTouchProbeRecordsX1ActualPositionAtTheTriggerEdge) {
  forceTrigger1();
  MC_MoveVelocity_typ v{};
  runX1(v);
  MC_KV_TouchProbe_typ b{};
  b.Axis = x1;
  b.TriggerParID = 463;
  b.PositionParID = 111;
  b.Edge = 0;
  b.Period = 1000.0f;
  b.Mode = 4;  // no window: every capture counts
  b.Enable = 1;
  for (int i = 0; i < 3000 && b.state != 50 && !b.Error; ++i) {
    MC_KV_TouchProbe(&b);
    MC_MoveVelocity(&v);
    step();
  }
  ASSERT_EQ(b.state, 50u) << b.ErrorID << ": " << logText();
  EXPECT_TRUE(b.Valid);
  EXPECT_EQ(b.RecordCount, 0u);
  const int32_t start = b.periodStart;
  EXPECT_EQ(b.period, 1000) << "the period in the recorded ParID's own units";
  trigger1(true);
  for (int i = 0; i < 100 && b.RecordCount == 0 && !b.Error; ++i) {
    MC_KV_TouchProbe(&b);
    MC_MoveVelocity(&v);
    step();
  }
  ASSERT_EQ(b.RecordCount, 1u) << b.ErrorID << ": " << logText();
  const int32_t latched = read32(1, static_cast<uint16_t>(0x9E00u + b.latchSlot + 8u * 12u));
  EXPECT_EQ(b.RecordedValue, latched);
  int64_t r = (static_cast<int64_t>(latched) - start) % b.period;
  if (r < 0) r += b.period;
  EXPECT_FLOAT_EQ(b.RecordedPosition, static_cast<float>(r));
  EXPECT_GE(b.RecordedPosition, 0.0f);
  EXPECT_LT(b.RecordedPosition, static_cast<float>(b.period));
  EXPECT_FALSE(b.Error);
  trigger1(false);
  b.Enable = 0;
  for (int i = 0; i < 300 && b.Busy; ++i) {
    MC_KV_TouchProbe(&b);
    step();
  }
  EXPECT_FALSE(b.Busy);
}

TEST_F(McProbeScenario, AbortTriggerEndsTheWaitingProbe) {
  MC_MoveVelocity_typ v{};
  runX1(v);
  MC_TouchProbe_typ b = probe();
  waiting(b, v);
  MC_AbortTrigger_typ a{};
  a.Axis = x1;
  a.TriggerInput = {20, 0, 11, 1};
  a.Execute = 1;
  MC_AbortTrigger(&a);
  EXPECT_TRUE(a.Done) << a.ErrorID;
  traces.clear();
  MC_TouchProbe(&b);
  EXPECT_TRUE(b.CommandAborted);
  EXPECT_FALSE(b.Busy);
  bool named = false;
  for (const Trace& t : traces)
    if (t.fb == 50 && t.v2 == 2) named = true;
  EXPECT_TRUE(named) << "the probe's trace names FB id 2";
  a.Execute = 0;
  MC_AbortTrigger(&a);
  MC_AbortTrigger_typ none{};
  none.Axis = x1;
  none.TriggerInput = {20, 0, 11, 1};
  none.Execute = 1;
  MC_AbortTrigger(&none);
  EXPECT_TRUE(none.Error);
  EXPECT_EQ(none.ErrorID, 29271u) << "no probe enabled any more";
}

// X2's output 1 of module 2 by two cams over X1's set position: per cycle X1's set
// position and the output bit.
TEST_F(McProbeScenario, DigitalCamSwitchOnX2FollowsX1) {
  MC_DigitalCamSwitch_typ s{};
  s.Axis = x1;
  s.OutputAxis = x2;
  s.OutputModule = 2;
  s.OutputNumber = 1;
  s.EnableMask = 1;
  s.Switches.FirstOnPosition[0] = 2.0f;
  s.Switches.LastOnPosition[0] = 4.0f;
  s.Switches.FirstOnPosition[1] = 6.0f;
  s.Switches.LastOnPosition[1] = 7.0f;
  s.Enable = 1;
  for (int i = 0; i < 3000 && s.state != 11 && !s.Error; ++i) {
    MC_DigitalCamSwitch(&s);
    step();
  }
  ASSERT_EQ(s.state, 11u) << s.ErrorID << ": " << logText();
  ASSERT_TRUE(s.InOperation);
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 3.0f;
  v.Acceleration = v.Deceleration = 30.0f;
  v.Execute = 1;
  std::string trace;
  const MC_OBJ* o = mc_obj_of(x1);
  int switches = 0, last = 0;
  for (int i = 0; i < 2000; ++i) {
    MC_DigitalCamSwitch(&s);
    MC_MoveVelocity(&v);
    step();
    const int32_t p = read32(1, 428);
    const int out = static_cast<int>(read32(2, 5642) & 1);
    if (out != last) ++switches;
    last = out;
    // on inside the cams (drive units: factor 1000), but within one cycle's travel of an edge
    const bool inside = (p >= 2000 && p <= 4000) || (p >= 6000 && p <= 7000);
    const bool near_edge = std::abs(p - 2000) <= 30 || std::abs(p - 4000) <= 30 || std::abs(p - 6000) <= 30 ||
                           std::abs(p - 7000) <= 30;
    if (!near_edge) {
      EXPECT_EQ(out, inside ? 1 : 0) << "cycle " << i << " at " << p;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%d %d %d\n", i, p, out);
    trace += line;
    if (static_cast<float>(p) * o->invFactor > 9.0f) break;
  }
  EXPECT_EQ(switches, 4) << "on and off at both cams";
  golden("camswitch_x2_by_x1", trace);
  s.Enable = 0;
  for (int i = 0; i < 100 && (s.Busy || s.InOperation); ++i) {
    MC_DigitalCamSwitch(&s);
    step();
  }
  EXPECT_FALSE(s.InOperation);
  EXPECT_EQ(read32(2, 5776 + 2), 292) << "the output tied to the constant zero";
}

// X2's digital I/O words travel in its cyclic data: MC_ReadDigitalOutput on module 2,
// output 1 (HardwareCode 4) is Valid and follows what MC_DigitalCamSwitch switches there
// per cycle against X1's set position; MC_ReadDigitalInput on module 2, input 4 reads the
// input word the test sets on the drive (5634).
TEST_F(McProbeScenario, DigitalOutputAndInputReadThroughTheCyclicData) {
  ASSERT_EQ(mc_u8(x2, NC_AX_HARDWARE_CODE), 4u);
  MC_DigitalCamSwitch_typ s{};
  s.Axis = x1;
  s.OutputAxis = x2;
  s.OutputModule = 2;
  s.OutputNumber = 1;
  s.EnableMask = 1;
  s.Switches.FirstOnPosition[0] = 2.0f;
  s.Switches.LastOnPosition[0] = 4.0f;
  s.Enable = 1;
  MC_ReadDigitalOutput_typ rd{};
  rd.Axis = x2;
  rd.Output = {2, 1};
  rd.Enable = 1;
  for (int i = 0; i < 3000 && (s.state != 11 || !rd.Valid) && !s.Error && !rd.Error; ++i) {
    MC_DigitalCamSwitch(&s);
    MC_ReadDigitalOutput(&rd);
    step();
  }
  ASSERT_EQ(s.state, 11u) << s.ErrorID << ": " << logText();
  ASSERT_TRUE(rd.Valid) << rd.ErrorID << ": " << logText();
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 3.0f;
  v.Acceleration = v.Deceleration = 30.0f;
  v.Execute = 1;
  const MC_OBJ* o = mc_obj_of(x1);
  std::vector<int> drive, block;  // the drive's output word bit and the block's Value per cycle
  for (int i = 0; i < 2000; ++i) {
    MC_DigitalCamSwitch(&s);
    MC_MoveVelocity(&v);
    MC_ReadDigitalOutput(&rd);
    step();
    ASSERT_TRUE(rd.Valid) << i << ": " << rd.ErrorID;
    drive.push_back(static_cast<int>(read32(2, 5642) & 1));
    block.push_back(rd.Value);
    if (static_cast<float>(read32(1, 428)) * o->invFactor > 5.0f) break;
  }
  // the block shows the drive's bit of a fixed few cycles before (the cyclic data's way)
  int lag = -1;
  for (int k = 0; k <= 5 && lag < 0; ++k) {
    bool same = true;
    for (size_t i = static_cast<size_t>(k); i < block.size() && same; ++i) same = block[i] == drive[i - k];
    if (same) lag = k;
  }
  EXPECT_GE(lag, 0) << "the block follows the drive's output word";
  int switches = 0;
  for (size_t i = 1; i < block.size(); ++i) switches += block[i] != block[i - 1];
  EXPECT_EQ(switches, 2) << "on and off at the cam";
  MC_ReadDigitalInput_typ in{};
  in.Axis = x2;
  in.Input = {2, 4};
  in.Enable = 1;
  for (uint16_t word : {uint16_t{0x0008}, uint16_t{0x0000}}) {
    ASSERT_EQ(acyc(2, 5634, &word, 2).at(2), 5634 & 0xFF);
    for (int i = 0; i < 20; ++i) {
      MC_ReadDigitalInput(&in);
      step();
    }
    ASSERT_TRUE(in.Valid) << in.ErrorID << ": " << logText();
    EXPECT_EQ(in.Value, word ? 1 : 0) << word;
  }
}

// MC_KV_EventMoveAbsolute in mode 1 on X1, trigger input 2 (464) as the event: waiting
// until the edge, then the drive's own movement to the target, Done only after it.
TEST_F(McProbeScenario, EventMoveAbsoluteStartsAtTheTrigger2Edge) {
  forceTriggers(0x10);
  MC_KV_EventMoveAbsolute_typ e{};
  e.Axis = x1;
  e.Event.ParID = 464;
  e.Event.Edge = 0;
  e.Position = 2.0f;
  e.Velocity = 3.0f;
  e.Acceleration = e.Deceleration = 30.0f;
  e.Mode = 1;
  e.Enable = 1;
  for (int i = 0; i < 3000 && !e.WaitingForEvent && !e.Error; ++i) {
    MC_KV_EventMoveAbsolute(&e);
    step();
  }
  ASSERT_TRUE(e.WaitingForEvent) << e.ErrorID << ": " << logText();
  const int32_t start = read32(1, 428);
  for (int i = 0; i < 50; ++i) {
    MC_KV_EventMoveAbsolute(&e);
    step();
    ASSERT_FALSE(e.Done) << "no event yet, cycle " << i;
  }
  EXPECT_EQ(read32(1, 428), start) << "X1 stands until the event";
  triggers(0x10);
  int cycles = 0, reached = -1;
  for (; cycles < 5000 && !e.Done && !e.Error; ++cycles) {
    MC_KV_EventMoveAbsolute(&e);
    step();
    if (cycles == 20) {
      EXPECT_NE(read32(1, 428), start) << "the event started the movement";
    }
    if (reached < 0 && read32(1, 428) == 2000) reached = cycles;
  }
  ASSERT_TRUE(e.Done) << e.ErrorID << ": " << logText();
  EXPECT_EQ(read32(1, 428), 2000) << "at the target";
  ASSERT_GE(reached, 0);
  EXPECT_GE(cycles - 1, reached) << "Done with the target reached, not before";
  EXPECT_GT(cycles, 50) << "a movement of about 0.7 s";
}

// MC_KV_DigitalCamSwitch on X2 with X1 as master, the same two cams in each record, routed
// through the channel's bit functions to output 1 of module 2 and read back as
// OutputState: the output and OutputState per cycle as X1 moves.
TEST_F(McProbeScenario, KvDigitalCamSwitchOnX2FollowsX1) {
  auto s = std::make_unique<MC_KV_DigitalCamSwitch_typ>();
  std::memset(s.get(), 0, sizeof *s);
  s->Axis = x1;
  s->OutputAxis = x2;
  s->OutputModule = 2;
  s->OutputNumber = 1;
  for (auto& r : s->Records) {  // every record with cams: the drive refuses a count of 0
    r.FirstOnPosition[0] = 2.0f;
    r.LastOnPosition[0] = 4.0f;
    r.FirstOnPosition[1] = 6.0f;
    r.LastOnPosition[1] = 7.0f;
  }
  s->EnableDigitalOutput = 1;
  s->ReadOutputState = 1;
  s->Enable = 1;
  for (int i = 0; i < 3000 && s->state != 18 && !s->Error; ++i) {
    MC_KV_DigitalCamSwitch(s.get());
    step();
  }
  ASSERT_EQ(s->state, 18u) << s->ErrorID << ": " << logText() << " X2 " << errorOf(x2) << parIds(2);
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 3.0f;
  v.Acceleration = v.Deceleration = 30.0f;
  v.Execute = 1;
  int switches = 0, last = 0, state_agrees = 0, n = 0;
  for (int i = 0; i < 2000; ++i) {
    MC_KV_DigitalCamSwitch(s.get());
    MC_MoveVelocity(&v);
    step();
    const int32_t p = read32(1, 428);
    const int out = static_cast<int>(read32(2, 5642) & 1);
    if (out != last) ++switches;
    last = out;
    const bool inside = (p >= 2000 && p <= 4000) || (p >= 6000 && p <= 7000);
    const bool near_edge = std::abs(p - 2000) <= 30 || std::abs(p - 4000) <= 30 || std::abs(p - 6000) <= 30 ||
                           std::abs(p - 7000) <= 30;
    if (!near_edge) {
      EXPECT_EQ(out, inside ? 1 : 0) << "cycle " << i << " at " << p;
      ++n;
      state_agrees += s->OutputState == (inside ? 1 : 0);
    }
    if (p > 9000) break;
  }
  EXPECT_EQ(switches, 4) << "on and off at both cams";
  EXPECT_GE(state_agrees, n - 8) << "OutputState from the collecting bit function, read cyclically: two cycles late at most per edge";
  EXPECT_EQ(s->ActiveRecord, 0u);
  s->Enable = 0;
  for (int i = 0; i < 100 && (s->Busy || s->InOperation); ++i) {
    MC_KV_DigitalCamSwitch(s.get());
    step();
  }
  EXPECT_FALSE(s->InOperation);
  EXPECT_FALSE(s->Error) << s->ErrorID;
  EXPECT_EQ(read32(2, 5776 + 2), 292) << "the output tied to the constant zero";
}

}  // namespace
