// The asynchronous result pair through which a job in the communication service's
// background context reports its end to a block that polls it in its cyclic task.
// The source holds a state and a status; the token is the IAsyncResult that the
// communication service drives. States: 0 idle, 4 running, 1 completed, 2 failed,
// 3 aborted. Both words are atomic: the background context writes, the block reads;
// each change of the state is marked for the race checker as the order it makes.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"
#include "zr/race_marks.h"

namespace kest {

// The empty payload, the only one used.
struct DummyStruct {};

namespace AsyncState {
constexpr int32_t IDLE = 0;
constexpr int32_t COMPLETED = 1;
constexpr int32_t FAILED = 2;
constexpr int32_t ABORTED = 3;
constexpr int32_t RUNNING = 4;
}  // namespace AsyncState

template <class Payload = DummyStruct>
class AsyncResultSource {
 public:
  int32_t state() const {
    const int32_t s = state_.load(std::memory_order_acquire);
    zr_race_after(&state_);
    return s;
  }
  int32_t status() const { return status_.load(std::memory_order_acquire); }
  bool isIdle() const { return state() == AsyncState::IDLE; }
  bool isRunning() const { return state() == AsyncState::RUNNING; }
  // Completed, failed or aborted: the job has ended.
  bool hasEnded() const {
    const int32_t s = state();
    return s == AsyncState::COMPLETED || s == AsyncState::FAILED || s == AsyncState::ABORTED;
  }
  // Back to idle with status 0 and an empty payload (before a new post).
  void reset() {
    status_.store(0, std::memory_order_relaxed);
    payload = Payload{};
    zr_race_before(&state_);
    state_.store(AsyncState::IDLE, std::memory_order_release);
  }
  // Idle -> running, done by a poster right after a successful post so that the
  // idle state is not mistaken for a job that has not started yet. False when the
  // job already moved the state on.
  bool markRunning() {
    int32_t expected = AsyncState::IDLE;
    zr_race_before(&state_);
    const bool moved = state_.compare_exchange_strong(expected, AsyncState::RUNNING, std::memory_order_acq_rel);
    zr_race_after(&state_);
    return moved;
  }

  // Used by the token only.
  bool transition_(int32_t from, int32_t to, int32_t status) {
    if (state() != from) return false;
    if (from == AsyncState::IDLE) {
      int32_t expected = from;
      zr_race_before(&state_);
      const bool moved = state_.compare_exchange_strong(expected, to, std::memory_order_acq_rel);
      zr_race_after(&state_);
      return moved;
    }
    // Only the job's runner leaves the running state, so a plain check suffices.
    status_.store(status, std::memory_order_relaxed);
    zr_race_before(&state_);
    state_.store(to, std::memory_order_release);
    return true;
  }

  Payload payload{};

 private:
  std::atomic<int32_t> state_{AsyncState::IDLE};
  std::atomic<int32_t> status_{0};
};
static_assert(sizeof(std::atomic<int32_t>) == 4, "result words are plain 32-bit words");

template <class Payload = DummyStruct>
class AsyncResultToken final : public IAsyncResult {
 public:
  explicit AsyncResultToken(AsyncResultSource<Payload>* source) : source_(source) {}
  ~AsyncResultToken() override = default;
  bool started() override { return source_->transition_(AsyncState::IDLE, AsyncState::RUNNING, 0); }
  bool failed(int32_t status) override {
    return source_->transition_(AsyncState::RUNNING, AsyncState::FAILED, static_cast<int32_t>(status));
  }
  bool completed() override { return source_->transition_(AsyncState::RUNNING, AsyncState::COMPLETED, 0); }
  bool aborted() override {
    return source_->transition_(AsyncState::RUNNING, AsyncState::ABORTED, Code::ASYNC_ABORTED);
  }
  AsyncResultSource<Payload>* source() const { return source_; }

 private:
  AsyncResultSource<Payload>* source_;
};

}  // namespace kest
