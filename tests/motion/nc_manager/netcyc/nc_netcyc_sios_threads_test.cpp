// The network-cycle task "Orv10NetCycSIOS", installed by its install function on a
// synchronous I/O service of the test's own, streams parameter lists through the input
// and output images while the manager's cyclic task runs its own cycle and an
// application thread hands one list after the other over: every request reaches the
// drive once and in order, every answer is taken once and matches its request, and no
// answer is taken as out of sequence.
//
// The service runs one network cycle per manager cycle: the start (the task copies the
// inputs in and streams), the output release (the task writes its requests out under the
// data-type mutex), the ready check; its images reach the drive network through cyclic
// entries of a task class of their own, which the service steps after the outputs are
// done. Channel 0's parameter frames travel only in these images.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>
#include "cmd/nc_par_list.h"
#include "nc_par_fixture.hpp"
#include "nc_step_fixture.hpp"
#include "netcyc/nc_netcyc.h"
#include "netcyc/nc_netcyc_task.h"
#include "zr/sim/symbols.h"

namespace {

constexpr USINT kImageClass = 2;
// The images hold the node's frames as the node lays them out: per channel the answer
// and the status word in the input image, the request in the output image.
constexpr uint32_t kInPlace = 64, kOutPlace = 96, kAnsStride = 76, kReqStride = 32, kStatusOfs = 12;

struct Service {
  uint8_t in[512] = {}, out[512] = {};
  NC_IMG_CONSUMER consumer{};
  NC_SIOS_START_FN start = nullptr;
  NC_SIOS_READY_FN ready = nullptr;
  NC_SIOS_RELOUT_FN relout = nullptr;
  void* arg = nullptr;
  int mutex_depth = 0, cycles = 0, late = 0;
};
Service g;

extern "C" {
uint32_t svc_tick(void) { return 10000; }
void svc_take(void) { ++g.mutex_depth; }
void svc_release(void) { --g.mutex_depth; }
uint32_t svc_check(void) { return 1; }
uint32_t svc_subscribe(const char*, uint32_t, NC_SIOS_START_FN s, void* a, NC_SIOS_READY_FN r, void*,
                       NC_SIOS_RELOUT_FN o, void*, uint32_t) {
  g.start = s;
  g.ready = r;
  g.relout = o;
  g.arg = a;
  return 3;
}
uint32_t svc_activate(uint32_t) { return 0; }
uint32_t svc_unsubscribe(uint32_t) { return 0; }
NC_IMG_CONSUMER* svc_alloc(const char*) { return &g.consumer; }
uint32_t svc_act(NC_IMG_CONSUMER* c) {
  c->input = g.in;
  c->output = g.out;
  return 0;
}
char* svc_no2name(uint32_t, char* name, uint32_t size) {
  std::snprintf(name, size, "Cyclic #1");
  return name;
}
void* svc_tc_handle(const char*) { return &g; }
uint32_t svc_tc_prio(void*) { return 200; }
}

const std::vector<std::pair<const char*, void*>> kService = {
    {"_siosGetTickUsec", reinterpret_cast<void*>(&svc_tick)},
    {"_siosTakeDataTypeMutex", reinterpret_cast<void*>(&svc_take)},
    {"_siosReleaseDataTypeMutex", reinterpret_cast<void*>(&svc_release)},
    {"_siosCheckCycleTimeOn", reinterpret_cast<void*>(&svc_check)},
    {"_siosActivateNotification", reinterpret_cast<void*>(&svc_activate)},
    {"_siosSubscribeNotification", reinterpret_cast<void*>(&svc_subscribe)},
    {"_siosUnsubscribeNotification", reinterpret_cast<void*>(&svc_unsubscribe)},
    {"_imgConsumerAlloc", reinterpret_cast<void*>(&svc_alloc)},
    {"_imgConsumerAct", reinterpret_cast<void*>(&svc_act)},
    {"_TcNo2Name", reinterpret_cast<void*>(&svc_no2name)},
    {"_TcGetHandle", reinterpret_cast<void*>(&svc_tc_handle)},
    {"_TcInfoGetCyclicPriority", reinterpret_cast<void*>(&svc_tc_prio)},
};

class NcNetCycSiosThreads : public ::testing::Test, protected NcStepFixture {
 protected:
  void SetUp() override {
    g = Service{};
    channel0_par_frames = false;
    build_steps();
    const std::function<void()> cyclic = on_cycle;
    on_cycle = [this, cyclic] {
      ++cyclic_runs;
      cyclic();
    };
    for (auto& f : kService) zr_sym_register(f.first, f.second);
    ASSERT_EQ(NcNetCyc_SIOS_GetZrFunct(l), 0u);
    ASSERT_EQ(NcNetCyc_SIOS_TaskInstall(l), 0u);
    ASSERT_NE(l->netcyc_task.ident, 0u);
    zr_taskclass_configure(kImageClass, 10000, 0);
    NC_NETCYC_MOD* nm = nc_netcyc_mod(m);
    for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
      nm->resp_ofs[ch] = static_cast<uint16_t>(kAnsStride * ch);
      nm->status_ofs[ch] = static_cast<uint16_t>(kAnsStride * ch + kStatusOfs);
      nm->req_ofs[ch] = static_cast<uint16_t>(kReqStride * ch);
      if (!m->channel[ch].present) continue;
      char name[40];
      uint32_t ce = 0;
      std::snprintf(name, sizeof name, "%%IBPL1.1.%u:SINT[16]", kAnsStride * ch);
      ASSERT_EQ(plCECreate(name, g.in + kInPlace + nm->resp_ofs[ch], kImageClass, &ce), PL_OK);
      std::snprintf(name, sizeof name, "%%QBPL1.1.%u:SINT[12]", kReqStride * ch);
      ASSERT_EQ(plCECreate(name, g.out + kOutPlace + nm->req_ofs[ch], kImageClass, &ce), PL_OK);
      // The images start with the frames the channel holds.
      std::memcpy(g.out + kOutPlace + nm->req_ofs[ch], nc_cyc_par(m, ch)->req, 12);
      std::memcpy(g.in + kInPlace + nm->resp_ofs[ch], nc_cyc_par(m, ch)->resp, 12);
    }
    nc_cyc_entries.NcNetCyc_NcMod_Funct = NcNetCyc_NcMod_Funct;
    l->netcyc_opts[0] = 1;
    m->netcyc_switch = NC_NETCYC_LIST_ON;
    m->netcyc_task_class = 0;
    nm->interval = 1;
    nm->resp_timeout = 6;
    nm->has_image = 1;
    nm->in_place = kInPlace;
    nm->out_place = kOutPlace;
  }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_sym_reset();
    zr_platform_reset();
  }
  int cyclic_runs = 0;
  // One network cycle of the service, then one cycle of the manager's task class.
  void network_cycle() {
    g.start(g.arg);
    zr_task_run_for(0);
    if (g.ready(g.arg)) ++g.late;  // outputs marked ready before their release
    g.relout(g.arg);
    zr_task_run_for(0);
    if (!g.ready(g.arg)) ++g.late;
    ++g.cycles;
    EXPECT_EQ(zr_taskclass_cycle(kImageClass), RTK_OK);
    cycle();
  }
};

