// Configuration blocks: the registry of their own, Load and Save as background jobs
// with CommandBusy/CommandDone, the command group, recycling after a running job, and
// the statuses of the process-variable configuration service mapped to block codes.
#include "kest/Config.hpp"
#include "test_blocks.hpp"

namespace cmptest {
namespace {

constexpr uint32_t kState = 1;

class ConfigurationBlocks : public CmpFixture {
 protected:
  void SetUp() override {
    CmpFixture::SetUp();
    installFakePvServices();
    fakePvName().known = reinterpret_cast<uintptr_t>(&cfg_);
    block_ = makeBlock<ConfigBlock>(&link_);
    block_.Configuration = &cfg_;
  }
  void TearDown() override {
    block_.Enable = 0;
    block_.Save = block_.Load = 0;
    for (int i = 0; i < 20 && block_.Internal[0] != 0; ++i) {
      cycle();
      pump();
    }
    EXPECT_EQ(control().alive, 0);
    CmpFixture::TearDown();
  }
  void cycle() { runComponentConfiguration<LimitsConfigAdapter>(&block_); }
  void start() {
    block_.Enable = 1;
    cycle();
    pump();
    cycle();
  }
  static int32_t savedLimit() {
    ConfigReader r("Line1", "Limits");
    return r.reader() ? r.reader()->property("Limit").getInt32(-1) : -2;
  }

