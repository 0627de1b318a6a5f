// The alarm core's hot paths, each against its floor in the same process ("x_floor"):
// - activate + reset of one session (acknowledgement mode 1: two events of one change),
//   or a discrete alarm (a new session of mode 0 with auto reset: three changes in one
//   event, then released), optionally with an attached-value container that fills its
//   500-byte buffer; the events posted and delivered to one subscriber. Floor: the same
//   state changes as compare-and-swap on a plain state word, and the same pooled change
//   events (a new pooled session for the discrete case) filled with the same changes and
//   values, posted and delivered through the same event service: what is left out is
//   the session's own logic (operation lock, event stack, follow-up rules). Heap calls
//   per operation are reported ("heap_allocs_per_op", goal 0).
// - set-by-name of an open session among 10, 100 and 10,000 open sessions of other
//   names; floor: the session found by its name in a hashed table of the open sessions
//   (std::unordered_map) and set again with the same call; also the time per table
//   entry ("s_per_entry").
// - raise, reset and acknowledge of one alarm through a local session tracker (which
//   collects after every creation) while 10, 1,000 or 100,000 other alarms are pending,
//   each change delivered to the core's pending list; floor: the plainest correct code
//   for the same bookkeeping, a hashed table of the open alarms by name with a state
//   word each and a newest-first list of pending rows (std::unordered_map and std::list,
//   the row found through the table), with the same three pooled change events posted
//   and delivered. Flat growth shows as the same time at every size.
// - the oldest of 10, 1,000 or 100,000 pending alarms reset and acknowledged (its row,
//   the last one, leaves the pending list) and raised again as a new session (a new
//   first row), so that the list keeps its size; floor: the same bookkeeping in the
//   hashed table and the std::list as above, with the same three pooled change events.
// - isWildcardMatch of a 64-character name against a pattern with one "*"; floor: the
//   same match written plainly for a pattern of one "*" (the star found with memchr, the
//   name's length checked, its head and tail compared with memcmp).
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>
#include "com_access.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "lists/ProjectedList.hpp"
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
  std::atomic<uint32_t> word{0};
  auto publish = [&](AlarmSession& s, std::initializer_list<uint32_t> kinds, KeyValueContainer* v) {
    SessionChangeEvent* e = SessionChangeEvent::create(s);
    if (e == nullptr) return;
    bool firstChange = true;
    for (uint32_t kind : kinds) {
      e->addChange(kind, false, firstChange ? v : nullptr);
      firstChange = false;
    }
    if (events->post(e, none) < 0) {
      e->finish();
      e->dispose();
    }
  };
  auto swap = [&word](uint32_t from, uint32_t to) { word.compare_exchange_strong(from, to); };
  zrbench::reportFloor(state, op, [&] {
    if (discrete) {
      Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, none);
      swap(0, 2);
      swap(2, 0);
      swap(0, 5);
      publish(*s, {SessionChangedKind::InactiveToActive, SessionChangedKind::ActiveToInactive,
                   SessionChangedKind::UnacknowledgedToAcknowledged},
              given);
      word.store(0);
    } else {
      swap(0, 2);
      publish(*kept, {SessionChangedKind::InactiveToActive}, given);
      swap(2, 0);
      publish(*kept, {SessionChangedKind::ActiveToInactive}, nullptr);
    }
    zr_com_pump_events();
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
  std::unordered_map<std::string, Ref<AlarmSession>> byName;
  for (auto& e : table) byName.emplace(e.session->name().str(), e.session);
  size_t j = 0;
  zrbench::reportFloor(state, set, [&] {
    auto it = byName.find(names[j]);
    if (it != byName.end()) it->second->activate(nullptr);
    j = (j + 1) % names.size();
  });
  for (auto& e : table) e.session->disable();
  table.clear();
}
BENCHMARK(BM_SetByName)->ArgName("open")->Arg(10)->Arg(100)->Arg(10000);

