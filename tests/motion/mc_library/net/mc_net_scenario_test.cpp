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
#include "orv10/mc/mc_cyclic_move.h"
#include "orv10/mc/mc_net.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::McFixture;

class McNetTransferScenario : public McFixture {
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

TEST_F(McNetTransferScenario, InitMasterParIdTransferSendsOnX1AndReceivesOnX2) {
  MC_KV_InitMasterParIDTransfer_typ b{};
  b.Master = x1;
  b.Slave = x2;
  b.Execute = 1;
  for (int i = 0; i < 3000 && !b.Done && !b.Error; ++i) {
    MC_KV_InitMasterParIDTransfer(&b);
    cycle();
  }
  ASSERT_TRUE(b.Done) << b.ErrorID << ": " << logText();
  EXPECT_EQ(b.ReceiveParID, 542u);
  EXPECT_TRUE(written(1, 484, 428)) << "X1 sends its set position on channel 1:" << parIds(1);
  EXPECT_TRUE(written(2, 593, 1u | 484u << 16)) << "X2 receives station 1's channel 1:" << parIds(2);
  EXPECT_EQ(mc_obj_of(x2)->pMcMod->recvChannels[0].master, x1);
}

}  // namespace

namespace {

// The cyclic position move of X1 through the loaded module, over the interface's
// broadcast channel: the interface names a broadcast output data point of 64 bytes at
// byte 64 of the managing node's frame; its coupling carries extended data, whose
// records the manager does not stamp here, so the point is a plain {position, fraction}
// that the drive takes in every cycle.
// The blocks are the module's exports, called as a program of the NC manager's task
// class.
class McCycMoveScenario : public McNetTransferScenario {
 protected:
  template <class T>
  void run(const char* name, T& inst) {
    auto fn = reinterpret_cast<void (*)(T*)>(zr_module_symbol(mc, name));
    ASSERT_NE(fn, nullptr) << name;
    zr_task_be_program(nc->cyc_task_class);
    fn(&inst);
    zr_task_be_program(0);
  }
  void call(MC_KV_MoveCyclicPosition_typ& b) { run("MC_KV_MoveCyclicPosition", b); }
  void SetUp() override {
    McFixture::SetUp();
    const uint32_t point[3] = {2, 64 * 8, 64 * 8};  // output, bit offset, bit length
    uint8_t q[36] = {};
    std::memcpy(q + 8, point, sizeof point);
    zr_plk_set_action(0, PL_ACT_DATAPOINT_INFO, 0, q, sizeof q);
    uint8_t tc[40] = {};
    const uint32_t cycles[2] = {1000, 1000};  // POWERLINK and task-class cycle [us]
    std::memcpy(tc + 8, cycles, sizeof cycles);
    zr_plk_set_action(0, PL_ACT_GET_TC_INFO, 0, tc, sizeof tc);
    plk_ext_coupling = 1;
    drive_kind = Drive::Library;
    boot(2, Library::Module, {}, nullptr, nullptr, "0,100");
    if (HasFatalFailure()) return;
    x1 = axis(1);
    x2 = axis(2);
    for (int i = 0; i < 30000 && (mc_obj_of(x1)->initState != 18 || mc_obj_of(x2)->initState != 18); ++i) cycle();
    ASSERT_EQ(mc_obj_of(x1)->initState, 18u) << logText();
    ASSERT_EQ(mc_obj_of(x2)->initState, 18u) << logText();
    MC_Power_typ p{};
    p.Axis = x1;
    p.Enable = 1;
    for (int i = 0; i < 3000 && !p.Status && !p.Error; ++i) {
      run("MC_Power", p);
      cycle();
    }
    ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
    const uint8_t direct[6] = {0, 0, 0, 0, 0, 0};  // the drive's direct homing where it stands
    acyc(1, 167, direct, 6);
    for (int i = 0; i < 100 && reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK] != 1; ++i) cycle();
    ASSERT_EQ(reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK], 1u);
    zr_drive_log_clear(1, 1);
    zr_drive_log_clear(1, 2);
  }
};

