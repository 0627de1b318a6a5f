// MC_CamTableSelect on a hand-wired drive channel while the channel's cam-table lock is
// held elsewhere (through the channel's virtual axis, as a task copying an entry of the
// shared table would hold it): the place search and the outcome's change of the entry
// each wait a call, give back what they took for it and then go on; the test plays the
// NC manager's part of the download.
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_channel_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_cam.h"

namespace {

using mctest::ChannelRig;

TEST(CamTableLock, SelectWaitsForTheLockAtItsSearchAndAtItsOutcome) {
  ChannelRig rig;
  MC_CAM_TABLE_ENTRY& first = rig.mcmod(0)->camTable[0];
  std::memset(rig.mcmod(0)->camTable, 0, sizeof rig.mcmod(0)->camTable);
  MC_OBJ* o = rig.obj(0);
  MC_CamTableSelect_typ t{};
  t.Slave = rig.ax(0);
  std::strcpy(t.CamTable, "CAMX");
  t.Execute = 1;
  MC_CamTableSelect(&t);
  ASSERT_EQ(t.state, 1u);

  // the search: nothing held, nothing handed over while the lock is busy
  ASSERT_TRUE(lockMcModCam(rig.ax(1)));
  const size_t calls = rig.calls.size();
  MC_CamTableSelect(&t);
  EXPECT_EQ(t.state, 1u);
  EXPECT_TRUE(t.Busy);
  EXPECT_FALSE(t.Error);
  EXPECT_EQ(rig.calls.size(), calls);
  EXPECT_EQ(o->downloadSema.lock, 0u);
  EXPECT_EQ(o->objLock, 0u);
  unlockMcModCam(rig.ax(1));
  MC_CamTableSelect(&t);
  ASSERT_EQ(t.state, 2u);
  ASSERT_EQ(rig.calls.size(), calls + 1);
  EXPECT_EQ(rig.calls.back().subject, 282u);
  EXPECT_EQ(o->downloadReq.index, 1u) << "the first free place";
  EXPECT_STREQ(o->downloadReq.name, "CAMX");

  // the outcome: the entry unchanged and the download semaphore still held while busy
  o->downloadReq.done = 1;
  o->downloadReq.status = 48;
  ASSERT_TRUE(lockMcModCam(rig.ax(1)));
  MC_CamTableSelect(&t);
  EXPECT_EQ(t.state, 2u);
  EXPECT_TRUE(t.Busy);
  EXPECT_FALSE(t.Done);
  EXPECT_EQ(first.name[0], 0) << "the entry as it was";
  EXPECT_EQ(o->downloadSema.lock, 1u);
  EXPECT_EQ(o->objLock, 0u);
  unlockMcModCam(rig.ax(1));
  MC_CamTableSelect(&t);
  EXPECT_TRUE(t.Done);
  EXPECT_EQ(t.CamTableID, 1u);
  EXPECT_STREQ(first.name, "CAMX");
  EXPECT_EQ(first.periodic, 0u);
  EXPECT_EQ(o->downloadSema.lock, 0u);
  EXPECT_EQ(rig.mcmod(0)->camLock, 0u);
}

}  // namespace
