// The framework base's hot paths: time per operation, and the platform heap calls per
// operation (counter "heap_allocs_per_op", from zr_heap_get_stats) that show which
// paths allocate nothing. Each reports its floor ("x_floor"), the same work written
// plainly with the standard library:
// - typed service look-up: a hashed map from name to service, the found object's
//   interface by dynamic_cast and a counted reference to it;
// - link check: the compare of the link's two words with the stored ones;
// - link cast: the same word check, the word looked up in a hashed set of the live
//   objects, the interface by dynamic_cast and a counted reference;
// - pool get and put: a free list of the same elements behind a std::mutex;
// - logged event: the same event's status, source, argument and time written into a
//   ring of records behind a std::mutex, the plain logbook entry. Beside it
//   "x_service": the diagnostic service's own calls made directly on the service held by
//   the benchmark (create the event, attach the same "-" and argument, send, release),
//   which shows the framework's own share (the logger's service reference and the event
//   reference around those calls); the rest of the gap to the ring is the service's
//   logbook entry.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "heap_counter.hpp"
#include "floor_ratio.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/EventPool.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/Link.hpp"
#include "kest/Log.hpp"
#include "kest/Service.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using zrbench::HeapCounter;

// Find a platform service by name and cast it to its interface (the pattern of every
// typed look-up).
void TypedServiceLookup(benchmark::State& state) {
  zr_platform_reset();
  kest::IComService* com = kest::kestCom::tryGetSafe();
  HeapCounter heap;
  for (auto _ : state) {
    Tavik::Pointer<KV::IAbstractService> found;
    com->findService(found, "kest.Com.Config", KV::kServiceKind);
    Tavik::Pointer<kest::IConfigService> config = kest::serviceCast<kest::IConfigService>(found);
    benchmark::DoNotOptimize(config.get());
  }
  heap.report(state);
  Tavik::Pointer<KV::IAbstractService> found;
  com->findService(found, "kest.Com.Config", KV::kServiceKind);
  std::unordered_map<std::string_view, KV::IAbstractService*> byName{{"kest.Com.Config", found.get()}};
  for (const char* other : {"kest.Com.Factory", "kest.Com.Event", "kest.Com.Diag", "kest.Com.Time"})
    byName.emplace(other, nullptr);
  zrbench::reportFloor(
      state,
      [&] {
        Tavik::Pointer<KV::IAbstractService> f;
        com->findService(f, "kest.Com.Config", KV::kServiceKind);
        Tavik::Pointer<kest::IConfigService> config = kest::serviceCast<kest::IConfigService>(f);
        benchmark::DoNotOptimize(config.get());
      },
      [&] {
        auto it = byName.find("kest.Com.Config");
        Tavik::Pointer<kest::IConfigService> config(
            it == byName.end() ? nullptr : dynamic_cast<kest::IConfigService*>(it->second));
        benchmark::DoNotOptimize(config.get());
      });
}
BENCHMARK(TypedServiceLookup);

// A block's per-cycle link check with its immutable-link policy.
void LinkCheck(benchmark::State& state) {
  zr_platform_reset();
  const uint32_t w = 0x12345678u;
  KsComIdentType link{{w, w ^ kest::kLinkIntegrityConstant}};
  kest::KsLinkPolicies::ImmutableLink policy;
  HeapCounter heap;
  for (auto _ : state) {
    benchmark::DoNotOptimize(policy.check(&link));
  }
  heap.report(state);
  KsComIdentType* seen = &link;
  zrbench::reportFloor(
      state, [&] { benchmark::DoNotOptimize(policy.check(&link)); },
      [&] {
        benchmark::DoNotOptimize(seen);
        const bool same = seen->Internal[0] == w && seen->Internal[1] == (w ^ kest::kLinkIntegrityConstant);
        benchmark::DoNotOptimize(same);
      });
}
BENCHMARK(LinkCheck);

// A link turned into its registry (word check, live-object check, interface cast).
void LinkCast(benchmark::State& state) {
  zr_platform_reset();
  kest::IComService* com = kest::kestCom::tryGetSafe();
  Tavik::Pointer<KV::IAbstractService> f;
  com->findService(f, "kest.Com.Factory", KV::kServiceKind);
  Tavik::Pointer<kest::IRegistryFactory> factory = kest::serviceCast<kest::IRegistryFactory>(f);
  Tavik::Pointer<kest::IRegistry> reg;
  factory->create(reg, "BenchRegistry", 1);
  GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(reg), nullptr);
  const uint32_t w = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reg.get()));
  KsComIdentType link{{w, w ^ kest::kLinkIntegrityConstant}};
  HeapCounter heap;
  for (auto _ : state) {
    Tavik::Pointer<kest::IRegistry> r = kest::ksLinkCast(link);
    benchmark::DoNotOptimize(r.get());
  }
  heap.report(state);
  std::unordered_map<uint32_t, KV::IAbstractService*> live{
      {w, static_cast<KV::IAbstractService*>(reg.get())}, {w + 64, nullptr}, {w + 128, nullptr}, {w + 192, nullptr}};
  KsComIdentType* seen = &link;
  zrbench::reportFloor(
      state,
      [&] {
        Tavik::Pointer<kest::IRegistry> r = kest::ksLinkCast(link);
        benchmark::DoNotOptimize(r.get());
      },
      [&] {
        benchmark::DoNotOptimize(seen);
        const uint32_t word = seen->Internal[0];
        Tavik::Pointer<kest::IRegistry> r;
        if (word != 0 && seen->Internal[1] == (word ^ kest::kLinkIntegrityConstant)) {
          auto it = live.find(word);
          if (it != live.end()) r = dynamic_cast<kest::IRegistry*>(it->second);
        }
        benchmark::DoNotOptimize(r.get());
      });
}
BENCHMARK(LinkCast);

