// The object model behind the communication service: registries, the set of live
// objects, watches and tracked weak references, and the one lock that serialises all
// of it. Shared by the registry, the communication service and the registry factory.
//
// Locking: every registry operation, registration, notification and the live set run
// under modelLock() (recursive: callbacks may call back in). Jobs and event delivery
// never run under it.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>
#include "kest/platform/IRegistry.hpp"

namespace zr::com {

std::recursive_mutex& modelLock();

// Boots the communication service on first use (after static initialisation).
void ensureBooted();

// ---- live objects (keyed by the IAbstractService address) ----
void liveAdd(const KV::IAbstractService* object);
void liveRemove(const KV::IAbstractService* object);
bool isLive(uint32_t word);

// ---- watches and tracked references ----
// A service was registered in the main registry: watchers of its name are assigned it.
void announceArrival(KV::IAbstractService* service);
// A service left a registry: every tracked reference (and, for the main registry,
// every watcher of its name) is told once.
void announceDeparture(KV::IAbstractService* service, bool fromMain);
int32_t addWatch(const char* name, uint32_t kind, kest::IServiceRef* ref);
int32_t addTracker(kest::IServiceRef* ref);
int32_t removeRef(kest::IServiceRef* ref);  // ends track and watch
// Ends, without a call, the track and watch of every reference whose class (its
// virtual table) lies in the loaded image whose base address is given.
void forgetRefsOfImage(const void* imageBase);
// Reset: forgets the live set (watches and tracked references stay: libraries keep
// their weak references for their whole life).
void liveReset();

class Registry final : public kest::IRegistry {
 public:
  Registry(const std::string& name, uint32_t flag, bool root);
  ~Registry() override;

  // Tavik::IObject / KV::IAbstractService / kest::IService
  int32_t acquire() override;
  int32_t release() override;
  uint32_t getClassification() const override { return KV::kRegistryKind; }
  const char* getInstanceName() const override { return name_.c_str(); }
  bool hasInterface(const KV::IfIdentifierType& id) const override;
  void dumpInfo(kest::IDataWriter& writer) override;
  int32_t remove() override;
  void onRegistration(const Tavik::Pointer<kest::IRegistry>&) override {}
  void onUnregistration(const Tavik::Pointer<kest::IRegistry>&) override {}

  // kest::IRegistry
  void find(Tavik::Pointer<KV::IAbstractService>& out, const char* name, uint32_t kind) override;
  int32_t registerService(const Tavik::Pointer<kest::IService>& item, kest::IService* owner) override;
  int32_t unregisterService(const Tavik::Pointer<kest::IService>& item) override;
  void parent(Tavik::Pointer<kest::IRegistry>& out) override;
  void child(Tavik::Pointer<kest::IRegistry>& out, const char* name) override;
  int32_t addListener(kest::IServiceCallback* callback) override;
  int32_t removeListener(kest::IServiceCallback* callback) override;
  int32_t walk(const KV::IfIdentifierType& id, kest::IServiceCallback* callback, uint32_t recursive) override;
  int32_t registerServiceAlt(const Tavik::Pointer<kest::IService>& item, kest::IService* owner) override {
    return registerService(item, owner);
  }
  int32_t visitServices(const KV::IfIdentifierType& id, kest::IServiceCallback* callback, uint32_t recursive) override;

  // ---- platform side ----
  // Registration without fault points (platform services at boot, withdraw/republish).
  int32_t attach(kest::IService* service) { return doRegister(Tavik::Pointer<kest::IService>(service), nullptr); }
  int32_t detach(kest::IService* service) { return doUnregister(Tavik::Pointer<kest::IService>(service)); }
  bool dead() const { return dead_; }
  bool isRoot() const { return root_; }
  uint32_t flag() const { return flag_; }
  Registry* parentRegistry() const { return parent_; }
  bool hasParent() const { return parent_ != nullptr; }
  // The service registered under `name` (no count), or null.
  kest::IService* serviceNamed(const char* name) const;
  // Root registries at reset: forgets every service and child without calling them.
  void resetRoot();
  // Every other registry at reset: dead, its services forgotten without a call; its
  // children are moved out into `holder` (released by the caller afterwards).
  void retire(std::vector<Tavik::Pointer<Registry>>& holder);

  // The Registry behind an interface pointer, when it is one of ours and not deleted.
  static Registry* from(const KV::IAbstractService* object);
  // Registries not yet deleted (roots excluded).
  static std::vector<Registry*>& all();

 private:
  struct Entry {
    std::string name;
    kest::IService* service;  // counted by hand, so a reset can forget it without a call
    kest::IService* owner;
  };
  void die();
  void shed();  // lets go of the children (deletion and quarantine)
  int32_t doRegister(const Tavik::Pointer<kest::IService>& item, kest::IService* owner);
  int32_t doUnregister(const Tavik::Pointer<kest::IService>& item);
  void reportArrival(kest::IService* service, const char* name);
  void walkInto(const KV::IfIdentifierType& id, kest::IServiceCallback* callback, bool recursive);
  void collectServices(const KV::IfIdentifierType& id, bool recursive, std::vector<Tavik::Pointer<kest::IService>>& out);
  bool isAncestorOrSelf(const Registry* r) const;
  int32_t liveChildren() const;

  std::string name_;
  uint32_t flag_;
  bool root_;
  bool dead_ = false;
  std::atomic<int32_t> count_{0};
  Registry* parent_ = nullptr;  // not counted: a parent cannot go away while it has children
  std::vector<Entry> services_;
  std::vector<Tavik::Pointer<Registry>> children_;
  std::vector<kest::IServiceCallback*> listeners_;
};

Registry& mainRegistry();     // "kest.Com.Main"
Registry& defaultRegistry();  // "kest.Com.Default"

// Registry factory side (factory.cpp).
Registry* factoryIndex(const char* name, uint32_t flag);  // a new registry, findable by name
void factoryForget(Registry* registry);    // no longer findable (removed or taken back)
Registry* factoryFind(const char* name);   // a live registry of that name, roots included
void factoryReset();

}  // namespace zr::com
