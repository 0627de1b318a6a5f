// The partial automat parameter blocks on the hand-wired channel (the cam-in rig): the
// one list each hands over (ParID, value, length, shadowed or direct), the owner it
// records, the shadow after a reset, and the refusals.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "mc_cam_in_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_camaut.h"
#include "../core/list_lock_round.hpp"

namespace {

using mctest::CamInRig;
using mctest::SentEntry;

// Calls the partial automat parameter blocks against the rig and compares the list each hands over
// with the expected entries, in order. The test sets the axis state through the slave and master
// objects, then steps the block with run() or call by call where it must act while the list
// travels. Afterwards it checks the entries, the owner in automatFbId, the list lock and the
// shadow image. A block instance used twice needs one call with Execute at 0 in between, because
// run() does not call a block whose Done or Error still stands.
class CamAutPar : public ::testing::Test {
 protected:
  // Calls the block until it hands a list over (accepted then), is done or fails.
  template <class T, class F>
  std::vector<SentEntry> run(T& fb, F block) {
    std::vector<SentEntry> got;
    fb.Execute = 1;
    // The bound of 20 calls ends the loop for a block that neither finishes nor fails. Only the
    // first list is noted and accepted, so an empty result means that nothing was handed over.
    for (int i = 0; i < 20 && !fb.Done && !fb.Error; ++i) {
      block(&fb);
      if (r.list_in_flight() && r.rig.list().hdr.length && got.empty()) {
        got = r.sent();
        r.accept();
      }
    }
    return got;
  }
  // REAL parameters sit in an entry as their 32-bit pattern, so the bits are copied and not
  // converted as a number.
  static float as_float(uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  CamInRig r;
};

TEST_F(CamAutPar, InitAutParSendsTheCommonPartWithItsFloorsAndTheUnusedEventParIds) {
  // With factor 1 the start interval of 0.2 lies below one drive unit, which brings the floor into
  // play. Period 0 switches off the stepping to the master's position, so the start position stays
  // 100.
  r.master_obj()->factor = 1;
  r.master_obj()->halfInvFactor = 0.5f;
  r.master_obj()->period = 0;
  MC_KV_InitAutPar_typ fb{};
  fb.Master = r.master();
  fb.Slave = r.slave();
  fb.StartPosition = 100.0f;
  fb.StartInterval = 0.2f;
  fb.MaxMasterVelocity = 0.5f;
  fb.EventParID = 250;
  const std::vector<SentEntry> l = run(fb, MC_KV_InitAutPar);
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  const std::vector<uint16_t> want = {503, 504, 505, 495, 549, 506, 579, 581, 795, 611, 937, 938,
                                      939, 1204, 1205, 1204, 1205, 1204, 1205, 1204, 1205, 605};
  std::vector<uint16_t> got;
  for (const SentEntry& e : l) got.push_back(e.par);
  EXPECT_EQ(got, want);
  EXPECT_EQ(l[0], (SentEntry{503, 412, 2, false}));
  EXPECT_EQ(l[1].value, 100u);
  EXPECT_EQ(l[2].value, 1u) << "a start interval below 1 becomes 1";
  EXPECT_FLOAT_EQ(as_float(l[5].value), 1.0f) << "a maximum master speed below 1.0 becomes 1.0";
  EXPECT_TRUE(l[6].shadowed && l[7].shadowed) << "the additive ParIDs carry their shadows, forced";
  EXPECT_EQ(l[9].value, 250u);
  for (int i : {10, 11, 12, 14, 16, 18, 20}) EXPECT_EQ(l[static_cast<size_t>(i)].value, 0u) << i;
  // Entries 13 to 20 are four pairs: 1204 carries the number 1 to 4, and the 1205 after it carries
  // 0.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(l[static_cast<size_t>(13 + 2 * k)].value, static_cast<uint32_t>(k + 1));
  EXPECT_EQ(r.slave_obj()->automatFbId, 9u);
  EXPECT_EQ(r.rig.list().hdr.entryFormat, MC_ENTRY_SHADOWED);
  // an additive binding of the shift blocks stays
  fb.Execute = 0;
  MC_KV_InitAutPar(&fb);
  // 35860 is one of the values for which McAutAdditiveEntry gives 0 when the input is 0, so 579
  // must be missing from the second list.
  r.slave_obj()->automat.c.addMasterParId = 35860;
  const std::vector<SentEntry> l2 = run(fb, MC_KV_InitAutPar);
  int n579 = 0;
  for (const SentEntry& e : l2) n579 += e.par == 579;
  EXPECT_EQ(n579, 0);
}

TEST_F(CamAutPar, InitAutStateZeroIsTheIndexAloneAndACountOfZeroIsNotSent) {
  MC_KV_InitAutState_typ fb{};
  fb.Master = r.master();
  fb.Slave = r.slave();
  fb.StateIndex = 0;
  fb.CamIndex = 4;
  EXPECT_EQ(run(fb, MC_KV_InitAutState), (std::vector<SentEntry>{{507, 0, 1, false}}));
  EXPECT_TRUE(fb.Done);
  EXPECT_EQ(r.slave_obj()->automatFbId, 10u);
  fb.Execute = 0;
  MC_KV_InitAutState(&fb);
  fb.StateIndex = 2;
  fb.RepeatCount = 3;
  fb.MasterCompDistance = 1.5f;
  const std::vector<SentEntry> l = run(fb, MC_KV_InitAutState);
  std::vector<uint16_t> got;
  for (const SentEntry& e : l) got.push_back(e.par);
  EXPECT_EQ(got, (std::vector<uint16_t>{507, 637, 522, 509, 519, 520, 510, 511, 512, 1077}));
  // Entry 7 is ParID 511, the master compensation distance: 1.5 units times 1000 gives 1500.
  EXPECT_EQ(l[7].value, 1500u);
  EXPECT_EQ(r.rig.list().hdr.entryFormat, MC_ENTRY_PLAIN);
  fb.Execute = 0;
  MC_KV_InitAutState(&fb);
  // The sound rows of the non-finite table pass with CompLimits 1; 2 is out of range and ends in
  // an error.
  fb.CompLimits = 2;
  run(fb, MC_KV_InitAutState);
  EXPECT_EQ(fb.ErrorID, 29217u);
}

TEST_F(CamAutPar, InitAutEventWhileTheAutomatRunsRefusesWithNothingSent) {
  MC_KV_InitAutEvent_typ fb{};
  fb.Axis = r.slave();
  fb.StateIndex = 3;
  fb.EventIndex = 1;
  fb.Type = 20;
  fb.NextState = 4;
  r.slave_obj()->plcState = 2051;
  EXPECT_TRUE(run(fb, MC_KV_InitAutEvent).empty());
  EXPECT_EQ(fb.ErrorID, 29255u);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u);
  fb.Execute = 0;
  MC_KV_InitAutEvent(&fb);
  r.slave_obj()->plcState = 512;
  // The two indexes lead the list, 507 with state 3 and 508 with event 1; type 20 and next state 4
  // follow in 513 and 515. The inputs left at zero are sent as well.
  EXPECT_EQ(run(fb, MC_KV_InitAutEvent),
            (std::vector<SentEntry>{{507, 3, 1, false}, {508, 1, 1, false}, {513, 20, 1, false},
                                    {514, 0, 1, false}, {528, 0, 4, false}, {515, 4, 1, false}}));
  EXPECT_EQ(r.slave_obj()->automatFbId, 8u);
}

// A partial block that failed after giving its list back (the list rejected) stays in
// its error state while Execute stays TRUE, its ticket kept. Once the slave's 8-bit list
// ticket has gone round to it, another holder's list lock carries that ticket: the
// waiting block frees nothing of it, on any call; the holder gives it back itself.
TEST_F(CamAutPar, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  MC_KV_InitAutEvent_typ fb{};
  fb.Axis = r.slave();
  fb.StateIndex = 3;
  fb.EventIndex = 1;
  fb.Type = 20;
  fb.NextState = 4;
  fb.Execute = 1;
  for (int i = 0; i < 10 && !(r.list_in_flight() && r.rig.list().hdr.length); ++i) MC_KV_InitAutEvent(&fb);
  ASSERT_EQ(r.slave_obj()->parListLock.lock, 1u) << "the list travels";
  // The outcome is set while the block still waits for it; the next call reads it, fails and gives
  // the lock back.
  r.reject();
  MC_KV_InitAutEvent(&fb);
  ASSERT_EQ(fb.ErrorID, 29217u);
  ASSERT_EQ(r.slave_obj()->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAfterItsTicketWentRound(r.slave(), &other);
  // A failed ASSERT inside the helper only leaves the helper, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, fb.SlaveListTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) MC_KV_InitAutEvent(&fb);
  EXPECT_TRUE(fb.Error);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(r.slave(), other), 1);
  fb.Execute = 0;
  MC_KV_InitAutEvent(&fb);
  EXPECT_FALSE(fb.Error);
}

// The network lost while the list travels: the error state gives the list lock back
// (once: a later holder keeps its own).
TEST_F(CamAutPar, ALostNetworkWhileTheListTravelsGivesTheListLockBack) {
  MC_KV_InitAutEvent_typ fb{};
  fb.Axis = r.slave();
  fb.StateIndex = 3;
  fb.EventIndex = 1;
  fb.Type = 20;
  fb.NextState = 4;
  fb.Execute = 1;
  for (int i = 0; i < 10 && !(r.list_in_flight() && r.rig.list().hdr.length); ++i) MC_KV_InitAutEvent(&fb);
  ASSERT_EQ(r.slave_obj()->parListLock.lock, 1u) << "the list travels";
  ASSERT_NE(r.slave_obj()->plcState, 0u);
  // The list is neither accepted nor rejected, so no outcome can release the lock; only the error
  // state can.
  reinterpret_cast<uint8_t*>(r.slave())[NC_AX_NET_UP] = 0;
  MC_KV_InitAutEvent(&fb);
  EXPECT_EQ(fb.ErrorID, 29265u);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u) << "given back by the error state";
  reinterpret_cast<uint8_t*>(r.slave())[NC_AX_NET_UP] = 1;
  uint8_t other = 0;
  ASSERT_EQ(lockMcObjParArray(r.slave(), &other), 1);
  // Execute is still TRUE, so these calls stay in the error state; a second release there would
  // take the lock from its new holder.
  for (int i = 0; i < 3; ++i) MC_KV_InitAutEvent(&fb);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 1u) << "the next holder keeps it";
  EXPECT_EQ(unlockMcObjParArray(r.slave(), other), 1);
}

