// The completion context a service hands the user manager for one password check, for
// the case that the service goes while the check is in flight. The manager keeps the
// context's address until the outcome arrives, so the context lives on its own: the
// service detaches it instead of freeing it, and a detached context ends itself when the
// outcome arrives (at once when no check is in flight). The manager has updated the
// account by then; `orphaned_` does what else the outcome needs without the service.
//
// While attached, `deliver_` gets the outcome under `lock`, which `detach` takes too, so
// a service going on another thread waits for a delivery that has begun; a service that
// goes from inside its caller's callback leaves the context to end once `deliver_`
// returns. `busy` says a check is in flight; the owner sets it, `deliver_` clears it.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kv/Mutex.hpp"

namespace kest {
namespace User {
namespace Internal {

class DetachableResult : public IAsyncResult {
 public:
  enum EndEnum { END_COMPLETED, END_FAILED, END_ABORTED };

  bool completed() override {
    end_(END_COMPLETED, 0);
    return true;
  }
  bool failed(int32_t status) override {
    end_(END_FAILED, status);
    return true;
  }
  bool aborted() override {
    end_(END_ABORTED, 0);
    return true;
  }

  // Lets the context go; the owner touches it no more.
  void detach() {
    lock.lock();
    attached_ = false;
    bool idle = !busy.load() && !delivering_;
    lock.unlock();
    if (idle) delete this;
  }

  KV::Core::Mutex lock;
  std::atomic<bool> busy{false};

 protected:
  ~DetachableResult() override = default;
  // The outcome for the attached owner (status 0 unless END_FAILED), under `lock`.
  virtual void deliver_(EndEnum end, int32_t status) = 0;
  // The outcome after the owner went, under `lock`, just before the context ends.
  virtual void orphaned_(EndEnum, int32_t) {}

 private:
  void end_(EndEnum end, int32_t status) {
    lock.lock();
    if (attached_) {
      delivering_ = true;
      deliver_(end, status);
      delivering_ = false;
    } else {
      orphaned_(end, status);
    }
    bool gone = !attached_;
    lock.unlock();
    if (gone) delete this;
  }

  bool attached_ = true;
  bool delivering_ = false;
};

}  // namespace Internal
}  // namespace User
}  // namespace kest
