// KsVigilQuery against the query service it drives, in the same process ("x_floor"):
// - paging through 10,000 stored alarms ("StoredAlarms" of a history list) into
//   100-row arrays: Execute, then Next until HasMoreRows falls, each page a rising
//   input, the posted run, its collection and the falling input; floor: the same
//   runQuery calls made on the service directly (from row 0, then from behind the last
//   row of the run before, until the more-rows status ends). The ratio is the block's
//   overhead over the work the runs do;
// - an idle cycle of the active block; floor: the framework's own idle block
//   (framework_idle_block.hpp).
// Both with their heap calls per iteration (goal 0 for the idle cycle); the paging also
// with the heap calls of its floor ("floor_heap_allocs_per_op").
#include <benchmark/benchmark.h>
#include <cstring>
#include "KsVigil.h"
#include "block_cycles.hpp"
#include "com_access.hpp"
#include "framework_idle_block.hpp"
#include "history/HistoryList.hpp"
#include "kest/Config.hpp"
#include "kest/query/QueryManager.hpp"
#include "query/StdQueryService.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/heap.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

constexpr unsigned kStoredRows = 10000;
constexpr unsigned kPageRows = 100;
constexpr const char* kSection = "kest.Vigil.History.Queries";

UDINT ids[kPageRows];
DINT kinds[kPageRows];

// A history list of 10,000 changes in "Line1" with a query service over it, as a
// history block builds them, and the query "Page" of instance and kind into 100-row
// arrays.
class StoredAlarms {
 public:
  StoredAlarms() {
    zr_platform_reset();
    line1_ = zrtest::makeRegistry("Line1");
    link = zrtest::linkTo(line1_.get());
    zr_pv_declare("ids", ids, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kPageRows - 1));
    zr_pv_declare("kinds", kinds, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, kPageRows - 1));
    list_ = new HistoryList();
    listRef_ = Tavik::Pointer<kest::IService>(list_);
    line1_->registerService(listRef_, nullptr);
    SerializedChange change;
    change.name = "Line1.Temp";
    change.message = "Temperature high";
    for (uint32_t i = 1; i <= kStoredRows; ++i) {
      change.instanceId = (i + 2) / 3;
      change.kind = 2 + i % 3;
      change.time = 1709634030000 + i;
      list_->onNewTransaction(i, change, 1);
    }
    service = new StdQueryService(queries_);
    serviceRef_ = Tavik::Pointer<kest::IService>(service);
    line1_->registerService(serviceRef_, nullptr);
    handler_.service().assign(service);
    service->addQuerySource("StoredAlarms", &list_->storedSource());
    zr_config_load_text(
        "[Line1/kest.Vigil.History.Queries]\n"
        "Page/Name : STRING = Page\n"
        "Page/Source : STRING = StoredAlarms\n"
        "Page/SELECT/C1/Column : STRING = InstanceID\n"
        "Page/SELECT/C1/PV : STRING = ids[]\n"
        "Page/SELECT/C2/Column : STRING = StateChange\n"
        "Page/SELECT/C2/PV : STRING = kinds[]\n");
    kest::ConfigReader reader("Line1", kSection);
    if (reader.reader() != nullptr) queries_.onData("Line1", kSection, *reader.reader());
  }
  ~StoredAlarms() {
    line1_->unregisterService(serviceRef_);
    line1_->unregisterService(listRef_);
    zr_com_pump_all(10);
    serviceRef_ = Tavik::Pointer<kest::IService>();
    listRef_ = Tavik::Pointer<kest::IService>();
    zr_platform_reset();
  }

  KsComIdentType link{};
  StdQueryService* service = nullptr;

 private:
  Tavik::Pointer<kest::IRegistry> line1_;
  HistoryList* list_ = nullptr;
  Tavik::Pointer<kest::IService> listRef_;
  StdQueryHandler handler_;
  kest::QueryManager queries_{handler_};
  Tavik::Pointer<kest::IService> serviceRef_;
};

// The query block over the stored alarms, active while it lives.
struct QueryBlock {
  QueryBlock() {
    b.KsLink = &stored.link;
    b.Name = name;
    vigilbench::activate(b, KsVigilQuery);
  }
  ~QueryBlock() { vigilbench::shutDown(b, KsVigilQuery); }
  StoredAlarms stored;
  char name[8] = "Page";
  KsVigilQuery_typ b{};
};

// One page through the block: the input rises, the run is posted, run and collected,
// the input falls.
bool page(KsVigilQuery_typ& b, BOOL KsVigilQuery_typ::*input) {
  b.*input = 1;
  KsVigilQuery(&b);
  zr_com_pump_background();
  KsVigilQuery(&b);
  b.*input = 0;
  KsVigilQuery(&b);
  return b.Info.HasMoreRows != 0;
}

void BM_QueryPagesThroughStoredAlarms(benchmark::State& state) {
  QueryBlock q;
  KsVigilQuery_typ& b = q.b;
  StoredAlarms& stored = q.stored;
  uint32_t rows = 0;
  auto direct = [&stored] {
    IQueryService::RunParameters p;
    IQueryService::RunResult r{};
    kest::Status st = stored.service->runQuery("Page", &p, &r);
    while (st == QueryStatus::MORE_ROWS) {
      p.useFrom = true;
      p.from = r.lastRowId + 1;
      st = stored.service->runQuery("Page", &p, &r);
    }
    benchmark::DoNotOptimize(r);
  };
  vigilbench::measure(
      state, b,
      [&b, &rows] {
        bool more = page(b, &KsVigilQuery_typ::Execute);
        rows = b.Info.RowsRead;
        while (more) {
          more = page(b, &KsVigilQuery_typ::Next);
          rows += b.Info.RowsRead;
        }
      },
      direct);
  if (rows != kStoredRows) state.SkipWithError("the pages did not hold every stored row");
  state.counters["pages"] = benchmark::Counter(kStoredRows / kPageRows);
  // The heap calls of the same runs made directly: what of "heap_allocs_per_op" is the
  // runs' own.
  const zr_heap_stats before = zr_heap_get_stats();
  direct();
  const zr_heap_stats after = zr_heap_get_stats();
  state.counters["floor_heap_allocs_per_op"] =
      benchmark::Counter(static_cast<double>((after.allocs - before.allocs) + (after.reallocs - before.reallocs)));
}
BENCHMARK(BM_QueryPagesThroughStoredAlarms)->Unit(benchmark::kMillisecond);

void BM_QueryIdleCycle(benchmark::State& state) {
  QueryBlock q;
  KsVigilQuery_typ& b = q.b;
  zrbench::FrameworkIdleBlock idle;
  vigilbench::measure(state, b, [&b] { KsVigilQuery(&b); }, [&idle] { idle.call(); });
}
BENCHMARK(BM_QueryIdleCycle);

}  // namespace
