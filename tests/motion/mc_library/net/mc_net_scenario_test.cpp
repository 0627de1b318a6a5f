// The network transfer through a booted NC manager with the library bound (McFixture,
// Library::Linked) and the drive-control library as the behaviour of two POWERLINK
// drives, X1 on node 1 and X2 on node 2: what reaches the drives is read from their
// request logs and by their acyclic channel.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "mc_binding.h"
#include "mc_cycle_rig.hpp"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::McFixture;

class McNetScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    boot(2, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    x2 = axis(2);
    for (int i = 0; i < 30000 && (mc_obj_of(x1)->initState != 18 || mc_obj_of(x2)->initState != 18); ++i) cycle();
    ASSERT_EQ(mc_obj_of(x1)->initState, 18u) << logText();
    ASSERT_EQ(mc_obj_of(x2)->initState, 18u) << logText();
    zr_drive_log_clear(1, 1);
    zr_drive_log_clear(1, 2);
  }
  std::vector<uint8_t> acyc(USINT node, uint16_t par_id, const void* data = nullptr, size_t n = 0) {
    std::vector<uint8_t> f = {++seq, static_cast<uint8_t>(data ? 1 : 0), static_cast<uint8_t>(par_id),
                              static_cast<uint8_t>(par_id >> 8)};
    if (data) f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
    a.resize(got);
    return a;
  }
  int32_t read32(USINT node, uint16_t par_id) {
    const std::vector<uint8_t> a = acyc(node, par_id);
    int32_t v = 0;
    if (a.size() >= 8) std::memcpy(&v, a.data() + 4, 4);
    return v;
  }
  std::string parIds(USINT node) {
    std::string s;
    for (const ZR_DRIVE_LOG& r : requests(node))
      s += " " + std::to_string(r.par_id) + "/" + std::to_string(r.service) + "=" + std::to_string(r.data[0] | r.data[1] << 8);
    return s;
  }
  // A write of `value` (its first four bytes) to `par_id` reached node `node`.
  static bool written(USINT node, uint16_t par_id, uint32_t value) {
    for (const ZR_DRIVE_LOG& r : requests(node)) {
      uint32_t v = 0;
      std::memcpy(&v, r.data, 4);
      if (r.par_id == par_id && r.service == 1 && (v == value || (value <= 0xFFFF && (v & 0xFFFF) == value)))
        return true;
    }
    return false;
  }
  // X1 on and homed where it stands (the drive's direct homing).
  void powerAndHome(ORV10AXIS_typ* ax, USINT node) {
    MC_Power_typ p{};
    mctest::powerCycled(p, ax, true, [this] { cycle(); }, 3000);
    ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
    const uint8_t direct[6] = {0, 0, 0, 0, 0, 0};
    acyc(node, 167, direct, 6);
    for (int i = 0; i < 100 && reinterpret_cast<uint8_t*>(ax)[NC_AX_HOMING_OK] != 1; ++i) cycle();
    ASSERT_EQ(reinterpret_cast<uint8_t*>(ax)[NC_AX_HOMING_OK], 1u);
  }
  ORV10AXIS_typ *x1 = nullptr, *x2 = nullptr;
  uint8_t seq = 0;
};

TEST_F(McNetScenario, EngineSendsOnX1AndReceivesOnX2) {
  MC_MASTER_SEND_REQ r{};
  r.master = x1;
  r.slave = x2;
  r.state = MC_MSI_START;
  r.Execute = r.ExecuteLatch = 1;
  uint16_t res = MC_MSI_PENDING;
  for (int i = 0; i < 3000 && res == MC_MSI_PENDING; ++i) {
    res = MasterSendInit(&r, 13);
    cycle();
  }
  ASSERT_EQ(res, MC_MSI_DONE) << r.ErrorID << ": " << logText();
  EXPECT_TRUE(written(1, 484, 428)) << "X1 sends its actual position on channel 1:" << parIds(1);
  EXPECT_TRUE(written(2, 593, 1u | 484u << 16)) << "X2 receives station 1's channel 1:" << parIds(2);
  EXPECT_EQ(mc_obj_of(x2)->pMcMod->recvChannels[0].master, x1);
}

}  // namespace
