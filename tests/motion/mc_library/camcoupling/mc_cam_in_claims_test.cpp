// Two MC_CamIn blocks on one slave, called one after the other on the hand-wired channel
// (mc_cam_in_rig.hpp), replaying call by call the interleavings in which the threaded
// test (mc_cam_in_threads_test) once failed:
// - a block that lost the slave, then finds the slave coupled by the other block after a
//   stop has taken the slave and given it back: a new command of the same master goes
//   the way of a cam change (state 90), which holds only for the block whose ticket is
//   still the slave's last one; the other block's ticket is an old one and must never be
//   current again, so it reports CommandAborted instead of coupling beside its owner;
// - a block whose cyclic reads wait for the read areas' rotation (state 8) while the
//   from-drive counter read at the list's acceptance stood where the rotation's target
//   fell: the rotation must still end once the drive's echo moves on.
#include <gtest/gtest.h>
#include "mc_cam_in_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::CamInRig;

class CamInClaims : public ::testing::Test {
 protected:
  CamInClaims() {
    for (MC_CamIn_typ* b : {&r.fb, &b2}) {
      b->Master = r.master();
      b->Slave = r.slave();
      b->MasterScaling = b->SlaveScaling = 1.0f;
      b->CamTableID = 2;
      b->StartMode = 7;  // without positioning: claim, reads, automat list
    }
  }
  // One call of `b` with the NC manager's part played after it: the list in flight
  // accepted, the rotation of the read areas passed, the automat running cam 2.
  void step(MC_CamIn_typ& b) {
    MC_CamIn(&b);
    if (r.list_in_flight()) r.accept();
    if (b.State == 8) r.rotation();
    if (b.State >= 110 && b.State <= 150) {
      r.automat(1, 2, 0);
      r.drive_command(1);  // the automat drives the slave
    }
  }
  // `b` from its rising edge until it couples (150) or has ended (160, 255).
  void couple(MC_CamIn_typ& b) {
    b.Execute = 1;
    for (int i = 0; i < 24 && b.State != 150 && b.State != 160 && b.State != 255; ++i) step(b);
  }
  // Execute FALSE until the block is idle again.
  static void drain(MC_CamIn_typ& b) {
    b.Execute = 0;
    for (int i = 0; i < 4 && (b.State != 0 || b.Busy || b.CommandAborted); ++i) MC_CamIn(&b);
  }
  // MC_Stop takes the slave, the drive stops, and the stop gives the slave back.
  void stop_and_release() {
    MC_Stop_typ s{};
    s.Axis = r.slave();
    s.Deceleration = 50.0f;
    s.Execute = 1;
    MC_Stop(&s);
    ASSERT_EQ(r.slave_obj()->plcState, 1280u);
    r.drive_command(0);
    r.slave_obj()->axisReady = 1;
    MC_Stop(&s);
    ASSERT_TRUE(s.Done);
    s.Execute = 0;
    MC_Stop(&s);
    ASSERT_EQ(r.slave_obj()->plcState, 512u) << "given back";
    reinterpret_cast<uint8_t*>(&r.rig.axes[0].state)[NC_AXST_STOP_LOCK] = 0;  // the NC manager took the stop
  }
  MC_OBJ* o() { return r.slave_obj(); }

  CamInRig r;
  MC_CamIn_typ b2{};
};

