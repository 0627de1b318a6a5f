// The framework base's hot paths: time per operation, and the platform heap calls per
// operation (counter "heap_allocs_per_op", from zr_heap_get_stats) that show which
// paths allocate nothing. The link check reports the compare of the link's two words with
// the stored ones as its floor ("x_floor").
#include <benchmark/benchmark.h>
#include "heap_counter.hpp"
#include "floor_ratio.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/EventPool.hpp"
#include "kest/platform/IConfigService.hpp"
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
}
BENCHMARK(LinkCast);

struct PoolItem : kest::BaseNode {
  uint32_t payload[8];
};

// Take an element from a pool and give it back.
void PoolGetPut(benchmark::State& state) {
  static kest::EventPool<PoolItem, 32, 10> pool;
  HeapCounter heap;
  for (auto _ : state) {
    PoolItem* e = pool.get();
    benchmark::DoNotOptimize(e);
    pool.push(e);
  }
  heap.report(state);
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
}
BENCHMARK(LoggedEvent);

}  // namespace
