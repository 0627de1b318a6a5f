// The gear coupling at sync positions through a booted NC manager with the library bound
// (McFixture), the two POWERLINK drives run by the drive-control library: X1 runs at a
// constant speed, MC_GearInPos couples X2 so that it reaches its sync position when X1
// reaches its own; the drive's cam automat waits for X1's start point, compensates
// (StartSync) and gears (InSync). A start point X1 has already passed ends in 29247
// without a list. A periodic slave (period 3600, standing at 3500 of it) with SyncMode 3
// takes the shortest way to its sync position 100: 200 forward of the candidates -3400,
// 200 and -7000; the set positions of both axes per cycle are a golden trace in golden/
// (exact; written anew only with MC_GOLDEN_REGEN=1).
#include "golden_trace.hpp"
#include "mc_gear_rig.hpp"

namespace {

class McGearInPosScenario : public mctest::GearRig {
 protected:
  void runMaster() { GearRig::runMaster(v); }
  MC_MoveVelocity_typ v{};
};

TEST_F(McGearInPosScenario, X2ReachesItsSyncPositionWithX1) {
  runMaster();
  if (HasFatalFailure()) return;
  const int32_t m0 = x1->position, s0 = x2->position;
  MC_GearInPos_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 1;
  g.RatioDenominator = 1;
  g.MasterSyncPosition = static_cast<float>(m0 + 1500) / 1000.0f;  // 0.75 s ahead
  g.SlaveSyncPosition = static_cast<float>(s0 + 200) / 1000.0f;
  g.MasterStartDistance = 0.5f;
  g.Velocity = 5.0f;
  g.Acceleration = 100.0f;
  g.Execute = 1;
  zr_drive_log_clear(1, 2);
  std::vector<Sample> trace;
  bool started = false;
  for (int i = 0; i < 3000 && !g.InSync && !g.Error; ++i) {
    MC_MoveVelocity(&v);
    MC_GearInPos(&g);
    step();
    started |= g.StartSync != 0;
    trace.push_back(sample());
  }
  ASSERT_FALSE(g.Error) << g.ErrorID << " state " << int(g.state) << ": " << logText() << parIds(2);
  ASSERT_TRUE(g.InSync) << "state " << int(g.state) << parIds(2);
  EXPECT_TRUE(started) << "StartSync while the automat compensated";
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_SYNC_GEAR);
  // the cycle in which X1's set position reaches the master sync position
  const int32_t msync = g.masterSyncAbs, ssync = g.slaveSyncAbs;
  size_t at = 0;
  while (at < trace.size() && trace[at].x1 < msync) ++at;
  ASSERT_LT(at, trace.size()) << "X1 reached " << msync;
  // X2 stood until X1 reached its start point 500 before the sync position
  size_t st = 0;
  while (st < trace.size() && trace[st].x1 < msync - 500) ++st;
  EXPECT_NEAR(trace[st].x2, s0, 6) << "X2 still at its start with X1 at its start point";
  const int32_t per_cycle = trace[at].x1 - trace[at - 1].x1;
  ASSERT_GT(per_cycle, 0);
  EXPECT_NEAR(static_cast<double>(at - st), 500.0 / per_cycle, 1.0) << "the compensation over X1's 500 units";
  // in the compensation X2 moves forward only, from its start to its sync position
  for (size_t k = st + 1; k <= at; ++k) {
    EXPECT_GE(trace[k].x2, trace[k - 1].x2) << "cycle " << k;
    EXPECT_LE(trace[k].x2, ssync + 2) << "cycle " << k;
  }
  // X2 takes X1's position one network cycle late: within a third of X1's travel per cycle
  EXPECT_NEAR(trace[at].x2, ssync, per_cycle / 3 + 1) << "per cycle " << per_cycle << "X2 at its sync position with X1 at " << trace[at].x1;
  // after the sync point X2 follows X1 1:1
  for (int i = 0; i < 50; ++i) {
    MC_MoveVelocity(&v);
    MC_GearInPos(&g);
    step();
  }
  const Sample a = sample();
  for (int i = 0; i < 100; ++i) {
    MC_MoveVelocity(&v);
    MC_GearInPos(&g);
    step();
  }
  const Sample b = sample();
  EXPECT_NEAR(b.x2 - a.x2, b.x1 - a.x1, 2) << "in the gear: X1's travel";
  EXPECT_TRUE(g.InSync);
}

