// MC_CamIn called cycle by cycle on a hand-wired drive channel (mc_cam_in_rig.hpp): the
// lists the drive receives (ParID, value, length, shadowed or direct, in order), the
// slave's claim and state codes, InSync and EndOfProfile from the automat's cyclic
// values, and the start checks as a table.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "mc_cam_data.h"
#include "mc_cam_in.h"
#include "mc_cam_in_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_errors.h"
#include "../core/list_lock_round.hpp"

namespace {

using mctest::CamInRig;
using mctest::SentEntry;

std::vector<SentEntry> start_move_list(int32_t target) {
  return {{161, 0, 4, true}, {162, 0, 4, true}, {163, 0, 4, true}, {164, 0, 4, true},
          {165, 0, 4, true}, {166, 0, 4, true}, {115, static_cast<uint32_t>(target), 4, false}};
}

// The automat configuration of a first coupling on a reset automat: the reset entries,
// the master, the start entries that differ from the reset values, the three states
// with the events of the cam-in automat, the reset signal and the start command.
std::vector<SentEntry> first_automat_list(uint16_t master, int32_t s, uint32_t interval, uint16_t cam) {
  std::vector<SentEntry> v = {{194, 255, 1, false}, {194, 0, 1, false}, {194, 1, 1, false},
                              {194, 2, 1, false},   {194, 3, 1, false}, {920, 1, 4, false},
                              {503, master, 2, true}};
  if (s != 0) v.push_back({504, static_cast<uint32_t>(s), 4, true});
  if (interval != 16777216u) v.push_back({505, interval, 4, true});
  v.push_back({513, 10, 1, true});
  v.push_back({515, 1, 1, true});
  struct Ev {
    uint8_t type, attr, next;
  };
  const std::vector<std::vector<Ev>> table = {
      {{91, 12, 2}, {15, 0, 3}, {93, 12, 255}, {13, 0, 1}},
      {{91, 12, 2}, {15, 0, 1}, {92, 12, 1}, {13, 0, 3}, {12, 12, 255}},
      {{92, 12, 1}, {91, 12, 2}, {12, 12, 2}, {13, 0, 255}},
  };
  for (uint32_t st = 1; st <= 3; ++st) {
    v.push_back({507, st, 1, false});
    v.push_back({509, cam, 2, true});
    for (uint32_t e = 0; e < table[st - 1].size(); ++e) {
      const Ev& x = table[st - 1][e];
      v.push_back({508, e, 1, false});
      v.push_back({513, x.type, 1, true});
      if (x.attr) v.push_back({514, x.attr, 1, true});
      v.push_back({515, x.next, 1, true});
    }
  }
  v.push_back({518, 15, 1, false});
  v.push_back({502, 260, 2, false});
  return v;
}

std::string dump(const std::vector<SentEntry>& v) {
  std::string s;
  for (const SentEntry& e : v)
    s += std::to_string(e.par) + "=" + std::to_string(e.value) + "/" + std::to_string(e.length) +
         (e.shadowed ? "s " : "d ");
  return s;
}

class CamIn : public ::testing::Test {
 protected:
  CamInRig r;
};

// The whole road of a periodic cam with StartMode 0 and a master offset of 10.0: claim,
// cyclic reads, start move to the slave's period start, the automat list, then InSync
// once the automat runs the cam and EndOfProfile for one call at each new cam offset.
TEST_F(CamIn, PeriodicCouplingFromTheEdgeToInSyncAndEndOfProfile) {
  r.fb.MasterOffset = 10.0f;
  r.fb.SlaveOffset = 0.0f;
  r.master()->position = 12345;  // within the master's first period
  r.fb.Execute = 1;
  r.call();
  EXPECT_EQ(r.slave_obj()->cmdFbId, 23u);
  EXPECT_EQ(r.slave_obj()->plcStateNext, 2052u);
  EXPECT_EQ(r.fb.CommandTicket, r.slave_obj()->ticketCounter);
  EXPECT_EQ(r.fb.State, 7u) << "the cyclic read list is out";
  EXPECT_TRUE(r.fb.Busy);
  r.accept();
  r.call();
  r.rotation();
  r.call();
  ASSERT_EQ(r.fb.State, 20u);
  // the six limits (virtual-axis limits of the slave, all shadowed) and the target
  std::vector<SentEntry> move = start_move_list(0);
  for (unsigned k = 0; k < 6; ++k) {
    const float f = 100.0f * static_cast<float>(k + 1);
    std::memcpy(&move[k].value, &f, 4);
  }
  EXPECT_EQ(dump(r.sent()), dump(move));
  EXPECT_EQ(r.rig.calls.back().subject, 567u);
  EXPECT_EQ(r.rig.calls.back().action, 512u);
  EXPECT_EQ(r.rig.calls.back().fb, 23u);
  r.accept();
  r.drive_command(1);
  r.call();
  EXPECT_EQ(r.slave_obj()->plcState, 2052u);
  EXPECT_EQ(r.slave_obj()->activeFbId, 23u);
  EXPECT_EQ(r.fb.State, 30u);
  r.call();
  EXPECT_EQ(r.fb.State, 30u) << "the move still runs";
  r.drive_command(0);
  r.move_finished(1);
  r.call();
  ASSERT_EQ(r.fb.State, 100u);
  // S: the master's period start (0) + 10000, above the master's position 12345 by the period
  EXPECT_EQ(dump(r.sent()), dump(first_automat_list(412, 370000, 360000, 2)));
  EXPECT_EQ(r.rig.calls.back().action, 2560u);
  EXPECT_EQ(r.rig.list().hdr.listMode, 0x4000u);
  EXPECT_EQ(r.rig.list().hdr.entryFormat, 255u);
  EXPECT_EQ(r.slave_obj()->automatFbId, 23u);
  r.accept();
  r.call();
  EXPECT_EQ(r.slave_obj()->plcState, 2050u);
  EXPECT_EQ(r.fb.State, 110u);
  EXPECT_FALSE(r.fb.InSync);
  r.automat(1, 2, 0);
  r.call();
  EXPECT_TRUE(r.fb.InSync);
  EXPECT_TRUE(r.fb.Busy);
  EXPECT_FALSE(r.fb.EndOfProfile);
  EXPECT_EQ(r.fb.State, 150u);
  r.call();
  EXPECT_FALSE(r.fb.EndOfProfile);
  r.automat(2, 2, 360000);
  r.call();
  EXPECT_TRUE(r.fb.EndOfProfile);
  r.call();
  EXPECT_FALSE(r.fb.EndOfProfile) << "for one call";
  EXPECT_TRUE(r.fb.InSync);
  // Execute falls: InSync cleared, the coupling and Busy stay
  r.fb.Execute = 0;
  r.call();
  EXPECT_FALSE(r.fb.InSync);
  EXPECT_TRUE(r.fb.Busy);
  EXPECT_EQ(r.slave_obj()->plcState, 2050u);
  EXPECT_FALSE(r.fb.Error);
}

// A second coupling of the same block type that finds its own values in the shadow
// sends only what differs: the start entries that changed, 502 = 261 first (the owner
// is already the cam-in block), the reset signal and the command.
TEST_F(CamIn, UnchangedSecondConfigurationSendsOnlyWhatDiffers) {
  r.fb.MasterOffset = 10.0f;
  r.couple();
  ASSERT_EQ(r.fb.State, 100u);
  r.accept();
  r.call();
  // the coupling ended by another block's stop; a new command with the same inputs
  r.slave_obj()->activeFbId = 49;
  r.slave_obj()->plcState = 512;
  r.call();
  EXPECT_TRUE(r.fb.CommandAborted);
  r.fb.Execute = 0;
  r.call();
  r.master()->position = 400000;  // one period on: S moves
  r.couple();
  ASSERT_EQ(r.fb.State, 100u);
  const std::vector<SentEntry> want = {
      {502, 261, 2, false}, {504, 730000, 4, true}, {518, 15, 1, false}, {502, 260, 2, false}};
  EXPECT_EQ(dump(r.sent()), dump(want));
}

// A rejected automat list is 29217; the slave's list is free again and the commanded
// speed is 0.
TEST_F(CamIn, RejectedAutomatListIsInvalidInput) {
  r.couple();
  ASSERT_EQ(r.fb.State, 100u);
  r.reject();
  r.call();
  EXPECT_TRUE(r.fb.Error);
  EXPECT_EQ(r.fb.ErrorID, 29217u);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u);
  r.fb.Execute = 0;
  r.call();
  EXPECT_FALSE(r.fb.Error);
  EXPECT_EQ(r.fb.State, 0u);
}

