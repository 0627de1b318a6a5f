// Platform-internal: the queue of one context of the communication service (the
// background jobs, the posted events). By default it runs only when pumped: pass() runs
// the items queued when it began, on the caller's thread. In threaded mode a host thread
// of its own runs passes whenever items wait. One pass runs at a time.
//
// The handler says what an item does: run(item) answers Done, Again (the item goes to
// the back for the next pass; kRepeats says whether a handler ever answers it) or
// Skipped (dropped unrun, not counted); drop(item) ends an item that is never run.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace zr::com {

enum class RunOutcome { Done, Again, Skipped };

template <class Item, class Handler>
class QueueRunner {
 public:
  explicit QueueRunner(Handler handler) : handler_(std::move(handler)) {}

  void push(const Item& item) {
    std::lock_guard<std::mutex> g(lock_);
    items_.push_back(item);
    wake_.notify_all();
  }

  // One pass over the items queued when it began; returns the items run.
  uint32_t pass() {
    std::lock_guard<std::recursive_mutex> one(runner_);
    size_t n;
    {
      std::lock_guard<std::mutex> g(lock_);
      n = items_.size();
    }
    uint32_t ran = 0;
    for (size_t i = 0; i < n; ++i) {
      Item item;
      {
        std::lock_guard<std::mutex> g(lock_);
        if (items_.empty()) break;
        item = items_.front();
        items_.pop_front();
        ++inFlight_;
      }
      const RunOutcome outcome = handler_.run(item);
      if (outcome != RunOutcome::Skipped) ++ran;
      std::lock_guard<std::mutex> g(lock_);
      if (outcome == RunOutcome::Again) items_.push_back(item);
      --inFlight_;
    }
    std::lock_guard<std::mutex> g(lock_);
    idle_.notify_all();
    return ran;
  }

  // Items waiting, and the one being run.
  uint32_t pending() {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<uint32_t>(items_.size()) + inFlight_;
  }

  // Ends every queued item unrun.
  void drop() {
    std::deque<Item> gone;
    {
      std::lock_guard<std::mutex> g(lock_);
      gone.swap(items_);
    }
    for (auto& item : gone) handler_.drop(item);
  }

  void start() {
    std::lock_guard<std::mutex> g(lock_);
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { loop(); });
  }
  // Stops the thread after the pass in hand; what is queued stays queued.
  void stop() {
    {
      std::lock_guard<std::mutex> g(lock_);
      if (!thread_.joinable()) return;
      stop_ = true;
      wake_.notify_all();
    }
    thread_.join();
  }
  bool threaded() {
    std::lock_guard<std::mutex> g(lock_);
    return thread_.joinable();
  }
  // Waits (host time) until nothing is queued or running; true when idle.
  bool waitIdle(uint32_t ms) {
    std::unique_lock<std::mutex> g(lock_);
    return idle_.wait_for(g, std::chrono::milliseconds(ms), [this] { return items_.empty() && inFlight_ == 0; });
  }

 private:
  void loop() {
    for (;;) {
      {
        std::unique_lock<std::mutex> g(lock_);
        wake_.wait(g, [this] { return stop_ || !items_.empty(); });
        if (stop_) return;
      }
      const uint32_t before = pending();
      pass();
      // Only repeating items left: give other threads room before the next pass.
      if (Handler::kRepeats && pending() >= before && before != 0) {
        std::unique_lock<std::mutex> g(lock_);
        wake_.wait_for(g, std::chrono::microseconds(200), [this] { return stop_; });
      }
    }
  }

  Handler handler_;
  std::recursive_mutex runner_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Item> items_;
  uint32_t inFlight_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zr::com
