// The network-cycle task over the platform's synchronous I/O service: the look-up of the
// service's functions, the installation and each of its failures with its logger text,
// and network cycles of an interface without nodes, in which the test plays the drive in
// the images: the task copies the drive's answers in from the input image, streams a
// handed-over list and writes its requests into the output image under the data-type
// mutex, marking the outputs ready.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "cmd/nc_par_list.h"
#include "cyc/nc_cyclic.h"
#include "nc_par_fixture.hpp"
#include "netcyc/nc_netcyc.h"
#include "netcyc/nc_netcyc_task.h"
#include "startup/nc_startup.h"
#include "zr/sim/fault.h"
#include "zr/sim/sios.h"
#include "zr/task.h"
#include "zr/sim/symbols.h"
#include "syslog_logged.hpp"
#include "zr/sim/syslog.h"

namespace {

constexpr uint32_t kInPlace = 64, kOutPlace = 128;
constexpr USINT kImageBus = 9;  // an interface of no nodes: the test answers in the images
const char* const kService[] = {
    "_siosGetTickUsec", "_siosTakeDataTypeMutex", "_siosReleaseDataTypeMutex", "_siosCheckCycleTimeOn",
    "_siosActivateNotification", "_siosSubscribeNotification", "_siosUnsubscribeNotification",
    "_imgConsumerAlloc", "_imgConsumerAct", "_TcNo2Name", "_TcGetHandle", "_TcInfoGetCyclicPriority"};

int cam_calls = 0;
extern "C" {
void cam_control(MC_NC_LIST*) { ++cam_calls; }
}

class NcNetCycTask : public ::testing::Test, protected nc_par_test::NcParFixture {
 protected:
  void SetUp() override {
    cam_calls = 0;
    build_par();
    step = [this] { return cmd_par_list_init(m, ax_ele); };
    zr_syslog_clear();
  }
  void TearDown() override {
    nc_cyc_entries.cam_transfer_control = nullptr;
    m->netcyc_switch = 0;
    l->netcyc_opts[0] = 0;
    end_par();
    zr_sym_reset();
    zr_fault_clear_all();
  }
  uint8_t record[40];
  uint8_t* in = zr_sios_image(kImageBus, FALSE);
  uint8_t* out = zr_sios_image(kImageBus, TRUE);
};

TEST_F(NcNetCycTask, EveryServiceFunctionIsNeeded) {
  EXPECT_EQ(NcNetCyc_SIOS_GetZrFunct(l), 0u);
  for (const char* f : kService) {
    UDINT address = 0;
    ASSERT_EQ(sysSymFindByName(f, &address, nullptr), 0u) << f;
    zr_sym_remove(f);
    EXPECT_EQ(NcNetCyc_SIOS_GetZrFunct(l), 1u) << f;
    zr_sym_register(f, reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
  }
  EXPECT_EQ(NcNetCyc_SIOS_GetZrFunct(l), 0u);
}

TEST_F(NcNetCycTask, InstallationFailuresAreLoggedAndAnswerOne) {
  ASSERT_EQ(NcNetCyc_SIOS_GetZrFunct(l), 0u);
  struct Row { const char* text; const char* point; };
  for (const Row& r : std::vector<Row>{{"ImgConsumerAlloc returned NULL", "sios.imgalloc"},
                                       {"SiosSubscribeNotification error", "sios.subscribe"},
                                       {"TcNo2Name returned NULL", "sios.tcname"},
                                       {"TcGetHandle returned NULL", "sios.tchandle"},
                                       {"SiosActivateNotification error", "sios.activate"}}) {
    const UDINT notes = zr_sios_notification_count();
    zr_fault_arm(r.point, 1);
    EXPECT_EQ(NcNetCyc_SIOS_TaskInstall(l), 1u) << r.text;
    EXPECT_EQ(zrtest::newest_nc_error(), r.text);
    if (std::string(r.point) != "sios.activate") {
      EXPECT_EQ(l->netcyc_task.ident, 0u) << r.text;
      continue;
    }
    // The task stands when the activation fails: its notification never runs.
    EXPECT_EQ(zr_sios_notification_count(), notes + 1);
    EXPECT_EQ(zr_sios_network_cycle(kImageBus), ZR_SIOS_CYCLE_IDLE);
    nc_man_exit(1);
    EXPECT_EQ(zr_sios_notification_count(), notes);
  }
  RTK_HANDLE other = 0;
  RtkCreateTask(NC_NETCYC_TASK_NAME, 10, 0x1000, [](void*) {}, nullptr, &other);
  EXPECT_EQ(NcNetCyc_SIOS_TaskInstall(l), 1u);
  EXPECT_EQ(zrtest::newest_nc_error(), "Orv10NetCycSIOS already exists");
  zr_task_run_for(0);  // the other task ends
  zr_fault_arm("sios.tick", 1);
  EXPECT_EQ(NcNetCyc_SIOS_TaskInstall(l), 1u);
  EXPECT_EQ(zrtest::newest_nc_error(), "SiosGetTickUsec returned 0");
  EXPECT_EQ(l->netcyc_opts[3], 0u) << "the cam-transfer control stays with the cyclic task";
}

TEST_F(NcNetCycTask, TheTaskStreamsAListThroughTheImages) {
  ASSERT_EQ(NcNetCyc_SIOS_GetZrFunct(l), 0u);
  ASSERT_EQ(NcNetCyc_SIOS_TaskInstall(l), 0u);
  EXPECT_NE(l->netcyc_task.ident, 0u);
  EXPECT_EQ(zr_sios_notification_kind(l->netcyc_handle), 2u);
  EXPECT_EQ(l->sios_tick_us, 400u);
  EXPECT_EQ(l->netcyc_opts[3], 1u);
  EXPECT_EQ(zr_syslog_count(), 0u);
  nc_cyc_entries.cam_transfer_control = &cam_control;

  l->netcyc_opts[0] = 1;
  m->netcyc_switch = NC_NETCYC_LIST_ON;
  m->netcyc_task_class = 0;
  NC_NETCYC_MOD* nm = nc_netcyc_mod(m);
  nm->interval = 1;
  nm->resp_timeout = 4;
  nm->has_image = 1;
  nm->in_place = kInPlace;
  nm->out_place = kOutPlace;
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
    nm->resp_ofs[ch] = static_cast<uint16_t>(32 * ch);
    nm->status_ofs[ch] = static_cast<uint16_t>(32 * ch + 12);
    nm->req_ofs[ch] = static_cast<uint16_t>(32 * ch);
  }
  // The drive's status word arrives with the inputs.
  const uint32_t status = 0x12345678;
  std::memcpy(in + kInPlace + 12, &status, 4);
  // The image starts with the answer counter the channel holds.
  in[kInPlace + 11] = nc_cyc_par(m, 0)->resp[11];

  std::vector<uint8_t> e;
  for (uint32_t v : {11u, 12u, 13u}) {
    uint8_t x[12] = {};
    nc_put16(x, 0, 50);
    nc_put32(x, 4, v);
    e.insert(e.end(), x, x + 12);
  }
  std::memset(record, 0, sizeof record);
  nc_put32(record, NC_LIST_REC_LENGTH, 36);
  nc_put32(record, NC_LIST_REC_ENTRIES, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e.data())));
  nc_put16(record, NC_LIST_REC_FORMAT, 2);
  ax_ele->cmd_busy = 0;
  std::memset(rec(), 0, 44);
  nc_put32(rec(), 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)));
  ASSERT_EQ(ncaction_hw(ax_ele, 567, 512), 0u);
  running = true;
  for (int i = 0; i < 2 && !nc_netcyc_transfer(m, 0)->active; ++i) cycle();
  ASSERT_NE(nc_netcyc_transfer(m, 0)->active, 0);

  // The test answers as the drive: each request seen in the output image is answered in
  // the input image of the next cycle.
  std::vector<uint32_t> sent;
  int cycles = 0;
  const UDINT takes = zr_sios_mutex_takes(), activations = zr_sios_activations();
  for (; cycles < 10 && nc_netcyc_transfer(m, 0)->active; ++cycles) {
    // ready only after the outputs' release, the release answered 1
    EXPECT_EQ(zr_sios_network_cycle(kImageBus), 0u) << "cycle " << cycles;
    const uint8_t* q = out + kOutPlace;
    if (sent.empty() || q[11] != in[kInPlace + 11]) {
      sent.push_back(nc_get32(q, 2));
      uint8_t* a = in + kInPlace;
      std::memcpy(a, q, 2);
      a[10] = q[10];
      a[11] = q[11];
    }
  }
  EXPECT_EQ(nc_netcyc_transfer(m, 0)->active, 0) << "the last answer ends the list";
  EXPECT_EQ(m->channel[0].cmd_err.Number, 0u);
  EXPECT_EQ(sent, (std::vector<uint32_t>{11, 12, 13}));
  EXPECT_EQ(m->cyc_par[0].drive_status, status);
  EXPECT_EQ(zr_sios_mutex_depth(), 0);
  EXPECT_EQ(zr_sios_mutex_takes() - takes, static_cast<UDINT>(cycles));
  EXPECT_EQ(zr_sios_activations() - activations, static_cast<UDINT>(cycles));
  EXPECT_EQ(cam_calls, cycles);
  for (int i = 0; i < 10 && running; ++i) cycle();
  EXPECT_FALSE(running);
  EXPECT_EQ(record[NC_LIST_REC_ACCEPTED], 1);
}

// The NC manager's exit closes the notification and deletes the task.
TEST_F(NcNetCycTask, TheExitClosesTheNotification) {
  ASSERT_EQ(NcNetCyc_SIOS_GetZrFunct(l), 0u);
  ASSERT_EQ(NcNetCyc_SIOS_TaskInstall(l), 0u);
  ASSERT_NE(l->netcyc_task.ident, 0u);
  const UDINT handle = l->netcyc_handle;
  ASSERT_NE(zr_sios_notification_kind(handle), 0u);
  nc_man_exit(1);
  EXPECT_EQ(zr_sios_notification_kind(handle), 0u) << "unsubscribed";
  EXPECT_EQ(zr_sios_network_cycle(kImageBus), ZR_SIOS_CYCLE_IDLE);
  EXPECT_EQ(l->netcyc_handle, 0u);
  EXPECT_EQ(l->netcyc_task.ident, 0u);
}

}  // namespace
