// Runs of configured queries as the product makes them: the alarm query service's
// runQuery, which walks a source's rows, lets the query's WHERE program choose them and
// writes the chosen columns into the application's arrays. Two sources:
// - BM_QueryRun: 1,000 rows of a plain source (a vector), three WHERE conditions
//   ("#1 AND (#2 OR #3)") and five result columns (STRING, UDINT, DINT, REAL and a time
//   structure);
// - BM_QueryPendingAlarms: the pending list of 1,000 active alarms ("PendingAlarms"),
//   three WHERE conditions on Severity, Name and Code, five result columns.
// The floor ("x_floor") is the same walk of the same source with a visitor written by
// hand that makes exactly the calls the row contract prescribes: one virtual getValue
// by column name for every condition the WHERE text evaluates (left to right, skipping
// what cannot change the result) and one for every result column of an accepted row,
// each value written into its array with the conversion its target needs, the rows not
// filled cleared. What remains between the two is the engine's own cost: interpreting
// the compiled WHERE program and the typed writes. (The compiler may turn the floor's
// getValue calls over the plain rows into direct calls behind a check of the row's type;
// they stay the same calls of the same function.) BM_QueryRun also reports an
// in-memory SQLite prepared statement that selects the same rows and copies the same
// columns ("x_sqlite": run time / statement time). Every reference must write exactly
// what the run writes.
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
#include "pending_alarms.hpp"
#include "query/PendingQuerySource.hpp"
#include "query/QuerySourceBase.hpp"
#include "query/StdQueryService.hpp"
#include "com_access.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using kest::QueryVariant;
using namespace kest::KsAlarm;

constexpr int kRows = 1000;

struct TimeT { UDINT epoch; UINT msOffset; INT utcOffset; };

// A row that answers by column name only, as the row contract has it.
struct Row final : kest::IQueryFilter::IGetValue {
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

// The rows of a vector as a query source, walked in order.
class VectorSource final : public QuerySourceBase {
 public:
  explicit VectorSource(std::vector<Row>& rows) : rows_(rows) {}
  kest::Status iterate(IQuerySourceVisitor& visitor, unsigned long first, unsigned long last,
                       kest::TextSystem*) override {
    for (unsigned long i = first; i <= last && i < rows_.size(); ++i)
      if (!visitor.visit(rows_[i], i)) break;
    return 0;
  }

 private:
  std::vector<Row>& rows_;
};

struct Arrays {
  char names[kRows][33];
  UDINT codes[kRows];
  DINT states[kRows];
  REAL values[kRows];
  TimeT times[kRows];
};

// The application's arrays of a service over one registry "Line1", its query manager
// loaded from `section`, and the source entered as "Source".
class QueryBed {
 public:
  QueryBed(const char* section, kest::KsAlarm::IQuerySource& source) {
    service_ = new StdQueryService(manager_);
    service_->acquire();
    service_->addQuerySource("Source", &source);
    kest::ConfigReader reader("Line1", section);
    if (reader.reader() != nullptr) manager_.onData("Line1", section, *reader.reader());
  }
  ~QueryBed() {
    service_->release();
    service_->remove();
  }
  bool built(size_t columns, size_t conditions) const {
    Tavik::Pointer<kest::PvQuery> q = manager_.getQuery("Bench");
    return q && q->visitor().columnNames().size() == columns && q->conditionCount() == conditions;
  }
  // One run as an application's query block asks for it.
  uint32_t run() {
    IQueryService::RunResult result{};
    benchmark::DoNotOptimize(service_->runQuery("Bench", nullptr, &result));
    return result.rowsWritten;
  }
  kest::TextSystem& texts() { return service_->textSystem(); }
  // The benchmark's loop over runs, with rows per second and the rows written; false
  // (skipped) when the query was not built with five columns and three conditions.
  bool measure(benchmark::State& state, unsigned long& written) {
    if (!built(5, 3)) {
      state.SkipWithError("query not built");
      return false;
    }
    for (auto _ : state) written = run();
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rows_written"] = static_cast<double>(written);
    return true;
  }

