// One runner call of an active component block whose component has nothing to do:
// time per call, and per call the platform heap calls (counter "heap_allocs_per_op",
// from zr_heap_get_stats) and the host allocations of the whole process (counter
// "host_allocs_per_op", counted by the program's operator new). Its floor ("x_floor")
// is a hand-written idle block: the link's two words compared with the stored ones, one
// virtual call of the component and the status written; for the block with a command
// also the error-reset input's edge and the command's changed flag looked at.
#include <benchmark/benchmark.h>
#include <cstring>
#include "heap_counter.hpp"
#include "block_records.hpp"
#include "floor_ratio.hpp"
#include "framework_idle_block.hpp"
#include "host_new_counter.hpp"
#include "registry_link.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/ComLookup.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest;

// The single-command test block of the block runner's tests.
using IdleBlock = cmptest::CommandBlock;

template <template <class, class> class Command>
using IdleAdapter = zrbench::IdleAdapter<Command>;

// The floor: what an idle block must do at the least in each cycle.
struct HandComponent {
  virtual ~HandComponent() = default;
  virtual void run() = 0;
};
struct HandIdle final : HandComponent {
  void run() override {}
  uint32_t storedWord = 0;
  bool lastErrorReset = false, commandChanged = false;
};
__attribute__((noinline)) void handCommandChanged(IdleBlock* block) { block->CommandBusy = block->CommandDone = 0; }

// A block with a command also looks at its error-reset input's edge and at whether its
// command's state changed, in every cycle.
template <bool kCommand>
__attribute__((noinline)) void handIdleCall(IdleBlock* block) {
  auto* comp = reinterpret_cast<HandIdle*>(static_cast<uintptr_t>(block->Internal[0]));
  const KsComIdentType* link = block->KsLink;
  const uint32_t w = comp->storedWord;
  const int32_t st = (link != nullptr && link->Internal[0] == w && link->Internal[1] == (w ^ kLinkIntegrityConstant))
                         ? 0
                         : Code::ERR_KSLINK_CHANGED;
  static_cast<HandComponent*>(comp)->run();
  if (kCommand) {
    const bool now = block->ErrorReset != 0;
    if (now && !comp->lastErrorReset) comp->commandChanged = true;
    comp->lastErrorReset = now;
    if (comp->commandChanged) handCommandChanged(block);
  }
  block->StatusID = st;
  block->Error = st < 0 ? 1 : 0;
}

template <class Adapter, bool kCommand>
void ActiveBlockIdleCall(benchmark::State& state) {
  zr_platform_reset();
  Tavik::Pointer<IRegistryFactory> factory = Internal::findComService<IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<IRegistry> line;
  factory->create(line, "Line1", 0);
  GetServiceRegistry()->registerService(Tavik::Pointer<IService>(line.get()), nullptr);
  KsComIdentType link = zrtest::linkTo(line.get());
  IdleBlock block;
  std::memset(&block, 0, sizeof block);
  block.KsLink = &link;
  block.Enable = 1;
  runComponent<Adapter>(&block);
  zr_com_pump_all(10);
  runComponent<Adapter>(&block);
  if (!block.Active) state.SkipWithError("the block did not become active");

  const zrbench::HeapCounter heap;
  const uint64_t hostBefore = zrbench::hostNewCalls();
  for (auto _ : state) {
    runComponent<Adapter>(&block);
    benchmark::DoNotOptimize(block.StatusID);
  }
  heap.report(state);
  const double n = static_cast<double>(state.iterations());
  state.counters["host_allocs_per_op"] = benchmark::Counter(static_cast<double>(zrbench::hostNewCalls() - hostBefore) / n);

  HandIdle hand;
  hand.storedWord = link.Internal[0];
  IdleBlock handBlock = block;
  HandComponent* opaque = &hand;
  benchmark::DoNotOptimize(opaque);
  handBlock.Internal[0] = static_cast<UDINT>(reinterpret_cast<uintptr_t>(opaque));
  zrbench::reportFloor(
      state,
      [&] {
        runComponent<Adapter>(&block);
        benchmark::DoNotOptimize(block.StatusID);
      },
      [&] {
        handIdleCall<kCommand>(&handBlock);
        benchmark::DoNotOptimize(handBlock.StatusID);
      });

  block.Enable = 0;
  for (int i = 0; i < 10 && block.Internal[0] != 0; ++i) {
    runComponent<Adapter>(&block);
    zr_com_pump_all(10);
  }
  runComponent<Adapter>(&block);
}

void NoCommandsBlock(benchmark::State& state) {
  ActiveBlockIdleCall<IdleAdapter<ComponentPolicies::NoCommands>, false>(state);
}
void SingleCommandBlock(benchmark::State& state) {
  ActiveBlockIdleCall<IdleAdapter<ComponentPolicies::SingleCommand>, true>(state);
}
BENCHMARK(NoCommandsBlock);
BENCHMARK(SingleCommandBlock);

}  // namespace
