// The shared coupling services: the gear factors (a table from the drive engineer's
// cases, then a property over random velocities, cycle times and ratios), the shift
// lock, the reset of the shifts at a coupling start and the halt list that ends a
// running coupling, on a drive channel wired by hand.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "mc_coupling.h"
#include "mc_locks.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"

namespace {

// ---- gear factors ----

struct FactorCase {
  const char* name;
  float velocity, cycle;
  int32_t a, b;
  uint16_t result;
  // Both outputs are preset to INT32_MIN in the test, so a refused case also shows which factor
  // had been written before the refusal.
  int32_t master, slave;  // expected; INT32_MIN: left as it was
};

class McGearFactors_ : public ::testing::TestWithParam<FactorCase> {};

// The expected values follow from c = max(1, 2 * velocity * cycle), e = c / a rounded up, master =
// e * a and slave = e * b. For 12500 at 0.4 ms with 3 and 1, c is 10, e is 4 and the factors are
// 12 and 4.
TEST_P(McGearFactors_, KeepTheRatioAboveTwiceTheTravelPerCycle) {
  const FactorCase& c = GetParam();
  int32_t m = INT32_MIN, s = INT32_MIN;
  EXPECT_EQ(McGearFactors(c.velocity, c.cycle, c.a, c.b, &m, &s), c.result);
  EXPECT_EQ(m, c.master);
  EXPECT_EQ(s, c.slave);
}

// The refusals sit at the edge of 32 bits. With a = 1073741825 and c = 2.1e9, e is 2 and the
// master would be 2147483650, 3 above INT32_MAX. With b = INT32_MAX the master 8 fits and is
// stored before the slave product fails.
INSTANTIATE_TEST_SUITE_P(
    Table, McGearFactors_,
    ::testing::Values(
        FactorCase{"velocity 0: c = 1", 0.0f, 0.0004f, 1, 3, 0, 1, 3},
        FactorCase{"negative velocity: c = 1", -500.0f, 0.0004f, 1, 3, 0, 1, 3},
        FactorCase{"1000 at 0.4 ms: c 0.8 becomes 1", 1000.0f, 0.0004f, 1, 2, 0, 1, 2},
        FactorCase{"10000 at 0.4 ms: c = 8", 10000.0f, 0.0004f, 1, 2, 0, 8, 16},
        FactorCase{"a = 3 with c = 10: e = 4", 12500.0f, 0.0004f, 3, 1, 0, 12, 4},
        FactorCase{"ratio -3/2, c = 10: -3e and 2e", 10000.0f, 0.0005f, 2, -3, 0, 10, -15},
        FactorCase{"2:1 at 0.5 ms, limit 10000: factors 10 and 20", 10000.0f, 0.0005f, 1, 2, 0, 10, 20},
        FactorCase{"slave product beyond 32 bits: master kept", 10000.0f, 0.0004f, 1, INT32_MAX, 29231, 8,
                   INT32_MIN},
        FactorCase{"master product beyond 32 bits", 1.05e9f, 1.0f, 1073741825, 1, 29231, INT32_MIN, INT32_MIN},
        FactorCase{"travel per cycle 2^31: refused", 2147483648.0f, 0.5f, 1, 1, 29231, INT32_MIN, INT32_MIN}),
    mctest::CaseName());

// No parser of outside input: the factors over random velocities, cycle times and
// ratios keep b/a exactly, the master factor is the smallest multiple of a at or above
// twice the travel per cycle (within single precision), or the call says 29231 and only
// then is a factor or the travel beyond 32 bits.
TEST(McGearFactorsProperty, KeepTheRatioExactlyOrRefuse) {
  // The fixed seed repeats the same engine sequence in each run, so a failing combination can be
  // reproduced.
  std::mt19937 rng(20261228);
  // These are exponents of ten, which spreads the samples evenly over the magnitudes: velocities
  // from 0.01 to about 3e9, cycle times from about 0.03 ms to 0.1 s.
  std::uniform_real_distribution<float> lv(-2.0f, 9.5f), lt(-4.5f, -1.0f);
  std::uniform_int_distribution<int32_t> small_a(1, 65535), small_b(-32768, 32767);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  int ok = 0, refused = 0;
  for (int i = 0; i < 200000; ++i) {
    const float v = (i % 7 == 0) ? -std::pow(10.0f, lv(rng)) : std::pow(10.0f, lv(rng));
    const float t = std::pow(10.0f, lt(rng));
    // The remainder keeps INT32_MIN away from std::abs, whose result would not fit in an int32_t,
    // and the maximum with 1 keeps a from being 0, by which the checks below divide.
    const int32_t a = (i % 5 == 0) ? std::max(1, std::abs(any(rng) % INT32_MAX)) : small_a(rng);
    const int32_t b = (i % 3 == 0) ? any(rng) : small_b(rng);
    int32_t m = 0, s = 0;
    const uint16_t r = McGearFactors(v, t, a, b, &m, &s);
    // The reference is computed in double, so the comparisons below need a relative tolerance of
    // 1e-6 for the single-precision inputs of the function under test.
    const double c = std::max(1.0, 2.0 * static_cast<double>(v) * static_cast<double>(t));
    if (r == 0) {
      ++ok;
      // Cross-multiplying in 64 bits compares the ratios without a division, so not even the
      // smallest rounding of b/a would pass.
      ASSERT_EQ(static_cast<int64_t>(m) * b, static_cast<int64_t>(s) * a) << v << " " << t << " " << a << "/" << b;
      ASSERT_EQ(m % a, 0);
      ASSERT_GE(static_cast<double>(m), c * (1.0 - 1e-6)) << v << " " << t << " " << a;
      // One multiple of a less must fall below c; together with the check above this pins the
      // master factor to a single value, apart from the tolerance.
      ASSERT_LT(static_cast<double>(m - a), c * (1.0 + 1e-6)) << "the smallest multiple: " << v << " " << t << " " << a;
    } else {
      ++refused;
      ASSERT_EQ(r, 29231u);
      const double e = std::ceil(c / a);
      // The limit is lowered by the same tolerance, because a product just under 2^31 may already
      // round up to it in single precision.
      const double lim = 2147483647.0 * (1.0 - 1e-6);
      ASSERT_TRUE(c >= lim || e * a >= lim || e * std::fabs(static_cast<double>(b)) >= lim)
          << v << " " << t << " " << a << "/" << b;
    }
  }
  // Without these minimum counts the loop could pass while exercising just one of its two
  // branches.
  EXPECT_GT(ok, 1000);
  EXPECT_GT(refused, 1000);
}

// ---- services on a channel ----

class McCouplingServices : public ::testing::Test {
 protected:
  mctest::ChannelRig rig;
  ORV10AXIS_typ* slave() { return rig.ax(0); }
  MC_OBJ* o() { return rig.obj(0); }
  McShiftFields* f() { return mc_shift_fields(o()); }
  // Allocates one slot without an owner key. Slots are handed out per type, so two calls with the
  // same type get different slots even under different resource ids.
  uint16_t slotOf(uint8_t res_id, uint16_t type) {
    uint16_t slot = 0;
    EXPECT_EQ(VlxAlloc(nullptr, slave(), res_id, type, 1, &slot), 0u);
    return slot;
  }
};

TEST_F(McCouplingServices, CalculateGearFactorsTakesTheSlavesNetworkCycle) {
  rig.node.cycleTime = 0.0004f;
  int32_t m = 0, s = 0;
  EXPECT_EQ(CalculateGearFactors(slave(), 10000.0f, 1, 2, &m, &s), 0u);
  EXPECT_EQ(m, 8);
  EXPECT_EQ(s, 16);
}

TEST_F(McCouplingServices, ShiftLockIsOnePerKindAndReleasedOnlyByItsHolder) {
  uint8_t t1 = 0, t2 = 0, t3 = 0, h1 = 0, h2 = 0, h3 = 0;
  ASSERT_EQ(lockShiftFB(slave(), &t1, &h1, 59), 1);
  EXPECT_EQ(h1, 1u) << "the taker holds it";
  // A non-zero mode word makes it visible below whether a call really released the phase shift,
  // since just a real release sets it to 0.
  f()->phase.mode = 3;
  EXPECT_EQ(lockShiftFB(slave(), &t2, &h2, 36), 0) << "MC_Phasing shifts the phase too";
  EXPECT_EQ(h2, 0u) << "refused: not held";
  // The function-block number selects the kind: 59 and 36 compete for the phase lock, 58 takes the
  // offset lock, which stays held until the end of the test.
  EXPECT_EQ(lockShiftFB(slave(), &t3, &h3, 58), 1) << "the offset is another kind";
  // a refused taker whose ticket equals the holder's (the 8-bit counter wrapped to it)
  EXPECT_EQ(unlockShiftFB(slave(), t1, &h2, 36), 1);
  EXPECT_EQ(f()->phase.lock.lock, 1u) << "a refused taker releases nothing";
  EXPECT_EQ(f()->phase.mode, 3u);
  uint8_t stale_held = 1;
  // The return value is 1 here although nothing is released, so a caller cannot tell from it
  // whether the lock was freed; the lock and the mode word show that.
  EXPECT_EQ(unlockShiftFB(slave(), static_cast<uint8_t>(t1 + 1), &stale_held, 59), 1);
  EXPECT_EQ(f()->phase.lock.lock, 1u) << "a stale ticket changes nothing";
  EXPECT_EQ(f()->phase.mode, 3u);
  EXPECT_EQ(unlockShiftFB(slave(), t1, &h1, 59), 1);
  EXPECT_EQ(f()->phase.lock.lock, 0u);
  EXPECT_EQ(h1, 0u);
  EXPECT_EQ(f()->phase.mode, 0u) << "the release clears the kind's mode word";
  EXPECT_EQ(unlockShiftFB(slave(), t1, &h1, 59), 1) << "releasing twice is harmless";
  ASSERT_EQ(lockShiftFB(slave(), &t2, &h2, 36), 1);
  EXPECT_EQ(t2, static_cast<uint8_t>(t1 + 1)) << "the ticket counter advanced";
  // h1 went back to 0 with the release, so this call is turned away by its held flag as well as by
  // its old ticket.
  EXPECT_EQ(unlockShiftFB(slave(), t1, &h1, 36), 1);
  EXPECT_EQ(f()->phase.lock.lock, 1u) << "the earlier holder has given it back";
  // Setting the held flag to 1 by hand leaves the ticket as the one thing that can stop this
  // release. A release needs both to match.
  uint8_t old_held = 1;
  EXPECT_EQ(unlockShiftFB(slave(), t1, &old_held, 36), 1);
  EXPECT_EQ(f()->phase.lock.lock, 1u) << "the earlier holder's ticket is stale";
  EXPECT_EQ(f()->offset.lock.lock, 1u);
}

struct ResetCase {
  const char* name;
  bool function;        // a shift function of the resource id exists
  uint16_t mode;
  uint8_t uncoupled;
  bool reset;           // an entry 0x8C08 + n = 0 appended, reset flag 1
};

class McCouplingResetShift : public McCouplingServices, public ::testing::WithParamInterface<ResetCase> {};

// Runs one ResetShift call per case and checks both what it appends to the parameter list and what
// it leaves untouched.
TEST_P(McCouplingResetShift, ResetsUnlessKeptAcrossCouplings) {
  const ResetCase& c = GetParam();
  uint16_t n = 0;
  if (c.function) n = slotOf(59, 14);
  slotOf(58, 17);  // another type under the offset's id: not a shift function
  // The reset flag starts at 7, a value no case expects, so the call has to write it even when it
  // resets nothing.
  uint8_t uncoupled = c.uncoupled, reset = 7;
  // Starting at 3 shows that the entry goes to the index passed in and that the index then moves
  // on by one, to 4.
  uint16_t index = 3;
  const uint16_t r = ResetShift(slave(), 59, c.mode, &uncoupled, &reset, &index);
  EXPECT_EQ(r, c.function ? 0u : MC_VLX_NOT_FOUND);
  EXPECT_EQ(reset, c.reset ? 1u : 0u);
  EXPECT_EQ(index, c.reset ? 4u : 3u);
  if (c.reset) {
    EXPECT_EQ(uncoupled, 0u);
    // The slot number selects the function's parameter: for slot 7 the ParID is 0x8C08 + 7 =
    // 0x8C0F.
    EXPECT_EQ(rig.list().entry[3].ParID, 0x8C08u + n);
    EXPECT_EQ(rig.list().entry[3].ValueLength, 4u);
    // Preset to 1, so that the 0 compared below must come from the entry's four value bytes.
    uint32_t v = 1;
    std::memcpy(&v, rig.list().entry[3].Value, 4);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(rig.list().entry[3].pShadow, nullptr);
  } else {
    EXPECT_EQ(uncoupled, c.uncoupled);
  }
}

// Modes 0 and 1 reset at each coupling start. Modes 2 and 3 keep the shift, except when the
// uncoupled flag is set, as the last case shows for mode 2; the reset then uses up the flag.
INSTANTIATE_TEST_SUITE_P(Table, McCouplingResetShift,
                         ::testing::Values(ResetCase{"no shift function", false, 0, 0, false},
                                           ResetCase{"mode 0 absolute", true, 0, 0, true},
                                           ResetCase{"mode 1 relative", true, 1, 0, true},
                                           ResetCase{"mode 2 kept while coupled", true, 2, 0, false},
                                           ResetCase{"mode 3 kept while coupled", true, 3, 0, false},
                                           ResetCase{"mode 2 started uncoupled", true, 2, 1, true}),
                         mctest::CaseName());

TEST_F(McCouplingServices, ResetBothKindsOrWaitForTheResourceLock) {
  const uint16_t np = slotOf(59, 14), no = slotOf(58, 14);
  f()->phase.mode = 2;    // kept
  f()->offset.mode = 1;   // reset
  uint16_t index = 0;
  // The test itself takes the resource lock to play the other holder; the call then returns
  // 0xFFFE, meaning call again, and must leave the index alone so that the repeat starts from the
  // same place.
  ASSERT_EQ(lockMcModVlx(slave()), 1);
  EXPECT_EQ(ResetPhaseAndOffsetShift(slave(), &index), 0xFFFEu);
  EXPECT_EQ(index, 0u) << "nothing appended while another holds the resources";
  unlockMcModVlx(slave());
  EXPECT_EQ(ResetPhaseAndOffsetShift(slave(), &index), 0u);
  EXPECT_EQ(index, 1u);
  // A kept phase leaves no gap: the offset's entry moves up to index 0.
  EXPECT_EQ(rig.list().entry[0].ParID, 0x8C08u + no);
  // Were both slots equal, the ParID check above could not tell the offset's entry from the
  // phase's.
  EXPECT_NE(np, no);
  EXPECT_EQ(f()->phase.reset, 0u);
  EXPECT_EQ(f()->offset.reset, 1u);
  EXPECT_EQ(rig.mcmod(0)->vlxLock, 0u) << "the resource lock is given back";
}

struct StopCase {
  const char* name;
  uint16_t fb;
  unsigned entries;
};

class McCouplingStop : public McCouplingServices, public ::testing::WithParamInterface<StopCase> {};

// Follows one record through its states, one call at a time: SEND passes the list to the drive,
// OUTCOME waits for its acceptance, END waits until the drive's command word is 0. Each call
// before the end returns 0xFFFE.
TEST_P(McCouplingStop, SendsItsHaltListThenWaitsForTheMovementsEnd) {
  const StopCase& c = GetParam();
  // The halt entry below has to carry this limit as its deceleration, 7500.
  rig.axes[0].putf(NC_AX_LIMITS + 12, 7500.0f);  // positive deceleration limit
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 0x4000);
  o()->plcState = 2049;
  o()->activeTicket = 9;
  // The 9 matches the object's active ticket, which marks the slave as still belonging to this
  // caller; with a different ticket the wait in END would finish early.
  StopCouplingData d{slave(), 0, MC_STOP_COUPLING_SEND, 0, 9, 0, 0};
  ASSERT_EQ(StopCoupling(&d, c.fb), 0xFFFEu);
  EXPECT_EQ(d.state, MC_STOP_COUPLING_OUTCOME);
  EXPECT_EQ(d.busy, 1u);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].subject, 567u);
  EXPECT_EQ(rig.calls[0].action, 512u);
  EXPECT_EQ(rig.calls[0].fb, c.fb);
  const MC_PAR_LIST& l = rig.list();
  ASSERT_EQ(rig.entries(), c.entries);
  EXPECT_EQ(l.hdr.listMode, 0x4000u);
  EXPECT_EQ(l.hdr.entryFormat, 254u);
  EXPECT_EQ(l.hdr.tailCount, 0u) << "the halt list carries no tail";
  if (c.entries == 2) {
    EXPECT_EQ(l.entry[0].ParID, 518u) << "the automat's reset signal first";
    EXPECT_EQ(l.entry[0].ValueLength, 1u);
    EXPECT_EQ(l.entry[0].Value[0], 15u);
  }
  // The halt is the last entry in both list lengths, at index 0 when it stands alone and at index
  // 1 behind the reset signal.
  const MC_PAR_ENTRY& h = l.entry[c.entries - 1];
  EXPECT_EQ(h.ParID, 1009u) << "the basis-movement halt";
  EXPECT_EQ(h.ValueLength, 5u);
  float dec = 0;
  std::memcpy(&dec, h.Value, 4);
  EXPECT_EQ(dec, 7500.0f);
  EXPECT_EQ(h.Value[4], 0u);
  // The list stays locked from sending until its outcome is known, so no other block can overwrite
  // it while it travels.
  EXPECT_EQ(o()->parListLock.lock, 1u);

  EXPECT_EQ(StopCoupling(&d, c.fb), 0xFFFEu) << "no outcome yet";
  rig.accept();
  EXPECT_EQ(StopCoupling(&d, c.fb), 0xFFFEu);
  EXPECT_EQ(d.state, MC_STOP_COUPLING_END);
  EXPECT_EQ(o()->parListLock.lock, 0u);
  EXPECT_EQ(StopCoupling(&d, c.fb), 0xFFFEu) << "the drive still runs its command";
  // Acceptance of the list is not the end of the movement; clearing the command word is what lets
  // the next call finish and change the axis state.
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 0);
  EXPECT_EQ(StopCoupling(&d, c.fb), 0u);
  EXPECT_EQ(d.busy, 0u);
  EXPECT_EQ(o()->plcState, 512u) << "a synchronized state becomes StandStill";
}

