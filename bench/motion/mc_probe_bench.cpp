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
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "../../tests/motion/mc_library/core/mc_channel_rig.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "orv10/mc/mc_probe.h"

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

}  // namespace

BENCHMARK_MAIN();
