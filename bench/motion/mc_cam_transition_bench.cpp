// Benchmarks of the extended cam-in block MC_KV_CamIn on a hand-wired drive channel (the
// tests' CamInRig, the NC manager played by the benchmark, which accepts every list at
// once):
// - BM_CamInExtFirstEnable: the first Enable from state 0 to Active (the block's
//   resources, the network list of nine drive blocks, the cyclic reads, the automat list
//   of states 0 to 3; the created marks cleared and the automat owner reset before each
//   run). x_floor: the same work written by hand: the same entries written by type into
//   the list area, each list's header and action call; x_idle: memcpy of the entries;
// - BM_CamInExtSteady: one call while configured with nothing pending (the network
//   check, the edge tests, the status decode and phase rules, the pair check, the
//   outputs). x_floor: the same decode, tests and copies written by hand; x_idle: the
//   block's idle call (Enable FALSE);
// - BM_CamTransitionFirstEnable: the cam transition block's first Enable from state 0 to
//   Active (the slave taken from StandStill, the resources, the network list of fourteen
//   drive blocks, the cyclic reads, the automat list of states 0 to 6; the created marks,
//   the automat owner and the slave's state reset before each run). x_floor: the same
//   entries written by type into the list area, each list's header and action call;
//   x_idle: memcpy of the entries;
// - BM_CamTransitionSteady: one coupled call with nothing pending (the network check, the
//   status from the automat's state and segment kind, the pair check, the slave check
//   under its lock, the edge tests, the outputs). x_floor: the same reads, tests and
//   copies written by hand; x_idle: the block's idle call (Enable FALSE);
// - heap_allocs_per_op: platform heap calls per operation (goal: none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_cam_in_rig.hpp"
#include "mc_command.h"
#include "mc_locks.h"
#include "orv10/mc/mc_cam_ext.h"
#include "orv10/mc/mc_cam_transition.h"