  ConfigType cfg_{42, 1, 1.5f, "abc"};
  ConfigBlock block_{};
};

TEST_F(ConfigurationBlocks, SaveAndLoadCycleByCycle) {
  block_.Enable = 1;
  cycle();
  EXPECT_EQ(block_.Internal[kState], 1u);
  pump();
  // The registry of its own: link registry name, "_", the variable's name with ':' -> '_'.
  Tavik::Pointer<IRegistry> own = childOf(line1_.get(), "Line1_a_b");
  ASSERT_TRUE(own);
  EXPECT_TRUE(block_.Active);
  cycle();
  EXPECT_FALSE(block_.CommandBusy);

  block_.Save = 1;
  cycle();
  EXPECT_TRUE(block_.CommandBusy);
  pump();
  cycle();
  EXPECT_FALSE(block_.CommandBusy);
  EXPECT_TRUE(block_.CommandDone);
  EXPECT_EQ(savedLimit(), 42);
  block_.Save = 0;
  cycle();
  EXPECT_FALSE(block_.CommandDone);

  cfg_.Limit = 7;
  block_.Load = 1;
  cycle();
  EXPECT_TRUE(block_.CommandBusy);
  pump();
  cycle();
  EXPECT_TRUE(block_.CommandDone);
  EXPECT_EQ(cfg_.Limit, 42);
  EXPECT_EQ(block_.StatusID, 0);
}

TEST_F(ConfigurationBlocks, SaveAndLoadRisingTogetherRunSaveFirst) {
  start();
  block_.Save = 1;
  block_.Load = 1;
  cfg_.Limit = 11;
  cycle();
  pump();
  cycle();
  EXPECT_TRUE(block_.CommandDone);
  EXPECT_EQ(savedLimit(), 11);
  cfg_.Limit = 0;
  cycle();
  EXPECT_EQ(zr_com_pending_jobs(), 0u);  // Load waits while Save owns the group
  block_.Save = 0;
  cycle();  // Save ends; the group is free from the next cycle on
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  cycle();  // Load, still TRUE, starts now
  EXPECT_TRUE(block_.CommandBusy);
  pump();
  cycle();
  EXPECT_TRUE(block_.CommandDone);
  EXPECT_EQ(cfg_.Limit, 11);
}

TEST_F(ConfigurationBlocks, EnableFallingDuringSaveRecyclesAfterTheJob) {
  start();
  block_.Save = 1;
  cycle();
  ASSERT_TRUE(block_.CommandBusy);
  block_.Enable = 0;
  cycle();  // the write job still runs: the adapter keeps running
  EXPECT_EQ(block_.Internal[kState], 1u);
  EXPECT_NE(block_.Internal[0], 0u);
  pump();
  cycle();  // the job ended: the recycler is posted
  EXPECT_EQ(block_.Internal[kState], 3u);
  EXPECT_EQ(savedLimit(), 42);
  pump();
  cycle();
  EXPECT_EQ(block_.Internal[kState], 0u);
  EXPECT_EQ(block_.Internal[0], 0u);
  EXPECT_FALSE(block_.Active);
  EXPECT_FALSE(childOf(line1_.get(), "Line1_a_b"));
  EXPECT_EQ(control().alive, 0);
}

TEST_F(ConfigurationBlocks, SecondBlockOnTheSameVariableLeavesTheFirstAlone) {
  start();
  ASSERT_TRUE(block_.Active);
  ConfigBlock second = makeBlock<ConfigBlock>(&link_);
  second.Configuration = &cfg_;
  second.Enable = 1;
  runComponentConfiguration<LimitsConfigAdapter>(&second);
  pump();
  runComponentConfiguration<LimitsConfigAdapter>(&second);
  EXPECT_EQ(static_cast<uint32_t>(second.StatusID), 0xC0910001u);
  EXPECT_EQ(logged(0xC09003F3u).size(), 1u);
  // The first block's registry is still there and its commands still work.
  EXPECT_TRUE(childOf(line1_.get(), "Line1_a_b"));
  block_.Save = 1;
  cycle();
  pump();
  cycle();
  EXPECT_TRUE(block_.CommandDone);
  second.Enable = 0;
  runComponentConfiguration<LimitsConfigAdapter>(&second);
  EXPECT_EQ(second.Internal[kState], 0u);
}

TEST_F(ConfigurationBlocks, CommandRisingAgainWaitsForTheRunningJob) {
  start();
  block_.Save = 1;
  cycle();  // write job 1 queued
  block_.Save = 0;
  cycle();  // input fell while it runs
  block_.Save = 1;
  cycle();  // rises again: not a second job while the first one runs
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  pump();
  cycle();  // the end of job 1 is shown for one cycle (it completed after the input fell)
  EXPECT_TRUE(block_.CommandDone);
  cycle();  // now the still-TRUE input starts the next Save
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  EXPECT_TRUE(block_.CommandBusy);
  block_.Enable = 0;
  block_.Save = 0;
  for (int i = 0; i < 5; ++i) {
    pump();
    cycle();
  }
  EXPECT_EQ(block_.Internal[kState], 0u);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
}

// A job whose input fell before it ended is still taken: the cycle after the
// background ran it shows the late end (Done and the job's warning for that cycle),
// and the cycle after that the idle outputs.
TEST_F(ConfigurationBlocks, AJobEndingAfterItsInputFellShowsInTheNextCycle) {
  struct Case {
    const char* name;
    bool save;
    bool abort;
    uint32_t lateStatus;
  };
  const Case cases[] = {{"Save completes", true, false, 0u},
                        {"Load warns", false, false, 0x8091000Bu},  // the section holds no "Limit" yet
                        {"Save aborted", true, true, 0x80000007u},
                        {"Load aborted", false, true, 0x80000007u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start();
    BOOL& input = c.save ? block_.Save : block_.Load;
    input = 1;
    cycle();
    ASSERT_TRUE(block_.CommandBusy);
    input = 0;
    for (int i = 0; i < 3; ++i) {
      cycle();  // the group is free, the job still queued: nothing changes
      EXPECT_TRUE(block_.CommandBusy);
      EXPECT_FALSE(block_.CommandDone);
    }
    if (c.abort) zr_fault_arm("com.abort", 1);
    pump();
    EXPECT_EQ(zr_com_pending_jobs(), 0u);
    cycle();
    EXPECT_FALSE(block_.CommandBusy);
    EXPECT_TRUE(block_.CommandDone);
    EXPECT_EQ(static_cast<uint32_t>(block_.StatusID), c.lateStatus);
    EXPECT_FALSE(block_.Error);
    cycle();
    EXPECT_FALSE(block_.CommandBusy);
    EXPECT_FALSE(block_.CommandDone);
    EXPECT_EQ(block_.StatusID, 0);
  }
}

// A failed Save whose input stays TRUE keeps its error until ErrorReset rises, in a
// cycle that has no command edge.
TEST_F(ConfigurationBlocks, AFailureHeldByItsInputClearsOnErrorReset) {
  start();
  fakePvConfig().force = true;
  fakePvConfig().forced = statusWord(0xC0001234u);
  block_.Save = 1;
  cycle();
  pump();
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(block_.StatusID), 0xC091000Cu);
  EXPECT_TRUE(block_.Error);
  EXPECT_FALSE(block_.CommandDone);
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(block_.StatusID), 0xC091000Cu);
  block_.ErrorReset = 1;
  cycle();
  EXPECT_EQ(block_.StatusID, 0);
  EXPECT_FALSE(block_.Error);
  EXPECT_FALSE(block_.CommandDone);
  block_.ErrorReset = 0;
  cycle();
  EXPECT_EQ(block_.StatusID, 0);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);  // the held input starts nothing
  fakePvConfig().force = false;
  block_.Save = 0;
  cycle();
  EXPECT_EQ(block_.StatusID, 0);
  EXPECT_FALSE(block_.CommandBusy);
}

TEST_F(ConfigurationBlocks, RefusedRecyclerIsPostedAgain) {
  start();
  zr_fault_arm("com.post", 1);
  block_.Enable = 0;
  cycle();
  EXPECT_EQ(block_.Internal[kState], 1u);  // refused: tried again next call
  cycle();
  EXPECT_EQ(block_.Internal[kState], 3u);
  pump();
  cycle();
  EXPECT_EQ(block_.Internal[kState], 0u);
}

