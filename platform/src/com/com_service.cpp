// "kest.Com": the communication service object, its background job queue (pumped on
// the caller's thread or run by a host thread in threaded mode), registration at the
// main registry, watch/track, and the boot and reset of the whole communication
// service with its platform services.
#include <dlfcn.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include "com/com_dump.hpp"
#include "com/com_internal.hpp"
#include "com/model.hpp"
#include "com/platform_service.hpp"
#include "com/queue_runner.hpp"
#include "guard.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IComService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace zr::com {

namespace {

constexpr int32_t kPending = static_cast<int32_t>(0x4000FFFFu);

struct Job {
  kest::IFunction* fn;
  kest::IAsyncResult* result;
  bool owned;
  bool started;
};

// What a background job does in a pass: started once, executed, then told completed or
// failed; a job answering kPending goes to the back; "com.abort" drops it unfinished, as
// a stopping service drops its queue.
struct BackgroundJobs {
  static constexpr bool kRepeats = true;
  RunOutcome run(Job& job) {
    if (zr_fault_hit("com.abort")) {
      drop(job);
      return RunOutcome::Skipped;
    }
    if (!job.started) {
      job.started = true;
      if (job.result != nullptr) job.result->started();
    }
    const int32_t status = job.fn->execute();
    if (status == kPending) return RunOutcome::Again;
    if (job.result != nullptr) {
      if (status >= 0) job.result->completed();
      else job.result->failed(status);
    }
    if (job.owned) delete job.fn;
    return RunOutcome::Done;
  }
  // Aborted, an owned job destroyed.
  void drop(Job& job) {
    if (job.result != nullptr) job.result->aborted();
    if (job.owned) delete job.fn;
  }
};
using Background = QueueRunner<Job, BackgroundJobs>;

Background& background() { static Background* b = new Background(BackgroundJobs{}); return *b; }
int32_t queueJob(kest::IFunction* fn, kest::IAsyncResult* result, bool owned) {
  background().push({fn, result, owned, false});
  return 0;
}

// A queued dump: writes the dump file from the background context and reports its
// status (negative: failed with it). Keeps its own copies of the names, which the
// requester need not keep alive.
class DumpJob final : public kest::IFunction {
 public:
  DumpJob(const char* file, const char* device) : file_(file), device_(device) {}
  int32_t execute() override { return writeComDump(file_.c_str(), device_.c_str()); }

 private:
  std::string file_;
  std::string device_;
};

uint32_t g_dumps = 0;

class ComService final : public PlatformService<kest::IComService> {
 public:
  ComService() : PlatformService("kest.Com") {}

  int32_t enqueue(kest::IFunction* job, kest::IAsyncResult* result, uint32_t owned, uint32_t) override {
    if (job == nullptr) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("com.enqueue")) return ZR_COM_ERR_REFUSED;
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] { return queueJob(job, result, owned != 0); });
  }
  int32_t post(kest::IFunction* job, kest::IAsyncResult* result, uint32_t owned, uint32_t) override {
    if (job == nullptr) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("com.post")) return ZR_COM_ERR_REFUSED;
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] { return queueJob(job, result, owned != 0); });
  }
  int32_t dump(const char* file, const char* device, kest::IAsyncResult* result) override {
    if (file == nullptr || device == nullptr) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("com.dump")) return ZR_COM_ERR_REFUSED;
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
      auto job = std::make_unique<DumpJob>(file, device);
      {
        std::lock_guard<std::recursive_mutex> g(modelLock());
        ++g_dumps;
      }
      try {
        queueJob(job.get(), result, true);
      } catch (...) {
        std::lock_guard<std::recursive_mutex> g(modelLock());
        --g_dumps;  // not queued: not requested
        throw;
      }
      job.release();  // the queue owns it now
      return 0;
    });
  }
  int32_t registerService(const Tavik::Pointer<kest::IService>& service, kest::IService* owner) override {
    if (!service) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("com.register")) return ZR_COM_ERR_REFUSED;
    return mainRegistry().registerService(service, owner);  // guarded there
  }
  int32_t unregisterService(const Tavik::Pointer<kest::IService>& service) override {
    if (!service) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("com.unregister")) return ZR_COM_ERR_REFUSED;
    return mainRegistry().unregisterService(service);
  }
  void findService(Tavik::Pointer<KV::IAbstractService>& out, const char* name, uint32_t kind) override {
    std::lock_guard<std::recursive_mutex> g(modelLock());
    if (kind == KV::kRegistryKind) {
      out.reset();
      zr::guarded(false, [&] {  // out of memory: found nothing
        out = static_cast<kest::IRegistry*>(factoryFind(name));
        return true;
      });
      return;
    }
    mainRegistry().find(out, name, kind);
  }
  int32_t watch(const char* name, uint32_t kind, kest::IServiceRef* ref) override {
    if (name == nullptr || ref == nullptr) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("com.watch")) return ZR_COM_ERR_REFUSED;
    std::lock_guard<std::recursive_mutex> g(modelLock());
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
      addWatch(name, kind, ref);
      if (kest::IService* s = mainRegistry().serviceNamed(name)) ref->assign(s);
      return 0;
    });
  }
  int32_t emptyLinkNotice(uint32_t) override {
    std::lock_guard<std::recursive_mutex> g(modelLock());
    ++emptyLinkNotices;
    return 0;
  }
  int32_t track(kest::IServiceRef* ref) override {
    if (ref == nullptr) return ZR_COM_ERR_NULL;
    std::lock_guard<std::recursive_mutex> g(modelLock());
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] { return addTracker(ref); });
  }
  int32_t untrack(kest::IServiceRef* ref) override {
    if (ref == nullptr) return ZR_COM_ERR_NULL;
    std::lock_guard<std::recursive_mutex> g(modelLock());
    return removeRef(ref);
  }

  uint32_t emptyLinkNotices = 0;
};

