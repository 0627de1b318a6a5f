// One run of a configured query over 1,000 rows: three WHERE conditions
// ("#1 AND (#2 OR #3)") and five result columns (STRING, UDINT, DINT, REAL and a time
// structure) written into arrays of 1,000 elements. Reports rows per second, and two
// references run over the same rows in the same process: the same WHERE and writes as a
// hand-written loop (the floor, "x_floor") and an in-memory SQLite prepared statement
// that selects the same rows and copies the same columns ("x_sqlite": engine time /
// statement time). Both references must write exactly what the engine writes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <strings.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "floor_ratio.hpp"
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
  // The same columns by position, as a source that offers positions answers.
  int32_t columnPosition(llvm::StringRef c) override {
    static const char* const kNames[] = {"Name", "Code", "Severity", "StateChange", "Value", "TimeStamp"};
    for (int32_t i = 0; i < 6; ++i)
      if (c == kNames[i]) return i;
    return -1;
  }
  QueryVariant getValueAt(int32_t position) override {
    switch (position) {
      case 0: return QueryVariant::fromText(name.c_str());
      case 1: return QueryVariant::fromUnsigned(code);
      case 2: return QueryVariant::fromUnsigned(severity);
      case 3: return QueryVariant::fromSigned(state);
      case 4: return QueryVariant::fromReal(value);
      case 5: return QueryVariant::fromTimeStamp(seconds, 250, 0, false);
      default: return QueryVariant();
    }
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

// The elements from k on cleared, as the engine leaves the rows a run did not fill.
void clearFrom(Arrays& a, unsigned long k) {
  for (unsigned long i = k; i < kRows; ++i) {
    std::memset(a.names[i], 0, sizeof a.names[i]);
    a.codes[i] = 0;
    a.states[i] = 0;
    a.values[i] = 0;
    a.times[i] = TimeT{0, 0, 0};
  }
}

// The WHERE of kQuery and the five writes, by hand.
__attribute__((noinline)) unsigned long handQuery(const std::vector<Row>& rows, Arrays& a) {
  unsigned long k = 0;
  for (const Row& r : rows) {
    if (k == kRows) break;
    if (!(r.severity >= 2 && (strncasecmp(r.name.c_str(), "motor", 5) == 0 || r.value > 50.5))) continue;
    const size_t n = r.name.size() < 32 ? r.name.size() : 32;
    std::memcpy(a.names[k], r.name.data(), n);
    a.names[k][n] = '\0';
    a.codes[k] = r.code;
    a.states[k] = r.state;
    a.values[k] = static_cast<REAL>(r.value);
    a.times[k] = TimeT{r.seconds, 250, 0};
    ++k;
  }
  clearFrom(a, k);
  return k;
}

// The same rows in an in-memory SQLite table and the same selection as a prepared
// statement, its columns copied into the arrays as the engine writes them.
class SqliteQuery {
 public:
  explicit SqliteQuery(const std::vector<Row>& rows) {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) return;
    sqlite3_exec(db_,
                 "CREATE TABLE alarms(name TEXT, code INTEGER, severity INTEGER, state INTEGER, value REAL,"
                 " seconds INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO alarms VALUES(?,?,?,?,?,?)", -1, &ins, nullptr);
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const Row& r : rows) {
      sqlite3_bind_text(ins, 1, r.name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(ins, 2, r.code);
      sqlite3_bind_int64(ins, 3, r.severity);
      sqlite3_bind_int64(ins, 4, r.state);
      sqlite3_bind_double(ins, 5, r.value);
      sqlite3_bind_int64(ins, 6, r.seconds);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(ins);
    sqlite3_prepare_v2(db_,
                       "SELECT name, code, state, value, seconds FROM alarms"
                       " WHERE severity >= 2 AND (name LIKE 'Motor%' OR value > 50.5) LIMIT 1000",
                       -1, &select_, nullptr);
  }
  ~SqliteQuery() {
    sqlite3_finalize(select_);
    sqlite3_close(db_);
  }
  bool ready() const { return select_ != nullptr; }
  __attribute__((noinline)) unsigned long run(Arrays& a) {
    unsigned long k = 0;
    sqlite3_reset(select_);
    while (k < kRows && sqlite3_step(select_) == SQLITE_ROW) {
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
      const size_t len = static_cast<size_t>(sqlite3_column_bytes(select_, 0));
      const size_t n = len < 32 ? len : 32;
      std::memcpy(a.names[k], name, n);
      a.names[k][n] = '\0';
      a.codes[k] = static_cast<UDINT>(sqlite3_column_int64(select_, 1));
      a.states[k] = static_cast<DINT>(sqlite3_column_int64(select_, 2));
      a.values[k] = static_cast<REAL>(sqlite3_column_double(select_, 3));
      a.times[k] = TimeT{static_cast<UDINT>(sqlite3_column_int64(select_, 4)), 250, 0};
      ++k;
    }
    clearFrom(a, k);
    return k;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

bool sameArrays(const Arrays& x, const Arrays& y) {
  for (int i = 0; i < kRows; ++i) {
    if (std::strcmp(x.names[i], y.names[i]) != 0 || x.codes[i] != y.codes[i] || x.states[i] != y.states[i] ||
        x.values[i] != y.values[i] || x.times[i].epoch != y.times[i].epoch ||
        x.times[i].msOffset != y.times[i].msOffset || x.times[i].utcOffset != y.times[i].utcOffset)
      return false;
  }
  return true;
}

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
  auto engine = [&] {
    // A run resolves its column names at the source's first row and fetches by position.
    kest::QueryColumnPositions at(q.get(), columns);
    visitor.onStart();
    for (int i = 0; i < kRows; ++i) {
      if (filter && !q->check(rows[i], at)) continue;
      at.bind(rows[i]);
      if (!visitor.onRowStart(i)) break;
      for (size_t c = 0; c < columns.size(); ++c)
        if (!visitor.onValue(columns[c], at.column(rows[i], c))) break;
      if (!visitor.onRowEnd()) break;
    }
    visitor.onEnd();
    written = visitor.rowsWritten();
    benchmark::DoNotOptimize(a.codes[0]);
  };
  for (auto _ : state) engine();
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["rows_written"] = static_cast<double>(written);

  // The references must write what the engine wrote.
  auto byEngine = std::make_unique<Arrays>(a);
  SqliteQuery sql(rows);
  if (!sql.ready()) {
    state.SkipWithError("SQLite statement not prepared");
    return;
  }
  if (handQuery(rows, a) != written || !sameArrays(a, *byEngine) || sql.run(a) != written ||
      !sameArrays(a, *byEngine)) {
    state.SkipWithError("a reference wrote other rows than the engine");
    return;
  }
  zrbench::reportFloor(state, engine, [&] { benchmark::DoNotOptimize(handQuery(rows, a)); });
  state.counters["x_sqlite"] = benchmark::Counter(zrbench::floorRatio(engine, [&] { benchmark::DoNotOptimize(sql.run(a)); }));
}
BENCHMARK(BM_QueryRun)->Unit(benchmark::kMicrosecond);

}  // namespace
