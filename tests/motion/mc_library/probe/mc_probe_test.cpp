// The touch probe and the trigger abort: their arithmetic alone, and the blocks on a drive
// channel wired by hand (its real axis), the NC manager's outcome of each list and the
// drive's latch (its result value in the cyclic image) given by the test.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "mc_globals.h"
#include "mc_probe_math.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_probe.h"
#include "probe_lock_round.hpp"

namespace {

// ---- the arithmetic ----

struct PeriodCase {
  // The expected result is value minus base, reduced modulo the period into 0 to period - 1. A
  // negative remainder is lifted by one period: 995 - 1000 = -5, and -5 + 1000 = 995. The last row
  // checks that the subtraction wraps in 32 bits: INT32_MIN - 1 gives INT32_MAX.
  int32_t value, base, period, expected;
};
TEST(McProbeMath, LatchedValueInThePeriod) {
  const PeriodCase cases[] = {
      {1250, 1000, 1000, 250},
      {2000, 1000, 1000, 0},    // exactly at the period end: the next period's start
      {1999, 1000, 1000, 999},
      {995, 1000, 1000, 995},   // five below the period start
      {1000, 1000, 1000, 0},
      {-5, 0, 100, 95},
      {1234567, 0, 0, 1234567}, // no period: only the base comes off
      {INT32_MIN, 1, 0, INT32_MAX},
  };
  for (const PeriodCase& c : cases)
    EXPECT_EQ(McProbeInPeriod(c.value, c.base, c.period), c.expected) << c.value << " base " << c.base;
}

// Both ends belong to the window. When the first end is above the last, the window runs across the
// period end: 900..100 takes 950 and 50 but refuses 500. Equal ends leave a window of one
// position.
TEST(McProbeMath, Window) {
  struct W {
    int32_t a, b, p;
    int in;
  } const cases[] = {{10, 20, 10, 1}, {10, 20, 20, 1}, {10, 20, 21, 0}, {10, 20, 9, 0},
                     {900, 100, 950, 1}, {900, 100, 50, 1}, {900, 100, 900, 1}, {900, 100, 100, 1},
                     {900, 100, 500, 0}, {5, 5, 5, 1}};
  for (const W& w : cases) EXPECT_EQ(McProbeInWindow(w.a, w.b, w.p), w.in) << w.a << ".." << w.b << " " << w.p;
}

TEST(McProbeMath, TriggerInput) {
  struct T {
    // The reference is refused with 29237 when its edge is above 1 or its probe number lies
    // outside 1 to 8. A non-zero used is the number the block is already tied to, so number 2
    // fails with used 1, while used 0 leaves the choice open.
    MC_TRIGGER_REF t;
    uint8_t used;
    uint16_t err;
  } const cases[] = {
      {{20, 0, 11, 1}, 0, 0},   {{22, 1, 10, 8}, 8, 0},   {{21, 0, 11, 1}, 0, 29237},
      {{20, 2, 11, 1}, 0, 29237}, {{20, 0, 12, 1}, 0, 29237}, {{20, 0, 11, 0}, 0, 29237},
      {{20, 0, 11, 9}, 0, 29237}, {{20, 0, 11, 2}, 1, 29237}};
  for (const T& c : cases) EXPECT_EQ(McProbeTriggerCheck(&c.t, c.used), c.err) << int(c.t.ProbeNumber);
}

// The limit is multiplied by the factor and rounded to the nearest drive unit, the third argument
// being half a drive unit in user units, with the sign kept. A result beyond 32 bits stops at
// INT32_MAX, since converting such a float straight to an integer is undefined in C++.
TEST(McProbeMath, WindowLimitsInDriveUnits) {
  EXPECT_EQ(McProbeToDrive(1.25f, 100.0f, 0.005f), 125);
  EXPECT_EQ(McProbeToDrive(-1.25f, 100.0f, 0.005f), -125);
  EXPECT_EQ(McProbeToDrive(0.0f, 100.0f, 0.005f), 0);
  EXPECT_EQ(McProbeToDrive(1e30f, 100.0f, 0.005f), INT32_MAX);
}

// ---- the blocks on a hand-wired channel ----

struct Entry {
  // One list entry in comparable form: the parameter number, up to four value bytes widened into
  // an integer, and the length the block gave, which is checked separately because widening hides
  // it.
  uint16_t par;
  uint32_t value;
  uint8_t length;
};
struct Trace {
  unsigned short event, fb, v2;
};
// The trace hook is a plain function pointer and carries no fixture, so the running test's vector
// is reached through this global. It is null outside a test, and trace_fn then drops the event.
std::vector<Trace>* g_traces = nullptr;
void trace_fn(MC_NC_LIST*, void*, unsigned short, unsigned short event, unsigned short fb, unsigned short v2,
              unsigned short) {
  if (g_traces) g_traces->push_back({event, fb, v2});
}

// Both constants are in drive units. With the fixture's factor of 100 the period is 360.0 user
// units, and the base, the start of the current period, lies two periods up.
constexpr int32_t kPeriod = 36000;
constexpr int32_t kBase = 72000;

// One cycle is a call of the block followed by serve(), which plays both the NC manager and the
// drive. Tests that need a state in between call the block without serve().
class McProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    MC_OBJ* o = rig.obj(0);
    // The three scale values have to agree: 1 / 100 = 0.01, and half of that is 0.005. A change to
    // one without the others shifts conversions or rounding.
    o->factor = 100;
    o->invFactor = 0.01f;
    o->halfInvFactor = 0.005f;
    o->period = kPeriod;
    o->periodBase = kBase;
    // The axis stands 1000 drive units into the period; the arming value expected of a first start
    // is computed from this position.
    rig.ax(0)->position = kBase + 1000;
    g_traces = &traces;
    // The hook is global to the process, so the previous one is kept and put back in TearDown;
    // otherwise it would outlive the vector it writes to.
    saved_trace = p_NetTraceInfo_MC_FB;
    p_NetTraceInfo_MC_FB = reinterpret_cast<NC_NET_TRACE_INFO_MC_FB_FN>(&trace_fn);
  }
  void TearDown() override {
    p_NetTraceInfo_MC_FB = saved_trace;
    g_traces = nullptr;
  }
  // The zeroed block has seen no Execute yet, so its first call with Execute at 1 counts as a
  // rising edge and starts it.
  MC_TouchProbe_typ probe(uint8_t number = 1) {
    MC_TouchProbe_typ b{};
    b.Axis = rig.ax(0);
    b.TriggerInput = {20, 0, 11, number};
    b.Execute = 1;
    return b;
  }
  // The NC manager accepts each list handed over (or rejects it), the cyclic areas rotate.
  void serve(const MC_TouchProbe_typ* b = nullptr) {
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    // A list is answered once: there must be a call since the last serve(), and the list must not
    // have an outcome yet. Without the second check a test's own accept or reject could be
    // followed by another.
    if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) {
      std::vector<Entry> v;
      for (unsigned i = 0; i < rig.entries(); ++i) {
        const MC_PAR_ENTRY& e = rig.list().entry[i];
        // The integer starts at zero because an entry may hold only one or two bytes; the rest
        // must not keep stray content.
        uint32_t x = 0;
        std::memcpy(&x, e.Value, std::min<unsigned>(e.ValueLength, 4));
        v.push_back({e.ParID, x, e.ValueLength});
        // These eight numbers are the latch results of slots 0 to 7, at 0x9E00 + slot + 96, so
        // slot 7 has 0x9E67. Keeping the armed value here makes the image show it until a test
        // calls latch().
        if (e.ParID >= 0x9E60u && e.ParID < 0x9E68u) drive_latch = static_cast<int32_t>(x);  // armed
      }
      lists.push_back(v);
      if (reject_next) {
        // The rejection is used up by one list, so a later start in the same test is accepted
        // again.
        rig.reject();
        reject_next = false;
      } else {
        rig.accept();
      }
    }
    served = rig.calls.size();
    // The result is copied afresh on each pass, as cyclic data would bring it, and only in states
    // 6 to 199, where the block's readOffset is taken as the place to write.
    if (b && b->state >= 6 && b->state < 200) std::memcpy(rig.mcmod(0)->cyc.image + b->readOffset, &drive_latch, 4);
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    // Both counters go one past the larger of the rotation target and the sent count, so a pending
    // rotation is over after one pass: target 7 with 4 sent gives 8. The cast wraps 255 + 1 to 0.
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  // The condition is tested before the first call, so a block that already meets it is not called
  // at all. Running out of passes is not reported here; the caller has to check the outcome.
  template <class F>
  void run(MC_TouchProbe_typ& b, F done, int max = 40) {
    for (int i = 0; i < max && !done(); ++i) {
      MC_TouchProbe(&b);
      serve(&b);
    }
  }
  // State 10 is the wait for the latch. Stopping on Error as well lets the failure message show
  // the ErrorID. A failed ASSERT leaves only this helper, and the calling test goes on.
  void waiting(MC_TouchProbe_typ& b) {
    run(b, [&] { return b.state == 10 || b.Error; });
    ASSERT_EQ(b.state, 10u) << b.ErrorID;
  }
  // The drive latches: its result value in the cyclic image.
  void latch(const MC_TouchProbe_typ& b, int32_t value) {
    // Both copies are needed: the image serves a direct call of the block, and drive_latch keeps
    // the next serve() from writing the old result over it.
    drive_latch = value;
    std::memcpy(rig.mcmod(0)->cyc.image + b.readOffset, &value, 4);
  }
  // Bytes 2 and 3 of a probe number's row hold its latch slot plus one, so that 0 can mean no
  // latch. On a cleared row this returns 65535, so call it only after a start has assigned a slot.
  uint16_t slot(uint8_t number = 1) {
    uint16_t s = 0;
    std::memcpy(&s, &rig.mcmod(0)->probeTable[number - 1][2], 2);
    return static_cast<uint16_t>(s - 1u);
  }
  uint8_t owner(uint8_t number = 1) { return rig.mcmod(0)->probeTable[number - 1][0]; }
  // Makes all eight probe numbers free: owner 255 and no latch. It has to run before the first
  // block starts, because it would also wipe the ownership of a running one.
  void clearTable() {
    for (unsigned i = 0; i < 8; ++i) {
      std::memset(rig.mcmod(0)->probeTable[i], 0, 4);
      rig.mcmod(0)->probeTable[i][0] = 255;
    }
  }
  mctest::ChannelRig rig;
  // The number of rig calls already looked at by serve(); a difference from rig.calls.size() marks
  // a new handover.
  size_t served = 0;
  bool reject_next = false;
  int32_t drive_latch = 0;  // the drive's latch result
  std::vector<std::vector<Entry>> lists;
  std::vector<Trace> traces;
  NC_NET_TRACE_INFO_MC_FB_FN saved_trace = nullptr;
};

