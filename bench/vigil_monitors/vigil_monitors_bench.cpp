// The monitors' cycle, each against its floor in the same process ("x_floor"):
// - Monitoring::run over 1,000 level monitors, each over a REAL variable of its own
//   with the limits 5, 10, 90 and 95 and a hysteresis of 1, the values in the band:
//   time per monitor ("s_per_monitor") and heap calls per cycle ("heap_allocs_per_op",
//   goal 0); floor: plain monitors, each a record of its own (the variable's address,
//   the four limits, the hysteresis and the level it is in), stepped one by one by a
//   hand-written level check that keeps the level while the value stays within the
//   hysteresis of the limit it crossed.
// - an alarm storm: 1,000 level monitors with a high limit whose values all cross it in
//   one cycle and fall back in the next (sessions without acknowledgement, closed by the
//   reset): time and heap calls per raise ("s_per_raise", "heap_allocs_per_raise",
//   goal: the one container of attached values); floor: the same plain monitors, each
//   raise a heap-allocated alarm record (name, time, the value attached) entered in a
//   hashed table of open alarms and announced on an event queue, each reset the
//   record's removal announced the same way, the queue then delivered to one listener
//   that counts the open alarms.
// - Monitoring::run over 1,000 discrete monitors with the triggers "1", "5..7" and
//   "0x20" over DINT variables that match none; floor: plain monitors, each with the
//   variable's address, its own list of trigger ranges and whether it matched, stepped
//   one by one.
#include <benchmark/benchmark.h>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "com_access.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "monitor/Monitoring.hpp"
#include "session/AlarmSession.hpp"
#include "vigil_core_adapter.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/heap.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using kest::KsAlarm::AlarmSession;
constexpr int MONITORS = 1000;

// A booted platform with the variables that `declare` declares and one core in "Line1"
// over the given definitions.
class Core {
 public:
  template <class Declare>
  Core(const std::string& definitions, Declare declare) {
    zr_platform_reset();
    declare();
    AlarmSession::setEvents(zrtest::findAs<kest::IEventService>("kest.Com.Event").get());
    zr_config_load_text(("[Line1/kest.Vigil.Core.Configuration]\n" + definitions).c_str());
    auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
    factory->create(registry_, "Line1", 1);
    Tavik::Pointer<KV::IAbstractService> root;
    zrtest::com()->findService(root, "kest.Com.Default", 0x300002u);
    static_cast<kest::IRegistry*>(root.get())->registerService(Tavik::Pointer<kest::IService>(registry_.get()), nullptr);
    adapter_.reset(new vigiltest::CoreAdapter());
    adapter_->onCreated(registry_);
  }
  ~Core() {
    adapter_.reset();
    zr_com_pump_all(100);
    registry_->remove();
    AlarmSession::setEvents(nullptr);
  }
  kest::KsAlarm::Monitoring& monitoring() { return adapter_->monitoring(); }
  void count() {
    uint32_t active = 0, pending = 0;
    adapter_->core().getState(active, pending);
  }

 private:
  Tavik::Pointer<kest::IRegistry> registry_;
  std::unique_ptr<vigiltest::CoreAdapter> adapter_;
};

// Definition lines of alarm i: a monitor of `type` over `pv` with these keys.
std::string alarm(int i, const std::string& type, const std::string& pv, const std::vector<std::string>& keys,
                  const std::string& extra = "") {
  const std::string at = "\\x5B" + std::to_string(i) + "]/";
  std::string out = at + "Name : STRING = A" + std::to_string(i) + "\n" + at + "Behavior/Type : STRING = " + type +
                    "\n" + at + "Behavior/Monitoring/MonitoredPV : STRING = " + pv + "\n" + extra;
  for (const std::string& k : keys) out += at + "Behavior/Monitoring/" + k + "\n";
  return out;
}