// The automat list rejected: the block fails with the list given back and stays in its
// error state while Execute stays TRUE. Once the slave's 8-bit list ticket has gone
// round to the block's, another holder's list lock carries it: the waiting block frees
// nothing of it, on any call.
TEST_F(CamIn, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  r.couple();
  ASSERT_EQ(r.fb.State, 100u);
  r.reject();
  r.call();
  ASSERT_TRUE(r.fb.Error);
  ASSERT_EQ(r.slave_obj()->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAfterItsTicketWentRound(r.slave(), &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, r.fb.SlaveListTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) r.call();
  EXPECT_TRUE(r.fb.Error);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(r.slave(), other), 1);
}

// A second rising edge while coupled to the same master: a cam change (state 90) without
// start move; InSync rises again only after the running cam cycle has ended.
TEST_F(CamIn, SecondEdgeWhileCoupledChangesTheCamWithoutAStartMove) {
  r.couple();
  r.accept();
  r.call();
  r.automat(1, 2, 0);
  r.call();
  ASSERT_TRUE(r.fb.InSync);
  r.drive_command(1);  // the automat drives the slave
  r.fb.Execute = 0;
  r.call();
  r.fb.Execute = 1;
  r.data_cam(4, 360000, 20000, 1);
  r.fb.CamTableID = 4;
  const size_t calls = r.rig.calls.size();
  r.call();
  ASSERT_EQ(r.fb.State, 100u);
  EXPECT_EQ(r.rig.calls.size(), calls + 1);
  // periodic before, the automat repeating state 1: state 2 takes the new cam index,
  // set signal 1 (state 1's way to state 2 at its cam end), reset signals 2 to 4
  const std::vector<SentEntry> want = {{507, 2, 1, false}, {509, 4, 2, true}, {516, 1, 1, false}, {518, 14, 1, false}};
  EXPECT_EQ(dump(r.sent()), dump(want));
  r.accept();
  r.call();
  r.automat(2, 4, 0);
  r.call();
  EXPECT_FALSE(r.fb.InSync) << "the in-sync byte is still taken by the running cycle";
  r.automat(2, 4, 360000);
  r.call();
  EXPECT_TRUE(r.fb.EndOfProfile) << "the end of the running cycle";
  EXPECT_TRUE(r.fb.InSync) << "the new cam runs: in sync in the same call";
  r.call();
  EXPECT_TRUE(r.fb.InSync);
  EXPECT_FALSE(r.fb.EndOfProfile);
  // the next change, the automat now in state 2: state 1, which still holds cam 2 in
  // its shadow, sends nothing of its own; set signal 2 (state 2's way back to state 1
  // at its cam end), reset signals 1, 3 and 4
  r.fb.Execute = 0;
  r.call();
  r.fb.Execute = 1;
  r.fb.CamTableID = 2;
  r.call();
  ASSERT_EQ(r.fb.State, 100u);
  const std::vector<SentEntry> back = {{516, 2, 1, false}, {518, 13, 1, false}};
  EXPECT_EQ(dump(r.sent()), dump(back));
}

