// The touch probe and an event move on an HXR axis (McHxrRig): the drive-control
// library runs the axis on the controller with HxrPlant behind it; the trigger edges are
// the plant's, stamped in microseconds before the cycle that sees them. MC_TouchProbe's
// RecordedPosition is the load where it was at the stamp (the library's latch of the
// actual position, interpolated back by the stamp); MC_KV_EventMoveAbsolute starts at a
// stamped edge of trigger 2 and is Done only after the movement it started.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "mc_hxr_rig.hpp"
#include "orv10/mc/mc_event_move.h"
#include "orv10/mc/mc_move.h"
#include "orv10/mc/mc_probe.h"

namespace {

class McProbeHxr : public mctest::McHxrRig {
 protected:
  // XH moving on at 3 units/s (3000 drive units/s), at its speed.
  void run(MC_MoveVelocity_typ& v) {
    v.Axis = xh;
    v.Velocity = 3.0f;
    v.Acceleration = v.Deceleration = 30.0f;
    v.Execute = 1;
    for (int i = 0; i < 300 && !v.Error; ++i) {
      MC_MoveVelocity(&v);
      step();
    }
    ASSERT_FALSE(v.Error) << v.ErrorID << ": " << logText();
  }
};

// For stamps 0 to 900 us before the cycle: RecordedPosition = (the load at the stamp -
// periodBase) x invFactor within one drive unit (the latch keeps whole drive units),
// Done within two cycles of the edge; 3 drive units a cycle, so a stamp ignored would
// miss by up to 2.7.
TEST_F(McProbeHxr, TouchProbeRecordsThePositionAtTheStamp) {
  MC_MoveVelocity_typ v{};
  run(v);
  if (HasFatalFailure()) return;
  for (uint32_t before_us : {0u, 300u, 900u}) {
    SCOPED_TRACE(testing::Message() << before_us << " us before the cycle");
    plant.trig1[3] = 0;
    MC_TouchProbe_typ b{};
    b.Axis = xh;
    b.TriggerInput = {20, 0, 11, 1};  // trigger 1, rising, actual position, probe 1
    b.Execute = 1;
    for (int i = 0; i < 3000 && b.state != 10 && !b.Error; ++i) {
      MC_TouchProbe(&b);
      MC_MoveVelocity(&v);
      step();
    }
    ASSERT_EQ(b.state, 10u) << b.ErrorID << ": " << logText();
    for (int i = 0; i < 20; ++i) {
      MC_TouchProbe(&b);
      MC_MoveVelocity(&v);
      step();
      ASSERT_FALSE(b.Done) << "no edge yet, cycle " << i;
    }
    risingEdge(1, before_us);
    const double before = plant.load;
    MC_TouchProbe(&b);
    MC_MoveVelocity(&v);
    step();
    const double at_stamp = plant.load - (plant.load - before) * before_us / kCycleUs;
    for (int i = 0; i < 2 && !b.Done && !b.Error; ++i) {
      MC_TouchProbe(&b);
      MC_MoveVelocity(&v);
      step();
    }
    ASSERT_TRUE(b.Done) << b.ErrorID << ": " << logText();
    EXPECT_NEAR(b.RecordedPosition, (at_stamp - o->periodBase) * o->invFactor, 1.0 * o->invFactor);
    b.Execute = 0;
    MC_TouchProbe(&b);
  }
}

// MC_KV_EventMoveAbsolute in mode 1, the stamped rising edge of trigger 2 (464) as the
// event: the axis stands while the block waits; after the edge the drive moves it to
// the target within 3 units/s and 30 units/s^2 (per 1 ms cycle: at most 3 drive units,
// the speed changing by at most 30 drive units/s), Done with the target reached.
TEST_F(McProbeHxr, EventMoveStartsAtTheStampedTrigger2Edge) {
  const int32_t start = setPos();
  MC_KV_EventMoveAbsolute_typ e{};
  e.Axis = xh;
  e.Event.ParID = 464;
  e.Event.Edge = 0;
  e.Position = static_cast<float>(start) / 1000.0f + 2.0f;
  e.Velocity = 3.0f;
  e.Acceleration = e.Deceleration = 30.0f;
  e.Mode = 1;
  e.Enable = 1;
  for (int i = 0; i < 3000 && !e.WaitingForEvent && !e.Error; ++i) {
    MC_KV_EventMoveAbsolute(&e);
    step();
  }
  ASSERT_TRUE(e.WaitingForEvent) << e.ErrorID << ": " << logText();
  for (int i = 0; i < 50; ++i) {
    MC_KV_EventMoveAbsolute(&e);
    step();
    ASSERT_FALSE(e.Done) << "no event yet, cycle " << i;
  }
  EXPECT_EQ(setPos(), start) << "XH stands until the event";
  risingEdge(2, 400);
  std::vector<int32_t> pos = {setPos()};
  std::vector<float> spd = {0.0f};
  int reached = -1, cycles = 0;
  for (; cycles < 5000 && !e.Done && !e.Error; ++cycles) {
    MC_KV_EventMoveAbsolute(&e);
    step();
    pos.push_back(setPos());
    float f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(xh) + NC_AX_SPEED, 4);
    spd.push_back(f);
    if (reached < 0 && pos.back() == start + 2000) reached = cycles;
  }
  ASSERT_TRUE(e.Done) << e.ErrorID << ": " << logText();
  EXPECT_EQ(setPos(), start + 2000) << "at the target";
  ASSERT_GE(reached, 0);
  EXPECT_GE(cycles - 1, reached) << "Done with the target reached, not before";
  EXPECT_GT(cycles, 600) << "2000 drive units at 3000/s with 0.1 s ramps: about 0.77 s";
  for (size_t k = 1; k < pos.size(); ++k) {
    EXPECT_GE(pos[k], pos[k - 1]) << "cycle " << k;
    EXPECT_LE(pos[k] - pos[k - 1], 3 + 1) << "cycle " << k;
    EXPECT_LE(std::fabs(spd[k] - spd[k - 1]), 30.0f * 1.01f) << "cycle " << k;
  }
}

}  // namespace
