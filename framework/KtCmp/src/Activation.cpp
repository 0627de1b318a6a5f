// The activation sequence of a component (background context): link check, instance
// name, child registry for type 2, occupation of the registry for types 0 and 2, the
// component's configuration for type 0, the factory's activation and the faceplate
// connection, with every failure logged and what was done undone: a type-0 component
// leaves its link's registry as a clean stop does (emptied, still there), so that a
// block on the same link can start again.
#include "kest/ComponentActivation.hpp"
#include "kest/ComLookup.hpp"
#include "kest/EventArgs.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/Library.hpp"

namespace kest {
namespace Internal {

namespace {

void logOnBehalf(int32_t status, IRegistry* registry, const char* arg1 = nullptr, const char* arg2 = nullptr) {
  sendWith(Log::event(status, Tavik::Pointer<IRegistry>(registry)), arg1, arg2);
}

void logOrigin(int32_t origin, int32_t status, IRegistry* registry, const char* arg1 = nullptr,
               const char* arg2 = nullptr) {
  sendWith(Log::event(origin, status, Tavik::Pointer<IRegistry>(registry)), arg1, arg2);
}

// Type 2: creates the child registry `name` below `parent` and registers it there.
Status createChild(IRegistry* parent, const char* name, Tavik::Pointer<IRegistry>& child) {
  Tavik::Pointer<IRegistryFactory> factory = findComService<IRegistryFactory>("kest.Com.Factory");
  if (!factory) {
    logOnBehalf(Code::SERVICE_NOT_FOUND, parent, "kest.Com.Factory");
    return Code::ERR_ACTIVATION;
  }
  Tavik::Pointer<IRegistry> taken;
  parent->child(taken, name);
  if (taken) {
    logOnBehalf(Code::CHILD_NAME_IN_USE, parent, name, nameOf(parent));
    return Code::ERR_ACTIVATION;
  }
  factory->find(child, name);
  if (!child) factory->create(child, name, 1);
  if (!child) {
    logOnBehalf(Code::REGISTRY_CREATE, parent, name);
    return Code::ERR_ACTIVATION;
  }
  const int32_t result = parent->registerService(Tavik::Pointer<IService>(child.get()), nullptr);
  if (result < 0) {
    logOrigin(result, Code::REGISTER_FAILED, parent, name, nameOf(parent));
    return Code::ERR_ACTIVATION;
  }
  return 0;
}

}  // namespace

Status tryOccupyRegistry(IRegistry* registry, IComponentProxy* proxy, Tavik::Pointer<IComponentService>& service) {
  {
    Tavik::Pointer<KV::IAbstractService> found;
    registry->find(found, ComponentServiceImpl::NAME, 1);
    if (found) return Code::ERR_KSLINK_IN_USE;
  }
  auto* impl = new ComponentServiceImpl(proxy);
  if (impl == nullptr) return Code::ERR_ACTIVATION;
  service = impl;
  const int32_t result = registry->registerService(Tavik::Pointer<IService>(impl), KsLibrary::getHandle());
  if (result < 0) {
    sendWith(Log::event(result, Code::REGISTER_FAILED, SOURCE_ACTIVATE), ComponentServiceImpl::NAME,
             nameOf(registry));
    service.reset();
    impl->remove();  // never registered: nobody else holds it
    return Code::ERR_ACTIVATION;
  }
  return 0;
}

void tryRemoveFromParent(IRegistry* registry) {
  Tavik::Pointer<IRegistry> parent;
  registry->parent(parent);
  if (!parent) return;
  const int32_t result = parent->unregisterService(Tavik::Pointer<IService>(registry));
  if (result < 0) {
    sendWith(Log::event(result, Code::UNREGISTER_FAILED, SOURCE_DISABLE), nameOf(registry), nameOf(parent.get()));
  }
}

Status activateComponent(IActivateComponent* factory, IComponentProxy* proxy, const KsComIdentType* link,
                         void* argument) {
  if (link == nullptr) return Code::ERR_KSLINK_NULL;
  Tavik::Pointer<IRegistry> registry;
  Status status = ensureKsLinkIsValid(link, registry);
  if (status >= 0) status = continueActivation(factory, proxy, registry, argument);
  registry.reset();
  return status;
}

Status continueActivation(IActivateComponent* factory, IComponentProxy* proxy, Tavik::Pointer<IRegistry>& registry,
                          void* argument) {
  Status status = factory->createInstanceName(registry.get());
  if (status < 0) return status;
  const ComponentType::Enum type = factory->type();

  if (type == ComponentType::CHILD) {
    Tavik::Pointer<IRegistry> parent = registry;
    Tavik::Pointer<IRegistry> child;
    status = createChild(parent.get(), factory->instanceName(), child);
    if (status < 0) return status;
    Tavik::Pointer<IComponentService> service;
    status = tryOccupyRegistry(child.get(), proxy, service);
    service.reset();  // the registry holds it; a count kept here would outlive its removal
    if (status < 0) {
      // Leave nothing behind: a child left in the parent would block the name until restart.
      tryRemoveFromParent(child.get());
      child->remove();
      return status;
    }
    registry = child;
  } else if (type == ComponentType::OWNER) {
    Tavik::Pointer<IComponentService> service;
    status = tryOccupyRegistry(registry.get(), proxy, service);
    service.reset();
    if (status < 0) return status;
    Tavik::Pointer<IConfigService> config = findComService<IConfigService>("kest.Com.Config");
    if (!config) {
      logOnBehalf(Code::SERVICE_NOT_FOUND, registry.get(), "kest.Com.Config");
      status = Code::ERR_ACTIVATION;
    } else {
      const int32_t result = config->createConfiguration(nameOf(registry.get()), factory->typeName());
      if (result < 0) {
        logOrigin(result, Code::CONFIG_CREATE, registry.get(), nameOf(registry.get()));
        status = Code::ERR_CONFIG_INVALID;
      }
    }
    if (status < 0) {
      vacateRegistry(registry.get());
      return status;
    }
  }

  status = factory->activate(registry.get());
  if (status.severity() < 3) {
    Tavik::Pointer<IFaceplateService> faceplate = findComService<IFaceplateService>("kest.Faceplate");
    FaceplateHandler handler = factory->webHandler();
    if (faceplate && handler != nullptr) {
      const int32_t result = faceplate->connect(factory->instanceName(), handler,
                                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument)));
      if (result < 0) logOrigin(result, Code::FACEPLATE_CONNECT, registry.get());
    }
    return status;
  }
  if (type == ComponentType::PART) return status;
  if (type == ComponentType::OWNER) {
    vacateRegistry(registry.get());
    return status;
  }
  if (registry->remove() < 0) return status;
  if (type == ComponentType::CHILD) tryRemoveFromParent(registry.get());
  return status;
}

}  // namespace Internal
}  // namespace kest