// A non-periodic cam that has run out leaves every output FALSE until Execute falls.
TEST_F(CamIn, NonPeriodicCamRunOutLeavesAllOutputsFalse) {
  r.fb.CamTableID = 3;
  r.couple();
  ASSERT_EQ(r.fb.State, 100u);
  EXPECT_EQ(r.sent()[r.sent().size() - 2].par, 516u) << "set signal 4 before the command";
  r.accept();
  r.call();
  r.automat(1, 3, 0);
  r.drive_command(1);
  r.call();
  EXPECT_TRUE(r.fb.InSync);
  r.automat(255, 3, 0);
  r.drive_command(0);
  r.call();
  EXPECT_FALSE(r.fb.InSync);
  EXPECT_FALSE(r.fb.Busy);
  EXPECT_FALSE(r.fb.CommandAborted);
  EXPECT_FALSE(r.fb.Error);
  EXPECT_EQ(r.slave_obj()->plcState, 512u);
  EXPECT_EQ(r.fb.State, 160u);
  r.call();
  EXPECT_FALSE(r.fb.InSync || r.fb.Busy || r.fb.Error || r.fb.CommandAborted || r.fb.EndOfProfile);
  r.fb.Execute = 0;
  r.call();
  EXPECT_EQ(r.fb.State, 0u);
}

// The cam table's lock held elsewhere (here through the channel's other axis, as a task
// that copies or changes an entry of the shared table would hold it): a download's
// outcome and a coupling's start each wait a call, keep their state and then go on with
// the entry as the download left it. Cam 4 is downloaded periodic, then again
// non-periodic with a longer period; the coupling that met the lock starts with the
// second cam (set signal 4 before the command).
TEST_F(CamIn, ACamTableLockHeldElsewhereHoldsTheDownloadAndTheStartForACall) {
  McCamProfileData cam[2];
  std::memset(cam, 0, sizeof cam);
  const uint32_t mp[2] = {360000, 720000};
  for (int i = 0; i < 2; ++i) {
    cam[i].masterPeriod = mp[i];
    cam[i].slavePeriod = 50000;
    cam[i].n = 1;
    cam[i].poly[0].a[1] = 50000.0f / static_cast<float>(mp[i]);
    cam[i].poly[0].end = static_cast<float>(mp[i]);
  }
  MC_KV_DownloadCamProfileData_typ d{};
  d.Axis = r.slave();
  d.Index = 4;
  MC_DOWNLOAD_REQ& req = r.slave_obj()->downloadReq;
  // up to the request handed over; the NC manager then reports it done
  auto hand_over = [&](int i, uint8_t periodic) {
    d.Execute = 0;
    MC_KV_DownloadCamProfileData(&d);
    d.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam[i]));
    d.Periodic = periodic;
    d.Execute = 1;
    for (int k = 0; k < 4 && d.state != 2; ++k) MC_KV_DownloadCamProfileData(&d);
    ASSERT_EQ(d.state, 2u);
    EXPECT_EQ(r.rig.calls.back().subject, 282u);
    req.done = 1;
  };
  const MC_CAM_TABLE_ENTRY& e = r.rig.mcmod(0)->camTable[3];
  hand_over(0, 1);
  if (HasFatalFailure()) return;
  MC_KV_DownloadCamProfileData(&d);
  ASSERT_TRUE(d.Done);
  EXPECT_EQ(e.name[0], MC_CAM_FROM_MEMORY);
  EXPECT_EQ(e.periodic, 1u);
  EXPECT_EQ(e.masterPeriod, 360000);

  hand_over(1, 0);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(lockMcModCam(r.master()));  // the channel's lock, taken through its virtual axis
  MC_KV_DownloadCamProfileData(&d);
  EXPECT_TRUE(d.Busy);
  EXPECT_FALSE(d.Done || d.Error);
  EXPECT_EQ(d.state, 2u);
  EXPECT_EQ(e.periodic, 1u) << "the entry as it was";
  EXPECT_EQ(e.masterPeriod, 360000);
  r.fb.CamTableID = 4;
  r.fb.Execute = 1;
  const size_t calls = r.rig.calls.size();
  const uint8_t ticket = r.slave_obj()->ticketCounter;
  r.call();
  EXPECT_EQ(r.fb.State, 0u) << "the start waits";
  EXPECT_FALSE(r.fb.Error || r.fb.CommandAborted);
  EXPECT_EQ(r.slave_obj()->ticketCounter, ticket) << "no claim";
  EXPECT_EQ(r.rig.calls.size(), calls) << "nothing handed over";
  EXPECT_EQ(r.slave_obj()->objLock, 0u);
  unlockMcModCam(r.master());

  MC_KV_DownloadCamProfileData(&d);
  EXPECT_TRUE(d.Done);
  EXPECT_EQ(e.periodic, 0u);
  EXPECT_EQ(e.masterPeriod, 720000);
  r.couple();
  ASSERT_EQ(r.fb.State, 100u);
  EXPECT_EQ(r.sent()[r.sent().size() - 2].par, 516u) << "the second cam's flag: set signal 4 before the command";
  EXPECT_EQ(r.slave_obj()->downloadSema.lock, 0u);
  EXPECT_EQ(r.rig.mcmod(0)->camLock, 0u);
}

