// The parameter channels and the action entry over one simulated drive: an acyclic round
// trip (read ParID 1052) made by a simulated task through the manager's exchange,
// against the request and the answer copied plainly through two queues of the same
// shape as the channel's (frames of 16 bytes, a length each), the drive's side answering
// with the ParID's value, its ParID checked (x_floor); and against the same round trip
// made by a second task woken the same way with the drive network library's own calls
// (x_net: the simulated network's plumbing that both share): the same request frame
// written with plAcycWrite on an acyclic channel of its own to the same drive,
// plAcycRead polled with a zero sleep between the tries until the answer is there, its
// ParID checked; one action-entry
// call (a command accepted, then ended as its step would end it) against the same
// acceptance written plainly: the element's validity, the caller's program asked of the
// platform, the busy flag taken under a host mutex (the manager takes it under its
// command section), the command's state, parameter and mode stored and its init group's
// bits cleared, the pending marks and the channel's count set under a second host mutex
// (the manager's global-variables section), then ended the same way; one cyclic request and its poll against a plain channel of the same
// frames: the request written (ParID, service, the next sequence number) unless one is
// waiting, both frames recorded in a plain trace ring of entries shaped as the
// manager's (time stamp from the same platform clock, channel id, eight data bytes,
// service, sequence, object), each record under a host mutex since the ring is shared
// with the other tracing threads, as the manager records under the trace's section,
// the answer taken when its sequence number is the request's (ParID, error check).
// Each reports x_floor and the platform heap calls per operation.
#include <benchmark/benchmark.h>
#include <cstring>
#include <mutex>
#include "cmd/nc_action.h"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "nc_drive_fixture.hpp"

