// The export's replay over a copy of the history's area: for RAM and data-object
// histories, empty, partly filled and wrapped around several times, it tells exactly
// the entries (ids, names, kinds, in order) that a replay under the history's lock tells.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "history/HistoryService.hpp"
#include "history_fixture.hpp"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;

struct Told {
  uint32_t id;
  std::string name;
  uint32_t kind;
  std::string info;
  bool operator==(const Told& o) const { return id == o.id && name == o.name && kind == o.kind && info == o.info; }
};
std::ostream& operator<<(std::ostream& os, const Told& t) { return os << t.id << ':' << t.name << ':' << t.kind; }

class Keeper final : public IHistoryObserver {
 public:
  void onNewTransaction(uint32_t id, const SerializedChange& c, uint32_t) override {
    told.push_back({id, c.name, c.kind, c.additionalInformation1});
  }
  void onClearHistory() override {}
  std::vector<Told> told;
};

TEST(ReplayCopy, TellsWhatAReplayUnderTheLockTells) {
  struct Case {
    uint32_t mode;
    uint32_t memory;
    int records;
  } cases[] = {{StorageMode::RAM, 4096, 0},     {StorageMode::RAM, 4096, 5},     {StorageMode::RAM, 4096, 200},
               {StorageMode::RAM, 65536, 3000}, {StorageMode::OBJECT, 8192, 7}, {StorageMode::OBJECT, 8192, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.records << " records");
    zr_platform_reset();
    HistoryService h;
    HistoryConfiguration config;
    config.storageMode = c.mode;
    config.memorySize = c.memory;
    ASSERT_EQ(h.initialize("Line1", config), 0);
    for (int i = 0; i < c.records; ++i) {
      SerializedChange r = change("Alarm" + std::to_string(i % 37), 2 + i % 5, i);
      // Some records longer than a sector, so that entries span sectors.
      r.additionalInformation1 = std::string(static_cast<size_t>(i % 7 == 0 ? 300 : i % 11), 'x');
      h.store(r);
    }
    Keeper underLock, fromCopy;
    h.subscribe(underLock, HistorySubscriptionKind::REPLAY_AND_LIVE);
    h.unsubscribe(underLock);
    h.subscribe(fromCopy, HistorySubscriptionKind::REPLAY_ONLY);
    EXPECT_EQ(fromCopy.told, underLock.told);
    EXPECT_EQ(fromCopy.told.empty(), c.records == 0);
  }
}

}  // namespace
