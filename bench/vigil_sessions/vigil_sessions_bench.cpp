// The alarm core's hot paths, each against its floor in the same process ("x_floor"):
// - activate + reset of one session (acknowledgement mode 1: two events of one change),
//   or a discrete alarm (a new session of mode 0 with auto reset: three changes in one
//   event, then released), optionally with an attached-value container that fills its
//   500-byte buffer; the events posted and delivered to one subscriber;
//   floor: one pooled change event taken for the session and given back. Heap calls
//   per operation are reported ("heap_allocs_per_op", goal 0).
// - set-by-name of an open session among 10, 100 and 10,000 open sessions of other
//   names; floor: a hand-written search over the same names (length and bytes); also the
//   time per table entry ("s_per_entry").
// - isWildcardMatch of a 64-character name against a pattern with one "*"; floor: memcmp
//   of the same 64 bytes.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "kest/platform/IEventService.hpp"
#include "session/AlarmSession.hpp"
#include "session/KeyValueContainer.hpp"
#include "session/LocalSessionTracker.hpp"
#include "session/SessionChangeEvent.hpp"
#include "session/SessionContainer.hpp"
#include "session/Wildcard.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

struct Sink final : kest::IEventSubscriber {
  void executeEvent(kest::Event& e) override {
    if (e.isOfType(SessionChangeEvent::TYPE)) changes += static_cast<SessionChangeEvent&>(e).changeCount();
  }
  uint64_t changes = 0;
};

kest::IEventService* bootWithEvents(Sink& sink) {
  zr_platform_reset();
  kest::IEventService* events = zrtest::findAs<kest::IEventService>("kest.Com.Event").get();
  AlarmSession::setEvents(events);
  events->subscribe(&sink);
  return events;
}

// discrete = 0: one session of mode 1, activate then reset (two events of one change);
// discrete = 1: a new session of mode 0 with auto reset per operation, activated (one
// event of three changes) and released, so that its place goes back to the pool.
void BM_ActivateReset(benchmark::State& state) {
  const bool discrete = state.range(0) != 0;
  const bool withValues = state.range(1) != 0;
  Sink sink;
  kest::IEventService* events = bootWithEvents(sink);
  Ref<PropertySet> p(new PropertySet());
  if (discrete) {
    p->acknowledge = Acknowledge::NONE;
    p->setBehavior(Behavior::AUTO_RESET, true);
  }
  const Tavik::Pointer<kest::IRegistry> none;
  Ref<AlarmSession> kept = AlarmSession::create("Overheat", *p, nullptr, none);
  Ref<KeyValueContainer> values(new KeyValueContainerBuffer());
  if (withValues) {
    const std::string key(80, 'k');  // four entries of 112 bytes and one of 52: 500 bytes
    for (int i = 0; i < 4; ++i) values->attachInt32(key.c_str(), i);
    values->attachUnitValue("Temperature", 71.5, "degC");
  }
  KeyValueContainer* given = withValues ? values.get() : nullptr;
  auto op = [&] {
    if (discrete) {
      AlarmSession::create("Overheat", *p, nullptr, none)->activate(given);
    } else {
      kept->activate(given);
      kept->reset();
    }
    zr_com_pump_events();
  };
  op();
  sink.changes = 0;
  zrbench::HeapCounter heap;
  for (auto _ : state) op();
  heap.report(state);
  state.counters["changes_per_op"] =
      benchmark::Counter(static_cast<double>(sink.changes) / static_cast<double>(state.iterations()));
  zrbench::reportFloor(state, op, [&] {
    SessionChangeEvent* e = SessionChangeEvent::create(*kept);
    benchmark::DoNotOptimize(e);
    e->dispose();
  });
  events->unsubscribe(&sink);
  AlarmSession::setEvents(nullptr);
}
BENCHMARK(BM_ActivateReset)->ArgNames({"discrete", "values"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

void BM_SetByName(benchmark::State& state) {
  const int open = static_cast<int>(state.range(0));
  zr_platform_reset();
  AlarmSession::setEvents(nullptr);
  Ref<PropertySet> p(new PropertySet());
  SessionContainer table;
  LocalSessionTracker tracker(table, nullptr, false);
  std::vector<std::string> names;
  for (int i = 0; i < open; ++i) {
    names.push_back("Line" + std::to_string(i % 97) + ".Motor" + std::to_string(i) + "Overtemperature");
    Ref<AlarmSession> s;
    tracker.createNew(names.back(), *p, &s);
    s->activate();
  }
  size_t k = 0;
  auto set = [&] {
    bool created = false;
    Ref<AlarmSession> out;
    tracker.setExisitingOrCreateNew(0, names[k], *p, &out, created);
    k = (k + 1) % names.size();
  };
  for (auto _ : state) set();
  state.counters["s_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations()) * open,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  size_t j = 0;
  zrbench::reportFloor(state, set, [&] {
    const std::string& wanted = names[j];
    for (const std::string& n : names) {
      if (n.size() == wanted.size() && std::memcmp(n.data(), wanted.data(), n.size()) == 0) {
        benchmark::DoNotOptimize(&n);
        break;
      }
    }
    j = (j + 1) % names.size();
  });
  for (auto& e : table) e.session->disable();
  table.clear();
}
BENCHMARK(BM_SetByName)->ArgName("open")->Arg(10)->Arg(100)->Arg(10000);

void BM_WildcardMatch64(benchmark::State& state) {
  std::string name;
  for (int i = 0; i < 64; ++i) name.push_back(static_cast<char>('a' + (i * 7) % 26));
  const std::string pattern = name.substr(0, 30) + "*" + name.substr(34);
  const std::string same = name;
  auto match = [&] { benchmark::DoNotOptimize(isWildcardMatch(name, pattern)); };
  for (auto _ : state) match();
  zrbench::reportFloor(state, match, [&] { benchmark::DoNotOptimize(std::memcmp(name.data(), same.data(), 64)); });
}
BENCHMARK(BM_WildcardMatch64);

}  // namespace

BENCHMARK_MAIN();
