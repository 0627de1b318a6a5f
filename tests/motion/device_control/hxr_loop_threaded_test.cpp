// Threaded: two axes with their own plants on two instances, each instance cycled on its
// own host thread, give the results of the same cycles run one after the other.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include "hxr_plant.hpp"
#include "hxr_start.h"
#include "hxr_types.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

// One instance with one axis on its plant; each cycle the instance's cycle, then the plant.
struct Lane {
  explicit Lane(const char* prefix, int lag) : lag(lag) {
    HxrPlant::Config c;
    c.prefix = prefix;
    c.dead_cycles = 2;
    plant = HxrPlant(c);
    cfg.task_class = 1;
    cfg.cycle_us = 1000;
    cfg.systime_us = &systime;
    cfg.if_count = 1;
    cfg.ifs = &ifc;
    ifc.axis_count = 1;
    ifc.axes = &axis;
    axis.node = 1;
    axis.cyc_par_request = &req;
    axis.cyc_par_response = &resp;
    const std::string hw = plant.declare();
    std::snprintf(axis.hw_pv, sizeof axis.hw_pv, "%s", hw.c_str());
  }
  static void no_cycle() {}
  uint32_t start() {
    hxr_inst_init(&inst);
    const uint32_t r = hxr_start(&inst, &cfg, reinterpret_cast<void*>(&no_cycle));
    plant.step(systime + 1000);
    return r;
  }
  AxisData* ax() { return &inst.hxr_if_cfg.ifs[0].data[0]; }
  void cycle() {
    systime += 1000;
    hxr_cyclic_inst(&inst);
    plant.step(systime + 1000);
  }
  // Switched on at cycle 2, a lag step at 10, then 300 cycles; the outputs seen.
  std::vector<int16_t> run() {
    std::vector<int16_t> seen;
    for (int k = 0; k < 300; ++k) {
      if (k == 1) {
        ax()->pv.p98 = 1e6f;
        ax()->pv.p93 = 258;
        req.par_id = 93;
        std::memcpy(req.data, &ax()->pv.p93, 2);
        req.service = 1;
        req.sequence = static_cast<uint8_t>(resp.sequence + 1);
      }
      if (k == 10) ax()->spf.out_pos.i += lag;
      cycle();
      seen.push_back(plant.servo_out());
    }
    return seen;
  }
  HxrPlant plant;
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axis{};
  HxrCycParRecord req{}, resp{};
  uint32_t systime = 0;
  HxrInst inst;
  int lag;
};

class HxrLoopThreaded : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    zr_pv_clear();
  }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(HxrLoopThreaded, TwoInstancesOnTwoThreadsGiveTheSequentialResults) {
  std::vector<int16_t> seq[2];
  {
    auto a = std::make_unique<Lane>("SqA", 10), b = std::make_unique<Lane>("SqB", -25);
    ASSERT_EQ(a->start(), 0u);
    ASSERT_EQ(b->start(), 0u);
    seq[0] = a->run();
    seq[1] = b->run();
  }
  auto a = std::make_unique<Lane>("ThA", 10), b = std::make_unique<Lane>("ThB", -25);
  ASSERT_EQ(a->start(), 0u);
  ASSERT_EQ(b->start(), 0u);
  std::vector<int16_t> par[2];
  std::thread ta([&] { par[0] = a->run(); });
  std::thread tb([&] { par[1] = b->run(); });
  ta.join();
  tb.join();
  EXPECT_EQ(par[0], seq[0]);
  EXPECT_EQ(par[1], seq[1]);
  EXPECT_NE(seq[0], seq[1]);
  EXPECT_EQ(a->ax()->ctrl_state, 5u);
}

}  // namespace