namespace {

using mctest::CamInRig;

MC_KV_CamIn_typ block(CamInRig& r) {
  r.data_cam(2, 360, 100, 1);
  MC_KV_CamIn_typ fb{};
  fb.Master = r.master();
  fb.Slave = r.slave();
  fb.CamTableID = 2;
  fb.CamStartPosition = 10.0f;
  fb.MasterFactor = fb.SlaveFactor = 1000;
  fb.Mode = 4;
  fb.ExitThreshold = 180.0f;
  fb.ExitMasterDistance = 90.0f;
  fb.ExitSlaveDistance = 10.0f;
  fb.MaxMasterVelocity = 100.0f;
  return fb;
}

void invoke(MC_KV_CamIn_typ& fb) { MC_KV_CamIn(&fb); }
void invoke(MC_KV_CamTransition_typ& fb) { MC_KV_CamTransition(&fb); }

// Enable until Active, accepting each list and passing the read rotation.
template <class Fb, class F>
void enable(CamInRig& r, Fb& fb, F&& on_list) {
  fb.Enable = 1;
  for (int i = 0; i < 64 && !fb.Active && !fb.Error; ++i) {
    invoke(fb);
    if (r.list_in_flight() && r.rig.list().hdr.length) {
      on_list(r.slave_obj()->parList);
      r.accept();
    }
    if (fb.State == 8) r.rotation();
  }
}

void reset_slave(CamInRig& r) {
  MC_MOD* m = r.slave_obj()->pMcMod;
  for (auto& st : m->vlxStacks) std::memset(st.created, 0, sizeof st.created);
  r.slave_obj()->automatFbId = 0;
  r.slave_obj()->automat = r.def;
}

// The first Enable's measure: `path` (one first Enable from a reset slave, ending with the
// block `fb` Active) timed; the lists it hands over (`lists`, recorded once) counted; the
// floor hands the same lists to the action entry by hand (block `fb_id`), the idle copies
// their entries.
template <class Fb, class Path>
void measure_first_enable(benchmark::State& state, CamInRig& r, const Fb& fb,
                          const std::vector<std::vector<MC_PAR_ENTRY>>& lists, Path path, uint16_t fb_id) {
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  if (!fb.Active) state.SkipWithError("a run did not reach Active");
  size_t entries = 0;
  for (const auto& l : lists) entries += l.size();
  state.counters["lists"] = static_cast<double>(lists.size());
  state.counters["entries"] = static_cast<double>(entries);
  MC_OBJ* o = r.slave_obj();
  auto hand = [&] {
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
      benchmark::DoNotOptimize(McNcaction(r.slave(), 567, 2560, fb_id));
      r.accept();
    }
  };
  zrbench::reportFloor(state, path, hand);
  auto idle = [&] {
    MC_PAR_LIST& l = o->parList;
    for (const auto& sent : lists) std::memcpy(l.entry, sent.data(), sent.size() * sizeof(MC_PAR_ENTRY));
    benchmark::DoNotOptimize(&l);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}

void BM_CamInExtFirstEnable(benchmark::State& state) {
  CamInRig r;
  MC_KV_CamIn_typ proto = block(r);
  std::vector<std::vector<MC_PAR_ENTRY>> lists;
  MC_KV_CamIn_typ fb = proto;
  enable(r, fb, [&](const MC_PAR_LIST& l) { lists.emplace_back(l.entry, l.entry + l.hdr.length / 20u); });
  if (!fb.Active) state.SkipWithError("not active");
  const MC_KV_CamIn_typ active = fb;
  auto path = [&] {
    reset_slave(r);
    fb = proto;
    fb.StoredSlave = active.StoredSlave;  // the same slave: its resources are found again
    enable(r, fb, [](const MC_PAR_LIST&) {});
    benchmark::DoNotOptimize(&fb);
  };
  measure_first_enable(state, r, fb, lists, path, 146);
}
BENCHMARK(BM_CamInExtFirstEnable);

void BM_CamInExtSteady(benchmark::State& state) {
  CamInRig r;
  MC_KV_CamIn_typ fb = block(r);
  enable(r, fb, [](const MC_PAR_LIST&) {});
  if (!fb.Active || fb.State != 14) state.SkipWithError("not configured");
  auto path = [&] {
    MC_KV_CamIn(&fb);
    benchmark::DoNotOptimize(&fb);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  MC_KV_CamIn_typ h = fb;
  const uint8_t* img = r.slave_obj()->pMcMod->cyc.image;
  auto hand = [&] {
    MC_OBJ* o = r.slave_obj();
    if (h.StoredSlave->net_up == 0) h.ErrorLatch = 1;
    if (h.Start && !h.StartMemory) h.StartLatch = 1;
    if (h.Exit && !h.ExitMemory) h.ExitLatch = 1;
    if (h.Restart && !h.RestartMemory) h.RestartLatch = 1;
    if (h.Update && !h.UpdateMemory) h.UpdateLatch = 1;
    uint16_t w;
    std::memcpy(&w, img + static_cast<int16_t>(h.StatusWordOffset), 2);
    int32_t v2;
    std::memcpy(&v2, img + static_cast<int16_t>(h.CamOffsetOffset), 4);
    int16_t v3;
    std::memcpy(&v3, img + static_cast<int16_t>(h.CamIndexOffset), 2);
    h.CamType = w & 1u;
    h.AutomatStatus = (w >> 6) & 3u;
    h.ActualState = static_cast<uint8_t>(w >> 8);
    const bool run = h.AutomatStatus == 3;
    h.StandbyLatch = h.AutomatStatus == 1;
    h.InCamLatch = run && (h.ActualState == 1 || h.ActualState == 2) && h.CamType == 0;
    h.EnteringCamLatch = run && h.ActualState == 1 && h.CamType == 1;
    h.ExitingCamLatch = run && h.ActualState == 3;
    h.CoupledLatch = h.InCamLatch || h.EnteringCamLatch || h.ExitingCamLatch;
    h.EndOfProfileLatch = v2 != h.LastCamOffset && run && h.PrevCamIndex == h.CamIndex && o->plcState == 2050;
    h.PrevCamIndex = v3;
    if (h.StoredSlave != h.Slave || o->initState >= 29200) h.ErrorLatch = 1;
    if (!h.Update) h.UpdateDoneLatch = 0;
    h.StartMemory = h.Start, h.ExitMemory = h.Exit, h.RestartMemory = h.Restart, h.UpdateMemory = h.Update;
    h.Active = h.ActiveLatch, h.Busy = h.BusyLatch, h.Error = h.ErrorLatch, h.UpdateDone = h.UpdateDoneLatch;
    h.Coupled = h.CoupledLatch, h.Standby = h.StandbyLatch, h.InCam = h.InCamLatch;
    h.EnteringCam = h.EnteringCamLatch, h.ExitingCam = h.ExitingCamLatch, h.EndOfProfile = h.EndOfProfileLatch;
    h.ErrorID = h.ErrorNumber;
    benchmark::DoNotOptimize(&h);
  };
  zrbench::reportFloor(state, path, hand);
  MC_KV_CamIn_typ idle_fb{};
  idle_fb.Slave = r.slave();
  auto idle = [&] {
    MC_KV_CamIn(&idle_fb);
    benchmark::DoNotOptimize(&idle_fb);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_CamInExtSteady);

MC_KV_CamTransition_typ transition(CamInRig& r) {
  r.data_cam(2, 360, 100, 1);
  MC_KV_CamTransition_typ fb{};
  fb.Master = r.master();
  fb.Slave = r.slave();
  fb.CamTableID = 2;
  fb.MasterFactor = fb.SlaveFactor = 1000.0f;
  fb.MasterInterval = 400.0f;
  fb.SlaveInterval = 120.0f;
  fb.EntryMasterDistance = fb.ExitMasterDistance = 90.0f;
  fb.EntrySlaveDistance = 20.0f;
  fb.ExitSlaveDistance = 10.0f;
  fb.ExitThreshold = 180.0f;
  fb.MasterMaxVelocity = 200.0f;
  fb.Options = 7;
  return fb;
}

void reset_tr(CamInRig& r) {
  reset_slave(r);
  MC_OBJ* o = r.slave_obj();
  o->plcState = mcAXIS_STANDSTILL;
  o->activeFbId = o->cmdFbId = 0;
  std::memset(o->listShadows + 100, 0, 12);
}

void BM_CamTransitionFirstEnable(benchmark::State& state) {
  CamInRig r;
  MC_KV_CamTransition_typ proto = transition(r);
  std::vector<std::vector<MC_PAR_ENTRY>> lists;
  MC_KV_CamTransition_typ fb = proto;
  enable(r, fb, [&](const MC_PAR_LIST& l) { lists.emplace_back(l.entry, l.entry + l.hdr.length / 20u); });
  if (!fb.Active) state.SkipWithError("not active");
  const MC_KV_CamTransition_typ active = fb;
  auto path = [&] {
    reset_tr(r);
    fb = proto;
    fb.SlaveAxis = active.SlaveAxis;  // the same slave: its resources are found again
    fb.MasterAxis = active.MasterAxis;
    enable(r, fb, [](const MC_PAR_LIST&) {});
    benchmark::DoNotOptimize(&fb);
  };
  measure_first_enable(state, r, fb, lists, path, 94);
}
BENCHMARK(BM_CamTransitionFirstEnable);

void BM_CamTransitionSteady(benchmark::State& state) {
  CamInRig r;
  MC_KV_CamTransition_typ fb = transition(r);
  enable(r, fb, [](const MC_PAR_LIST&) {});
  if (!fb.Active || fb.State != 12) state.SkipWithError("not coupled");
  auto path = [&] {
    MC_KV_CamTransition(&fb);
    benchmark::DoNotOptimize(&fb);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  MC_KV_CamTransition_typ h = fb;
  const uint8_t* img = r.slave_obj()->pMcMod->cyc.image;
  auto hand = [&] {
    MC_OBJ* o = r.slave_obj();
    if (h.SlaveAxis->net_up == 0) h.ErrorInt = 1;
    if (h.SlaveAxis != h.Slave || o->initState >= 29200) h.ErrorInt = 1;
    const uint8_t s = img[static_cast<int16_t>(h.StateOffset)], k = img[static_cast<int16_t>(h.KindOffset)];
    h.InCamInt = (s == 1 || s == 2 || s == 5) && k == 0;
    h.InTransitionInt = (s == 2 || s == 5) && k == 1;
    h.EnteringCamInt = (s == 1 && k == 1) || s == 6;
    h.ExitingCamInt = s == 3;
    h.CoupledInt = h.InCamInt || h.InTransitionInt;
    if (o->activeFbId != 94 || o->activeTicket != h.CommandTicket) h.AbortedInt = 1;
    if (o->plcState == mcAXIS_ERRORSTOP) h.ErrorInt = 1;
    if (h.Update && !h.UpdateMemory) h.UpdateLatch = 1;
    if (h.Start && !h.StartMemory) h.StartLatch = 1;
    if (h.Exit && !h.ExitMemory) h.ExitLatch = 1;
    if (h.PrevActualState == 5 && s != 5) h.SwitchPending = 0;
    h.PrevActualState = s;
    h.UpdateMemory = h.Update, h.StartMemory = h.Start, h.ExitMemory = h.Exit;
    h.Active = h.ActiveInt, h.Busy = h.BusyInt, h.Error = h.ErrorInt, h.Coupled = h.CoupledInt;
    h.InCam = h.InCamInt, h.InTransition = h.InTransitionInt, h.EnteringCam = h.EnteringCamInt;
    h.ExitingCam = h.ExitingCamInt, h.Reserved = 0, h.ErrorID = h.ErrorNumber;
    benchmark::DoNotOptimize(&h);
  };
  zrbench::reportFloor(state, path, hand);
  MC_KV_CamTransition_typ idle_fb{};
  idle_fb.Slave = r.slave();
  auto idle = [&] {
    MC_KV_CamTransition(&idle_fb);
    benchmark::DoNotOptimize(&idle_fb);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_CamTransitionSteady);

}  // namespace

BENCHMARK_MAIN();
