// The library as the behaviour of simulated POWERLINK drives: nodes 1 and 2 of IF1 get
// the loaded library's behaviour (hxr_net_drive_add), with the boot personality in front
// of it; the loaded NC manager boots them to phase 90, and their answers are those of a
// device-controller axis. A frame that comes late catches the drive's time up. The two
// nodes couple as axes of one HXR interface do: node 2 follows node 1's send channel;
// the monitors and the status word come from the library.
#include "hxr_net_drive_rig.hpp"
#include "nc_boot_fixture.hpp"
#include "Orv10hxr.h"
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/task.h"

static_assert(sizeof(HxrNetView) == sizeof(zr_drive_node_view) && offsetof(HxrNetView, now_us) == offsetof(zr_drive_node_view, now_us) &&
                  offsetof(HxrNetView, mn_frame) == offsetof(zr_drive_node_view, mn_frame) &&
                  offsetof(HxrNetView, frames) == offsetof(zr_drive_node_view, frames),
              "the library's view is the node's view");
static_assert(sizeof(HxrNetBehaviour) == sizeof(ZR_DRIVE_BEHAVIOUR) && offsetof(HxrNetBehaviour, ctx) == offsetof(ZR_DRIVE_BEHAVIOUR, ctx),
              "the library's behaviour record is the node's");

namespace {

class HxrNetDrive : public HxrNetDriveRig {
 protected:
  // Each node's own word 277 (UI4, readable) held by the test.
  std::vector<HxrNetRow> own_rows(USINT n) override { return {{277, 7, 1, &drive_own[n - 1]}}; }
  void SetUp() override {
    HxrNetDriveRig::SetUp();
    boot_net_drives(2, 1000, l);
    if (HasFatalFailure()) return;
    m1 = l->first_module;
    m2 = m1->next;
    ASSERT_NE(m2, nullptr);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) zr_taskclass_step(l->cyc_task_class);
  }
  // An acyclic request to the node's dispatcher; the answer frame.
  static std::vector<uint8_t> acyc(USINT node, uint16_t par_id, bool write, const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> f = {7, static_cast<uint8_t>(write ? 1 : 0), static_cast<uint8_t>(par_id),
                              static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), data.begin(), data.end());
    std::vector<uint8_t> a(260);
    UDINT n = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &n));
    a.resize(n);
    return a;
  }
  static uint32_t u32(const std::vector<uint8_t>& a, size_t at) {
    uint32_t v = 0;
    if (a.size() >= at + 4) std::memcpy(&v, a.data() + at, 4);
    return v;
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
  NC_MOD* m2 = nullptr;
  uint32_t drive_own[2] = {0x1234, 0x5678};
};

