// The alarm library's list and call paths, each against its floor in the same process
// ("x_floor"):
// - one change (a reactivation carrying new attached values) into a core's pending list
//   of 50, 200 and 2,000 rows, the changed session cycling through the rows; floor: the
//   session's row found by its id in a hashed table of the same rows (so that the
//   path's growth with the rows shows), the change's attached values taken by the row
//   (a counted reference) and the row marked to be rendered again. Reported: events per second ("events_per_s"), platform and host
//   heap calls per event ("heap_allocs_per_op", "host_allocs_per_op"; goal 0 up to 200
//   rows).
// - KsVigilSet plus KsVigilReset of one alarm through a link to a core (the core with no
//   event service, so that no change is published); floor: what each call does, written
//   plainly: the link's words checked, the registry look-up of "kest.Vigil.Service" and
//   the cast (the platform's own calls, as each call looks the service up again), then
//   the alarm found by its name in a hashed table of open alarms behind a std::mutex
//   (the set making its entry with a new id when there is none) and its state word set
//   active, or cleared for the reset.
#include <benchmark/benchmark.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include "KsVigil.h"
#include "com_access.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "host_alloc_counter.hpp"
#include "kest/Link.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "vigil_core_adapter.hpp"
#include "lists/ProjectedList.hpp"
#include "registry_link.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

using zrtest::makeRegistry;

void BM_PendingListChange(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  zr_platform_reset();
  AlarmSession::setEvents(nullptr);
  Tavik::Pointer<kest::IRegistry> line1 = makeRegistry("Line1");
  Ref<PropertySet> p(new PropertySet());
  ProjectedList list;
  std::vector<Ref<AlarmSession>> sessions;
  std::vector<SessionChanged> changes(rows);
  Ref<KeyValueContainer> values[2] = {Ref<KeyValueContainer>(new KeyValueContainerBuffer()),
                                      Ref<KeyValueContainer>(new KeyValueContainerBuffer())};
  for (int i = 0; i < rows; ++i) {
    Ref<AlarmSession> s = AlarmSession::create("Motor" + std::to_string(i), *p, nullptr, line1);
    s->activate();
    SessionChanged& c = changes[i];
    c.source = line1;
    c.session = s;
    c.id = s->getId();
    c.kind = SessionChangedKind::InactiveToActive;
    list.onSessionChanged(c, SessionAccess::ACKNOWLEDGE);
    c.kind = SessionChangedKind::Update;
    sessions.push_back(s);
  }
  int k = 0, flip = 0;
  auto change = [&] {
    SessionChanged& c = changes[k];
    c.values = values[flip];
    list.onSessionChanged(c, SessionAccess::ACKNOWLEDGE);
    if (++k == rows) {
      k = 0;
      flip ^= 1;
    }
  };
  change();
  zrbench::HeapCounter heap;
  const uint64_t hostBefore = zrbench::hostAllocations();
  for (auto _ : state) change();
  heap.report(state);
  state.counters["host_allocs_per_op"] = benchmark::Counter(
      static_cast<double>(zrbench::hostAllocations() - hostBefore) / static_cast<double>(state.iterations()));
  state.counters["events_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  struct Plain {
    Ref<KeyValueContainer> values;
    bool rendered = true;
  };
  std::vector<Plain> plain(rows);
  std::unordered_map<uint32_t, Plain*> byId;
  for (int i = 0; i < rows; ++i) byId[changes[i].id] = &plain[i];
  int j = 0, turn = 0;
  zrbench::reportFloor(state, change, [&] {
    const SessionChanged& c = changes[rows - 1 - j];
    auto it = byId.find(c.id);
    if (it != byId.end()) {
      it->second->values = values[turn];
      it->second->rendered = false;
      benchmark::DoNotOptimize(it->second);
    }
    if (++j == rows) {
      j = 0;
      turn ^= 1;
    }
  });
  changes.clear();
  for (auto& s : sessions) s->disable();
}
BENCHMARK(BM_PendingListChange)->ArgName("rows")->Arg(50)->Arg(200)->Arg(2000);

void BM_SetAndReset(benchmark::State& state) {
  zr_platform_reset();
  AlarmSession::setEvents(nullptr);
  Tavik::Pointer<kest::IRegistry> line1 = makeRegistry("Line1");
  vigiltest::CoreAdapter core;
  core.onCreated(line1);
  KsComIdentType link = zrtest::linkTo(line1.get());
  auto call = [&] {
    benchmark::DoNotOptimize(KsVigilSet(&link, "Temp"));
    benchmark::DoNotOptimize(KsVigilReset(&link, "Temp"));
  };
  call();
  zrbench::HeapCounter heap;
  for (auto _ : state) call();
  heap.report(state);
  struct Open {
    uint32_t id;
    uint32_t state;
  };
  std::unordered_map<std::string, Open> open;
  std::mutex openLock;
  uint32_t nextId = 1;
  auto lookUp = [&]() -> Tavik::Pointer<kest::IVigilService> {
    if (link.Internal[0] == 0 || link.Internal[1] != (link.Internal[0] ^ kest::kLinkIntegrityConstant)) return {};
    Tavik::Pointer<kest::IRegistry> registry = kest::serviceCast<kest::IRegistry>(link.Internal[0]);
    if (!registry) return {};
    Tavik::Pointer<KV::IAbstractService> found;
    registry->find(found, "kest.Vigil.Service", 1);
    return kest::serviceCast<kest::IVigilService>(found);
  };
  zrbench::reportFloor(state, call, [&] {
    if (lookUp()) {
      std::lock_guard<std::mutex> g(openLock);
      auto it = open.find("Temp");
      if (it == open.end()) it = open.emplace("Temp", Open{nextId++, 0}).first;
      it->second.state |= 1u;
      benchmark::DoNotOptimize(it->second.id);
    }
    if (lookUp()) {
      std::lock_guard<std::mutex> g(openLock);
      auto it = open.find("Temp");
      if (it != open.end()) it->second.state &= ~1u;
    }
  });
  core.shutdown();
}
BENCHMARK(BM_SetAndReset);

}  // namespace

BENCHMARK_MAIN();
