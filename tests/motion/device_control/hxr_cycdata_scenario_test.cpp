// The cyclic data and the network coupling on the loaded library under the loaded NC
// manager (one HXR interface, axes at nodes 1 and 2), configured by ParIDs over the
// manager's cyclic parameter channel, one request per cycle of its task, with the frames
// where the manager laid them: a value to the drive taken once per new sequence, values
// from the drive (one of them a function block's result) behind the echoed sequence, the
// monitors in the manager's channel record, and axis 2 following axis 1's send channel
// in the cycle that axis 1 published it.
#include "hxr_loaded_rig.hpp"
#include "nc_boot_fixture.hpp"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "zr/sim/task.h"

namespace {

class HxrCouplingLoaded : public HxrLoadedRig {
 protected:
  void SetUp() override {
    HxrLoadedRig::SetUp();
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);
    boot_hxr(hxr_axis("X1", 1) + hxr_axis("X2", 2), l);
    if (HasFatalFailure()) return;
    m1 = l->first_module;
    ASSERT_NE(m1, nullptr);
    m2 = m1->next;
    ASSERT_NE(m2, nullptr);
    for (int i = 0; i < 20000 && (m1->net_phase != 90 || m2->net_phase != 90); ++i) step();
    ASSERT_EQ(m1->net_phase, 90u) << logText();
    ASSERT_EQ(m2->net_phase, 90u) << logText();
  }
  void step() { zr_taskclass_step(l->cyc_task_class); }
  static HxrAxisCfg* node(NC_MOD* m) { return nc_hxr_link(m, 0)->node; }
  // A request of the cyclic parameter channel for the next cycle, and its answer.
  void post(NC_MOD* m, uint16_t par_id, bool write, uint32_t value, size_t n) {
    auto* req = static_cast<uint8_t*>(node(m)->cyc_par_request);
    auto* resp = static_cast<uint8_t*>(node(m)->cyc_par_response);
    std::memset(req, 0, 12);
    req[0] = static_cast<uint8_t>(par_id);
    req[1] = static_cast<uint8_t>(par_id >> 8);
    if (write) std::memcpy(req + 2, &value, n);
    req[10] = write ? 1 : 0;
    req[11] = static_cast<uint8_t>(resp[11] + 1);
  }
  std::pair<uint16_t, uint32_t> answer(NC_MOD* m) {
    auto* req = static_cast<uint8_t*>(node(m)->cyc_par_request);
    auto* resp = static_cast<uint8_t*>(node(m)->cyc_par_response);
    EXPECT_EQ(resp[11], req[11]) << "answered in one cycle";
    uint32_t v;
    std::memcpy(&v, resp + 2, 4);
    return {static_cast<uint16_t>(resp[0] | resp[1] << 8), v};
  }
  std::pair<uint16_t, uint32_t> cyc(NC_MOD* m, uint16_t par_id, bool write, uint32_t value, size_t n) {
    post(m, par_id, write, value, n);
    step();
    return answer(m);
  }
  void wr(NC_MOD* m, uint16_t par_id, uint32_t value, size_t n = 2) {
    const auto a = cyc(m, par_id, true, value, n);
    ASSERT_EQ(a.first, par_id) << "write " << par_id << " refused: error " << (a.second & 0xFFFF);
  }
  uint32_t rd(NC_MOD* m, uint16_t par_id) {
    const auto a = cyc(m, par_id, false, 0, 0);
    EXPECT_EQ(a.first, par_id) << "read " << par_id << " refused: error " << (a.second & 0xFFFF);
    return a.second;
  }
  // The manager's side of the frame to the drive: values first, then a new sequence.
  void frame_to(NC_MOD* m, uint32_t value, bool new_sequence) {
    uint8_t* f = static_cast<uint8_t*>(node(m)->frame_to);
    std::memcpy(f + 2, &value, 4);
    if (new_sequence) ++f[0];
    step();
  }
  uint32_t from_u32(NC_MOD* m, unsigned at) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(node(m)->frame_from) + at, 4);
    return v;
  }
  static float as_float(uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
  NC_MOD* m2 = nullptr;
};

