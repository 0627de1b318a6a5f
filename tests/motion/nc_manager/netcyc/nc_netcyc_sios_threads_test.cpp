// The network-cycle task "Orv10NetCycSIOS", installed by its install function on the
// platform's synchronous I/O service, streams parameter lists through the input
// and output images while the manager's cyclic task runs its own cycle and an
// application thread hands one list after the other over: every request reaches the
// drive once and in order, every answer is taken once and matches its request, and no
// answer is taken as out of sequence.
//
// The service runs one network cycle of the drive's interface per manager cycle: the
// start (the task copies the inputs in and streams), the output release (the task writes
// its requests out under the data-type mutex), the ready check; the images hold the
// node's frames at the places plGetNodeInfo reports, and the service moves them between
// the images and the node. Channel 0's parameter frames travel only in these images.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include "nc_list_sender.hpp"
#include "nc_step_fixture.hpp"
#include "netcyc/nc_netcyc.h"
#include "netcyc/nc_netcyc_task.h"
#include "zr/plk.h"
#include "zr/sim/sios.h"
#include "zr/sim/symbols.h"

namespace {

// The node lays its frames out per channel: the answer and the status word in its input
// frame, the request in its output frame.
constexpr uint32_t kAnsStride = 76, kReqStride = 32, kStatusOfs = 12;

class NcNetCycSiosThreads : public ::testing::Test, protected NcStepFixture {
 protected:
  void SetUp() override {
    channel0_par_frames = false;
    build_steps();
    const std::function<void()> cyclic = on_cycle;
    on_cycle = [this, cyclic] {
      ++cyclic_runs;
      cyclic();
    };
    ASSERT_EQ(NcNetCyc_SIOS_GetZrFunct(l), 0u);
    ASSERT_EQ(NcNetCyc_SIOS_TaskInstall(l), 0u);
    ASSERT_NE(l->netcyc_task.ident, 0u);
    // the node's places in the images: +0 output, +8 input
    char node_name[32];
    std::snprintf(node_name, sizeof node_name, "IF%u.ST%u", kBus, kNode);
    uint32_t places[10] = {};
    ASSERT_EQ(plGetNodeInfo(node_name, places), PL_OK);
    const uint32_t in_place = places[2], out_place = places[0];
    uint8_t* in = zr_sios_image(kBus, FALSE);
    uint8_t* out = zr_sios_image(kBus, TRUE);
    NC_NETCYC_MOD* nm = nc_netcyc_mod(m);
    for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
      nm->resp_ofs[ch] = static_cast<uint16_t>(kAnsStride * ch);
      nm->status_ofs[ch] = static_cast<uint16_t>(kAnsStride * ch + kStatusOfs);
      nm->req_ofs[ch] = static_cast<uint16_t>(kReqStride * ch);
      if (!m->channel[ch].present) continue;
      // The images start with the frames the channel holds.
      std::memcpy(out + out_place + nm->req_ofs[ch], nc_cyc_par(m, ch)->req, 12);
      std::memcpy(in + in_place + nm->resp_ofs[ch], nc_cyc_par(m, ch)->resp, 12);
    }
    nc_cyc_entries.NcNetCyc_NcMod_Funct = NcNetCyc_NcMod_Funct;
    l->netcyc_opts[0] = 1;
    m->netcyc_switch = NC_NETCYC_LIST_ON;
    m->netcyc_task_class = 0;
    nm->interval = 1;
    nm->resp_timeout = 6;
    nm->has_image = 1;
    nm->in_place = in_place;
    nm->out_place = out_place;
  }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_sym_reset();
    zr_platform_reset();
  }
  int cyclic_runs = 0, cycles = 0, late = 0;
  // One network cycle of the service, then one cycle of the manager's task class.
  void network_cycle() {
    // outputs marked ready before their release, or not after it
    if (zr_sios_network_cycle(kBus) & (ZR_SIOS_CYCLE_EARLY | ZR_SIOS_CYCLE_LATE)) ++late;
    ++cycles;
    cycle();
  }
};

TEST_F(NcNetCycSiosThreads, ListsFromAnApplicationThreadWhileTheTaskStreamsThroughTheImages) {
  zr_drive_set_latency(kBus, kNode, 0, 1);
  zr_drive_log_clear(kBus, kNode);
  const uint32_t traced_before = trace_count();
  constexpr int kLists = 10;
  constexpr unsigned kEntries = 4;
  const int cyclic_before = cyclic_runs;
  ListSender app(ax_ele, kLists, kEntries);
  // the cycles go on until the thread is through, however long the host takes
  while (!app.through()) network_cycle();
  app.join();
  EXPECT_FALSE(app.failed());
  EXPECT_EQ(app.done(), kLists);
  EXPECT_EQ(ax_ele->err_display->current.Number, 0u) << "no 32252 or 32251";
  EXPECT_EQ(m->channel[0].cmd_err.Number, 0u);
  EXPECT_EQ(late, 0) << "the outputs are ready after their release and only then";
  EXPECT_EQ(zr_sios_mutex_depth(), 0);
  // The cyclic task may merge a cycle's event into the next one while the application
  // thread holds the command section; the network-cycle task takes none of its locks.
  EXPECT_GT(cyclic_runs - cyclic_before, 0) << "the cyclic task ran along";
  EXPECT_LE(cyclic_runs - cyclic_before, cycles);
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