struct StartCase {
  const char* what;
  uint8_t cam;
  uint8_t mode;
  float scaling;
  uint32_t master_factor;
  uint16_t slave_code;
  uint16_t slave_active;
  uint16_t error;       // 0: accepted
  uint8_t state_after;  // with no error: the state the first call stops in
};

TEST_F(CamIn, StartChecks) {
  const StartCase cases[] = {
      {"cam 0", 0, 0, 1.0f, 1000, 512, 0, 29250, 0},
      {"cam 15", 15, 0, 1.0f, 1000, 512, 0, 29250, 0},
      {"cam 253", 253, 0, 1.0f, 1000, 512, 0, 29250, 0},
      {"cam 254", 254, 0, 1.0f, 1000, 512, 0, 0, 7},
      {"cam 255", 255, 0, 1.0f, 1000, 512, 0, 0, 7},
      {"mode 2 after the cam check", 2, 2, 1.0f, 1000, 512, 0, 29217, 0},
      {"mode 2 with a bad cam", 0, 2, 1.0f, 1000, 512, 0, 29250, 0},
      {"scaling 0.6, factor 1", 2, 0, 0.6f, 1, 512, 0, 29217, 0},
      {"scaling 0.6, factor 2", 2, 0, 0.6f, 2, 512, 0, 0, 7},
      {"NaN scaling", 2, 0, std::numeric_limits<float>::quiet_NaN(), 1000, 512, 0, 29217, 0},
      {"slave 2050 under another block", 2, 0, 1.0f, 1000, 2050, 94, 29207, 0},
      {"slave 2052 is claimed", 2, 0, 1.0f, 1000, 2052, 94, 0, 7},
      {"slave in ErrorStop", 2, 0, 1.0f, 1000, 1024, 0, 29207, 0},
      {"slave stopping", 2, 0, 1.0f, 1000, 1280, 0, 29207, 0},
  };
  for (const StartCase& c : cases) {
    CamInRig k;
    k.fb.CamTableID = c.cam;
    k.fb.StartMode = c.mode;
    k.fb.MasterScaling = c.scaling;
    k.master_obj()->factor = c.master_factor;
    k.master_obj()->invFactor = 1.0f / static_cast<float>(c.master_factor);
    k.master_obj()->halfInvFactor = 0.5f / static_cast<float>(c.master_factor);
    k.slave_obj()->plcState = c.slave_code;
    k.slave_obj()->activeFbId = c.slave_active;
    k.fb.Execute = 1;
    k.call();
    EXPECT_EQ(k.fb.ErrorID, c.error) << c.what;
    EXPECT_EQ(k.fb.Error, c.error != 0) << c.what;
    if (!c.error) {
      EXPECT_EQ(k.fb.State, c.state_after) << c.what;
    }
    if (c.cam >= 254 && !c.error) {
      EXPECT_EQ(k.fb.CamIndex, -1) << c.what;
    }
    if (c.scaling == 0.6f && !c.error) {
      EXPECT_EQ(k.fb.MasterFactor, 1) << c.what;
    }
  }
}

// The master start position of StartMode 0 in closed form: a master far beyond the
// offset with a short period costs no loop, and a start beyond 32 bits is refused.
TEST_F(CamIn, StartPositionClosedForm) {
  MC_OBJ m{};
  m.period = 1;
  m.periodBase = 0;
  int32_t s = 0;
  uint32_t i = 0;
  ASSERT_EQ(McCamInStart(&m, 0, 0, -1000000, 0, &s, &i), 0u);
  EXPECT_EQ(s, 1) << "exceeds the master's position";
  EXPECT_EQ(i, 1u);
  m.period = 360000;
  ASSERT_EQ(McCamInStart(&m, 12345, 0, 10000, 0, &s, &i), 0u);
  EXPECT_EQ(s, 370000);
  ASSERT_EQ(McCamInStart(&m, 10000, 0, 10000, 0, &s, &i), 0u);
  EXPECT_EQ(s, 10000) << "a master standing on S is not above it: S stays";
  ASSERT_EQ(McCamInStart(&m, 10001, 0, 10000, 0, &s, &i), 0u);
  EXPECT_EQ(s, 370000) << "above: one period on";
  m.periodBase = 2147400000;
  EXPECT_EQ(McCamInStart(&m, 2147480000, 0, 70000, 0, &s, &i), 29217u);
  ASSERT_EQ(McCamInStart(nullptr, 5, 0, 10000, 0, &s, &i), 0u);
  EXPECT_EQ(s, 10000);
  EXPECT_EQ(i, 1u);
  ASSERT_EQ(McCamInStart(nullptr, 5, 1, 10000, 777, &s, &i), 0u);
  EXPECT_EQ(s, 10777);
  m.periodBase = 720000;
  m.periodPos = 5000;
  ASSERT_EQ(McCamInStart(&m, 0, 1, 100, 0, &s, &i), 0u);
  EXPECT_EQ(s, 725100);
  ASSERT_EQ(McCamInStart(&m, 0, 7, -100, 0, &s, &i), 0u);
  EXPECT_EQ(s, -100);
  EXPECT_EQ(i, 360000u);
}

