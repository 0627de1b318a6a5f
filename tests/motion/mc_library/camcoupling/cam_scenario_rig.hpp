// The cam-coupling scenarios' rig: the gear scenario's two POWERLINK drives run by the
// drive-control library (mc_gear_rig.hpp), X1 the master with the period 360000 and X2
// the slave; a cam from two sections downloaded to place 2 of X2's drive (line_cam.hpp);
// a block's call with the list it hands over on X2 recorded in `calls` and `lists`
// (list_recorder.hpp), the look-ups of an entry in a recorded list, and X1 moved to a
// position or set to run at a speed.
#pragma once
#include <algorithm>
#include <string>
#include <vector>
#include "../couple/mc_gear_rig.hpp"
#include "line_cam.hpp"
#include "list_recorder.hpp"
#include "orv10/mc/mc_move.h"

namespace mctest {

using List = std::vector<std::pair<uint16_t, uint32_t>>;

class CamScenarioRig : public GearRig {
 protected:
  void SetUp() override {
    GearRig::SetUp();
    if (HasFatalFailure()) return;
    mc_obj_of(x1)->period = 360000;
  }
  // The cam from (0, 0) to (master, 100) by `law` (1 a line) at place 2 of X2's drive.
  void downloadCam(float master = 360.0f, uint16_t law = 1) {
    mctest::downloadLineCam(x2, 2, master, 100.0f, points, cam, [this] { step(); }, [this] { return logText(); },
                            law);
  }
  bool inFlight() { return mctest::listInFlight(x2); }
  // One call of a block (`run` calls it and answers its state), recorded as `label`.
  template <class Run>
  void recordCall(const char* label, Run&& run) {
    mctest::recordListCall(x2, label, n_call++, run, calls, lists);
  }
  // X1 to `pos` (at `speed`, accelerating and decelerating by `acc`) and standing there.
  void masterTo(float pos, float speed = 50.0f, float acc = 500.0f) {
    MC_MoveAbsolute_typ a{};
    a.Axis = x1;
    a.Position = pos;
    a.Velocity = speed;
    a.Acceleration = a.Deceleration = acc;
    a.Execute = 1;
    for (int k = 0; k < 5000 && !a.Done && !a.Error; ++k) {
      MC_MoveAbsolute(&a);
      step();
    }
    ASSERT_TRUE(a.Done) << a.ErrorID;
  }
  // `v` set to run X1 at `speed` (called by the cycles that take it).
  void masterRuns(MC_MoveVelocity_typ& v, float speed, float acc = 500.0f) {
    v = MC_MoveVelocity_typ{};
    v.Axis = x1;
    v.Velocity = speed;
    v.Acceleration = v.Deceleration = acc;
    v.Execute = 1;
  }
  static bool has(const List& l, uint16_t par, uint32_t value) {
    return std::find(l.begin(), l.end(), std::make_pair(par, value)) != l.end();
  }
  static std::ptrdiff_t at(const List& l, uint16_t par) {
    return std::find_if(l.begin(), l.end(), [&](const auto& e) { return e.first == par; }) - l.begin();
  }
  McCamPoint points[2];
  McCamProfileData cam{};
  std::string calls, cycles;
  std::vector<List> lists;
  int n_call = 0;
};

}  // namespace mctest
