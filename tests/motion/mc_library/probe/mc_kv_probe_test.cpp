// The extended touch probe: its arithmetic alone, and the block on a drive channel wired
// by hand (its real axis); the test answers as the NC manager and the drive do: it
// accepts each list, answers the ParID information and the read of the recorded ParID,
// fills the read list with the drive's latched value and window difference, and gives
// the event counter word in the cyclic image.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_cycdata.h"
#include "mc_kv_probe_math.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_probe_kv.h"
#include "probe_lock_round.hpp"

namespace {

// ---- the arithmetic ----

TEST(McProbeKvMath, EdgeAndSignalWidths) {
  // Rows with a nonzero err end at the input check, so their type and widths are placeholders. In
  // the other rows code 1 adds 16 to the type found with code 0: 4 becomes 20, 3 becomes 19 and 5
  // becomes 21.
  struct C {
    uint8_t edge;
    float min, max;
    uint8_t code;
    uint16_t err;
    uint8_t type;
    unsigned widths;
  } const cases[] = {
      {0, 0.0f, 0.0f, 0, 0, 0, 0},      {1, 0.0f, 0.0f, 0, 0, 1, 0},
      {5, 0.0f, 0.0f, 0, 29237, 0, 0},  // Edge 5 needs a width
      {0, 3.0f, 0.0f, 0, 0, 4, 1},      // Edge 0 with MinWidth only
      {0, 3.0f, 0.0f, 1, 0, 20, 1},     {0, 3.0f, 2.0f, 0, 29237, 0, 0},
      {1, 2.0f, 3.0f, 0, 0, 3, 2},      {1, 2.0f, 3.0f, 1, 0, 19, 2},
      {1, 3.0f, 2.0f, 0, 29237, 0, 0},  {5, 0.0f, 4.0f, 0, 0, 5, 2},
      {5, 0.0f, 4.0f, 1, 0, 21, 2},     {0, 1.0f, 4.0f, 0, 0, 2, 2},
      {2, 0.0f, 0.0f, 0, 29237, 0, 0},  {0, NAN, 0.0f, 0, 29237, 0, 0},
  };
  for (const C& c : cases) {
    EXPECT_EQ(McKvProbeInputCheck(c.edge, c.min, c.max), c.err) << int(c.edge) << " " << c.min << " " << c.max;
    if (c.err) continue;
    // Starts at a count that no row expects, so a call that left the width count unwritten would
    // fail the check below.
    unsigned w = 9;
    EXPECT_EQ(McKvProbeEventType(c.edge, c.min, c.max, c.code, &w), c.type) << int(c.edge) << " " << c.min;
    EXPECT_EQ(w, c.widths);
  }
}

TEST(McProbeKvMath, PeriodStartAndRoundings) {
  // A reference between minus one period and zero belongs to start 0, so -5 gives 0, while -105
  // gives -200. Period 0 yields start 0 instead of a division by zero.
  struct S {
    int32_t reference, period, start;
  } const cases[] = {{-5, 100, 0}, {250, 100, 200}, {0, 100, 0}, {-105, 100, -200}, {7, 0, 0}};
  for (const S& c : cases) EXPECT_EQ(McKvPeriodStart(c.reference, c.period), c.start) << c.reference;
  EXPECT_EQ(McKvRoundUp(99.5), 100);
  EXPECT_EQ(McKvRoundUp(-2.4), -1) << "x + 0.5 truncated";
  // The half goes away from zero on both sides: -2.5 becomes -3, where adding 0.5 and truncating
  // would give -2.
  EXPECT_EQ(McKvRoundAway(-2.5), -3);
  EXPECT_EQ(McKvRoundAway(2.5), 3);
  EXPECT_EQ(McKvInterval(1000, 20), 1020);
  // Without a period the interval is the largest int32_t, and the 20 is not added to it, which
  // would overflow.
  EXPECT_EQ(McKvInterval(0, 20), 0x7FFFFFFF);
}

TEST(McProbeKvMath, RecordedEventInItsPeriod) {
  // The position counts from the start of the period that holds the value: 1250 with start 1000
  // and period 100 lies in the period from 1200, so it is 50 and the next start is 1300. Values
  // 0x40000000 or more away from start 0 are refused with 29279.
  struct R {
    int32_t value, start, period;
    uint16_t err;
    int32_t position, next_start;
  } const cases[] = {
      {900, 1000, 100, 0, 0, 1000},     // one period below the start
      {995, 1000, 100, 0, 95, 1100},    // five below
      {1250, 1000, 100, 0, 50, 1300},
      {1000, 1000, 100, 0, 0, 1100},
      {0x40000000 + 1000, 0, 100, 29279, 0, 0},
      {-0x40000000, 0, 100, 29279, 0, 0},
      {1234, 1000, 0, 0, 1234, 1000},   // no period: the latched value
  };
  for (const R& c : cases) {
    // The start is both input and output, so each row works on its own copy. The -1 differs from
    // every expected position, so a position left unwritten shows up.
    int32_t start = c.start, pos = -1;
    EXPECT_EQ(McKvProbeRecord(c.value, c.period, &start, &pos), c.err) << c.value;
    if (c.err) continue;
    EXPECT_EQ(pos, c.position) << c.value;
    EXPECT_EQ(start, c.next_start) << c.value;
  }
}

TEST(McProbeKvMath, ValueInItsDataType) {
  // The same four bytes are read under several type codes: type 1 takes the first byte unsigned
  // (254), type 6 the first two unsigned (65534), and types 2, 3 and 4 keep the sign and give -2.
  const uint8_t b[4] = {0xFE, 0xFF, 0xFF, 0xFF};
  int32_t v = 0;
  EXPECT_EQ(McKvValueOf(1, b, &v), 0);
  EXPECT_EQ(v, 254);
  McKvValueOf(2, b, &v);
  EXPECT_EQ(v, -2);
  McKvValueOf(3, b, &v);
  EXPECT_EQ(v, -2);
  McKvValueOf(6, b, &v);
  EXPECT_EQ(v, 65534);
  McKvValueOf(4, b, &v);
  EXPECT_EQ(v, -2);
  const float f = -7.9f;
  uint8_t fb[4];
  std::memcpy(fb, &f, 4);
  McKvValueOf(8, fb, &v);
  EXPECT_EQ(v, -7) << "toward zero";
  const uint8_t pair[8] = {0x39, 0x30, 0, 0, 0, 0, 0, 0x3F};  // 12345 and 0.5
  EXPECT_EQ(McKvValueOf(MC_KV_TYPE_PAIR, pair, &v), 0);
  EXPECT_EQ(v, 12345) << "a position pair's whole part";
  // Type 12 counts as a position pair only with a length of 8 bytes; other lengths must not be
  // read as one. A simple type such as 4 passes through unchanged.
  EXPECT_EQ(McKvDataType(12, 8), MC_KV_TYPE_PAIR);
  EXPECT_EQ(McKvDataType(12, 16), 0xFFFFu) << "another structure";
  EXPECT_EQ(McKvDataType(4, 4), 4u);
  // A type code without a conversion is reported by -1, so the caller has to check the result
  // before it uses the value.
  EXPECT_EQ(McKvValueOf(9, b, &v), -1);
  EXPECT_EQ(McKvValueOf(0, b, &v), -1);
}

// ---- the block on a hand-wired channel ----

struct Entry {
  uint16_t par;
  uint32_t value;
  uint8_t length;
};
using List = std::vector<Entry>;

// Joins the block with the partners it waits for. step() calls the block once and then lets
// serve() answer what that call requested, so the block sees each answer at its next call at the
// earliest. Tests that need a request left open call MC_KV_TouchProbe directly.
class McProbeKv : public ::testing::Test {
 protected:
  void SetUp() override {
    MC_OBJ* o = rig.obj(0);
    o->factor = 100;
    o->invFactor = 0.01f;
    o->halfInvFactor = 0.005f;
    rig.par_type = 4;  // the recorded ParID is a DINT
  }
  MC_KV_TouchProbe_typ block() {
    MC_KV_TouchProbe_typ b{};
    b.Axis = rig.ax(0);
    b.TriggerParID = 463;
    b.PositionParID = 111;
    b.Edge = 1;
    b.Period = 1000.0f;
    b.Elongation = 20.0f;
    b.WindowPosition = 100.0f;
    b.Window1 = 50.0f;
    b.Window2 = 60.0f;
    b.Mode = 0x0003;
    b.Enable = 1;
    return b;
  }
  // The NC manager's and the drive's side of the calls made since the last serve.
  void serve(MC_KV_TouchProbe_typ& b) {
    ORV10AXIS_typ* ax = rig.ax(0);
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    // served keeps its place between calls, so each recorded call is answered exactly once, even
    // when several were made since the last serve.
    for (; served < rig.calls.size(); ++served) {
      const auto& c = rig.calls[served];
      // The read of the recorded ParID: the value goes where the axis's par_pointer points, and
      // the ParID is echoed in the answer field to mark which request it belongs to.
      if (c.subject == 165 && c.action == 265) {
        std::memcpy(ax->par_pointer, &reference, 4);
        const uint16_t a = ax->par_id;
        std::memcpy(reinterpret_cast<uint8_t*>(ax) + NC_AX_SVC_ANSWER, &a, 2);
      } else if (c.subject == 567 && c.action == 2313) {
        const auto* e = reinterpret_cast<const MC_READ_ENTRY*>(h.pEntries);
        reads.push_back({e[0].ParID, e[1].ParID});
        // The destinations come from the block's own entries: the first takes the latched value,
        // the second the window difference.
        std::memcpy(e[0].pDest, &drive_latched, 4);
        std::memcpy(e[1].pDest, &drive_difference, 4);
        rig.accept();
        h.transferred = 2;  // two read entries
      } else if (c.subject == 567) {
        List v;
        for (unsigned i = 0; i < rig.entries(); ++i) {
          const MC_PAR_ENTRY& e = rig.list().entry[i];
          uint32_t x = 0;
          // At most four bytes are copied into a zeroed word, so one- and two-byte values arrive
          // zero-extended on a little-endian machine. The length is kept beside the value so that
          // tests can check the width too.
          std::memcpy(&x, e.Value, std::min<unsigned>(e.ValueLength, 4));
          v.push_back({e.ParID, x, e.ValueLength});
        }
        lists.push_back(v);
        rig.accept();
      }
    }
    // The word lies at the offset the block holds for its own read slot, so it is written only
    // from state 50 on, with state 255 left out.
    if (b.state >= 50 && b.state != 255) std::memcpy(rig.mcmod(0)->cyc.image + b.readOffset, &counter, 2);
    MC_CYC_SECTION& cs = rig.mcmod(0)->cyc;
    // Puts both frame counters one past the larger of the rotation target and the last counter
    // sent, so a block waiting for the read areas to rotate finds that target passed at its next
    // call. The cast wraps 256 to 0, as the counter is one byte.
    cs.counterReceived = cs.counterSent = static_cast<uint8_t>(std::max<int>(cs.rotationTarget, cs.counterSent) + 1);
  }
  void step(MC_KV_TouchProbe_typ& b) {
    MC_KV_TouchProbe(&b);
    serve(b);
  }
  void running(MC_KV_TouchProbe_typ& b) {
    // Ends at state 50 or at the first error; the limit of 60 steps keeps a block that reaches
    // neither from hanging the test.
    for (int i = 0; i < 60 && b.state != 50 && !b.Error; ++i) step(b);
    ASSERT_EQ(b.state, 50u) << b.ErrorID;
  }
  // Gives the first match, which matters because a list can hold a ParID twice, as 777 does in the
  // configuration. The pointer is into the list passed in and is valid only while that list is
  // unchanged.
  static const Entry* find(const List& l, uint16_t par) {
    for (const Entry& e : l)
      if (e.par == par) return &e;
    return nullptr;
  }
  // ParIDs of one instance lie 8 apart, with the slot as offset: slot 2 and k 12 give 0x9E00 + 2 +
  // 96 = 0x9E62. The slot is read from the block, so call this only after the block has taken one.
  uint16_t lp(const MC_KV_TouchProbe_typ& b, unsigned k) const { return static_cast<uint16_t>(0x9E00u + b.latchSlot + 8u * k); }
  uint16_t bp(const MC_KV_TouchProbe_typ& b, unsigned k) const {
    return static_cast<uint16_t>(0xAA00u + b.counterSlot + 8u * k);
  }
  mctest::ChannelRig rig;
  size_t served = 0;
  int32_t reference = 12345;  // the recorded ParID's value at the start
  int32_t drive_latched = 0, drive_difference = 0;
  uint16_t counter = 0;       // high byte recorded, low byte counted events
  std::vector<List> lists;
  std::vector<std::pair<uint16_t, uint16_t>> reads;
};

TEST_F(McProbeKv, StartConfiguresLatchAndCounterThenWindowInThePeriod) {
  auto b = block();
  b.MinWidth = 2.0f;
  b.MaxWidth = 7.6f;
  running(b);
  EXPECT_TRUE(b.Valid);
  EXPECT_TRUE(b.Busy);
  ASSERT_GE(lists.size(), 3u) << "configuration, cyclic read, start";
  const List& l = lists.front();
  // The entries are compared in order, as a prefix of a longer list. Type 3 follows from Edge 1
  // with 2.0 below 7.6, the width 7.6 is sent rounded as 8, and 1020 is the period 1000 plus the
  // elongation 20.
  const std::vector<Entry> head = {{777, lp(b, 0), 2},      {lp(b, 0), 0, 2},    {lp(b, 15), 0, 1},
                                   {lp(b, 18), 0, 1},       {lp(b, 1), 111, 2},  {lp(b, 2), 463, 2},
                                   {lp(b, 10), 0, 4},       {lp(b, 3), 3, 1},    {lp(b, 4), 2, 4},
                                   {lp(b, 5), 8, 4},        {lp(b, 16), 50, 4},  {lp(b, 17), 60, 4},
                                   {lp(b, 8), 1020, 4},     {lp(b, 9), static_cast<uint32_t>(-20), 4},
                                   {lp(b, 12), 0, 4},       {777, bp(b, 0), 2}};
  ASSERT_GE(l.size(), head.size());
  for (size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ(l[i].par, head[i].par) << i;
    EXPECT_EQ(l[i].value, head[i].value) << i;
    EXPECT_EQ(l[i].length, head[i].length) << i;
  }
  // These two values are themselves ParIDs: the counter's inputs are linked to outputs of the
  // latch instance, so they must follow the latch's slot.
  EXPECT_EQ(find(l, bp(b, 17))->value, lp(b, 15));
  EXPECT_EQ(find(l, bp(b, 18))->value, lp(b, 18));
  EXPECT_EQ(l.back().par, bp(b, 0));
  EXPECT_EQ(l.back().value, 4u);
  EXPECT_EQ(rig.calls.front().fb, 60u);
  // The window position has to come before the entry that starts the latch, so the order of the
  // two entries is checked as well as their values.
  const List& start = lists.back();
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[0].par, lp(b, 7));
  EXPECT_EQ(start[0].value, 12000u + 100u) << "window position + the period start of reference 12345";
  EXPECT_EQ(start[1].par, lp(b, 0));
  EXPECT_EQ(start[1].value, 3u);
}