// Raise, reset and acknowledge of the alarm "Cycled" while `pending` other alarms of
// the registry stay active and listed.
void BM_RaiseResetAcknowledge(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  Sink sink;
  kest::IEventService* events = bootWithEvents(sink);
  const Registry line1 = zrtest::makeRegistry("Line1");
  Ref<PropertySet> p(new PropertySet());
  SessionContainer table;
  LocalSessionTracker tracker(table, nullptr, true);
  ProjectedList list;
  list.filter().setRegistry(line1);
  list.filter().attachTo(*events);
  for (int i = 0; i < pending; ++i) {
    Ref<AlarmSession> s;
    tracker.createNew("Line1.Motor" + std::to_string(i) + "Overtemperature", *p, &s);
    s->changeOwner(line1);
    s->activate();
    if (i % 1000 == 999) zr_com_pump_events();
  }
  zr_com_pump_events();
  auto op = [&] {
    Ref<AlarmSession> s;
    bool created = false;
    tracker.setExisitingOrCreateNew(0, "Cycled", *p, &s, created);
    if (created) {
      s->changeOwner(line1);
      s->activate();
    }
    s->reset();
    s->acknowledge();
    zr_com_pump_events();
  };
  op();
  zrbench::HeapCounter heap;
  for (auto _ : state) op();
  heap.report(state);
  state.counters["rows"] = benchmark::Counter(static_cast<double>(list.rows().size()));

  struct Open {
    uint32_t state = 0;
    std::list<uint32_t>::iterator row;
  };
  std::unordered_map<std::string, Open> open;
  std::list<uint32_t> rows;  // newest first
  for (int i = 0; i < pending; ++i) {
    rows.push_front(static_cast<uint32_t>(i));
    open["Line1.Motor" + std::to_string(i) + "Overtemperature"] = Open{2, rows.begin()};
  }
  Ref<AlarmSession> carrier = AlarmSession::create("Carrier", *p, nullptr, Registry());
  const std::string cycled = "Cycled";
  uint32_t next = static_cast<uint32_t>(pending);
  auto post = [&](uint32_t kind) {
    SessionChangeEvent* e = SessionChangeEvent::create(*carrier);
    if (e == nullptr) return;
    e->addChange(kind, false, nullptr);
    if (events->post(e, Registry()) < 0) {  // no source: the list's filter passes it by
      e->finish();
      e->dispose();
    }
  };
  zrbench::reportFloor(state, op, [&] {
    auto it = open.find(cycled);
    if (it == open.end()) {
      rows.push_front(next++);
      it = open.emplace(cycled, Open{0, rows.begin()}).first;
    }
    it->second.state = 2;
    post(SessionChangedKind::InactiveToActive);
    it->second.state = 0;
    post(SessionChangedKind::ActiveToInactive);
    rows.erase(it->second.row);
    open.erase(it);
    post(SessionChangedKind::UnacknowledgedToAcknowledged);
    zr_com_pump_events();
  });
  list.filter().detach();
  carrier.reset();
  for (auto& e : table) e.session->disable();
  zr_com_pump_events();
  table.clear();
  events->unsubscribe(&sink);
  AlarmSession::setEvents(nullptr);
}
BENCHMARK(BM_RaiseResetAcknowledge)->ArgName("pending")->Arg(10)->Arg(1000)->Arg(100000);

