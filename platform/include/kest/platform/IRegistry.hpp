// A service registry of the communication service: services by name, child
// registries by name, one parent, listeners. Registries are the platform's; links
// (KsComIdentType) name them by address, guarded by the registry identifier's number
// (the link integrity constant).
//
// Slot order: the IService operations, then find, registerService, unregisterService,
// parent, child, addListener, removeListener, walk. ("register" is a C++ keyword, so
// the two registration operations carry the "Service" suffix; they take services and
// child registries alike.)
//
// remove() asks the registry to go away: 0 = gone (its services are let go, its name
// is free again, a link word naming it is refused from then on), non-zero = still in
// use (it still has child registries, or the fault point "registry.remove" is armed);
// callers retry later. Root registries never go away (always non-zero).
#pragma once
#include "kest/platform/IService.hpp"
#include "kest/platform/IServiceCallback.hpp"

namespace kest {

class IRegistry : public IService {
 public:
  static constexpr uint32_t kLinkIntegrity = 0x6D2F8A35u;
  static constexpr KV::IfIdentifierType id_{KV::kRegistryKind, kLinkIntegrity};

  // kind 0x300002 looks among the child registries, any other among the services.
  virtual void find(Tavik::Pointer<KV::IAbstractService>& out, const char* name, uint32_t kind) = 0;
  // Adds a service (under its instance name) or a child registry; owner: the owning
  // library's service, the communication service, or null. Negative = refused
  // (null, empty or taken name, a registry that has a parent already or would make a
  // cycle, the registry removed, fault "registry.register").
  virtual int32_t registerService(const Tavik::Pointer<IService>& item, IService* owner) = 0;
  // Removes a service or child registry; negative = refused (not registered here,
  // fault "registry.unregister").
  virtual int32_t unregisterService(const Tavik::Pointer<IService>& item) = 0;
  virtual void parent(Tavik::Pointer<IRegistry>& out) = 0;
  // The child registry of that name (empty = the name is free).
  virtual void child(Tavik::Pointer<IRegistry>& out, const char* name) = 0;
  // onService is called at once for every service present here and then in each
  // ancestor (nearest first), and afterwards for each service registered later here or
  // in an ancestor, until removeListener (child registries are not reported; the walk
  // finds them). So a component registry below "kest.Com.Main" hears of a factory
  // registered at the communication service. A listener may remove itself from its
  // onService.
  virtual int32_t addListener(IServiceCallback* callback) = 0;
  virtual int32_t removeListener(IServiceCallback* callback) = 0;
  // Calls callback->onService for the registries below this one that answer `id`
  // (depth first, parents before their children, children in registration order);
  // recursive 0 = direct children only.
  virtual int32_t walk(const KV::IfIdentifierType& id, IServiceCallback* callback, uint32_t recursive) = 0;
  // The second registration operation: registers exactly as registerService does (the
  // same checks, answers and fault point).
  virtual int32_t registerServiceAlt(const Tavik::Pointer<IService>& item, IService* owner) = 0;
  // Calls callback->onService for the services of this registry that answer `id`, in
  // registration order (child registries are not services here); recursive 1 visits
  // those of every registry below as well, depth first. A service registered or
  // removed by a callback during the visit is not looked at again.
  virtual int32_t visitServices(const KV::IfIdentifierType& id, IServiceCallback* callback, uint32_t recursive) = 0;
};

}  // namespace kest
