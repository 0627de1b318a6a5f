// The parameter channels and the action entry over one simulated drive: an acyclic round
// trip (read ParID 1052) through the drive network library and the task simulator
// against the drive's dispatcher answering the same request directly; one action-entry
// call (a command accepted, then ended as its step would end it) against taking the busy
// flag alone; one cyclic request and its poll against copying the two frames. Each
// reports x_floor and the platform heap calls per operation.
#include <benchmark/benchmark.h>
#include "cmd/nc_action.h"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "nc_drive_fixture.hpp"

namespace {
struct Bench : NcDriveFixture {
  RTK_HANDLE exchanger = 0;
  ErrorRecord err{};
  unsigned result = 0;
  Bench() {
    build(false);
    allocate_axis();
    RtkCreateTask("exchange", 10, 0x4000, &body, this, &exchanger);
    zr_task_run_for(0);
  }
  // A simulated task that makes one blocking exchange per event, as the idle task does.
  static void body(void* a) {
    auto* b = static_cast<Bench*>(a);
    for (;;) {
      UDINT ev;
      RtkWaitTaskEvents(1, RTK_WAIT_FOREVER, &ev);
      b->result = acyc_requ_wait_resp(b->m, &b->err, 1052, 0, 0, 2, 1, 0, 0);
    }
  }
  void round_trip() {
    RtkSendTaskEvents(exchanger, 1);
    zr_task_run_for(0);
  }
};

Bench& bench() {
  static Bench* b = new Bench;
  return *b;
}

void BM_AcyclicRoundTrip(benchmark::State& st) {
  Bench& b = bench();
  const uint8_t frame[4] = {1, 0, 0x1C, 0x04};
  uint8_t answer[16];
  auto path = [&] { b.round_trip(); };
  auto floor = [&] {
    UDINT n = 0;
    benchmark::DoNotOptimize(zr_drive_dispatch_acyclic(NcDriveFixture::kBus, NcDriveFixture::kNode, frame, 4, answer,
                                                       sizeof answer, &n));
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  if (b.result != 0) st.SkipWithError("the exchange failed");
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_AcyclicRoundTrip);

void BM_ActionEntry(benchmark::State& st) {
  Bench& b = bench();
  NC_OBJ_ELE* e = b.ax_ele;
  NC_CHANNEL_CMD* ch = &b.m->channel[0];
  auto path = [&] {
    benchmark::DoNotOptimize(ncaction_hw(e, 2, 512));
    e->cmd_busy = 0;  // ended, as the group initialisation's step would end it
    e->cmd_pending = 0;
    ch->pending = 0;
  };
  auto floor = [&] {
    benchmark::DoNotOptimize(sem_alloc(&e->cmd_busy, b.l->cs_cmd));
    e->cmd_busy = 0;
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_ActionEntry);

void BM_CyclicRequestAndPoll(benchmark::State& st) {
  Bench& b = bench();
  NC_CYC_PAR_REQ* r = nc_cyc_par(b.m, 0);
  uint8_t drive_side[12];
  auto path = [&] {
    r->par_id = 1052;
    cyc_par_requ(b.m, &b.err, 0, 1, 0);
    std::memcpy(r->resp, r->req, 12);  // the drive's answer, carried in the cyclic data
    benchmark::DoNotOptimize(cyc_par_resp(b.m, &b.err, 0));
  };
  auto floor = [&] {
    std::memcpy(drive_side, r->req, 12);
    std::memcpy(r->resp, drive_side, 12);
    benchmark::DoNotOptimize(r->resp[11]);
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_CyclicRequestAndPoll);
}  // namespace
