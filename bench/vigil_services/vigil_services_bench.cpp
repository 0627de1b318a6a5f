// The alarm services' hot paths, each against its floor in the same process ("x_floor"):
// - createOrSetExisting + reset of a configured alarm (acknowledgement mode 0, so every
//   raise makes a new session), its events delivered and the core's cycle count taken;
//   with snippets = 1 the alarm attaches one REAL process value. Floor: the same raise
//   written plainly around a session: the definition found by its name in a hashed
//   table, a new session made from it (the session itself, as the core makes one for
//   every raise of this mode), with snippets the variable's value read and attached in
//   a value container, activate + reset with the events delivered, and the active and
//   pending counts kept in two plain counters. Heap calls per raise are reported
//   ("heap_allocs_per_op"; goal 0, with a snippet 1: the value container).
// - ConfigurationMap::find of a configured name among 10, 1,000 and 100,000 definitions;
//   floor: std::lower_bound over the same sorted names.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>
#include "com_access.hpp"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "kest/platform/IConfig.hpp"
#include "session/KeyValueContainer.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "vigil_core_adapter.hpp"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

struct Sink final : kest::IEventSubscriber {
  void executeEvent(kest::Event&) override { ++events; }
  uint64_t events = 0;
};

Tavik::Pointer<kest::IRegistry> makeRegistry(const char* name) {
  auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<kest::IRegistry> r;
  factory->create(r, name, 1);
  Tavik::Pointer<KV::IAbstractService> root;
  zrtest::com()->findService(root, "kest.Com.Default", 0x300002u);
  static_cast<kest::IRegistry*>(root.get())->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr);
  return r;
}

float gTemp = 87.5f;

void BM_RaiseReset(benchmark::State& state) {
  const bool snippets = state.range(0) != 0;
  zr_platform_reset();
  kest::IEventService* events = zrtest::findAs<kest::IEventService>("kest.Com.Event").get();
  AlarmSession::setEvents(events);
  Sink sink;
  events->subscribe(&sink);
  zr_pv_declare_basic("gTemp", &gTemp, ZR_IEC_REAL);
  zr_config_load_text("[Line1/kest.Vigil.Core.Configuration]\n\\x5B0]/Name : STRING = Overheat\n"
                      "\\x5B0]/Behavior/Acknowledge : DINT = 0\n");
  if (snippets)
    zr_config_load_text("[Line1/kest.Vigil.Core.Snippets]\n\\x5B0]/Key : STRING = Temperature\n"
                        "\\x5B0]/Alarm : STRING = Over*\n\\x5B0]/Value/Type : DINT = 1\n"
                        "\\x5B0]/Value/PV : STRING = gTemp\n");
  Tavik::Pointer<kest::IRegistry> line1 = makeRegistry("Line1");
  {
    vigiltest::CoreAdapter adapter;
    adapter.onCreated(line1);
    CoreAlarmService& core = adapter.core();
    uint32_t active = 0, pending = 0;
    auto raise = [&] {
      uint32_t id = 0;
      kest::IAlarmSession* s = nullptr;
      core.createOrSetExisting("Overheat", &id, &s);
      s->reset();
      s->release();
      zr_com_pump_events();
      adapter.run(active, pending);
    };
    raise();
    zrbench::HeapCounter heap;
    for (auto _ : state) raise();
    heap.report(state);
    Ref<PropertySet> p(new PropertySet());
    p->acknowledge = Acknowledge::NONE;
    std::unordered_map<std::string, Ref<PropertySet>> definitions{{"Overheat", p}};
    uint32_t plainActive = 0, plainPending = 0;
    zrbench::reportFloor(state, raise, [&] {
      auto it = definitions.find("Overheat");
      if (it == definitions.end()) return;
      Ref<AlarmSession> s = AlarmSession::create("Overheat", *it->second, nullptr, Registry());
      Ref<KeyValueContainer> values;
      if (snippets) {
        values = new KeyValueContainerBuffer();
        values->attachFloat64("Temperature", static_cast<double>(gTemp));
      }
      s->activate(values.get());
      ++plainActive;
      ++plainPending;
      s->reset();
      --plainActive;
      --plainPending;
      zr_com_pump_events();
      benchmark::DoNotOptimize(plainActive + plainPending);
    });
    zr_com_pump_events();
    adapter.shutdown();
  }
  line1->remove();
  events->unsubscribe(&sink);
  AlarmSession::setEvents(nullptr);
}
BENCHMARK(BM_RaiseReset)->ArgName("snippets")->Arg(0)->Arg(1);

// A section of alarm groups that each hold only a "Name", visited straight from the
// names (the fixture text would make the setup quadratic in the group count).
class NamesSection final : public kest::IConfigReader {
 public:
  explicit NamesSection(const std::vector<std::string>& names) : names_(names) {}
  int32_t enterGroup(const char*) override { return -1; }
  int32_t nextGroup(const char*) override { return -1; }
  void leaveGroup() override {}
  int32_t deleteGroup(const char*) override { return -1; }
  int32_t visit(kest::IConfigVisitor& visitor) override {
    for (const std::string& n : names_) {
      if (!visitor.enterGroup("[0]")) continue;
      NameProperty p(n.c_str());
      visitor.property(p);
      visitor.leaveGroup();
    }
    return 0;
  }
  kest::IConfigProperty& property(const char*) override { return none_; }

 private:
  struct NameProperty final : kest::IConfigProperty {
    explicit NameProperty(const char* v) : value(v) {}
    bool exists() const override { return value != nullptr; }
    const char* name() const override { return "Name"; }
    bool getBool(bool f) const override { return f; }
    int32_t getInt32(int32_t f) const override { return f; }
    uint32_t getUint32(uint32_t f) const override { return f; }
    float getFloat32(float f) const override { return f; }
    double getFloat64(double f) const override { return f; }
    const char* getText(const char* f) const override { return value != nullptr ? value : f; }
    const char* value;
  };
  const std::vector<std::string>& names_;
  NameProperty none_{nullptr};
};

void BM_DefinitionFind(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  zr_platform_reset();
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back("Line" + std::to_string(i % 97) + ".Motor" + std::to_string(i) + "Overtemperature");
  ConfigurationMap map(nullptr);
  NamesSection section(names);
  map.loadFrom(section, nullptr);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // Look-ups in a scattered order, the same for the path and the floor.
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = (i * 7919u) % order.size();
  size_t k = 0;
  auto find = [&] {
    bool found = false;
    Ref<PropertySet> p = map.find(names[order[k]], &found);
    benchmark::DoNotOptimize(p.get());
    k = (k + 1) % order.size();
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) find();
  heap.report(state);
  size_t j = 0;
  zrbench::reportFloor(state, find, [&] {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), names[order[j]]);
    benchmark::DoNotOptimize(&*it);
    j = (j + 1) % order.size();
  });
}
BENCHMARK(BM_DefinitionFind)->ArgName("definitions")->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
