// Posting of a block's factory and recycler, and the recycling job that takes a
// component out of its registry in the background context: it waits for the
// component's own jobs and for its consent, removes the registry listener and the
// faceplate connection, then takes the component's registry away: a child registry
// (type 2) is removed until it is gone and unregistered from its parent; the registry
// of the link (type 0) is the application's and stays, emptied of its services (newest
// first, as a removal lets them go) but keeping its child registries, so that a block
// on the same link starts again after a clean stop and a child component below it (an
// operator screen) does not hold the owner's shutdown (a failed start leaves it so
// too). The faceplate disconnection is shared with the configuration blocks' recycler.
#include "kest/ComponentRunner.hpp"
#include <vector>
#include "kest/ComLookup.hpp"

namespace kest {
namespace Internal {

void disconnectFaceplate(const char* name, IRegistry* registry) {
  Tavik::Pointer<IFaceplateService> faceplate = findComService<IFaceplateService>("kest.Faceplate");
  if (!faceplate) return;
  const int32_t result = faceplate->disconnect(name);
  if (result < 0) Log::event(result, Code::FACEPLATE_DISCONNECT, Tavik::Pointer<IRegistry>(registry)).send();
}

namespace {

// The services of one registry, counted, in registration order.
class ServiceCollector final : public IServiceCallback {
 public:
  void onService(KV::IAbstractService* service) override {
    if (service != nullptr) found.push_back(Tavik::Pointer<IService>(static_cast<IService*>(service)));
  }
  std::vector<Tavik::Pointer<IService>> found;
};

}  // namespace

void vacateRegistry(IRegistry* registry) {
  ServiceCollector collector;
  registry->visitServices(IService::id_, &collector, 0);
  for (auto it = collector.found.rbegin(); it != collector.found.rend(); ++it) {
    IService* s = it->get();
    if (s->hasInterface(IRegistry::id_)) continue;  // a child component's registry
    registry->unregisterService(*it);
  }
  // Let go as a removed registry lets its services go: destroyed once nothing counts them.
  while (!collector.found.empty()) {
    Tavik::Pointer<IService> last = collector.found.back();
    collector.found.pop_back();
    if (last->hasInterface(IRegistry::id_)) continue;
    IService* s = last.get();
    last.reset();
    s->remove();
  }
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
  if (type_ == ComponentType::OWNER) {
    vacateRegistry(registry_);
    return 0;
  }
  if (registry_->remove() != 0) return Code::JOB_PENDING;
  if (type_ == ComponentType::CHILD) tryRemoveFromParent(registry_);
  return 0;
}

}  // namespace Internal
}  // namespace kest
