// The moves with a stop after a trigger on an HXR axis (McHxrRig): the drive-control
// library runs the axis on the controller with HxrPlant behind it, and the trigger edge
// is the plant's, stamped in microseconds before the cycle that sees it; the library
// latches the actual position at the stamp (its position and speed of the cycle,
// interpolated back) and stops StopDistance beyond it. Per 1 ms cycle the set position
// and speed the manager shows are checked against the move: 10 units/s (10000 drive
// units/s), 100 units/s^2 (100000 drive units/s^2, at most 100 drive units/s of speed
// change a cycle), the braking distance v^2/2a plus the jolt filter's v T/2 (500 + 100
// drive units), the axis standing at the latched position plus 2000 drive units.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "mc_hxr_rig.hpp"
#include "orv10/mc/mc_move.h"

namespace {

class McMoveHxr : public mctest::McHxrRig {
 protected:
  float speed() const {
    float f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(xh) + NC_AX_SPEED, 4);
    return f;
  }
};

TEST_F(McMoveHxr, MovesStopTheirDistanceAfterTheStampedEdge) {
  enum End { kAfterTrigger, kTarget };
  const struct { int type; uint8_t variant; int32_t travel, trigger_at; uint32_t before_us; End end; } rows[] = {
      {20, 0, 0, 3000, 300, kAfterTrigger},      // velocity: stops after the edge
      {18, 0, 10000, 3000, 700, kAfterTrigger},  // absolute: the stop lies short of the target
      {18, 0, 10000, 9000, 300, kTarget},        // ... beyond it: the target stays
      {18, 1, 10000, 9000, 300, kAfterTrigger},  // the variant stops after the edge even beyond it
      {19, 0, 10000, 3000, 0, kAfterTrigger},    // additive, the edge at the cycle's time
      {19, 1, 10000, 9000, 900, kAfterTrigger},
      {18, 0, 4000, 0, 0, kTarget}};             // no edge: an absolute move to its target
  constexpr double kV = 10000.0, kA = 100000.0, kT = 0.001, kStop = 2000.0, kBraking = 600.0;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " variant " << int(r.variant) << " trigger at "
                                    << r.trigger_at << " " << r.before_us << " us before the cycle");
    for (uint8_t* t : {plant.trig1, plant.trig2}) t[3] = 0;
    const int32_t start = setPos();
    MC_KV_MoveAbsoluteTriggStop_typ a{};
    MC_KV_MoveAdditiveTriggStop_typ d{};
    MC_KV_MoveVelocityTriggStop_typ v{};
    a.Axis = d.Axis = v.Axis = xh;
    a.TriggerInput.Source = d.TriggerInput.Source = v.TriggerInput.Source = 20;  // trigger 1
    a.Velocity = d.Velocity = v.Velocity = 10.0f;
    a.Acceleration = a.Deceleration = d.Acceleration = d.Deceleration = v.Acceleration = v.Deceleration = 100.0f;
    a.StopDistance = d.StopDistance = v.StopDistance = 2.0f;
    a.TriggerStopVariant = d.TriggerStopVariant = r.variant;
    a.Position = static_cast<float>(start + r.travel) / 1000.0f;
    d.Distance = static_cast<float>(r.travel) / 1000.0f;
    a.Execute = d.Execute = v.Execute = 1;
    auto call = [&] {
      if (r.type == 18) MC_KV_MoveAbsoluteTriggStop(&a);
      else if (r.type == 19) MC_KV_MoveAdditiveTriggStop(&d);
      else MC_KV_MoveVelocityTriggStop(&v);
    };
    auto done = [&] { return r.type == 18 ? a.Done : r.type == 19 ? d.Done : v.Done; };
    auto error = [&] { return r.type == 18 ? a.ErrorID : r.type == 19 ? d.ErrorID : v.ErrorID; };
    std::vector<int32_t> pos;
    std::vector<double> spd;
    double latched = 0.0, load_before = 0.0;
    size_t edge = 0;
    bool pending = false;
    for (int i = 0; i < 5000 && !done() && !error(); ++i) {
      load_before = plant.load;
      call();
      step();
      if (pending) {  // the cycle that saw the edge: the load where it was at the stamp
        latched = plant.load - (plant.load - load_before) * static_cast<double>(r.before_us) / kCycleUs;
        pending = false;
      }
      pos.push_back(setPos() - start);
      spd.push_back(speed());
      if (r.trigger_at && !edge && pos.back() >= r.trigger_at) {
        risingEdge(1, r.before_us);
        edge = pos.size();
        pending = true;
      }
    }
    ASSERT_TRUE(done()) << error() << ": " << logText();
    EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
    ASSERT_GT(pos.size(), 2u);
    latched -= start;
    const double end = r.end == kTarget ? r.travel : latched + kStop;
    if (r.end == kTarget) EXPECT_EQ(pos.back(), r.travel);
    else EXPECT_NEAR(pos.back(), end, 1.5) << "stands StopDistance beyond the position at the stamp";
    for (size_t k = 1; k < pos.size(); ++k) {
      EXPECT_GE(pos[k], pos[k - 1]) << "cycle " << k;
      EXPECT_LE(pos[k] - pos[k - 1], kV * kT + 1) << "cycle " << k;
      EXPECT_LE(spd[k], kV * 1.0001) << "cycle " << k;
      EXPECT_LE(std::fabs(spd[k] - spd[k - 1]), kA * kT * 1.01) << "cycle " << k;
      EXPECT_LE(pos[k], end + 1.5) << "cycle " << k;
    }
    if (r.end == kAfterTrigger) {
      size_t brake = edge;  // at speed from the edge until the drive brakes for the stop point
      while (brake + 1 < spd.size() && spd[brake + 1] >= kV * 0.9999) ++brake;
      EXPECT_NEAR(pos.back() - pos[brake], kBraking, 15) << "braking distance";
    }
    a.Execute = d.Execute = v.Execute = 0;
    call();
  }
}

}  // namespace
