// Test fixture: the plant behind a device-controller axis, as the controller's I/O
// system and the machine would be. It declares the axis hardware variable AX_HwPv and
// the I/O data variable of each interface in the PV table, and between two cycles
// (step) turns the power stage's output into a load position (servo: output counts /
// the output scale 32767 / 64201 as a speed; stepper: the step count over the steps per
// unit), with a dead time of N cycles, feeds the encoder counter (16 or 32 bits,
// wrapping) with its microsecond time stamp and reference-pulse latch, and encoder 2
// (when configured) from the same load with its own increments, advances every life
// counter, and gives drive ready, drive OK, the switches and trigger edges with their
// stamps. A mechanical block holds the load at a position it cannot pass. Not a part of
// the product.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include "zr/sim/pv.h"

struct HxrPlantConfig {
  std::string prefix = "Ax1";
  uint16_t enc = 101, enc2 = 0, drv = 120, trig1 = 0, trig2 = 0, dido = 140;
  double increments = 4096;   // counts per encoder revolution
  double increments2 = 4096;  // encoder 2: counts per its revolution of `units` units
  double units = 10000;       // units per encoder revolution (673 / 674)
  double vmax = 100000;       // 64201: units/s at 32767 counts
  double steps_per_unit = 1;  // steppers
  unsigned dead_cycles = 0;   // cycles between an output and its effect on the load
  uint32_t cycle_us = 1000;
};

class HxrPlant {
 public:
  using Config = HxrPlantConfig;
  explicit HxrPlant(Config c = Config()) : cfg(c) {}

  // Declares AX_HwPv (named prefix + "_HW", the NC manager's default for axis `prefix`) and the interface variables; returns the
  // name of AX_HwPv for the axis's configuration.
  std::string declare() {
    std::memset(hw, 0, sizeof hw);
    const uint16_t types[6] = {cfg.enc, cfg.enc2, cfg.drv, cfg.trig1, cfg.trig2, cfg.dido};
    std::memcpy(hw, types, sizeof types);
    const char* kinds[6] = {"Enc1", "Enc2", "Drv", "Trig1", "Trig2", "DiDo"};
    const unsigned at[6] = {12, 46, 80, 114, 148, 182};
    uint8_t* vars[6] = {enc, enc2, drv, trig1, trig2, dido};
    const unsigned sizes[6] = {size_of_enc(cfg.enc), size_of_enc(cfg.enc2), 12, size_of_trig(cfg.trig1),
                               size_of_trig(cfg.trig2), 12};
    for (unsigned k = 0; k < 6; ++k) {
      const std::string n = cfg.prefix + "_" + kinds[k];
      std::snprintf(reinterpret_cast<char*>(hw + at[k]), k < 5 ? 34 : 74, "%s", n.c_str());
      if (sizes[k]) declare_var(n, vars[k], sizes[k]);
    }
    const std::string name = cfg.prefix + "_HW";
    declare_var(name, hw, sizeof hw);
    dido[7] = 1;  // drive ready
    drv[1] = 1;   // drive OK
    enc[1] = enc2[1] = 1;  // module OK
    return name;
  }

  // One I/O cycle before the controller's cycle at time now_us: the last output acts on
  // the load (after the dead time), then every input is sampled.
  void step(uint32_t now_us) {
    const double dt = cfg.cycle_us * 1e-6;
    delay.push_back(output_speed_or_position());
    double applied = is_stepper() ? load : 0.0;
    if (delay.size() > cfg.dead_cycles) {
      applied = delay.front();
      delay.pop_front();
    }
    if (is_stepper()) load = applied;
    else load += applied * dt;
    if (load > block_hi) load = block_hi;
    if (load < block_lo) load = block_lo;
    if (!frozen_life) ++life;
    enc[0] = enc2[0] = drv[0] = trig1[0] = trig2[0] = life;
    for (unsigned i = 0; i < 5; ++i) dido[i] = static_cast<uint8_t>(life + i);
    stamp = static_cast<uint16_t>(stamp_step_us ? stamp + stamp_step_us : now_us);
    feed_encoder(enc, cfg.enc, counts(), cfg.increments, enc1_revs);
    feed_encoder(enc2, cfg.enc2, counts2(), cfg.increments2, enc2_revs);
  }

  // The counter the encoder shows for the current load (before its wrap).
  int64_t counts() const { return counter_offset + static_cast<int64_t>(std::floor(load * cfg.increments / cfg.units)); }
  int64_t counts2() const {
    return counter_offset2 + static_cast<int64_t>(std::floor(load * cfg.increments2 / cfg.units));
  }
  int16_t servo_out() const { int16_t v; std::memcpy(&v, drv + 4, 2); return v; }
  int32_t stepper_out() const {
    if (cfg.drv == 111 || cfg.drv == 113) { int32_t v; std::memcpy(&v, drv + 4, 4); return v; }
    int16_t v; std::memcpy(&v, drv + 4, 2); return v;
  }
  void set_stamp_step(uint32_t us) { stamp_step_us = us; }

  Config cfg;
  uint8_t hw[256]{};
  uint8_t enc[16]{}, enc2[16]{}, drv[12]{}, trig1[8]{}, trig2[8]{}, dido[12]{};
  double load = 0;             // units
  int64_t counter_offset = 0;  // counts added to the encoder (a jump of the encoder)
  int64_t counter_offset2 = 0; // the same for encoder 2
  double block_hi = HUGE_VAL, block_lo = -HUGE_VAL;  // mechanical blocks of the load, units
  bool frozen_life = false;
  uint8_t life = 0;
  uint16_t stamp = 0;
  uint32_t stamp_step_us = 0;  // 0: the stamp is the sampling time

 private:
  static unsigned size_of_enc(uint16_t t) { return t == 100 ? 12 : t == 101 ? 16 : 0; }
  static unsigned size_of_trig(uint16_t t) { return t == 130 ? 8 : t == 131 ? 4 : 0; }
  static void declare_var(const std::string& n, uint8_t* p, unsigned size) {
    zr_pv_declare(n.c_str(), p, zr_pv_struct(("T" + n).c_str(), size));
  }
  bool is_stepper() const { return cfg.drv >= 110 && cfg.drv <= 113; }
  double output_speed_or_position() const {
    if (is_stepper()) return stepper_out() / cfg.steps_per_unit;
    return servo_out() * cfg.vmax / 32767.0;
  }
  struct Revs { int64_t last = 0; bool have = false; };
  void feed_encoder(uint8_t* e, uint16_t type, int64_t c, double increments, Revs& r) {
    if (type != 100 && type != 101) return;
    std::memcpy(e + 2, &stamp, 2);
    const int64_t rev = static_cast<int64_t>(increments);
    const int64_t revs = c >= 0 ? c / rev : -((-c + rev - 1) / rev);
    if (r.have && revs != r.last) {  // a reference pulse at each revolution start
      const int64_t latched = (revs > r.last ? revs : r.last) * rev;
      if (type == 100) { const uint16_t v = static_cast<uint16_t>(latched); std::memcpy(e + 6, &v, 2); ++e[8]; }
      else { const uint32_t v = static_cast<uint32_t>(latched); std::memcpy(e + 8, &v, 4); ++e[12]; }
    }
    r.last = revs;
    r.have = true;
    if (type == 100) { const uint16_t v = static_cast<uint16_t>(c); std::memcpy(e + 4, &v, 2); }
    else { const uint32_t v = static_cast<uint32_t>(c); std::memcpy(e + 4, &v, 4); }
  }
  std::deque<double> delay;
  Revs enc1_revs, enc2_revs;
};