// The high byte of select picks the state and the low byte the common part; 0xFD leaves its half
// out. So 0x00FD gives {0}, 0xFD00 gives {255}, and 0xFF00 gives 255 followed by all states 0 to
// 14.
struct ResetCase {
  uint16_t select;
  std::vector<uint32_t> values;  // the 194 entries; empty: refused with 29217
};

// Only the parameter interface is added, since CamAutPar already brings the ::testing::Test base.
class CamAutParReset : public CamAutPar, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(CamAutParReset, SendsOneResetEntryPerSelectedGroupAndResetsItsShadow) {
  const ResetCase& c = GetParam();
  // The pattern differs from the default image, so a group that equals the default afterwards was
  // really reset by the block.
  std::memset(&r.slave_obj()->automat, 0x11, sizeof(AutParImage));
  MC_KV_ResetAutPar_typ fb{};
  fb.Axis = r.slave();
  fb.ParSelect = c.select;
  const std::vector<SentEntry> l = run(fb, MC_KV_ResetAutPar);
  if (c.values.empty()) {
    EXPECT_EQ(fb.ErrorID, 29217u);
    EXPECT_TRUE(l.empty());
    return;
  }
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  std::vector<SentEntry> want;
  for (uint32_t v : c.values) want.push_back({194, v, 1, false});
  EXPECT_EQ(l, want);
  // With owner 136 a Start of MC_KV_AutControl is refused with 29272, as its refusal table shows.
  EXPECT_EQ(r.slave_obj()->automatFbId, 136u);
  const MC_AUT_DATA& sh = r.slave_obj()->automat;
  // Value 255 stands for the common part; any other value is the index of the state.
  for (uint32_t v : c.values) {
    if (v == 255) {
      EXPECT_EQ(std::memcmp(&sh.c, &r.def.c, sizeof sh.c), 0);
    } else {
      EXPECT_EQ(std::memcmp(&sh.state[v], &r.def.state[v], sizeof sh.state[v]), 0) << v;
    }
  }
  // State 5 is in neither single-value case, but the full reset does include it.
  if (c.values.size() == 1) {
    EXPECT_EQ(sh.state[5].w[0], 0x11111111u) << "the other groups stay";
  }
}

// The refused rows each break one rule: 0xFDFD selects nothing, 0x0F00 names state 15 beyond the
// last one, 14, and 0x0001 has a low byte that is neither 0 nor 0xFD.
INSTANTIATE_TEST_SUITE_P(
    Table, CamAutParReset,
    ::testing::Values(ResetCase{0x00FD, {0}},
                      ResetCase{0xFF00, {255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
                      ResetCase{0xFD00, {255}}, ResetCase{0xFDFD, {}}, ResetCase{0x0F00, {}},
                      ResetCase{0x0001, {}}));

TEST_F(CamAutPar, ResetAutParDuringSynchronizedMotionOtherThan2053Refuses) {
  for (uint16_t code : {2050, 2051}) {
    r.slave_obj()->plcState = code;
    // A new instance for each state code needs no call with Execute at 0. ParSelect 0 selects the
    // common part and state 0, so the refusal comes from the axis state and not from the
    // selection.
    MC_KV_ResetAutPar_typ fb{};
    fb.Axis = r.slave();
    run(fb, MC_KV_ResetAutPar);
    EXPECT_EQ(fb.ErrorID, 29238u) << code;
  }
}

}  // namespace
