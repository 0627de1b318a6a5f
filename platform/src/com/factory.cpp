// "kest.Com.Factory": creates registries (not yet registered anywhere), finds a live
// registry by name anywhere, takes back a created registry that could not be
// registered, fills an empty link with a new registry below a parent, and removes a
// registry (out of its parent once it agreed to go); zr_com_named_link hands out the
// link of a named registry below the default registry.
#include <cstdio>
#include <cstring>
#include <map>
#include "com/model.hpp"
#include "com/platform_service.hpp"
#include "guard.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"

namespace zr::com {

namespace {

// Created registries that are alive, by name (counted).
std::map<std::string, Tavik::Pointer<Registry>>& index() {
  static auto* m = new std::map<std::string, Tavik::Pointer<Registry>>;
  return *m;
}
uint32_t g_linkSerial = 0;

class Factory final : public PlatformService<kest::IRegistryFactory> {
 public:
  Factory() : PlatformService("kest.Com.Factory") {}

  void find(Tavik::Pointer<kest::IRegistry>& out, const char* name) override {
    std::lock_guard<std::recursive_mutex> g(modelLock());
    out.reset();
    zr::guarded(false, [&] {  // out of memory: found nothing
      out = static_cast<kest::IRegistry*>(factoryFind(name));
      return true;
    });
  }

  void create(Tavik::Pointer<kest::IRegistry>& out, const char* name, uint32_t flag) override {
    std::lock_guard<std::recursive_mutex> g(modelLock());
    out.reset();
    if (name == nullptr || name[0] == '\0') return;
    if (zr_fault_hit("factory.create")) return;
    // Out of memory: no registry (out stays empty, the call's refusal), nothing kept.
    zr::guarded(false, [&] {
      if (factoryFind(name) != nullptr) return false;
      out = static_cast<kest::IRegistry*>(factoryIndex(name, flag));
      return true;
    });
  }

  int32_t takeBack(const Tavik::Pointer<kest::IRegistry>& registry) override {
    std::lock_guard<std::recursive_mutex> g(modelLock());
    Registry* r = Registry::from(registry.get());
    if (r == nullptr || r->isRoot()) return ZR_COM_ERR_NOT_FOUND;
    if (r->hasParent()) return ZR_COM_ERR_STATE;
    auto it = index().find(r->getInstanceName());
    if (it == index().end() || it->second.get() != r) return ZR_COM_ERR_NOT_FOUND;
    Tavik::Pointer<Registry> keep = it->second;
    index().erase(it);
    return 0;
  }

  int32_t fillLink(uint32_t* link, const Tavik::Pointer<kest::IRegistry>& parent) override {
    if (link == nullptr || !parent) return ZR_COM_ERR_NULL;
    std::lock_guard<std::recursive_mutex> g(modelLock());
    Registry* p = Registry::from(parent.get());
    if (p == nullptr || p->dead()) return ZR_COM_ERR_STATE;
    char name[300];
    do {
      std::snprintf(name, sizeof name, "%s.Link%u", p->getInstanceName(), static_cast<unsigned>(++g_linkSerial));
    } while (factoryFind(name) != nullptr);
    return linkNamed(link, name, *p, false);
  }

  // Writes the link of the registry `name`: the live one of that name when `reuse`, else
  // a new one registered below `parent`. 0 or the refusal, nothing left behind. Called
  // under the model lock.
  int32_t linkNamed(uint32_t* link, const char* name, kest::IRegistry& parent, bool reuse) {
    Tavik::Pointer<kest::IRegistry> r(reuse ? static_cast<kest::IRegistry*>(factoryFind(name)) : nullptr);
    if (!r) {
      create(r, name, 1);
      if (!r) return ZR_COM_ERR_REFUSED;
      int32_t st = parent.registerService(r, nullptr);
      if (st < 0) {
        takeBack(r);
        r->remove();
        return st;
      }
    }
    const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.get()));
    link[0] = word;
    link[1] = word ^ kest::IRegistry::kLinkIntegrity;
    return 0;
  }

  using PlatformService::remove;  // the service's own remove() stays visible
  int32_t remove(const Tavik::Pointer<kest::IRegistry>& registry) override {
    if (!registry) return ZR_COM_ERR_NULL;
    std::lock_guard<std::recursive_mutex> g(modelLock());
    Registry* r = Registry::from(registry.get());
    if (r == nullptr || r->isRoot()) return ZR_COM_ERR_NOT_FOUND;
    if (r->remove() != 0) return kRemovePending;
    Tavik::Pointer<kest::IRegistry> parent;
    r->parent(parent);
    if (parent) parent->unregisterService(Tavik::Pointer<kest::IService>(r));
    return 0;
  }
};

Factory& factory() { static Factory* f = new Factory; return *f; }
const bool g_published = publish(&factory(), nullptr, 10);

}  // namespace

Registry* factoryIndex(const char* name, uint32_t flag) {
  auto slot = index().emplace(name, nullptr).first;  // its place first: nothing to undo after
  try {
    slot->second = new Registry(name, flag, false);
  } catch (...) {
    index().erase(slot);
    throw;
  }
  return slot->second.get();
}

void factoryForget(Registry* registry) {
  auto it = index().find(registry->getInstanceName());
  if (it != index().end() && it->second.get() == registry) {
    Tavik::Pointer<Registry> keep = it->second;  // released after the map is consistent
    index().erase(it);
  }
}

Registry* factoryFind(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, mainRegistry().getInstanceName()) == 0) return &mainRegistry();
  if (std::strcmp(name, defaultRegistry().getInstanceName()) == 0) return &defaultRegistry();
  auto it = index().find(name);
  return it == index().end() ? nullptr : it->second.get();
}

void factoryReset() {
  std::map<std::string, Tavik::Pointer<Registry>> gone;
  gone.swap(index());
  g_linkSerial = 0;
}

}  // namespace zr::com

int32_t zr_com_named_link(const char* name, uint32_t* link) {
  using namespace zr::com;
  if (name == nullptr || link == nullptr) return ZR_COM_ERR_NULL;
  if (name[0] == '\0') return ZR_COM_ERR_NAME;
  std::lock_guard<std::recursive_mutex> g(modelLock());
  return factory().linkNamed(link, name, defaultRegistry(), true);
}
