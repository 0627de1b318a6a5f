// Benchmarks of the cam-automat blocks on a hand-wired drive channel (the tests' CamInRig,
// the NC manager played by the benchmark, which accepts every list at once):
// - BM_CamAutTransfer15: a full transfer of 15 defined states with all their events
//   (MC_KV_InitAutData, Force 1, from the rising Execute to Done: every call and list).
//   x_floor: the same work written by hand: the copy of the 2052-byte structure and the
//   same entries written by type into the list area, each list's header and action call;
//   x_idle: the memcpy of the structure alone;
// - BM_CamAutControlSteady: one call of MC_KV_AutControl while active with nothing
//   pending (the pair check, the cyclic status bytes, the commands' edge tests, the
//   outputs, the network check). x_floor: the same tests and copies written by hand;
//   x_idle: the block's idle call (Enable FALSE);
// - heap_allocs_per_op: platform heap calls per operation (goal: none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_cam_in_rig.hpp"
#include "mc_command.h"
#include "mc_locks.h"
#include "orv10/mc/mc_camaut.h"

namespace {

using mctest::CamInRig;

CamAutomatData_typ fifteen(ORV10AXIS_typ* master) {
  CamAutomatData_typ d{};
  d.Common.Master = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(master));
  d.Common.StartPosition = 10.0f;
  d.Common.StartInterval = 360.0f;
  d.Common.MaxMasterVelocity = 100.0f;
  for (unsigned s = 0; s < 15; ++s) {
    CamAutomatState_typ& st = d.State[s];
    st.CamIndex = static_cast<uint16_t>(1 + s % 3);
    st.MasterFactor = 360000;
    st.SlaveFactor = 100000 + static_cast<int32_t>(s);
    st.CompMode = 1;
    st.MasterCompDistance = 90.0f;
    st.SlaveCompDistance = 20.0f;
    st.CompLimits = 1;
    st.MaxSlaveCompVelocity = 50.0f;
    st.MaxSlaveCompAccel1 = st.MaxSlaveCompAccel2 = 500.0f;
    for (unsigned e = 0; e < 5; ++e) st.Event[e] = {static_cast<uint8_t>(20 + e), 1, {0, 0}, e, static_cast<uint8_t>((s + 1) % 15), {0, 0, 0}};
  }
  return d;
}

void BM_CamAutTransfer15(benchmark::State& state) {
  CamInRig r;
  MC_OBJ* o = r.slave_obj();
  o->automatFbId = 76;
  const CamAutomatData_typ data = fifteen(r.master());
  MC_KV_InitAutData_typ fb{};
  fb.Axis = r.slave();
  fb.StateIndex = fb.EventIndex = 255;
  fb.Force = 1;
  fb.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data));
  std::vector<std::vector<MC_PAR_ENTRY>> lists;
  int calls = 0;
  auto transfer = [&](bool record) {
    fb.Execute = 0;
    MC_KV_InitAutData(&fb);
    fb.Execute = 1;
    for (int i = 0; i < 64 && !fb.Done && !fb.Error; ++i) {
      MC_KV_InitAutData(&fb);
      if (fb.State == 35) {
        if (record) {
          const MC_PAR_LIST& l = o->parList;
          lists.emplace_back(l.entry, l.entry + l.hdr.length / 20u);
        }
        r.accept();
      }
      if (record) ++calls;
    }
  };
  transfer(true);
  if (!fb.Done) state.SkipWithError("the transfer did not end");
  auto path = [&] {
    transfer(false);
    benchmark::DoNotOptimize(&o->parList);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["lists"] = static_cast<double>(lists.size());
  state.counters["calls"] = calls;
  CamAutomatData_typ copy{};
  auto hand = [&] {
    std::memcpy(&copy, &data, sizeof copy);
    benchmark::DoNotOptimize(&copy);
    MC_PAR_LIST& l = o->parList;
    for (const auto& sent : lists) {
      for (size_t i = 0; i < sent.size(); ++i) {
        MC_PAR_ENTRY& e = l.entry[i];
        const MC_PAR_ENTRY& s = sent[i];
        e.ParID = s.ParID;
        std::memset(e.Value, 0, 8);
        std::memcpy(e.Value, s.Value, s.ValueLength);
        e.pShadow = s.pShadow;
        e.ValueLength = s.ValueLength;
      }
      l.hdr.length = static_cast<uint32_t>(20u * sent.size());
      l.hdr.pEntries = l.entry;
      l.hdr.listMode = MC_LIST_MODE_PAR;
      l.hdr.entryFormat = MC_ENTRY_SHADOWED;
      r.slave()->par_pointer = &l.hdr;
      benchmark::DoNotOptimize(McNcaction(r.slave(), 567, 512, 76));
      r.accept();
    }
  };
  zrbench::reportFloor(state, path, hand);
  auto idle = [&] {
    std::memcpy(&copy, &data, sizeof copy);
    benchmark::DoNotOptimize(&copy);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_CamAutTransfer15);

void BM_CamAutControlSteady(benchmark::State& state) {
  CamInRig r;
  MC_KV_AutControl_typ fb{};
  fb.Axis = r.slave();
  fb.Enable = 1;
  for (int i = 0; i < 20 && !fb.Active && !fb.Error; ++i) {
    MC_KV_AutControl(&fb);
    if (r.list_in_flight() && r.rig.list().hdr.length) r.accept();
    if (fb.State == 8) r.rotation();
  }
  if (!fb.Active || fb.State != 200) state.SkipWithError("not active");
  auto path = [&] {
    MC_KV_AutControl(&fb);
    benchmark::DoNotOptimize(&fb);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  MC_KV_AutControl_typ h = fb;
  const uint8_t* img = r.slave_obj()->pMcMod->cyc.image;
  auto hand = [&] {
    MC_OBJ* o = r.slave_obj();
    h.Running = img[static_cast<int16_t>(h.StatusOffset)] > 2;
    h.ActualStateIndex = img[static_cast<int16_t>(h.StateIndexOffset)];
    h.ActualCamType = img[static_cast<int16_t>(h.CamTypeOffset)];
    if (h.StoredAxis != h.Axis || o->initState >= 29200) h.ErrorInt = 1;
    h.BusyInt = h.ActiveInt = 1;
    if (h.Running && o->plcState == 1024) h.ErrorInt = 1;
    if ((h.Stop && !h.StopLatch) || (h.InitData && !h.InitDataLatch) || (h.Start && !h.StartLatch) ||
        (h.Restart && !h.RestartLatch))
      h.State = 201;
    for (unsigned k = 0; k < 4; ++k)
      if ((&h.Signal1)[k] != h.SignalMemory[k]) h.State = 201;
    if (h.ParLock != h.LastParLock) h.State = 201;
    if (h.StoredAxis->net_up == 0) h.ErrorInt = 1;
    h.Error = h.ErrorInt;
    h.Busy = h.BusyInt;
    h.Active = h.Enable && h.ActiveInt && !h.ErrorInt;
    benchmark::DoNotOptimize(&h);
  };
  zrbench::reportFloor(state, path, hand);
  MC_KV_AutControl_typ idle_fb{};
  idle_fb.Axis = r.slave();
  auto idle = [&] {
    MC_KV_AutControl(&idle_fb);
    benchmark::DoNotOptimize(&idle_fb);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_CamAutControlSteady);

}  // namespace

BENCHMARK_MAIN();
