// KsVigilAcknowledgeAll through the loaded module: the command acknowledges every
// alarm of the linked core and the count follows; the block waits for the core's list
// service, suspends while it is gone, keeps a failure until ErrorReset, ignores a
// rising Execute while a job is uncollected, reports a dropped job, and shuts down
// only after its job has ended. Also its faceplate as the framework connects it.
#include <functional>
#include <string>
#include "blocks_fixture.hpp"

namespace vigilblocks {
namespace {

constexpr int32_t kServiceMissing = static_cast<int32_t>(0xC09003E9u);

class AcknowledgeAll : public Blocks {
 protected:
  void SetUp() override {
    Blocks::SetUp();
    fb_ = sym<void (*)(KsVigilAcknowledgeAll_typ*)>("KsVigilAcknowledgeAll");
    ASSERT_NE(fb_, nullptr);
    b.KsLink = &link_;
  }
  void TearDown() override {
    b.Enable = 0;
    for (int i = 0; i < 10 && b.Internal[1] != 0; ++i) cycle();
    Blocks::TearDown();
  }
  // One task cycle; the background context runs after it unless `pump` is FALSE.
  void cycle(bool pump = true) {
    fb_(&b);
    if (pump) zr_com_pump_all(10);
  }
  void activate() {
    b.Enable = 1;
    for (int i = 0; i < 6 && !b.Active; ++i) cycle();
    ASSERT_TRUE(b.Active);
  }
  void raiseThree() {
    raise("A");
    raise("B");
    raise("C");
    ASSERT_EQ(list_.unacknowledgedCount(), 3u);
  }
  void (*fb_)(KsVigilAcknowledgeAll_typ*) = nullptr;
  KsVigilAcknowledgeAll_typ b{};
};

TEST_F(AcknowledgeAll, AcknowledgesEveryAlarmOnOneCommand) {
  bindList();
  raiseThree();
  activate();
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 3u);

  b.Execute = 1;
  cycle(false);
  EXPECT_TRUE(b.CommandBusy);
  EXPECT_FALSE(b.CommandDone);
  zr_com_pump_all(10);
  cycle();
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 0u);
  EXPECT_EQ(list_.unacknowledgedCount(), 0u);

  // Held: no second job, Done stays until Execute falls.
  raise("A");  // reset alarms stay acknowledged; a new one counts again
  c_.reset(&link_, "A");
  zr_com_pump_events();
  raise("A");
  cycle(false);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 1u);
  b.Execute = 0;
  cycle();
  EXPECT_FALSE(b.CommandDone);
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_EQ(b.StatusID, 0);
}

// The count follows every change of the list made outside the block, in the first
// cycle after it: alarms raised, acknowledged one by one at the core, acknowledged all
// at once through the list service, with no command of the block.
TEST_F(AcknowledgeAll, TheCountFollowsChangesMadeElsewhereInTheNextCycle) {
  bindList();
  activate();
  auto* service = static_cast<StdListHandlerService*>(handler_.get());
  struct Step {
    const char* what;
    std::function<void()> act;
    uint32_t count;
  };
  const Step steps[] = {
      {"A raised", [this] { raise("A"); }, 1u},
      {"B and C raised",
       [this] {
         raise("B");
         raise("C");
       },
       3u},
      {"B acknowledged at the core",
       [this] {
         c_.acknowledge(&link_, "B");
         zr_com_pump_events();
       },
       2u},
      {"all acknowledged through the service",
       [service] {
         service->acquire();
         service->acknowledgeAll();
         service->release();
         zr_com_pump_events();
       },
       0u},
      {"A reset and raised again",
       [this] {
         c_.reset(&link_, "A");
         zr_com_pump_events();
         raise("A");
       },
       1u},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    cycle(false);
    step.act();
    ASSERT_EQ(list_.unacknowledgedCount(), step.count);
    cycle(false);
    EXPECT_EQ(b.Info.UnacknowledgedAlarms, step.count);
    EXPECT_FALSE(b.CommandBusy);
    EXPECT_EQ(b.StatusID, 0);
  }
  // Lost, the block keeps the last count; bound again, the count is read in the first
  // cycle.
  unbindList();
  c_.acknowledge(&link_, "A");
  zr_com_pump_events();
  cycle(false);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 1u);
  bindList();
  cycle(false);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 0u);
  EXPECT_EQ(b.StatusID, 0);
}

TEST_F(AcknowledgeAll, WaitsForTheCoreAndSuspendsWhileItsListIsGone) {
  b.Enable = 1;
  b.Execute = 1;  // already TRUE before the core is there
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(b.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  EXPECT_FALSE(b.Error);

  raiseThree();
  bindList();
  for (int i = 0; i < 4 && !b.Active; ++i) cycle(false);
  ASSERT_TRUE(b.Active);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_TRUE(b.CommandBusy);  // started in the first active cycle
  zr_com_pump_all(10);
  cycle();
  EXPECT_TRUE(b.CommandDone);
  b.Execute = 0;
  cycle();
  raise("A");
  c_.acknowledge(&link_, "A");
  c_.reset(&link_, "A");
  raise("A");
  cycle();
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 1u);

  // Lost: the status once, the count kept, commands suspended.
  unbindList();
  cycle();
  EXPECT_EQ(b.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  EXPECT_FALSE(b.Error);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 1u);
  b.Execute = 1;  // rises while lost
  cycle();
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);

  // Bound again: cleared, and the held Execute starts in the first connected cycle.
  bindList();
  cycle(false);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_TRUE(b.CommandBusy);
  zr_com_pump_all(10);
  cycle();
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 0u);
}

