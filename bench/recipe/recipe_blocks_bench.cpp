// One call of an active recipe block that has nothing to do: KsRecipeCsv (device,
// category and header handed to its core, the core's cyclic step, Info copied) and
// KsRecipeRegParSync (its notification step under the adapter's kernel section). Time
// per call, the platform heap calls ("heap_allocs_per_op") and the host allocations of
// the whole process ("host_allocs_per_op") per call; the floor ("x_floor") is the
// framework's block runner over an empty adapter of the same block type and command
// policy, measured in the same run.
#include <benchmark/benchmark.h>
#include <cstring>
#include "KsRecipe.h"
#include "floor_ratio.hpp"
#include "host_new_counter.hpp"
#include "heap_counter.hpp"
#include "kest/ComLookup.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest;

// The floor's component: the runner's work around an adapter that does nothing.
template <class Block, template <class, class> class Command>
class EmptyAdapter final : public ComponentBase<Block, Command, ComponentPolicies::NoParameters,
                                                ComponentPolicies::DiagnosticsLite, ResetPolicies::AutoReset> {
 public:
  const char* componentName() const override { return "Empty"; }
  ComponentType::Enum componentType() const override { return ComponentType::CHILD; }
  void run() override {}
  void onService(KV::IAbstractService*) override {}
  Status onCreated() override { return 0; }
  bool onBeforeShutdown() override { return true; }
  FaceplateHandler webHandler() override { return nullptr; }
};

IRegistry* makeRegistry(const char* name) {
  Tavik::Pointer<IRegistryFactory> factory = Internal::findComService<IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<IRegistry> r;
  factory->create(r, name, 1);
  GetServiceRegistry()->registerService(Tavik::Pointer<IService>(r.get()), nullptr);
  return r.get();
}

template <class Block, class Call>
void bringUp(Block& block, Call call) {
  block.Enable = 1;
  for (int i = 0; i < 5 && !block.Active; ++i) {
    call(&block);
    zr_com_pump_all(10);
  }
}

template <class Block, class Call>
void takeDown(Block& block, Call call) {
  block.Enable = 0;
  for (int i = 0; i < 10 && block.Internal[0] != 0; ++i) {
    call(&block);
    zr_com_pump_all(10);
  }
}

struct Library {
  Library() {
    zr_platform_reset();
    zr_file_device_set("USER", "/tmp");
    zr_pv_declare_basic("main:temp", &temp, ZR_IEC_DINT);
    libraryInit(1);
  }
  ~Library() {
    libraryExit(1);
    zr_platform_reset();
  }
  int32_t temp = 0;
};

// The block's call against the runner over an empty adapter of its type.
template <class Block, class Floor, class Call>
void measure(benchmark::State& state, Block& block, Call call) {
  IRegistry* floorLine = makeRegistry("Floor");
  KsComIdentType floorLink = zrtest::linkTo(floorLine);
  Block floor{};
  std::memcpy(&floor, &block, sizeof floor);
  floor.KsLink = &floorLink;
  floor.Internal[0] = floor.Internal[1] = 0;
  floor.Active = 0;
  auto runFloor = [](Block* b) { runComponent<Floor>(b); };
  bringUp(block, call);
  bringUp(floor, runFloor);
  if (!block.Active || !floor.Active) state.SkipWithError("a block did not become active");

  const zrbench::HeapCounter heap;
  const uint64_t hostBefore = zrbench::hostNewCalls();
  for (auto _ : state) {
    call(&block);
    benchmark::DoNotOptimize(block.StatusID);
  }
  heap.report(state);
  state.counters["host_allocs_per_op"] = benchmark::Counter(
      static_cast<double>(zrbench::hostNewCalls() - hostBefore) / static_cast<double>(state.iterations()));
  zrbench::reportFloor(
      state,
      [&] {
        call(&block);
        benchmark::DoNotOptimize(block.StatusID);
      },
      [&] {
        runFloor(&floor);
        benchmark::DoNotOptimize(floor.StatusID);
      });
  takeDown(block, call);
  takeDown(floor, runFloor);
}

void IdleCsvBlock(benchmark::State& state) {
  Library library;
  KsComIdentType link = zrtest::linkTo(makeRegistry("Line1"));
  char device[] = "USER", file[] = "r1", category[] = "";
  KsRecipeCsvHeaderType header{};
  std::strcpy(header.Name, "Batch7");
  KsRecipeCsv_typ block{};
  block.KsLink = &link;
  block.DeviceName = device;
  block.FileName = file;
  block.Category = category;
  block.Header = &header;
  measure<KsRecipeCsv_typ, EmptyAdapter<KsRecipeCsv_typ, ComponentPolicies::SingleCommand>>(state, block,
                                                                                            &KsRecipeCsv);
}

void IdleRegParSyncBlock(benchmark::State& state) {
  Library library;
  KsComIdentType link = zrtest::linkTo(makeRegistry("Line1"));
  char pv[] = "main:temp", category[] = "";
  KsRecipeRegParSync_typ block{};
  block.KsLink = &link;
  block.PVName = pv;
  block.Category = category;
  measure<KsRecipeRegParSync_typ, EmptyAdapter<KsRecipeRegParSync_typ, ComponentPolicies::NoCommands>>(
      state, block, &KsRecipeRegParSync);
}

BENCHMARK(IdleCsvBlock);
BENCHMARK(IdleRegParSyncBlock);

}  // namespace
