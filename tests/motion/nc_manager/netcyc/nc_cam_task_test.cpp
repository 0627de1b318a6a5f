// The CAM-transfer task: its installation in the configured task class one priority
// below the class's, each installation failure with its logger text, the segments of a
// parallel cam-profile download sent by the task once the manager's cycle wakes it (one
// wake-up outstanding at a time, the user events around its steps), and its deletion by
// the NC manager's exit.
#include <string>
#include <vector>
#include "nc_cam_fixture.hpp"
#include "netcyc/nc_cam_task.h"
#include "startup/nc_startup.h"
#include "zr/sim/fault.h"
#include "zr/sim/sios.h"
#include "syslog_logged.hpp"
#include "zr/sim/syslog.h"
#include "zr/sios.h"

namespace {

struct TaskClasses {
  bool name_null = false, handle_null = false;
  uint32_t asked_class = 0, prio = 100;
};
TaskClasses g;

extern "C" {
char* tc_no2name(uint32_t cls, char* name, uint32_t size) {
  g.asked_class = cls;
  if (g.name_null) return nullptr;
  std::snprintf(name, size, "Cyclic #%u", static_cast<unsigned>(cls));
  return name;
}
void* tc_handle(const char*) { return g.handle_null ? nullptr : &g; }
uint32_t tc_prio(void*) { return g.prio; }
}

class NcCamTask : public ::testing::Test, public NcCamFixture {
 protected:
  void SetUp() override {
    g = TaskClasses{};
    build_cam();
    l->zr_funct.pTcNo2Name = reinterpret_cast<void*>(&tc_no2name);
    l->zr_funct.pTcGetHandle = reinterpret_cast<void*>(&tc_handle);
    l->zr_funct.pTcInfoGetCyclicPriority = reinterpret_cast<void*>(&tc_prio);
    zr_syslog_clear();
  }
  void TearDown() override { zr_platform_reset(); }
  std::vector<UDINT> user_events() {
    std::vector<UDINT> v;
    for (UDINT i = 0; i < zr_userlog_count(); ++i) {
      ZR_USERLOG_EVENT e{};
      zr_userlog_get(i, &e);
      v.push_back(e.event);
    }
    return v;
  }
};

TEST_F(NcCamTask, InstalledInTheConfiguredClassBelowItsPriority) {
  struct Row { uint8_t option; uint32_t cls; };
  for (const Row& r : std::vector<Row>{{0, l->cyc_task_class}, {3, 3}}) {
    nc_task_delete(l, &l->cam_task);  // the row before's task goes; its queue stays
    zr_task_run_for(0);
    l->cam_option = r.option;
    ASSERT_EQ(CamTransfer_TaskInstall(l), 0u) << int(r.option);
    EXPECT_EQ(g.asked_class, r.cls);
    EXPECT_EQ(l->cam_task.task_class, r.cls);
    EXPECT_STREQ(l->cam_task.name, NC_CAM_TASK_NAME);
    RTK_HANDLE h = 0;
    ASSERT_EQ(RtkGetIdent(NC_CAM_TASK_NAME, &h), RTK_OK);
    EXPECT_EQ(l->cam_task.ident, h);
    ASSERT_EQ(RtkGetIdent(NC_CAM_FIFO_NAME, &h), RTK_OK);
    EXPECT_EQ(l->cam_fifo, h);
    EXPECT_EQ(zr_syslog_count(), 0u);
  }
}

TEST_F(NcCamTask, InstallationFailuresAreLoggedAndAnswerOne) {
  struct Row { const char* text; void (*arrange)(); };
  for (const Row& r : std::vector<Row>{
           {"TcNo2Name returned NULL", [] { g.name_null = true; }},
           {"TcGetHandle returned NULL", [] { g.handle_null = true; }},
           {"CreateFifo Orv10CamTrfFifo", [] { zr_fault_arm("rtk.fifo", 1); }},
           {"CreateTask Orv10CamTrfTsk error", [] { zr_fault_arm("rtk.task", 1); }},
           {"Orv10CamTrfTsk already exists", [] {
              RTK_HANDLE other = 0;
              RtkCreateTask(NC_CAM_TASK_NAME, 10, 0x1000, [](void*) {}, nullptr, &other);
            }}}) {
    g = TaskClasses{};
    r.arrange();
    EXPECT_EQ(CamTransfer_TaskInstall(l), 1u) << r.text;
    EXPECT_EQ(zrtest::newest_nc_error(), r.text);
    EXPECT_EQ(l->cam_task.ident, 0u) << r.text;
    zr_fault_clear_all();
    zr_task_run_for(0);  // the other task ends
  }
}

// Woken by the manager's cycle, the task sends the segments; the cycle gives none
// itself and wakes the task only while no wake-up is outstanding.
TEST_F(NcCamTask, TheTaskSendsTheSegmentsOfADownload) {
  l->zr_funct.pUserLogEvent = reinterpret_cast<void*>(&_UserLogEvent);
  ASSERT_EQ(CamTransfer_TaskInstall(l), 0u);
  download(600);
  runUntilDone();
  const auto w = writes();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].par_id, 432u);
  EXPECT_EQ(w[1].par_id, 1070u);
  EXPECT_EQ(w[2].par_id, 1071u);
  EXPECT_EQ(rec[5], 1u) << "done";
  EXPECT_EQ(rec[6], 0u);
  EXPECT_EQ(l->cam_wakeup, 0u);
  EXPECT_EQ(l->cam_registered, 0u);
  const std::vector<UDINT> ev = user_events();
  int woken = 0, begun = 0, ended = 0, steps = 0, open = 0;
  for (UDINT e : ev) {
    EXPECT_NE(e, 32800u) << "no segment step without the task";
    EXPECT_NE(e, 32786u) << "no refused wake-up";
    if (e == 32785u) ++woken;
    if (e == 32789u) {
      ++begun;
      EXPECT_EQ(open, 0);
      open = 1;
    }
    if (e == 32790u) {
      ++ended;
      open = 0;
    }
    if (e == 32817u) ++steps;
  }
  EXPECT_GT(woken, 0);
  EXPECT_EQ(begun, woken) << "one pass of the task per wake-up";
  EXPECT_EQ(ended, begun);
  EXPECT_GE(steps, 3);
}

TEST_F(NcCamTask, TheExitDeletesTheTask) {
  ASSERT_EQ(CamTransfer_TaskInstall(l), 0u);
  const RTK_HANDLE t = l->cam_task.ident;
  ASSERT_NE(t, 0u);
  nc_man_exit(1);
  EXPECT_EQ(l->cam_task.ident, 0u);
  zr_task_run_for(0);
  EXPECT_TRUE(zr_task_ended(t));
}

}  // namespace