// Monitoring::run of MONITORS monitors in steady state: heap calls per cycle, time per
// monitor, and the ratio to the floor.
template <class Floor>
void measureCycles(benchmark::State& state, kest::KsAlarm::Monitoring& monitoring, Floor floor) {
  if (monitoring.size() != static_cast<uint32_t>(MONITORS)) state.SkipWithError("monitors not built");
  auto cycle = [&] { monitoring.run(); };
  cycle();
  zrbench::HeapCounter heap;
  for (auto _ : state) cycle();
  heap.report(state);
  state.counters["s_per_monitor"] = benchmark::Counter(static_cast<double>(state.iterations()) * MONITORS,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  zrbench::reportFloor(state, cycle, floor);
}

// A plain level monitor of the floors: -2 low-low, -1 low, 0 in the band, 1 high, 2 high-high.
struct PlainLevel {
  const float* pv;
  double lolo, lo, hi, hihi, hysteresis;
  int level = 0;
};

// The level of the value; a level is left only once the value is beyond the limit that
// entered it by the hysteresis. True when the level changed.
__attribute__((noinline)) bool stepLevel(PlainLevel& m) {
  const double v = *m.pv;
  int l = v >= m.hihi ? 2 : v >= m.hi ? 1 : v <= m.lolo ? -2 : v <= m.lo ? -1 : 0;
  if (l < m.level && m.level > 0 && v > (m.level == 2 ? m.hihi : m.hi) - m.hysteresis) l = m.level;
  if (l > m.level && m.level < 0 && v < (m.level == -2 ? m.lolo : m.lo) + m.hysteresis) l = m.level;
  if (l == m.level) return false;
  m.level = l;
  return true;
}

const std::vector<std::string> FOUR_LIMITS{
    "LowLimitEnable/LimitType : UDINT = 1",
    "LowLimitEnable/Limit : LREAL = 10",
    "LowLimitEnable/LowLowLimitEnable/LimitType : UDINT = 1",
    "LowLimitEnable/LowLowLimitEnable/Limit : LREAL = 5",
    "HighLimitEnable/LimitType : UDINT = 1",
    "HighLimitEnable/Limit : LREAL = 90",
    "HighLimitEnable/HighHighLimitEnable/LimitType : UDINT = 1",
    "HighLimitEnable/HighHighLimitEnable/Limit : LREAL = 95",
    "Settings/Hysteresis : LREAL = 1"};

void BM_LevelSteadyState(benchmark::State& state) {
  std::vector<float> values(MONITORS);
  std::string definitions;
  for (int i = 0; i < MONITORS; ++i) definitions += alarm(i, "Level", "gL" + std::to_string(i), FOUR_LIMITS);
  for (int i = 0; i < MONITORS; ++i) values[i] = 20.0f + static_cast<float>(i % 60);
  Core core(definitions, [&] {
    for (int i = 0; i < MONITORS; ++i) zr_pv_declare_basic(("gL" + std::to_string(i)).c_str(), &values[i], ZR_IEC_REAL);
  });
  std::vector<PlainLevel> plain(MONITORS);
  for (int i = 0; i < MONITORS; ++i) plain[i] = PlainLevel{&values[i], 5, 10, 90, 95, 1};
  measureCycles(state, core.monitoring(), [&] {
    uint32_t changed = 0;
    for (PlainLevel& m : plain) changed += stepLevel(m);
    benchmark::DoNotOptimize(changed);
  });
}
BENCHMARK(BM_LevelSteadyState);

void BM_AlarmStorm(benchmark::State& state) {
  std::vector<float> values(MONITORS, 0.0f);
  std::string definitions;
  for (int i = 0; i < MONITORS; ++i)
    definitions += alarm(i, "Level", "gS" + std::to_string(i),
                         {"HighLimitEnable/LimitType : UDINT = 1", "HighLimitEnable/Limit : LREAL = 90"},
                         "\\x5B" + std::to_string(i) + "]/Behavior/Acknowledge : DINT = 0\n");
  Core core(definitions, [&] {
    for (int i = 0; i < MONITORS; ++i) zr_pv_declare_basic(("gS" + std::to_string(i)).c_str(), &values[i], ZR_IEC_REAL);
  });
  kest::KsAlarm::Monitoring& monitoring = core.monitoring();
  if (monitoring.size() != static_cast<uint32_t>(MONITORS)) state.SkipWithError("monitors not built");
  auto storm = [&] {
    for (float& v : values) v = 100.0f;
    monitoring.run();
    zr_com_pump_events();
    for (float& v : values) v = 0.0f;
    monitoring.run();
    zr_com_pump_events();
    core.count();  // the closed sessions leave the core's table
  };
  storm();
  const zr_heap_stats before = zr_heap_get_stats();
  for (auto _ : state) storm();
  const zr_heap_stats after = zr_heap_get_stats();
  const double raises = static_cast<double>(state.iterations()) * MONITORS;
  state.counters["heap_allocs_per_raise"] =
      benchmark::Counter(static_cast<double>((after.allocs - before.allocs) + (after.reallocs - before.reallocs)) / raises);
  state.counters["s_per_raise"] = benchmark::Counter(raises, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

  struct Record {
    std::string name;
    int64_t time;
    double value;
  };
  struct Notice {
    uint32_t id;
    bool raised;
  };
  std::vector<PlainLevel> plain(MONITORS);
  std::vector<std::string> names(MONITORS);
  for (int i = 0; i < MONITORS; ++i) {
    plain[i] = PlainLevel{&values[i], -1e300, -1e300, 90, 1e300, 0};
    names[i] = "A" + std::to_string(i);
  }
  std::unordered_map<uint32_t, std::unique_ptr<Record>> open;
  std::deque<Notice> queue;
  size_t listened = 0;
  auto cycle = [&] {
    for (uint32_t i = 0; i < static_cast<uint32_t>(MONITORS); ++i) {
      if (!stepLevel(plain[i])) continue;
      if (plain[i].level > 0) {
        open[i].reset(new Record{names[i], static_cast<int64_t>(zr_clock_now_us()), *plain[i].pv});
        queue.push_back({i, true});
      } else {
        open.erase(i);
        queue.push_back({i, false});
      }
    }
    for (; !queue.empty(); queue.pop_front()) listened += queue.front().raised ? 1 : 0;
  };
  zrbench::reportFloor(state, storm, [&] {
    for (float& v : values) v = 100.0f;
    cycle();
    for (float& v : values) v = 0.0f;
    cycle();
    benchmark::DoNotOptimize(open.size() + listened);
  });
}
BENCHMARK(BM_AlarmStorm)->Unit(benchmark::kMillisecond);

void BM_DiscreteSteadyState(benchmark::State& state) {
  std::vector<int32_t> values(MONITORS);
  std::string definitions;
  for (int i = 0; i < MONITORS; ++i)
    definitions += alarm(i, "DiscreteValueMonitoring", "gD" + std::to_string(i),
                         {"TriggerValues/a : STRING = 1", "TriggerValues/b : STRING = 5..7",
                          "TriggerValues/c : STRING = 0x20"});
  for (int i = 0; i < MONITORS; ++i) values[i] = 10 + i % 20;
  Core core(definitions, [&] {
    for (int i = 0; i < MONITORS; ++i) zr_pv_declare_basic(("gD" + std::to_string(i)).c_str(), &values[i], ZR_IEC_DINT);
  });
  struct PlainDiscrete {
    const int32_t* pv;
    std::vector<std::pair<int32_t, int32_t>> triggers;
    bool matched = false;
  };
  std::vector<PlainDiscrete> plain(MONITORS);
  for (int i = 0; i < MONITORS; ++i) plain[i] = PlainDiscrete{&values[i], {{1, 1}, {5, 7}, {0x20, 0x20}}};
  measureCycles(state, core.monitoring(), [&] {
    uint32_t changed = 0;
    for (PlainDiscrete& m : plain) {
      const int32_t v = *m.pv;
      bool match = false;
      for (const auto& t : m.triggers) match = match || (t.first <= v && v <= t.second);
      changed += match != m.matched;
      m.matched = match;
    }
    benchmark::DoNotOptimize(changed);
  });
}
BENCHMARK(BM_DiscreteSteadyState);

}  // namespace