INSTANTIATE_TEST_SUITE_P(Table, McCouplingStop,
                         ::testing::Values(StopCase{"GearInPos", 28, 1}, StopCase{"CamIn", 23, 2},
                                           StopCase{"GearIn", 27, 2}),
                         mctest::CaseName());

TEST_F(McCouplingServices, StopCouplingEndsOnAnotherOwnerOrAnAbortAndReportsARejection) {
  rig.axes[0].put16(NC_AX_DRIVE_CMD, 0x4000);
  o()->plcState = 2049;
  o()->activeTicket = 4;
  StopCouplingData d{slave(), 0, MC_STOP_COUPLING_SEND, 0, 4, 0, 0};
  ASSERT_EQ(StopCoupling(&d, 27), 0xFFFEu);
  // An abort ends the wait with 0 at once, although the drive's command word is still set, and the
  // list lock is freed on this path too.
  o()->parList.hdr.aborted = 1;
  EXPECT_EQ(StopCoupling(&d, 27), 0u) << "an aborted halt is not waited for";
  EXPECT_EQ(d.busy, 1u) << "the caller takes its Busy from the record";
  EXPECT_EQ(o()->parListLock.lock, 0u);

  // Putting the state back to SEND is enough to use the same record for another halt.
  d.state = MC_STOP_COUPLING_SEND;
  ASSERT_EQ(StopCoupling(&d, 27), 0xFFFEu);
  rig.reject();
  // Three results have to be told apart: 0 for finished, 0xFFFE for call again and 0xFFFF for
  // failed, with the reason in the record's error field.
  EXPECT_EQ(StopCoupling(&d, 27), 0xFFFFu);
  EXPECT_EQ(d.error, 29230u);
  EXPECT_EQ(o()->parListLock.lock, 0u);
  EXPECT_EQ(o()->objLock, 0u);

  d.state = MC_STOP_COUPLING_END;
  EXPECT_EQ(StopCoupling(&d, 27), 0xFFFEu);
  // The command word is still 0x4000, so the end reported next comes from the changed ticket
  // alone.
  o()->activeTicket = 5;  // another block took the slave
  EXPECT_EQ(StopCoupling(&d, 27), 0u);
  EXPECT_EQ(d.busy, 0u);

  d.state = 17;
  EXPECT_EQ(StopCoupling(&d, 27), 0u) << "any other state does nothing";
}

