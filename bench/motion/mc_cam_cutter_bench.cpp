// Benchmarks of the cam-coupling blocks that cut and dwell, on a hand-wired drive channel
// (the tests' CamInRig: slave the real axis, master the virtual axis of one drive, the
// NC manager played by the benchmark). Each block has its own section below.
//
// Dwell couplings (MC_KV_CamDwell, MC_KV_AutoCamDwell):
// - BM_CamDwellCoupled / BM_AutoCamDwellCoupled: one call of a block in its coupled step
//   (12: the state read and the phase outputs, the pair check, the ownership and
//   ErrorStop checks under the record lock, the edge latches, the outputs). x_floor:
//   the same work written plainly by hand (the instance's members as the block reads
//   and writes them, without the library's checks and dispatch); x_idle: against the
//   same block's idle call (Enable FALSE, nothing running);
// - heap_allocs_per_op: platform heap calls per block call (goal: none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <type_traits>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_cam_in_rig.hpp"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "orv10/mc/mc_cam_dwell.h"

namespace {

// ==== dwell couplings ====

using mctest::CamInRig;

void call(MC_KV_CamDwell_typ& fb) { MC_KV_CamDwell(&fb); }
void call(MC_KV_AutoCamDwell_typ& fb) { MC_KV_AutoCamDwell(&fb); }

// Enable, every list accepted, until the block is coupled (step 12).
template <class Fb>
bool couple(CamInRig& r, Fb& fb) {
  fb.Master = r.master();
  fb.Slave = r.slave();
  fb.Enable = 1;
  for (int i = 0; i < 200 && fb.Step != 12; ++i) {
    call(fb);
    r.accept();
    r.rotation();
  }
  return fb.Step == 12 && fb.Active;
}

// Step 12 by hand: the state byte and the phase outputs, the pair's comparisons, the
// record lock around the ownership and ErrorStop tests, the edge latches, the outputs.
template <class Fb>
void hand_coupled(CamInRig& r, Fb& p, uint16_t fb_id, bool cam_type) {
  MC_OBJ* o = r.slave_obj();
  const MC_MOD* mod = o->pMcMod;
  const uint8_t st = mc_cyc_image_u8(mod, static_cast<int16_t>(p.StateIndexOffset));
  const uint8_t ct = cam_type ? mc_cyc_image_u8(mod, 0) : 0;
  p.WorkInCam = p.WorkActive && (st == 1 || st == 3) && ct == 0;
  p.WorkInDwell = p.WorkActive && st == 2;
  p.WorkInSync = p.WorkInCam || p.WorkInDwell;
  if (p.SlaveAxis != p.Slave || p.MasterAxis != p.Master || p.MasterParIDUsed != p.MasterParID) p.WorkError = 1;
  if (lockMcObj(p.SlaveAxis)) {
    if (o->activeFbId != fb_id || o->activeTicket != p.CommandTicket || o->plcState == 1024) p.WorkError = 1;
    unlockMcObj(p.SlaveAxis);
    p.WorkActive = 1;
  }
  if (!p.Start) p.StartLatch = 0;
  if (!p.Stop) p.StopLatch = 0;
  if (!p.Update) p.UpdateLatch = p.UpdateDone = 0;
  if (p.SlaveAxis->net_up == 0) p.WorkError = 1;
  p.Active = p.WorkActive;
  p.Busy = p.WorkBusy;
  p.Error = p.WorkError;
  p.InSync = p.WorkInSync;
  p.InCam = p.WorkInCam;
  p.InDwell = p.WorkInDwell;
  p.ErrorID = p.ErrorNumber;
  benchmark::DoNotOptimize(&p);
}

template <class Fb>
void coupled_bench(benchmark::State& state, uint16_t fb_id, bool cam_type) {
  CamInRig r;
  r.data_cam(2, 360, 100, 1);
  Fb fb{};
  if constexpr (std::is_same_v<Fb, MC_KV_CamDwell_typ>) {
    fb.CamTableID = 2;
    fb.MasterFactor = fb.SlaveFactor = 1.0f;
    fb.DwellDistance = 36.0f;
  } else {
    fb.MoveMasterDistance = 36.0f;
    fb.MoveSlaveDistance = 10.0f;
  }
  if (!couple(r, fb)) {
    state.SkipWithError("not coupled");
    return;
  }
  auto path = [&] {
    call(fb);
    benchmark::DoNotOptimize(&fb);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  if (fb.Step != 12) state.SkipWithError("left the coupled step");
  Fb hand = fb;
  zrbench::reportFloor(state, path, [&] { hand_coupled(r, hand, fb_id, cam_type); });
  Fb idle{};
  auto idle_call = [&] {
    call(idle);
    benchmark::DoNotOptimize(&idle);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle_call));
}

void BM_CamDwellCoupled(benchmark::State& state) { coupled_bench<MC_KV_CamDwell_typ>(state, 64, true); }
BENCHMARK(BM_CamDwellCoupled);
void BM_AutoCamDwellCoupled(benchmark::State& state) { coupled_bench<MC_KV_AutoCamDwell_typ>(state, 65, false); }
BENCHMARK(BM_AutoCamDwellCoupled);

// ==== end of the dwell couplings ====

}  // namespace

BENCHMARK_MAIN();