void BM_RetireOldestPending(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  Sink sink;
  kest::IEventService* events = bootWithEvents(sink);
  const Registry line1 = zrtest::makeRegistry("Line1");
  Ref<PropertySet> p(new PropertySet());
  SessionContainer table;
  LocalSessionTracker tracker(table, nullptr, true);
  ProjectedList list;
  list.filter().setRegistry(line1);
  list.filter().attachTo(*events);
  std::vector<std::string> names;
  std::list<Ref<AlarmSession>> raised;  // oldest first
  for (int i = 0; i < pending; ++i) {
    names.push_back("Line1.Motor" + std::to_string(i) + "Overtemperature");
    Ref<AlarmSession> s;
    tracker.createNew(names.back().c_str(), *p, &s);
    s->changeOwner(line1);
    s->activate();
    raised.push_back(s);
    if (i % 1000 == 999) zr_com_pump_events();
  }
  zr_com_pump_events();
  auto op = [&] {
    Ref<AlarmSession> oldest = raised.front();
    raised.pop_front();
    oldest->reset();
    oldest->acknowledge();
    Ref<AlarmSession> s;
    bool created = false;
    tracker.setExisitingOrCreateNew(0, oldest->name(), *p, &s, created);
    if (created) {
      s->changeOwner(line1);
      s->activate();
    }
    raised.push_back(s);
    zr_com_pump_events();
  };
  op();
  zrbench::HeapCounter heap;
  for (auto _ : state) op();
  heap.report(state);
  state.counters["rows"] = benchmark::Counter(static_cast<double>(list.rows().size()));

  struct Open {
    uint32_t state = 0;
    std::list<uint32_t>::iterator row;
  };
  std::unordered_map<std::string, Open> open;
  std::list<uint32_t> rows;  // newest first
  std::list<std::string> order;  // oldest first
  for (int i = 0; i < pending; ++i) {
    rows.push_front(static_cast<uint32_t>(i));
    open[names[static_cast<size_t>(i)]] = Open{2, rows.begin()};
    order.push_back(names[static_cast<size_t>(i)]);
  }
  Ref<AlarmSession> carrier = AlarmSession::create("Carrier", *p, nullptr, Registry());
  uint32_t next = static_cast<uint32_t>(pending);
  auto post = [&](uint32_t kind) {
    SessionChangeEvent* e = SessionChangeEvent::create(*carrier);
    if (e == nullptr) return;
    e->addChange(kind, false, nullptr);
    if (events->post(e, Registry()) < 0) {  // no source: the list's filter passes it by
      e->finish();
      e->dispose();
    }
  };
  zrbench::reportFloor(state, op, [&] {
    const std::string name = order.front();
    order.pop_front();
    auto it = open.find(name);
    it->second.state = 0;
    post(SessionChangedKind::ActiveToInactive);
    rows.erase(it->second.row);
    open.erase(it);
    post(SessionChangedKind::UnacknowledgedToAcknowledged);
    rows.push_front(next++);
    open.emplace(name, Open{2, rows.begin()});
    order.push_back(name);
    post(SessionChangedKind::InactiveToActive);
    zr_com_pump_events();
  });
  list.filter().detach();
  carrier.reset();
  raised.clear();
  for (auto& e : table) e.session->disable();
  zr_com_pump_events();
  table.clear();
  events->unsubscribe(&sink);
  AlarmSession::setEvents(nullptr);
}
BENCHMARK(BM_RetireOldestPending)->ArgName("pending")->Arg(10)->Arg(1000)->Arg(100000);

void BM_WildcardMatch64(benchmark::State& state) {
  std::string name;
  for (int i = 0; i < 64; ++i) name.push_back(static_cast<char>('a' + (i * 7) % 26));
  const std::string pattern = name.substr(0, 30) + "*" + name.substr(34);
  auto match = [&] { benchmark::DoNotOptimize(isWildcardMatch(name, pattern)); };
  for (auto _ : state) match();
  auto plain = [&] {
    const char* p = pattern.data();
    const size_t n = name.size(), m = pattern.size();
    const char* star = static_cast<const char*>(std::memchr(p, '*', m));
    const size_t head = static_cast<size_t>(star - p), tail = m - head - 1;
    return n >= head + tail && std::memcmp(name.data(), p, head) == 0 &&
           std::memcmp(name.data() + n - tail, star + 1, tail) == 0;
  };
  if (!plain() || !isWildcardMatch(name, pattern)) state.SkipWithError("the name does not match");
  zrbench::reportFloor(state, match, [&] { benchmark::DoNotOptimize(plain()); });
}
BENCHMARK(BM_WildcardMatch64);

}  // namespace

BENCHMARK_MAIN();
