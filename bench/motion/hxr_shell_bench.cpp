// Benchmarks of the device-controller library's cyclic shell, each with its floor:
// a cyclic parameter request against a hand-written switch over the same values; an
// acyclic round trip through the shared buffers against the same hand-over written
// plainly (request copied in and flagged, the dispatcher called, answer copied out),
// and a simulated drive node's round trip with the library as the drive against the
// node's ParID store;
// an idle cycle of 1, 16 and 253 axes against copying the axes' exchange records; the
// segment heap against the host's malloc. Kernel and heap allocations per cycle are
// reported too (there are none).
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "hxr_bench_rig.hpp"
#include "hxr_heap.h"
#include "hxr_msg.h"
#include "hxr_net_drive.h"
#include "hxr_start.h"
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/fault.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"

namespace {

struct Rig {
  struct Axis {
    HxrCycParRecord req{}, resp{};
    HxrAcycBuffer acyc[2]{};
    uint8_t to[32]{}, from[40]{};
  };
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  std::vector<HxrAxisCfg> axes;
  std::vector<Axis> buf;
  uint32_t systime = 0;
  std::unique_ptr<HxrInst> inst{new HxrInst};
  explicit Rig(unsigned n) : axes(n), buf(n) {
    hxr_bench_if(cfg, ifc, axes.data(), n, systime);
    for (unsigned i = 0; i < n; ++i)
      hxr_bench_axis(axes[i], static_cast<uint16_t>(i + 1), buf[i].req, buf[i].resp, buf[i].acyc, buf[i].to, buf[i].from, 20);
    hxr_inst_init(inst.get());
    ok = hxr_start(inst.get(), &cfg, nullptr) == 0;
  }
  void cycle() {
    systime += 1000;
    hxr_cyclic_inst(inst.get());
  }
  bool ok = false;
};

void BM_CyclicRequest(benchmark::State& st) {
  zr_platform_reset();
  Rig r(1);
  if (!r.ok) return st.SkipWithError("start failed");
  HxrInst* h = r.inst.get();
  h->glax = &h->hxr_if_cfg.ifs[0].data[0];
  HxrCycParRecord& req = r.buf[0].req;
  HxrCycParRecord& resp = r.buf[0].resp;
  req.par_id = 584;
  uint8_t seq = 0;
  auto path = [&] {
    req.sequence = ++seq;
    orv_bsys_msg_cyc(h, &req, &resp);
    benchmark::DoNotOptimize(resp.data[0]);
  };
  const int32_t* values[3] = {&h->glax->pv.p584, &h->glax->pv.p585, &h->glax->pv.p649};
  auto floor = [&] {  // the same answer from a hand-written switch
    req.sequence = ++seq;
    resp.par_id = req.par_id;
    switch (req.par_id) {
      case 584: std::memcpy(resp.data, values[0], 4); break;
      case 585: std::memcpy(resp.data, values[1], 4); break;
      case 649: std::memcpy(resp.data, values[2], 4); break;
      default: resp.par_id = 0xFFFF; break;
    }
    resp.service = req.service;
    resp.sequence = req.sequence;
    benchmark::DoNotOptimize(resp.data[0]);
  };
  for (auto _ : st) path();
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_CyclicRequest);

void BM_AcyclicRoundTrip(benchmark::State& st) {
  zr_platform_reset();
  Rig r(1);
  if (!r.ok) return st.SkipWithError("start failed");
  HxrInst* h = r.inst.get();
  HxrAxis* hx = &h->hxr_if_cfg.ifs[0].axes[0];
  HxrAcycBuffer* b = r.buf[0].acyc;
  const uint8_t frame[4] = {1, 0, 0x1C, 0x04};  // read 1052
  uint8_t answer[16];
  auto path = [&] {  // the manager's side: request in, the library's exchange, answer out
    std::memcpy(b[0].frame, frame, 4);
    b[0].length = 4;
    __atomic_store_n(&b[0].flag, 1u, __ATOMIC_RELEASE);
    hxr_com_cycle_start(h, hx);
    std::memcpy(answer, b[1].frame, 10);
    __atomic_store_n(&b[1].flag, 0u, __ATOMIC_RELEASE);
    benchmark::DoNotOptimize(answer[4]);
  };
  struct Plain {
    uint8_t request[16], reply[16];
    uint32_t length = 0, requestFlag = 0, replyFlag = 0;
  } plain;
  auto floor = [&] {  // the same hand-over written plainly around the dispatcher
    std::memcpy(plain.request, frame, 4);
    plain.length = 4;
    __atomic_store_n(&plain.requestFlag, 1u, __ATOMIC_RELEASE);
    if (__atomic_load_n(&plain.requestFlag, __ATOMIC_ACQUIRE) == 1u && plain.length == 4) {
      h->glax = hx->ax;
      benchmark::DoNotOptimize(orv_bsys_msg_acyc(h, plain.request, plain.reply));
      __atomic_store_n(&plain.requestFlag, 0u, __ATOMIC_RELEASE);
      __atomic_store_n(&plain.replyFlag, 1u, __ATOMIC_RELEASE);
    }
    std::memcpy(answer, plain.reply, 10);
    __atomic_store_n(&plain.replyFlag, 0u, __ATOMIC_RELEASE);
    benchmark::DoNotOptimize(answer[4]);
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_AcyclicRoundTrip);

// The drive node's acyclic round trip (the dispatcher of BM_AcyclicRoundTrip of the NC
// manager's benchmarks) with the library as the drive, against the node's ParID store.
void BM_NetDriveRoundTrip(benchmark::State& st) {
  zr_platform_reset();
  hxr_net_forget();
  ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
  if (zr_plk_add_interface(&ifc) != 0 || zr_plk_add_node(1, 1, FALSE) != 0 || zr_plk_add_node(1, 2, FALSE) != 0)
    return st.SkipWithError("no network");
  HxrNetBehaviour b{};
  if (hxr_net_drive_add(1, 1000, 1, 1, nullptr, 0, &b) != 0 ||
      zr_drive_set_behaviour(1, 1, reinterpret_cast<const ZR_DRIVE_BEHAVIOUR*>(&b)) != 0)
    return st.SkipWithError("no library drive");
  const ZR_DRIVE_PARID_DESC pars[] = {{584, 4}};
  zr_drive_set_parids(1, 2, pars, 1);
  const uint8_t frame[4] = {1, 0, 0x48, 0x02};  // read 584
  uint8_t answer[16];
  UDINT n = 0;
  auto path = [&] { benchmark::DoNotOptimize(zr_drive_dispatch_acyclic(1, 1, frame, 4, answer, sizeof answer, &n)); };
  auto floor = [&] { benchmark::DoNotOptimize(zr_drive_dispatch_acyclic(1, 2, frame, 4, answer, sizeof answer, &n)); };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
  hxr_net_forget();
}
BENCHMARK(BM_NetDriveRoundTrip);

void BM_IdleCycle(benchmark::State& st) {
  zr_platform_reset();
  const unsigned n = static_cast<unsigned>(st.range(0));
  Rig r(n);
  if (!r.ok) return st.SkipWithError("start failed");
  std::vector<Rig::Axis> copy(n);
  auto path = [&] { r.cycle(); };
  auto floor = [&] {  // each axis's exchange records read and written once
    for (unsigned i = 0; i < n; ++i) std::memcpy(&copy[i], &r.buf[i], sizeof copy[i]);
    benchmark::DoNotOptimize(copy.data());
  };
  zrbench::HeapCounter heap;
  const uint32_t kernel_before = zr_fault_checks("rtk.memory");
  for (auto _ : st) path();
  heap.report(st);
  st.counters["kernel_allocs_per_op"] =
      benchmark::Counter(static_cast<double>(zr_fault_checks("rtk.memory") - kernel_before) / static_cast<double>(st.iterations()));
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_IdleCycle)->Arg(1)->Arg(16)->Arg(253);

void BM_SegmentHeap(benchmark::State& st) {
  zr_platform_reset();
  std::unique_ptr<HxrInst> h(new HxrInst);
  hxr_inst_init(h.get());
  if (init_orv_malloc(h.get(), 65536)) return st.SkipWithError("no segment");
  void* keep[8];
  for (auto& k : keep) k = orv_malloc(h.get(), 64);  // a few blocks in front
  orv_free(h.get(), keep[3]);
  auto path = [&] {
    void* p = orv_malloc(h.get(), 100);
    benchmark::DoNotOptimize(p);
    orv_free(h.get(), p);
  };
  auto floor = [&] {
    void* p = std::malloc(100);
    benchmark::DoNotOptimize(p);
    std::free(p);
  };
  for (auto _ : st) path();
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_SegmentHeap);

}  // namespace

BENCHMARK_MAIN();