TEST_F(ConfigurationBlocks, FactoryFailuresStayUntilEnableFalls) {
  struct Case {
    const char* name;
    bool nullConfig;
    bool unnamed;
    const char* withdraw;
    uint32_t shown;
    uint32_t logged;
  };
  const Case cases[] = {
      {"configuration null", true, false, nullptr, 0xC0910008u, 0},
      {"no process-variable name", false, true, nullptr, 0xC0910009u, 0xC09003F9u},
      {"registry factory missing", false, false, "kest.Com.Factory", 0xC0910001u, 0xC09003E9u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.nullConfig) block_.Configuration = nullptr;
    if (c.unnamed) fakePvName().known = 0;
    if (c.withdraw) zr_com_withdraw(c.withdraw);
    block_.Enable = 1;
    cycle();
    pump();
    cycle();
    EXPECT_EQ(static_cast<uint32_t>(block_.StatusID), c.shown);
    EXPECT_TRUE(block_.Error);
    EXPECT_EQ(block_.Internal[kState], 4u);
    if (c.logged) {
      EXPECT_EQ(logged(c.logged).size(), 1u);
    }
    cycle();
    EXPECT_EQ(block_.Internal[kState], 4u);
    block_.Enable = 0;
    cycle();
    EXPECT_EQ(block_.Internal[kState], 0u);
    EXPECT_FALSE(block_.Error);
    EXPECT_EQ(block_.StatusID, 0);
  }
}

// A Load or Save whose job the communication service drops unfinished ends as a
// failed command with the abort status, and the next command runs.
TEST_F(ConfigurationBlocks, AbortedJobEndsTheCommandAndTheNextOneRuns) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "Save" : "Load");
    TearDown();
    SetUp();
    start();
    BOOL& input = save ? block_.Save : block_.Load;
    input = 1;
    cycle();
    ASSERT_TRUE(block_.CommandBusy);
    zr_fault_arm("com.abort", 1);
    pump();
    EXPECT_EQ(zr_com_pending_jobs(), 0u);
    cycle();
    EXPECT_FALSE(block_.CommandBusy);
    EXPECT_EQ(static_cast<uint32_t>(block_.StatusID), 0x80000007u);
    input = 0;
    cycle();
    EXPECT_EQ(block_.StatusID, 0);

    cfg_.Limit = 9;
    input = 1;
    cycle();
    EXPECT_TRUE(block_.CommandBusy);
    pump();
    cycle();
    EXPECT_FALSE(block_.CommandBusy);
    EXPECT_TRUE(block_.CommandDone);
    if (save) {
      EXPECT_EQ(block_.StatusID, 0);
      EXPECT_EQ(savedLimit(), 9);
    } else {  // the section holds no "Limit" yet: the read ran and warns of it
      EXPECT_EQ(static_cast<uint32_t>(block_.StatusID), 0x8091000Bu);
    }
    input = 0;
  }
}

TEST_F(ConfigurationBlocks, LoadOfAMissingSectionNameFailsTheCommand) {
  LimitsConfigAdapter::section = "";
  start();
  block_.Load = 1;
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(block_.StatusID), 0xC091000Au);
  EXPECT_TRUE(block_.Error);
  EXPECT_FALSE(block_.CommandDone);
  block_.Load = 0;
  cycle();
  EXPECT_EQ(block_.StatusID, 0);
}

TEST_F(ConfigurationBlocks, ServiceStatusesMapToBlockCodes) {
  struct Case {
    uint32_t service;
    uint32_t read;
    uint32_t write;
  };
  const Case cases[] = {
      {0x00000000u, 0x00000000u, 0x00000000u}, {0xC09003EFu, 0xC0910008u, 0xC0910008u},
      {0xC0902710u, 0xC0910009u, 0xC0910009u}, {0x80902713u, 0x8091000Bu, 0xC091000Cu},
      {0xC0001234u, 0xC091000Au, 0xC091000Cu}, {0x40000001u, 0x00000000u, 0x00000000u},
  };
  ConfigWriter w("Line1", "Limits", nullptr);
  ASSERT_NE(w.accessor(), nullptr);
  const uintptr_t address = reinterpret_cast<uintptr_t>(&cfg_);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.service);
    fakePvConfig().force = true;
    fakePvConfig().forced = statusWord(c.service);
    EXPECT_EQ(static_cast<uint32_t>(Internal::readThroughPvConfig(*w.accessor(), address, "")), c.read);
    EXPECT_EQ(static_cast<uint32_t>(Internal::writeThroughPvConfig(*w.accessor(), address, "")), c.write);
  }
  kestCom::get()->unregisterService(Tavik::Pointer<IService>(&fakePvConfig()));
  EXPECT_EQ(static_cast<uint32_t>(Internal::readThroughPvConfig(*w.accessor(), address, "")), 0xC091000Au);
  EXPECT_EQ(static_cast<uint32_t>(Internal::writeThroughPvConfig(*w.accessor(), address, "")), 0xC091000Cu);
  EXPECT_EQ(logged(0xC09003E9u).size(), 2u);
}

TEST_F(ConfigurationBlocks, LoadWithWarningShowsItWithCommandDone) {
  start();
  block_.Load = 1;  // the section holds no "Limit" yet: read with a warning
  cycle();
  pump();
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(block_.StatusID), 0x8091000Bu);
  EXPECT_FALSE(block_.Error);
  EXPECT_TRUE(block_.CommandDone);
}

}  // namespace
}  // namespace cmptest
