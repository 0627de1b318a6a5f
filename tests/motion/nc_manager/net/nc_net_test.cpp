// The parameter channels over one simulated drive: the blocking exchange with repeats and
// its channel flag, its time against the drive's latency, the polled form, errors of the drive, the drive's ParID lengths, the
// broadcast channel, the trace-on-error switch, foreign sequence counters, the cyclic
// channel's cycles and time-out, and three requests in flight.
#include <gtest/gtest.h>
#include "nc_drive_fixture.hpp"
#include "nc_par_desc.h"
#include "nc_trace.h"
#include "zr/sim/clock.h"
#include <vector>

namespace {
class NcNet : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override { build(false); }
  void TearDown() override { zr_platform_reset(); }
  NC_ACYC_CHANNEL* ch() { return nc_acyc(m); }
  UDINT drive_requests() { return zr_drive_log_count(kBus, kNode); }
  // One blocking exchange in a simulated task (as the idle task runs it).
  unsigned exchange(uint16_t par_id, uint8_t service, uint16_t req_len, uint16_t resp_len, uint8_t repeats,
                    ErrorRecord* err) {
    unsigned r = 99;
    in_task([&] { r = acyc_requ_wait_resp(m, err, par_id, service, req_len, resp_len, 1, 0, repeats); });
    return r;
  }
};

TEST_F(NcNet, BlockingReadOnASilentDriveRepeatsThenTimesOut) {
  zr_drive_lose(kBus, kNode, ZR_DRIVE_LOSE_REQUEST, ZR_DRIVE_FOREVER);
  ErrorRecord err{};
  const uint64_t t0 = zr_clock_now_us();
  EXPECT_EQ(exchange(1052, 0, 0, 2, 2, &err), 1u);
  EXPECT_EQ(drive_requests(), 3u);  // the frame and two repeats, all with one sequence counter
  ZR_DRIVE_LOG a{}, b{};
  ASSERT_TRUE(zr_drive_log_get(kBus, kNode, 0, &a));
  ASSERT_TRUE(zr_drive_log_get(kBus, kNode, 2, &b));
  EXPECT_EQ(a.sequence, b.sequence);
  EXPECT_EQ(err.ParID, 1052u);
  EXPECT_EQ(err.Number, NC_NET_ERR_TIMEOUT_READ);
  EXPECT_EQ(err.Info, kAcycTimeoutTicks * 10000u);
  EXPECT_GE(zr_clock_now_us() - t0, 3u * kAcycTimeoutTicks * 10000u);  // the time-out restarts per repeat
  EXPECT_EQ(ch()->flag, 0u);
  EXPECT_EQ(ch()->outstanding, 0u);
  EXPECT_EQ(ch()->repeat_count, 2u);
}