TEST_F(AcknowledgeAll, ARisingExecuteWhileAJobIsUncollectedIsIgnored) {
  bindList();
  raiseThree();
  activate();
  b.Execute = 1;
  cycle(false);
  b.Execute = 0;
  cycle(false);
  b.Execute = 1;
  cycle(false);
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  EXPECT_TRUE(b.CommandBusy);
  zr_com_pump_all(10);
  cycle();
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 0u);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
}

// A job that ran without the service fails; with NoAutoReset the failure stays after
// Execute falls, until a rising ErrorReset.
TEST_F(AcknowledgeAll, AFailureStaysUntilErrorReset) {
  bindList();
  raiseThree();
  activate();
  b.Execute = 1;
  cycle(false);
  unbindList();  // the job runs without the service
  cycle();
  EXPECT_TRUE(b.CommandBusy);  // collected only once the service is back
  EXPECT_EQ(b.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  bindList();
  cycle();
  EXPECT_EQ(b.StatusID, kServiceMissing);
  EXPECT_TRUE(b.Error);
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_FALSE(b.CommandDone);
  EXPECT_EQ(b.Info.Diag.StatusID.ID, kServiceMissing);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 3u);
  b.Execute = 0;
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_EQ(b.StatusID, kServiceMissing);
  EXPECT_TRUE(b.Error);
  b.ErrorReset = 1;
  cycle();
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_FALSE(b.Error);
  b.ErrorReset = 0;
  b.Execute = 1;
  cycle();
  cycle();
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 0u);
}

// A job that the background context dropped unfinished did nothing: the command ends
// with the aborted status instead of a success, and the count is the list's own.
TEST_F(AcknowledgeAll, ADroppedJobIsNotReportedAsDone) {
  bindList();
  raiseThree();
  activate();
  zr_fault_arm("com.abort", 1);
  b.Execute = 1;
  cycle();
  cycle();
  zr_fault_clear_all();
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_EQ(b.StatusID, ksVIGIL_ERR_JOB_DROPPED);
  EXPECT_TRUE(b.Error);  // nothing was acknowledged: never shown as done
  EXPECT_FALSE(b.CommandDone);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 3u);
  EXPECT_EQ(list_.unacknowledgedCount(), 3u);
}

TEST_F(AcknowledgeAll, EnableFallingWhileTheJobRunsShutsDownAfterIt) {
  bindList();
  raiseThree();
  activate();
  b.Execute = 1;
  cycle(false);
  b.Enable = 0;
  for (int i = 0; i < 10 && b.Internal[1] != 0; ++i) cycle();
  EXPECT_EQ(b.Internal[1], 0u);
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(list_.unacknowledgedCount(), 0u);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 0u);
}

TEST_F(AcknowledgeAll, FaceplateConnectedUnderThePartsName) {
  bindList();
  activate();
  std::string name;
  FaceplateHandler handler = connectedFaceplate(&b, name);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(name, "Line1.KsVigilAcknowledgeAll");
  {
    const std::string text = faceplateAnswer(handler, "FBinit", 0);
    EXPECT_EQ(zrtest::topIds(text),
              (std::vector<std::string>{"KsVigilAcknowledgeAll", "KsComIdentType", "KsVigilAcknowledgeAllInfoType",
                                        "KsVigilDiagType", "KsVigilStatusIDType", "KsVigilErrorEnum",
                                        "KsComSeveritiesEnum"}));
    EXPECT_NE(text.find("(Member ID=CommandBusy DT=BOOL Kind=cmd Flag=1 Text=)"), std::string::npos);
    EXPECT_NE(text.find("(Field ID=UnacknowledgedAlarms DT=UDINT Default= Text=)"), std::string::npos);
  }
  {
    b.Info.UnacknowledgedAlarms = 7;
    const std::string text = faceplateAnswer(handler, "FBcyclic", zrtest::wordOf(&b));
    EXPECT_NE(text.find("UnacknowledgedAlarms"), std::string::npos);
    EXPECT_NE(text.find("pFB->Info.Diag.StatusID"), std::string::npos);
    EXPECT_NE(text.find("struc_0->Internal"), std::string::npos);
  }
}

}  // namespace
}  // namespace vigilblocks

namespace vigilblocks {
namespace {

// Threaded: acknowledge-all jobs run on the background thread while a task thread
// raises and resets alarms and the events arrive on their own thread; every command
// ends and, once everything is acknowledged and idle, the counts settle at 0.
TEST_F(AcknowledgeAll, JobsOnTheBackgroundThreadWhileATaskRaisesAndResets) {
  bindList();
  activate();
  zr_com_set_threaded(TRUE);
  const int started = callBesideATask(fb_, b, [this](int i) { b.Execute = (i / 2) % 2 == 0 ? 1 : 0; });
  EXPECT_GT(started, 0);
  // Every command ends once Execute is down; a last command with the task stopped
  // acknowledges what is left.
  endCommandsThenRunOne(fb_, b, {&KsVigilAcknowledgeAll_typ::Execute}, &KsVigilAcknowledgeAll_typ::Execute);
  zr_com_set_threaded(FALSE);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_EQ(list_.unacknowledgedCount(), 0u);
  EXPECT_EQ(b.Info.UnacknowledgedAlarms, 0u);
}

}  // namespace
}  // namespace vigilblocks