TEST_F(McProbeKv, TwoEventsBetweenCallsAreRecordedOnePerCall) {
  auto b = block();
  running(b);
  // 13250 lies in the period from 13000, one after the starting period from 12000, so the position
  // expected below is 250.
  drive_latched = 12000 + 1250;  // in the next period
  drive_difference = -7;
  counter = 0x0200;              // two recorded events since the last call
  // serve() puts the new counter word into the image only after this call, so the block can act on
  // it in the next step at the earliest.
  step(b);                       // reads the latched values
  step(b);                       // the read list's outcome
  step(b);
  EXPECT_EQ(b.RecordCount, 1u);
  EXPECT_EQ(b.RecordedValue, 13250);
  EXPECT_FLOAT_EQ(b.RecordedPosition, 250.0f);
  EXPECT_FLOAT_EQ(b.WindowDifference, -7.0f);
  drive_latched = 13400;
  // The second event needs a read list of its own, hence several steps; the limit keeps a missing
  // event from looping forever.
  for (int i = 0; i < 4 && b.RecordCount < 2; ++i) step(b);
  EXPECT_EQ(b.RecordCount, 2u);
  EXPECT_EQ(b.RecordedValue, 13400) << "the latched values read anew";
  EXPECT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].first, lp(b, 12));
  EXPECT_EQ(reads[0].second, lp(b, 13));
  step(b);
  step(b);
  EXPECT_EQ(b.RecordCount, 2u) << "equal to the drive's count";
  counter = 0x0203;
  // Places the word in the image without calling the block, so the very next step already sees
  // three counted events.
  serve(b);
  step(b);
  EXPECT_EQ(b.EventCount, 1u);
  step(b);
  step(b);
  EXPECT_EQ(b.EventCount, 3u) << "one step per call";
  step(b);
  EXPECT_EQ(b.EventCount, 3u);
}