TEST_F(HxrNetDrive, DrivesBootToPhase90AndAnswerAsTheLibrary) {
  for (int i = 0; i < 30000 && !(m1->net_phase == 90 && m2->net_phase == 90); ++i) step();
  ASSERT_EQ(m1->net_phase, 90u) << logText();
  ASSERT_EQ(m2->net_phase, 90u);

  const auto unknown = acyc(1, 2, false);
  ASSERT_GE(unknown.size(), 10u);
  EXPECT_EQ(std::vector<uint8_t>(unknown.begin() + 2, unknown.begin() + 10),
            (std::vector<uint8_t>{0xFF, 0xFF, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(acyc(1, 584, true, {0x39, 0x30, 0, 0})[2], 584 & 0xFF);
  EXPECT_EQ(u32(acyc(1, 584, false), 4), 12345u);
  EXPECT_EQ(u32(acyc(2, 584, false), 4), 0u) << "node 2 is another axis";
  EXPECT_EQ(u32(acyc(1, 277, false), 4), 0x1234u) << "a ParID of the drive's own";
  EXPECT_EQ(u32(acyc(2, 277, false), 4), 0x5678u);
  // the cyclic transport: the same answer in 6 bytes
  uint8_t req[12] = {0x48, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x33};
  uint8_t ans[12] = {};
  ASSERT_TRUE(zr_drive_dispatch_cyclic(1, 1, 0, req, ans));
  uint32_t v = 0;
  std::memcpy(&v, ans + 2, 4);
  EXPECT_EQ(v, 12345u);
  EXPECT_EQ(ans[11], 0x33u);

  // through the network: a request lost on the way has no effect, the next is answered
  UDINT h = 0, sent = 0, got = 0;
  ASSERT_EQ(plAcycOpen("PL1/1/253", 2, &h), 0u);
  zr_drive_lose(1, 1, ZR_DRIVE_LOSE_REQUEST, 1);
  const uint8_t lost[8] = {9, 1, 0x48, 0x02, 99, 0, 0, 0};
  ASSERT_EQ(plAcycWrite(h, lost, sizeof lost, &sent), 0u);
  uint8_t net[16] = {};
  step(20);
  EXPECT_NE(plAcycRead(h, net, sizeof net, &got), 0u) << "no answer to a lost request";
  EXPECT_EQ(u32(acyc(1, 584, false), 4), 12345u) << "the lost write had no effect";
  const uint8_t read[4] = {10, 0, 0x48, 0x02};
  ASSERT_EQ(plAcycWrite(h, read, sizeof read, &sent), 0u);
  UINT r = 1;
  for (int i = 0; i < 50 && r != 0; ++i) {
    step();
    r = plAcycRead(h, net, sizeof net, &got);
  }
  ASSERT_EQ(r, 0u);
  EXPECT_EQ(net[0], 10u);
  uint32_t value = 0;
  std::memcpy(&value, net + 4, 4);
  EXPECT_EQ(value, 12345u);
}

// The network drive's own digital I/O modules, encoder type and torque: each node with its
// values; set and clear change their bits of the output word.
TEST_F(HxrNetDrive, DigitalIoModulesAndTheDrivesOwnRows) {
  for (int i = 0; i < 30000 && !(m1->net_phase == 90 && m2->net_phase == 90); ++i) step();
  ASSERT_EQ(m1->net_phase, 90u) << logText();
  acyc(1, 5634, true, {0x81, 0x00});  // the inputs of module 2, as the test's hardware
  EXPECT_EQ(u32(acyc(1, 5634, false), 4) & 0xFFFF, 0x81u);
  EXPECT_EQ(u32(acyc(2, 5634, false), 4) & 0xFFFF, 0u) << "node 2's module";
  acyc(1, 6010, true, {0x0C, 0, 0, 0});
  EXPECT_EQ(u32(acyc(1, 6010, false), 4), 0xCu);
  acyc(1, 5906, true, {0x04, 0x00});
  acyc(1, 5906, true, {0x01, 0x00});
  step(2);
  EXPECT_EQ(u32(acyc(1, 5642, false), 4) & 0xFFFF, 0x5u) << "both set commands";
  acyc(1, 5914, true, {0x04, 0x00});
  step(2);
  EXPECT_EQ(u32(acyc(1, 5642, false), 4) & 0xFFFF, 0x1u);
  EXPECT_EQ(u32(acyc(2, 5642, false), 4) & 0xFFFF, 0u);
  acyc(1, 97, true, {2});
  EXPECT_EQ(u32(acyc(1, 97, false), 4) & 0xFF, 2u);
  EXPECT_EQ(u32(acyc(1, 277, false), 4), 0x1234u) << "a caller's row stands in front of the drive's own";
  // what the manager's global initialisation sends to a drive with a drive model: the
  // controller, feed-forward and feedback modes and the homing torque limit
  EXPECT_EQ(acyc(1, 328, true, {1})[2], 328 & 0xFF);
  EXPECT_EQ(u32(acyc(1, 328, false), 4) & 0xFF, 1u);
  EXPECT_EQ(u32(acyc(2, 328, false), 4) & 0xFF, 0u) << "node 2's own";
  EXPECT_EQ(acyc(1, 1189, true, {0, 0, 0x20, 0x41})[2], 1189 & 0xFF);
  EXPECT_EQ(u32(acyc(1, 1189, false), 4), 0x41200000u);
  EXPECT_EQ(acyc(1, 798, true, {2, 0, 0, 0})[2], 798 & 0xFF) << "the cam automat's message mode";
  EXPECT_EQ(u32(acyc(1, 798, false), 4), 2u);
  for (uint16_t id : {1393, 1630}) {
    EXPECT_EQ(acyc(1, id, true, {3, 0})[2], id & 0xFF);
    EXPECT_EQ(u32(acyc(1, id, false), 4) & 0xFFFF, 3u);
  }
  // the network encoder's settings, kept as written, each node its own
  EXPECT_EQ(acyc(1, 1330, true, {0x10, 0x27, 0, 0})[2], 1330 & 0xFF);
  EXPECT_EQ(u32(acyc(1, 1330, false), 4), 10000u);
  EXPECT_EQ(u32(acyc(2, 1330, false), 4), 0u) << "node 2's own";
  EXPECT_EQ(acyc(1, 1312, true, {0x1E, 0x02})[2], 1312 & 0xFF);
  EXPECT_EQ(u32(acyc(1, 1312, false), 4) & 0xFFFF, 542u);
  EXPECT_EQ(acyc(1, 1320, true, {0x1E, 0, 1, 0})[2], 1320 & 0xFF);
  EXPECT_EQ(u32(acyc(1, 1320, false), 4), 65566u);
  EXPECT_EQ(acyc(1, 1325, true, {1})[2], 1325 & 0xFF);
  EXPECT_EQ(u32(acyc(1, 1325, false), 4) & 0xFF, 1u);
  EXPECT_EQ(u32(acyc(1, 1379, false), 4), 0u) << "the filtered position, not computed";
}

TEST_F(HxrNetDrive, ALateFrameCatchesTheDriveTimeUp) {
  for (int i = 0; i < 30000 && !(m1->net_phase == 90 && m2->net_phase == 90); ++i) step();
  ASSERT_EQ(m1->net_phase, 90u) << logText();
  const uint32_t before = u32(acyc(1, 757, false), 4);
  step();
  const uint32_t one = u32(acyc(1, 757, false), 4);
  EXPECT_EQ(one - before, 1000u) << "one cycle per frame";
  zr_drive_hold_frames(1, 1, TRUE);
  zr_drive_hold_frames(1, 2, TRUE);
  step(24);
  EXPECT_EQ(u32(acyc(1, 757, false), 4), one) << "no frame of the interface, no cycle";
  zr_drive_hold_frames(1, 1, FALSE);
  zr_drive_hold_frames(1, 2, FALSE);
  step();
  EXPECT_EQ(u32(acyc(1, 757, false), 4) - one, 25u * 1000u) << "the frame 25 cycles late runs 25 cycles";
}

// A drive whose first request comes at simulated time 0 (before the network's first
// cycle has passed) runs its cycles from the frames that follow: its status word, with
// the start bit, reaches the node.
TEST_F(HxrNetDrive, ARequestAtTimeZeroStartsADriveThatCycles) {
  auto add = reinterpret_cast<HxrNetDriveAddFn>(zr_module_symbol(zr_module_find("orv10hxr"), HXR_NET_DRIVE_ADD));
  HxrNetBehaviour b{};
  ASSERT_EQ(add(2, 1000, 1, 1, nullptr, 0, &b), 0u);  // an interface of its own, not started
  uint8_t to[128] = {}, from[512] = {}, mn[256] = {};
  uint32_t status[3] = {};
  HxrNetPositions pos[3] = {};
  HxrNetView v{2, 1, 0, to, from, status, pos, mn, 0, 0};
  uint8_t data[252];
  uint16_t len = 0;
  uint32_t info = 0;
  ASSERT_EQ(b.read(b.ctx, &v, 0, 179, data, &len, &info), 0u) << "the request starts the drive";
  v.transport = 3;
  for (uint32_t k = 1; k <= 3; ++k) {
    v.now_us = 1000u * k;
    v.frames = k;
    b.cycle(b.ctx, &v);
  }
  EXPECT_NE(status[0] & 0x100000u, 0u) << "the drive cycled";
}

// The network drive's own functions that the library lacks, frame by frame on an
// instance of its own: the setups' identification (997 starts and aborts it, 1126 shows
// it, its end and duration as the hardware sets them), the holding-brake test (86 = 1,
// status 8 bits 3 and 4, the position error 323), the power meter's measurements with
// their counter (1139, 1140, 1143; jump and restart), the power-stage test mode 866 and
// status bit 26.
TEST_F(HxrNetDrive, OwnSetupBrakeTestAndPowerMeter) {
  zr_module* mod = zr_module_find("orv10hxr");
  auto add = reinterpret_cast<HxrNetDriveAddFn>(zr_module_symbol(mod, HXR_NET_DRIVE_ADD));
  auto sim = reinterpret_cast<HxrNetDriveSimFn>(zr_module_symbol(mod, HXR_NET_DRIVE_SIM));
  ASSERT_NE(sim, nullptr);
  HxrNetBehaviour b{};
  ASSERT_EQ(add(2, 1000, 1, 1, nullptr, 0, &b), 0u);
  uint8_t to[128] = {}, from[512] = {}, mn[256] = {};
  uint32_t status[3] = {};
  HxrNetPositions pos[3] = {};
  HxrNetView v{2, 1, 0, to, from, status, pos, mn, 0, 0};
  uint32_t info = 0;
  const auto wr = [&](uint16_t par, uint32_t value, uint16_t n) {
    return b.write(b.ctx, &v, 0, par, reinterpret_cast<const uint8_t*>(&value), n, &info);
  };
  const auto rd = [&](uint16_t par) {
    uint8_t data[252] = {};
    uint16_t len = 0;
    EXPECT_EQ(b.read(b.ctx, &v, 0, par, data, &len, &info), 0u) << par;
    uint32_t value;
    std::memcpy(&value, data, 4);
    return value;
  };
  const auto frames = [&](int n) {
    v.transport = 3;
    for (int k = 0; k < n; ++k) {
      v.now_us += 1000u;
      ++v.frames;
      b.cycle(b.ctx, &v);
    }
    v.transport = 0;
  };
  frames(1);
  // the identification
  EXPECT_EQ(sim(2, 1, HXR_NET_SIM_SETUP_FRAMES, 3), 0u);
  EXPECT_EQ(wr(997, 260, 2), 0u);
  EXPECT_EQ(rd(1126), 1u) << "running";
  frames(2);
  EXPECT_EQ(rd(1126), 1u);
  frames(1);
  EXPECT_EQ(rd(1126), 0u) << "done after its frames";
  EXPECT_EQ(sim(2, 1, HXR_NET_SIM_SETUP_END, 2), 0u);
  EXPECT_EQ(wr(997, 260, 2), 0u);
  frames(3);
  EXPECT_EQ(rd(1126), 2u) << "an error";
  EXPECT_EQ(rd(996), 2u);
  EXPECT_EQ(wr(997, 260, 2), 0u);
  EXPECT_EQ(wr(997, 5, 2), 0u);
  EXPECT_EQ(rd(1126), 4u) << "aborted";
  float q = 0.5f;
  uint32_t bits;
  std::memcpy(&bits, &q, 4);
  EXPECT_EQ(sim(2, 1, HXR_NET_SIM_QUALITY, bits), 0u);
  EXPECT_EQ(rd(998), bits);
  EXPECT_EQ(wr(1101, 0x42C80000u, 4), 0u) << "a setup's parameter kept as written";
  EXPECT_EQ(rd(1101), 0x42C80000u);
  // the holding-brake test: 2 ms
  const float two_ms = 0.002f;
  std::memcpy(&bits, &two_ms, 4);
  EXPECT_EQ(wr(1266, bits, 4), 0u);
  EXPECT_EQ(sim(2, 1, HXR_NET_SIM_BRAKE_POS_ERROR, 17), 0u);
  EXPECT_EQ(wr(86, 1, 2), 0u);
  EXPECT_EQ(rd(8) & 0x18u, 0x8u) << "running";
  frames(2);
  EXPECT_EQ(rd(8) & 0x18u, 0u) << "passed";
  EXPECT_EQ(rd(323), 17u);
  EXPECT_EQ(sim(2, 1, HXR_NET_SIM_BRAKE_FAIL, 1), 0u);
  EXPECT_EQ(wr(86, 1, 2), 0u);
  frames(2);
  EXPECT_EQ(rd(8) & 0x18u, 0x10u) << "failed";
  // the power meter: one measurement every 2 ms
  EXPECT_EQ(wr(1140, 2000, 4), 0u);
  EXPECT_EQ(wr(1139, 1, 1), 0u);
  frames(2);
  EXPECT_EQ(rd(1143), 1u);
  EXPECT_EQ(rd(1142), 2000u);
  frames(2);
  EXPECT_EQ(rd(1143), 2u);
  EXPECT_EQ(sim(2, 1, HXR_NET_SIM_PM_JUMP, 3), 0u);
  frames(2);
  EXPECT_EQ(rd(1143), 6u) << "three measurements lost";
  EXPECT_EQ(sim(2, 1, HXR_NET_SIM_PM_RESTART, 0), 0u);
  frames(2);
  EXPECT_EQ(rd(1143), 1u) << "restarted";
  EXPECT_EQ(wr(1139, 0, 1), 0u);
  frames(4);
  EXPECT_EQ(rd(1143), 1u) << "stopped";
  // the power-stage test mode and status bit 26
  EXPECT_EQ(wr(866, 0x205u, 4), 0u);
  EXPECT_EQ(rd(866), 0x205u);
  EXPECT_EQ(status[0] & (1u << 26), 0u);
  EXPECT_EQ(sim(2, 1, HXR_NET_SIM_STATUS26, 1), 0u);
  frames(1);
  EXPECT_NE(status[0] & (1u << 26), 0u);
  EXPECT_EQ(sim(2, 9, HXR_NET_SIM_STATUS26, 1), HXR_NET_ERR_PARAM) << "no such node";
}

// The nodes of one interface couple to each other: node 2 receives node 1's send
// channel 1 by its station number. Node 1's monitors, configured by ParID, and its
// status word reach the manager's channel record.
class HxrCouplingNetDrive : public HxrNetDrive {};

TEST_F(HxrCouplingNetDrive, NodeTwoFollowsNodeOnesSendChannel) {
  for (int i = 0; i < 30000 && !(m1->net_phase == 90 && m2->net_phase == 90); ++i) step();
  ASSERT_EQ(m1->net_phase, 90u) << logText();
  ASSERT_EQ(m2->net_phase, 90u);
  const auto ok = [](const std::vector<uint8_t>& a, uint16_t par_id) {
    return a.size() >= 4 && (a[2] | a[3] << 8) == par_id;
  };
  EXPECT_TRUE(ok(acyc(1, 484, true, {0x48, 0x02}), 484)) << "node 1 sends 584";
  EXPECT_TRUE(ok(acyc(2, 593, true, {1, 0, 0xE4, 0x01}), 593)) << "node 2 receives station 1's channel 1";
  EXPECT_TRUE(ok(acyc(1, 584, true, {0xE8, 0x03, 0, 0}), 584)) << "584 = 1000";
  step(3);
  EXPECT_EQ(u32(acyc(2, 542, false), 4), 1000u) << "node 2's received position";
  EXPECT_EQ(u32(acyc(1, 542, false), 4), 0u) << "node 1 receives nothing";
  EXPECT_TRUE(ok(acyc(1, 584, true, {0xD0, 0x07, 0, 0}), 584)) << "584 = 2000";
  step(2);
  EXPECT_EQ(u32(acyc(2, 542, false), 4), 2000u);
  EXPECT_EQ(u32(acyc(2, 591, false), 4) & 0xFFFF, 1u);
  // the monitors of node 1 reach the manager's channel record
  EXPECT_TRUE(ok(acyc(1, 787, true, {1}), 787));
  EXPECT_TRUE(ok(acyc(1, 788, true, {0x4A, 0x02}), 788)) << "monitor 1 (the real speed) = 586";
  EXPECT_TRUE(ok(acyc(1, 586, true, {0x00, 0x00, 0x20, 0x40}), 586)) << "586 = 2.5";
  EXPECT_TRUE(ok(acyc(1, 787, true, {0}), 787));
  EXPECT_TRUE(ok(acyc(1, 788, true, {0x48, 0x02}), 788)) << "monitor 0 (the real position) = 584";
  step(3);
  EXPECT_EQ(m1->cyc_par[0].pos_real, 2000);
  EXPECT_EQ(m1->cyc_par[0].speed_real, 2.5f);
  EXPECT_EQ(m1->cyc_par[0].drive_status, u32(acyc(1, 179, false), 4)) << "the status word";
}

}  // namespace