TEST_F(McProbe, FirstStartCreatesTheLatchAndRecordsInThePeriod) {
  clearTable();
  MC_TouchProbe_typ b = probe();
  waiting(b);
  ASSERT_FALSE(lists.empty());
  const std::vector<Entry>& l = lists.front();
  const uint16_t s = slot();
  EXPECT_EQ(s, 7u) << "the first latch of the channel";
  // Arming writes a value 2147483647 units below the present position, here 73000 - 2147483647 =
  // -2147410647. It is far from where the axis is, so a changed result shows that the drive has
  // latched.
  const int32_t arm = static_cast<int32_t>(static_cast<uint32_t>(kBase + 1000) - 2147483647u);
  // Parameter numbers are 0x9E00 + slot + 8 * n; for slot 7 the edge (n = 3) is 0x9E1F and the
  // result (n = 12) is 0x9E67. The order matters: the entry that switches the latch on comes last,
  // when its settings and the armed value are in place.
  const std::vector<Entry> want = {{777, 0x9E07u, 2},       {0x9E0F, mc_parid_real[109], 2}, {0x9E17, 463, 2},
                                   {0x9E1F, 0, 1},          {0x9E67, static_cast<uint32_t>(arm), 4},
                                   {0x9E07, 4, 2}};
  ASSERT_EQ(l.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(l[i].par, want[i].par) << i;
    EXPECT_EQ(l[i].value, want[i].value) << i;
    EXPECT_EQ(l[i].length, want[i].length) << i;
  }
  EXPECT_EQ(rig.calls.front().subject, 567u);
  EXPECT_EQ(rig.calls.front().action, 2560u);
  EXPECT_EQ(rig.calls.front().fb, 50u);
  EXPECT_TRUE(rig.mcmod(0)->vlxStacks[11].created[7]) << "marked created with the accepted list";
  MC_TouchProbe(&b);
  EXPECT_TRUE(b.Busy);
  EXPECT_FALSE(b.Done) << "the armed value is not a latch";
  // The latched value is 109234; less the base 72000 that is 37234, and less one period 1234,
  // recorded as 12.34.
  latch(b, kBase + kPeriod + 1234);  // in the next period
  MC_TouchProbe(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_FALSE(b.Busy);
  EXPECT_FLOAT_EQ(b.RecordedPosition, 1234 * 0.01f);
  MC_TouchProbe(&b);
  EXPECT_TRUE(b.Done) << "held while Execute stays";
  EXPECT_FLOAT_EQ(b.RecordedPosition, 1234 * 0.01f);
  EXPECT_EQ(owner(), 255u) << "the probe number is free again";
  b.Execute = 0;
  MC_TouchProbe(&b);
  EXPECT_FALSE(b.Done);
  EXPECT_EQ(b.RecordedPosition, 0.0f);
}

// Recorded positions by latched value: the period end itself is the period's start.
TEST_F(McProbe, RecordedPositionByLatchedValue) {
  // A value below the base counts back from the period end: kBase - 500 gives -500, plus 36000 is
  // 35500, recorded as 355.0.
  struct C {
    int32_t value;
    float recorded;
  } const cases[] = {{kBase + 100, 1.0f}, {kBase + kPeriod, 0.0f}, {kBase - 500, (kPeriod - 500) * 0.01f},
                     {kBase + kPeriod - 1, (kPeriod - 1) * 0.01f}};
  clearTable();
  for (const C& c : cases) {
    // A fresh block per case can reuse probe number 1 because the one before gave it up on Done,
    // although its Execute never fell.
    MC_TouchProbe_typ b = probe();
    waiting(b);
    latch(b, c.value);
    MC_TouchProbe(&b);
    ASSERT_TRUE(b.Done) << c.value;
    EXPECT_FLOAT_EQ(b.RecordedPosition, c.recorded) << c.value;
  }
}

TEST_F(McProbe, ReExecutedUnchangedSendsOnlyTheArming) {
  clearTable();
  MC_TouchProbe_typ b = probe();
  waiting(b);
  latch(b, kBase + 10);
  MC_TouchProbe(&b);
  ASSERT_TRUE(b.Done);
  // The block must be called once with Execute at 0, or the following 1 is not a rising edge.
  b.Execute = 0;
  MC_TouchProbe(&b);
  b.Execute = 1;
  // The axis is moved so that the new arming value differs from the first; a block that resent the
  // old one would fail the check below.
  rig.ax(0)->position = kBase + 5;
  const size_t n = lists.size();
  waiting(b);
  ASSERT_EQ(lists.size(), n + 1);
  ASSERT_EQ(lists.back().size(), 1u);
  EXPECT_EQ(lists.back()[0].par, 0x9E00u + slot() + 96u);
  EXPECT_EQ(lists.back()[0].value, static_cast<uint32_t>(kBase + 5) - 2147483647u);
  b.Execute = 0;
  MC_TouchProbe(&b);
  b.TriggerInput.Edge = 1;
  b.Execute = 1;
  // This call is made by hand because waiting() tests the state first, and the state 10 of the
  // earlier start could end it before the new start is seen.
  MC_TouchProbe(&b);  // a new edge while waiting: a new start
  serve(&b);
  waiting(b);
  const std::vector<Entry>& l = lists.back();
  // Only the changed edge is rewritten, enclosed by switching the latch off and on; the source and
  // the recorded parameter stay as the drive has them. Arming comes before the switch-on here too.
  ASSERT_EQ(l.size(), 4u) << "off, the edge, arming, on";
  EXPECT_EQ(l[0].value, 0u);
  EXPECT_EQ(l[1].par, 0x9E00u + slot() + 24u);
  EXPECT_EQ(l[1].value, 1u);
  EXPECT_EQ(l[3].value, 4u);
}

// With a period, window positions must be at least 0 and below the period: 360.0 * 100 = 36000
// equals kPeriod and is already outside. A refused start ends in the first call.
TEST_F(McProbe, RefusedStarts) {
  struct C {
    const char* what;
    MC_TRIGGER_REF t;
    bool window;
    float first, last;
    uint16_t err;
  } const cases[] = {
      {"window at the period end", {20, 0, 11, 1}, true, 0.0f, 360.0f, 29246},
      {"window beyond the period", {20, 0, 11, 1}, true, 10.0f, 400.0f, 29246},
      {"window below 0", {20, 0, 11, 1}, true, -1.0f, 10.0f, 29246},
      {"edge", {20, 3, 11, 1}, false, 0, 0, 29237},
      {"source", {21, 0, 11, 1}, false, 0, 0, 29237},
  };
  clearTable();
  for (const C& c : cases) {
    MC_TouchProbe_typ b = probe();
    b.TriggerInput = c.t;
    b.WindowOnly = c.window;
    b.FirstPosition = c.first;
    b.LastPosition = c.last;
    MC_TouchProbe(&b);
    EXPECT_TRUE(b.Error) << c.what;
    EXPECT_EQ(b.ErrorID, c.err) << c.what;
    EXPECT_TRUE(lists.empty()) << c.what;
    b.Execute = 0;
    MC_TouchProbe(&b);
    EXPECT_FALSE(b.Error) << c.what;
  }
}

// The window's positions are REAL inputs scaled into drive positions: a value that is not
// finite, or beyond the drive's 32 bits once scaled, ends the start in 29217 before any
// list (once taken as 0 or a saturated end), with or without WindowOnly.
TEST_F(McProbe, WindowPositionsNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The largest magnitude that still scales into 32 bits, about 21474836 at factor 100. Floats are
  // 2 apart at this size, so the factor 1.001 used below lies clearly beyond it.
  const float limit = 2147483648.0f / static_cast<float>(rig.obj(0)->factor);
  clearTable();
  for (bool window : {false, true})
    for (int which = 0; which < 2; ++which)
      for (float v : {nan, inf, -inf, limit * 1.001f}) {
        MC_TouchProbe_typ b = probe();
        b.WindowOnly = window;
        (which ? b.LastPosition : b.FirstPosition) = v;
        MC_TouchProbe(&b);
        EXPECT_TRUE(b.Error) << which << " " << v;
        EXPECT_EQ(b.ErrorID, 29217u) << which << " " << v;
        EXPECT_TRUE(lists.empty()) << which << " " << v;
        b.Execute = 0;
        MC_TouchProbe(&b);
      }
}

TEST_F(McProbe, WindowWithoutPeriodIsNotRangeChecked) {
  clearTable();
  // With period 0 there is no range to check against and nothing to wrap. The window becomes
  // -500000 to 500000 drive units, and the latched -400000 comes back as -4000.0.
  rig.obj(0)->period = 0;
  rig.obj(0)->periodBase = 0;
  MC_TouchProbe_typ b = probe();
  b.WindowOnly = 1;
  b.FirstPosition = -5000.0f;
  b.LastPosition = 5000.0f;
  waiting(b);
  latch(b, -400000);
  MC_TouchProbe(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_FLOAT_EQ(b.RecordedPosition, -4000.0f);
}

TEST_F(McProbe, ChangedProbeNumberIsRefused) {
  clearTable();
  MC_TouchProbe_typ b = probe(1);
  waiting(b);
  b.Execute = 0;
  MC_TouchProbe(&b);
  // A block stays tied to the probe number of its first start, even after Execute has fallen;
  // another number needs another block.
  b.TriggerInput.ProbeNumber = 2;
  b.Execute = 1;
  MC_TouchProbe(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29237u);
}

// A latch outside the window keeps the block waiting; a wrapping window (first above last)
// takes positions at or after its start and at or before its end.
TEST_F(McProbe, WindowAcrossThePeriodEnd) {
  clearTable();
  MC_TouchProbe_typ b = probe();
  b.WindowOnly = 1;
  b.FirstPosition = 350.0f;  // 35000
  b.LastPosition = 10.0f;    // 1000
  waiting(b);
  // In drive units the window is 35000 up to the period end and 0 to 1000. The values 34999 and
  // 1001 miss it by one unit and 1000 is its last position. There is no new start between them, so
  // a refused value must leave the block ready for the next.
  const struct {
    int32_t value;
    bool taken;
  } seq[] = {{kBase + 20000, false}, {kBase + 34999, false}, {kBase + 1001, false}, {kBase + 1000, true}};
  for (const auto& s : seq) {
    latch(b, s.value);
    MC_TouchProbe(&b);
    EXPECT_EQ(bool(b.Done), s.taken) << s.value;
    EXPECT_EQ(bool(b.Busy), !s.taken) << s.value;
  }
  EXPECT_FLOAT_EQ(b.RecordedPosition, 10.0f);
  MC_TouchProbe_typ c = probe();
  c.WindowOnly = 1;
  c.FirstPosition = 350.0f;
  c.LastPosition = 10.0f;
  waiting(c);
  latch(c, kBase + 35500);
  MC_TouchProbe(&c);
  EXPECT_TRUE(c.Done);
  EXPECT_FLOAT_EQ(c.RecordedPosition, 355.0f);
}

TEST_F(McProbe, SecondProbeOnTheNumberAbortsTheFirst) {
  clearTable();
  MC_TouchProbe_typ a = probe(3), b = probe(3);
  waiting(a);
  const size_t n = lists.size();
  // The order matters: b takes over the number in its own call, and a learns of the loss only when
  // it is called next.
  MC_TouchProbe(&b);
  MC_TouchProbe(&a);
  EXPECT_TRUE(a.CommandAborted);
  EXPECT_FALSE(a.Busy);
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back().event, 0xFFBFu);
  EXPECT_EQ(traces.back().fb, 50u);
  EXPECT_EQ(traces.back().v2, 50u) << "aborted by another touch probe";
  waiting(b);
  EXPECT_EQ(lists.size(), n + 1);
  // The latch already exists and its settings are the same, yet all six entries are sent, because
  // what the drive holds is credited only to the block that wrote it.
  EXPECT_EQ(lists.back().size(), 6u) << "a new owner of the latch rewrites its parameters";
  EXPECT_EQ(rig.mcmod(0)->vlxStacks[11].used, 1u) << "one latch for the probe number";
  latch(b, kBase + 7);
  MC_TouchProbe(&b);
  EXPECT_TRUE(b.Done);
  MC_TouchProbe(&a);
  EXPECT_TRUE(a.CommandAborted) << "held while Execute stays";
  a.Execute = 0;
  MC_TouchProbe(&a);
  EXPECT_FALSE(a.CommandAborted);
}

TEST_F(McProbe, AbortTrigger) {
  clearTable();
  MC_AbortTrigger_typ t{};
  t.Axis = rig.ax(0);
  // Only the probe number is set and the other fields stay 0: the abort finds its probe by the
  // number alone.
  t.TriggerInput.ProbeNumber = 4;
  t.Execute = 1;
  MC_AbortTrigger(&t);
  EXPECT_TRUE(t.Error);
  EXPECT_EQ(t.ErrorID, 29271u) << "none enabled";
  t.Execute = 0;
  MC_AbortTrigger(&t);
  EXPECT_FALSE(t.Error);
  MC_TouchProbe_typ b = probe(4);
  waiting(b);
  t.Execute = 1;
  // The abort is Done within this call, without a list to the NC manager. The probe itself reports
  // CommandAborted at its own next call.
  MC_AbortTrigger(&t);
  EXPECT_TRUE(t.Done);
  EXPECT_FALSE(t.Error);
  MC_TouchProbe(&b);
  EXPECT_TRUE(b.CommandAborted);
  EXPECT_FALSE(b.Busy);
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back().event, 0xFFBFu);
  EXPECT_EQ(traces.back().fb, 50u);
  EXPECT_EQ(traces.back().v2, 2u) << "aborted by the trigger abort";
  t.TriggerInput.ProbeNumber = 9;
  t.Execute = 0;
  MC_AbortTrigger(&t);
  t.Execute = 1;
  MC_AbortTrigger(&t);
  EXPECT_EQ(t.ErrorID, 29237u);
}

