// An application thread sends one parameter list after the other while the NC manager's
// cyclic task streams them at the network's rate over a drive that answers a cycle
// late: every list ends accepted, every request reaches the drive once and in order,
// and no answer is taken as out of sequence.
#include <gtest/gtest.h>
#include <vector>
#include "cmd/nc_par_list.h"
#include "nc_list_sender.hpp"
#include "nc_step_fixture.hpp"
#include "netcyc/nc_netcyc.h"

namespace {

class NcNetCycThreads : public ::testing::Test, protected NcStepFixture {
 protected:
  void SetUp() override {
    build_steps();
    nc_cyc_entries.NcNetCyc_NcMod_Funct = NcNetCyc_NcMod_Funct;
    m->netcyc_switch = NC_NETCYC_LIST_ON;
    m->netcyc_task_class = static_cast<int8_t>(l->cyc_task_class);
    NC_NETCYC_MOD* nm = nc_netcyc_mod(m);
    nm->interval = 1;
    nm->resp_timeout = 6;
  }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_platform_reset();
  }
};

TEST_F(NcNetCycThreads, ListsFromAnApplicationThreadWhileTheCycleStreams) {
  zr_drive_set_latency(kBus, kNode, 0, 1);
  zr_drive_log_clear(kBus, kNode);
  constexpr int kLists = 12;
  constexpr unsigned kEntries = 4;
  ListSender app(ax_ele, kLists, kEntries);
  // the manager cycles on until the thread is through, however long the host takes
  while (!app.through()) cycle();
  app.join();
  EXPECT_FALSE(app.failed());
  EXPECT_EQ(app.done(), kLists);
  EXPECT_EQ(ax_ele->err_display->current.Number, 0u) << "no 32252 or 32251";
  const std::vector<ZR_DRIVE_LOG> sent = log();
  ASSERT_EQ(sent.size(), static_cast<size_t>(kLists * kEntries));
  for (size_t i = 0; i < sent.size(); ++i)
    EXPECT_EQ(nc_get16(sent[i].data, 0), i) << "each request once, in order";
  // A list's requests leave one network cycle apart, without waiting for their answers.
  const uint64_t first = sent[1].time_us - sent[0].time_us;
  EXPECT_GT(first, 0u);
  for (size_t n = 0; n < sent.size(); n += kEntries)
    for (size_t i = n + 1; i < n + kEntries; ++i) EXPECT_EQ(sent[i].time_us - sent[i - 1].time_us, first) << i;
}

}  // namespace