namespace {
struct Bench : NcDriveFixture {
  RTK_HANDLE exchanger = 0, plainExchanger = 0;
  ErrorRecord err{};
  unsigned result = 0, plainResult = 0;
  UDINT plainChannel = 0;
  Bench() {
    build(false);
    allocate_axis();
    RtkCreateTask("exchange", 10, 0x4000, &body, this, &exchanger);
    plAcycOpen("PL1/1/253", 2, &plainChannel);
    RtkCreateTask("plainExchange", 10, 0x4000, &plainBody, this, &plainExchanger);
    zr_task_run_for(0);
  }
  // The floor's task: the same request by the library's calls, polled with zero sleeps.
  static void plainBody(void* a) {
    auto* b = static_cast<Bench*>(a);
    const uint8_t frame[4] = {1, 0, 0x1C, 0x04};
    for (;;) {
      UDINT ev;
      RtkWaitTaskEvents(1, RTK_WAIT_FOREVER, &ev);
      UDINT sent = 0, received = 0;
      uint8_t answer[16];
      UINT st = plAcycWrite(b->plainChannel, frame, sizeof frame, &sent);
      while (st == PL_OK && (st = plAcycRead(b->plainChannel, answer, sizeof answer, &received)) == PL_ERR_NO_DATA)
        RtkSleepTaskUsec(0);
      uint16_t par = 0;
      if (received >= 4) std::memcpy(&par, answer + 2, 2);
      b->plainResult = st == PL_OK && par == 1052 ? 0u : 1u;
    }
  }
  void plain_round_trip() {
    RtkSendTaskEvents(plainExchanger, 1);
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

// A plain queue of acyclic frames, of the channel's shape: a ring of frames of 16 bytes
// with their lengths.
struct FrameQueue {
  struct Frame {
    uint8_t data[16];
    uint32_t len;
  };
  Frame ring[4];
  unsigned head = 0, tail = 0;
  bool put(const uint8_t* d, uint32_t n) {
    if (head - tail == 4 || n > 16) return false;
    Frame& f = ring[head++ % 4];
    std::memcpy(f.data, d, n);
    f.len = n;
    return true;
  }
  bool take(uint8_t* d, uint32_t cap, uint32_t* n) {
    if (head == tail) return false;
    const Frame& f = ring[tail++ % 4];
    *n = f.len < cap ? f.len : cap;
    std::memcpy(d, f.data, *n);
    return true;
  }
};

void BM_AcyclicRoundTrip(benchmark::State& st) {
  Bench& b = bench();
  auto path = [&] { b.round_trip(); };
  FrameQueue toDrive, fromDrive;
  unsigned plainResult = 1;
  auto floor = [&] {
    const uint8_t frame[4] = {1, 0, 0x1C, 0x04};
    toDrive.put(frame, sizeof frame);
    uint8_t req[16], answer[16];
    uint32_t n = 0, received = 0;
    if (toDrive.take(req, sizeof req, &n) && n >= 4) {  // the drive: the ParID's value
      uint8_t reply[8] = {req[0], req[1], req[2], req[3], 0x10, 0x27, 0, 0};
      fromDrive.put(reply, sizeof reply);
    }
    const bool got = fromDrive.take(answer, sizeof answer, &received);
    uint16_t par = 0;
    if (got && received >= 4) std::memcpy(&par, answer + 2, 2);
    plainResult = par == 1052 ? 0u : 1u;
    benchmark::DoNotOptimize(answer);
  };
  auto net = [&] { b.plain_round_trip(); };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  if (b.result != 0) st.SkipWithError("the exchange failed");
  floor();
  if (plainResult != 0) st.SkipWithError("the plain exchange failed");
  net();
  if (b.plainResult != 0) st.SkipWithError("the network library's exchange failed");
  zrbench::reportFloor(st, path, floor);
  st.counters["x_net"] = zrbench::floorRatio(path, net);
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
  struct Plain {
    std::mutex busyLock, glvarLock;
    uint8_t busy = 0, pending = 0, end = 0, mode = 0, allInit = 1, groupFlag = 1, result = 1;
    uint16_t state = 0, param = 0, initGroups = 0xFFFF;
    uint32_t channelPending = 0;
  } plain;
  using ProgramIdFn = UDINT (*)(void);
  auto floor = [&] {
    if (e->self != e || !e->module) return;
    const auto programId = reinterpret_cast<ProgramIdFn>(b.l->zr_funct.pTcGetCurrentProgramId);
    benchmark::DoNotOptimize(programId ? programId() : 0u);
    {
      std::lock_guard<std::mutex> g(plain.busyLock);
      if (plain.busy) return;
      plain.busy = 1;
    }
    plain.allInit = plain.groupFlag = plain.result = 0;
    plain.initGroups &= static_cast<uint16_t>(~1u);
    plain.state = 1;
    plain.param = 0;
    plain.mode = 0;
    {
      std::lock_guard<std::mutex> g(plain.glvarLock);
      plain.end = 0;
      plain.pending |= 1u;
      ++plain.channelPending;
    }
    benchmark::DoNotOptimize(plain);
    plain.busy = 0;  // ended, as the path's command is ended
    plain.pending = 0;
    plain.channelPending = 0;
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
  MC_NC_LIST* list = b.l;
  struct Plain {
    uint8_t req[12] = {}, resp[12] = {};
    bool waiting = false;
    uint32_t cycle = 0;
    uint16_t respParId = 0;
    std::mutex lock;  // the ring is shared with every thread that traces
    NET_TRACE_ENTRY trace[64];
    unsigned traced = 0;
    uint32_t newest = 0;
    void record(MC_NC_LIST* l, uint32_t id, const uint8_t* frame, uint8_t objType) {
      std::lock_guard<std::mutex> g(lock);
      NET_TRACE_ENTRY& t = trace[traced++ % 64];
      t.time = l->zr_funct.pSiosGetTimeStamp ? l->zr_funct.pSiosGetTimeStamp() : RtkReadUsecCounter();
      t.id = id;
      std::memcpy(t.data, frame, 8);
      t.service = frame[10];
      t.sequence = frame[11];
      t.obj_type = objType;
      t.obj_index = 0;
      newest = t.time;
    }
  } plain;
  auto path = [&] {
    r->par_id = 1052;
    cyc_par_requ(b.m, &b.err, 0, 1, 0);
    std::memcpy(r->resp, r->req, 12);  // the drive's answer, carried in the cyclic data
    benchmark::DoNotOptimize(cyc_par_resp(b.m, &b.err, 0));
  };
  auto floor = [&] {
    const uint16_t par = 1052;
    if (!plain.waiting) {
      std::memcpy(plain.req, &par, 2);
      plain.req[10] = 0;
      plain.req[11] = static_cast<uint8_t>(plain.req[11] + 1);
      plain.cycle = b.l->cycle_counter;
      plain.waiting = true;
      plain.record(list, 1, plain.req, 1);
    }
    std::memcpy(plain.resp, plain.req, 12);  // the drive's answer
    if (plain.resp[11] == plain.req[11]) {
      std::memcpy(&plain.respParId, plain.resp, 2);
      const bool error = plain.respParId == NC_NET_PARID_ERROR;
      benchmark::DoNotOptimize(error);
      plain.record(list, 2, plain.resp, 1);
      plain.waiting = false;
    }
    benchmark::DoNotOptimize(plain.respParId);
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  zrbench::reportFloor(st, path, floor);
}
BENCHMARK(BM_CyclicRequestAndPoll);
}  // namespace