TEST_F(NcNetCycSiosThreads, ListsFromAnApplicationThreadWhileTheTaskStreamsThroughTheImages) {
  zr_drive_set_latency(kBus, kNode, 0, 1);
  zr_drive_log_clear(kBus, kNode);
  const uint32_t traced_before = trace_count();
  constexpr int kLists = 10;
  constexpr unsigned kEntries = 4;
  std::vector<std::vector<uint8_t>> lists;
  for (int n = 0; n < kLists; ++n) {
    std::vector<std::pair<uint16_t, uint32_t>> v;
    for (unsigned i = 0; i < kEntries; ++i) v.push_back({50, static_cast<uint32_t>(n * kEntries + i)});
    lists.push_back(nc_par_test::format2(v));
  }
  uint8_t record[40];
  std::atomic<int> done{0};
  std::atomic<bool> failed{false};
  std::thread app([&] {
    for (int n = 0; n < kLists && !failed; ++n) {
      std::memset(record, 0, sizeof record);
      nc_put32(record, NC_LIST_REC_LENGTH, kEntries * 12u);
      nc_put32(record, NC_LIST_REC_ENTRIES, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lists[n].data())));
      nc_put16(record, NC_LIST_REC_FORMAT, 2);
      uint8_t* par = static_cast<uint8_t*>(ax_ele->par_record);
      std::memset(par, 0, 44);
      nc_put32(par, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)));
      unsigned short r;
      while ((r = ncaction_hw(ax_ele, 567, 512)) == 1) std::this_thread::yield();
      if (r != 0) {
        failed = true;
        break;
      }
      while (!record[NC_LIST_REC_ACCEPTED] && !record[NC_LIST_REC_REJECTED]) std::this_thread::yield();
      if (record[NC_LIST_REC_REJECTED]) failed = true;
      while (pending(ax_ele)) std::this_thread::yield();
      ++done;
    }
  });
  const int cyclic_before = cyclic_runs;
  // the cycles go on until the thread is through, however long the host takes
  while (done.load() < kLists && !failed.load()) network_cycle();
  app.join();
  EXPECT_FALSE(failed.load());
  EXPECT_EQ(done.load(), kLists);
  EXPECT_EQ(ax_ele->err_display->current.Number, 0u) << "no 32252 or 32251";
  EXPECT_EQ(m->channel[0].cmd_err.Number, 0u);
  EXPECT_EQ(g.late, 0) << "the outputs are ready after their release and only then";
  EXPECT_EQ(g.mutex_depth, 0);
  // The cyclic task may merge a cycle's event into the next one while the application
  // thread holds the command section; the network-cycle task takes none of its locks.
  EXPECT_GT(cyclic_runs - cyclic_before, 0) << "the cyclic task ran along";
  EXPECT_LE(cyclic_runs - cyclic_before, g.cycles);
  EXPECT_EQ(m->err_number, 0u);
  EXPECT_EQ(m->cyclic_active, 1) << "the run is unaffected";

  const std::vector<ZR_DRIVE_LOG> sent = log();
  ASSERT_EQ(sent.size(), static_cast<size_t>(kLists * kEntries));
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].transport, ZR_DRIVE_CYCLIC) << i;
    EXPECT_EQ(nc_get16(sent[i].data, 0), i) << "each request once, in order";
  }

  // The requests and the answers the task took, from the network trace: each answer
  // once, with the sequence and ParID of its request, after it.
  ASSERT_GE(static_cast<uint32_t>(l->trace_short->capacity), trace_count() - traced_before);
  std::vector<const NET_TRACE_ENTRY*> req, ans;
  for (uint32_t i = traced_before; i < trace_count(); ++i) {
    const NET_TRACE_ENTRY& e = trace(i);
    if (e.id == m->trace_id[4]) req.push_back(&e);
    if (e.id == m->trace_id[5]) ans.push_back(&e);
  }
  ASSERT_EQ(req.size(), sent.size());
  ASSERT_EQ(ans.size(), req.size());
  for (size_t i = 0; i < req.size(); ++i) {
    EXPECT_EQ(ans[i]->sequence, req[i]->sequence) << i;
    EXPECT_EQ(nc_get16(ans[i]->data, 0), nc_get16(req[i]->data, 0)) << i;
    EXPECT_EQ(nc_get32(req[i]->data, 2), static_cast<uint32_t>(i)) << i;
    EXPECT_GT(ans[i]->time, req[i]->time) << i;
  }
}

}  // namespace
