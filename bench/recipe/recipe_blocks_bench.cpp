// One call of an active recipe block that has nothing to do: KsRecipeCsv (device,
// category and header compared with what its core holds, the core's cyclic step, the
// Info outputs written),
// KsRecipeRegParSync (its notification step under the adapter's kernel section) and the
// recipe screen KsRecipeUI (its commands, dialogs, layers, viewer step and page). Time
// per call, the platform heap calls ("heap_allocs_per_op") and the host allocations of
// the whole process ("host_allocs_per_op") per call; the floor ("x_floor") is the
// framework's block runner over an empty adapter of the same block type and command
// policy, called through a block function of its own as the block's is, measured in the
// same run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "KsRecipe.h"
#include "floor_ratio.hpp"
#include "host_new_counter.hpp"
#include "heap_counter.hpp"
#include "kest/ComLookup.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/Library.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IFileCoreService.hpp"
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

// The floor block's function: the runner over the empty adapter, called through its
// address as a task calls a block (and as the measured block's exported function is),
// never inlined into the benchmark's loop.
template <class Block, class Floor>
[[gnu::noipa]] void floorBlockFunction(Block* block) {
  runComponent<Floor>(block);
}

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
  auto runFloor = &floorBlockFunction<Block, Floor>;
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

// A screen (not yet enabled, 20 rows, window 1) beside an active KsRecipeCsv block on
// the link "Line1" over `device`.
struct ScreenBeside {
  ScreenBeside(const char* deviceName, const char* filter) {
    std::snprintf(device, sizeof device, "%s", deviceName);
    csv.KsLink = &link;
    csv.DeviceName = device;
    csv.FileName = file;
    csv.Category = category;
    bringUp(csv, &KsRecipeCsv);
    std::snprintf(ui->Recipe.Filter, sizeof ui->Recipe.Filter, "%s", filter);
    block.KsLink = &link;
    block.UISetup.RecipeListSize = 20;
    block.UISetup.RecipeListScrollWindow = 1;
    block.UIConnect = ui.get();
  }
  ~ScreenBeside() { takeDown(csv, &KsRecipeCsv); }
  KsComIdentType link = zrtest::linkTo(makeRegistry("Line1"));
  char device[16] = "", file[4] = "r1", category[1] = "";
  KsRecipeCsv_typ csv{};
  std::unique_ptr<KsRecipeUIConnectType> ui = std::make_unique<KsRecipeUIConnectType>();
  KsRecipeUI_typ block{};
};

// An active screen beside an active KsRecipeCsv block, its list shown, nothing asked.
void IdleScreenBlock(benchmark::State& state) {
  Library library;
  ScreenBeside s("USER", "*.csv");
  s.block.UISetup.AutoLoadHeader = 1;
  measure<KsRecipeUI_typ, EmptyAdapter<KsRecipeUI_typ, ComponentPolicies::NoCommands>>(state, s.block, &KsRecipeUI);
}

// A folder of 10,000 recipe files, made once per run.
const char* bigFolder() {
  static std::string dir;
  if (dir.empty()) {
    char templ[] = "/tmp/ksrecipe_bench_XXXXXX";
    if (mkdtemp(templ) == nullptr) return nullptr;
    dir = templ;
    char name[64];
    for (int i = 0; i < 10000; ++i) {
      std::snprintf(name, sizeof name, "%s/r%05d.csv", dir.c_str(), i);
      if (FILE* f = std::fopen(name, "w")) std::fclose(f);
    }
    std::atexit([] { (void)std::system(("rm -rf " + dir).c_str()); });
  }
  return dir.c_str();
}

size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // small blocks and mapped ones
}

// Refresh of a screen over 10,000 files: the listing by the file service (the folder
// read, filtered and sorted whole; the screen takes the first 255 entries), the list
// taken over by the screen and its first page written, against the file service's
// listing of the same request alone ("x_floor"). "peak_bytes" is the most host heap in use during one
// refresh from an empty list, above what was in use before it (sampled between the
// background's passes); "floor_peak_bytes" the same for the listing alone.
void RefreshTenThousandFiles(benchmark::State& state) {
  Library library;
  const char* folder = bigFolder();
  if (folder == nullptr) return state.SkipWithError("no folder");
  zr_file_device_set("BIG", folder);
  ScreenBeside s("BIG", "none*");  // an empty first list
  KsRecipeUI_typ& block = s.block;
  KsRecipeUIConnectType* ui = s.ui.get();
  block.Enable = 1;
  for (int i = 0; i < 10 && !block.Active; ++i) {
    KsRecipeUI(&block);
    zr_com_pump_all(10);
  }
  if (!block.Active) return state.SkipWithError("the screen did not become active");
  size_t peak = 0;
  auto sample = [&peak] { peak = std::max(peak, heapInUse()); };
  auto refresh = [&] {
    ui->Recipe.Refresh = 1;
    KsRecipeUI(&block);
    while (ui->Status == ksRECIPE_UI_STATUS_REFRESH) {
      zr_com_pump_all(10);
      sample();
      KsRecipeUI(&block);
    }
    sample();
  };
  Tavik::Pointer<IFileCoreService> files = Internal::findComService<IFileCoreService>("kest.FileMan.Core");
  std::vector<IStorageItem*> items;
  // The screen's own request: the folder read whole, the first 255 entries handed out.
  FileListRequest request{"BIG", "", 0, 255, FileKinds::kFiles, "*.csv", FileSortMode::kNameAscending, 0};
  auto listAlone = [&] {
    for (IStorageItem* i : items) i->release();
    items.clear();
    KsLibrary::incrementReferenceCount();  // the record's end gives it back
    KsRecipe::Internal::AsyncResultImpl r;
    r.started();
    files->list(&items, &request, &r);
    while (!r.isFinished()) zr_com_pump_all(10);
    sample();
  };
  size_t base = heapInUse();
  peak = base;
  std::snprintf(ui->Recipe.Filter, sizeof ui->Recipe.Filter, "*.csv");
  refresh();
  state.counters["peak_bytes"] = static_cast<double>(peak - base);
  base = heapInUse();
  peak = base;
  listAlone();
  state.counters["floor_peak_bytes"] = static_cast<double>(peak - base);
  for (auto _ : state) refresh();
  if (ui->Recipe.List.MaxSelection != 19) state.SkipWithError("the page was not filled");
  zrbench::reportFloor(state, refresh, listAlone);
  for (IStorageItem* i : items) i->release();
  items.clear();
  takeDown(block, &KsRecipeUI);
}

BENCHMARK(IdleCsvBlock);
BENCHMARK(IdleRegParSyncBlock);
BENCHMARK(IdleScreenBlock);
BENCHMARK(RefreshTenThousandFiles)->Unit(benchmark::kMillisecond);

}  // namespace
