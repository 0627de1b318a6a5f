// Benchmarks of the cam-coupling blocks that cut and dwell, on a hand-wired drive channel
// (the tests' CamInRig: slave the real axis, master the virtual axis of one drive, the
// NC manager played by the benchmark, which accepts every list at once). Each block has
// its own section below.
//
// Dwell couplings (MC_KV_CamDwell, MC_KV_AutoCamDwell):
// - BM_CamDwellCoupled / BM_AutoCamDwellCoupled: one call of a block in its coupled step
//   (12: the state read and the phase outputs, the pair check, the ownership and
//   ErrorStop checks under the record lock, the edge latches, the outputs). x_floor:
//   the same work written plainly by hand (the instance's members as the block reads
//   and writes them, without the library's checks and dispatch); x_idle: against the
//   same block's idle call (Enable FALSE, nothing running);
// - heap_allocs_per_op: platform heap calls per block call (goal: none).
//
// Cross cutter (MC_KV_CrossCutterControl):
// - BM_CrossCutterCutting: one call in the cutting state (100) while the drive's status
//   word shows the automat running in state 2 within a synchronous zone (the network
//   check, the status decode, the latch, the zone outputs, the pair check, the state's
//   tests of Enable, the slave's ownership, CutOn and Update, the outputs). x_floor: the
//   same decode, tests and copies written by hand; x_idle: the block's idle call
//   (Enable FALSE);
// - heap_allocs_per_op: platform heap calls per call (goal: none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <type_traits>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_cam_in_rig.hpp"
#include "mc_cross_cutter_calc.h"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "orv10/mc/mc_cam_cutter.h"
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



// ---- cross cutter ----

MC_KV_CrossCutterControl_typ knife(CamInRig& r) {
  MC_OBJ* k = r.slave_obj();
  k->factor = 1;
  k->invFactor = 1.0f;
  k->halfInvFactor = 0.5f;
  k->period = 360;
  MC_KV_CrossCutterControl_typ fb{};
  fb.Slave = r.slave();
  fb.MasterParID = 428;
  fb.SyncSlaveLength = 90.0f;
  fb.CutLength = 1000.0f;
  fb.SyncAdjust = -50;
  fb.KnifeRadius = 100.0f;
  fb.KnifeCount = 2;
  fb.CutOn = 1;
  return fb;
}

void BM_CrossCutterCutting(benchmark::State& state) {
  CamInRig r;
  MC_KV_CrossCutterControl_typ fb = knife(r);
  fb.Enable = 1;
  for (int i = 0; i < 64 && fb.State != 100 && !fb.Error; ++i) {
    MC_KV_CrossCutterControl(&fb);
    if (r.list_in_flight() && r.rig.list().hdr.length) r.accept();
    if (fb.State == 8) r.rotation();
  }
  if (fb.State != 100 || !fb.Active) state.SkipWithError("not cutting");
  uint8_t* img = r.rig.mcmod(0)->cyc.image;
  const uint16_t w = 2u << 8 | 3u << 6;  // state 2, running, in the zone
  std::memcpy(img + static_cast<int16_t>(fb.StatusDataOffset), &w, 2);
  const int32_t latch = 1579;
  std::memcpy(img + static_cast<int16_t>(fb.LatchDataOffset), &latch, 4);
  auto path = [&] {
    MC_KV_CrossCutterControl(&fb);
    benchmark::DoNotOptimize(&fb);
  };
  path();
  if (!fb.InSyncZone) state.SkipWithError("not in the zone");
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  MC_KV_CrossCutterControl_typ h = fb;
  MC_OBJ* o = r.slave_obj();
  auto hand = [&] {
    if (h.SlaveAxis->net_up == 0) h.ErrorLatch = 1;
    h.Active = h.Busy = h.InCompensation = h.InSyncZone = 0;
    uint16_t sw;
    std::memcpy(&sw, img + static_cast<int16_t>(h.StatusDataOffset), 2);
    h.SegmentKind = sw & 1u;
    h.AutomatStatus = (sw >> 6) & 3u;
    h.ActualState = static_cast<uint8_t>(sw >> 8);
    h.AutomatRunning = h.AutomatStatus == 3 && o->automatFbId == 114;
    const uint8_t s = h.ActualState;
    const bool zone_state = h.AutomatRunning && s != 0 && s != 3 && s != 4;
    h.InCompensationLatch = zone_state && h.SegmentKind;
    h.InSyncZoneLatch = zone_state && !h.SegmentKind;
    int32_t v;
    std::memcpy(&v, img + static_cast<int16_t>(h.LatchDataOffset), 4);
    if (h.AutomatRunning && (s == 1 || s == 2 || s == 5) && v != h.LastLatch) {
      h.LastLatch = v;
      h.NextCutInt = v - h.SyncMasterScaled / 2;
    }
    if (h.InSyncZoneBefore && !h.InSyncZoneLatch) ++h.CutCountInt;
    if (h.Slave != h.SlaveAxis || o->initState >= 29200 || o->plcState == 1024) h.ErrorLatch = 1;
    if (!h.Enable || o->activeFbId != 114 || o->activeTicket != h.CommandTicket) h.AbortedLatch = 1;
    h.StandbyLatch = h.AutomatStatus == 1 && !h.CutOnLatch;
    if (h.CutOn != h.CutOnLatch && h.InCompensationLatch) h.State = 90;
    if (!h.Update) h.UpdateLatch = h.UpdateDoneLatch = 0;
    h.Active = h.ActiveLatch, h.Busy = h.BusyLatch, h.Error = h.ErrorLatch, h.UpdateDone = h.UpdateDoneLatch;
    h.Standby = h.StandbyLatch, h.InCompensation = h.InCompensationLatch, h.InSyncZone = h.InSyncZoneLatch;
    h.CutCount = h.CutCountInt, h.NextCutPosition = h.NextCutInt, h.ErrorID = h.ErrorNumber;
    h.InSyncZoneBefore = h.InSyncZoneLatch;
    benchmark::DoNotOptimize(&h);
  };
  zrbench::reportFloor(state, path, hand);
  MC_KV_CrossCutterControl_typ idle_fb{};
  idle_fb.Slave = r.slave();
  auto idle = [&] {
    MC_KV_CrossCutterControl(&idle_fb);
    benchmark::DoNotOptimize(&idle_fb);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_CrossCutterCutting);

}  // namespace

BENCHMARK_MAIN();
