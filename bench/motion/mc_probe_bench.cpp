// Benchmarks of the touch probes and cam switches on one drive channel wired by hand
// (tests/motion/mc_library/core/mc_channel_rig.hpp; the NC manager's side accepts each
// list during the set-up):
// - BM_McProbeCycle: one application cycle of 8 MC_TouchProbe waiting for a latch
//   (probe numbers 1 to 8) and 8 running MC_DigitalCamSwitch (the channel's eight cam
//   controllers). x_floor: the same work written plainly by hand (per probe the owner
//   byte against its key and the latch value against the last one, per cam switch the
//   Enable, mask and update-input tests and the active record read from the image, the
//   outputs written), without the library's checks and dispatch; x_idle: against the
//   cycle without blocks (a pass over the 16 instances);
// - BM_McKvProbeCycle: one application cycle of 8 running MC_KV_DigitalCamSwitch (the
//   channel's eight cam-switch indexes, one shared collecting bit function) and 8
//   MC_TouchProbe waiting for a latch. x_floor: the same work by hand (per cam switch the
//   Enable and command-input tests, the active record and the output bit read from the
//   image, the outputs written; the probes as above); x_idle: against the empty cycle;
// - BM_McKvCamSwitchConfigure: one MC_KV_DigitalCamSwitch configuring five records of
//   64 cams from Enable to running, then stopped again (the NC manager's side accepts each
//   list at once). Counters: calls (block calls per configuration), lists (lists handed
//   over), calls_per_list. x_floor: the same lists written by hand (the entries of the
//   records, the configuration and the stop list copied by type into a list array, the
//   cam positions times the factor), without the library's checks, locks and dispatch;
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "../../tests/motion/mc_library/core/mc_channel_rig.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "orv10/mc/mc_probe.h"
#include "orv10/mc/mc_probe_kv.h"