// A new edge while the start move's list waits for its outcome restarts at state 0 and
// gives the list lock back; the restarted command goes on once the old list's outcome
// is in, and nothing stays locked.
TEST_F(CamIn, NewEdgeWhileTheListIsInFlightReleasesTheListLock) {
  r.fb.Execute = 1;
  r.call();
  r.accept();
  r.call();
  r.rotation();
  r.call();
  ASSERT_EQ(r.fb.State, 20u);
  ASSERT_EQ(r.slave_obj()->parListLock.lock, 1u);
  r.fb.Execute = 0;
  r.call();
  r.fb.Execute = 1;
  r.call();
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u) << "no lock left under the old ticket";
  EXPECT_NE(r.fb.State, 20u);
  r.accept();  // the old list's outcome arrives
  for (int i = 0; i < 4 && r.fb.State != 20; ++i) {
    r.call();
    if (r.list_in_flight()) r.accept();
    r.rotation();
  }
  EXPECT_EQ(r.fb.State, 20u) << "the new command's start move went out";
  EXPECT_FALSE(r.fb.Error);
}

// A block that waits for the read areas' rotation notices another block's claim: it
// reports CommandAborted and gives the cyclic-data lock back, so that the other block's
// cyclic reads can be set up.
TEST_F(CamIn, ClaimByAnotherWhileTheReadsRotateAbortsAndFreesTheCyclicLock) {
  r.fb.Execute = 1;
  r.call();
  r.accept();
  r.call();
  ASSERT_EQ(r.fb.State, 8u);
  ASSERT_EQ(r.rig.mcmod(0)->cyc.lock.lock, 1u);
  MC_CamIn_typ other{};
  other.Master = r.master();
  other.Slave = r.slave();
  other.MasterScaling = other.SlaveScaling = 1.0f;
  other.CamTableID = 2;
  other.Execute = 1;
  MC_CamIn(&other);
  EXPECT_EQ(other.State, 6u) << "claimed; the cyclic-data lock is busy";
  r.call();
  EXPECT_TRUE(r.fb.CommandAborted);
  EXPECT_EQ(r.rig.mcmod(0)->cyc.lock.lock, 0u);
  MC_CamIn(&other);
  EXPECT_EQ(other.State, 7u) << "its read list went out";
  EXPECT_FALSE(other.Error);
}

// The slave's ticket after 256 commands: another MC_CamIn claims the slave again and
// again while the first block's reads rotate, and its 256th claim holds the first
// block's 8-bit ticket again. The first block, not called meanwhile, is not the
// commanded one: aborted in its next call, the cyclic-data lock freed, and the other
// block goes on.
TEST_F(CamIn, AClaimWhoseTicketWentRoundToTheBlocksAbortsIt) {
  r.fb.Execute = 1;
  r.call();
  r.accept();
  r.call();
  ASSERT_EQ(r.fb.State, 8u);
  MC_CamIn_typ other{};
  other.Master = r.master();
  other.Slave = r.slave();
  other.MasterScaling = other.SlaveScaling = 1.0f;
  other.CamTableID = 2;
  for (int k = 0; k < 256; ++k) {
    other.Execute = 0;
    MC_CamIn(&other);
    other.Execute = 1;
    MC_CamIn(&other);
    ASSERT_EQ(other.State, 6u) << k << " claimed; the cyclic-data lock is busy";
    ASSERT_EQ(r.slave_obj()->ticketCounter, other.CommandTicket) << k;
  }
  ASSERT_EQ(other.CommandTicket, r.fb.CommandTicket) << "the 8-bit ticket has gone round";
  r.call();
  EXPECT_TRUE(r.fb.CommandAborted);
  EXPECT_EQ(r.rig.mcmod(0)->cyc.lock.lock, 0u);
  MC_CamIn(&other);
  EXPECT_EQ(other.State, 7u) << "its read list went out";
  EXPECT_FALSE(other.Error || other.CommandAborted);
}

// Every failure path of the command reports the number of its state and leaves nothing
// taken: once Execute falls the block is idle, the slave's list lock and cyclic-data lock
// are free. A changed input or a lost network while coupled first stops the coupling
// (the halt list accepted, the drive standing) and reports afterwards.
struct FailCase {
  const char* what;
  uint8_t at;                       // the state in which the fault is made
  void (*fault)(CamInRig&);
  uint16_t error;
  bool reject_stop = false;  // the halt list of the stop is rejected
};

// Drives the command up to state `at` (110 to 150 with the automat running cam 2).
static void run_to(CamInRig& k, uint8_t at) {
  k.fb.MasterOffset = 10.0f;
  k.fb.Execute = 1;
  for (int i = 0; i < 40 && k.fb.State != at && !k.fb.Error; ++i) {
    if (k.fb.State == 30 && at != 30) {
      k.drive_command(0);
      k.move_finished(1);
    }
    if (k.fb.State == 100 && at > 100) k.accept();
    if (k.fb.State >= 110 && k.fb.State < at) {
      k.automat(1, at > 120 ? 2 : 9, 0);  // another cam than the commanded one: no sync yet
      k.drive_command(1);
    }
    k.call();
    if (k.fb.State == 7 || (k.fb.State == 20 && at != 20)) {
      k.accept();
      k.move_finished(0);
    }
    if (k.fb.State == 8) k.rotation();
  }
}