 private:
  StdQueryHandler handler_;
  kest::QueryManager manager_{handler_};
  StdQueryService* service_ = nullptr;
};

zr_pv_type* timeType() {
  zr_pv_type* t = zr_pv_struct("TimeT", sizeof(TimeT));
  ZR_PV_MEMBER(t, TimeT, epoch, zr_pv_basic(ZR_IEC_UDINT));
  ZR_PV_MEMBER(t, TimeT, msOffset, zr_pv_basic(ZR_IEC_UINT));
  ZR_PV_MEMBER(t, TimeT, utcOffset, zr_pv_basic(ZR_IEC_INT));
  return t;
}

void declare(Arrays& a) {
  zr_pv_declare("Names", a.names, zr_pv_array(zr_pv_string(32), 0, kRows - 1));
  zr_pv_declare("Codes", a.codes, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kRows - 1));
  zr_pv_declare("States", a.states, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, kRows - 1));
  zr_pv_declare("Values", a.values, zr_pv_array(zr_pv_basic(ZR_IEC_REAL), 0, kRows - 1));
  zr_pv_declare("Times", a.times, zr_pv_array(timeType(), 0, kRows - 1));
}

const char* kQuery =
    "[Line1/kest.Vigil.Core.Queries]\n"
    "Q/Name : STRING = Bench\n"
    "Q/Source : STRING = Source\n"
    "Q/SELECT/A/Column : STRING = Name\nQ/SELECT/A/PV : STRING = Names[]\n"
    "Q/SELECT/B/Column : STRING = Code\nQ/SELECT/B/PV : STRING = Codes[]\n"
    "Q/SELECT/C/Column : STRING = StateChange\nQ/SELECT/C/PV : STRING = States[]\n"
    "Q/SELECT/D/Column : STRING = Value\nQ/SELECT/D/PV : STRING = Values[]\n"
    "Q/SELECT/E/Column : STRING = TimeStamp\nQ/SELECT/E/PV : STRING = Times[]\n"
    "Q/WHERE/Connect : STRING = #1 AND (#2 OR #3)\n"
    "Q/WHERE/W1/Column : STRING = Severity\nQ/WHERE/W1/Operator : STRING = ge\nQ/WHERE/W1/Value : STRING = 2\n"
    "Q/WHERE/W2/Column : STRING = Name\nQ/WHERE/W2/Operator : STRING = LIKE\nQ/WHERE/W2/Value : STRING = Motor*\n"
    "Q/WHERE/W3/Column : STRING = Value\nQ/WHERE/W3/Operator : STRING = gt\nQ/WHERE/W3/Value : STRING = 50.5\n";

void copyName(char (&to)[33], const char* text) {
  size_t n = 0;
  for (; n < 32 && text[n] != '\0'; ++n) to[n] = text[n];
  to[n] = '\0';
}

TimeT timeOf(const QueryVariant& v) {
  return TimeT{v.seconds(), static_cast<UINT>(v.milliseconds()), 0};
}

// The elements from k on cleared, as a run leaves the rows it did not fill.
void clearFrom(Arrays& a, unsigned long k) {
  for (unsigned long i = k; i < kRows; ++i) {
    std::memset(a.names[i], 0, sizeof a.names[i]);
    a.codes[i] = 0;
    a.states[i] = 0;
    a.values[i] = 0;
    a.times[i] = TimeT{0, 0, 0};
  }
}

// The floor's visitor over the plain rows: the WHERE of kQuery and the five writes,
// asking the row by name as the contract prescribes.
class HandRows final : public IQuerySourceVisitor {
 public:
  explicit HandRows(Arrays& a) : a_(a) {}
  bool visit(kest::IQueryFilter::IGetValue& row, unsigned long) override {
    if (!(row.getValue("Severity").asUnsigned() >= 2)) return true;
    const QueryVariant name = row.getValue("Name");
    if (strncasecmp(name.getStringPtr(), "motor", 5) != 0 && !(row.getValue("Value").asReal() > 50.5)) return true;
    if (k == kRows) return false;
    copyName(a_.names[k], row.getValue("Name").getStringPtr());
    a_.codes[k] = row.getValue("Code").asUnsigned();
    a_.states[k] = row.getValue("StateChange").asSigned();
    a_.values[k] = static_cast<REAL>(row.getValue("Value").asReal());
    a_.times[k] = timeOf(row.getValue("TimeStamp"));
    ++k;
    return true;
  }
  unsigned long k = 0;

