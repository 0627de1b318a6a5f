// Posting of owned jobs, and of a component's own jobs with a count that the recycler
// waits for.
#include "kest/ComponentJobs.hpp"
#include "kest/ComLookup.hpp"

namespace kest {
namespace Internal {

int32_t postOwnedJob(IFunction* job, IAsyncResult* result, bool useEnqueue) {
  if (job == nullptr) return Code::ERR_ACTIVATION;
  IComService* com = kestCom::get();
  int32_t status = Code::ERR_ACTIVATION;
  if (com != nullptr) status = useEnqueue ? com->enqueue(job, result, 1, 0) : com->post(job, result, 1, 0);
  if (status < 0) delete job;
  return status;
}

Status PendingJobs::post(IFunction* job, IAsyncResult* result, bool owned, bool useEnqueue) {
  IComService* com = kestCom::get();
  if (com == nullptr || job == nullptr) return Code::ERR_ACTIVATION;
  auto* tracker = new Tracker(this, result);
  if (tracker == nullptr) return Code::ERR_ACTIVATION;
  count_.fetch_add(1, std::memory_order_acq_rel);
  const uint32_t ownedFlag = owned ? 1u : 0u;
  const int32_t status = useEnqueue ? com->enqueue(job, tracker, ownedFlag, 0) : com->post(job, tracker, ownedFlag, 0);
  if (status < 0) {
    count_.fetch_sub(1, std::memory_order_acq_rel);
    delete tracker;
  }
  return status;
}

// The last touch of the component is the count: once it is 0 the block may destroy it.
bool PendingJobs::Tracker::end_(bool answer) {
  PendingJobs* jobs = jobs_;
  delete this;
  jobs->count_.fetch_sub(1, std::memory_order_acq_rel);
  return answer;
}

bool PendingJobs::Tracker::failed(int32_t status) { return end_(inner_ ? inner_->failed(status) : true); }
bool PendingJobs::Tracker::completed() { return end_(inner_ ? inner_->completed() : true); }
bool PendingJobs::Tracker::aborted() { return end_(inner_ ? inner_->aborted() : true); }

}  // namespace Internal
}  // namespace kest
