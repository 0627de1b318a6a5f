// The gear coupling through a booted NC manager with the library bound (McFixture), the
// two POWERLINK drives run by the drive-control library (Drive::Library): MC_GearIn
// gears X2 to X1 2:1 while X1 stands, the drives' cam automat of X2 takes the coupling
// list and reaches its gear state, X1 moves and X2's set position follows with twice
// its travel, a phase shift runs on the additive master input, MC_GearOut ends the
// coupling with X2 going on at its speed.
#include "mc_gear_rig.hpp"

namespace {

class McGearScenario : public mctest::GearRig {};

TEST_F(McGearScenario, GearsX2ToX1TwoToOne) {
  MC_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 2;
  g.RatioDenominator = 1;
  g.Acceleration = 100.0f;
  g.MasterMaxVelocity = 0.0f;
  g.Execute = 1;
  zr_drive_log_clear(1, 2);
  int i = 0;
  for (; i < 5000 && !g.InGear && !g.Error; ++i) {
    MC_GearIn(&g);
    step();
  }
  ASSERT_FALSE(g.Error) << g.ErrorID << " state " << int(g.state) << ": " << logText() << parIds(2);
  ASSERT_TRUE(g.InGear) << "state " << int(g.state) << parIds(2);
  EXPECT_EQ(g.masterFactor, 10);
  EXPECT_EQ(g.slaveFactor, 20);
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_SYNC_GEAR);
  const std::vector<ZR_DRIVE_LOG> master = writes(2, 503);
  ASSERT_FALSE(master.empty());
  EXPECT_EQ(master.back().data[0] | master.back().data[1] << 8, 542) << "the position channel's ParID";
  for (uint16_t par : {194, 920, 509, 519, 520, 518, 516, 502}) EXPECT_FALSE(writes(2, par).empty()) << par;
  EXPECT_EQ(writes(2, 502).back().data[0] | writes(2, 502).back().data[1] << 8, 260);

  // X1 moves to 180; X2's set position travels twice X1's, one network cycle behind
  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  m.Position = 180.0f;
  m.Velocity = 5.0f;  // 5000 drive units/s (factor 1000); X2 runs at twice that
  m.Acceleration = m.Deceleration = 50.0f;
  m.Execute = 1;
  zr_drive_log_clear(1, 1);
  std::vector<Sample> trace{sample()};
  for (int k = 0; k < 20000 && !m.Done && !m.Error; ++k) {
    MC_MoveAbsolute(&m);
    MC_GearIn(&g);
    step();
    trace.push_back(sample());
  }
  ASSERT_TRUE(m.Done) << m.ErrorID << ": " << logText() << parIds(1);
  EXPECT_TRUE(g.InGear) << "state " << int(g.state) << " error " << g.ErrorID << " aborted " << int(g.CommandAborted)
                        << " x2 state " << mc_obj_of(x2)->plcState << " cycles " << trace.size() << " 517 "
                        << read32(2, 517) << " 542 " << read32(2, 542) << " drive error " << errorOf(x2) << ": " << logText();
  ASSERT_GT(trace.size(), 100u);
  const Sample s0 = trace.front();
  EXPECT_EQ(trace.back().x1 - s0.x1, 180000) << "X1 travelled to 180 (factor 1000)";
  int best = -1;
  int32_t best_err = INT32_MAX;
  for (int d = 0; d <= 3; ++d) {
    int32_t worst = 0;
    for (size_t k = static_cast<size_t>(d); k < trace.size(); ++k)
      worst = std::max(worst, std::abs((trace[k].x2 - s0.x2) - 2 * (trace[k - static_cast<size_t>(d)].x1 - s0.x1)));
    if (worst < best_err) best_err = worst, best = d;
  }
  EXPECT_LE(best_err, 2) << "X2 = 2 x X1's travel within 2 drive units (rounding of both set positions), lag "
                         << best << " cycles";
  EXPECT_NEAR(trace.back().x2 - s0.x2, 360000, 2) << "twice the master's travel";