TEST_F(CamIn, FailurePathsReportTheirNumberAndReleaseEverything) {
  const FailCase cases[] = {
      {"start move accepted on a slave in ErrorStop", 20,
       [](CamInRig& k) { k.accept(); k.slave_obj()->plcState = 1024; }, 29226},
      {"start move rejected, no drive command", 20,
       [](CamInRig& k) { k.reject(); k.drive_command(0); }, 29229},
      {"start move rejected, drive command 1", 20,
       [](CamInRig& k) { k.reject(); k.drive_command(1); }, 29217},
      {"ErrorStop while the start move waits for the list", 8,
       [](CamInRig& k) {
         k.slave_obj()->parList.hdr.transferred = 0;  // another list in flight
         k.slave_obj()->parList.hdr.accepted = 0;
         k.slave_obj()->plcState = 1024;
       }, 29229},
      {"ErrorStop while the configuration waits for the list", 30,
       [](CamInRig& k) {
         k.drive_command(0);
         k.move_finished(1);
         k.slave_obj()->parList.hdr.transferred = 0;
         k.slave_obj()->parList.hdr.accepted = 0;
         k.slave_obj()->plcState = 1024;
       }, 29229},
      {"ErrorStop during the start move", 30,
       [](CamInRig& k) { k.drive_command(1); k.slave_obj()->plcState = 1024; }, 29229},
      {"configuration accepted on a slave in ErrorStop", 100,
       [](CamInRig& k) { k.accept(); k.slave_obj()->plcState = 1024; }, 29217},
      {"master changed while the configuration waits", 100,
       [](CamInRig& k) { k.fb.Master = k.slave(); }, 29208},
      {"master ParID changed while the configuration waits", 100,
       [](CamInRig& k) { k.fb.MasterParID = 777; }, 29266},
      {"network lost while the configuration waits", 100,
       [](CamInRig& k) { k.rig.axes[0].put8(NC_AX_NET_UP, 0); }, 29265},
      {"ErrorStop while waiting for sync", 120,
       [](CamInRig& k) { k.slave_obj()->plcState = 1024; }, 29229},
      {"ErrorStop while coupled", 150,
       [](CamInRig& k) { k.slave_obj()->plcState = 1024; }, 29229},
      {"master changed while coupled: stopped first", 150,
       [](CamInRig& k) { k.fb.Master = k.slave(); }, 29208},
      {"master ParID changed while coupled: stopped first", 150,
       [](CamInRig& k) { k.fb.MasterParID = 777; }, 29266},
      {"master changed while coupled, the halt list rejected", 150,
       [](CamInRig& k) { k.fb.Master = k.slave(); }, 29230, true},
  };
  for (const FailCase& c : cases) {
    CamInRig k;
    run_to(k, c.at);
    ASSERT_EQ(k.fb.State, c.at) << c.what;
    ASSERT_FALSE(k.fb.Error) << c.what;
    c.fault(k);
    bool stopped = false;
    for (int i = 0; i < 8 && !k.fb.Error; ++i) {
      k.call();
      if (k.fb.State >= 200 && k.fb.State <= 202) {
        stopped = true;
        if (k.list_in_flight()) {
          if (c.reject_stop) k.reject();
          else k.accept();
        }
        k.drive_command(0);
      }
    }
    EXPECT_TRUE(k.fb.Error) << c.what;
    EXPECT_EQ(k.fb.ErrorID, c.error) << c.what;
    EXPECT_FALSE(k.fb.Busy || k.fb.InSync || k.fb.CommandAborted) << c.what;
    EXPECT_EQ(stopped, c.at == 150 && c.fault != nullptr && c.error != 29229) << c.what;
    k.call();
    EXPECT_TRUE(k.fb.Error) << c.what << ": held while Execute is TRUE";
    k.fb.Execute = 0;
    k.call();
    EXPECT_FALSE(k.fb.Error) << c.what;
    EXPECT_EQ(k.fb.State, 0u) << c.what;
    EXPECT_EQ(k.slave_obj()->parListLock.lock, 0u) << c.what;
    EXPECT_EQ(k.rig.mcmod(0)->cyc.lock.lock, 0u) << c.what;
    EXPECT_EQ(k.fb.InSyncLock, 0u) << c.what;
  }
}

// A command that fails while the slave still runs under the block's ticket hands the
// slave's state code to the cycle hook's correction (2050 back to StandStill once the
// drive stands); an accepted configuration ends that correction.
TEST_F(CamIn, FailureUnderTheRunningCouplingMarksTheStateForCorrection) {
  struct Case {
    const char* what;
    uint8_t cam;      // the second command's cam table entry
    bool reject;      // its list rejected
    bool other_owner; // another block owns the slave meanwhile
    uint8_t want;
  };
  const Case cases[] = {
      {"cam change rejected", 4, true, false, 1},
      {"second start refused (cam 0)", 0, false, false, 1},
      {"refused start, the slave another block's", 0, false, true, 0},
      {"cam change accepted", 4, false, false, 0},
  };
  for (const Case& c : cases) {
    CamInRig k;
    run_to(k, 150);
    ASSERT_EQ(k.fb.State, 150u) << c.what;
    k.fb.Execute = 0;
    k.call();
    k.slave_obj()->updateErrorPending = (c.cam != 0 && !c.reject) ? 1 : 0;  // an accepted list clears it
    if (c.other_owner) {
      k.slave_obj()->activeFbId = 94;
      ++k.slave_obj()->activeTicket;
      k.slave_obj()->plcState = 2052;
    }
    k.data_cam(4, 360000, 20000, 1);
    k.fb.CamTableID = c.cam;
    k.fb.Execute = 1;
    k.call();
    if (!k.fb.Error) {
      ASSERT_EQ(k.fb.State, 100u) << c.what;
      if (c.reject) k.reject();
      else k.accept();
      k.call();
    }
    EXPECT_EQ(k.fb.Error, c.reject || c.cam == 0) << c.what;
    EXPECT_EQ(k.slave_obj()->updateErrorPending, c.want) << c.what;
  }
}