// Each obstacle in turn, an unfinished list, a held object lock and a busy NC object, must leave
// the record in SEND, so that simply calling again is the whole retry.
TEST_F(McCouplingServices, StopCouplingWaitsForAFreeListAndItsLocks) {
  StopCouplingData d{slave(), 0, MC_STOP_COUPLING_SEND, 0, 0, 0, 0};
  o()->parList.hdr.transferred = 0;  // the last list has not ended
  EXPECT_EQ(StopCoupling(&d, 27), 0xFFFEu);
  EXPECT_EQ(d.state, MC_STOP_COUPLING_SEND);
  o()->parList.hdr.transferred = 1;
  // The object lock is held by the test, so the call has to back out; keeping the list lock while
  // waiting would block the other users of the list.
  ASSERT_EQ(lockMcObj(slave()), 1);
  EXPECT_EQ(StopCoupling(&d, 27), 0xFFFEu);
  EXPECT_EQ(o()->parListLock.lock, 0u) << "the list lock is given back";
  unlockMcObj(slave());
  rig.action_result = 1;  // the NC object is busy
  EXPECT_EQ(StopCoupling(&d, 27), 0xFFFEu);
  EXPECT_EQ(d.state, MC_STOP_COUPLING_SEND) << "sent again in the next call";
  EXPECT_EQ(o()->parListLock.lock, 0u);
  rig.action_result = 0;
  EXPECT_EQ(StopCoupling(&d, 27), 0xFFFEu);
  EXPECT_EQ(d.state, MC_STOP_COUPLING_OUTCOME);
}

}  // namespace
