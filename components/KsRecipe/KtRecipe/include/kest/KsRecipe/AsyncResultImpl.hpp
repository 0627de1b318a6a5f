// The completion record of the recipe engine's processes and automatic saves: a state
// word (idle 0, running 4, completed 1, failed 2, aborted 3) and a status. The status
// is stored before the state (release) and read after it (acquire), so whoever sees a
// finished state sees its status. Each end (completed, failed, aborted) gives back one
// library reference; whoever reads a finished record sets it back to idle. `failed` and
// `aborted` are taken from idle as well (a job refused or dropped before it ran).
// What the job did before it ended is seen by whoever reads the finished state (the
// poller then destroys the process the job ran in); that order is marked for the race
// checker, which does not see it through the atomic word.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsRecipe {
namespace Internal {

class AsyncResultImpl : public IAsyncResult {
 public:
  enum State : int32_t { Idle = 0, Completed = 1, Failed = 2, Aborted = 3, Running = 4 };

  bool started() override;
  bool completed() override;
  bool failed(int32_t status) override;
  bool aborted() override;

  State state() const {
    const int32_t s = state_.load(std::memory_order_acquire);
    zr_race_after(&state_);
    return static_cast<State>(s);
  }
  Status status() const { return status_.load(std::memory_order_relaxed); }
  bool isFinished() const {
    const State s = state();
    return s == Completed || s == Failed || s == Aborted;
  }
  void setIdle() {
    status_.store(0, std::memory_order_relaxed);
    zr_race_before(&state_);
    state_.store(Idle, std::memory_order_release);
  }

 private:
  bool finish_(int32_t expected1, int32_t expected2, State to, int32_t status);

  std::atomic<int32_t> state_{Idle};
  std::atomic<int32_t> status_{0};
};

}  // namespace Internal
}  // namespace KsRecipe
}  // namespace kest
