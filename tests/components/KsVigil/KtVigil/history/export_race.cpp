// Recording while an export replays the history (threaded): a change recorded from
// another thread while the export's observer is busy with its first entry is stored at
// once, and the export tells exactly the entries held when it started; an export whose
// copy of the area is taken in pieces while records go on, the ring wrapping around,
// tells one unbroken run of entries.
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "history/HistoryService.hpp"
#include "history_fixture.hpp"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;

// On its first entry it has the recorder run and waits until the recorder has returned.
class BusyExport final : public IHistoryObserver {
 public:
  explicit BusyExport(HistoryService& h) : h_(h) {}
  void onNewTransaction(uint32_t id, const SerializedChange&, uint32_t) override {
    ids.push_back(id);
    if (ids.size() != 1) return;
    recorder_ = std::thread([this] {
      h_.store(change("DuringExport", 2));
      std::lock_guard<std::mutex> g(m_);
      recorded_ = true;
      cv_.notify_all();
    });
    std::unique_lock<std::mutex> g(m_);
    cv_.wait(g, [this] { return recorded_; });
  }
  void onClearHistory() override {}
  void join() {
    if (recorder_.joinable()) recorder_.join();
  }
  std::vector<uint32_t> ids;

 private:
  HistoryService& h_;
  std::thread recorder_;
  std::mutex m_;
  std::condition_variable cv_;
  bool recorded_ = false;
};

class Ids final : public IHistoryObserver {
 public:
  void onNewTransaction(uint32_t id, const SerializedChange&, uint32_t) override { ids.push_back(id); }
  void onClearHistory() override {}
  std::vector<uint32_t> ids;
};

TEST(ExportRace, RecordingProceedsWhileAnExportReplays) {
  zr_platform_reset();
  HistoryService h;
  HistoryConfiguration config;
  config.storageMode = StorageMode::RAM;
  config.memorySize = 65536;
  ASSERT_EQ(h.initialize("Line1", config), 0);
  for (int i = 0; i < 100; ++i) h.store(change("Alarm" + std::to_string(i), 2));
  Ids before;
  h.subscribe(before, HistorySubscriptionKind::REPLAY_ONLY);
  BusyExport exporting(h);
  h.subscribe(exporting, HistorySubscriptionKind::REPLAY_ONLY);
  exporting.join();
  EXPECT_EQ(exporting.ids, before.ids);
  Ids after;
  h.subscribe(after, HistorySubscriptionKind::REPLAY_ONLY);
  ASSERT_EQ(after.ids.size(), before.ids.size() + 1);
  EXPECT_EQ(after.ids.back(), h.newestId());
}

TEST(ExportRace, ACopyTakenInPiecesWhileRecordingIsOneImage) {
  zr_platform_reset();
  HistoryService h;
  HistoryConfiguration config;
  config.storageMode = StorageMode::RAM;
  config.memorySize = 256 * 1024;  // four pieces of the copy
  ASSERT_EQ(h.initialize("Line1", config), 0);
  for (int i = 0; i < 3000; ++i) h.store(change("Alarm" + std::to_string(i), 2));  // wrapped
  std::atomic<bool> stop{false};
  std::atomic<int> recorded{0};
  std::thread recorder([&] {
    for (int i = 0; !stop.load(); ++i) {
      h.store(change("Busy" + std::to_string(i % 50), 2));
      recorded.fetch_add(1);
    }
  });
  for (int exports = 0; exports < 5; ++exports) {
    const int before = recorded.load();
    while (recorded.load() == before) std::this_thread::yield();  // records go on
    Ids told;
    h.subscribe(told, HistorySubscriptionKind::REPLAY_ONLY);
    ASSERT_FALSE(told.ids.empty());
    for (size_t k = 1; k < told.ids.size(); ++k) ASSERT_EQ(told.ids[k], told.ids[k - 1] + 1) << "export " << exports;
  }
  stop = true;
  recorder.join();
}

}  // namespace
