// The coupling frame's shared steps: the periods of a cam of the slave's cam table, the
// admissible state codes of a new cam coupling, the hand-over of the slave's list and
// its outcome, select entries that are taken out again, and a new edge while a list is
// in flight (the lock held for it is given back with its ticket).
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_channel_rig.hpp"
#include "modbuild/modbuild.hpp"
#include "zr/sim/reset.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

void data_cam(MC_MOD* m, unsigned id, uint32_t mp, int32_t sp, uint8_t periodic) {
  uint8_t* e = reinterpret_cast<uint8_t*>(&m->camTable[id - 1]);
  std::memset(e, 0, 20);
  e[0] = 1;
  e[11] = periodic;
  std::memcpy(e + 12, &mp, 4);
  std::memcpy(e + 16, &sp, 4);
}

TEST(CamFrame, PeriodsOfADataCamAndAMissingNamedCam) {
  ChannelRig rig;
  data_cam(rig.mcmod(0), 2, 360000, 100000, 1);
  uint32_t mp = 0;
  int32_t sp = 0;
  ASSERT_EQ(getCamMasterSlavePeriod(rig.ax(0), 2, &mp, &sp), 0u);
  EXPECT_EQ(mp, 360000u);
  EXPECT_EQ(sp, 100000);
  ASSERT_EQ(getCamMasterSlavePeriod(rig.ax(0), 2, nullptr, &sp), 0u);

  // while the channel's cam-table lock is held (here through its virtual axis): busy, the
  // outputs untouched, the lock left as it was; the next call has the periods again
  ASSERT_TRUE(lockMcModCam(rig.ax(1)));
  mp = 1;
  sp = 2;
  EXPECT_EQ(getCamMasterSlavePeriod(rig.ax(0), 2, &mp, &sp), MC_CAM_TABLE_BUSY);
  EXPECT_EQ(mp, 1u);
  EXPECT_EQ(sp, 2);
  EXPECT_EQ(rig.mcmod(0)->camLock, 1u);
  unlockMcModCam(rig.ax(1));
  EXPECT_EQ(getCamMasterSlavePeriod(rig.ax(0), 2, &mp, &sp), 0u);
  EXPECT_EQ(mp, 360000u);
  EXPECT_EQ(rig.mcmod(0)->camLock, 0u);

  // a missing object (or an empty entry) leaves the outputs as they were
  std::memcpy(rig.mcmod(0)->camTable[6].name, "nosuch", 7);
  mp = 1;
  sp = 2;
  EXPECT_EQ(getCamMasterSlavePeriod(rig.ax(0), 7, &mp, &sp), 29250u);
  EXPECT_EQ(getCamMasterSlavePeriod(rig.ax(0), 9, &mp, &sp), 29250u);
  EXPECT_EQ(mp, 1u);
  EXPECT_EQ(sp, 2);
}

// A named cam: the periods are the first two words of its data object's header.
TEST(CamFrame, PeriodsOfANamedCamFromItsDataObject) {
  ChannelRig rig;
  zr::modbuild::Module cam = zr::modbuild::nc_data_module("camA", 27, 0, 1, 0);
  auto& data = cam.section(2).u32(720000).u32(static_cast<uint32_t>(-50000)).u32(1);
  for (int k = 0; k < 9; ++k) data.u32(0);  // its one polynomial: a stored cam is whole
  ASSERT_EQ(cam.install(), 0u);
  std::memset(&rig.mcmod(0)->camTable[3], 0, 20);
  std::memcpy(rig.mcmod(0)->camTable[3].name, "camA", 5);
  uint32_t mp = 0;
  int32_t sp = 0;
  EXPECT_EQ(getCamMasterSlavePeriod(rig.ax(0), 4, &mp, &sp), 0u);
  EXPECT_EQ(mp, 720000u);
  EXPECT_EQ(sp, -50000);
  EXPECT_EQ(getCamMasterSlavePeriod(rig.ax(0), 4, &mp, nullptr), 0u);
  zr_platform_reset();
}

TEST(CamFrame, AdmissibleStateCodesOfACamCoupling) {
  const uint16_t ok[] = {512, 1536, 1537, 1538, 1792, 1793, 1795, 2050, 2052, 2053};
  const uint16_t no[] = {0, 256, 768, 1024, 1280, 1794, 2049, 2051, 2304};
  for (uint16_t c : ok) EXPECT_TRUE(McCamInAdmissible(c)) << c;
  for (uint16_t c : no) EXPECT_FALSE(McCamInAdmissible(c)) << c;
}

