// Blocks enabled and disabled from the cyclic thread while the communication
// service's background context runs their factories, recyclers and jobs on a host
// thread of its own. Run under the sanitizer build: no leak, no use after free.
#include <thread>
#include "test_blocks.hpp"

namespace cmptest {
namespace {
// Rounds of the blocks until all are idle, each at most 50 us of the communication
// service's idle wait: this many only catch a hang (a minute), not a machine too loaded
// to finish in a fixed time.
constexpr int kPatience = 1200000;

class BlockRunnerThreaded : public CmpFixture {
 protected:
  void TearDown() override {
    zr_com_set_threaded(FALSE);
    CmpFixture::TearDown();
  }
};

TEST_F(BlockRunnerThreaded, BlocksComeAndGoWhileTheBackgroundRuns) {
  constexpr int kLines = 4;
  Tavik::Pointer<IRegistry> lines[kLines];
  KsComIdentType links[kLines];
  for (int i = 0; i < kLines; ++i) {
    lines[i] = makeRegistry(("Cell" + std::to_string(i)).c_str());
    ASSERT_TRUE(lines[i]);
    links[i] = linkTo(lines[i].get());
  }
  // Per line: a type-0 owner, a type-2 list and two type-1 command blocks.
  std::vector<CoreBlock> owners, lists;
  std::vector<CommandBlock> commands;
  for (int i = 0; i < kLines; ++i) {
    owners.push_back(makeBlock<CoreBlock>(&links[i]));
    lists.push_back(makeBlock<CoreBlock>(&links[i]));
    commands.push_back(makeBlock<CommandBlock>(&links[i]));
    commands.push_back(makeBlock<CommandBlock>(&links[i]));
  }
  QueryAdapter::jobPasses = 2;
  // A configuration block saving and loading through stand-in services.
  installFakePvServices();
  ConfigType cfg{1, 0, 0.0f, ""};
  fakePvName().known = reinterpret_cast<uintptr_t>(&cfg);
  ConfigBlock config = makeBlock<ConfigBlock>(&links[0]);
  config.Configuration = &cfg;

  zr_com_set_threaded(TRUE);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Cycles until a few hundred components have come and gone (the background thread
  // runs at its own pace; yielding lets it interleave with the cycles).
  for (int cycle = 0; cycle < 2000000 && control().created < 400; ++cycle) {
    std::this_thread::yield();
    for (auto& b : owners) {
      if (next() % 23 == 0) b.Enable = !b.Enable;
      runComponent<CoreAdapter>(&b);
    }
    for (auto& b : lists) {
      if (next() % 17 == 0) b.Enable = !b.Enable;
      runComponent<ListAdapter>(&b);
    }
    for (auto& b : commands) {
      if (next() % 13 == 0) b.Enable = !b.Enable;
      if (next() % 3 == 0) b.Execute = !b.Execute;
      runComponent<QueryAdapter>(&b);
    }
    if (next() % 29 == 0) config.Enable = !config.Enable;
    if (next() % 5 == 0) config.Save = !config.Save;
    if (next() % 7 == 0) config.Load = !config.Load;
    runComponentConfiguration<LimitsConfigAdapter>(&config);
  }

  // Everything off: the blocks return to idle once their recyclers have ended.
  for (auto& b : owners) b.Enable = 0;
  for (auto& b : lists) b.Enable = 0;
  for (auto& b : commands) b.Enable = 0;
  config.Enable = 0;
  bool idle = false;
  for (int round = 0; round < kPatience && !idle; ++round) {
    idle = true;
    for (auto& b : owners) {
      runComponent<CoreAdapter>(&b);
      idle = idle && b.Internal[0] == 0 && b.Internal[1] == 0;
    }
    for (auto& b : lists) {
      runComponent<ListAdapter>(&b);
      idle = idle && b.Internal[0] == 0 && b.Internal[1] == 0;
    }
    for (auto& b : commands) {
      runComponent<QueryAdapter>(&b);
      idle = idle && b.Internal[0] == 0 && b.Internal[1] == 0;
    }
    runComponentConfiguration<LimitsConfigAdapter>(&config);
    idle = idle && config.Internal[0] == 0 && config.Internal[1] == 0;
    if (!idle) zr_com_wait_idle(50);
  }
  EXPECT_TRUE(idle);
  EXPECT_TRUE(zr_com_wait_idle(1000));
  zr_com_set_threaded(FALSE);
  RecordProperty("components", control().created.load());
  EXPECT_GE(control().created, 400);
  EXPECT_EQ(control().alive, 0);
  EXPECT_EQ(control().created, control().destroyed);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
}

}  // namespace
}  // namespace cmptest