// StartMode 1 with a master ParID on the slave's own drive (Master 0): after the start
// move the block asks for the ParID's type, reads its value, and starts the automat at
// that value plus the raw master offset, with interval 1 and the ParID as the automat's
// master. A type code outside 1 to 8 or an answer for another ParID is 29217; the list
// lock taken for the read is free afterwards.
TEST_F(CamIn, MasterValueOfAMasterParIdStartsTheAutomat) {
  struct Case {
    const char* what;
    uint16_t type;
    uint32_t raw;       // the value as the drive answers it
    uint16_t answer;    // the ParID the answer names
    uint16_t error;
    int32_t start;      // 504 without error
  };
  const Case cases[] = {
      {"DINT", 4, static_cast<uint32_t>(-5000), 1234, 0, -4990},
      {"SINT", 2, 0xFEu, 1234, 0, 8},
      {"UINT", 6, 0xFFFEu, 1234, 0, 65544},
      {"REAL truncated", 8, 0x42F7CCCDu /* 123.9f */, 1234, 0, 133},
      {"type code 9", 9, 0, 1234, 29217, 0},
      {"answer for another ParID", 4, 7, 1235, 29217, 0},
  };
  for (const Case& c : cases) {
    CamInRig k;
    k.fb.Master = nullptr;
    k.fb.MasterParID = 1234;
    k.fb.StartMode = 1;
    k.rig.par_type = c.type;
    run_to(k, 60);
    if (c.error && k.fb.Error) {  // refused before the request
      EXPECT_EQ(k.fb.ErrorID, c.error) << c.what;
      EXPECT_EQ(k.fb.State, 255u) << c.what;
    } else {
      ASSERT_EQ(k.fb.State, 60u) << c.what;
      static const unsigned at[9] = {0, 0, 0, 4, 8, 0, 4, 8, 12};
      std::memcpy(k.slave_obj()->readBack + at[c.type], &c.raw, 4);
      k.call();
      EXPECT_EQ(k.fb.State, 60u) << c.what << ": no answer yet";
      k.rig.axes[0].put16(NC_AX_SVC_ANSWER, c.answer);
      k.call();
      EXPECT_EQ(k.fb.ErrorID, c.error) << c.what;
      if (!c.error) {
        ASSERT_EQ(k.fb.State, 100u) << c.what;
        uint32_t s = 0, i = 0, m = 0;
        for (const SentEntry& e : k.sent()) {
          if (e.par == 504) s = e.value;
          if (e.par == 505) i = e.value;
          if (e.par == 503) m = e.value;
        }
        EXPECT_EQ(static_cast<int32_t>(s), c.start) << c.what;
        EXPECT_EQ(i, 1u) << c.what << ": interval 1 with a master ParID";
        EXPECT_EQ(m, 1234u) << c.what;
      }
    }
    k.fb.Execute = 0;
    k.call();
    if (c.error) {
      EXPECT_EQ(k.fb.State, 0u) << c.what;
      EXPECT_EQ(k.slave_obj()->parListLock.lock, 0u) << c.what;
    }
  }
}

// An NC object that is busy when the automat list is handed over gets the same list
// again in the next call: nothing was copied into the shadows.
TEST_F(CamIn, BusyNcObjectGetsTheSameAutomatListNextCall) {
  run_to(r, 30);
  ASSERT_EQ(r.fb.State, 30u);
  r.drive_command(0);
  r.move_finished(1);
  r.rig.action_result = 1;
  r.call();
  EXPECT_EQ(r.fb.State, 70u);
  EXPECT_EQ(r.slave_obj()->parListLock.lock, 0u) << "not taken: the lock given back";
  const std::string first = dump(r.sent());
  r.rig.action_result = 0;
  r.call();
  ASSERT_EQ(r.fb.State, 100u);
  EXPECT_EQ(dump(r.sent()), first);
}

// The axes at the start: a master ParID with a Master that is no axis, no master at all
// without a master ParID, and master and slave on different networks are 29200.
TEST_F(CamIn, StartChecksOfTheAxes) {
  static ORV10AXIS_typ not_an_axis{};
  struct Case {
    const char* what;
    int master;  // 0 none, 1 the master axis, 2 not an axis
    uint16_t master_parid;
    bool other_network;
    uint16_t error;
  };
  const Case cases[] = {
      {"master ParID, Master no axis", 2, 1234, false, 29200},
      {"master ParID, Master 0: the slave's own drive", 0, 1234, false, 0},
      {"no master, no master ParID", 0, 0, false, 29200},
      {"master on another network", 1, 0, true, 29200},
  };
  for (const Case& c : cases) {
    CamInRig k;
    k.fb.Master = c.master == 0 ? nullptr : c.master == 1 ? k.master() : &not_an_axis;
    k.fb.MasterParID = c.master_parid;
    if (c.other_network) {
      k.master()->if_kind = k.slave()->if_kind = 0;
      k.master()->if_index = static_cast<uint8_t>(k.slave()->if_index + 1);
    }
    k.fb.Execute = 1;
    k.call();
    EXPECT_EQ(k.fb.ErrorID, c.error) << c.what;
    if (!c.error) {
      EXPECT_EQ(k.fb.StoredMaster, k.slave()) << c.what;
    }
  }
}

