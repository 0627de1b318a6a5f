// Asynchronous operations, their relay and the idle-time process.
#include "kest/KsRecipe/AsyncOperation.hpp"
#include "kest/Library.hpp"
#include "kest/Service.hpp"

namespace kest {
namespace KsRecipe {

void AsyncOperation::start(IAsyncResult* result) {
  result_ = result;
  onStart(result);
}

void AsyncOperation::onCompleted() {
  IAsyncResult* r = result_;
  result_ = nullptr;
  if (r) r->completed();
}

void AsyncOperation::onFailure(Status status) {
  IAsyncResult* r = result_;
  result_ = nullptr;
  if (r) r->failed(status);
}

void AsyncOperation::onAborted() {
  IAsyncResult* r = result_;
  result_ = nullptr;
  if (r) r->aborted();
}

void RelayAsyncOperation::onStart(IAsyncResult* result) {
  if (result) result->started();
  KsLibrary::incrementReferenceCount();
  if (inner_) inner_->start(&relay_);
  else relay_.failed(Code::NULL_POINTER);
}

void RelayAsyncOperation::update() {
  switch (relay_.state()) {
    case Internal::AsyncResultImpl::Completed: onCompleted(); break;
    case Internal::AsyncResultImpl::Failed: onFailure(relay_.status()); break;
    case Internal::AsyncResultImpl::Aborted: onAborted(); break;
    default: return;
  }
  relay_.setIdle();
}

void IdleTimeProcessBase::onStart(IAsyncResult* result) {
  if (result) result->started();
  IComService* com = kestCom::tryGet();
  const Status posted = com ? Status(com->enqueue(this, result, 0, 0)) : Status(Code::NULL_POINTER);
  if (posted.failed()) onFailure(posted);
}

}  // namespace KsRecipe
}  // namespace kest
