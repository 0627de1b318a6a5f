// Benchmarks of the drive-service blocks on one drive channel wired by hand
// (tests/motion/mc_library/core/mc_channel_rig.hpp):
// - BM_McReadDriveStatus: one call of an enabled MC_KV_ReadDriveStatus in steady state.
//   x_floor: the same fifteen bytes read by hand from the axis structure, the MC object
//   and the module record's channel status, and the outputs written, without the
//   library's guard and dispatch; x_idle: against a call of a block that is not enabled
//   (it returns at once);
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

}  // namespace

BENCHMARK_MAIN();
