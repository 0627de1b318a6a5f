// Registries of the communication service: services by name in registration order,
// child registries, one parent, listeners, the walk over descendants, and remove with
// its busy answer. A removed registry is dead: no longer live (its link words are
// refused), its name free, its services let go; the object itself is deleted when the
// last count on it is released.
#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>
#include "com/model.hpp"
#include "grow.hpp"
#include "guard.hpp"
#include "kest/platform/IDataWriter.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"

namespace zr::com {

namespace {
// Our registries by their interface address, so a foreign object is never downcast.
std::unordered_map<const KV::IAbstractService*, Registry*>& registrySet() {
  static auto* s = new std::unordered_map<const KV::IAbstractService*, Registry*>;
  return *s;
}
const KV::IAbstractService* key(const Registry* r) { return static_cast<const KV::IAbstractService*>(r); }

// Deleted registries wait here before their memory is freed, so that a new registry
// does not soon take the address of one that a stale link word still names (the check
// word alone cannot tell the two apart). Bounded: the oldest is freed first.
constexpr size_t kQuarantine = 256;
void quarantine(Registry* r) {
  static auto* q = new std::deque<Registry*>;
  q->push_back(r);
  if (q->size() > kQuarantine) {
    delete q->front();
    q->pop_front();
  }
}
bool named(const char* n) { return n != nullptr && n[0] != '\0'; }
}  // namespace

std::vector<Registry*>& Registry::all() {
  static auto* v = new std::vector<Registry*>;
  return *v;
}

Registry* Registry::from(const KV::IAbstractService* object) {
  if (object == nullptr) return nullptr;
  if (object == key(&mainRegistry())) return &mainRegistry();
  if (object == key(&defaultRegistry())) return &defaultRegistry();
  auto it = registrySet().find(object);
  return it == registrySet().end() ? nullptr : it->second;
}

Registry::Registry(const std::string& name, uint32_t flag, bool root) : name_(name), flag_(flag), root_(root) {
  if (!root_) {
    std::lock_guard<std::recursive_mutex> g(modelLock());
    zr::reserve_one_more(all());
    registrySet()[key(this)] = this;  // out of memory here or below: known nowhere
    try {
      liveAdd(this);
    } catch (...) {
      registrySet().erase(key(this));
      throw;
    }
    all().push_back(this);
  }
}

Registry::~Registry() { shed(); }

void Registry::shed() {
  std::vector<Tavik::Pointer<Registry>> kids;
  kids.swap(children_);
  for (auto& c : kids)
    if (c->parent_ == this) c->parent_ = nullptr;
}

int32_t Registry::acquire() { return count_.fetch_add(1) + 1; }

int32_t Registry::release() {
  int32_t n = count_.fetch_sub(1) - 1;
  if (n == 0 && !root_) {
    std::lock_guard<std::recursive_mutex> g(modelLock());
    if (dead_ && count_.load() == 0 && registrySet().count(key(this))) {
      registrySet().erase(key(this));
      auto& v = all();
      v.erase(std::remove(v.begin(), v.end(), this), v.end());
      shed();
      quarantine(this);
    }
  }
  return n;
}

bool Registry::hasInterface(const KV::IfIdentifierType& id) const {
  return id == kest::IRegistry::id_ || id == kest::IService::id_;
}

void Registry::dumpInfo(kest::IDataWriter& w) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  w.beginElement("BaseInfo");
  w.addAttribute("Name", name_.c_str());
  w.addAttributeUint("Classification", getClassification());
  w.addAttributeUint("UID", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
  w.addAttributeInt("RefCount", count_.load());
  w.endElement();
  for (auto& e : services_) {
    w.beginElement("Service");
    w.addAttribute("Name", e.name.c_str());
    w.endElement();
  }
  for (auto& c : children_) {
    if (c->dead_) continue;
    w.beginElement("Registry");
    c->dumpInfo(w);
    w.endElement();
  }
}

int32_t Registry::liveChildren() const {
  int32_t n = 0;
  for (auto& c : children_)
    if (!c->dead_) ++n;
  return n;
}

int32_t Registry::remove() {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  if (root_) return 1;
  if (dead_) return 0;
  if (zr_fault_hit("registry.remove")) return 1;
  if (int32_t n = liveChildren()) return n;
  Tavik::Pointer<Registry> self(this);
  die();
  return 0;
}

void Registry::die() {
  dead_ = true;
  liveRemove(this);
  factoryForget(this);
  listeners_.clear();
  std::vector<Entry> gone;
  gone.swap(services_);
  Tavik::Pointer<kest::IRegistry> me(this);
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    kest::IService* s = it->service;
    liveRemove(s);
    s->onUnregistration(me);
    announceDeparture(s, false);
    s->release();
    s->remove();  // let go: destroyed when nothing else counts it
  }
}

