// Benchmarks of the cam-in block on a hand-wired drive channel (the tests' CamInRig:
// slave the real axis, master the virtual axis of one drive, the NC manager played by
// the benchmark):
// - BM_CamInCoupled: one call of a block in its periodic coupling (state 150: pair
//   check, end-of-profile test, ownership and ErrorStop checks under the record lock,
//   outputs, network check). x_floor: the same work written plainly by hand; x_idle:
//   against the same block's idle call (Execute FALSE, nothing running);
// - BM_CamInAutomatList: the call that builds and hands over the largest automat list
//   (a first configuration on a reset automat) against the same entries filled by hand
//   by type into the list with its header and the action call (x_floor), and against a
//   memcpy of the finished entries (x_idle);
// - BM_CamInStartPosition: the master start position (the first point of the grid
//   period base + offset + k periods beyond the master position; period 1, offset -10^6)
//   against the same point computed plainly by hand with one 64-bit division (x_floor;
//   both checked to give the same start);
// - heap_allocs_per_op: platform heap calls per block call (goal: none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_cam_in.h"
#include "mc_cam_in_rig.hpp"
#include "mc_command.h"
#include "mc_locks.h"

namespace {

using mctest::CamInRig;

void coupled(CamInRig& r) {
  r.couple();
  r.accept();
  r.call();
  r.automat(1, 2, 0);
  r.call();
}

// State 150 written by hand: the pair check's comparisons, the end-of-profile test, the
// record lock around the ownership and ErrorStop tests, the outputs and the network test.
void hand_coupled(CamInRig& r, MC_CamIn_typ& p) {
  p.Busy = p.CommandAborted = p.Error = p.InSync = p.EndOfProfile = 0;
  p.ErrorID = 0;
  MC_OBJ* o = r.slave_obj();
  if (p.StoredSlave != p.Slave || p.StoredMaster != p.Master || p.StoredMasterParID != p.MasterParID) p.ErrorLatch = 1;
  p.Busy = 1;
  int32_t v3;
  std::memcpy(&v3, o->pMcMod->cyc.image + static_cast<int16_t>(p.CamOffsetOffset), 4);
  if (v3 != p.LastCamOffset && o->plcState == 2050 && o->activeTicket == p.CommandTicket) p.EndOfProfile = 1;
  if (lockMcObj(p.StoredSlave)) {
    if (o->activeFbId == 23 && o->activeTicket == p.CommandTicket && o->plcState != 1024 && p.Execute)
      p.InSync = p.InSyncLatch = 1;
    unlockMcObj(p.StoredSlave);
  }
  if (p.StoredSlave->net_up == 0) p.ErrorLatch = 1;
  p.Error = p.ErrorLatch;
  p.ErrorID = p.ErrorNumber;
  benchmark::DoNotOptimize(&p);
}

void BM_CamInCoupled(benchmark::State& state) {
  CamInRig r;
  coupled(r);
  if (r.fb.State != 150 || !r.fb.InSync) state.SkipWithError("not coupled");
  auto path = [&] {
    r.call();
    benchmark::DoNotOptimize(&r.fb);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  MC_CamIn_typ hand = r.fb;
  zrbench::reportFloor(state, path, [&] { hand_coupled(r, hand); });
  CamInRig idle_rig;
  auto idle = [&] {
    idle_rig.call();
    benchmark::DoNotOptimize(&idle_rig.fb);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_CamInCoupled);

void BM_CamInAutomatList(benchmark::State& state) {
  CamInRig r;
  r.couple();
  if (r.fb.State != 100) state.SkipWithError("no automat list");
  const MC_CamIn_typ at70 = [&] {
    MC_CamIn_typ p = r.fb;
    p.State = 70;
    p.ListHeld = 0;
    return p;
  }();
  MC_OBJ* o = r.slave_obj();
  const AutParImage shadow = o->automat;
  const unsigned entries = r.rig.list().hdr.length / 20u;
  std::vector<MC_PAR_ENTRY> sent(r.rig.list().entry, r.rig.list().entry + entries);
  auto ready = [&] {
    o->parList.hdr.transferred = 1;
    o->parListLock = MC_LOCK_PAIR{};
    o->automatFbId = 0;
  };
  auto path = [&] {
    ready();
    r.fb = at70;
    r.call();
    benchmark::DoNotOptimize(&o->parList);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  if (r.rig.list().hdr.length / 20u != entries) state.SkipWithError("another list");
  state.counters["entries"] = entries;
  // by hand: each entry written by type from the values the block sends, the header, the
  // action call (the shadow comparisons kept as plain compares)
  auto hand = [&] {
    ready();
    o->automat = shadow;
    MC_PAR_LIST& l = o->parList;
    for (unsigned i = 0; i < entries; ++i) {
      MC_PAR_ENTRY& e = l.entry[i];
      const MC_PAR_ENTRY& s = sent[i];
      if (s.pShadow && std::memcmp(s.Value, s.pShadow, s.ValueLength) == 0) benchmark::DoNotOptimize(i);
      e.ParID = s.ParID;
      std::memset(e.Value, 0, 8);
      std::memcpy(e.Value, s.Value, s.ValueLength);
      e.pShadow = s.pShadow;
      e.ValueLength = s.ValueLength;
    }
    l.hdr.length = 20u * entries;
    l.hdr.pEntries = l.entry;
    l.hdr.listMode = MC_LIST_MODE_MOVE;
    l.hdr.entryFormat = MC_ENTRY_SHADOWED;
    r.slave()->par_pointer = &l.hdr;
    benchmark::DoNotOptimize(McNcaction(r.slave(), 567, 2560, 23));
  };
  zrbench::reportFloor(state, path, hand);
  auto copy = [&] {
    std::memcpy(o->parList.entry, sent.data(), entries * sizeof(MC_PAR_ENTRY));
    benchmark::DoNotOptimize(&o->parList);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, copy));
}
BENCHMARK(BM_CamInAutomatList);

void BM_CamInStartPosition(benchmark::State& state) {
  MC_OBJ m{};
  m.period = 1;
  int32_t pos = 0;
  auto path = [&] {
    int32_t s;
    uint32_t i;
    McCamInStart(&m, pos, 0, -1000000, 0, &s, &i);
    benchmark::DoNotOptimize(s);
  };
  for (auto _ : state) path();
  auto plain = [&]() -> int32_t {
    int64_t s = int64_t{m.periodBase} - 1000000;
    if (pos > s) s += ((int64_t{pos} - s) / m.period + 1) * m.period;
    return s < INT32_MIN || s > INT32_MAX ? 0 : static_cast<int32_t>(s);
  };
  int32_t s = 0;
  uint32_t i = 0;
  McCamInStart(&m, pos, 0, -1000000, 0, &s, &i);
  if (s != plain()) {
    state.SkipWithError("the plain start differs");
    return;
  }
  zrbench::reportFloor(state, path, [&] { benchmark::DoNotOptimize(plain()); });
}
BENCHMARK(BM_CamInStartPosition);

}  // namespace

BENCHMARK_MAIN();
