// MC_Home on an HXR axis (McHxrRig: the drive-control library runs the axis on the
// controller, HxrPlant behind it, 1 ms cycles, factor 1000). The drive-control library
// shows a homing's result in its home-valid word (466 = 512) and not in bit 0x200 of its
// general status bits (178), which the block therefore does not read as a result: a
// homing ends Done on the drive's answer, a homing the drive refuses ends in ErrorStop
// with 29214. The rig's own set-up homes the axis with MC_Home as well.
#include <gtest/gtest.h>
#include <vector>
#include "mc_hxr_rig.hpp"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"

namespace {

class McHomeHxr : public mctest::McHxrRig {
 protected:
  // MC_Home called once per cycle until Done or Error; the axis position per cycle.
  std::vector<int32_t> home(MC_Home_typ& h, int cycles = 3000) {
    std::vector<int32_t> positions;
    for (int i = 0; i < cycles && !h.Done && !h.Error; ++i) {
      MC_Home(&h);
      step();
      positions.push_back(xh->position);
    }
    return positions;
  }
};

// Mode 1 (the drive's direct homing) to 2.0 units: Done, StandStill, the position 2000
// drive units from the cycle the drive homed on (one jump, never elsewhere), HomingOK,
// and the cycle hook, in its upkeep (19), follows the homed position.
TEST_F(McHomeHxr, Mode1HomesToThePositionAndEndsDone) {
  MC_Home_typ h{};
  h.Axis = xh;
  h.HomingMode = 1;
  h.Position = 2.0f;
  h.Execute = 1;
  const std::vector<int32_t> positions = home(h);
  ASSERT_TRUE(h.Done) << h.ErrorID << " state " << int(h.state) << ": " << driveError();
  EXPECT_FALSE(h.Error);
  EXPECT_EQ(o->plcState, mcAXIS_STANDSTILL);
  EXPECT_EQ(xh->position, 2000);
  EXPECT_EQ(mc_u8(xh, NC_AX_HOMING_OK), 1u);
  EXPECT_EQ(o->activeFbId, 0u) << "the axis released";
  EXPECT_EQ(o->parListLock.lock, 0u) << "the list lock released";
  int jumps = 0;
  for (size_t k = 1; k < positions.size(); ++k) {
    jumps += positions[k] != positions[k - 1];
    EXPECT_TRUE(positions[k] == positions[0] || positions[k] == 2000) << "cycle " << k << ": " << positions[k];
  }
  EXPECT_LE(jumps, 1);
  EXPECT_EQ(positions.back(), 2000);
  h.Execute = 0;
  MC_Home(&h);
  for (int i = 0; i < 20; ++i) step();
  EXPECT_EQ(o->initState, 19u);
  EXPECT_EQ(o->periodPos, 2000) << "the hook's position follows the homed one";
}

// Mode 9 (procedure 7), which the drive-control library refuses (31240): the drive ends
// the homing without a valid home position, the block ends with 29214 in ErrorStop and
// the axis released.
TEST_F(McHomeHxr, AHomingTheDriveRefusesIsAnErrorStop) {
  MC_Home_typ h{};
  h.Axis = xh;
  h.HomingMode = 9;
  h.Position = 1.0f;
  h.Execute = 1;
  home(h);
  ASSERT_TRUE(h.Error) << "state " << int(h.state) << ": " << driveError();
  EXPECT_EQ(h.ErrorID, mcERR_HOMING_NOT_POSSIBLE);
  EXPECT_EQ(o->plcState, mcAXIS_ERRORSTOP);
  EXPECT_NE(o->activeFbId, mcFB_HOME);
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(xh->position, 0) << "not homed: the position stays";
}

}  // namespace
