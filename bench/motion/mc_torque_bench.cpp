// Benchmarks of the torque blocks on drive channels wired by hand
// (tests/motion/mc_library/torque/mc_torque_rig.hpp; the NC manager's side answers each
// list during the set-up):
// - BM_McVelocityControl16: one application cycle of 16 axes (one per channel) in
//   MC_KV_VelocityControl, each with a new set speed per cycle. x_floor: the same work
//   written plainly by hand (per axis the three set values from the inputs and the axis
//   scaling, stored into the three write slots' own values, the outputs written), without
//   the library's checks and dispatch; x_idle: against the cycle without blocks (a pass
//   over the 16 instances);
// - BM_McLimitLoad: one MC_LimitLoad call in steady state. x_floor: the same work by hand
//   (Load stored into its write slot's own value, the limiter status read from the image
//   and masked, the outputs written); x_idle: against an empty call;
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "../../tests/motion/mc_library/torque/mc_torque_rig.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "orv10/mc/mc_torque.h"

namespace {

constexpr int kAxes = 16;

MC_KV_VelocityControl_typ velocity_block(mctest::TorqueRig& r) {
  r.obj(0)->axisReady = 1;
  r.obj(0)->dynamicsSource = 255;
  r.ax(0)->if_kind = 1;
  r.mcmod(0)->cyc.writeCap = 20;
  MC_KV_VelocityControl_typ b{};
  b.Axis = r.ax(0);
  b.FilterMode = 32;
  b.Acceleration = b.Deceleration = 100.0f;
  b.AdditiveVelocity = 0.5f;
  b.FilterValue = 0.25f;
  b.Enable = 1;
  for (int k = 0; k < 80 && !b.Active && !b.Error; ++k) {
    MC_KV_VelocityControl(&b);
    r.serve();
  }
  return b;
}

// The hand-written cycle of one axis: the set values and their stores, the outputs.
void hand_velocity(MC_KV_VelocityControl_typ& b, MC_MOD* m, float factor, float motor, float units) {
  b.speed = b.Velocity * factor;
  b.additive = b.AdditiveVelocity * factor;
  b.additiveMotor = b.additive * motor / units;
  b.filter = b.FilterValue;
  const float v[3] = {b.speed, b.additiveMotor, b.filter};
  for (int k = 0; k < 3; ++k) {
    uint32_t w;
    std::memcpy(&w, &v[k], 4);
    __atomic_store_n(reinterpret_cast<uint32_t*>(m->cyc.write[b.writeSlot[k]].own), w, __ATOMIC_RELAXED);
  }
  b.Active = b.Busy = 1;
  b.Error = b.CommandAborted = 0;
  b.CtrlParametersWritten = b.writtenLatch;
  b.ErrorID = 0;
}

void BM_McVelocityControl16(benchmark::State& state) {
  std::vector<std::unique_ptr<mctest::TorqueRig>> rigs;
  std::vector<MC_KV_VelocityControl_typ> blocks;
  for (int i = 0; i < kAxes; ++i) {
    rigs.push_back(std::make_unique<mctest::TorqueRig>());
    blocks.push_back(velocity_block(*rigs.back()));
    if (!blocks.back().Active) {
      state.SkipWithError("the velocity control does not run");
      return;
    }
  }
  auto hand = blocks;
  float speed = 0.0f;
  auto path = [&] {
    speed += 0.001f;
    for (auto& b : blocks) {
      b.Velocity = speed;
      MC_KV_VelocityControl(&b);
    }
    benchmark::DoNotOptimize(blocks.data());
  };
  auto floor = [&] {
    speed += 0.001f;
    for (int i = 0; i < kAxes; ++i) {
      hand[static_cast<size_t>(i)].Velocity = speed;
      hand_velocity(hand[static_cast<size_t>(i)], rigs[static_cast<size_t>(i)]->mcmod(0), 1.0f, 1.0f, 1.0f);
    }
    benchmark::DoNotOptimize(hand.data());
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / kAxes);
  for (const auto& b : blocks)
    if (!b.Active || b.Error) state.SkipWithError("a velocity control stopped");
  zrbench::reportFloor(state, path, floor);
  auto idle = [&] {
    unsigned n = 0;
    for (const auto& b : blocks) n += b.Enable;
    benchmark::DoNotOptimize(n);
  };
  state.counters["x_idle"] = zrbench::floorRatio(path, idle);
}
BENCHMARK(BM_McVelocityControl16);

void BM_McLimitLoad(benchmark::State& state) {
  mctest::TorqueRig r;
  MC_LimitLoad_typ b{};
  b.Axis = r.ax(0);
  b.Load = 5.0f;
  b.Direction = 2;
  b.Enable = 1;
  for (int k = 0; k < 60 && !b.Active && !b.Error; ++k) {
    MC_LimitLoad(&b);
    r.serve();
  }
  if (!b.Active) {
    state.SkipWithError("the load limit does not run");
    return;
  }
  MC_LimitLoad_typ h = b;
  MC_MOD* m = r.mcmod(0);
  float load = 5.0f;
  auto path = [&] {
    load += 0.001f;
    b.Load = load;
    MC_LimitLoad(&b);
    benchmark::DoNotOptimize(&b);
  };
  auto floor = [&] {
    load += 0.001f;
    h.Load = load;
    h.loadValue = h.Load;
    uint32_t w;
    std::memcpy(&w, &h.loadValue, 4);
    __atomic_store_n(reinterpret_cast<uint32_t*>(m->cyc.write[h.writeSlot].own), w, __ATOMIC_RELAXED);
    uint16_t status;
    std::memcpy(&status, m->cyc.image + h.readOffset, 2);
    h.Limiting = (status & 0x0Fu) != 0;
    h.Busy = h.Active = 1;
    h.Error = 0;
    h.ErrorID = 0;
    benchmark::DoNotOptimize(&h);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  if (!b.Active || b.Error) state.SkipWithError("the load limit stopped");
  zrbench::reportFloor(state, path, floor);
  auto idle = [&] { benchmark::DoNotOptimize(b.Enable); };
  state.counters["x_idle"] = zrbench::floorRatio(path, idle);
}
BENCHMARK(BM_McLimitLoad);

}  // namespace

BENCHMARK_MAIN();
