// Looking up a typed service of the communication service: find by dotted name and
// kind 0x300001, cast by interface identifier, let the untyped pointer go. Empty when
// the name is not registered, the object lacks the interface or "kest.Com" is absent.
// A root registry ("kest.Com.Main", "kest.Com.Default") is found the same way, by kind
// 0x300002.
#pragma once
#include "kest/Log.hpp"
#include "kest/Service.hpp"

namespace kest {
namespace Internal {

// Through the given communication service object (empty when it is null).
template <class I>
Tavik::Pointer<I> findComService(IComService* com, const char* name) {
  if (com == nullptr) return Tavik::Pointer<I>();
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, name, KV::kServiceKind);
  return serviceCast<I>(found);
}

inline Tavik::Pointer<IRegistry> findComRegistry(IComService* com, const char* name) {
  if (com == nullptr) return Tavik::Pointer<IRegistry>();
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, name, KV::kRegistryKind);
  return serviceCast<IRegistry>(found);
}

// Through the cached accessor kestCom::get.
template <class I>
Tavik::Pointer<I> findComService(const char* name) {
  return findComService<I>(kestCom::get(), name);
}

inline Tavik::Pointer<IRegistry> findComRegistry(const char* name) { return findComRegistry(kestCom::get(), name); }

}  // namespace Internal
}  // namespace kest
