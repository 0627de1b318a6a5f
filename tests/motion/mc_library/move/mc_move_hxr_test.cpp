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
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_home.h"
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

// The way off a software end on the HXR axis (126 +8000000, 127 -8000000 drive units:
// +-8000 units at factor 1000). Homed (MC_Home) 10 units short of the end, the axis runs
// into it at 45 units/s: the drive stops it at the end, ErrorStop, 29216. After MC_Reset
// and MC_Power off and on, a move towards the end is refused (the drive's 5001 or 5002,
// the block's error), and a move away from it (1 unit) runs at its 10 units/s (10 drive
// units per 1 ms cycle, one more for the rounding), never beyond its target, and ends
// Done on it. Both ends.
TEST_F(McMoveHxr, AnAxisStoppedAtASoftwareEndMovesOffItAgain) {
  constexpr int32_t kEnd = McHxrRig::kSwEnd;
  for (const int sign : {1, -1}) {
    SCOPED_TRACE(sign > 0 ? "positive end" : "negative end");
    const int32_t end = sign * kEnd, home = end - sign * 10000;
    MC_Home_typ h{};
    h.Axis = xh;
    h.HomingMode = 1;
    h.Position = static_cast<float>(home) / 1000.0f;
    h.Execute = 1;
    for (int i = 0; i < 3000 && !h.Done && !h.Error; ++i) {
      MC_Home(&h);
      step();
    }
    ASSERT_TRUE(h.Done) << h.ErrorID << ": " << driveError();
    h.Execute = 0;
    MC_Home(&h);
    ASSERT_EQ(setPos(), home);
    MC_MoveVelocity_typ v{};
    v.Axis = xh;
    v.Velocity = 45.0f;
    v.Direction = sign > 0 ? 0 : 1;
    v.Acceleration = v.Deceleration = 500.0f;
    v.Execute = 1;
    for (int i = 0; i < 3000 && !v.Error; ++i) {
      MC_MoveVelocity(&v);
      step();
    }
    ASSERT_TRUE(v.Error) << "state " << int(v.state) << " at " << setPos() << ": " << driveError();
    EXPECT_EQ(v.ErrorID, 29216u);
    EXPECT_EQ(o->plcState, mcAXIS_ERRORSTOP);
    for (int i = 0; i < 1000 && speed() != 0.0f; ++i) step();
    EXPECT_NEAR(setPos(), end, 1) << "stopped at the end";
    v.Execute = 0;
    MC_MoveVelocity(&v);
    MC_Reset_typ r{};
    r.Axis = xh;
    r.Execute = 1;
    for (int i = 0; i < 3000 && !r.Done && !r.Error; ++i) {
      MC_Reset(&r);
      step();
    }
    ASSERT_TRUE(r.Done) << r.ErrorID << ": " << driveError();
    r.Execute = 0;
    MC_Reset(&r);
    power.Enable = 0;
    for (int i = 0; i < 3000 && (power.Status || power.Busy || o->plcState != mcAXIS_DISABLED || mc_u8(xh, NC_AX_CONTROLLER_ON));
         ++i)
      step();
    ASSERT_EQ(o->plcState, mcAXIS_DISABLED) << driveError();
    power.Enable = 1;
    for (int i = 0; i < 3000 && !power.Status && !power.Error; ++i) step();
    ASSERT_TRUE(power.Status) << power.ErrorID << ": " << driveError();
    ASSERT_EQ(o->plcState, mcAXIS_STANDSTILL);

    const int32_t at = setPos();
    const auto absolute = [&](int32_t target, std::vector<int32_t>* trace) {
      MC_MoveAbsolute_typ m{};
      m.Axis = xh;
      m.Velocity = 10.0f;
      m.Acceleration = m.Deceleration = 100.0f;
      m.Position = static_cast<float>(target) / 1000.0f;
      m.Execute = 1;
      trace->push_back(setPos());
      for (int i = 0; i < 3000 && !m.Done && !m.Error; ++i) {
        MC_MoveAbsolute(&m);
        step();
        trace->push_back(setPos());
      }
      m.Execute = 0;
      const MC_MoveAbsolute_typ out = m;
      MC_MoveAbsolute(&m);
      return out;
    };
    // towards the end: refused, the axis stays
    std::vector<int32_t> towards;
    const MC_MoveAbsolute_typ t = absolute(end + sign * 1000, &towards);
    EXPECT_TRUE(t.Error) << "state " << int(t.state) << ": " << driveError();
    EXPECT_EQ(xh->err.current.Number, sign > 0 ? 5001u : 5002u) << "the drive's error";
    for (int32_t p : towards) EXPECT_EQ(p, at) << "the refused move moves nothing";
    for (int i = 0; i < 3000 && o->plcState != mcAXIS_STANDSTILL; ++i) {
      MC_Reset(&r);
      r.Execute = !r.Execute;
      step();
    }
    r.Execute = 0;
    MC_Reset(&r);
    ASSERT_EQ(o->plcState, mcAXIS_STANDSTILL) << driveError();
    // away from it: runs and ends Done on its target
    const int32_t target = end - sign * 1000;
    std::vector<int32_t> away;
    const MC_MoveAbsolute_typ m = absolute(target, &away);
    ASSERT_TRUE(m.Done) << m.ErrorID << " state " << int(m.state) << " at " << setPos() << ": " << driveError();
    EXPECT_EQ(away.back(), target);
    EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
    for (size_t k = 1; k < away.size(); ++k) {
      const int32_t d = sign * (away[k - 1] - away[k]);
      EXPECT_GE(d, 0) << "cycle " << k;
      EXPECT_LE(d, 11) << "cycle " << k;
      EXPECT_GE(sign * (away[k] - target), 0) << "cycle " << k << ": never beyond the target";
    }
    EXPECT_GE(away.size(), 100u) << "1 unit at 10 units/s takes 0.1 s: 100 cycles";
  }
}

}  // namespace
