// The block runner's edge cases: Enable pulsed, activation delayed, link changed,
// moved instance, refused posts, a component that refuses shutdown, and a component
// whose own job is still queued when Enable falls.
#include "test_blocks.hpp"

namespace cmptest {
namespace {

constexpr uint32_t kState = 1;

class BlockRunner : public CmpFixture {};

TEST_F(BlockRunner, EnablePulsedForOneCallCreatesAndRecyclesNeverActive) {
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  b.Enable = 1;
  runComponent<CoreAdapter>(&b);
  b.Enable = 0;
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(b.Internal[kState], 1u);  // waits for the factory
  pump();
  runComponent<CoreAdapter>(&b);  // arrives: states 2 and 3 in one call, recycler posted
  EXPECT_EQ(b.Internal[kState], 4u);
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(control().beforeActiveArgs, std::vector<bool>{true});
  EXPECT_EQ(control().runs, 0);
  pump();
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(b.Internal[kState], 0u);
  EXPECT_EQ(b.Internal[0], 0u);
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(control().created, 1);
  EXPECT_EQ(control().alive, 0);
}

TEST_F(BlockRunner, ActivationWaitsWhileOnBeforeActiveAnswersFalse) {
  control().activeRefusals = 2;
  CommandBlock b = makeBlock<CommandBlock>(&link_);
  b.Enable = 1;
  runComponent<QueryAdapter>(&b);
  pump();
  for (int i = 0; i < 2; ++i) {
    runComponent<QueryAdapter>(&b);
    EXPECT_EQ(static_cast<uint32_t>(b.StatusID), 0x4092E008u) << i;
    EXPECT_FALSE(b.Active);
    EXPECT_FALSE(b.Error);
    EXPECT_EQ(b.Info.Diag.StatusID.Severity, 1);
    EXPECT_EQ(b.Internal[kState], 2u);
  }
  runComponent<QueryAdapter>(&b);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_EQ(b.Info.Diag.StatusID.ID, 0);  // cleared with the status
  EXPECT_EQ(control().runs, 1);
  shutDown<QueryAdapter>(b);
  EXPECT_EQ(control().alive, 0);
}

// A stand-in for the core's alarm service, registered in the registry later.
class AlarmServiceStandIn final : public ServiceBase<IComponentService> {
 public:
  AlarmServiceStandIn() : ServiceBase("kest.Vigil.Service") {}
  bool isActive() override { return true; }
};

TEST_F(BlockRunner, PartWaitsForTheAlarmServiceOfItsRegistry) {
  QueryAdapter::needsAlarmService = true;
  CommandBlock b = makeBlock<CommandBlock>(&link_);
  startUp<QueryAdapter>(b);
  runComponent<QueryAdapter>(&b);
  EXPECT_EQ(static_cast<uint32_t>(b.StatusID), 0x4092E008u);
  EXPECT_FALSE(b.Active);
  EXPECT_FALSE(b.Error);
  // The core comes up: its alarm service reaches the waiting part through the listener.
  auto* service = new AlarmServiceStandIn;
  ASSERT_EQ(line1_->registerService(Tavik::Pointer<IService>(service), nullptr), 0);
  runComponent<QueryAdapter>(&b);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.StatusID, 0);
  line1_->unregisterService(Tavik::Pointer<IService>(service));
  service->remove();
  shutDown<QueryAdapter>(b);
  EXPECT_EQ(control().alive, 0);
}

TEST_F(BlockRunner, ChangedLinkIsShownWhileTheComponentKeepsRunning) {
  Tavik::Pointer<IRegistry> other = makeRegistry("Line2");
  KsComIdentType otherLink = linkTo(other.get());
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  startUp<CoreAdapter>(b);
  ASSERT_TRUE(b.Active);
  b.KsLink = &otherLink;
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(static_cast<uint32_t>(b.StatusID), 0xC0910004u);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(control().runs, 2);
  b.KsLink = &link_;
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(control().runs, 3);
  shutDown<CoreAdapter>(b);
}

TEST_F(BlockRunner, MovedInstanceIsSeenBeforeRun) {
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  startUp<CoreAdapter>(b);
  CoreBlock moved;
  std::memcpy(&moved, &b, sizeof b);
  std::memset(&b, 0, sizeof b);
  runComponent<CoreAdapter>(&moved);
  EXPECT_EQ(control().lastBlockSeen, &moved);
  shutDown<CoreAdapter>(moved);
  EXPECT_EQ(control().alive, 0);
}

TEST_F(BlockRunner, RefusedFactoryPostShowsActivationError) {
  zr_fault_arm("com.post", 1);
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  b.Enable = 1;
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(static_cast<uint32_t>(b.StatusID), 0xC0910001u);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.Internal[kState], 5u);
  b.Enable = 0;
  runComponent<CoreAdapter>(&b);
  b.Enable = 1;
  runComponent<CoreAdapter>(&b);  // tries again
  pump();
  runComponent<CoreAdapter>(&b);
  EXPECT_TRUE(b.Active);
  shutDown<CoreAdapter>(b);
}

