// The registry factory "kest.Com.Factory": finds a registry by name anywhere, creates
// new ones (not yet registered anywhere) and takes back a created registry that could
// not be registered, fills empty links and removes registries it made. Slot order: the
// IService operations, then find, create, takeBack, fillLink, remove.
#pragma once
#include "kest/platform/IRegistry.hpp"

namespace kest {

class IRegistryFactory : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xB6E498CCu};

  virtual void find(Tavik::Pointer<IRegistry>& out, const char* name) = 0;
  // A new registry of that name, or empty (name empty or taken by a live registry,
  // fault "factory.create", out of memory). flag: 1 component child registry, 0 configuration-block
  // registry (kept with the registry, no other effect).
  virtual void create(Tavik::Pointer<IRegistry>& out, const char* name, uint32_t flag) = 0;
  // Takes back a created registry that was never registered; negative when it is not
  // one of this factory's unregistered registries.
  virtual int32_t takeBack(const Tavik::Pointer<IRegistry>& registry) = 0;
  // Fills an empty link (two words: address, address XOR link integrity constant)
  // with a new registry registered below `parent`; negative = refused.
  virtual int32_t fillLink(uint32_t* link, const Tavik::Pointer<IRegistry>& parent) = 0;
  // Removes a registry: asks it to go away and, once it has, takes it out of its parent,
  // so that its name is free again. kRemovePending while the registry is still in use
  // (ask again later); negative when it is not a registry of this platform or a root.
  virtual int32_t remove(const Tavik::Pointer<IRegistry>& registry) = 0;
  using IService::remove;  // the service's own remove() stays visible
  static constexpr int32_t kRemovePending = static_cast<int32_t>(0x9000FFFFu);
};

}  // namespace kest