ComService& comService() { static ComService* s = new ComService; return *s; }

struct Publication {
  kest::IService* service;
  void (*reset)();
  int order;
  bool withdrawn;
};
std::vector<Publication>& publications() { static auto* p = new std::vector<Publication>; return *p; }
std::atomic<bool> g_booted{false};

// The platform service published under `name`, null when there is none.
Publication* publicationNamed(const char* name) {
  for (auto& p : publications())
    if (std::strcmp(p.service->getInstanceName(), name) == 0) return &p;
  return nullptr;
}

// Boots are one at a time; taken before any other lock.
std::mutex& bootLock() { static auto* m = new std::mutex; return *m; }

// Puts the whole communication service into its boot state (threads stopped first,
// outside the model lock, so a job waiting for the lock can finish). The platform
// services' own states are put back outside the model lock too: some of them call out
// under their own lock (the web server runs a view's method under it, the
// configuration service its visitors and change callbacks), and what they call reaches
// the model, so the model lock is never held while taking one of theirs.
void bootLocked() {
  background().stop();
  eventsStop();
  std::unique_lock<std::recursive_mutex> g(modelLock());
  background().drop();
  eventsDrop();
  // Platform services still registered go away as far as weak references can tell.
  std::vector<kest::IService*> registered;
  for (auto& p : publications())
    if (mainRegistry().serviceNamed(p.service->getInstanceName()) == p.service) {
      announceDeparture(p.service, true);
      registered.push_back(p.service);
    }
  // Every other registry dies; leftovers of earlier work are forgotten without a call.
  std::vector<Tavik::Pointer<Registry>> holder;
  std::vector<Registry*> regs = Registry::all();
  for (auto* r : regs) r->retire(holder);
  mainRegistry().resetRoot();
  defaultRegistry().resetRoot();
  for (auto* svc : registered) svc->release();  // the main registry's count on it
  factoryReset();
  holder.clear();
  regs = Registry::all();
  for (auto* r : regs) {  // a count taken and given back deletes a dead registry that nothing counts
    r->acquire();
    r->release();
  }
  liveReset();
  liveAdd(&mainRegistry());
  liveAdd(&defaultRegistry());
  g_dumps = 0;
  comService().emptyLinkNotices = 0;
  for (auto& p : publications()) p.withdrawn = false;
  std::stable_sort(publications().begin(), publications().end(),
                   [](const Publication& a, const Publication& b) { return a.order < b.order; });
  const std::vector<Publication> order = publications();
  g.unlock();
  for (const auto& p : order)
    if (p.reset != nullptr) p.reset();
  g.lock();
  for (auto& p : publications())
    if (!p.withdrawn) mainRegistry().attach(p.service);
  g_booted = true;
}

void boot() {
  std::lock_guard<std::mutex> b(bootLock());
  bootLocked();
}

const bool g_hooked = [] {
  zr_platform_on_reset(boot, 100);
  return publish(&comService(), nullptr, 0);
}();

}  // namespace

