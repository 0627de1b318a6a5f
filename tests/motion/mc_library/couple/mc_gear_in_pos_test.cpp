// MC_GearInPos on a drive channel wired by hand: the slave is the channel's real axis, the
// master its virtual axis (one drive: no position transfer), the NC manager's outcome of
// each list given by the test. The coupling list with the computed start point and
// distances, StartSync and InSync by the automat's state, the refusals at the start, the
// master ParID read back as REAL, and the stop after a missed start point, twice on the
// same slave.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "../core/mc_channel_rig.hpp"
#include "mc_coupling.h"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_errors.h"
#include "../core/list_lock_round.hpp"

namespace {

struct Entry {
  uint16_t par;
  uint32_t value;
};

class McGearInPos : public ::testing::Test {
 public:
  void SetUp() override {
    rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
    rig.axes[0].put8(NC_AX_HOMING_OK, 1);
    rig.axes[0].putf(NC_AX_LIMITS, 50000.0f);
    rig.axes[0].putf(NC_AX_LIMITS + 8, 2000.0f);
    rig.axes[0].putf(NC_AX_LIMITS + 12, 3000.0f);
    rig.axes[0].putf(NC_AX_LIMITS + 20, 3000.0f);
    rig.axes[1].putf(NC_AX_BASIS_MOVES, 10000.0f);
    MC_OBJ* s = rig.obj(0);
    s->plcState = mcAXIS_STANDSTILL;
    s->pAutDefault = &aut;
    rig.obj(1)->pAutDefault = &aut;
    // slave: factor 10, period 3600 (360 units), at 43500 (periodPos 3500)
    s->factor = 10;
    s->invFactor = 0.1f;
    s->halfInvFactor = 0.05f;
    s->period = 3600;
    s->periodPos = 3500;
    rig.ax(0)->position = 43500;
    // master: factor 1, no period, at 0
    rig.obj(1)->halfInvFactor = 0.5f;
    rig.obj(1)->invFactor = 1.0f;
    rig.ax(1)->position = 0;
    rig.par_type = 1;
    rig.par_length = 1;
    g.Master = rig.ax(1);
    g.Slave = rig.ax(0);
    g.RatioNumerator = 1;
    g.RatioDenominator = 1;
    g.MasterSyncPosition = 500.0f;
    g.SlaveSyncPosition = 10.0f;
    g.SyncMode = 3;
    g.MasterStartDistance = 200.0f;
    g.Velocity = 100.0f;
    g.Acceleration = 100.0f;
    g.Execute = 1;
  }
  void serve(int outcome = 1) {
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted &&
        rig.calls.back().subject == 567) {
      lists.push_back(entries());
      if (outcome == 1 && h.entryFormat == 255)
        for (unsigned i = 0; i < rig.entries(); ++i) {
          const MC_PAR_ENTRY& e = rig.list().entry[i];
          if (e.pShadow) std::memcpy(e.pShadow, e.Value, e.ValueLength);
        }
      if (outcome == 1) rig.accept();
      else if (outcome == 2) rig.reject();
    }
    served = rig.calls.size();
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  std::vector<Entry> entries() {
    std::vector<Entry> v;
    for (unsigned i = 0; i < rig.entries(); ++i) {
      uint32_t x = 0;
      std::memcpy(&x, rig.list().entry[i].Value, std::min<unsigned>(rig.list().entry[i].ValueLength, 4));
      v.push_back({rig.list().entry[i].ParID, x});
    }
    return v;
  }
  void automatState(uint8_t s) { rig.mcmod(0)->cyc.image[g.stateImgPos] = s; }
  template <class F>
  void run(F done, int max = 50) {
    for (int i = 0; i < max && !done(); ++i) {
      MC_GearInPos(&g);
      serve();
    }
  }
  uint16_t par(unsigned slot) const { return mc_parid_real[slot]; }
  bool has(const std::vector<Entry>& l, unsigned slot, uint32_t value) const {
    for (const Entry& e : l)
      if (e.par == par(slot) && e.value == value) return true;
    return false;
  }
  size_t count(unsigned short subject, unsigned short action) const {
    return static_cast<size_t>(std::count_if(rig.calls.begin(), rig.calls.end(), [&](const mctest::ActionCall& c) {
      return c.subject == subject && c.action == action;
    }));
  }
  static uint32_t f2u(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  }
  mctest::ChannelRig rig;
  MC_AUT_DATA aut{};
  MC_GearInPos_typ g{};
  size_t served = 0;
  std::vector<std::vector<Entry>> lists;
};

TEST_F(McGearInPos, StartPointDistancesAndTheAutomatStates) {
  run([&] { return g.state == 21 || g.Error; });
  ASSERT_EQ(g.state, 21u) << g.ErrorID;
  ASSERT_FALSE(lists.empty());
  const std::vector<Entry>& l = lists.back();
  EXPECT_TRUE(has(l, 47, 300)) << "the start point: sync 500 - distance 200";
  EXPECT_TRUE(has(l, 49, 1)) << "a master without period: interval 1";
  EXPECT_TRUE(has(l, 72, 200));
  EXPECT_TRUE(has(l, 73, 200)) << "the shortest of -3400, 200 and -7000";
  EXPECT_TRUE(has(l, 87, f2u(1000.0f)));
  EXPECT_TRUE(has(l, 84, f2u(1000.0f)));
  EXPECT_TRUE(has(l, 85, f2u(1000.0f)));
  EXPECT_TRUE(has(l, 65, 10)) << "state 0 waits for the start point";
  EXPECT_TRUE(has(l, 74, 30)) << "compensation mode 30";
  EXPECT_TRUE(has(l, 69, 0xFFFE));
  EXPECT_TRUE(has(l, 69, 0xFFFF));
  EXPECT_EQ(l.back().par, par(77));
  EXPECT_EQ(l.back().value, 260u);
  EXPECT_EQ(g.slaveSyncAbs, 43700);
  EXPECT_EQ(g.masterSyncAbs, 500);
  EXPECT_EQ(rig.obj(0)->activeFbId, 28u);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_SYNC_GEAR);
  EXPECT_EQ(rig.obj(0)->automatFbId, 28u);
  EXPECT_FALSE(g.StartSync);
  automatState(1);
  run([&] { return g.StartSync != 0; }, 5);
  EXPECT_TRUE(g.StartSync);
  EXPECT_FALSE(g.InSync);
  automatState(2);
  run([&] { return g.InSync != 0; }, 5);
  EXPECT_TRUE(g.InSync);
  EXPECT_FALSE(g.StartSync);
  EXPECT_EQ(g.state, 100u);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
  EXPECT_EQ(rig.obj(0)->objLock, 0u);
}

