// A platform service found by name through the communication service and cast to its
// interface; empty without the communication service or when the service is missing or
// of another interface. Looked up on every call (the callers run in background work).
#pragma once
#include "kest/Service.hpp"

namespace kest {
namespace KsAlarm {

template <class I>
Tavik::Pointer<I> lookupService(const char* name) {
  IComService* com = kestCom::tryGet();
  if (com == nullptr) return {};
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, name, KV::kServiceKind);
  return serviceCast<I>(found);
}

}  // namespace KsAlarm
}  // namespace kest
