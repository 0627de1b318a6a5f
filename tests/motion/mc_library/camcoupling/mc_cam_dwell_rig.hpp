// The dwell couplings' rig: the cam-coupling scenarios' rig (cam_scenario_rig.hpp: the
// gear scenario's two POWERLINK drives, X1 the master with the period 360000, X2 the
// slave), the rest-to-rest cam {0, 0}, {360, 100} at place 2 of X2's drive; a block of
// either dwell coupling called once per cycle, the list it hands over written to `calls`
// (and kept in `lists`), and per cycle X2's automat state 517, cam type 529, cam offset 619 and set position 771
// with X1's set position written to `cycles`.
#pragma once
#include <cstdio>
#include "cam_scenario_rig.hpp"
#include "golden_trace.hpp"
#include "mc_aut_data.h"
#include "mc_cam_data.h"
#include "mc_cam_dwell_data.h"
#include "orv10/mc/mc_cam_dwell.h"

namespace mctest {

class DwellRig : public CamScenarioRig {
 protected:
  // The cam of a dwell: rest to rest, the polynomial of degree 5 (law 3) from (0, 0) to
  // (360, 100) with speed and acceleration 0 at both ends.
  void downloadCam() { CamScenarioRig::downloadCam(360.0f, 3); }
  // The cam's slave position at `within` master units of the cam, with the factors.
  double onCam(int32_t within, uint32_t mf, int32_t sf) {
    float r = 0.0f;
    EXPECT_EQ(camSlavePosition(&cam, static_cast<float>(within), mf, sf, &r), 0u);
    return r;
  }
  template <class Fb>
  void call(Fb& fb) {
    recordCall("step", [&] {
      invoke(fb);
      return static_cast<int>(fb.Step);
    });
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
