// Benchmarks of the cam couplings that cut and dwell, on a hand-wired drive channel (the
// tests' CamInRig, the NC manager played by the benchmark, which accepts every list at
// once).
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
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_cam_in_rig.hpp"
#include "mc_cross_cutter_calc.h"
#include "orv10/mc/mc_cam_cutter.h"

namespace {

using mctest::CamInRig;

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