kest::IService* Registry::serviceNamed(const char* name) const {
  if (name == nullptr) return nullptr;
  for (auto& e : services_)
    if (e.name == name) return e.service;
  return nullptr;
}

void Registry::find(Tavik::Pointer<KV::IAbstractService>& out, const char* name, uint32_t kind) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  KV::IAbstractService* found = nullptr;
  if (!dead_ && name != nullptr) {
    if (kind == KV::kRegistryKind) {
      for (auto& c : children_)
        if (!c->dead_ && c->name_ == name) { found = c.get(); break; }
    } else {
      found = serviceNamed(name);
    }
  }
  out = found;
}

bool Registry::isAncestorOrSelf(const Registry* r) const {
  for (const Registry* p = this; p != nullptr; p = p->parent_)
    if (p == r) return true;
  return false;
}

int32_t Registry::registerService(const Tavik::Pointer<kest::IService>& item, kest::IService* owner) {
  if (!item) return ZR_COM_ERR_NULL;
  if (zr_fault_hit("registry.register")) return ZR_COM_ERR_REFUSED;
  return zr::guarded(ZR_COM_ERR_REFUSED, [&] { return doRegister(item, owner); });
}

int32_t Registry::doRegister(const Tavik::Pointer<kest::IService>& item, kest::IService* owner) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  if (!item) return ZR_COM_ERR_NULL;
  if (dead_) return ZR_COM_ERR_STATE;
  Tavik::Pointer<Registry> self(this);
  const char* name = item->getInstanceName();
  if (!named(name)) return ZR_COM_ERR_NAME;
  if (Registry* child = from(item.get())) {
    if (child->dead_ || child->root_ || child->parent_ != nullptr || isAncestorOrSelf(child))
      return ZR_COM_ERR_STATE;
    for (auto& c : children_)
      if (!c->dead_ && c->name_ == name) return ZR_COM_ERR_NAME;
    children_.emplace_back(child);
    child->parent_ = this;
    return 0;
  }
  if (serviceNamed(name) != nullptr) return ZR_COM_ERR_NAME;
  kest::IService* s = item.get();
  // Everything that allocates comes before the first change, so a refusal stores nothing.
  Entry entry{name, s, owner};
  zr::reserve_one_more(services_);
  liveAdd(s);
  s->acquire();
  services_.push_back(std::move(entry));
  s->onRegistration(Tavik::Pointer<kest::IRegistry>(this));
  try {
    if (this == &mainRegistry()) announceArrival(s);
    reportArrival(s, name);
  } catch (const std::bad_alloc&) {
    // Registered: the watchers and listeners not yet told miss this arrival.
  }
  return 0;
}

// Tells the listeners of this registry, then those of every live registry below it
// (parents before their children), about a service registered here.
void Registry::reportArrival(kest::IService* s, const char* name) {
  std::vector<Registry*> order{this};
  for (size_t i = 0; i < order.size(); ++i)
    for (auto& c : order[i]->children_)
      if (!c->dead_) order.push_back(c.get());
  for (Registry* r : order) {
    Tavik::Pointer<Registry> keep(r);
    std::vector<kest::IServiceCallback*> ls = r->listeners_;
    for (auto* l : ls) {
      bool still = std::find(r->listeners_.begin(), r->listeners_.end(), l) != r->listeners_.end();
      if (still && serviceNamed(name) == s) l->onService(s);
    }
  }
}

int32_t Registry::unregisterService(const Tavik::Pointer<kest::IService>& item) {
  if (!item) return ZR_COM_ERR_NULL;
  if (zr_fault_hit("registry.unregister")) return ZR_COM_ERR_REFUSED;
  return zr::guarded(ZR_COM_ERR_REFUSED, [&] { return doUnregister(item); });
}

int32_t Registry::doUnregister(const Tavik::Pointer<kest::IService>& item) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  if (!item) return ZR_COM_ERR_NULL;
  Tavik::Pointer<Registry> self(this);
  if (Registry* child = from(item.get())) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
      if (it->get() != child) continue;
      Tavik::Pointer<Registry> keep = *it;
      children_.erase(it);
      child->parent_ = nullptr;
      return 0;
    }
    return ZR_COM_ERR_NOT_FOUND;
  }
  for (auto it = services_.begin(); it != services_.end(); ++it) {
    if (it->service != item.get()) continue;
    kest::IService* s = it->service;
    services_.erase(it);
    liveRemove(s);
    s->onUnregistration(Tavik::Pointer<kest::IRegistry>(this));
    try {
      announceDeparture(s, this == &mainRegistry());
    } catch (const std::bad_alloc&) {
      // Gone: the references not yet told keep it until they look again.
    }
    s->release();
    return 0;
  }
  return ZR_COM_ERR_NOT_FOUND;
}

