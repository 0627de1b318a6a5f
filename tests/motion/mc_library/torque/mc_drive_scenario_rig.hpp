// The torque scenarios' access to a network drive run by the drive-control library
// (McFixture with Drive::Library): its ParIDs written and read over the node's acyclic
// channel, answered at once, and the writes of chosen ParIDs the drive received since its
// request log was cleared, in the order they arrived; and the booted axis of that node,
// initialised, powered and homed, as the scenarios start from it.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <initializer_list>
#include <vector>
#include "../cyc/mc_cycle_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"

namespace mctest {

struct DriveWrite {
  uint16_t par;
  uint32_t value;
  float f() const {
    float v;
    std::memcpy(&v, &value, 4);
    return v;
  }
};

class McDriveScenario : public McFixture {
 protected:
  // Boots `axes` library drives with the library linked (factor 1) and takes the axis of
  // `node` into use: initialised, powered by `power` (kept on), counted as homed where it
  // stands (the drive's homing 167), with the hardware-type byte of a network drive that
  // has the torque function and the speed controller's ParIDs (1). The log is cleared.
  void bootHomed(unsigned axes) {
    drive_kind = Drive::Library;
    boot(axes, Library::Linked, {}, &Init, &exitMCLibrary, "0,1");
    if (HasFatalFailure()) return;
    ax = axis(node);
    o = mc_obj_of(ax);
    const auto cycled = [this](auto done, int cycles) { return untilCycled(done, [this] { cycle(); }, cycles); };
    ASSERT_TRUE(cycled([&] { return o->initState == 18; }, 30000)) << o->initState << ": " << logText();
    cycle();
    powerCycled(power, ax, true, [this] { cycle(); }, 3000);
    ASSERT_TRUE(power.Status) << power.ErrorID << ": " << logText();
    const uint8_t home[6] = {0, 0, 0, 0, 0, 0};
    writeDrive(167, home, sizeof home);
    ASSERT_TRUE(cycled([&] { return reinterpret_cast<uint8_t*>(ax)[NC_AX_HOMING_OK] == 1; }, 500));
    reinterpret_cast<uint8_t*>(ax)[NC_AX_HW_TYPE] = 1;
    zr_drive_log_clear(1, node);
  }
  // 0, or the error number the drive answered.
  uint16_t writeDrive(uint16_t par_id, const void* data, size_t n) {
    std::vector<uint8_t> f = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    uint8_t ans[260] = {};
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f.data(), static_cast<UDINT>(f.size()), ans, sizeof ans, &got));
    return ans[2] == 0xFF && ans[3] == 0xFF ? static_cast<uint16_t>(ans[4] | ans[5] << 8) : 0;
  }
  uint32_t readDrive(uint16_t par_id) {
    const uint8_t f[4] = {++seq, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    uint8_t ans[260] = {};
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f, 4, ans, sizeof ans, &got));
    uint32_t v = 0;
    if (got >= 8) std::memcpy(&v, ans + 4, 4);
    return v;
  }
  float f32(uint16_t par_id) {
    const uint32_t v = readDrive(par_id);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  std::vector<DriveWrite> writes(std::initializer_list<uint16_t> pars) const {
    std::vector<DriveWrite> v;
    for (const ZR_DRIVE_LOG& g : requests(node)) {
      if (!(g.service & 1u)) continue;
      for (uint16_t p : pars)
        if (g.par_id == p) {
          uint32_t x = 0;
          std::memcpy(&x, g.data, 4);
          v.push_back({p, x});
        }
    }
    return v;
  }
  USINT node = 1;  // the drive these reach, set before bootHomed()
  uint8_t seq = 100;
  ORV10AXIS_typ* ax = nullptr;
  MC_OBJ* o = nullptr;
  MC_Power_typ power{};
};

}  // namespace mctest