TEST_F(BlockRunner, RefusedRecyclerIsPostedAgainUntilAccepted) {
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  startUp<CoreAdapter>(b);
  zr_fault_arm("com.post", 2);
  b.Enable = 0;
  runComponent<CoreAdapter>(&b);  // refused
  EXPECT_EQ(b.Internal[kState], 4u);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  runComponent<CoreAdapter>(&b);  // refused again
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  runComponent<CoreAdapter>(&b);  // accepted
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  runComponent<CoreAdapter>(&b);  // queued once only
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  pump();
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(b.Internal[kState], 0u);
  EXPECT_EQ(control().alive, 0);
}

TEST_F(BlockRunner, ComponentThatRefusesShutdownKeepsTheBlockShuttingDown) {
  control().shutdownRefusals = 3;
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  startUp<CoreAdapter>(b);
  b.Enable = 0;
  for (int i = 0; i < 3; ++i) {
    runComponent<CoreAdapter>(&b);
    pump();
    EXPECT_EQ(b.Internal[kState], 4u);
    EXPECT_FALSE(b.Active);
  }
  EXPECT_EQ(control().shutdownAsked, 3);
  runComponent<CoreAdapter>(&b);
  pump();
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(b.Internal[kState], 0u);
  EXPECT_EQ(control().alive, 0);
}

TEST_F(BlockRunner, ShutdownWaitsForTheComponentsOwnJob) {
  QueryAdapter::jobPasses = 3;
  CommandBlock b = makeBlock<CommandBlock>(&link_);
  startUp<QueryAdapter>(b);
  ASSERT_TRUE(b.Active);
  b.Execute = 1;
  runComponent<QueryAdapter>(&b);  // the command's job is queued
  EXPECT_TRUE(b.CommandBusy);
  b.Enable = 0;
  runComponent<QueryAdapter>(&b);  // the recycler is queued behind it
  EXPECT_EQ(b.Internal[kState], 4u);
  pump();
  pump();
  EXPECT_EQ(control().shutdownAsked, 0);  // the job still runs: not asked yet
  runComponent<QueryAdapter>(&b);
  EXPECT_EQ(b.Internal[kState], 4u);
  EXPECT_EQ(control().alive, 1);
  pump();  // the job ends, then the recycler goes on
  pump();
  runComponent<QueryAdapter>(&b);
  EXPECT_EQ(control().shutdownAsked, 1);
  EXPECT_EQ(b.Internal[kState], 0u);
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_EQ(control().alive, 0);
}

TEST_F(BlockRunner, SingleCommandBlockShowsBusyAndDone) {
  CommandBlock b = makeBlock<CommandBlock>(&link_);
  startUp<QueryAdapter>(b);
  b.Execute = 1;
  runComponent<QueryAdapter>(&b);
  EXPECT_TRUE(b.CommandBusy);
  pump();
  runComponent<QueryAdapter>(&b);
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_TRUE(b.CommandDone);
  b.Execute = 0;
  runComponent<QueryAdapter>(&b);
  EXPECT_FALSE(b.CommandDone);
  // A failing command shows its error until ErrorReset (no auto reset).
  QueryAdapter::jobOutcome = statusWord(0xC092E00Du);
  b.Execute = 1;
  runComponent<QueryAdapter>(&b);
  pump();
  runComponent<QueryAdapter>(&b);
  EXPECT_EQ(static_cast<uint32_t>(b.StatusID), 0xC092E00Du);
  EXPECT_TRUE(b.Error);
  EXPECT_FALSE(b.CommandDone);
  b.Execute = 0;
  runComponent<QueryAdapter>(&b);
  EXPECT_TRUE(b.Error);
  b.ErrorReset = 1;
  runComponent<QueryAdapter>(&b);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_FALSE(b.Error);
  shutDown<QueryAdapter>(b);
}