// Round 1: the second block claims, the first claims after it and couples; MC_Stop ends
// the coupling. Round 2: the first block couples again; the second starts on the slave
// it finds coupled to the same master, which sends it to the cam change, and there its
// ticket of round 1 is not the slave's. It must report CommandAborted and leave the
// coupling to its owner, and only one block may hold the slave's ticket.
TEST_F(CamInClaims, AnOldTicketIsNeverCurrentAgainAfterAStopGaveTheSlaveBack) {
  b2.Execute = 1;
  MC_CamIn(&b2);
  ASSERT_EQ(b2.State, 7u) << "claimed, its read list out";
  const uint8_t old_ticket = b2.CommandTicket;
  r.accept();
  MC_CamIn(&b2);
  ASSERT_EQ(b2.State, 8u) << "its reads wait for the rotation";
  r.fb.Execute = 1;
  MC_CamIn(&r.fb);
  ASSERT_EQ(r.fb.State, 6u) << "claimed after it";
  MC_CamIn(&b2);
  ASSERT_TRUE(b2.CommandAborted);
  drain(b2);
  couple(r.fb);
  ASSERT_EQ(r.fb.State, 150u);
  stop_and_release();
  MC_CamIn(&r.fb);
  EXPECT_TRUE(r.fb.CommandAborted) << "the stop took the slave";
  drain(r.fb);

  couple(r.fb);
  ASSERT_EQ(r.fb.State, 150u);
  ASSERT_TRUE(r.fb.InSync);
  EXPECT_NE(r.fb.CommandTicket, old_ticket) << "a ticket drawn after the stop is a new one";
  b2.Execute = 1;
  for (int i = 0; i < 8 && !b2.CommandAborted && b2.State != 150; ++i) step(b2);
  EXPECT_TRUE(b2.CommandAborted) << "its ticket of the first round is not the slave's";
  EXPECT_FALSE(b2.Busy);
  EXPECT_NE(b2.State, 150u) << "not coupled beside the owner";
  step(r.fb);
  EXPECT_TRUE(r.fb.InSync) << "the owner keeps the coupling";
  EXPECT_FALSE(r.fb.CommandAborted);
  EXPECT_EQ(o()->activeTicket, r.fb.CommandTicket);
  EXPECT_EQ(o()->parListLock.lock, 0u);
}

// The first block's reads wait for the rotation when the second claims: it gives the
// cyclic-data lock back (CommandAborted), and the second block's read list goes out and
// is accepted while the from-drive counter reads where the rotation's target falls: the
// drive's last echo reads 0 with the to-drive counter at 255 (the store drive of the
// threaded test echoes 0 until the test's echo comes), or it reads one ahead of the
// to-drive counter (a drive that answers within the frame, read between the two counters
// as the cyclic-data hook stores them). Then the drive echoes every frame: the rotation
// ends and the block goes on to its automat list.
TEST(CamInClaimsRotation, TheReadsRotationEndsWhenItsStartStoodOnTheTarget) {
  struct Counters {
    uint8_t sent, received;
  };
  for (const Counters& k : {Counters{255, 0}, Counters{40, 41}}) {
    SCOPED_TRACE(testing::Message() << "sent " << int(k.sent) << ", received " << int(k.received));
    CamInRig rig;  // a channel of its own per row
    MC_CamIn_typ a = rig.fb, b = rig.fb;
    a.StartMode = b.StartMode = 7;
    a.Execute = 1;
    MC_CamIn(&a);
    rig.accept();
    MC_CamIn(&a);
    ASSERT_EQ(a.State, 8u);
    b.Execute = 1;
    MC_CamIn(&b);
    ASSERT_EQ(b.State, 6u) << "claimed; the cyclic-data lock is the first block's";
    MC_CamIn(&a);
    ASSERT_TRUE(a.CommandAborted);
    MC_CamIn(&b);
    ASSERT_EQ(b.State, 7u) << "its read list went out";
    MC_CYC_SECTION& c = rig.rig.mcmod(0)->cyc;
    c.counterSent = k.sent;
    c.counterReceived = k.received;
    rig.accept();
    MC_CamIn(&b);
    ASSERT_EQ(b.State, 8u);
    for (int frame = 0; frame < 8 && b.State == 8; ++frame) {
      ++c.counterSent;
      c.counterReceived = c.counterSent;  // the drive's echo of the frame
      MC_CamIn(&b);
    }
    EXPECT_EQ(b.State, 100u) << "the rotation ended and the automat list went out";
    EXPECT_EQ(c.lock.lock, 0u);
    EXPECT_FALSE(b.Error);
  }
}

}  // namespace