// The start modes and a slave in ContinuousMotion 1795 (the enable decelerations) on the
// lists the drive receives: StartMode 7 sends no start move and starts the automat in
// state 1 at the offset within the cam; StartMode 1 moves the slave by its offset from
// where it stands in its period and starts the automat at the master's position plus the
// offset; 1795 adds 1180, 1181 (the real-axis decelerations) and 1380 = 259 before the
// list's last entry.
TEST_F(CamIn, StartModesAndTheEnableDecelerations) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint16_t code;
    std::vector<std::string> lists;  // the entries of interest of each list after the reads
  };
  const Case cases[] = {
      {"StartMode 7", 7, 512, {"503=412/2s 504=10000/4s 505=360000/4s 495=1/1s 549=10000/4s"}},
      {"StartMode 1", 1, 512, {"115=50300/4d", "503=412/2s 504=375000/4s 505=360000/4s"}},
      {"StartMode 0 on 1795", 0, 1795,
       {"1180=4000/4s 1181=6000/4s 1380=259/2d 115=40300/4d", "503=412/2s 504=370000/4s 505=360000/4s"}},
      {"StartMode 7 on 1795", 7, 1795,
       {"503=412/2s 504=10000/4s 505=360000/4s 495=1/1s 549=10000/4s 1180=4000/4s 1181=6000/4s 1380=259/2d"}},
  };
  static const uint16_t of_interest[] = {115, 503, 504, 505, 495, 549, 1180, 1181, 1380};
  for (const Case& c : cases) {
    CamInRig k;
    k.fb.MasterOffset = 10.0f;
    k.fb.SlaveOffset = 0.3f;
    k.fb.StartMode = c.mode;
    k.slave_obj()->plcState = c.code;
    k.slave_obj()->periodBase = 40000;
    k.slave_obj()->periodPos = 10000;
    k.master_obj()->periodBase = 360000;
    k.master_obj()->periodPos = 5000;
    k.master()->position = 365000;
    k.fb.Execute = 1;
    std::vector<std::string> got;
    for (int i = 0; i < 16 && k.fb.State != 100 && !k.fb.Error; ++i) {
      if (k.fb.State == 30) {
        k.drive_command(0);
        k.move_finished(1);
      }
      k.call();
      if (k.list_in_flight() && k.fb.State != 7) {
        std::string l;
        for (const SentEntry& e : k.sent())
          for (uint16_t p : of_interest)
            if (e.par == p) {
              uint32_t v = e.value;
              if (p == 1180 || p == 1181) {
                float f;
                std::memcpy(&f, &v, 4);
                v = static_cast<uint32_t>(f);
              }
              l += (l.empty() ? "" : " ") + std::to_string(p) + "=" + std::to_string(v) + "/" +
                   std::to_string(e.length) + (e.shadowed ? "s" : "d");
            }
        got.push_back(l);
        if (k.fb.State != 100) {
          k.accept();
          k.move_finished(0);
        }
      } else if (k.fb.State == 7) {
        k.accept();
      }
      if (k.fb.State == 8) k.rotation();
    }
    ASSERT_EQ(k.fb.State, 100u) << c.what << " " << k.fb.ErrorID;
    EXPECT_EQ(got, c.lists) << c.what;
  }
}

// A virtual slave: every entry of its lists comes from the virtual-axis column, its
// shadow's compensation limits from the virtual axis's limits, and a second coupling
// on an automat the block wrote last sends no restart command (261 is a real axis's).
TEST_F(CamIn, VirtualSlaveUsesTheVirtualColumnAndItsOwnLimits) {
  CamInRig k;
  k.virtual_slave();
  k.fb.MasterOffset = 10.0f;
  k.couple();
  ASSERT_EQ(k.fb.State, 100u) << k.fb.ErrorID;
  const std::vector<SentEntry> first = k.sent();
  std::string pars;
  for (const SentEntry& e : first) pars += std::to_string(e.par) + " ";
  EXPECT_EQ(pars.substr(0, 28), "195 195 195 195 195 921 552 ") << pars;
  for (const SentEntry& e : first) {
    const uint16_t p = e.par;
    EXPECT_TRUE(p == 195 || p == 921 || (p >= 551 && p <= 569)) << p << " is not in the virtual column";
  }
  EXPECT_EQ(first.back().par, 551u);
  EXPECT_EQ(first.back().value, 260u);
  EXPECT_EQ(k.slave_obj()->automat.state[2].s.maxSlaveCompSpeed, 100.0f) << "the virtual axis's speed limit";
  EXPECT_EQ(k.slave_obj()->automat.state[2].s.maxSlaveCompAccel2, 300.0f) << "its acceleration limit";
  k.accept();
  k.call();
  k.slave_obj()->activeFbId = 49;  // ended by another block
  k.slave_obj()->plcState = 512;
  k.call();
  k.fb.Execute = 0;
  k.call();
  k.couple();
  ASSERT_EQ(k.fb.State, 100u);
  const std::vector<SentEntry> want = {{567, 15, 1, false}, {551, 260, 2, false}};
  EXPECT_EQ(dump(k.sent()), dump(want));
}

TEST_F(CamIn, InSyncByte) {
  uint8_t b = 0;
  EXPECT_EQ(lockCamInSync(&b), 1);
  EXPECT_EQ(lockCamInSync(&b), 0);
  EXPECT_EQ(unlockCamInSync(&b), 1);
  EXPECT_EQ(unlockCamInSync(&b), 0);
}

}  // namespace
