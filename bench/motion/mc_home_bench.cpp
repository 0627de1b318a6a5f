// Benchmark of the endless-record refresh: one NC cycle of the cycle hook's axis upkeep
// for 64 real axes (initialised and homed, without a period) whose endless-position
// records are registered, so that each cycle takes the axis's position into its record's
// words, steps the encoder range and seals both copies with their CRC-32.
// - x_floor: the same bytes by hand: per axis the four words copied into copy A, zlib's
//   crc32 over its 16 bytes, copy A copied over copy B;
// - x_idle: the same axes' cycle with no record registered (the upkeep without the
//   refresh);
// - heap_allocs_per_op: platform heap calls per cycle (none).
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_axis_state.h"
#include "mc_crc.h"
#include "mc_cycle.h"
#include "mc_records.h"

namespace {

constexpr unsigned kAxes = 64;

// 64 real axes in state 19, wired by hand as the binding lays them out.
struct Axes {
  explicit Axes(bool records) : objs(kAxes), eles(kAxes), states(kAxes), mods(kAxes), recs(kAxes),
                                axes(kAxes, std::vector<uint8_t>(NC_AXIS_SIZE)) {
    for (unsigned i = 0; i < kAxes; ++i) {
      auto* ax = reinterpret_cast<ORV10AXIS_typ*>(axes[i].data());
      NC_OBJ_ELE& e = eles[i];
      std::memset(&e, 0, sizeof e);
      ax->element = &e;
      ax->size = NC_AXIS_SIZE;
      ax->obj_type = NC_OBJ_AXIS;
      ax->if_kind = 1;
      ax->position = static_cast<int32_t>(1000 * i + 17);
      axes[i][NC_AX_NET_INIT] = 1;
      axes[i][NC_AX_NET_UP] = 1;
      axes[i][NC_AX_HOMING_OK] = 1;
      axes[i][NC_AX_CONTROLLER_ON] = 1;
      e.data = ax;
      e.self = &e;
      e.mark = NC_ELE_MARK;
      e.active = e.ready = 1;
      e.obj_type = ax->obj_type;
      e.module = &mod;
      e.axis_state = &states[i];
      MC_MOD& mm = mods[i];
      std::memset(&mm, 0, sizeof mm);
      mm.cycCfgState = 9;
      MC_OBJ& o = objs[i];
      std::memset(&o, 0, sizeof o);
      o.pMcMod = &mm;
      o.pObjEle = &e;
      o.factor = 1000;
      o.invFactor = 0.001f;
      o.halfInvFactor = 0.0005f;
      o.initState = 19;
      o.initDoneFlag = 1;
      o.plcState = mcAXIS_STANDSTILL;
      o.parList.hdr.transferred = 1;
      o.stepInt = 57600;  // 16 turns of 3600 units
      o.stepDen = 1;
      if (records) {
        o.pEndlessPos = recs[i].copy;
        CalculateChecksumEndlessPos(recs[i].copy);
        o.endlessPosValid = 1;
      }
      e.mc_obj = &o;
    }
  }
  void cycle() {
    for (unsigned i = 0; i < kAxes; ++i) mc_cycle_axis(&objs[i]);
  }
  struct Rec {
    MC_ENDLESS_COPY copy[2]{};
  };
  NC_MOD mod{};
  std::vector<MC_OBJ> objs;
  std::vector<NC_OBJ_ELE> eles;
  std::vector<NC_AXIS_STATE> states;
  std::vector<MC_MOD> mods;
  std::vector<Rec> recs;
  std::vector<std::vector<uint8_t>> axes;
};

void BM_McEndlessRefresh64(benchmark::State& state) {
  Axes ax(true);
  auto path = [&] { ax.cycle(); };
  path();
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  // by hand: the words copied, zlib's CRC-32, the copy
  Axes hand(true);
  auto floor = [&] {
    for (unsigned i = 0; i < kAxes; ++i) {
      const MC_OBJ& o = hand.objs[i];
      MC_ENDLESS_COPY* r = hand.recs[i].copy;
      const int32_t words[4] = {o.posInStep, o.periodPhase, o.stepRem, o.stepBase};
      std::memcpy(&r[0], words, 16);
      r[0].crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(&r[0]), 16));
      std::memcpy(&r[1], &r[0], sizeof r[0]);
    }
    benchmark::DoNotOptimize(hand.recs.data());
  };
  zrbench::reportFloor(state, path, floor);
  Axes idle(false);
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, [&] { idle.cycle(); }));
  const MC_ENDLESS_COPY* r = ax.recs[1].copy;
  if (r[0].posInStep != 1017 || r[0].crc != CalculateChecksum(&r[0], 16))
    state.SkipWithError("the records were not refreshed");
}
BENCHMARK(BM_McEndlessRefresh64);

}  // namespace