TEST_F(McProbeKv, AxisPeriodFollowedWithModeBit15) {
  rig.obj(0)->period = 36000;
  // The reference 12345 would give period start 0 with a period of 36000, so the expected 72100
  // can only come from the axis's periodBase.
  rig.obj(0)->periodBase = 72000;
  auto b = block();
  b.Mode = 0xC003;
  running(b);
  EXPECT_EQ(lists.back()[0].value, 72000u + 100u) << "the axis's period origin";
  const size_t n = lists.size();
  rig.obj(0)->period = 18000;
  step(b);
  step(b);
  // A changed axis period costs one list with a single entry, the new interval 18000 + 20, and
  // leaves the rest of the configuration alone.
  ASSERT_EQ(lists.size(), n + 1);
  ASSERT_EQ(lists.back().size(), 1u);
  EXPECT_EQ(lists.back()[0].par, lp(b, 8));
  EXPECT_EQ(lists.back()[0].value, 18020u);
  EXPECT_EQ(b.state, 50u) << "no restart";
  EXPECT_TRUE(b.Valid);
  // Losing the period while the block follows it is an error in the same call, with the number
  // that a start without a period gives.
  rig.obj(0)->period = 0;
  step(b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29278u);
}

TEST_F(McProbeKv, RefusedStarts) {
  struct C {
    const char* what;
    uint8_t edge;
    float min, max, period;
    uint16_t mode, position;
    uint16_t err;
  } const cases[] = {
      {"edge 5 without widths", 5, 0.0f, 0.0f, 1000.0f, 3, 111, 29237},
      {"no period", 1, 0.0f, 0.0f, 0.0f, 3, 111, 29278},
      {"no period, none wanted", 1, 0.0f, 0.0f, 0.0f, 7, 111, 0},
      {"axis period of another ParID", 1, 0.0f, 0.0f, 1000.0f, 0x4003, 999, 29217},
  };
  for (const C& c : cases) {
    auto b = block();
    b.Edge = c.edge;
    b.MinWidth = c.min;
    b.MaxWidth = c.max;
    b.Period = c.period;
    b.Mode = c.mode;
    b.PositionParID = c.position;
    // The axis has a period in every row, so the row with Mode 0x4003 is refused for its ParID,
    // and the row without a period shows that the axis's period does not replace the block's own
    // input.
    rig.obj(0)->period = 36000;
    // A single call is enough, as these inputs are refused before any answer from the drive is
    // needed. For the row with err 0 this shows only that the first call raises no error.
    step(b);
    EXPECT_EQ(b.ErrorID, c.err) << c.what;
    EXPECT_EQ(b.Error, c.err != 0) << c.what;
  }
}

