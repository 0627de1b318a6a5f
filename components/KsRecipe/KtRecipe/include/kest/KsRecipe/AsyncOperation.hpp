// The small framework of asynchronous operations on which the recipe list's operations
// are built: an operation reports its end once to the record it was started with; a
// relay runs an inner operation with a record of its own and passes its end on when
// polled (`update`, from the block's task); an idle-time process runs its work
// (`onIdle`) as a job of the communication service's background context.
#pragma once
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"

namespace kest {
namespace KsRecipe {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() {}
  // Keeps the record and calls onStart.
  virtual void start(IAsyncResult* result);
  virtual void update() {}
  virtual void onStart(IAsyncResult*) {}
  // Each reports to the kept record once and forgets it (nothing without one).
  virtual void onCompleted();
  virtual void onFailure(Status status);
  virtual void onAborted();

 protected:
  IAsyncResult* result_ = nullptr;
};

class RelayAsyncOperation : public AsyncOperation {
 public:
  explicit RelayAsyncOperation(AsyncOperation* inner) : inner_(inner) {}
  // Marks the caller's record running, takes a library reference (the relay record's
  // end gives it back) and starts the inner operation with the relay's own record.
  void onStart(IAsyncResult* result) override;
  // Passes a finished relay record on once and sets it idle again.
  void update() override;
  // The inner operation was started and its end not yet passed on.
  bool pending() const { return relay_.state() != Internal::AsyncResultImpl::Idle; }

 private:
  AsyncOperation* inner_;  // not owned
  Internal::AsyncResultImpl relay_;
};

class IdleTimeProcessBase : public AsyncOperation, public IFunction {
 public:
  // Marks the record running and posts the operation (not owned) with it; a refused
  // post fails the record with the post's status.
  void onStart(IAsyncResult* result) override;
  int32_t execute() override { return onIdle(); }
  virtual Status onIdle() { return 0; }
};

}  // namespace KsRecipe
}  // namespace kest
