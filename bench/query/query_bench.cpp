// One run of a configured query over 1,000 rows: three WHERE conditions
// ("#1 AND (#2 OR #3)") and five result columns (STRING, UDINT, DINT, REAL and a time
// structure) written into arrays of 1,000 elements. Reports rows per second.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include "kest/Config.hpp"
#include "kest/query/QueryManager.hpp"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using kest::QueryVariant;

constexpr int kRows = 1000;

struct TimeT { UDINT epoch; UINT msOffset; INT utcOffset; };

struct Row : kest::IQueryFilter::IGetValue {
  std::string name;
  uint32_t code, severity;
  int32_t state;
  double value;
  uint32_t seconds;
  QueryVariant getValue(llvm::StringRef c) override {
    if (c == "Name") return QueryVariant::fromText(name.c_str());
    if (c == "Code") return QueryVariant::fromUnsigned(code);
    if (c == "Severity") return QueryVariant::fromUnsigned(severity);
    if (c == "StateChange") return QueryVariant::fromSigned(state);
    if (c == "Value") return QueryVariant::fromReal(value);
    if (c == "TimeStamp") return QueryVariant::fromTimeStamp(seconds, 250, 0, false);
    return QueryVariant();
  }
};

struct NoHandler : kest::IQueryHandler {
  void addNotification(kest::IQueryNotification&, llvm::StringRef, kest::IQueryFilter*) override {}
  void removeNotification(kest::IQueryNotification&, llvm::StringRef) override {}
};

struct Arrays {
  char names[kRows][33];
  UDINT codes[kRows];
  DINT states[kRows];
  REAL values[kRows];
  TimeT times[kRows];
};

const char* kQuery =
    "[Core/kest.Vigil.Core.Queries]\n"
    "Q/Name : STRING = Bench\n"
    "Q/Source : STRING = PendingAlarms\n"
    "Q/SELECT/A/Column : STRING = Name\nQ/SELECT/A/PV : STRING = Names[]\n"
    "Q/SELECT/B/Column : STRING = Code\nQ/SELECT/B/PV : STRING = Codes[]\n"
    "Q/SELECT/C/Column : STRING = StateChange\nQ/SELECT/C/PV : STRING = States[]\n"
    "Q/SELECT/D/Column : STRING = Value\nQ/SELECT/D/PV : STRING = Values[]\n"
    "Q/SELECT/E/Column : STRING = TimeStamp\nQ/SELECT/E/PV : STRING = Times[]\n"
    "Q/WHERE/Connect : STRING = #1 AND (#2 OR #3)\n"
    "Q/WHERE/W1/Column : STRING = Severity\nQ/WHERE/W1/Operator : STRING = ge\nQ/WHERE/W1/Value : STRING = 2\n"
    "Q/WHERE/W2/Column : STRING = Name\nQ/WHERE/W2/Operator : STRING = LIKE\nQ/WHERE/W2/Value : STRING = Motor*\n"
    "Q/WHERE/W3/Column : STRING = Value\nQ/WHERE/W3/Operator : STRING = gt\nQ/WHERE/W3/Value : STRING = 50.5\n";

void BM_QueryRun(benchmark::State& state) {
  zr_platform_reset();
  static Arrays a;
  zr_pv_type* t = zr_pv_struct("TimeT", sizeof(TimeT));
  ZR_PV_MEMBER(t, TimeT, epoch, zr_pv_basic(ZR_IEC_UDINT));
  ZR_PV_MEMBER(t, TimeT, msOffset, zr_pv_basic(ZR_IEC_UINT));
  ZR_PV_MEMBER(t, TimeT, utcOffset, zr_pv_basic(ZR_IEC_INT));
  zr_pv_declare("Names", a.names, zr_pv_array(zr_pv_string(32), 0, kRows - 1));
  zr_pv_declare("Codes", a.codes, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kRows - 1));
  zr_pv_declare("States", a.states, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, kRows - 1));
  zr_pv_declare("Values", a.values, zr_pv_array(zr_pv_basic(ZR_IEC_REAL), 0, kRows - 1));
  zr_pv_declare("Times", a.times, zr_pv_array(t, 0, kRows - 1));
  if (zr_config_load_text(kQuery) != 0) {
    state.SkipWithError("query configuration not loaded");
    return;
  }
  NoHandler handler;
  kest::QueryManager manager(handler);
  {
    kest::ConfigReader reader("Core", "kest.Vigil.Core.Queries");
    if (!reader.reader()) {
      state.SkipWithError("no query section");
      return;
    }
    manager.onData("Core", "kest.Vigil.Core.Queries", *reader.reader());
  }
  Tavik::Pointer<kest::PvQuery> q = manager.getQuery("Bench");
  if (!q || q->visitor().columnNames().size() != 5 || q->conditionCount() != 3) {
    state.SkipWithError("query not built");
    return;
  }
  std::vector<Row> rows(kRows);
  for (int i = 0; i < kRows; ++i) {
    rows[i].name = (i % 3 ? "Motor overheat " : "Pump dry ") + std::to_string(i);
    rows[i].code = 1000 + i;
    rows[i].severity = i % 5;
    rows[i].state = i % 7 - 3;
    rows[i].value = i % 100 + 0.25;
    rows[i].seconds = 1700000000u + i;
  }

  kest::QueryVisitor& visitor = q->visitor();
  kest::IQueryFilter* filter = q->runFilter();
  const auto& columns = visitor.columnNames();
  unsigned long written = 0;
  for (auto _ : state) {
    visitor.onStart();
    for (int i = 0; i < kRows; ++i) {
      if (filter && !filter->check(rows[i])) continue;
      if (!visitor.onRowStart(i)) break;
      for (llvm::StringRef c : columns)
        if (!visitor.onValue(c, rows[i].getValue(c))) break;
      if (!visitor.onRowEnd()) break;
    }
    visitor.onEnd();
    written = visitor.rowsWritten();
    benchmark::DoNotOptimize(a.codes[0]);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["rows_written"] = static_cast<double>(written);
}
BENCHMARK(BM_QueryRun)->Unit(benchmark::kMicrosecond);

}  // namespace