// The coupling list rejected: the block fails with the list given back and stays in its
// error state while Execute stays TRUE. Once the slave's 8-bit list ticket has gone round
// to the block's, another holder's list lock carries it: the waiting block frees nothing
// of it, on any call.
TEST_F(McGearInPos, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  for (int i = 0; i < 50 && g.state != 19 && !g.Error; ++i) {
    MC_GearInPos(&g);
    if (g.state != 19) serve();
  }
  ASSERT_EQ(g.state, 19u) << g.ErrorID;
  serve(2);
  for (int i = 0; i < 5 && !g.Error; ++i) MC_GearInPos(&g);
  ASSERT_TRUE(g.Error);
  ASSERT_EQ(rig.obj(0)->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAtTicket(rig.ax(0), g.slaveListTicket, &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, g.slaveListTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) MC_GearInPos(&g);
  EXPECT_TRUE(g.Error);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(rig.ax(0), other), 1);
}

TEST_F(McGearInPos, AStaleGearStateIsNotTakenForSync) {
  rig.mcmod(0)->cyc.areasInRotation = 3;
  automatState(2);  // left over from an earlier coupling
  run([&] { return g.state == 21 || g.Error; });
  ASSERT_EQ(g.state, 21u);
  MC_GearInPos(&g);  // the list has not been a rotation on the drive yet
  EXPECT_FALSE(g.InSync);
  run([&] { return g.InSync != 0; }, 6);
  EXPECT_TRUE(g.InSync) << "after a full rotation of the read areas";
}

