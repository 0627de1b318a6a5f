// The jobs that a component posts for itself (commands that take longer than a
// cycle). A component may not be taken down while one of them is still queued or
// running: the recycler waits until the component's count of such jobs is 0, so the
// block never destroys a component under a job that still uses it.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/PlatformHeap.hpp"
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"

namespace kest {
namespace Internal {

// Posts a job that the communication service then owns (post, or enqueue when
// `useEnqueue`); a refused job is destroyed here. ERR_ACTIVATION without a job or
// without "kest.Com".
int32_t postOwnedJob(IFunction* job, IAsyncResult* result, bool useEnqueue);

class PendingJobs {
 public:
  int32_t count() const { return count_.load(std::memory_order_acquire); }
  // Posts `job` to the communication service (post, or enqueue when `useEnqueue`),
  // counting it until its result reports the end. `result` may be null. A refused
  // post is not counted; its status is returned.
  Status post(IFunction* job, IAsyncResult* result, bool owned, bool useEnqueue = false);

  // One posted job: forwards to the caller's result and drops the count when the
  // communication service reports the end (completed, failed or aborted).
  class Tracker final : public IAsyncResult, public PlatformHeapObject {
   public:
    Tracker(PendingJobs* jobs, IAsyncResult* inner) : jobs_(jobs), inner_(inner) {}
    ~Tracker() override = default;
    bool started() override { return inner_ ? inner_->started() : true; }
    bool failed(int32_t status) override;
    bool completed() override;
    bool aborted() override;

   private:
    bool end_(bool answer);
    PendingJobs* jobs_;
    IAsyncResult* inner_;
  };

 private:
  std::atomic<int32_t> count_{0};
};

}  // namespace Internal
}  // namespace kest