struct PoolItem : kest::BaseNode {
  uint32_t payload[8];
};

// The floor of the pool: the same elements on a free list behind a mutex.
class MutexPool {
 public:
  MutexPool() : items_(64) {
    for (PoolItem& i : items_) free_.push_back(&i);
  }
  PoolItem* get() {
    std::lock_guard<std::mutex> g(lock_);
    if (free_.empty()) return nullptr;
    PoolItem* e = free_.back();
    free_.pop_back();
    return e;
  }
  void push(PoolItem* e) {
    std::lock_guard<std::mutex> g(lock_);
    free_.push_back(e);
  }

 private:
  std::vector<PoolItem> items_;
  std::vector<PoolItem*> free_;
  std::mutex lock_;
};

// Take an element from a pool and give it back.
void PoolGetPut(benchmark::State& state) {
  static kest::EventPool<PoolItem, 32, 10> pool;
  static MutexPool plain;
  HeapCounter heap;
  for (auto _ : state) {
    PoolItem* e = pool.get();
    benchmark::DoNotOptimize(e);
    pool.push(e);
  }
  heap.report(state);
  // Every thread measures its own ratio while the others run theirs; the threads' mean.
  state.counters["x_floor"] = benchmark::Counter(
      zrbench::floorRatio(
      [&] {
        PoolItem* e = pool.get();
        benchmark::DoNotOptimize(e);
        pool.push(e);
      },
      [&] {
        PoolItem* e = plain.get();
        benchmark::DoNotOptimize(e);
        plain.push(e);
      }),
      benchmark::Counter::kAvgThreads);
}
BENCHMARK(PoolGetPut)->Threads(1)->Threads(4);

// One logged event: create, attach an argument, send, release.
void LoggedEvent(benchmark::State& state) {
  zr_platform_reset();
  zr_com_withdraw("kest.Com.Event");  // no forwarding: the framework's path and the recording
  uint32_t n = 0;
  HeapCounter heap;
  for (auto _ : state) {
    kest::Log::EventRef e = kest::Log::event(kest::Code::ERR_ACTIVATION, "bench");
    if (e) {
      e->attach(5ul);
      e.send();
    }
    if ((++n & 4095u) == 0) zr_diag_clear();
  }
  heap.report(state);
  struct Record {
    int32_t status;
    char source[32];
    unsigned long argument;
    int64_t time;
  };
  static Record ring[4096];
  static std::mutex lock;
  uint32_t next = 0;
  auto logged = [&] {
    kest::Log::EventRef e = kest::Log::event(kest::Code::ERR_ACTIVATION, "bench");
    if (e) {
      e->attach(5ul);
      e.send();
    }
    if ((++n & 4095u) == 0) zr_diag_clear();
  };
  Tavik::Pointer<KV::IAbstractService> found;
  kest::kestCom::tryGetSafe()->findService(found, "kest.Com.Diag", KV::kServiceKind);
  Tavik::Pointer<kest::IDiagnosticService> diag = kest::serviceCast<kest::IDiagnosticService>(found);
  if (!diag) {
    state.SkipWithError("no diagnostic service");
    return;
  }
  const Tavik::Pointer<kest::IRegistry> none;
  uint32_t m = 0;
  zrbench::reportFloor(state, logged, [&] {
    Tavik::Pointer<kest::IDiagnosticService::LogEvent> e;
    diag->createEvent(e, kest::Code::ERR_ACTIVATION, none, "bench");
    if (e) {
      e->attach("-");
      e->attach(5ul);
      diag->sendEvent(e);
    }
    if ((++m & 4095u) == 0) zr_diag_clear();
  });
  const double toService = state.counters["x_floor"];
  zrbench::reportFloor(
      state, logged,
      [&] {
        const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::lock_guard<std::mutex> g(lock);
        Record& r = ring[next++ & 4095u];
        r.status = kest::Code::ERR_ACTIVATION;
        std::strncpy(r.source, "bench", sizeof r.source - 1);
        r.argument = 5ul;
        r.time = now;
        benchmark::DoNotOptimize(r);
      });
  state.counters["x_service"] = toService;
}
BENCHMARK(LoggedEvent);

}  // namespace
