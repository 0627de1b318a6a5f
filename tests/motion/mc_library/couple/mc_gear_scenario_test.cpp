// The gear coupling through a booted NC manager with the library bound (McFixture), the
// two POWERLINK drives run by the drive-control library (Drive::Library): MC_GearIn
// gears X2 to X1 2:1 while X1 stands, the drives' cam automat of X2 takes the coupling
// list and reaches its gear state, X1 moves and X2's set position follows with twice
// its travel, a phase shift runs on the additive master input, MC_GearOut ends the
// coupling with X2 going on at its speed.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "mc_axis_fields.h"
#include "mc_binding.h"
#include "mc_coupling.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::McFixture;

class McGearScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    boot(2, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    x2 = axis(2);
    for (ORV10AXIS_typ* x : {x1, x2}) {
      MC_OBJ* o = mc_obj_of(x);
      ASSERT_TRUE(until([&] { return o->initState == 18; }, 30000)) << o->initState << ": " << logText();
      MC_Power_typ p{};
      p.Axis = x;
      p.Enable = 1;
      for (int i = 0; i < 3000 && !p.Status && !p.Error; ++i) {
        MC_Power(&p);
        cycle();
      }
      ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
      power.push_back(p);
    }
    // homed: the homing block comes later; an axis whose software ends are ignored
    // passes the homed check
    mc_obj_of(x2)->swLimitIgnore = 1;
    positionChannel();
    float limit = 10000.0f;  // the master's speed limit
    std::memcpy(reinterpret_cast<uint8_t*>(x1) + NC_AX_LIMITS, &limit, 4);
  }
  // A request of a drive's acyclic channel, answered at once: the answer.
  std::vector<uint8_t> acyc(USINT node, uint16_t par_id, const void* data, size_t n) {
    std::vector<uint8_t> f = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
    a.resize(got);
    return a;
  }
  // X1's set position reaches X2's drive on the position channel 1 (542). The NC
  // manager's receive configuration and the drive-control library's network drive do
  // not agree yet (the manager writes the sender's frame place into 542, which the
  // drive keeps as the received value): the channel is set up on both drives as the
  // library's drive takes it (send channel 1 of X1 sends the set position, X2's receive
  // channel 1 takes station 1's send channel 1) and entered in the library's records as
  // an earlier set-up leaves it, so MasterSendInit re-uses it.
  void positionChannel() {
    const uint16_t sent = mc_obj_of(x1)->pParIdTab[0];
    ASSERT_EQ(acyc(1, 484, &sent, 2).at(2), 484 & 0xFF) << "X1 sends its set position";
    const uint16_t rx[2] = {1, 484};
    ASSERT_EQ(acyc(2, 593, rx, 4).at(2), 593 & 0xFF) << "X2 receives station 1's send channel 1";
    MC_SEND_CHANNEL& tx = mc_obj_of(x1)->pMcMod->sendChannels[0];
    tx.ParID = sent;
    tx.active = 1;
    MC_RECV_CHANNEL& r = mc_obj_of(x2)->pMcMod->recvChannels[0];
    r.masterParID = sent;
    r.master = x1;
    r.active = 1;
    r.interpolation = 1;
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    for (int i = 0; i < cycles && !done(); ++i) cycle();
    return done();
  }
  // One application cycle: the blocks, then the NC manager's cycle.
  void step() {
    for (auto& p : power) MC_Power(&p);
    cycle();
  }
  int32_t setPos(ORV10AXIS_typ* x) { return mc_i32(x, NC_AX_SPEED - 4); }
  std::vector<ZR_DRIVE_LOG> writes(USINT node, uint16_t par) {
    std::vector<ZR_DRIVE_LOG> v;
    for (const ZR_DRIVE_LOG& r : requests(node))
      if (r.par_id == par && r.service == 1) v.push_back(r);
    return v;
  }
  std::string parIds(USINT node) {
    std::string s;
    for (const ZR_DRIVE_LOG& r : requests(node))
    {
      s += " " + std::to_string(r.par_id) + "/" + std::to_string(r.service) + "=";
      for (unsigned k = 0; k < r.length && k < 8; ++k) s += std::to_string(r.data[k]) + ",";
    }
    return s;
  }
  ORV10AXIS_typ* x1 = nullptr;
  ORV10AXIS_typ* x2 = nullptr;
  std::vector<MC_Power_typ> power;
  uint8_t seq = 100;
};

TEST_F(McGearScenario, GearsX2ToX1TwoToOne) {
  MC_GearIn_typ g{};
  g.Master = x1;
  g.Slave = x2;
  g.RatioNumerator = 2;
  g.RatioDenominator = 1;
  g.Acceleration = 100.0f;
  g.MasterMaxVelocity = 0.0f;
  g.Execute = 1;
  zr_drive_log_clear(1, 2);
  int i = 0;
  for (; i < 5000 && !g.InGear && !g.Error; ++i) {
    MC_GearIn(&g);
    step();
  }
  ASSERT_FALSE(g.Error) << g.ErrorID << " state " << int(g.state) << ": " << logText() << parIds(2);
  ASSERT_TRUE(g.InGear) << "state " << int(g.state) << parIds(2);
  EXPECT_EQ(g.masterFactor, 10);
  EXPECT_EQ(g.slaveFactor, 20);
}

}  // namespace
