// Benchmarks of the position loop of an I/O axis: one closed-loop step with its output
// (lreg_cycle_loop_active with LRegFunctionServo and WriteOutputServo) against a PI loop
// with the same delay line and limits written by hand; one encoder evaluation (the
// interface's counter difference and the scaled position) against a hand-written 64-bit
// difference and scaling; and a whole cycle of a switched-on axis on its plant, whose
// heap and kernel allocations per cycle are reported (there are none), against the same
// cycle's work written plainly (x_floor): a copy of the plant stepped the same way, the
// hand-written encoder difference and scaling and the hand-written PI loop above.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "hxr_bench_rig.hpp"
#include "hxr_ctrl.h"
#include "hxr_enc_calc.h"
#include "hxr_pctrl.h"
#include "hxr_plant.hpp"
#include "hxr_start.h"
#include "zr/sim/fault.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

struct Rig {
  HxrPlant plant;
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axis{};
  HxrCycParRecord req{}, resp{};
  uint32_t systime = 0;
  std::unique_ptr<HxrInst> inst{new HxrInst};
  bool ok = false;
  Rig() {
    zr_pv_clear();
    HxrPlant::Config c;
    c.dead_cycles = 2;
    plant = HxrPlant(c);
    hxr_bench_if(cfg, ifc, &axis, 1, systime);
    axis.node = 1;
    axis.cyc_par_request = &req;
    axis.cyc_par_response = &resp;
    std::snprintf(axis.hw_pv, sizeof axis.hw_pv, "%s", plant.declare().c_str());
    hxr_inst_init(inst.get());
    if (hxr_start(inst.get(), &cfg, nullptr) != 0) return;
    plant.step(systime + 1000);
    ax()->pv.p98 = 1e30f;
    req.par_id = 93;
    const uint16_t on = 258;
    std::memcpy(req.data, &on, 2);
    req.service = 1;
    req.sequence = 1;
    for (int i = 0; i < 5; ++i) cycle();
    ok = ax()->ctrl_state == 5;
  }
  AxisData* ax() { return &inst->hxr_if_cfg.ifs[0].data[0]; }
  HxrAxis* hx() { return &inst->hxr_if_cfg.ifs[0].axes[0]; }
  void cycle() {
    systime += 1000;
    hxr_cyclic_inst(inst.get());
    plant.step(systime + 1000);
  }
};

// The PI loop by hand: the same ring of set positions, lag error, limits and rounding.
struct HandLoop {
  int32_t line_i[3]{};
  float line_f[3]{};
  int wr = 0;
  float integral = 0, int_speed = 0;
  int16_t out = 0;
  void step(int32_t set_i, float set_f, int32_t act_i, float act_f) {
    line_i[wr] = set_i;
    line_f[wr] = set_f;
    wr = (wr + 1) % 3;
    const float lag = static_cast<float>(line_i[wr] - act_i) + (line_f[wr] - act_f);
    float p = 50.0f * lag;
    if (p > 1e30f) p = 1e30f;
    if (p < -1e30f) p = -1e30f;
    const float speed = integral + p;
    int_speed += speed * 0.001f;
    float v = 0.32767f * speed;
    v += v > 0 ? 0.5f : v < 0 ? -0.5f : 0.0f;
    out = static_cast<int16_t>(v > 32767.0f ? 32767.0f : v < -32767.0f ? -32767.0f : v);
  }
};

void BM_LoopStepWithServoOutput(benchmark::State& st) {
  zr_platform_reset();
  Rig r;
  if (!r.ok) return st.SkipWithError("not switched on");
  AxisData* ax = r.ax();
  HxrInst* h = r.inst.get();
  hxr_select(h, r.hx());
  set_t_total_t_predict(h, ax, 103, 0.002f);
  HandLoop hand;
  int32_t k = 0;
  auto path = [&] {
    ax->spf.out_pos.i = (++k & 15);
    lreg_cycle_loop_active(h, r.hx());
    benchmark::DoNotOptimize(r.hx()->loop.servo_out);
  };
  auto floor = [&] {
    hand.step(++k & 15, 0.0f, ax->pv.p111.i, ax->pv.p111.f);
    benchmark::DoNotOptimize(hand.out);
  };
  for (auto _ : st) path();
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_LoopStepWithServoOutput);

void BM_EncoderEvaluation(benchmark::State& st) {
  HxrEncoder e{};
  e.units = 10000;
  e.rev = 3;
  e.inc = 4096;
  e.half_rev = 2048;
  e.dir_sign = 1;
  hxr_enc_scale(&e);
  hxr_enc_revo_sum(&e);
  int64_t last = 0, hand_last = 0;
  int8_t wrap = 0;
  uint32_t counter = 0;
  double hand_pos = 0;
  auto path = [&] {
    counter += 37;
    const int64_t d = hxr_enc_counter_diff(counter, &last, 4294967296LL, 2147483648LL, &wrap);
    hxr_enc_count_revs(&e, d);
    hxr_enc_position(&e);
    benchmark::DoNotOptimize(e.act);
  };
  auto floor = [&] {
    counter += 37;
    int64_t d = static_cast<int64_t>(counter) - hand_last;
    hand_last = counter;
    if (d > 2147483648LL) d -= 4294967296LL;
    else if (d < -2147483648LL) d += 4294967296LL;
    hand_pos += static_cast<double>(d) * (10000.0 / 3.0 / 4096.0);
    benchmark::DoNotOptimize(hand_pos);
  };
  for (auto _ : st) path();
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_EncoderEvaluation);

void BM_CycleOfASwitchedOnAxis(benchmark::State& st) {
  zr_platform_reset();
  Rig r;
  if (!r.ok) return st.SkipWithError("not switched on");
  zrbench::HeapCounter heap;
  const uint32_t kernel_before = zr_fault_checks("rtk.memory");
  int32_t k = 0;
  auto path = [&] {
    r.ax()->spf.out_pos.i = (++k & 63);
    r.cycle();
  };
  for (auto _ : st) path();
  heap.report(st);
  st.counters["kernel_allocs_per_op"] = benchmark::Counter(
      static_cast<double>(zr_fault_checks("rtk.memory") - kernel_before) / static_cast<double>(st.iterations()));
  if (r.ax()->ctrl_state != 5) return st.SkipWithError("switched off");
  HxrPlant plant = r.plant;  // stepped on its own records, not the axis's
  HandLoop hand;
  uint32_t now = r.systime, counter = 0;
  int64_t hand_last = 0;
  double hand_pos = 0;
  int32_t j = 0;
  auto floor = [&] {
    now += 1000;
    counter += 37;
    int64_t d = static_cast<int64_t>(counter) - hand_last;
    hand_last = counter;
    if (d > 2147483648LL) d -= 4294967296LL;
    else if (d < -2147483648LL) d += 4294967296LL;
    hand_pos += static_cast<double>(d) * (10000.0 / 3.0 / 4096.0);
    hand.step(++j & 63, 0.0f, static_cast<int32_t>(hand_pos), 0.0f);
    benchmark::DoNotOptimize(hand.out);
    plant.step(now + 1000);
  };
  zrbench::reportFloor(st, path, floor);
  if (r.ax()->ctrl_state != 5) st.SkipWithError("switched off");
}
BENCHMARK(BM_CycleOfASwitchedOnAxis);

}  // namespace

BENCHMARK_MAIN();