void Registry::parent(Tavik::Pointer<kest::IRegistry>& out) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  out = parent_;
}

void Registry::child(Tavik::Pointer<kest::IRegistry>& out, const char* name) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  Registry* found = nullptr;
  if (name != nullptr)
    for (auto& c : children_)
      if (!c->dead_ && c->name_ == name) { found = c.get(); break; }
  out = found;
}

int32_t Registry::addListener(kest::IServiceCallback* callback) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  if (callback == nullptr) return ZR_COM_ERR_NULL;
  if (dead_) return ZR_COM_ERR_STATE;
  if (std::find(listeners_.begin(), listeners_.end(), callback) != listeners_.end()) return 0;
  return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
    listeners_.push_back(callback);
    try {
      // The services present here, then those of each ancestor, nearest first.
      for (Tavik::Pointer<Registry> r(this); r; r = r->parent_) {
        std::vector<kest::IService*> present;
        for (auto& e : r->services_) present.push_back(e.service);
        for (auto* s : present) {
          if (std::find(listeners_.begin(), listeners_.end(), callback) == listeners_.end()) return 0;
          bool still = false;
          for (auto& e : r->services_) still = still || e.service == s;
          if (still) callback->onService(s);
        }
      }
    } catch (const std::bad_alloc&) {
      listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), callback), listeners_.end());
      throw;  // refused: not a listener
    }
    return 0;
  });
}

int32_t Registry::removeListener(kest::IServiceCallback* callback) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  auto it = std::find(listeners_.begin(), listeners_.end(), callback);
  if (it == listeners_.end()) return ZR_COM_ERR_NOT_FOUND;
  listeners_.erase(it);
  return 0;
}

void Registry::walkInto(const KV::IfIdentifierType& id, kest::IServiceCallback* callback, bool recursive) {
  std::vector<Tavik::Pointer<Registry>> kids = children_;
  for (auto& c : kids) {
    if (c->dead_) continue;
    if (c->hasInterface(id)) callback->onService(c.get());
    if (recursive) c->walkInto(id, callback, true);
  }
}

int32_t Registry::walk(const KV::IfIdentifierType& id, kest::IServiceCallback* callback, uint32_t recursive) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  if (callback == nullptr) return ZR_COM_ERR_NULL;
  Tavik::Pointer<Registry> self(this);
  return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
    walkInto(id, callback, recursive != 0);
    return 0;
  });
}

void Registry::collectServices(const KV::IfIdentifierType& id, bool recursive,
                               std::vector<Tavik::Pointer<kest::IService>>& out) {
  for (auto& e : services_)
    if (e.service->hasInterface(id)) out.emplace_back(e.service);
  if (!recursive) return;
  for (auto& c : children_)
    if (!c->dead_) c->collectServices(id, true, out);
}

int32_t Registry::visitServices(const KV::IfIdentifierType& id, kest::IServiceCallback* callback, uint32_t recursive) {
  if (callback == nullptr) return ZR_COM_ERR_NULL;
  return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
    // Taken (counted) under the model lock, called after it: a callback may register,
    // unregister or visit again.
    std::vector<Tavik::Pointer<kest::IService>> found;
    {
      std::lock_guard<std::recursive_mutex> g(modelLock());
      collectServices(id, recursive != 0, found);
    }
    for (auto& s : found) callback->onService(s.get());
    return 0;
  });
}

void Registry::resetRoot() {
  services_.clear();
  for (auto& c : children_)
    if (c->parent_ == this) c->parent_ = nullptr;
  children_.clear();
  listeners_.clear();
}

void Registry::retire(std::vector<Tavik::Pointer<Registry>>& holder) {
  dead_ = true;
  parent_ = nullptr;
  services_.clear();
  listeners_.clear();
  for (auto& c : children_) holder.push_back(std::move(c));
  children_.clear();
}

Registry& mainRegistry() {
  static Registry* r = new Registry("kest.Com.Main", 0, true);
  return *r;
}
Registry& defaultRegistry() {
  static Registry* r = new Registry("kest.Com.Default", 0, true);
  return *r;
}

}  // namespace zr::com
