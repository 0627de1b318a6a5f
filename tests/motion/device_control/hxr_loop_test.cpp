// The control loop of an axis on a plant: switching on through the drive-ready wait,
// the refusals of the commands, the simulation mode, and the controller's response to
// an encoder that fails while the loop is closed.
#include "hxr_ctrl.h"
#include "hxr_plant_rig.hpp"

namespace {

// Adds nothing to the rig. The values of ctrl_state the tests meet: 0 off, 3 switching on, 5 on, 2
// while a stop runs.
class HxrLoop : public HxrPlantRig {};

TEST_F(HxrLoop, SwitchingOnWaitsForDriveReadyAndOk) {
  ASSERT_EQ(start_plant(), 0u);
  run(2);
  EXPECT_FALSE(put<uint16_t>(93, 258).error());
  EXPECT_EQ(ax()->ctrl_state, 3u) << "switching on";
  // The enable is already out in state 3, since the wait for the drive's answer comes after it;
  // state 5 follows one cycle later.
  EXPECT_EQ(plant.dido[8], 1u) << "drive enable";
  run(1);
  EXPECT_EQ(ax()->ctrl_state, 5u);
  EXPECT_EQ(ax()->pv.p465, 0x100u);
  EXPECT_EQ(ax()->status_cyc & 0x100u, 0x100u) << "shown in the status bits";
  EXPECT_FALSE(put<uint16_t>(93, 259).error());
  run(1);
  EXPECT_EQ(ax()->ctrl_state, 0u) << "no brake to wait for";
  EXPECT_EQ(ax()->pv.p465, 0u);
  EXPECT_EQ(plant.dido[8], 0u);
}

TEST_F(HxrLoop, WithoutDriveReadyTheControllerWaitsThreeSecondsAtZeroOutput) {
  ASSERT_EQ(start_plant(), 0u);
  // Cleared before the two cycles, so the missing ready is already in effect when the command
  // comes.
  plant.dido[7] = 0;
  plant.drv[1] = 0;
  run(2);
  ASSERT_FALSE(put<uint16_t>(93, 258).error());
  bool zero = true;
  // Starts at 1, so 3000 at the end means 2999 passes of the loop; the bound of 4000 ends the test
  // if state 3 is never left.
  unsigned cycles = 1;
  for (; cycles < 4000 && ax()->ctrl_state == 3; ++cycles) {
    // Sampled before each cycle and accumulated, so a single nonzero output during the wait fails
    // the test.
    zero = zero && plant.servo_out() == 0;
    run(1);
  }
  EXPECT_TRUE(zero);
  EXPECT_EQ(cycles, 3000u) << "3 s at 1 ms";
  EXPECT_EQ(ax()->ctrl_state, 0u);
  EXPECT_EQ(count(31201), 1u);
  EXPECT_EQ(count(31247), 1u);
}

TEST_F(HxrLoop, CommandsAreRefusedWhereTheyCannotRun) {
  ASSERT_EQ(start_plant(), 0u);
  run(2);
  ax()->pv.p461 = 2;
  ax()->pv.p462 = 4;
  ax()->pv.p184 = 0x6;  // forced, so that the inputs keep them
  EXPECT_EQ(put<uint16_t>(93, 258).number(), 4010u);
  EXPECT_EQ(ax()->ctrl_state, 0u);
  // Ends the forcing; the cycle after it lets the inputs replace p461 and p462, or the later
  // switch_on would meet the 4010 refusal again.
  ax()->pv.p184 = 0;
  run(1);
  EXPECT_EQ(put<uint16_t>(93, 279).number(), 5005u) << "279 while off";
  EXPECT_EQ(put<uint16_t>(93, 300).number(), 1002u);
  inst->boot_state = 16;
  const HxrAnswer a = put<uint16_t>(93, 258);
  EXPECT_EQ(a.number(), 4012u);
  EXPECT_EQ(a.info(), 1051u);
  inst->boot_state = 32;
  switch_on();
  for (uint16_t c : {279, 259}) {
    // State and flag are written directly and afresh for each command, so the answer to 259 does
    // not depend on what 279 left behind.
    ax()->ctrl_state = 2;  // a stop runs
    ax()->ctrl.emergency_ramp = 1;
    EXPECT_EQ(put<uint16_t>(93, c).number(), c == 279 ? 1029u : 4011u) << c;
  }
}

TEST_F(HxrLoop, AForcedSimulationIsNotLeftBy259) {
  ASSERT_EQ(start_plant(), 0u);
  run(1);
  EXPECT_FALSE(put<uint16_t>(110, 1).error());
  EXPECT_EQ(ax()->ctrl.sim_active, 1u);
  EXPECT_FALSE(put<uint16_t>(110, 258).error());
  EXPECT_EQ(ax()->status_gen & 0x2u, 0x2u);
  // 259 clears bit 1 of status_gen, which 258 had set, while sim_active stays at 1 because of the
  // earlier command 1.
  EXPECT_FALSE(put<uint16_t>(110, 259).error());
  EXPECT_EQ(ax()->ctrl.sim_active, 1u) << "forced";
  EXPECT_EQ(ax()->status_gen & 0x2u, 0u);
}

TEST_F(HxrLoop, AnAxisWithoutHardwareSwitchesOnOnlyInSimulation) {
  layout(1);
  ASSERT_EQ(start(1), 0u);  // no AX_HwPv: fully simulated
  EXPECT_EQ(cyc_write<uint16_t>(93, 258).number(), 4005u);
  EXPECT_EQ(ax()->fifo.entry[ax()->fifo.rd].number, 31260u);
  // The same switch-on refused above with 4005 is accepted once simulation is on.
  EXPECT_FALSE(cyc_write<uint16_t>(110, 258).error());
  EXPECT_FALSE(cyc_write<uint16_t>(93, 258).error());
  EXPECT_EQ(ax()->ctrl_state, 5u) << "in the cycle of the command";
  EXPECT_EQ(ax()->pv.p465, 0x100u);
  ax()->spf.out_pos = {1234, 0.5f};
  cycle();
  EXPECT_EQ(ax()->pv.p111.i, 1234) << "the set position is the actual one";
  EXPECT_EQ(ax()->enc[0].act.i, 1234);
  EXPECT_FALSE(cyc_write<uint16_t>(93, 259).error());
  cycle();
  EXPECT_EQ(ax()->ctrl_state, 0u);
}

TEST_F(HxrLoop, AFailingEncoderWhileOnStartsTheEmergencyRampOnce) {
  ASSERT_EQ(start_plant(), 0u);
  // A very wide lag error limit, so that the ramp seen below comes from the encoder and not from a
  // lag error.
  ax()->pv.p98 = 1e6f;
  switch_on();
  plant.enc[1] = 0;  // module not OK
  run(1);
  EXPECT_EQ(count(6057), 1u);
  EXPECT_EQ(ax()->pv.p471, 0u);
  EXPECT_EQ(ax()->ctrl_state, 2u);
  EXPECT_EQ(ax()->ctrl.emergency_ramp, 1u);
  // The encoder stays failed for these cycles; the count of 1 shows that the error is entered
  // once, not per cycle.
  run(5);
  EXPECT_EQ(count(6057), 1u);
  EXPECT_NE(ax()->ctrl_state, 5u);
  plant.enc[1] = 1;
  run(2);
  EXPECT_EQ(ax()->pv.p471, 0x80000u) << "drive ready again";
}

// The emergency-ramp flag of an ended ramp does not outlive the next switch-on, where it
// would keep the loop open while a later switch-off waits for the brake.
TEST_F(HxrLoop, TheNextSwitchOnClearsTheEmergencyRampFlag) {
  ASSERT_EQ(start_plant(), 0u);
  // With a limit of 1, the step of 50 below is sure to trigger the ramp.
  ASSERT_FALSE(put<float>(98, 1.0f).error());
  switch_on();
  ax()->spf.out_pos.i += 50;  // beyond the stop limit
  run(4);
  ASSERT_EQ(ax()->ctrl_state, 0u);
  // The precondition of the test: the axis is off, yet the flag is still set.
  ASSERT_EQ(ax()->ctrl.emergency_ramp, 1u);
  ax()->pv.p98 = 1e6f;
  switch_on();
  EXPECT_EQ(ax()->ctrl.emergency_ramp, 0u);
}

TEST_F(HxrLoop, PowerOffSwitchesOffAtOnce) {
  ASSERT_EQ(start_plant(), 0u);
  switch_on();
  // No run() stands between the command and the checks, whereas the switch-off by 259 in the first
  // test is checked a cycle later.
  EXPECT_FALSE(put<uint8_t>(717, 0).error());
  EXPECT_EQ(ax()->ctrl_state, 0u);
  EXPECT_EQ(ax()->pv.p465, 0u);
}

TEST_F(HxrLoop, TakingTheActualPositionAsSetPositionKeepsTheOutput) {
  ASSERT_EQ(start_plant(), 0u);
  ax()->pv.p98 = 1e6f;
  switch_on();
  // A step of 3 units in the set position makes a lag error, so p112 is nonzero before 279 removes
  // it.
  ax()->spf.out_pos.i += 3;
  run(2);
  EXPECT_NE(ax()->pv.p112, 0.0f);
  EXPECT_FALSE(put<uint16_t>(93, 279).error());
  EXPECT_EQ(ax()->spf.out_pos.i, ax()->pv.p111.i);
  run(2);
  EXPECT_NEAR(ax()->pv.p112, 0.0f, 3.0f) << "the lag error is gone but for the plant's motion";
}

}  // namespace
