// The limitation of MC_KV_MechPosDeviationComp on a device-controller axis (McHxrRig:
// the drive-control library runs the axis on the controller): the library has no
// pitch-error compensation, its ParIDs (1510, 1514 to 1516, 1542) are unknown there, so
// the first list that names one is refused: the cyclic read of the compensation status
// (1542), set up before the configuration. The block shows the read engine's error,
// 29230, never becomes Active and hands no configuration list (1510) over.
#include <gtest/gtest.h>
#include "mc_hxr_rig.hpp"
#include "orv10/mc/mc_cam_comp.h"

namespace {

uint32_t addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

class CamMechCompHxr : public mctest::McHxrRig {};

TEST_F(CamMechCompHxr, NoPitchErrorCompensationOnADeviceControllerAxis) {
  static float pos[5], val[5];
  for (int i = 0; i < 5; ++i) {
    pos[i] = 100.0f * static_cast<float>(i);
    val[i] = 0.002f * static_cast<float>(i);
  }
  MC_KV_MechPosDeviationComp_typ fb{};
  fb.Axis = xh;
  fb.Parameters.Mode = 1;
  fb.Parameters.PositiveTable = {addr(pos), addr(val), 5};
  fb.Parameters.NegativeTable = {addr(pos), addr(val), 5};
  fb.Enable = 1;
  bool active = false, configured = false;
  for (int i = 0; i < 4000 && !fb.Error; ++i) {
    MC_KV_MechPosDeviationComp(&fb);
    active = active || fb.Active;
    const MC_PAR_LIST& l = o->parList;
    for (unsigned k = 0; k < l.hdr.length / 20u && k < 134u; ++k) configured = configured || l.entry[k].ParID == 1510;
    step();
  }
  EXPECT_TRUE(fb.Error) << int(fb.Step) << ": " << logText();
  EXPECT_EQ(fb.ErrorID, 29230u);
  EXPECT_FALSE(active);
  EXPECT_FALSE(configured) << "no configuration list";
  fb.Enable = 0;
  for (int i = 0; i < 50 && (fb.Error || fb.Busy); ++i) {
    MC_KV_MechPosDeviationComp(&fb);
    step();
  }
  EXPECT_FALSE(fb.Error);
}

}  // namespace