  // a phase shift of 1 master unit on the additive master input: X2 moves on by 2000
  MC_KV_Phasing_typ ph{};
  ph.Slave = x2;
  ph.PhaseShift = 1.0f;
  ph.Velocity = 2.0f;
  ph.Acceleration = 20.0f;
  ph.ProfileMode = 1;
  ph.Enable = 1;
  zr_drive_log_clear(1, 2);
  for (int k = 0; k < 3000 && !ph.Valid && !ph.Error; ++k) {
    MC_KV_Phasing(&ph);
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(ph.Valid) << ph.ErrorID << " state " << int(ph.state) << ": " << logText() << parIds(2);
  const std::vector<ZR_DRIVE_LOG> add = writes(2, 579);
  ASSERT_FALSE(add.empty()) << "the additive master input";
  EXPECT_EQ(add.back().data[0] | add.back().data[1] << 8, 0x8C10 + ph.functionSlot);
  const int32_t before = sample().x2;
  ph.StartShift = 1;
  int k = 0;
  for (; k < 5000 && !ph.ShiftDone && !ph.Error; ++k) {
    MC_KV_Phasing(&ph);
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(ph.ShiftDone) << ph.ErrorID << " state " << int(ph.state) << ": " << logText() << parIds(2);
  EXPECT_TRUE(ph.ShiftStarted);
  EXPECT_FLOAT_EQ(ph.ActualShift, 1.0f);
  EXPECT_EQ(read32(2, 0x8C10 + ph.functionSlot), 1000) << "the shift function's output at its target";
  for (int i = 0; i < 5; ++i) step();
  EXPECT_NEAR(sample().x2 - before, 2000, 2) << "the slave shifted by the ratio times the phase shift";

  // MC_GearOut: X2 goes on at its speed, out of the coupling
  MC_GearOut_typ out{};
  out.Axis = x2;
  out.Execute = 1;
  for (int i = 0; i < 3000 && !out.Done && !out.Error; ++i) {
    MC_GearOut(&out);
    MC_GearIn(&g);
    MC_KV_Phasing(&ph);
    step();
  }
  ASSERT_TRUE(out.Done) << out.ErrorID << ": " << logText();
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_CONTINUOUS) << "1792: a continuous movement at its speed";
  MC_GearIn(&g);
  EXPECT_TRUE(g.CommandAborted) << "another block took the slave";
  EXPECT_FALSE(g.Busy);
  for (int i = 0; i < 10; ++i) {
    MC_KV_Phasing(&ph);
    step();
  }
  EXPECT_FALSE(ph.Valid) << "the coupling ended";
}

TEST_F(McGearScenario, GearOutWhileTheMasterMovesLeavesTheSlaveAtItsSpeed) {
  MC_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 2;
  g.RatioDenominator = 1;
  g.Acceleration = 100.0f;
  g.Execute = 1;
  for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) {
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(g.InGear) << g.ErrorID << ": " << logText();
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 3.0f;  // 3000 drive units/s: X2 at 6000
  v.Acceleration = v.Deceleration = 30.0f;
  v.Execute = 1;
  // until X1 runs at its speed: the same travel in two cycles after each other
  int32_t last = -1, same = 0;
  Sample p = sample();
  for (int i = 0; i < 5000 && same < 5 && !v.Error; ++i) {
    MC_MoveVelocity(&v);
    MC_GearIn(&g);
    step();
    const Sample q = sample();
    same = (q.x1 - p.x1 == last && last > 0) ? same + 1 : 0;
    last = q.x1 - p.x1;
    p = q;
  }
  ASSERT_EQ(same, 5) << v.ErrorID << ": " << logText();
  // the slave's travel per cycle before the end of the coupling
  Sample a = sample();
  step();
  Sample b = sample();
  const int32_t per_cycle = b.x2 - a.x2;
  EXPECT_NEAR(per_cycle, 2 * (b.x1 - a.x1), 2) << "in gear: twice the master's travel";
  MC_GearOut_typ out{};
  out.Axis = x2;
  out.Execute = 1;
  for (int i = 0; i < 3000 && !out.Done && !out.Error; ++i) {
    MC_GearOut(&out);
    MC_MoveVelocity(&v);
    step();
  }
  ASSERT_TRUE(out.Done) << out.ErrorID << ": " << logText();
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_CONTINUOUS) << "1792";
  MC_GearIn(&g);
  EXPECT_TRUE(g.CommandAborted);
  for (int i = 0; i < 20; ++i) {
    MC_MoveVelocity(&v);
    step();
  }
  a = sample();
  for (int i = 0; i < 10; ++i) {
    MC_MoveVelocity(&v);
    step();
  }
  b = sample();
  EXPECT_NEAR(b.x2 - a.x2, 10 * per_cycle, 10) << "X2 goes on at the speed it had in gear";
}

