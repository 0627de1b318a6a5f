// The dwell couplings' rig: the gear scenario's two POWERLINK drives run by the
// drive-control library (X1 the master with the period 360000, X2 the slave), a line cam
// {0, 0}, {360, 100} at place 2 of X2's drive; a block of either dwell coupling called
// once per cycle, the list it hands over written to `calls` (and kept in `lists`), and
// per cycle X2's automat state 517, cam type 529, cam offset 619 and set position 771
// with X1's set position written to `cycles`.
#pragma once
#include <cstdio>
#include "../couple/mc_gear_rig.hpp"
#include "golden_trace.hpp"
#include "line_cam.hpp"
#include "list_recorder.hpp"
#include "mc_aut_data.h"
#include "mc_cam_data.h"
#include "mc_cam_dwell_data.h"
#include "orv10/mc/mc_cam_dwell.h"

namespace mctest {

using List = std::vector<std::pair<uint16_t, uint32_t>>;

class DwellRig : public GearRig {
 protected:
  void SetUp() override {
    GearRig::SetUp();
    if (HasFatalFailure()) return;
    mc_obj_of(x1)->period = 360000;
  }
  // The cam of a dwell: rest to rest, the polynomial of degree 5 (law 3) from (0, 0) to
  // (360, 100) with speed and acceleration 0 at both ends.
  void downloadCam() {
    std::memset(points, 0, sizeof points);
    points[0].law = 3;
    points[1].master = 360.0f;
    points[1].slave = 100.0f;
    MC_KV_CalcCamFromSections_typ c{};
    c.Points = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(points));
    c.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
    c.Execute = 1;
    MC_KV_CalcCamFromSections(&c);
    ASSERT_TRUE(c.Done) << c.ErrorID << " at point " << c.ErrorPoint;
    MC_KV_DownloadCamProfileData_typ d{};
    d.Axis = x2;
    d.DataAddress = c.DataAddress;
    d.Index = 2;
    d.Periodic = 1;
    d.Execute = 1;
    for (int i = 0; i < 3000 && !d.Done && !d.Error; ++i) {
      MC_KV_DownloadCamProfileData(&d);
      step();
    }
    ASSERT_TRUE(d.Done) << d.ErrorID << ": " << logText();
  }
  // The cam's slave position at `within` master units of the cam, with the factors.
  double onCam(int32_t within, uint32_t mf, int32_t sf) {
    float r = 0.0f;
    EXPECT_EQ(camSlavePosition(&cam, static_cast<float>(within), mf, sf, &r), 0u);
    return r;
  }
  bool inFlight() { return mctest::listInFlight(x2); }
  template <class Fb>
  void call(Fb& fb) {
    mctest::recordListCall(
        x2, "step", n_call++,
        [&] {
          invoke(fb);
          return static_cast<int>(fb.Step);
        },
        calls, lists);
  }
  static void invoke(MC_KV_CamDwell_typ& fb) { MC_KV_CamDwell(&fb); }
  static void invoke(MC_KV_AutoCamDwell_typ& fb) { MC_KV_AutoCamDwell(&fb); }
  struct Cycle {
    uint32_t state, cam_type;
    int32_t offset, slave, master;
  };
  template <class Fb>
  Cycle cycle(Fb& fb, MC_MoveVelocity_typ* v = nullptr) {
    if (v) MC_MoveVelocity(v);
    call(fb);
    step();
    const Cycle c = {readPar(2, 517), readPar(2, 529), static_cast<int32_t>(readPar(2, 619)),
                     static_cast<int32_t>(readPar(2, 771)), read32(1, 428)};
    char b[96];
    std::snprintf(b, sizeof b, "%d %u %u %d %d %d\n", n_call, c.state, c.cam_type, c.offset, c.slave, c.master);
    cycles += b;
    return c;
  }
  // X1 to `pos` and standing there.
  void masterTo(float pos) {
    MC_MoveAbsolute_typ a{};
    a.Axis = x1;
    a.Position = pos;
    a.Velocity = 50.0f;
    a.Acceleration = a.Deceleration = 500.0f;
    a.Execute = 1;
    for (int k = 0; k < 5000 && !a.Done && !a.Error; ++k) {
      MC_MoveAbsolute(&a);
      step();
    }
    ASSERT_TRUE(a.Done) << a.ErrorID;
  }
  void masterRuns(MC_MoveVelocity_typ& v, float speed) {
    v = MC_MoveVelocity_typ{};
    v.Axis = x1;
    v.Velocity = speed;
    v.Acceleration = v.Deceleration = 500.0f;
    v.Execute = 1;
  }
  template <class Fb>
  bool enable(Fb& fb) {
    fb.Enable = 1;
    for (int i = 0; i < 3000 && !fb.Active && !fb.Error; ++i) cycle(fb);
    return fb.Active;
  }
  template <class Fb>
  void disable(Fb& fb) {
    fb.Enable = fb.Start = fb.Stop = fb.Update = 0;
    for (int i = 0; i < 500 && (fb.Busy || fb.Active || fb.Error || fb.CommandAborted); ++i) cycle(fb);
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

// The automatic dwell's inputs of the scenarios.
inline MC_KV_AutoCamDwell_typ autoDwell(ORV10AXIS_typ* m, ORV10AXIS_typ* s) {
  MC_KV_AutoCamDwell_typ fb{};
  fb.Master = m;
  fb.Slave = s;
  fb.CamStartPosition = 20.0f;
  fb.EntryMasterDistance = 10.0f;
  fb.EntrySlaveDistance = 2.0f;
  fb.MoveMasterDistance = 36.0f;
  fb.MoveSlaveDistance = 10.0f;
  fb.DwellDistance = 36.0f;
  fb.ExitMasterDistance = 20.0f;
  fb.ExitSlaveDistance = 5.0f;
  fb.MaxMasterVelocity = 100.0f;
  return fb;
}

}  // namespace mctest
