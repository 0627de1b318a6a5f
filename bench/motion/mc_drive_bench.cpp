// Benchmarks of the drive-service blocks on one drive channel wired by hand
// (tests/motion/mc_library/core/mc_channel_rig.hpp):
// - BM_McReadDriveStatus: one call of an enabled MC_KV_ReadDriveStatus in steady state.
//   x_floor: the same fifteen bytes read by hand from the axis structure, the MC object
//   and the module record's channel status, and the outputs written, without the
//   library's guard and dispatch; x_idle: against a call of a block that is not enabled
//   (it returns at once);
// - BM_McPowerMeter: one call of a measuring MC_KV_PowerMeter in steady state, a new
//   result set in the read image every call. x_floor: the same take-over by hand (the
//   counters of the three areas compared, the seven values read from the image into the
//   outputs, the lost cycles counted), without the library's guard, network watch and
//   dispatch; x_idle: against a call of a block that is not enabled;
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <cstring>
#include "../../tests/motion/mc_library/core/mc_channel_rig.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_drive_fields.h"
#include "orv10/mc/mc_drive.h"

namespace {

void hand_status(ORV10AXIS_typ* ax, MC_KV_ReadDriveStatus_typ& b) {
  const uint8_t* a = reinterpret_cast<const uint8_t*>(ax);
  const MC_OBJ* o = static_cast<const MC_OBJ*>(ax->element->mc_obj);
  MC_DRIVESTATUS_typ* s = b.inUse;
  s->Simulation = a[NC_AX_SIMULATION_ON] != 0;
  s->NetworkInitialized = a[NC_AX_NET_UP] != 0;
  s->ReferenceSwitch = a[MC_DRV_INPUTS] != 0;
  s->PositiveLimitSwitch = a[MC_DRV_INPUTS + 1] != 0;
  s->NegativeLimitSwitch = a[MC_DRV_INPUTS + 2] != 0;
  s->Trigger1 = a[MC_DRV_INPUTS + 3] != 0;
  s->Trigger2 = a[MC_DRV_INPUTS + 4] != 0;
  s->DriveEnable = a[MC_DRV_INPUTS + 5] != 0;
  s->DriveReady = a[NC_AX_DRIVE_READY] != 0;
  s->ControllerOn = a[NC_AX_CONTROLLER_ON] != 0;
  s->HomingOk = a[NC_AX_HOMING_OK] != 0 && o->plcState != 768;
  s->AxisError = a[MC_DRV_ERR_FLAG0] || a[MC_DRV_ERR_FLAG1];
  s->StatusBit18 = a[MC_DRV_BIT18] != 0;
  s->DriveRestart = o->restartSeen != 0;
  s->ChannelBit26 = (ax->element->module->status_rec[ax->element->index].status >> 26) & 1u;
  b.Valid = 1;
  b.Initialized = a[NC_AX_NET_UP] == 1 && a[NC_AX_NET_INIT] == 1;
  b.Error = b.errorLatch;
  b.ErrorID = b.internalError;
}

void BM_McReadDriveStatus(benchmark::State& state) {
  mctest::ChannelRig rig;
  MC_DRIVESTATUS_typ s{}, hs{};
  MC_KV_ReadDriveStatus_typ b{};
  b.Axis = rig.ax(0);
  b.DriveStatus = &s;
  b.Enable = 1;
  MC_KV_ReadDriveStatus(&b);
  if (!b.Valid) {
    state.SkipWithError("the block does not run");
    return;
  }
  MC_KV_ReadDriveStatus_typ h = b;
  h.inUse = &hs;
  MC_KV_ReadDriveStatus_typ off{};
  off.Axis = rig.ax(0);
  auto path = [&] {
    MC_KV_ReadDriveStatus(&b);
    benchmark::DoNotOptimize(&s);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  if (!b.Valid) state.SkipWithError("the block stopped");
  zrbench::reportFloor(state, path, [&] {
    hand_status(rig.ax(0), h);
    benchmark::DoNotOptimize(&hs);
  });
  state.counters["x_idle"] = zrbench::floorRatio(path, [&] {
    MC_KV_ReadDriveStatus(&off);
    benchmark::DoNotOptimize(&off);
  });
}
BENCHMARK(BM_McReadDriveStatus);

void hand_meter(const MC_MOD* m, MC_KV_PowerMeter_typ& b) {
  uint16_t c[8];
  for (unsigned k = 0; k < b.counterCount; ++k) std::memcpy(&c[k], m->cyc.image + b.counterPos[k], 2);
  if (c[0] == b.lastCounter) return;
  for (unsigned k = 1; k < b.counterCount; ++k)
    if (c[k] != c[0]) return;
  b.LostCycles = static_cast<uint16_t>(b.LostCycles + static_cast<uint16_t>(c[0] - b.lastCounter - 1u));
  b.lastCounter = c[0];
  b.CycleCounter = c[0];
  int32_t t;
  std::memcpy(&t, m->cyc.image + b.valuePos[0], 4);
  b.CycleTime = t / 1000;
  std::memcpy(&b.MeanActivePower, m->cyc.image + b.valuePos[1], 4);
  std::memcpy(&b.MinActivePower, m->cyc.image + b.valuePos[2], 4);
  std::memcpy(&b.MaxActivePower, m->cyc.image + b.valuePos[3], 4);
  std::memcpy(&b.MeanReactivePower, m->cyc.image + b.valuePos[4], 4);
  std::memcpy(&b.ConsumedEnergy, m->cyc.image + b.valuePos[5], 4);
  std::memcpy(&b.ProducedEnergy, m->cyc.image + b.valuePos[6], 4);
  b.EnergyBalance = b.ConsumedEnergy - b.ProducedEnergy;
  b.Valid = b.Busy = 1;
  b.ErrorID = 0;
}

void BM_McPowerMeter(benchmark::State& state) {
  mctest::ChannelRig rig;
  rig.axes[0].put8(NC_AX_HARDWARE_CODE, 5);
  rig.axes[0].put8(79, 3);
  rig.nc.cycle_us = 1000;
  MC_KV_PowerMeter_typ b{};
  b.Axis = rig.ax(0);
  b.Mode = 1;
  b.IntervalTime = 100;
  b.Enable = 1;
  for (int i = 0; i < 10 && b.state != 2; ++i) {
    MC_KV_PowerMeter(&b);
    if (b.state == 9) rig.accept();
  }
  if (b.state != 2) {
    state.SkipWithError("the meter does not measure");
    return;
  }
  MC_MOD* m = rig.mcmod(0);
  uint16_t counter = 1;
  auto next = [&](const MC_KV_PowerMeter_typ& x) {
    ++counter;
    for (unsigned k = 0; k < x.counterCount; ++k) std::memcpy(m->cyc.image + x.counterPos[k], &counter, 2);
  };
  MC_KV_PowerMeter_typ h = b;
  MC_KV_PowerMeter_typ off{};
  off.Axis = rig.ax(0);
  auto path = [&] {
    next(b);
    MC_KV_PowerMeter(&b);
    benchmark::DoNotOptimize(&b);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  if (!b.Valid) state.SkipWithError("the meter stopped");
  zrbench::reportFloor(state, path, [&] {
    next(h);
    hand_meter(m, h);
    benchmark::DoNotOptimize(&h);
  });
  state.counters["x_idle"] = zrbench::floorRatio(path, [&] {
    next(off);
    MC_KV_PowerMeter(&off);
    benchmark::DoNotOptimize(&off);
  });
}
BENCHMARK(BM_McPowerMeter);

}  // namespace

BENCHMARK_MAIN();
