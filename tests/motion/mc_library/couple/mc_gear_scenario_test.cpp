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
#include "mc_axis_state.h"
#include <algorithm>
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
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_SYNC_GEAR);
  const std::vector<ZR_DRIVE_LOG> master = writes(2, 503);
  ASSERT_FALSE(master.empty());
  EXPECT_EQ(master.back().data[0] | master.back().data[1] << 8, 542) << "the position channel's ParID";
  for (uint16_t par : {194, 920, 509, 519, 520, 518, 516, 502}) EXPECT_FALSE(writes(2, par).empty()) << par;
  EXPECT_EQ(writes(2, 502).back().data[0] | writes(2, 502).back().data[1] << 8, 260);

  // X1 moves to 180; X2's set position travels twice X1's, one network cycle behind
  MC_MoveAbsolute_typ m{};
  m.Axis = x1;
  m.Position = 180.0f;
  m.Velocity = 5.0f;  // 5000 drive units/s (factor 1000); X2 runs at twice that
  m.Acceleration = m.Deceleration = 50.0f;
  m.Execute = 1;
  zr_drive_log_clear(1, 1);
  std::vector<Sample> trace{sample()};
  for (int k = 0; k < 20000 && !m.Done && !m.Error; ++k) {
    MC_MoveAbsolute(&m);
    MC_GearIn(&g);
    step();
    trace.push_back(sample());
  }
  ASSERT_TRUE(m.Done) << m.ErrorID << ": " << logText() << parIds(1);
  EXPECT_TRUE(g.InGear) << "state " << int(g.state) << " error " << g.ErrorID << " aborted " << int(g.CommandAborted)
                        << " x2 state " << mc_obj_of(x2)->plcState << " cycles " << trace.size() << " 517 "
                        << read32(2, 517) << " 542 " << read32(2, 542) << " drive error " << errorOf(x2) << ": " << logText();
  ASSERT_GT(trace.size(), 100u);
  const Sample s0 = trace.front();
  EXPECT_EQ(trace.back().x1 - s0.x1, 180000) << "X1 travelled to 180 (factor 1000)";
  int best = -1;
  int32_t best_err = INT32_MAX;
  for (int d = 0; d <= 3; ++d) {
    int32_t worst = 0;
    for (size_t k = static_cast<size_t>(d); k < trace.size(); ++k)
      worst = std::max(worst, std::abs((trace[k].x2 - s0.x2) - 2 * (trace[k - static_cast<size_t>(d)].x1 - s0.x1)));
    if (worst < best_err) best_err = worst, best = d;
  }
  EXPECT_LE(best_err, 2) << "X2 = 2 x X1's travel within 2 drive units (rounding of both set positions), lag "
                         << best << " cycles";
  EXPECT_NEAR(trace.back().x2 - s0.x2, 360000, 2) << "twice the master's travel";

  // a phase shift of 1 master unit on the additive master input: X2 moves on by 2000
  MC_KV_Phasing_typ ph{};
  ph.Slave = x2;
  ph.PhaseShift = 1.0f;
  ph.Velocity = 2.0f;
  ph.Acceleration = 20.0f;
  ph.ProfileMode = 1;
  ph.Enable = 1;
  zr_drive_log_clear(1, 2);
  for (int k = 0; k < 3000 && !ph.Valid && !ph.Error; ++k) {
    MC_KV_Phasing(&ph);
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(ph.Valid) << ph.ErrorID << " state " << int(ph.state) << ": " << logText() << parIds(2);
  const std::vector<ZR_DRIVE_LOG> add = writes(2, 579);
  ASSERT_FALSE(add.empty()) << "the additive master input";
  EXPECT_EQ(add.back().data[0] | add.back().data[1] << 8, 0x8C10 + ph.functionSlot);
  const int32_t before = sample().x2;
  ph.StartShift = 1;
  int k = 0;
  for (; k < 5000 && !ph.ShiftDone && !ph.Error; ++k) {
    MC_KV_Phasing(&ph);
    MC_GearIn(&g);
    step();
  }
  ASSERT_TRUE(ph.ShiftDone) << ph.ErrorID << " state " << int(ph.state) << ": " << logText() << parIds(2);
  EXPECT_TRUE(ph.ShiftStarted);
  EXPECT_FLOAT_EQ(ph.ActualShift, 1.0f);
  EXPECT_EQ(read32(2, 0x8C10 + ph.functionSlot), 1000) << "the shift function's output at its target";
  for (int i = 0; i < 5; ++i) step();
  EXPECT_NEAR(sample().x2 - before, 2000, 2) << "the slave shifted by the ratio times the phase shift";

  // MC_GearOut: X2 goes on at its speed, out of the coupling
  MC_GearOut_typ out{};
  out.Axis = x2;
  out.Execute = 1;
  for (int i = 0; i < 3000 && !out.Done && !out.Error; ++i) {
    MC_GearOut(&out);
    MC_GearIn(&g);
    MC_KV_Phasing(&ph);
    step();
  }
  ASSERT_TRUE(out.Done) << out.ErrorID << ": " << logText();
  EXPECT_EQ(mc_obj_of(x2)->plcState, mcAXIS_CONTINUOUS) << "1792: a continuous movement at its speed";
  MC_GearIn(&g);
  EXPECT_TRUE(g.CommandAborted) << "another block took the slave";
  EXPECT_FALSE(g.Busy);
  for (int i = 0; i < 10; ++i) {
    MC_KV_Phasing(&ph);
    step();
  }
  EXPECT_FALSE(ph.Valid) << "the coupling ended";
}

}  // namespace
