// Posting of a block's factory and recycler, and the recycling job that takes a
// component out of its registry in the background context: it waits for the
// component's own jobs and for its consent, removes the registry listener and the
// faceplate connection, then removes the registry (types 0 and 2) until it is gone
// and unregisters a child registry from its parent. The faceplate disconnection is
// shared with the configuration blocks' recycler.
#include "kest/ComponentRunner.hpp"
#include "kest/ComLookup.hpp"

namespace kest {
namespace Internal {

void disconnectFaceplate(const char* name, IRegistry* registry) {
  Tavik::Pointer<IFaceplateService> faceplate = findComService<IFaceplateService>("kest.Faceplate");
  if (!faceplate) return;
  const int32_t result = faceplate->disconnect(name);
  if (result < 0) Log::event(result, Code::FACEPLATE_DISCONNECT, Tavik::Pointer<IRegistry>(registry)).send();
}

Status postFactory(IFunction* factory) { return postOwnedJob(factory, nullptr, false); }

bool postRecycler(IFunction* recycler, IAsyncResult* token) { return postOwnedJob(recycler, token, false) >= 0; }

int32_t ComponentRecycler::execute() {
  if (!shutdownAccepted_) {
    if (jobs_ != nullptr && jobs_->count() > 0) return Code::JOB_PENDING;
    if (!proxy_->onBeforeShutdown()) return Code::JOB_PENDING;
    registry_->removeListener(listener_);
    shutdownAccepted_ = true;
  }
  if (!faceplateRemoved_) {
    if (hasWebHandler_) disconnectFaceplate(instanceName_, registry_);
    faceplateRemoved_ = true;
  }
  if (type_ == ComponentType::PART) return 0;
  if (registry_->remove() != 0) return Code::JOB_PENDING;
  if (type_ == ComponentType::CHILD) tryRemoveFromParent(registry_);
  return 0;
}

}  // namespace Internal
}  // namespace kest