// The axis positions (111, 113, 428, 412, which Mode bit 14 asks for) are position pairs:
// their whole part is the reference; another structure is refused.
TEST_F(McProbeKv, PositionPairAsTheRecordedParID) {
  struct C {
    uint16_t length, err;
  } const cases[] = {{8, 0}, {16, 29217}};
  for (const C& c : cases) {
    rig.par_type = 12;
    rig.par_length = c.length;
    auto b = block();
    for (int i = 0; i < 60 && b.state != 50 && !b.Error; ++i) step(b);
    EXPECT_EQ(b.ErrorID, c.err) << c.length;
    if (!c.err) {
      EXPECT_EQ(b.reference, 12345);
    }
    // The next row starts a new block on the same rig, so this one is first ended by a call with
    // Enable off.
    b.Enable = 0;
    step(b);
  }
}

TEST_F(McProbeKv, NegativeReferenceStartsAtZero) {
  reference = -5;
  auto b = block();
  b.Period = 100.0f;
  b.WindowPosition = 10.0f;
  running(b);
  EXPECT_EQ(lists.back()[0].value, 10u) << "period start 0 for -5 and period 100";
  drive_latched = 95;
  counter = 0x0100;
  // With the period start at 0 the latched 95 is also the position; a start of -100 would have
  // given a different window above.
  for (int i = 0; i < 4 && b.RecordCount < 1; ++i) step(b);
  EXPECT_FLOAT_EQ(b.RecordedPosition, 95.0f);
}

