// Idle cycles of the alarm library's command blocks, each against its floor in the same
// process ("x_floor"), with the platform and host heap calls per cycle
// ("heap_allocs_per_op", "host_allocs_per_op"; goal 0):
// - KsVigilAcknowledgeAll active on a core's list handler service, no command; floor:
//   the framework's own idle block (framework_idle_block.hpp: link check, command and
//   status handling, the component's call) and the count the block shows, asked of the
//   service directly (acquire, count, release).
// - KsVigilConfigAlarm and KsVigilConfigMapping active, no command; floor: the
//   framework's own idle block.
#include <benchmark/benchmark.h>
#include "KsVigil.h"
#include "block_cycles.hpp"
#include "com_access.hpp"
#include "framework_idle_block.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "lists/ListHandlerService.hpp"
#include "lists/ProjectedList.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

using zrtest::makeRegistry;

using vigilbench::activate;
using vigilbench::measure;
using vigilbench::shutDown;

void BM_AcknowledgeAllIdleCycle(benchmark::State& state) {
  zr_platform_reset();
  Tavik::Pointer<kest::IRegistry> line1 = makeRegistry("Line1");
  KsComIdentType link = zrtest::linkTo(line1.get());
  ProjectedList list;
  Tavik::Pointer<kest::IService> handler(new StdListHandlerService(StdListHandlerService::NAME, list));
  line1->registerService(handler, nullptr);
  auto* service = static_cast<StdListHandlerService*>(handler.get());
  KsVigilAcknowledgeAll_typ b{};
  b.KsLink = &link;
  activate(b, KsVigilAcknowledgeAll);
  zrbench::FrameworkIdleBlock idle;
  measure(state, b, [&b] { KsVigilAcknowledgeAll(&b); },
          [&b, service, &idle] {
            idle.call();
            service->acquire();
            b.Info.UnacknowledgedAlarms = service->getUnacknowledgedCount();
            service->release();
            benchmark::DoNotOptimize(b);
          });
  shutDown(b, KsVigilAcknowledgeAll);
  line1->unregisterService(handler);
  zr_platform_reset();
}
BENCHMARK(BM_AcknowledgeAllIdleCycle);

template <class Block, class Config>
void configIdle(benchmark::State& state, void (*fn)(Block*), const char* typeName) {
  zr_platform_reset();
  Tavik::Pointer<kest::IRegistry> line1 = makeRegistry("Line1");
  KsComIdentType link = zrtest::linkTo(line1.get());
  static Config config{};
  zr_pv_declare("BenchConfig", &config, zr_pv_struct(typeName, sizeof config));
  char name[] = "Pump";
  Block b{};
  b.KsLink = &link;
  b.Name = name;
  b.Configuration = &config;
  activate(b, fn);
  {
    zrbench::FrameworkIdleBlock idle;
    if (!idle.active()) state.SkipWithError("the framework's idle block did not become active");
    measure(state, b, [&b, fn] { fn(&b); }, [&idle] { idle.call(); });
  }
  shutDown(b, fn);
  zr_platform_reset();
}

void BM_ConfigAlarmIdleCycle(benchmark::State& state) {
  configIdle<KsVigilConfigAlarm_typ, KsVigilAlarmConfigType>(state, KsVigilConfigAlarm, "KsVigilAlarmConfigType");
}
BENCHMARK(BM_ConfigAlarmIdleCycle);

void BM_ConfigMappingIdleCycle(benchmark::State& state) {
  configIdle<KsVigilConfigMapping_typ, KsVigilMappingConfigType>(state, KsVigilConfigMapping,
                                                                  "KsVigilMappingConfigType");
}
BENCHMARK(BM_ConfigMappingIdleCycle);

}  // namespace

BENCHMARK_MAIN();