 private:
  Arrays& a_;
};

__attribute__((noinline)) unsigned long handQuery(VectorSource& source, Arrays& a) {
  HandRows hand(a);
  source.iterate(hand, 0, 0xFFFFFFFFu, nullptr);
  clearFrom(a, hand.k);
  return hand.k;
}

// The same rows in an in-memory SQLite table and the same selection as a prepared
// statement, its columns copied into the arrays as the run writes them.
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

bool sameTimes(const TimeT* x, const TimeT* y) {
  for (int i = 0; i < kRows; ++i)
    if (x[i].epoch != y[i].epoch || x[i].msOffset != y[i].msOffset || x[i].utcOffset != y[i].utcOffset)
      return false;
  return true;
}

bool sameArrays(const Arrays& x, const Arrays& y) {
  for (int i = 0; i < kRows; ++i)
    if (std::strcmp(x.names[i], y.names[i]) != 0 || x.codes[i] != y.codes[i] || x.states[i] != y.states[i] ||
        x.values[i] != y.values[i])
      return false;
  return sameTimes(x.times, y.times);
}

void BM_QueryRun(benchmark::State& state) {
  zr_platform_reset();
  static Arrays a;
  declare(a);
  if (zr_config_load_text(kQuery) != 0) {
    state.SkipWithError("query configuration not loaded");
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
  VectorSource source(rows);
  QueryBed bed("kest.Vigil.Core.Queries", source);
  unsigned long written = 0;
  if (!bed.measure(state, written)) return;
  auto engine = [&] { written = bed.run(); };

  // The references must write what the run wrote.
  auto byEngine = std::make_unique<Arrays>(a);
  SqliteQuery sql(rows);
  if (!sql.ready()) {
    state.SkipWithError("SQLite statement not prepared");
    return;
  }
  if (handQuery(source, a) != written || !sameArrays(a, *byEngine) || sql.run(a) != written ||
      !sameArrays(a, *byEngine)) {
    state.SkipWithError("a reference wrote other rows than the run");
    return;
  }
  zrbench::reportFloor(state, engine, [&] { benchmark::DoNotOptimize(handQuery(source, a)); });
  state.counters["x_sqlite"] = benchmark::Counter(zrbench::floorRatio(engine, [&] { benchmark::DoNotOptimize(sql.run(a)); }));
}
BENCHMARK(BM_QueryRun)->Unit(benchmark::kMicrosecond);

struct PendingArrays {
  char names[kRows][33];
  UDINT codes[kRows];
  UDINT ids[kRows];
  UDINT severities[kRows];
  TimeT times[kRows];
};

const char* kPendingQuery =
    "[Line1/kest.Vigil.Core.Queries]\n"
    "Q/Name : STRING = Bench\n"
    "Q/Source : STRING = Source\n"
    "Q/SELECT/A/Column : STRING = Name\nQ/SELECT/A/PV : STRING = PNames[]\n"
    "Q/SELECT/B/Column : STRING = Code\nQ/SELECT/B/PV : STRING = PCodes[]\n"
    "Q/SELECT/C/Column : STRING = InstanceID\nQ/SELECT/C/PV : STRING = PIds[]\n"
    "Q/SELECT/D/Column : STRING = Severity\nQ/SELECT/D/PV : STRING = PSeverities[]\n"
    "Q/SELECT/E/Column : STRING = TimeStamp\nQ/SELECT/E/PV : STRING = PTimes[]\n"
    "Q/WHERE/Connect : STRING = #1 AND (#2 OR #3)\n"
    "Q/WHERE/W1/Column : STRING = Severity\nQ/WHERE/W1/Operator : STRING = ge\nQ/WHERE/W1/Value : STRING = 2\n"
    "Q/WHERE/W2/Column : STRING = Name\nQ/WHERE/W2/Operator : STRING = LIKE\nQ/WHERE/W2/Value : STRING = Motor*\n"
    "Q/WHERE/W3/Column : STRING = Code\nQ/WHERE/W3/Operator : STRING = gt\nQ/WHERE/W3/Value : STRING = 1500\n";

// The floor's visitor over the pending rows: the WHERE of kPendingQuery and the five
// writes, by name.
class HandPending final : public IQuerySourceVisitor {
 public:
  explicit HandPending(PendingArrays& a) : a_(a) {}
  bool visit(kest::IQueryFilter::IGetValue& row, unsigned long) override {
    if (!(row.getValue("Severity").asUnsigned() >= 2)) return true;
    const QueryVariant name = row.getValue("Name");
    if (strncasecmp(name.getStringPtr(), "motor", 5) != 0 && !(row.getValue("Code").asUnsigned() > 1500)) return true;
    if (k == kRows) return false;
    copyName(a_.names[k], row.getValue("Name").getStringPtr());
    a_.codes[k] = row.getValue("Code").asUnsigned();
    a_.ids[k] = row.getValue("InstanceID").asUnsigned();
    a_.severities[k] = row.getValue("Severity").asUnsigned();
    a_.times[k] = timeOf(row.getValue("TimeStamp"));
    ++k;
    return true;
  }
  unsigned long k = 0;

 private:
  PendingArrays& a_;
};

void BM_QueryPendingAlarms(benchmark::State& state) {
  zr_platform_reset();
  AlarmSession::setEvents(nullptr);
  static PendingArrays a;
  zr_pv_declare("PNames", a.names, zr_pv_array(zr_pv_string(32), 0, kRows - 1));
  zr_pv_declare("PCodes", a.codes, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kRows - 1));
  zr_pv_declare("PIds", a.ids, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kRows - 1));
  zr_pv_declare("PSeverities", a.severities, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kRows - 1));
  zr_pv_declare("PTimes", a.times, zr_pv_array(timeType(), 0, kRows - 1));
  if (zr_config_load_text(kPendingQuery) != 0) {
    state.SkipWithError("query configuration not loaded");
    return;
  }
  zrbench::PendingAlarms alarms(kRows, [](int i, PropertySet& p) {
    p.message = "Motor temperature high";
    p.code = 1000 + i;
    p.severity = i % 5;
    return (i % 3 ? "MotorOverheat" : "PumpDry") + std::to_string(i);
  });
  {
    PendingQuerySource source(alarms.list);
    QueryBed bed("kest.Vigil.Core.Queries", source);
    unsigned long written = 0;
    if (!bed.measure(state, written)) return;
    auto engine = [&] { written = bed.run(); };

    auto byEngine = std::make_unique<PendingArrays>(a);
    auto hand = [&] {
      HandPending visitor(a);
      source.iterate(visitor, 0, 0xFFFFFFFFu, &bed.texts());
      for (unsigned long i = visitor.k; i < kRows; ++i) {
        std::memset(a.names[i], 0, sizeof a.names[i]);
        a.codes[i] = a.ids[i] = a.severities[i] = 0;
        a.times[i] = TimeT{0, 0, 0};
      }
      return visitor.k;
    };
    bool same = hand() == written && sameTimes(a.times, byEngine->times);
    for (int i = 0; same && i < kRows; ++i)
      same = std::strcmp(a.names[i], byEngine->names[i]) == 0 && a.codes[i] == byEngine->codes[i] &&
             a.ids[i] == byEngine->ids[i] && a.severities[i] == byEngine->severities[i];
    if (!same || written == 0 || written == kRows) {
      state.SkipWithError("the floor wrote other rows than the run");
      return;
    }
    zrbench::reportFloor(state, engine, [&] { benchmark::DoNotOptimize(hand()); });
  }
}
BENCHMARK(BM_QueryPendingAlarms)->Unit(benchmark::kMicrosecond);

}  // namespace
