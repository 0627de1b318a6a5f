// Test helper: an instance with one axis bound to the controller I/O of a plant
// (HxrPlant): the plant's I/O cycle runs before each cycle of the instance, as the
// controller's I/O system fills the variables between the task's cycles.
#pragma once
#include <cstdio>
#include <cstring>
#include "hxr_plant.hpp"
#include "hxr_rig.hpp"
#include "zr/sim/pv.h"

class HxrPlantRig : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    zr_pv_clear();
  }
  // Starts one axis on the plant; the start's result.
  uint32_t start_plant(HxrPlant::Config c = HxrPlant::Config(), uint32_t cycle_us = 1000) {
    c.cycle_us = cycle_us;
    plant = HxrPlant(c);
    layout(1);
    systime = 0;  // the encoders' first stamp is compared with 0
    cfg.cycle_us = cycle_us;
    const std::string name = plant.declare();
    std::snprintf(axis_cfg[0].hw_pv, sizeof axis_cfg[0].hw_pv, "%s", name.c_str());
    const uint32_t r = start(1);
    plant.step(systime + cfg.cycle_us);
    return r;
  }
  // n cycles: each the instance's cycle, then the plant's I/O cycle before the next.
  void run(unsigned n = 1) {
    for (unsigned i = 0; i < n; ++i) {
      cycle();
      plant.step(systime + cfg.cycle_us);
    }
  }
  // A write on the cyclic channel, answered in one cycle with the plant stepping after it.
  template <class T> HxrAnswer put(uint16_t par_id, T value) {
    HxrAnswer a = cyc_write(par_id, value);
    plant.step(systime + cfg.cycle_us);
    return a;
  }
  HxrAnswer get(uint16_t par_id) {
    HxrAnswer a = cyc_read(par_id);
    plant.step(systime + cfg.cycle_us);
    return a;
  }
  // The errors entered into the axis's FIFO so far, oldest first.
  std::vector<std::pair<uint16_t, uint32_t>> fifo() {
    std::vector<std::pair<uint16_t, uint32_t>> v;
    HxrErrFifo& f = ax()->fifo;
    for (int16_t i = f.rd; i != f.wr; i = static_cast<int16_t>((i + 1) % HXR_FIFO_SIZE))
      v.push_back({f.entry[i].number, f.entry[i].info});
    return v;
  }
  size_t count(uint16_t number) {
    size_t n = 0;
    for (auto& e : fifo()) n += e.first == number;
    return n;
  }
  // Switched on with the default plant: 93 = 258, then the cycles to state 5.
  void switch_on() {
    ASSERT_FALSE(put<uint16_t>(93, 258).error());
    run(2);
    ASSERT_EQ(ax()->ctrl_state, 5u);
  }
  HxrPlant plant;
};