TEST_F(NcNet, BlockingReadAnswersTheDrivesValueAndLeavesTheRecordUntouched) {
  const uint16_t v = 0xBEEFu;  // the boot state is a UI2
  zr_drive_store_put(kBus, kNode, 0, 1052, &v, 2);
  zr_drive_set_latency(kBus, kNode, 25'000, 0);
  ErrorRecord err{7, 7, 7};
  EXPECT_EQ(exchange(1052, 0, 0, 2, 0, &err), 0u);
  EXPECT_EQ(err.Number, 7u);
  uint16_t got = 0;
  std::memcpy(&got, ch()->resp + 4, 2);
  EXPECT_EQ(got, v);
  EXPECT_EQ(ch()->resp_par_id, 1052u);
  EXPECT_EQ(ch()->flag, 0u);
}

// The manager polls for the answer with zero sleeps: as on the controller, the answer is
// taken once the drive has sent it (its latency), at the latest a network cycle later,
// not at the next 10 ms tick.
TEST_F(NcNet, BlockingReadTakesTheDrivesLatencyNotATick) {
  constexpr UDINT kNetworkCycleUs = 1000;  // the interface's cycle
  for (UDINT latency : {800u, 2'000u, 12'500u}) {
    SCOPED_TRACE(latency);
    zr_drive_set_latency(kBus, kNode, latency, 0);
    ErrorRecord err{};
    unsigned r = 99;
    uint64_t took = 0;
    in_task([&] {
      const uint64_t t0 = zr_clock_now_us();
      r = acyc_requ_wait_resp(m, &err, 1052, 0, 0, 2, 1, 0, 0);
      took = zr_clock_now_us() - t0;
    });
    EXPECT_EQ(r, 0u);
    EXPECT_GE(took, latency);
    EXPECT_LE(took, latency + kNetworkCycleUs);
  }
}

TEST_F(NcNet, DriveErrorAnswerToAWriteFillsTheRecord) {
  zr_drive_error(kBus, kNode, 110, 1234, 5, FALSE);
  const uint16_t v = 9;  // the simulation mode command is a UI2
  std::memcpy(ch()->req + 4, &v, 2);
  ErrorRecord err{};
  EXPECT_EQ(exchange(110, 1, 2, 0, 0, &err), 1u);
  EXPECT_EQ(err.ParID, 110u);
  EXPECT_EQ(err.Number, 1234u);
  EXPECT_EQ(err.Info, 5u);
  // Once: the next write is stored.
  err = ErrorRecord{};
  EXPECT_EQ(exchange(110, 1, 2, 0, 0, &err), 0u);
  uint16_t stored = 0;
  zr_drive_store_get(kBus, kNode, 0, 110, &stored, 2);
  EXPECT_EQ(stored, 9u);
  // An unknown ParID is the drive's error 1.
  EXPECT_EQ(exchange(4711, 0, 0, 4, 0, &err), 1u);
  EXPECT_EQ(err.ParID, 4711u);
  EXPECT_EQ(err.Number, 1u);
}

// The drive answers every ParID of the descriptor source table with the bytes its
// descriptor gives: 1052 and 110 are UI2, 1011 five bytes of date and time, 1438 a data
// block's 4-byte length, 1060 a 6-byte segment.
TEST_F(NcNet, DriveAnswersEachCatalogueParIdWithItsDescriptorsLength) {
  std::vector<uint8_t> desc(NC_PAR_DESC_SIZE);
  nc_par_desc_build(desc.data());
  const struct { uint16_t par_id; uint32_t length; } known[] = {
      {1052, 2}, {110, 2}, {129, 1}, {1011, 5}, {1438, 4}, {1060, 6}, {1001, 4}};
  for (const auto& k : known) EXPECT_EQ(nc_pd_len(desc.data(), k.par_id), k.length) << k.par_id;
  uint32_t answered = 0;
  for (uint32_t i = 0; i < nc_par_src_count; ++i) {
    const uint16_t id = nc_par_src[i].par_id;
    const uint32_t want = nc_pd_len(desc.data(), id);
    if (want == NC_PAR_NO_DESC || want == 0) continue;
    const uint8_t frame[4] = {1, 0, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
    uint8_t answer[4 + ZR_DRIVE_DATA_MAX];
    UDINT n = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(kBus, kNode, frame, 4, answer, sizeof answer, &n)) << id;
    ASSERT_GE(n, 4u) << id;
    EXPECT_EQ(answer[2] | answer[3] << 8, id) << id;  // the ParID, not an error answer
    EXPECT_EQ(n - 4u, want) << id;
    ++answered;
  }
  EXPECT_GT(answered, 500u);
}

// The library's calls failing, on the module channel and the broadcast channel: each
// exchange ends with its own number and the call's status as information, and leaves the
// channel free, nothing outstanding and the trace-on-error switch off.
namespace {
UDINT g_writes = 0, g_write_fails_from = 0;  // the n-th write and every later one fail
bool g_read_fails = false;
constexpr uint16_t kCallStatus = PL_ERR_HANDLE;
uint16_t failing_write(uint32_t h, const void* frame, uint32_t length, uint32_t* sent) {
  ++g_writes;
  if (g_write_fails_from && g_writes >= g_write_fails_from) return kCallStatus;
  return plAcycWrite(h, frame, length, sent);
}
uint16_t failing_read(uint32_t h, void* buffer, uint32_t size, uint32_t* received) {
  if (g_read_fails) return kCallStatus;
  return plAcycRead(h, buffer, size, received);
}
}  // namespace

TEST_F(NcNet, FailingLibraryCallsEndTheExchangeWithTheirNumber) {
  plk.plAcycWrite = &failing_write;
  plk.plAcycRead = &failing_read;
  struct Case { const char* what; UDINT write_fails_from; bool read_fails; uint16_t par_id; uint8_t service;
                uint8_t repeats; bool silent; uint16_t number; UDINT drive_requests; };
  const Case cases[] = {
      {"send of a read", 1, false, 1052, 0, 0, false, NC_NET_ERR_WRITE_READ, 0},
      {"send of a write", 1, false, 110, 1, 0, false, NC_NET_ERR_WRITE_WRITE, 0},
      {"read of a read's answer", 0, true, 1052, 0, 0, false, NC_NET_ERR_READ_READ, 1},
      {"read of a write's answer", 0, true, 110, 1, 0, false, NC_NET_ERR_READ_WRITE, 1},
      {"repeat of a read on a silent drive", 2, false, 1052, 0, 2, true, NC_NET_ERR_WRITE_READ, 1},
  };
  for (const Case& k : cases) {
    g_writes = 0;
    g_write_fails_from = k.write_fails_from;
    g_read_fails = k.read_fails;
    if (k.silent) zr_drive_lose(kBus, kNode, ZR_DRIVE_LOSE_REQUEST, ZR_DRIVE_FOREVER);
    const UDINT before = drive_requests();
    ch()->trace_on_error = 1;
    ErrorRecord err{};
    EXPECT_EQ(exchange(k.par_id, k.service, k.service ? 2 : 0, k.service ? 0 : 2, k.repeats, &err), 1u) << k.what;
    EXPECT_EQ(err.ParID, k.par_id) << k.what;
    EXPECT_EQ(err.Number, k.number) << k.what;
    EXPECT_EQ(err.Info, kCallStatus) << k.what;
    EXPECT_EQ(drive_requests() - before, k.drive_requests) << k.what;
    EXPECT_EQ(ch()->flag, 0u) << k.what;
    EXPECT_EQ(ch()->outstanding, 0u) << k.what;
    EXPECT_EQ(ch()->trace_on_error, 0u) << k.what;
  }
  zr_drive_lose(kBus, kNode, ZR_DRIVE_LOSE_REQUEST, 0);
  // The polled form: a failing read ends the exchange at once.
  g_write_fails_from = 0;
  g_read_fails = true;
  ErrorRecord err{};
  ASSERT_TRUE(sem_alloc(&ch()->flag, l->cs_cmd));
  ASSERT_EQ(acyc_requ(m, &err, 110, 1, 2, ch()->handle, 1, 0), 0u);
  EXPECT_EQ(acyc_resp(m, &err, 110, 1, 0, 0), 0u);
  EXPECT_EQ(err.Number, NC_NET_ERR_READ_WRITE);
  EXPECT_EQ(err.Info, kCallStatus);
  EXPECT_EQ(ch()->flag, 0u);
  EXPECT_EQ(ch()->outstanding, 0u);
  // A write over the broadcast channel whose send fails.
  g_write_fails_from = 1;
  err = ErrorRecord{};
  EXPECT_EQ(acyc_requ(m, &err, 110, 1, 2, bcast, 1, 0), 1u);
  EXPECT_EQ(err.Number, NC_NET_ERR_BCAST_WRITE_WRITE);
  EXPECT_EQ(err.Info, kCallStatus);
  EXPECT_EQ(zr_plk_frame_count(kBus, ZR_PLK_BROADCAST), 0u);
}

TEST_F(NcNet, BroadcastReadIsNotSentAndAWriteIsRecordedAndTraced) {
  ch()->service = 0;
  ch()->frame_len = 4;
  EXPECT_EQ(nc_net_AcycWrite(m, bcast, 1, 0), 2u);
  EXPECT_EQ(zr_plk_frame_count(kBus, ZR_PLK_BROADCAST), 0u);
  ErrorRecord err{};
  EXPECT_EQ(acyc_requ(m, &err, 1052, 0, 0, bcast, 1, 0), 1u);
  EXPECT_EQ(err.Number, NC_NET_ERR_BCAST_WRITE_READ);
  const uint8_t seq = ch()->sequence;
  const uint32_t before = trace_count();
  EXPECT_EQ(acyc_requ(m, &err, 110, 1, 2, bcast, 1, 0), 0u);
  EXPECT_EQ(ch()->sequence, seq);  // the broadcast channel keeps the counter
  EXPECT_EQ(zr_plk_frame_count(kBus, ZR_PLK_BROADCAST), 1u);
  EXPECT_EQ(ch()->outstanding, 0u);
  ASSERT_EQ(trace_count(), before + 1);
  EXPECT_EQ(trace(before).id, m->trace_id[2]);
}

TEST_F(NcNet, RequestsAreTracedButTraceStatusReadsAndTheOneShotMarksTheFirstEntry) {
  ErrorRecord err{};
  get_p_netdat_NoNetTrace = 1;
  p_netdat_NoNetTrace = nullptr;
  const uint32_t before = trace_count();
  EXPECT_EQ(exchange(1052, 0, 0, 2, 0, &err), 0u);
  ASSERT_EQ(trace_count(), before + 2);  // the request and its answer
  EXPECT_EQ(p_netdat_NoNetTrace, &trace(before));
  EXPECT_EQ(get_p_netdat_NoNetTrace, 0u);
  EXPECT_EQ(trace(before).id, m->trace_id[10]);
  EXPECT_EQ(trace(before).sequence, ch()->sequence);
  // A read of the trace status is never traced as a request; its answer only when the
  // status byte changes.
  const uint32_t n = trace_count();
  EXPECT_EQ(exchange(129, 0, 0, 1, 0, &err), 0u);
  EXPECT_EQ(trace_count(), n);  // status 0, as last seen
  const uint8_t one = 1;
  zr_drive_store_put(kBus, kNode, 0, 129, &one, 1);
  EXPECT_EQ(exchange(129, 0, 0, 1, 0, &err), 0u);
  ASSERT_EQ(trace_count(), n + 1);
  EXPECT_EQ(trace(n).id, m->trace_id[3]);
  EXPECT_EQ(p_netdat_NoNetTrace, &trace(before));
}

TEST_F(NcNet, TraceOnErrorKeepsSuccessOutAndShowsAFailureWithItsRequest) {
  ErrorRecord err{};
  uint32_t before = trace_count();
  in_task([&] {
    ASSERT_TRUE(sem_alloc(&ch()->flag, l->cs_cmd));
    ch()->trace_on_error = 1;
    acyc_requ(m, &err, 1052, 0, 0, ch()->handle, 1, 0);
    EXPECT_EQ(acyc_wait_resp(m, &err, 1052, 0, 2, 0, 0), 0u);
  });
  EXPECT_EQ(trace_count(), before);
  EXPECT_EQ(ch()->trace_on_error, 0u);  // cleared at the end
  zr_drive_error(kBus, kNode, 1052, 77, 1, FALSE);
  in_task([&] {
    ASSERT_TRUE(sem_alloc(&ch()->flag, l->cs_cmd));
    ch()->trace_on_error = 1;
    acyc_requ(m, &err, 1052, 0, 0, ch()->handle, 1, 0);
    EXPECT_EQ(acyc_wait_resp(m, &err, 1052, 0, 2, 0, 0), 1u);
  });
  ASSERT_EQ(trace_count(), before + 2);
  EXPECT_EQ(trace(before).id, m->trace_id[10]);      // the read request
  EXPECT_EQ(trace(before + 1).id, m->trace_id[11]);  // and its error answer
  uint16_t p;
  std::memcpy(&p, trace(before + 1).data, 2);
  EXPECT_EQ(p, 0xFFFFu);
}

TEST_F(NcNet, PolledExchangeIgnoresAnAnswerWithAForeignSequenceCounter) {
  ErrorRecord err{};
  // The first request's answer comes only after its time-out.
  zr_drive_delay_next(kBus, kNode, (kAcycTimeoutTicks + 5) * 10000u, 0);
  ASSERT_TRUE(sem_alloc(&ch()->flag, l->cs_cmd));
  ASSERT_EQ(acyc_requ(m, &err, 1052, 0, 0, ch()->handle, 1, 0), 0u);
  unsigned r;
  while ((r = acyc_resp(m, &err, 1052, 0, 2, 0)) == 1u) zr_task_run_for(10'000);
  EXPECT_EQ(err.Number, NC_NET_ERR_TIMEOUT_READ);
  EXPECT_EQ(ch()->flag, 0u);
  // The second request meets the late answer of the first before its own.
  zr_drive_set_latency(kBus, kNode, 100'000, 0);
  err = ErrorRecord{};
  ASSERT_TRUE(sem_alloc(&ch()->flag, l->cs_cmd));
  ASSERT_EQ(acyc_requ(m, &err, 1052, 0, 0, ch()->handle, 1, 0), 0u);
  zr_task_run_for(50'000);
  EXPECT_EQ(acyc_resp(m, &err, 1052, 0, 2, 0), 1u);  // the foreign answer: still waiting
  EXPECT_EQ(ch()->outstanding, 1u);
  zr_task_run_for(60'000);
  EXPECT_EQ(acyc_resp(m, &err, 1052, 0, 2, 0), 0u);
  EXPECT_EQ(err.Number, 0u);
  EXPECT_EQ(ch()->resp_par_id, 1052u);
}

// A holder of lower priority (the diagnostics task) keeps the channel for a few ticks:
// the blocking exchange waits a tick between its tries, so the holder ends and the
// exchange goes through after it.
TEST_F(NcNet, BlockingExchangeLetsALowerPriorityHolderFinish) {
  struct Holder { NC_MOD* m; RTK_HANDLE cs; int ticks = 0; } h{m, l->cs_cmd};
  RTK_HANDLE low = 0;
  ASSERT_EQ(RtkCreateTask("diag", 5, 0x4000, [](void* a) {
    auto* hh = static_cast<Holder*>(a);
    sem_alloc(&nc_acyc(hh->m)->flag, hh->cs);
    for (; hh->ticks < 3; ++hh->ticks) nc_wait_ticks(1);
    nc_acyc(hh->m)->flag = 0;
  }, &h, &low), RTK_OK);
  zr_task_run_for(0);  // the holder takes the flag
  ErrorRecord err{};
  EXPECT_EQ(exchange(1052, 0, 0, 2, 0, &err), 0u);
  EXPECT_EQ(h.ticks, 3);
  EXPECT_EQ(err.Number, 0u);
}

// ---- the cyclic parameter channel ----------------------------------------------------

TEST_F(NcNet, CyclicRequestIsAnsweredInTheNextCycle) {
  const uint16_t v = 0xCAFEu;
  zr_drive_store_put(kBus, kNode, 0, 1052, &v, 2);
  NC_CYC_PAR_REQ* r = nc_cyc_par(m, 0);
  ErrorRecord err{};
  std::vector<unsigned> polls;
  on_cycle = [&] {
    if (l->cycle_counter == 1) {
      r->par_id = 1052;
      EXPECT_EQ(cyc_par_requ(m, &err, 0, 1, 0), 0u);
      EXPECT_EQ(cyc_par_requ(m, &err, 0, 1, 0), 1u);  // one request at a time
      EXPECT_EQ(err.Number, NC_NET_ERR_CYC_BUSY_READ);
      err = ErrorRecord{};
    } else if (r->waiting) {
      polls.push_back(cyc_par_resp(m, &err, 0));
    }
  };
  for (int i = 0; i < 3; ++i) cycle();
  ASSERT_EQ(polls.size(), 1u);  // written in cycle 1, read in cycle 2
  EXPECT_EQ(polls[0], 0u);
  EXPECT_EQ(err.Number, 0u);
  EXPECT_EQ(r->resp_par_id, 1052u);
  uint16_t got = 0;
  std::memcpy(&got, r->resp + 2, 2);
  EXPECT_EQ(got, v);
  EXPECT_EQ(zr_drive_log_count(kBus, kNode), 1u);  // the refused second request never left
}

TEST_F(NcNet, CyclicRequestTimesOutAfterTheChannelsCycles) {
  zr_drive_lose(kBus, kNode, ZR_DRIVE_LOSE_ANSWER, ZR_DRIVE_FOREVER);
  NC_CYC_PAR_REQ* r = nc_cyc_par(m, 0);
  ErrorRecord err{};
  std::vector<unsigned> polls;
  uint32_t start = 0;
  on_cycle = [&] {
    if (!start) {
      start = l->cycle_counter;
      r->par_id = 1052;
      cyc_par_requ(m, &err, 0, 1, 0);
    } else if (r->waiting) {
      polls.push_back(cyc_par_resp(m, &err, 0));
    }
  };
  for (int i = 0; i < 6; ++i) cycle();
  EXPECT_EQ(polls, (std::vector<unsigned>{1, 1, 1, 0}));
  EXPECT_EQ(err.ParID, 1052u);
  EXPECT_EQ(err.Number, NC_NET_ERR_CYC_READ_TIMEOUT);
  EXPECT_EQ(err.Info, 3u * 10000u);
  EXPECT_EQ(r->resp_par_id, 0u);
}

TEST_F(NcNet, CyclicAnswerWithAForeignSequenceCounterIsIgnoredAndAnErrorAnswerFills) {
  NC_CYC_PAR_REQ* r = nc_cyc_par(m, 0);
  ErrorRecord err{};
  r->par_id = 110;
  ASSERT_EQ(cyc_par_requ(m, &err, 1, 1, 0), 0u);
  uint8_t foreign[12] = {0x6E, 0, 1, 2, 3, 4, 5, 6, 0, 0, 1, static_cast<uint8_t>(r->req[11] - 1)};
  std::memcpy(r->resp, foreign, 12);
  EXPECT_EQ(cyc_par_resp(m, &err, 0), 1u);
  uint8_t error[12] = {0xFF, 0xFF, 0xD2, 0x04, 5, 0, 0, 0, 0, 0, 1, r->req[11]};
  std::memcpy(r->resp, error, 12);
  EXPECT_EQ(cyc_par_resp(m, &err, 0), 0u);
  EXPECT_EQ(err.ParID, 110u);
  EXPECT_EQ(err.Number, 1234u);
  EXPECT_EQ(err.Info, 5u);
  EXPECT_EQ(r->waiting, 0u);
}

// ---- three requests in flight ------------------------------------------------------

TEST_F(NcNet, ThreeSlotsInFlightEachTakeTheirOwnAnswer) {
  zr_drive_error(kBus, kNode, 1438, 9, 42, TRUE);
  const uint16_t ids[3] = {1052, 1438, 110};
  ErrorRecord err[3] = {};
  for (uint8_t s = 0; s < 3; ++s) {
    nc_acyc_slot(m, s)->par_id = ids[s];
    ASSERT_EQ(nc_net_AcycMultiRequ(m, &err[s], 0, 0, 1, s), 0u);
  }
  EXPECT_EQ(*nc_mod_slots_outstanding(m), 3u);
  ZR_DRIVE_LOG e{};
  ASSERT_TRUE(zr_drive_log_get(kBus, kNode, 2, &e));
  EXPECT_EQ(e.channel, 2u);  // the slot in the service byte
  // Answers come in order; each poll reads one and takes it when it is the slot's.
  EXPECT_EQ(nc_net_AcycMultiResp(m, &err[0], 0, 0), 0u);
  EXPECT_EQ(nc_acyc_slot(m, 0)->resp_par_id, 1052u);
  EXPECT_EQ(nc_net_AcycMultiResp(m, &err[2], 0, 2), 1u);  // read slot 1's answer: dropped for 2
  EXPECT_EQ(nc_net_AcycMultiResp(m, &err[2], 0, 2), 0u);
  EXPECT_EQ(nc_acyc_slot(m, 2)->resp_par_id, 110u);
  EXPECT_EQ(*nc_mod_slots_outstanding(m), 1u);
  // Slot 1's answer was dropped: it times out.
  zr_task_run_for((kAcycTimeoutTicks + 1) * 10000u);
  EXPECT_EQ(nc_net_AcycMultiResp(m, &err[1], 0, 1), 0u);
  EXPECT_EQ(err[1].Number, NC_NET_ERR_TIMEOUT_READ);
  EXPECT_EQ(*nc_mod_slots_outstanding(m), 0u);
  EXPECT_EQ(err[0].Number, 0u);
}

// The last request and response of the cyclic parameter channel, entered on demand as
// a write or a read exchange.
TEST_F(NcNet, LastCyclicRequestAndResponseAreEnteredAsTheirSet) {
  NC_CYC_PAR_REQ* r = nc_cyc_par(m, 0);
  const uint8_t req[12] = {0xB2, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0x21, 7};
  const uint8_t resp[12] = {0xB2, 0, 9, 8, 7, 6, 5, 4, 0, 0, 0x21, 7};
  std::memcpy(r->req, req, 12);
  std::memcpy(r->resp, resp, 12);
  for (unsigned set : {1u, 0u}) {
    const uint32_t before = trace_count();
    write_last_requ_resp_net_trace(m, set, 1, 0);
    ASSERT_EQ(trace_count(), before + 2);
    const NET_TRACE_ENTRY& q = trace(before);
    const NET_TRACE_ENTRY& a = trace(before + 1);
    EXPECT_EQ(q.id, set == 1 ? m->trace_id[4] : m->trace_id[6]) << set;
    EXPECT_EQ(a.id, set == 1 ? m->trace_id[5] : m->trace_id[7]) << set;
    EXPECT_EQ(std::memcmp(q.data, req, 8), 0);
    EXPECT_EQ(std::memcmp(a.data, resp, 8), 0);
    EXPECT_EQ(q.service, 0x21u);
    EXPECT_EQ(q.sequence, 7u);
    EXPECT_EQ(q.obj_type, 1u);
  }
}
}  // namespace
