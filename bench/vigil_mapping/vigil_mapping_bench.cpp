// The mapping's hot paths, each against its floor in the same process ("x_floor"):
// - Mapping::invokeMappings for one activation, over 500 name mappings (100 each of match
//   kinds 2 to 6) and 50 severity ranges, the alarm name taken in turn from 10,000
//   names; every mapping holds one action that creates nothing. Floor: a hand-written
//   linear scan of the same patterns (equality, prefix, suffix, contains, the same
//   wildcard match) and ranges that counts the matches. Allocations per run are reported:
//   operator new calls as "allocs_per_op", platform heap calls as "heap_allocs_per_op"
//   (goal 0 for both).
// - ReactionMonitor::isReactionSet among 32 reactions of 8 active sessions each. Floor:
//   the reaction's name looked up in a hashed table of the same names, and whether one
//   of its session ids is set.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>
#include "alloc_fault.hpp"
#include "counting_action_context.hpp"
#include "empty_config_reader.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mapping/Mapping.hpp"
#include "mapping/ReactionService.hpp"
#include "session/Wildcard.hpp"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

std::vector<std::string> patterns() {
  std::vector<std::string> out;
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    out.push_back("Alarm" + n);          // 2
    out.push_back("Pre" + n + "*");      // 3
    out.push_back("*Suf" + n);           // 4
    out.push_back("*Mid" + n + "*");     // 5
    out.push_back("W" + n + "*x*y");     // 6
  }
  return out;
}

std::vector<std::string> alarmNames() {
  std::vector<std::string> out;
  for (int i = 0; i < 10000; ++i) {
    const std::string n = std::to_string(i % 137);
    switch (i % 5) {
      case 0: out.push_back("Alarm" + n); break;
      case 1: out.push_back("Pre" + n + "_Tank"); break;
      case 2: out.push_back("Tank_Suf" + n); break;
      case 3: out.push_back("Line_Mid" + n + "_Motor"); break;
      default: out.push_back("W" + n + "_x_y"); break;
    }
  }
  return out;
}

class TableFactory final : public IMappingFactory {
 public:
  kest::Status load(kest::IConfigReader&) override { return 0; }
  Mapping::NameMatches getMatches() override {
    Mapping::NameMatches out;
    for (const std::string& p : patterns()) {
      Mapping::MatchByName m;
      m.name = classifySnippetPattern(p, true);
      m.actions.pushAction(new SendMessage());
      out.push_back(static_cast<Mapping::MatchByName&&>(m));
    }
    return out;
  }
  Mapping::SeverityMatches getSeverityMatches() override {
    Mapping::SeverityMatches out;
    for (uint32_t i = 0; i < 50; ++i) {
      Mapping::MatchBySeverity m;
      m.lowest = i * 20;
      m.highest = i * 20 + 5;
      m.actions.pushAction(new SendMessage());
      out.push_back(static_cast<Mapping::MatchBySeverity&&>(m));
    }
    return out;
  }
  Mapping::ActionVector* getDefaultActions() override { return new Mapping::ActionVector(); }
};

void BM_InvokeMappings(benchmark::State& state) {
  zr_platform_reset();
  zrtest::CountingActionContext context;
  ActionFactory actions;
  Mapping mapping(context, actions);
  zrtest::EmptyConfigReader reader;
  TableFactory factory;
  mapping.loadMapping(reader, factory);
  const std::vector<std::string> names = alarmNames();
  std::vector<llvm::StringRef> refs(names.begin(), names.end());
  Ref<PropertySet> p(new PropertySet());
  Ref<AlarmSession> session = AlarmSession::create("Bench", *p, nullptr, Registry());
  size_t at = 0;
  uint32_t severity = 0;
  auto run = [&] {
    mapping.invokeMappings(*session, refs[at], severity);
    at = at + 1 == refs.size() ? 0 : at + 1;
    severity = (severity + 7) % 1000;
  };
  run();
  const uint32_t news = zrtest::alloc::count();
  zrbench::HeapCounter heap;
  for (auto _ : state) run();
  state.counters["allocs_per_op"] = benchmark::Counter(
      static_cast<double>(zrtest::alloc::count() - news), benchmark::Counter::kAvgIterations);
  heap.report(state);

  // The floor: the same patterns and ranges scanned by hand.
  struct Pattern {
    int kind;
    std::string text;
    std::string whole;
  };
  std::vector<Pattern> scan;
  for (const std::string& s : patterns()) {
    const SnippetPattern c = classifySnippetPattern(s, true);
    scan.push_back({static_cast<int>(c.kind), c.text, s});
  }
  uint64_t hits = 0;
  size_t fat = 0;
  uint32_t fseverity = 0;
  auto floor = [&] {
    const llvm::StringRef name = refs[fat];
    for (const Pattern& q : scan) {
      bool m;
      switch (q.kind) {
        case 2: m = name == q.text; break;
        case 3: m = name.startswith(q.text); break;
        case 4: m = name.endswith(q.text); break;
        case 5: m = name.find(q.text) != llvm::StringRef::npos; break;
        default: m = isWildcardMatch(name, q.whole); break;
      }
      hits += m;
    }
    for (uint32_t i = 0; i < 50; ++i) hits += i * 20 <= fseverity && fseverity <= i * 20 + 5;
    fat = fat + 1 == refs.size() ? 0 : fat + 1;
    fseverity = (fseverity + 7) % 1000;
  };
  zrbench::reportFloor(state, run, floor);
  benchmark::DoNotOptimize(hits);
  benchmark::DoNotOptimize(context.calls);
}
BENCHMARK(BM_InvokeMappings);

void BM_IsReactionSet(benchmark::State& state) {
  zr_platform_reset();
  ReactionMonitor monitor;
  Ref<PropertySet> p(new PropertySet());
  std::vector<Ref<AlarmSession>> sessions;
  std::vector<std::string> reactions;
  struct Entry {
    std::string name;
    std::vector<uint32_t> ids;
  };
  std::vector<Entry> scan;
  for (int r = 0; r < 32; ++r) {
    reactions.push_back("Reaction" + std::to_string(r));
    scan.push_back({reactions.back(), {}});
    for (int k = 0; k < 8; ++k) {
      Ref<AlarmSession> s = AlarmSession::create("A", *p, nullptr, Registry());
      s->activate();
      monitor.setReaction(reactions.back(), *s);
      scan.back().ids.push_back(s->getId());
      sessions.push_back(s);
    }
  }
  size_t at = 0;
  uint64_t yes = 0;
  auto ask = [&] {
    yes += monitor.isReactionSet(reactions[at]);
    at = (at + 5) & 31;
  };
  for (auto _ : state) ask();
  std::unordered_map<std::string, std::vector<uint32_t>> byName;
  for (const Entry& e : scan) byName[e.name] = e.ids;
  size_t fat = 0;
  auto floor = [&] {
    auto it = byName.find(reactions[fat]);
    if (it != byName.end()) {
      bool any = false;
      for (uint32_t id : it->second) any |= id != 0;
      yes += any;
    }
    fat = (fat + 5) & 31;
  };
  zrbench::reportFloor(state, ask, floor);
  benchmark::DoNotOptimize(yes);
  for (Ref<AlarmSession>& s : sessions) s->reset();
}
BENCHMARK(BM_IsReactionSet);

}  // namespace

BENCHMARK_MAIN();