TEST_F(McProbeKv, DisableAndRestartReconfiguresOnlyTheLatch) {
  auto b = block();
  running(b);
  b.Enable = 0;
  step(b);
  EXPECT_EQ(b.state, 0u);
  EXPECT_FALSE(b.Busy);
  // Drops the lists of the first start, so that front() below is the first list of the restart.
  lists.clear();
  b.Enable = 1;
  running(b);
  const List& l = lists.front();
  EXPECT_EQ(find(l, 777), nullptr) << "both instances found again, created";
  EXPECT_EQ(find(l, bp(b, 0)), nullptr) << "the event counter is configured once";
  EXPECT_NE(find(l, lp(b, 1)), nullptr);
}

// The locks of the extended probe that leaves a lock-holding state on an error or a lost
// network: the list while the configuration travels (150) or the recorded ParID's read
// runs (30), the list and the cyclic-data lock while the cyclic read's list travels (7),
// the cyclic-data lock while the read areas rotate (8). Each is given back by the call
// that leaves the state, once: a holder that has since taken the lock under the block's
// old ticket keeps it over the block's further calls in its error state (Enable TRUE).
struct KvHeldRow {
  const char* name;
  uint8_t at;
  int how;  // 0 the network lost, 1 Axis changed, 2 the list rejected
};
class McProbeKvHeld : public McProbeKv, public ::testing::WithParamInterface<KvHeldRow> {};