TEST_F(McGearInPos, RefusalsAtTheStart) {
  struct C {
    const char* what;
    void (*set)(McGearInPos&);
    uint16_t err;
  };
  const C cases[] = {
      {"master between start point and sync", [](McGearInPos& t) { t.rig.ax(1)->position = 400; }, 29247},
      {"limit mode 255 with velocity 0",
       [](McGearInPos& t) {
         t.rig.obj(0)->dynamicsSource = 255;
         t.g.Velocity = 0.0f;
       },
       29217},
      {"a running slave", [](McGearInPos& t) { t.rig.obj(0)->plcState = 0x600; }, 29207},
      {"ratio denominator 0", [](McGearInPos& t) { t.g.RatioDenominator = 0; }, 29217},
      {"sync mode 7 on a slave with period", [](McGearInPos& t) { t.g.SyncMode = 7; }, 29217},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    g = MC_GearInPos_typ{};
    SetUp();
    c.set(*this);
    const size_t before = count(567, 2560);
    run([&] { return g.Error != 0; }, 10);
    EXPECT_TRUE(g.Error);
    EXPECT_EQ(g.ErrorID, c.err);
    EXPECT_EQ(count(567, 2560), before) << "no coupling list";
    g.Execute = 0;
    MC_GearInPos(&g);
    rig.obj(0)->plcState = mcAXIS_STANDSTILL;
    rig.obj(0)->dynamicsSource = 0;
  }
}

TEST_F(McGearInPos, RealMasterParIDIsTruncated) {
  g.MasterParID = 1234;
  g.Master = nullptr;
  g.MasterSyncPosition = 500.0f;
  rig.par_type = 8;
  run([&] { return g.state == 11 || g.Error; });
  ASSERT_EQ(g.state, 11u) << g.ErrorID;
  EXPECT_EQ(count(165, 265), 1u);
  const float v = 123.7f;
  std::memcpy(rig.obj(0)->readBack, &v, 4);
  const uint16_t id = 1234;
  std::memcpy(reinterpret_cast<uint8_t*>(rig.ax(0)) + NC_AX_SVC_ANSWER, &id, 2);
  run([&] { return g.state == 19 || g.Error; });
  ASSERT_EQ(g.state, 19u) << g.ErrorID;
  EXPECT_EQ(g.snapshot, 123);
  EXPECT_TRUE(has(lists.back(), 47, 300)) << "ParID units: the start point from the ParID's sync";
}

// The master passes its start point while the list travels: the slave is stopped with
// the block's acceleration and 29247 reported; a second start on the same slave, missed
// again, stops it again (the stop configuration is free once the first stop has ended).
TEST_F(McGearInPos, AMissedStartStopsTheSlaveEveryTime) {
  rig.ax(1)->position = 250;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const size_t stops = count(3, 261);
    run([&] { return g.state == 19 || g.Error; });
    ASSERT_EQ(g.state, 19u) << g.ErrorID;
    rig.ax(1)->position = 350;  // past the start point 300 before the acceptance
    rig.axes[0].put16(NC_AX_DRIVE_CMD, 0x4000);
    run([&] { return count(3, 261) > stops || g.state == 21; }, 10);
    ASSERT_EQ(count(3, 261), stops + 1) << "state " << int(g.state);
    EXPECT_TRUE(g.Error);
    EXPECT_EQ(g.ErrorID, 29247u);
    const uint8_t* st = static_cast<const uint8_t*>(rig.ax(0)->element->axis_state);
    float dec = 0;
    std::memcpy(&dec, st + NC_AXST_STOP_DECEL, 4);
    EXPECT_FLOAT_EQ(dec, 1000.0f) << "the block's acceleration, below the axis's decelerations";
    EXPECT_EQ(st[NC_AXST_STOP_REQUEST], 2u);
    rig.axes[0].put16(NC_AX_DRIVE_CMD, 0);  // the halt has ended
    run([&] { return g.state == 255; }, 5);
    EXPECT_EQ(g.state, 255u);
    EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL);
    EXPECT_EQ(rig.obj(0)->activeFbId, 0u);
    EXPECT_EQ(g.ErrorID, 29247u);
    g.Execute = 0;
    MC_GearInPos(&g);
    EXPECT_FALSE(g.Error);
    rig.ax(1)->position = 250;
    g.Execute = 1;
  }
}

}  // namespace