// A check error while the coupling list travels (the Master input changed right after
// the hand-over, 29208): the outcome is waited for; the list accepted, X2 is geared and
// owned (2049), the coupling is ended by the halt of StopCoupling, and only with X2 at
// rest and 512 does the error show. X2 never shows 512 while it follows X1, and after
// Execute FALSE it stands while X1 moves.
TEST_F(McGearScenario, ACheckErrorWhileTheCouplingListTravelsEndsTheCouplingFirst) {
  MC_MoveVelocity_typ v{};
  runMaster(v);
  if (HasFatalFailure()) return;
  MC_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 1;
  g.RatioDenominator = 1;
  g.Acceleration = 50.0f;
  g.Execute = 1;
  auto cyc = [&] {
    MC_MoveVelocity(&v);
    MC_GearIn(&g);
    step();
  };
  for (int i = 0; i < 5000 && g.state != 19 && !g.Error; ++i) cyc();
  ASSERT_EQ(g.state, 19u) << g.ErrorID << ": " << logText();
  zr_drive_log_clear(1, 2);
  g.Master = x2;  // another axis than the accepted master
  bool owned = false;
  int standstill_while_moving = 0;  // cycles
  int n = 0;
  Sample last = sample();
  for (; n < 5000 && !g.Error; ++n) {
    cyc();
    const MC_OBJ* o = mc_obj_of(x2);
    const Sample now = sample();
    if (o->plcState == mcAXIS_STANDSTILL && now.x2 != last.x2) ++standstill_while_moving;
    last = now;
    owned |= o->plcState == mcAXIS_SYNC_GEAR && o->activeFbId == mcFB_GEAR_IN;
  }
  ASSERT_TRUE(g.Error) << "state " << int(g.state);
  EXPECT_EQ(g.ErrorID, mcERR_AXIS_CHANGED);
  EXPECT_EQ(g.state, 255u);
  EXPECT_TRUE(owned) << "the accepted coupling was recorded";
  EXPECT_EQ(standstill_while_moving, 0) << "512 only once the drive has ended the movement";
  EXPECT_FALSE(writes(2, mc_obj_of(x2)->pParIdTab[25]).empty()) << "the halt" << parIds(2);
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_STANDSTILL);
  EXPECT_EQ(mc_u16(x2, NC_AX_DRIVE_CMD), 0u);
  EXPECT_GT(n, 3) << "shown after the coupling has ended";
  g.Execute = 0;
  for (int i = 0; i < 5; ++i) cyc();
  const Sample a = sample();
  for (int i = 0; i < 200; ++i) cyc();
  const Sample b = sample();
  EXPECT_EQ(b.x2 - a.x2, 0) << "X2 stands";
  EXPECT_GT(b.x1 - a.x1, 3000) << "while X1 moves";
}

}  // namespace