TEST_P(McProbeKvHeld, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  const KvHeldRow& r = GetParam();
  auto b = block();
  MC_KV_TouchProbe(&b);  // the configuration handed over
  // The states follow each other as 150, 7, 8, 30. The loop stops before serving the state asked
  // for, so its request is still unanswered when the fault comes.
  for (uint8_t next : {7, 8, 30}) {
    if (b.state == r.at) break;
    serve(b);
    MC_KV_TouchProbe(&b);
    ASSERT_EQ(b.state, next) << b.ErrorID;
  }
  ASSERT_EQ(b.state, r.at);
  // In states 150 and 30 only the list lock is held, in 7 both, in 8 only the cyclic-data lock.
  // Checking this first proves that the release seen later is a real one.
  const bool list = r.at != 8, cyc = r.at == 7 || r.at == 8;
  ASSERT_EQ(rig.obj(0)->parListLock.lock, list ? 1u : 0u);
  ASSERT_EQ(rig.mcmod(0)->cyc.lock.lock, cyc ? 1u : 0u);
  switch (r.how) {
    case 0: rig.axes[0].put8(NC_AX_NET_UP, 0); break;
    case 1: b.Axis = rig.ax(1); break;
    default: rig.reject(); break;
  }
  // No serve() comes before this call: the block has to notice the fault and give back its locks
  // in this one call.
  MC_KV_TouchProbe(&b);
  ASSERT_TRUE(b.Error) << r.name;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << r.name << ": the list given back with the state";
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 0u) << r.name << ": the cyclic-data lock given back";
  // Stays on the first axis even in the rows that changed b.Axis, because the locks were taken
  // there.
  ORV10AXIS_typ* ax = rig.ax(0);
  uint8_t held_list = 0, held_cyc = 0;
  // The new holder must have the same ticket as the block once had. With a different one, a second
  // unlock by the block would be refused and the test would pass without proving anything.
  holdAtTicket([&](uint8_t* t) { return lockMcObjParArray(ax, t); },
               [&](uint8_t t) { return unlockMcObjParArray(ax, t); }, b.listTicket, &held_list);
  // A fatal failure inside the helper returns only from the helper, so the test has to stop here
  // itself.
  if (HasFatalFailure()) return;
  holdAtTicket([&](uint8_t* t) { return lockCyclData(ax, t); }, [&](uint8_t t) { return unlockCyclData(ax, t); },
               b.cycTicket, &held_cyc);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 5; ++i) MC_KV_TouchProbe(&b);
  EXPECT_TRUE(b.Error) << r.name;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << r.name << ": the holder keeps its list lock";
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 1u) << r.name << ": the holder keeps its cyclic-data lock";
  // An unlock that succeeds with the holder's own ticket shows that the lock was still the
  // holder's, and leaves it free at the end.
  EXPECT_EQ(unlockMcObjParArray(ax, held_list), 1);
  EXPECT_EQ(unlockCyclData(ax, held_cyc), 1);
}

// State 8 has no row with a rejected list, since no list is travelling while the read areas
// rotate.
INSTANTIATE_TEST_SUITE_P(Rows, McProbeKvHeld,
                         ::testing::Values(KvHeldRow{"configuration_network_lost", 150, 0},
                                           KvHeldRow{"configuration_axis_changed", 150, 1},
                                           KvHeldRow{"configuration_rejected", 150, 2},
                                           KvHeldRow{"cyclic_read_network_lost", 7, 0},
                                           KvHeldRow{"cyclic_read_axis_changed", 7, 1},
                                           KvHeldRow{"cyclic_read_rejected", 7, 2},
                                           KvHeldRow{"rotation_network_lost", 8, 0},
                                           KvHeldRow{"rotation_axis_changed", 8, 1},
                                           KvHeldRow{"parid_read_network_lost", 30, 0}),
                         mctest::CaseName());

}  // namespace
