// The alarm blocks' job result and its transitions.
#include "support/AsyncResultImpl.hpp"
#include "kest/Library.hpp"

namespace kest {
namespace KsAlarm {
namespace Internal {

bool AsyncResultImpl::started() {
  int32_t expected = IDLE;
  return state_.compare_exchange_strong(expected, RUNNING, std::memory_order_acq_rel);
}

bool AsyncResultImpl::finish_(int32_t from1, int32_t from2, State to, int32_t status) {
  int32_t s = state_.load(std::memory_order_acquire);
  while (s == from1 || s == from2) {
    status_.store(status, std::memory_order_relaxed);
    if (state_.compare_exchange_weak(s, to, std::memory_order_acq_rel)) {
      KsLibrary::decrementReferenceCount();
      return true;
    }
  }
  return false;
}

bool AsyncResultImpl::completed() { return finish_(RUNNING, RUNNING, COMPLETED, 0); }
bool AsyncResultImpl::failed(int32_t status) { return finish_(IDLE, RUNNING, FAILED, status); }
// Also from idle: a job that the queue drops before it ran ends here, so the command
// that waits for it ends and the library reference it holds goes back.
bool AsyncResultImpl::aborted() { return finish_(IDLE, RUNNING, ABORTED, ABORTED_STATUS); }

}  // namespace Internal
}  // namespace KsAlarm
}  // namespace kest