namespace {

struct Rig {
  Rig() {
    for (int i = 0; i < 2; ++i) {
      rig.obj(i)->factor = 100;
      rig.obj(i)->invFactor = 0.01f;
      rig.obj(i)->halfInvFactor = 0.005f;
    }
    for (unsigned i = 0; i < 8; ++i) {
      std::memset(rig.mcmod(0)->probeTable[i], 0, 4);
      rig.mcmod(0)->probeTable[i][0] = 255;
    }
  }
  void serve() {
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) rig.accept();
    served = rig.calls.size();
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  mctest::ChannelRig rig;
  size_t served = 0;
};

// The hand-written cycle: what the running blocks do per call, by plain field tests.
void hand_cycle(Rig& x, std::vector<MC_TouchProbe_typ>& p, std::vector<MC_DigitalCamSwitch_typ>& s) {
  MC_MOD* m = x.rig.mcmod(0);
  for (auto& b : p) {
    b.Done = b.CommandAborted = b.Error = 0;
    const uint8_t owner = __atomic_load_n(&m->probeTable[b.triggerCopy.ProbeNumber - 1][0], __ATOMIC_ACQUIRE);
    int32_t v = 0;
    std::memcpy(&v, m->cyc.image + b.readOffset, 4);
    b.Busy = owner == b.ownerKey && v == b.lastLatched;
    b.ErrorID = b.internalError;
  }
  for (auto& b : s) {
    const uint8_t active = m->cyc.image[b.readOffset];
    const int run = b.Enable && b.EnableMask == b.outputCopy.EnableMask && !(b.UpdateSwitches && !b.switchesPending) &&
                    !(b.UpdateTrackOptions && !b.trackPending);
    if (active == b.newRecord && active != b.reportedRecord) b.SwitchesUpdated = 1;
    b.InOperation = b.Busy = static_cast<uint8_t>(run);
    b.Error = b.errorLatch;
    b.ErrorID = b.internalError;
  }
  benchmark::DoNotOptimize(p.data());
  benchmark::DoNotOptimize(s.data());
}

void BM_McProbeCycle(benchmark::State& state) {
  Rig x;
  std::vector<MC_TouchProbe_typ> probes(8);
  std::vector<MC_DigitalCamSwitch_typ> cams(8);
  for (unsigned i = 0; i < 8; ++i) {
    MC_TouchProbe_typ& b = probes[i];
    b.Axis = x.rig.ax(0);
    b.TriggerInput = {20, 0, 11, static_cast<uint8_t>(i + 1)};
    b.Execute = 1;
    for (int k = 0; k < 40 && b.state != 10; ++k) {
      MC_TouchProbe(&b);
      x.serve();
      if (b.state >= 6) std::memcpy(x.rig.mcmod(0)->cyc.image + b.readOffset, &b.lastLatched, 4);
    }
    MC_DigitalCamSwitch_typ& c = cams[i];
    c.Axis = x.rig.ax(1);
    c.OutputAxis = x.rig.ax(0);
    c.OutputModule = 2;
    c.OutputNumber = static_cast<uint8_t>(i + 1);
    c.EnableMask = 1;
    for (unsigned k = 0; k < 16; ++k) {
      c.Switches.FirstOnPosition[k] = static_cast<float>(k) * 10.0f;
      c.Switches.LastOnPosition[k] = static_cast<float>(k) * 10.0f + 5.0f;
    }
    c.Enable = 1;
    for (int k = 0; k < 40 && c.state != 11; ++k) {
      MC_DigitalCamSwitch(&c);
      x.serve();
    }
  }
  for (unsigned i = 0; i < 8; ++i)
    if (probes[i].state != 10 || cams[i].state != 11) {
      state.SkipWithError("the blocks do not run");
      return;
    }
  auto hp = probes;
  auto hc = cams;
  auto path = [&] {
    for (auto& b : probes) MC_TouchProbe(&b);
    for (auto& c : cams) MC_DigitalCamSwitch(&c);
    benchmark::DoNotOptimize(probes.data());
    benchmark::DoNotOptimize(cams.data());
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / 16);
  if (!probes[0].Busy || !cams[0].InOperation) state.SkipWithError("the blocks stopped");
  zrbench::reportFloor(state, path, [&] { hand_cycle(x, hp, hc); });
  auto idle = [&] {
    unsigned n = 0;
    for (auto& b : probes) n += b.Execute;
    for (auto& c : cams) n += c.Enable;
    benchmark::DoNotOptimize(n);
  };
  state.counters["x_idle"] = zrbench::floorRatio(path, idle);
}
BENCHMARK(BM_McProbeCycle);

void kv_records(MC_KV_DigitalCamSwitch_typ& c, unsigned cams, unsigned records) {
  for (unsigned r = 0; r < MC_KV_CAM_RECORDS; ++r)
    for (unsigned m = 0; m < MC_KV_CAMS; ++m) {
      const bool on = r < records && m < cams;
      c.Records[r].FirstOnPosition[m] = on ? static_cast<float>(m) * 5.0f : 0.0f;
      c.Records[r].LastOnPosition[m] = on ? static_cast<float>(m) * 5.0f + 2.0f : 0.0f;
    }
}

// The probes' hand-written cycle of BM_McProbeCycle and the extended cam switches' own.
void hand_kv_cycle(Rig& x, std::vector<MC_TouchProbe_typ>& p, std::vector<MC_KV_DigitalCamSwitch_typ>& s) {
  std::vector<MC_DigitalCamSwitch_typ> none;
  hand_cycle(x, p, none);
  const uint8_t* img = x.rig.mcmod(0)->cyc.image;
  for (auto& b : s) {
    const int run = b.Enable && !(b.SelectRecord && !b.selectTaken) && !(b.UpdateRecord && !b.updateTaken) &&
                    !(b.UpdateTrackOptions && !b.trackTaken) && b.EnableDigitalOutput == b.digOutEnabled;
    b.InOperation = b.Busy = static_cast<uint8_t>(run);
    b.RecordSelected = b.selectedLatch;
    b.RecordUpdated = b.updatedLatch;
    b.TrackOptionsUpdated = b.trackLatch;
    b.ActiveRecord = img[b.readOffsetRecord];
    b.OutputState = static_cast<uint8_t>(b.ReadOutputState && ((img[b.readOffsetBits] >> (b.bitPos[0] - 1u)) & 1u));
    b.Error = b.errorLatch;
    b.ErrorID = b.internalError;
  }
  benchmark::DoNotOptimize(s.data());
}

void BM_McKvProbeCycle(benchmark::State& state) {
  Rig x;
  std::vector<MC_TouchProbe_typ> probes(8);
  std::vector<MC_KV_DigitalCamSwitch_typ> cams(8);
  for (unsigned i = 0; i < 8; ++i) {
    MC_TouchProbe_typ& b = probes[i];
    b.Axis = x.rig.ax(0);
    b.TriggerInput = {20, 0, 11, static_cast<uint8_t>(i + 1)};
    b.Execute = 1;
    for (int k = 0; k < 40 && b.state != 10; ++k) {
      MC_TouchProbe(&b);
      x.serve();
      if (b.state >= 6) std::memcpy(x.rig.mcmod(0)->cyc.image + b.readOffset, &b.lastLatched, 4);
    }
    MC_KV_DigitalCamSwitch_typ& c = cams[i];
    std::memset(&c, 0, sizeof c);
    c.Axis = x.rig.ax(1);
    c.OutputAxis = x.rig.ax(0);
    kv_records(c, 16, 1);
    c.ReadOutputState = 1;
    c.Enable = 1;
    for (int k = 0; k < 60 && c.state != 18; ++k) {
      MC_KV_DigitalCamSwitch(&c);
      x.serve();
    }
  }
  for (unsigned i = 0; i < 8; ++i)
    if (probes[i].state != 10 || cams[i].state != 18) {
      state.SkipWithError("the blocks do not run");
      return;
    }
  auto hp = probes;
  auto hc = cams;
  auto path = [&] {
    for (auto& c : cams) MC_KV_DigitalCamSwitch(&c);
    for (auto& b : probes) MC_TouchProbe(&b);
    benchmark::DoNotOptimize(probes.data());
    benchmark::DoNotOptimize(cams.data());
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / 16);
  if (!probes[0].Busy || !cams[0].InOperation) state.SkipWithError("the blocks stopped");
  zrbench::reportFloor(state, path, [&] { hand_kv_cycle(x, hp, hc); });
  auto idle = [&] {
    unsigned n = 0;
    for (auto& b : probes) n += b.Execute;
    for (auto& c : cams) n += c.Enable;
    benchmark::DoNotOptimize(n);
  };
  state.counters["x_idle"] = zrbench::floorRatio(path, idle);
}
BENCHMARK(BM_McKvProbeCycle);

// The lists of one configuration and stop, written by hand into a list array.
struct HandList {
  MC_PAR_ENTRY e[MC_PAR_LIST_ENTRIES];
  unsigned n = 0, lists = 0;
  template <class T>
  void put(uint16_t par, T v) {
    MC_PAR_ENTRY& x = e[n++];
    x.ParID = par;
    std::memcpy(x.Value, &v, sizeof v);
    x.ValueLength = sizeof v;
    x.pShadow = nullptr;
  }
  void close() {
    benchmark::DoNotOptimize(e);
    ++lists;
    n = 0;
  }
};
void hand_configure(HandList& l, const MC_KV_DigitalCamSwitch_typ& c, float factor) {
  const uint16_t s = c.camSlot, b = static_cast<uint16_t>(0xAA00u + c.bitSlot[0]);
  const auto cc = [&](unsigned k) { return static_cast<uint16_t>(0xA200u + s + 8u * k); };
  for (uint8_t r = 0; r < MC_KV_CAM_RECORDS; ++r) {
    l.put<uint8_t>(cc(15), r);
    l.put<uint16_t>(cc(8), 64);
    unsigned m = 0;
    for (; m < MC_KV_CAMS && c.records[r].LastOnPosition[m] != 0.0f; ++m) {
      l.put<uint16_t>(cc(9), static_cast<uint16_t>(m + 1));
      l.put<float>(cc(10), c.records[r].FirstOnPosition[m] * factor);
      l.put<float>(cc(11), c.records[r].LastOnPosition[m] * factor);
      if (l.n > 126) l.close();
    }
    l.put<uint16_t>(cc(8), static_cast<uint16_t>(m));
  }
  if (l.n > 95) l.close();
  l.put<uint16_t>(cc(0), 0);
  l.put<uint16_t>(cc(1), 412);
  l.put<uint32_t>(cc(2), 0);
  l.put<uint32_t>(cc(3), 0x40000000);
  for (unsigned k = 4; k <= 7; ++k) l.put<float>(cc(k), 0.0f);
  l.put<uint8_t>(cc(16), 0);
  l.put<uint8_t>(cc(17), 2);
  l.put<uint16_t>(cc(0), 2);
  const unsigned p = c.bitPos[0];
  l.put<uint32_t>(static_cast<uint16_t>(b + 8u * p), 255);
  l.put<uint32_t>(static_cast<uint16_t>(b + 8u * (8 + p)), p - 1u);
  l.put<uint16_t>(static_cast<uint16_t>(b + 8u * (16 + p)), cc(12));
  l.put<uint16_t>(b, 4);
  l.close();
  l.put<uint16_t>(cc(0), 0);
  l.put<uint16_t>(cc(12), 0);
  l.close();
}

void BM_McKvCamSwitchConfigure(benchmark::State& state) {
  Rig x;
  auto c = std::make_unique<MC_KV_DigitalCamSwitch_typ>();
  std::memset(c.get(), 0, sizeof *c);
  c->Axis = x.rig.ax(1);
  c->OutputAxis = x.rig.ax(0);
  kv_records(*c, 64, 5);
  unsigned calls = 0;
  size_t lists = 0;
  auto path = [&] {
    const size_t before = x.rig.calls.size();
    unsigned n = 0;
    c->Enable = 1;
    for (; n < 200 && c->state != 18; ++n) {
      MC_KV_DigitalCamSwitch(c.get());
      x.serve();
    }
    c->Enable = 0;
    for (; n < 220 && (c->Busy || c->state != 0); ++n) {
      MC_KV_DigitalCamSwitch(c.get());
      x.serve();
    }
    calls = n;
    lists = x.rig.calls.size() - before;
    x.rig.calls.clear();
    x.served = 0;
  };
  path();  // the first start creates the instances and the cyclic read
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / calls);
  if (c->state != 0 || c->Error) state.SkipWithError("the block did not configure and stop");
  state.counters["calls"] = calls;
  state.counters["lists"] = static_cast<double>(lists);
  state.counters["calls_per_list"] = lists ? calls / static_cast<double>(lists) : 0;
  HandList hand;
  const float factor = static_cast<float>(x.rig.obj(1)->factor);
  zrbench::reportFloor(state, path, [&] { hand_configure(hand, *c, factor); });
}
BENCHMARK(BM_McKvCamSwitchConfigure);

}  // namespace

BENCHMARK_MAIN();