TEST_F(HxrCouplingLoaded, FramesToAndFromTheDriveAndTheMonitors) {
  ASSERT_GE(node(m1)->frame_to_len, 6u);
  wr(m1, 232, 0, 1);
  wr(m1, 207, 584);
  frame_to(m1, 777, true);
  EXPECT_EQ(rd(m1, 584), 777u) << "taken from the frame with a new sequence";
  wr(m1, 584, 1, 4);
  frame_to(m1, 555, false);
  EXPECT_EQ(rd(m1, 584), 1u) << "an unchanged sequence is not read again";
  EXPECT_EQ(rd(m2, 584), 0u) << "axis 2 has no list";

  // from the drive: 584 and an ARITH result (2 + 0.5)
  for (uint16_t id : {4096, 3584}) wr(m1, 777, id);
  wr(m1, 4104, 2, 4);
  wr(m1, 4128, 0x3F000000u, 4);
  wr(m1, 3592, 4104);
  wr(m1, 3600, 4128);
  wr(m1, 3584, 1);
  wr(m1, 234, 0, 1);
  wr(m1, 235, 0, 1);
  wr(m1, 236, 584);
  wr(m1, 235, 1, 1);
  wr(m1, 236, 3624);
  frame_to(m1, 4321, true);
  const uint8_t* from = static_cast<const uint8_t*>(node(m1)->frame_from);
  EXPECT_EQ(from[0], static_cast<const uint8_t*>(node(m1)->frame_to)[0]) << "the sequence echoed";
  EXPECT_EQ(from_u32(m1, 2), 4321u) << "584 at +2, as the same frame set it";
  EXPECT_FLOAT_EQ(as_float(from_u32(m1, 6)), 2.5f) << "the ARITH result at +6";

  // the monitors at +16 to +28 of the response are the manager's positions and speeds
  const NC_CYC_PAR_CHANNEL& cp = m1->cyc_par[0];
  EXPECT_EQ(static_cast<uint32_t>(cp.pos_real), rd(m1, 113)) << "113";
  EXPECT_EQ(cp.speed_real, as_float(rd(m1, 114))) << "114";
  EXPECT_EQ(static_cast<uint32_t>(cp.pos_virtual), rd(m1, 412)) << "412";
  EXPECT_EQ(cp.speed_virtual, as_float(rd(m1, 413))) << "413";
  wr(m1, 787, 0, 1);
  wr(m1, 788, 584);
  wr(m1, 584, 31337, 4);
  EXPECT_EQ(m1->cyc_par[0].pos_real, 31337) << "monitor 0 now 584";
  wr(m1, 787, 3, 1);
  wr(m1, 788, 586);
  wr(m1, 586, 0x40200000u, 4);  // 2.5
  EXPECT_EQ(m1->cyc_par[0].speed_virtual, 2.5f) << "monitor 3 now 586";
  EXPECT_EQ(m2->cyc_par[0].pos_real, static_cast<int32_t>(rd(m2, 113))) << "axis 2 keeps the defaults";
}

TEST_F(HxrCouplingLoaded, AxisTwoFollowsAxisOnesSendChannelInTheSameCycle) {
  wr(m1, 484, 584);
  wr(m2, 593, 1u | 484u << 16, 4);  // 591 = node 1, 592 = 484
  EXPECT_EQ(rd(m2, 591) & 0xFFFF, 1u);
  wr(m2, 484, 542);  // axis 2 publishes what it receives: its 542 as of the end of its cycle
  // one cycle: axis 1 takes 584 = 1000 and publishes it at its end, axis 2 runs after it
  wr(m1, 584, 1000, 4);
  EXPECT_EQ(static_cast<const HxrCycParRecord*>(node(m1)->cyc_par_response)->send[0][0], 1000u);
  EXPECT_EQ(static_cast<const HxrCycParRecord*>(node(m2)->cyc_par_response)->send[0][0], 1000u)
      << "axis 2's 542 read 1000 in the cycle that axis 1 took it";
  EXPECT_EQ(rd(m2, 542), 1000u);
  wr(m1, 584, static_cast<uint32_t>(-20), 4);
  EXPECT_EQ(rd(m2, 542), static_cast<uint32_t>(-20));
}

}  // namespace
