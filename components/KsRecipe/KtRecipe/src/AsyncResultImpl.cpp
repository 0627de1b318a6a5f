// The completion record's transitions.
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/Library.hpp"

namespace kest {
namespace KsRecipe {
namespace Internal {

bool AsyncResultImpl::started() {
  int32_t expected = Idle;
  zr_race_before(&state_);
  const bool moved = state_.compare_exchange_strong(expected, Running, std::memory_order_acq_rel);
  zr_race_after(&state_);
  return moved;
}

bool AsyncResultImpl::finish_(int32_t from1, int32_t from2, State to, int32_t status) {
  int32_t s = state_.load(std::memory_order_acquire);
  if (s != from1 && s != from2) return false;
  status_.store(status, std::memory_order_relaxed);
  zr_race_before(&state_);  // the job's work, before the poller sees it ended
  if (!state_.compare_exchange_strong(s, to, std::memory_order_acq_rel)) return false;
  KsLibrary::decrementReferenceCount();
  return true;
}

bool AsyncResultImpl::completed() { return finish_(Running, Running, Completed, 0); }
bool AsyncResultImpl::failed(int32_t status) { return finish_(Idle, Running, Failed, status); }
// A job dropped before it ran is aborted too, so its poller does not wait for ever.
bool AsyncResultImpl::aborted() { return finish_(Idle, Running, Aborted, Code::ASYNC_ABORTED); }

}  // namespace Internal
}  // namespace KsRecipe
}  // namespace kest
