// The alarm blocks' own job result: a state word (idle 0, running 4, completed 1,
// failed 2, aborted 3) and a status. `started` moves 0 to 4; `completed` 4 to 1 with
// status 0; `aborted` 0 or 4 to 3 with 0x80000007 (a job dropped before it ran is
// aborted unstarted); `failed` 0 or 4 to 2 with the status given.
// Each of the last three gives back the library reference taken for the job when it
// takes its transition; a call in any other state answers false and changes nothing.
// While running the result reads 0x4000FFFF. The status is stored before the state
// (release) and read after it (acquire); the block that reads a final state sets the
// result back to idle.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"

namespace kest {
namespace KsAlarm {
namespace Internal {

class AsyncResultImpl final : public IAsyncResult {
 public:
  enum State : int32_t { IDLE = 0, COMPLETED = 1, FAILED = 2, ABORTED = 3, RUNNING = 4 };
  static constexpr int32_t NOT_FINISHED = statusWord(0x4000FFFFu);
  static constexpr int32_t ABORTED_STATUS = statusWord(0x80000007u);

  bool started() override;
  bool failed(int32_t status) override;
  bool completed() override;
  bool aborted() override;

  State state() const { return static_cast<State>(state_.load(std::memory_order_acquire)); }
  Status status() const {
    return state() == RUNNING ? Status(NOT_FINISHED) : Status(status_.load(std::memory_order_relaxed));
  }
  void setIdle() {
    status_.store(0, std::memory_order_relaxed);
    state_.store(IDLE, std::memory_order_release);
  }

 private:
  bool finish_(int32_t from1, int32_t from2, State to, int32_t status);

  std::atomic<int32_t> state_{IDLE};
  std::atomic<int32_t> status_{0};
};

}  // namespace Internal
}  // namespace KsAlarm
}  // namespace kest