TEST_F(McGearInPosScenario, AStartPointAlreadyPassedEndsIn29247) {
  runMaster();
  if (HasFatalFailure()) return;
  MC_GearInPos_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 1;
  g.RatioDenominator = 1;
  g.MasterSyncPosition = static_cast<float>(x1->position + 100) / 1000.0f;  // start point behind X1
  g.SlaveSyncPosition = 0.1f;
  g.MasterStartDistance = 0.5f;
  g.Velocity = 5.0f;
  g.Acceleration = 100.0f;
  g.Execute = 1;
  for (int i = 0; i < 100 && !g.Error; ++i) {
    MC_MoveVelocity(&v);
    MC_GearInPos(&g);
    step();
  }
  EXPECT_TRUE(g.Error);
  EXPECT_EQ(g.ErrorID, 29247u);
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_STANDSTILL) << "X2 was not taken";
}

TEST_F(McGearInPosScenario, APeriodicSlaveTakesTheShortestWayToItsSyncPosition) {
  // X2 to 3500, then given the period 3600 (as the period set-up leaves it)
  MC_MoveAbsolute_typ a{};
  a.Axis = x2;
  a.Position = 3.5f;
  a.Velocity = 5.0f;
  a.Acceleration = a.Deceleration = 100.0f;
  a.Execute = 1;
  for (int i = 0; i < 5000 && !a.Done && !a.Error; ++i) {
    MC_MoveAbsolute(&a);
    step();
  }
  ASSERT_TRUE(a.Done) << a.ErrorID << ": " << logText();
  ASSERT_EQ(x2->position, 3500);
  MC_OBJ* so = mc_obj_of(x2);
  so->period = 3600;
  ModuloInit(so, x2->position);
  step();
  ASSERT_EQ(so->periodPos, 3500);
  runMaster();
  if (HasFatalFailure()) return;
  const int32_t m0 = x1->position;
  MC_GearInPos_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 1;
  g.RatioDenominator = 1;
  g.MasterSyncPosition = static_cast<float>(m0 + 1500) / 1000.0f;
  g.SlaveSyncPosition = 0.1f;  // 100 of the period
  g.SyncMode = 3;
  g.MasterStartDistance = 0.5f;
  g.Velocity = 5.0f;
  g.Acceleration = 100.0f;
  g.Execute = 1;
  std::vector<Sample> trace;
  std::string text;
  bool compensating = false;
  for (int i = 0; i < 3000 && !g.InSync && !g.Error; ++i) {
    MC_MoveVelocity(&v);
    MC_GearInPos(&g);
    step();
    compensating |= g.StartSync && !g.InSync;
    trace.push_back(sample());
    text += std::to_string(trace.back().x1 - m0) + " " + std::to_string(trace.back().x2) + "\n";
  }
  ASSERT_TRUE(g.InSync) << g.ErrorID << " state " << int(g.state) << ": " << logText() << parIds(2);
  EXPECT_EQ(g.slaveDistance, 200) << "forward to the next 100, not -3400 nor -7000";
  EXPECT_EQ(g.slaveSyncAbs, 3700);
  EXPECT_TRUE(compensating) << "StartSync while the automat compensated";
  size_t at = 0;
  while (at < trace.size() && trace[at].x1 < g.masterSyncAbs) ++at;
  ASSERT_LT(at, trace.size());
  const int32_t per_cycle = trace[at].x1 - trace[at - 1].x1;
  EXPECT_NEAR(trace[at].x2, 3700, per_cycle / 3 + 1) << "X2 at 100 of its next period with X1 at its sync position";
  for (size_t k = 1; k < trace.size(); ++k) EXPECT_GE(trace[k].x2, trace[k - 1].x2) << "forward only, cycle " << k;
  mctest::golden(GEAR_GOLDEN_DIR, "gear_in_pos_periodic", text);
}

}  // namespace