TEST_F(McCycMoveScenario, RampOfSetPositionsReachesTheDriveAndTheSlave) {
  // X1's set position sent to X2 (receive channel 1: 542)
  MC_KV_InitMasterParIDTransfer_typ t{};
  t.Master = x1;
  t.Slave = x2;
  t.Execute = 1;
  for (int i = 0; i < 3000 && !t.Done && !t.Error; ++i) {
    run("MC_KV_InitMasterParIDTransfer", t);
    cycle();
  }
  ASSERT_TRUE(t.Done) << t.ErrorID;
  EXPECT_EQ(t.ReceiveParID, 542u);
  MC_KV_MoveCyclicPosition_typ b{};
  b.Axis = x1;
  b.CyclicPositionInt = 2;
  b.CyclicPosition = 0.125f;
  // The follower's limit above the ramp's 100 units/s, so that the drive's set position
  // can follow it: the data point carries no time stamp, so the drive takes each set
  // position as it arrives, one step of 100 drive units per network cycle, and its
  // moving-target profile brakes briefly after each step; at a limit of exactly the
  // ramp's speed it could not make that up again.
  b.Velocity = 200;
  b.Acceleration = b.Deceleration = 10000;
  b.Enable = 1;
  for (int i = 0; i < 200 && !b.Active && !b.Error; ++i) {
    call(b);
    cycle();
  }
  ASSERT_TRUE(b.Active) << b.ErrorID << ": " << logText();
  EXPECT_EQ(b.UsedParID, 542u);
  EXPECT_EQ(mc_obj_of(x1)->plcState, 1792u);
  // the data point and the receive channel, then the status read and the start
  EXPECT_TRUE(written(1, 923, 64)) << parIds(1);
  EXPECT_TRUE(written(1, 922, 64 * 8)) << "the entry at byte 64 of the managing node's frame";
  EXPECT_TRUE(written(1, 602, 2)) << "interpolation mode of cyclic position moves";
  EXPECT_TRUE(written(1, 593, 922u << 16)) << "station 0: the broadcast data point";
  EXPECT_TRUE(written(1, 780, 542)) << "cyclic set position from receive channel 1";
  EXPECT_TRUE(written(1, 778, 2)) << "start";
  bool status_read = false;
  for (const ZR_DRIVE_LOG& q : requests(1)) status_read |= q.par_id == 714 && q.service == 0;
  EXPECT_TRUE(status_read);
  int32_t first = 0;
  float frac = 0;
  std::memcpy(&first, mc_obj_of(x1)->cycDataPoint, 4);
  std::memcpy(&frac, mc_obj_of(x1)->cycDataPoint + 4, 4);
  EXPECT_EQ(first, 212) << "2.125 units at factor 100, no period";
  EXPECT_FLOAT_EQ(frac, 0.5f);
  // A ramp of one unit (100 drive units) per cycle: the set value reaches the drive's
  // receive channel in the network cycle it is written, and X2 receives X1's set
  // position in the same cycle. The drive's set position starts from 2.125 units,
  // never runs ahead of the ramp, and once it has caught up with the ramp (its speed
  // reached at 1 drive unit per 1 ms drive cycle^2 within the first cycle, the lag of
  // the start made up by the seventh) it advances by the ramp's 100 per cycle, with a
  // lag of less than two cycles of the ramp.
  int32_t last = 212;
  for (int i = 0; i < 16; ++i) {
    b.CyclicPositionInt = 2 + i;
    call(b);
    cycle();
    const int32_t ramp = 212 + 100 * i;
    EXPECT_EQ(read32(1, 542), ramp) << "cycle " << i;
    const int32_t set = read32(1, 428);
    EXPECT_GE(set, last) << "cycle " << i;
    EXPECT_LE(set, ramp) << "cycle " << i;
    if (i >= 7) {
      EXPECT_EQ(set - last, 100) << "cycle " << i;
      EXPECT_LT(ramp - set, 200) << "cycle " << i;
    }
    EXPECT_EQ(read32(2, 542), set) << "X2 receives X1's set position in the same cycle, " << i;
    last = set;
  }
  EXPECT_TRUE(b.Active);
}

}  // namespace
