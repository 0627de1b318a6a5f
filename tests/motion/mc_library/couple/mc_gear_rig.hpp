// The gear scenario's fixture (McFixture with Drive::Library): two POWERLINK drives run by
// the drive-control library, X1 the master and X2 the slave, both powered and counted as
// homed, the position channel from X1 to X2 set up, X1's speed limit 10000 and X2's
// network cycle 0.5 ms; the drives' set positions and ParIDs read over their acyclic
// channel, answered at once.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_coupling.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_move.h"

namespace mctest {

class GearRig : public McFixture {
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
    // homed (the homing block comes later): the drives' reference is valid (128), and
    // the slave's software ends are ignored, which passes the library's homed check
    // while the drive reports no homing of its own
    const uint8_t homed = 1;
    for (USINT n : {USINT{1}, USINT{2}}) ASSERT_EQ(acyc(n, 128, &homed, 1).at(2), 128u) << int(n);
    mc_obj_of(x1)->swLimitIgnore = mc_obj_of(x2)->swLimitIgnore = 1;
    mc_obj_of(x2)->pNode->cycleTime = 0.0005f;  // the slave's network cycle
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
  // A ParID of a drive, up to 4 bytes (little endian, zero extended).
  uint32_t readPar(USINT node, uint16_t par_id) {
    std::vector<uint8_t> f = {++seq, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
    uint32_t v = 0;
    if (got > 4) std::memcpy(&v, a.data() + 4, std::min<size_t>(got - 4, 4));
    return v;
  }
  int32_t read32(USINT node, uint16_t par_id) {
    std::vector<uint8_t> f = {++seq, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
    int32_t v = 0;
    if (got >= 8) std::memcpy(&v, a.data() + 4, 4);
    return v;
  }
  // The drives' set positions (428) after each cycle.
  struct Sample {
    int32_t x1, x2;
  };
  Sample sample() { return {read32(1, 428), read32(2, 428)}; }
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
  // X1 at a constant speed by `v` (2 units/s: 2000 drive units/s), until its travel per
  // cycle stays the same for five cycles.
  void runMaster(MC_MoveVelocity_typ& v) {
    v.Axis = x1;
    v.Velocity = 2.0f;
    v.Acceleration = v.Deceleration = 40.0f;
    v.Execute = 1;
    int32_t last = -1, same = 0;
    Sample p = sample();
    for (int i = 0; i < 5000 && same < 5 && !v.Error; ++i) {
      MC_MoveVelocity(&v);
      step();
      const Sample q = sample();
      same = (q.x1 - p.x1 == last && last > 0) ? same + 1 : 0;
      last = q.x1 - p.x1;
      p = q;
    }
    ASSERT_EQ(same, 5) << v.ErrorID << ": " << logText();
  }
  // X2 geared 1:1 to the standing X1 by `g`, until InGear.
  void gearX2(MC_GearIn_typ& g) {
    g.Master = x1;
    g.Slave = x2;
    g.RatioNumerator = 1;
    g.RatioDenominator = 1;
    g.Acceleration = 100.0f;
    g.Execute = 1;
    for (int i = 0; i < 5000 && !g.InGear && !g.Error; ++i) {
      MC_GearIn(&g);
      step();
    }
    ASSERT_TRUE(g.InGear) << g.ErrorID << ": " << logText();
  }
  std::vector<ZR_DRIVE_LOG> writes(USINT node, uint16_t par) {
    std::vector<ZR_DRIVE_LOG> v;
    for (const ZR_DRIVE_LOG& r : requests(node))
      if (r.par_id == par && r.service == 1) v.push_back(r);
    return v;
  }
  std::string errorOf(ORV10AXIS_typ* x) {
    const auto* d = reinterpret_cast<const NC_ERR_DISPLAY*>(reinterpret_cast<uint8_t*>(x) + NC_AX_ERR_COUNTS);
    return std::to_string(d->current.Number) + "/" + std::to_string(d->current.ParID) + "/" +
           std::to_string(d->current.Info);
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


}  // namespace mctest