bool publish(kest::IService* service, void (*reset)(), int order) {
  std::unique_lock<std::recursive_mutex> g(modelLock());
  publications().push_back({service, reset, order, false});
  if (!g_booted) return true;
  g.unlock();  // reset outside the model lock, as at boot
  if (reset != nullptr) reset();
  g.lock();
  for (auto& p : publications())
    if (p.service == service && !p.withdrawn) mainRegistry().attach(service);
  return true;
}

void ensureBooted() {
  if (g_booted) return;
  std::lock_guard<std::mutex> b(bootLock());
  if (!g_booted) bootLocked();
}

kest::IComService& com() { return comService(); }

}  // namespace zr::com

using namespace zr::com;

extern "C" {

kest::IRegistry* GetServiceRegistry(void) {
  ensureBooted();
  return &mainRegistry();
}

uint32_t KsComHandle(void) {
  ensureBooted();
  std::lock_guard<std::recursive_mutex> g(modelLock());
  if (mainRegistry().serviceNamed("kest.Com") != &comService()) return 0;
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<kest::IComService*>(&comService())));
}

KV::IAbstractService* zr_com_acquire_live_object(uint32_t word) {
  ensureBooted();
  std::lock_guard<std::recursive_mutex> g(modelLock());
  if (!isLive(word)) return nullptr;
  auto* object = reinterpret_cast<KV::IAbstractService*>(static_cast<uintptr_t>(word));
  object->acquire();
  return object;
}

BOOL zr_com_is_live_object(uint32_t word) {
  ensureBooted();
  return isLive(word) ? TRUE : FALSE;
}

uint32_t zr_com_pump_background(void) {
  ensureBooted();
  if (background().threaded()) return 0;
  return background().pass();
}

uint32_t zr_com_pump_events(void) {
  ensureBooted();
  if (eventsThreaded()) return 0;
  return eventsPass();
}

void zr_com_forget_module(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0) return;
  std::lock_guard<std::recursive_mutex> g(modelLock());
  forgetRefsOfImage(info.dli_fbase);
}

uint32_t zr_com_pump_all(uint32_t max_passes) {
  uint32_t passes = 0;
  for (uint32_t i = 0; i < max_passes; ++i) {
    uint32_t n = zr_com_pump_background() + zr_com_pump_events();
    if (n == 0) break;
    ++passes;
  }
  return passes;
}

uint32_t zr_com_pending_jobs(void) { return background().pending(); }
uint32_t zr_com_pending_events(void) { return eventsPending(); }

void zr_com_set_threaded(BOOL on) {
  ensureBooted();
  if (on) {
    background().start();
    eventsStart();
  } else {
    background().stop();
    eventsStop();
  }
}

BOOL zr_com_is_threaded(void) { return background().threaded() ? TRUE : FALSE; }

BOOL zr_com_wait_idle(uint32_t timeout_ms) {
  if (!background().threaded()) return (zr_com_pending_jobs() == 0 && zr_com_pending_events() == 0) ? TRUE : FALSE;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return FALSE;
    // Idle only when one look finds both queues empty: a job run while the events were
    // awaited may have posted new events, and an event may have posted a job.
    if (background().waitIdle(static_cast<uint32_t>(left.count())) && eventsWaitIdle(static_cast<uint32_t>(left.count())) &&
        zr_com_pending_jobs() == 0 && zr_com_pending_events() == 0)
      return TRUE;
  }
}

BOOL zr_com_withdraw(const char* name) {
  if (name == nullptr) return FALSE;
  ensureBooted();
  std::lock_guard<std::recursive_mutex> g(modelLock());
  Publication* p = publicationNamed(name);
  if (p == nullptr) return FALSE;
  p->withdrawn = true;
  mainRegistry().detach(p->service);
  return TRUE;
}

BOOL zr_com_republish(const char* name) {
  if (name == nullptr) return FALSE;
  ensureBooted();
  std::lock_guard<std::recursive_mutex> g(modelLock());
  Publication* p = publicationNamed(name);
  if (p == nullptr) return FALSE;
  if (p->withdrawn) {
    p->withdrawn = false;
    mainRegistry().attach(p->service);
  }
  return TRUE;
}

uint32_t zr_com_dump_count(void) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  return g_dumps;
}

uint32_t zr_com_empty_link_notices(void) {
  std::lock_guard<std::recursive_mutex> g(modelLock());
  return comService().emptyLinkNotices;
}

}  // extern "C"
