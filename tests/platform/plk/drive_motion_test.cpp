// The motion behaviour of a simulated drive, frame by frame over the cyclic entries of a
// task class: the status bits of a movement, a stop, homing and the controller, the error
// queue with its bits, the end of a parameter sequence, and the ParIDs its store keeps
// for a descriptor table that lacks them (the identification of the drive setups is the
// drive-control library's network drive's: hxr_net_drive_test).
#include <gtest/gtest.h>
#include <cstring>
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/drive_motion.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/task.h"

namespace {

class DriveMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ZR_PLK_IF_CFG c{"IF3", 3, 400, 2, 4, 1};
    ASSERT_EQ(zr_plk_add_interface(&c), 0u);
    ASSERT_EQ(zr_plk_add_node(3, 1, FALSE), 0u);
    const ZR_DRIVE_PARID_DESC pars[] = {{93, 2}, {115, 6}, {183, 6}, {1126, 4}};
    ASSERT_EQ(zr_drive_set_parids(3, 1, pars, 4), 0u);
    ZR_DRIVE_MOTION_CFG cfg{3, 2, 2};
    ASSERT_EQ(zr_drive_motion_on(3, 1, &cfg), 0u);
    UDINT h = 0;
    ASSERT_EQ(plCECreate("%QBPL3.1.0:SINT[12]", req, 2, &h), 0u);
    ASSERT_EQ(plCECreate("%IBPL3.1.0:SINT[12]", resp, 2, &h), 0u);
    ASSERT_EQ(plCECreate("%IBPL3.1.12:SINT[4]", &status, 2, &h), 0u);
  }
  void TearDown() override { zr_platform_reset(); }
  // One request of channel 0 (the next sequence), then frames until it is answered.
  void request(uint8_t service, uint16_t par_id, uint32_t value = 0) {
    std::memset(req, 0, sizeof req);
    std::memcpy(req, &par_id, 2);
    std::memcpy(req + 2, &value, 4);
    req[10] = service;
    req[11] = ++seq;
    for (int i = 0; i < 4 && resp[11] != seq; ++i) zr_taskclass_step(2);
    ASSERT_EQ(resp[11], seq);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) zr_taskclass_step(2);
  }
  bool bit(unsigned b) const { return (status >> b) & 1u; }
  uint32_t answer32() const {
    uint32_t v;
    std::memcpy(&v, resp + 2, 4);
    return v;
  }
  uint8_t req[12] = {}, resp[12] = {}, seq = 0;
  uint32_t status = 0;
};

TEST_F(DriveMotion, ControllerMovementAndStopShowInTheStatusBits) {
  request(1, 93, 258);
  frames(1);
  EXPECT_TRUE(bit(8));
  request(1, 115, 1000);
  frames(1);
  EXPECT_TRUE(bit(11));
  EXPECT_FALSE(bit(10));
  frames(4);
  EXPECT_FALSE(bit(11)) << "the movement ended after its frames";
  EXPECT_TRUE(bit(10)) << "in position";
  request(1, 402, 5);  // the virtual axis
  frames(1);
  EXPECT_TRUE(bit(23));
  request(1, 576, 0);
  frames(1);
  EXPECT_TRUE(bit(24));
  EXPECT_FALSE(bit(23));
  frames(3);
  EXPECT_FALSE(bit(24));
  request(1, 93, 259);
  frames(1);
  EXPECT_FALSE(bit(8));
}

TEST_F(DriveMotion, HomingReportsItsEndAfterItsFrames) {
  request(1, 167, 0);
  frames(1);
  EXPECT_FALSE(bit(9));
  frames(3);
  EXPECT_TRUE(bit(9));
}

TEST_F(DriveMotion, ErrorQueueHoldsItsBitsUntilItIsRead) {
  zr_drive_motion_push_error(3, 1, 0, FALSE, 1002, 7);
  zr_drive_motion_push_error(3, 1, 0, FALSE, 33002, 8);
  frames(2);  // the next frame carries them, the cycle after it reads them
  EXPECT_TRUE(bit(16));
  EXPECT_TRUE(bit(17));
  request(0, 183);
  EXPECT_EQ(resp[2] | resp[3] << 8, 1002);
  uint32_t info;
  std::memcpy(&info, resp + 4, 4);
  EXPECT_EQ(info, 7u);
  frames(1);
  EXPECT_FALSE(bit(16)) << "no error left, a warning still";
  EXPECT_TRUE(bit(17));
  request(0, 183);
  request(0, 183);
  EXPECT_EQ(answer32(), 0u) << "an empty queue answers zeros";
  frames(1);
  EXPECT_FALSE(bit(17));
  // an armed sequence abort: the next start enters 7402
  zr_drive_motion_abort_sequence(3, 1, 0);
  request(1, 752, 0x0107);
  EXPECT_EQ(zr_drive_motion_errors(3, 1, 0, FALSE), 1u);
  request(0, 183);
  EXPECT_EQ(resp[2] | resp[3] << 8, 7402);
}

TEST_F(DriveMotion, ParIDsOutsideTheTableAreStoredToo) {
  request(0, 998);
  EXPECT_EQ(answer32(), 0u);
  request(1, 998, 0x3F800000u);
  request(0, 998);
  EXPECT_EQ(answer32(), 0x3F800000u);
  const float q = 0.5f;
  ASSERT_EQ(zr_drive_motion_put(3, 1, 0, 661, &q, 4), 0u);
  float got = 0;
  ASSERT_EQ(zr_drive_motion_get(3, 1, 0, 661, &got, 4), 0u);
  EXPECT_EQ(got, 0.5f);
  EXPECT_NE(zr_drive_motion_put(3, 9, 0, 661, &q, 4), 0u) << "no such node";
}

}  // namespace

namespace {

// A second boot personality of one node replaces the first: it stands in front of the
// motion behaviour, and the cycles after it reach nothing of the one it replaced.
TEST_F(DriveMotion, ASecondBootPersonalityReplacesTheFirst) {
  ZR_DRIVE_BOOT_CFG first, second;
  zr_drive_boot_defaults(&first);
  zr_drive_boot_defaults(&second);
  second.boot_state = 2;
  ASSERT_EQ(zr_drive_boot_on(3, 1, &first), 0u);
  ASSERT_EQ(zr_drive_boot_on(3, 1, &second), 0u);
  EXPECT_EQ(zr_drive_boot_state(3, 1), 2u);
  frames(4);
  EXPECT_EQ(zr_drive_boot_resets(3, 1), 0u);
  ASSERT_EQ(zr_drive_boot_on(3, 1, &first), 0u);
  EXPECT_EQ(zr_drive_boot_state(3, 1), 32u);
  request(1, 93, 258);  // the motion behaviour behind still answers its ParIDs
  frames(4);
}

TEST_F(DriveMotion, ASecondMotionBehindABootPersonalityTakesTheFirstOnesPlace) {
  ZR_DRIVE_BOOT_CFG boot;
  zr_drive_boot_defaults(&boot);
  ASSERT_EQ(zr_drive_boot_on(3, 1, &boot), 0u);
  ZR_DRIVE_MOTION_CFG slow{3, 6, 2};  // homing now ends after 6 frames
  ASSERT_EQ(zr_drive_motion_on(3, 1, &slow), 0u);
  request(1, 167, 0);  // through the boot personality into the motion behaviour behind it
  frames(4);
  EXPECT_FALSE(bit(9));
  frames(3);
  EXPECT_TRUE(bit(9));
}

}  // namespace