TEST_F(BlockRunner, UnknownStateOrLostComponentReturnsToIdle) {
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  b.Internal[kState] = 9;
  b.Active = 1;
  b.StatusID = 5;
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(b.Internal[kState], 0u);
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(b.StatusID, 0);
  b.Internal[kState] = 3;  // active without a component: lost, starts again
  b.Enable = 1;
  runComponent<CoreAdapter>(&b);
  EXPECT_EQ(b.Internal[kState], 1u);
  pump();
  shutDown<CoreAdapter>(b);
  EXPECT_EQ(control().alive, 0);
}

// A block with three Internal words (adapter, a word of the block's own, state): the
// runner keeps its state in the last word and leaves the middle one alone.
struct ThreeWordBlock {
  KsComIdentType* KsLink;
  DINT StatusID;
  InfoType Info;
  UDINT Internal[3];
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Active;
  BOOL Error;
};

class ThreeWordAdapter final
    : public TestAdapter<ThreeWordBlock, ComponentPolicies::NoCommands, ResetPolicies::AutoReset> {
 public:
  const char* componentName() const override { return "threewords"; }
  ComponentType::Enum componentType() const override { return ComponentType::OWNER; }
};

TEST_F(BlockRunner, BlockWithThreeWordsKeepsItsStateInTheLastWord) {
  ThreeWordBlock b = makeBlock<ThreeWordBlock>(&link_);
  b.Internal[1] = 0x5A5A5A5Au;
  startUp<ThreeWordAdapter>(b);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.Internal[2], 3u);
  EXPECT_EQ(b.Internal[1], 0x5A5A5A5Au);
  runComponent<ThreeWordAdapter>(&b);
  EXPECT_EQ(control().runs, 2);
  b.Enable = 0;
  for (int i = 0; i < 20 && b.Internal[0] != 0; ++i) {
    runComponent<ThreeWordAdapter>(&b);
    pump();
  }
  runComponent<ThreeWordAdapter>(&b);
  EXPECT_EQ(b.Internal[2], 0u);
  EXPECT_EQ(b.Internal[1], 0x5A5A5A5Au);
  EXPECT_EQ(control().alive, 0);
}

// The instance check: a fresh instance starts in its first call; a copy of an active
// instance runs once as if disabled (Enable kept TRUE), shuts the component down and
// then starts it again for itself; an instance called where it was runs on.
TEST_F(BlockRunner, CheckedInstanceRestartsAfterACopy) {
  ThreeWordBlock original = makeBlock<ThreeWordBlock>(&link_);
  original.Enable = 1;
  runCheckedComponent<ThreeWordAdapter>(&original);
  EXPECT_EQ(original.Internal[2], 1u);
  EXPECT_EQ(original.Internal[1], static_cast<UDINT>(reinterpret_cast<uintptr_t>(&original)));
  for (int i = 0; i < 20 && !original.Active; ++i) {
    pump();
    runCheckedComponent<ThreeWordAdapter>(&original);
  }
  ASSERT_TRUE(original.Active);
  const int runs = control().runs;
  runCheckedComponent<ThreeWordAdapter>(&original);
  EXPECT_EQ(control().runs, runs + 1);

  ThreeWordBlock copy = original;
  runCheckedComponent<ThreeWordAdapter>(&copy);
  EXPECT_EQ(copy.Enable, 1);
  EXPECT_FALSE(copy.Active);
  EXPECT_EQ(copy.Internal[2], 4u);
  EXPECT_EQ(control().runs, runs + 1);
  EXPECT_EQ(copy.Internal[1], static_cast<UDINT>(reinterpret_cast<uintptr_t>(&copy)));
  // The shut-down component goes, and the copy posts the creation of its own.
  bool restarted = false;
  for (int i = 0; i < 40 && !restarted; ++i) {
    pump();
    runCheckedComponent<ThreeWordAdapter>(&copy);
    EXPECT_EQ(copy.Enable, 1);
    restarted = copy.Internal[2] == 1u;
  }
  EXPECT_TRUE(restarted);
  copy.Enable = 0;
  for (int i = 0; i < 40 && copy.Internal[2] != 0u; ++i) {
    pump();
    runCheckedComponent<ThreeWordAdapter>(&copy);
  }
  EXPECT_EQ(copy.Internal[2], 0u);
  EXPECT_EQ(control().alive, 0);
}

}  // namespace
}  // namespace cmptest
