// The live-object set and the watch/track lists of the communication service.
// Like all state of the communication service it is never destroyed at process exit,
// so libraries that untrack from their exit lists find it intact. References of a
// module's classes are forgotten when the loader closes the module.
#include <dlfcn.h>
#include <algorithm>
#include <unordered_map>
#include "com/model.hpp"
#include "kest/platform/IServiceCallback.hpp"

namespace zr::com {

namespace {
struct Watch {
  std::string name;
  uint32_t kind;
  kest::IServiceRef* ref;
};
std::unordered_map<uint32_t, uint32_t>& live() { static auto* m = new std::unordered_map<uint32_t, uint32_t>; return *m; }
std::vector<Watch>& watches() { static auto* w = new std::vector<Watch>; return *w; }
std::vector<kest::IServiceRef*>& trackers() { static auto* t = new std::vector<kest::IServiceRef*>; return *t; }
uint32_t wordOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

bool stillWatching(const std::string& name, kest::IServiceRef* ref) {
  for (auto& w : watches())
    if (w.ref == ref && w.name == name) return true;
  return false;
}
bool stillRef(kest::IServiceRef* ref) {
  if (std::find(trackers().begin(), trackers().end(), ref) != trackers().end()) return true;
  for (auto& w : watches())
    if (w.ref == ref) return true;
  return false;
}
}  // namespace

std::recursive_mutex& modelLock() { static auto* m = new std::recursive_mutex; return *m; }

void liveAdd(const KV::IAbstractService* object) {
  if (object != nullptr) ++live()[wordOf(object)];
}
void liveRemove(const KV::IAbstractService* object) {
  auto it = live().find(wordOf(object));
  if (it != live().end() && --it->second == 0) live().erase(it);
}
bool isLive(uint32_t word) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  return word != 0 && live().count(word) != 0;
}
void liveReset() { live().clear(); }

void announceArrival(KV::IAbstractService* service) {
  const std::string name = service->getInstanceName() ? service->getInstanceName() : "";
  std::vector<kest::IServiceRef*> refs;
  for (auto& w : watches())
    if (w.name == name) refs.push_back(w.ref);
  for (auto* r : refs)
    if (stillWatching(name, r)) r->assign(service);
}

void announceDeparture(KV::IAbstractService* service, bool fromMain) {
  std::vector<kest::IServiceRef*> refs = trackers();
  if (fromMain) {
    const std::string name = service->getInstanceName() ? service->getInstanceName() : "";
    for (auto& w : watches())
      if (w.name == name && std::find(refs.begin(), refs.end(), w.ref) == refs.end()) refs.push_back(w.ref);
  }
  for (auto* r : refs)
    if (stillRef(r)) r->onService(service);
}

int32_t addWatch(const char* name, uint32_t kind, kest::IServiceRef* ref) {
  watches().push_back({name, kind, ref});
  return 0;
}
int32_t addTracker(kest::IServiceRef* ref) {
  if (std::find(trackers().begin(), trackers().end(), ref) == trackers().end()) trackers().push_back(ref);
  return 0;
}
namespace {
// The base address of the loaded image that holds the reference's virtual table.
const void* imageOf(const kest::IServiceRef* ref) {
  const void* table = *reinterpret_cast<const void* const*>(ref);
  Dl_info info{};
  if (dladdr(table, &info) == 0) return nullptr;
  return info.dli_fbase;
}
}  // namespace

void forgetRefsOfImage(const void* imageBase) {
  if (imageBase == nullptr) return;
  auto& t = trackers();
  t.erase(std::remove_if(t.begin(), t.end(), [&](kest::IServiceRef* r) { return imageOf(r) == imageBase; }), t.end());
  auto& w = watches();
  w.erase(std::remove_if(w.begin(), w.end(), [&](const Watch& x) { return imageOf(x.ref) == imageBase; }), w.end());
}

int32_t removeRef(kest::IServiceRef* ref) {
  auto& t = trackers();
  t.erase(std::remove(t.begin(), t.end(), ref), t.end());
  auto& w = watches();
  w.erase(std::remove_if(w.begin(), w.end(), [&](const Watch& x) { return x.ref == ref; }), w.end());
  return 0;
}

}  // namespace zr::com