TEST_F(McProbe, RejectedListEndsWith29230AndFreesTheNumber) {
  clearTable();
  MC_TouchProbe_typ b = probe();
  // Set before the first call, because serve() answers a list in the same pass in which the block
  // hands it over.
  reject_next = true;
  run(b, [&] { return b.Error; });
  EXPECT_EQ(b.ErrorID, 29230u);
  EXPECT_EQ(owner(), 255u);
}

// The locks of a touch probe that leaves a lock-holding state on an error, an abort or a
// lost network: the list while the latch's list travels (state 2), the list and the
// cyclic-data lock while the cyclic read's list travels (7). Each is given back by the
// call that leaves the state, once: when another holder has since taken the lock under
// the block's old ticket (its 8-bit counter gone round), the block's further calls,
// Execute still TRUE, free nothing of it.
struct HeldRow {
  const char* name;
  uint8_t at;  // 2 or 7
  int how;     // 0 the network lost, 1 Axis changed, 2 the list rejected, 3 another probe takes the number
};
class McProbeHeld : public McProbe, public ::testing::WithParamInterface<HeldRow> {};

// The test brings the block into the chosen state, ends it in the chosen way, checks that the
// locks are free, then has another holder take them under the block's old tickets and calls the
// block on.
TEST_P(McProbeHeld, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  const HeldRow& r = GetParam();
  clearTable();
  MC_TouchProbe_typ b = probe();
  // The block is called without run(), whose serve() would answer the list at once and end the
  // lock-holding state under test.
  MC_TouchProbe(&b);  // the latch's list handed over
  ASSERT_EQ(b.state, 2u);
  if (r.at == 7) {
    serve(&b);
    MC_TouchProbe(&b);  // accepted; the cyclic read's list handed over
    ASSERT_EQ(b.state, 7u);
    ASSERT_EQ(rig.mcmod(0)->cyc.lock.lock, 1u);
  }
  // This makes the later check for 0 meaningful: the lock was held and has been given back, rather
  // than never taken.
  ASSERT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the list travels";
  MC_TouchProbe_typ other = probe();
  switch (r.how) {
    case 0: rig.axes[0].put8(NC_AX_NET_UP, 0); break;
    case 1: b.Axis = rig.ax(1); break;
    case 2: rig.reject(); break;
    default: MC_TouchProbe(&other); break;  // takes probe number 1 (and waits for the list)
  }
  // A single call must both report the ending and release the locks. The other probe is not called
  // again before the checks, so it cannot have taken the list in between.
  MC_TouchProbe(&b);
  ASSERT_TRUE(b.Error || b.CommandAborted) << r.name;
  if (r.how == 2) {
    EXPECT_EQ(b.ErrorID, 29230u);
  }
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << r.name << ": the list given back with the state";
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 0u) << r.name << ": the cyclic-data lock given back";
  // The locks belong to axis 0, so it is named directly; in the rows with a changed axis b.Axis
  // points elsewhere by now.
  ORV10AXIS_typ* ax = rig.ax(0);
  uint8_t list = 0, cyc = 0;
  holdAtTicket([&](uint8_t* t) { return lockMcObjParArray(ax, t); },
               [&](uint8_t t) { return unlockMcObjParArray(ax, t); }, b.listTicket, &list);
  if (HasFatalFailure()) return;
  holdAtTicket([&](uint8_t* t) { return lockCyclData(ax, t); }, [&](uint8_t t) { return unlockCyclData(ax, t); },
               b.cycTicket, &cyc);
  if (HasFatalFailure()) return;
  // With matching tickets the lock itself could not tell a late release by the block from the
  // holder's own, so only the block's restraint keeps the locks at 1.
  for (int i = 0; i < 5; ++i) MC_TouchProbe(&b);
  EXPECT_TRUE(b.Error || b.CommandAborted) << r.name;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << r.name << ": the holder keeps its list lock";
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 1u) << r.name << ": the holder keeps its cyclic-data lock";
  // The holder's own release still succeeds, which shows that its tickets are valid to the end.
  EXPECT_EQ(unlockMcObjParArray(ax, list), 1);
  EXPECT_EQ(unlockCyclData(ax, cyc), 1);
}

// The rows are both lock-holding states times the four ways out. A further way needs a row for
// each state and its own case in the switch, whose default branch is the taken number.
INSTANTIATE_TEST_SUITE_P(Rows, McProbeHeld,
                         ::testing::Values(HeldRow{"latch_list_network_lost", 2, 0},
                                           HeldRow{"latch_list_axis_changed", 2, 1},
                                           HeldRow{"latch_list_rejected", 2, 2},
                                           HeldRow{"latch_list_number_taken", 2, 3},
                                           HeldRow{"cyclic_read_network_lost", 7, 0},
                                           HeldRow{"cyclic_read_axis_changed", 7, 1},
                                           HeldRow{"cyclic_read_rejected", 7, 2},
                                           HeldRow{"cyclic_read_number_taken", 7, 3}),
                         mctest::CaseName());

}  // namespace
