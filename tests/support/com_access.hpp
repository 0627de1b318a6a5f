// How test programs and benchmarks reach the platform's communication service from
// outside a component: the service object behind KsComHandle() and a service looked up
// by name, answered only when it has the interface asked for.
#pragma once
#include <cstdint>
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/platform/IRegistryFactory.hpp"

namespace zrtest {

inline kest::IComService* com() {
  return reinterpret_cast<kest::IComService*>(static_cast<uintptr_t>(KsComHandle()));
}

// The service `name` of that kind as interface I; empty when missing or of another interface.
template <class I>
Tavik::Pointer<I> findAs(const char* name, uint32_t kind = 0x300001u) {
  Tavik::Pointer<KV::IAbstractService> found;
  com()->findService(found, name, kind);
  if (!found || !found->hasInterface(I::id_)) return {};
  return Tavik::Pointer<I>(static_cast<I*>(found.get()));
}

// A new registry `name` made by the registry factory and registered below the default
// registry, as a component's registry is.
inline Tavik::Pointer<kest::IRegistry> makeRegistry(const char* name) {
  auto factory = findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<kest::IRegistry> r;
  factory->create(r, name, 1);
  Tavik::Pointer<KV::IAbstractService> root;
  com()->findService(root, "kest.Com.Default", KV::kRegistryKind);
  static_cast<kest::IRegistry*>(root.get())->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr);
  return r;
}

}  // namespace zrtest