// Open, fill, hand over: taken keeps the list lock; a busy NC object gives both locks
// back, and the next call builds the same list again (the shadows were not updated).
TEST(CamFrame, ListHandOverKeepsTheLockOnlyWhenTaken) {
  ChannelRig rig;
  ORV10AXIS_typ* ax = rig.ax(0);
  uint8_t t = 0;
  float shadow = 0.0f;
  const float v = 5.0f;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(McCoupleListOpen(ax, &t));
    uint16_t n = 0;
    enterNewParamValueToParList(ax, &n, &v, &shadow, 4, 161);
    ASSERT_EQ(n, 1u);
    rig.action_result = round == 0 ? mcNC_BUSY : 0;
    EXPECT_EQ(McCoupleListSend(ax, n, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 23, t), rig.action_result);
    EXPECT_EQ(rig.obj(0)->objLock, 0u);
    EXPECT_EQ(rig.obj(0)->parListLock.lock, round == 0 ? 0u : 1u);
  }
  EXPECT_EQ(rig.list().hdr.listMode, MC_LIST_MODE_MOVE);
  EXPECT_EQ(rig.list().hdr.entryFormat, MC_ENTRY_SHADOWED);
  EXPECT_EQ(rig.list().hdr.length, 20u);
  // while the list is in flight it is not free for another
  rig.obj(0)->parList.hdr.transferred = 0;
  uint8_t t2 = 0;
  EXPECT_FALSE(McCoupleListOpen(ax, &t2));
  EXPECT_EQ(McCoupleListOutcome(ax), MC_LIST_PENDING);
  rig.accept();
  EXPECT_EQ(McCoupleListOutcome(ax), MC_LIST_ACCEPTED);
  rig.obj(0)->parList.hdr.aborted = 1;
  EXPECT_EQ(McCoupleListOutcome(ax), MC_LIST_ABORTED);
  EXPECT_EQ(unlockMcObjParArray(ax, t), 1);
}

TEST(CamFrame, ASelectWithNothingBehindItIsTakenOut) {
  ChannelRig rig;
  ORV10AXIS_typ* ax = rig.ax(0);
  uint16_t n = 0, at = 0;
  McSelectEntry(ax, &n, 507, 1, &at);
  EXPECT_TRUE(McSelectDropIfEmpty(&n, at));
  EXPECT_EQ(n, 0u);
  McSelectEntry(ax, &n, 507, 2, &at);
  const uint16_t cam = 3;
  enterNewParamValueToParListForce(ax, &n, &cam, nullptr, 2, 509, 1);
  EXPECT_FALSE(McSelectDropIfEmpty(&n, at));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(rig.obj(0)->parList.entry[0].ParID, 507u);
  EXPECT_EQ(rig.obj(0)->parList.entry[0].Value[0], 2u);
}

// A new edge while the block waits for its list's outcome: the list lock it holds is
// released with its own ticket (before, it stayed taken and every block on the slave
// retried for ever); the list stays held back by the list-free rule until the old
// outcome is in.
TEST(CamFrame, NewEdgeWhileAListIsInFlightGivesItsLockBack) {
  ChannelRig rig;
  ORV10AXIS_typ* ax = rig.ax(0);
  uint8_t t = 0, held = 1;
  ASSERT_TRUE(lockMcObjParArray(ax, &t));
  rig.obj(0)->parList.hdr.transferred = 0;  // handed over, no outcome yet
  EXPECT_FALSE(McCoupleNewEdge(1, 1, ax, &t, &held));  // the same command
  EXPECT_FALSE(McCoupleNewEdge(0, 0, ax, &t, &held));  // Execute FALSE
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u);
  EXPECT_TRUE(McCoupleNewEdge(0, 1, ax, &t, &held));
  EXPECT_EQ(held, 0u);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
  uint8_t t2 = 0;
  EXPECT_FALSE(McCoupleListOpen(ax, &t2));  // the old list's outcome is not yet in
  rig.obj(0)->parList.hdr.transferred = 3;  // the old list's outcome: 3 entries
  rig.obj(0)->parList.hdr.accepted = 1;
  EXPECT_TRUE(McCoupleListOpen(ax, &t2));
  McCoupleListDrop(ax, t2);
  // a stale ticket releases nothing that another holder took
  ASSERT_TRUE(lockMcObjParArray(ax, &t2));
  held = 1;
  EXPECT_TRUE(McCoupleNewEdge(0, 1, ax, &t, &held));
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u);
  EXPECT_EQ(unlockMcObjParArray(ax, t2), 1);
}

TEST(CamFrame, ErrorStateReleasesOnlyMatchingTickets) {
  ChannelRig rig;
  uint8_t ts = 0, tm = 0;
  ASSERT_TRUE(lockMcObjParArray(rig.ax(0), &ts));
  ASSERT_TRUE(lockMcObjParArray(rig.ax(1), &tm));
  McCoupleReleaseLists(rig.ax(0), static_cast<uint8_t>(ts + 1), rig.ax(1), tm);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u);
  EXPECT_EQ(rig.obj(1)->parListLock.lock, 0u);
  McCoupleReleaseLists(rig.ax(0), ts, nullptr, 0);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
}

}  // namespace
