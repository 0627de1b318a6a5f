// The accessor of the communication service and the live-object check of words.
#include "kest/Service.hpp"
#include "kest/platform/ComEntry.hpp"

namespace kest {
namespace {
IComService* lookUp() {
  IRegistry* root = GetServiceRegistry();
  if (root == nullptr) return nullptr;
  Tavik::Pointer<KV::IAbstractService> found;
  root->find(found, "kest.Com", KV::kServiceKind);
  Tavik::Pointer<IComService> com = serviceCast<IComService>(found);
  // Uncounted: the communication service outlives every component.
  return com.get();
}

std::atomic<IComService*> g_cached{nullptr};
}  // namespace

IComService* kestCom::get() {
  static IComService* const once = lookUp();
  return once;
}

IComService* kestCom::tryGet() {
  IComService* c = g_cached.load(std::memory_order_acquire);
  if (c == nullptr) {
    c = lookUp();
    if (c != nullptr) g_cached.store(c, std::memory_order_release);
  }
  return c;
}

IComService* kestCom::tryGetSafe() { return lookUp(); }

namespace Internal {
KV::IAbstractService* acquireLiveObject(uint32_t word) { return zr_com_acquire_live_object(word); }

namespace Comp {
namespace Platform {
IComService* handle() { return kestCom::get(); }
}  // namespace Platform
}  // namespace Comp

void StdUnregister::track(IServiceRef* ref) {
  if (IComService* com = kestCom::tryGet()) com->track(ref);
}
void StdUnregister::untrack(IServiceRef* ref) {
  if (IComService* com = kestCom::tryGet()) com->untrack(ref);
}
}  // namespace Internal

}  // namespace kest
