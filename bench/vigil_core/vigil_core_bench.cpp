// The query service over a core's pending list of 2,000 alarms, against its floor in
// the same process ("x_floor"): runQuery of a configured query writing the names (and,
// with message, the formatted messages) of the rows into the application's arrays;
// floor: the pending source's walk over the same rows with a hand visitor that asks
// each row for the same columns by name and copies the texts into the same arrays.
// Reported besides: platform heap calls per run ("heap_allocs_per_op").
// - GetAlarmList of a running core block with 200 pending alarms answered as JSON by the
//   web server's request entry (decoding, the view's walk, every row's record written);
//   floor: the pending list's copyAll, through its list handler, with a visitor that
//   writes every row's record with the same members as JSON text by snprintf (texts
//   escaped, the time as an ISO 8601 text) into a buffer of the same size.
// - one cycle of a running core block with 10 and 10,000 active alarms (the block
//   reports their counts each cycle, kept by the core between changes); floor: the
//   framework's own idle block (bench/support/framework_idle_block.hpp), since nothing
//   changes between the cycles. Reported: platform and host heap calls per cycle
//   ("heap_allocs_per_op", "host_allocs_per_op"; goal 0).
// - ten alarms raised within one cycle of a running core block and reset and
//   acknowledged within the next, with 10, 10,000 and 100,000 others pending, with the
//   time per raise; floor: the same bookkeeping in a hashed table and a list, with the
//   framework's idle block for each cycle.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>
#include "CoreAdapter.hpp"
#include "KsVigil.h"
#include "com_access.hpp"
#include "host_alloc_counter.hpp"
#include "registry_link.hpp"
#include "floor_ratio.hpp"
#include "framework_idle_block.hpp"
#include "heap_counter.hpp"
#include "kest/Config.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "lists/ListHandlerService.hpp"
#include "lists/ProjectedList.hpp"
#include "pending_alarms.hpp"
#include "query/PendingQuerySource.hpp"
#include "query/StdQueryService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"
#include "zr/sim/view.h"

// The block's export (its name is also the instance type's: the function hides it).
extern "C" void KsVigilCore(struct KsVigilCore* inst);

namespace {

using namespace kest::KsAlarm;

constexpr int kRows = 2000;
constexpr const char* kSection = "kest.Vigil.Core.Queries";

using zrtest::makeRegistry;

struct Names {
  char name[kRows][21];
  char message[kRows][81];
};

template <size_t N>
void copyText(char (&to)[N], const char* text) {
  size_t n = 0;
  for (; n < N - 1 && text[n] != '\0'; ++n) to[n] = text[n];
  to[n] = '\0';
}

// The floor's visitor: the columns asked by name and copied, row k into element k.
class CopyRows final : public IQuerySourceVisitor {
 public:
  CopyRows(Names& to, bool withMessage) : to_(to), withMessage_(withMessage) {}
  bool visit(kest::IQueryFilter::IGetValue& row, unsigned long) override {
    if (rows == static_cast<unsigned long>(kRows)) return false;
    copyText(to_.name[rows], row.getValue("Name").getStringPtr());
    if (withMessage_) copyText(to_.message[rows], row.getValue("Message").getStringPtr());
    ++rows;
    return true;
  }
  unsigned long rows = 0;

 private:
  Names& to_;
  bool withMessage_;
};

void BM_RunQuery(benchmark::State& state) {
  const bool withMessage = state.range(0) != 0;
  zr_platform_reset();
  AlarmSession::setEvents(nullptr);
  static Names targets;
  zr_pv_declare("names", targets.name, zr_pv_array(zr_pv_string(20), 0, kRows - 1));
  zr_pv_declare("messages", targets.message, zr_pv_array(zr_pv_string(80), 0, kRows - 1));
  std::string lines = std::string("[Line1/") + kSection + "]\n" +
                      "Q/Name : STRING = Q\nQ/Source : STRING = PendingAlarms\n"
                      "Q/SELECT/C1/Column : STRING = Name\nQ/SELECT/C1/PV : STRING = names[]\n";
  if (withMessage) lines += "Q/SELECT/C2/Column : STRING = Message\nQ/SELECT/C2/PV : STRING = messages[]\n";
  zr_config_load_text(lines.c_str());
  zrbench::PendingAlarms alarms(kRows, [](int i, PropertySet& p) {
    p.message = "Motor temperature high";
    return "Motor" + std::to_string(i);
  });
  StdQueryHandler handler;
  kest::QueryManager manager(handler);
  PendingQuerySource source(alarms.list);
  StdQueryService* service = new StdQueryService(manager);
  service->acquire();
  service->addQuerySource("PendingAlarms", &source);
  {
    kest::ConfigReader reader("Line1", kSection);
    if (reader.reader() != nullptr) manager.onData("Line1", kSection, *reader.reader());
  }
  IQueryService::RunResult result{};
  auto run = [&] { benchmark::DoNotOptimize(service->runQuery("Q", nullptr, &result)); };
  run();
  if (result.rowsWritten != static_cast<uint32_t>(kRows)) state.SkipWithError("the query wrote too few rows");
  zrbench::HeapCounter heap;
  for (auto _ : state) run();
  heap.report(state);
  state.counters["rows"] = result.rowsWritten;
  static Names byHand;
  CopyRows check(byHand, withMessage);
  source.iterate(check, 0, 0xFFFFFFFFu, &service->textSystem());
  for (int i = 0; i < kRows; ++i)
    if (std::strcmp(byHand.name[i], targets.name[i]) != 0 ||
        (withMessage && std::strcmp(byHand.message[i], targets.message[i]) != 0)) {
      state.SkipWithError("the floor copied other texts than the query");
      break;
    }
  zrbench::reportFloor(state, run, [&] {
    CopyRows copy(byHand, withMessage);
    source.iterate(copy, 0, 0xFFFFFFFFu, &service->textSystem());
    benchmark::DoNotOptimize(copy.rows);
  });
  service->release();
  service->remove();
}
BENCHMARK(BM_RunQuery)->ArgName("message")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A core block on a registry "Line1" of its own, cycled with the background until it
// is active; Enable falls at the end, with the cycles until the block has shut down.
struct RunningCore {
  Tavik::Pointer<kest::IRegistry> line1 = makeRegistry("Line1");
  KsComIdentType link = zrtest::linkTo(line1.get());
  KsVigilCore_typ b{};
  bool start() {
    b.KsLink = &link;
    b.Enable = 1;
    for (int i = 0; i < 6 && !b.Active; ++i) {
      KsVigilCore(&b);
      zr_com_pump_all(100);
    }
    return b.Active != 0;
  }
  ~RunningCore() {
    b.Enable = 0;
    for (int i = 0; i < 8 && b.Internal[1] != 0; ++i) {
      KsVigilCore(&b);
      zr_com_pump_all(100);
    }
  }
};

void BM_CoreCycle(benchmark::State& state) {
  const int alarms = static_cast<int>(state.range(0));
  zr_platform_reset();
  RunningCore core;
  KsVigilCore_typ& b = core.b;
  KsComIdentType& link = core.link;
  if (!core.start()) {
    state.SkipWithError("the core did not start");
    return;
  }
  for (int i = 0; i < alarms; ++i) KsVigilSet(&link, ("Alarm" + std::to_string(i)).c_str());
  zr_com_pump_all(100);
  KsVigilCore(&b);
  if (b.ActiveAlarms != static_cast<UDINT>(alarms)) state.SkipWithError("the alarms are not counted");
  zrbench::HeapCounter heap;
  const uint64_t hostBefore = zrbench::hostAllocations();
  for (auto _ : state) KsVigilCore(&b);
  heap.report(state);
  state.counters["host_allocs_per_op"] = benchmark::Counter(
      static_cast<double>(zrbench::hostAllocations() - hostBefore) / static_cast<double>(state.iterations()));
  zrbench::FrameworkIdleBlock idle;
  if (!idle.active()) state.SkipWithError("the framework's idle block did not become active");
  zrbench::reportFloor(state, [&] { KsVigilCore(&b); }, [&] { idle.call(); });
}
BENCHMARK(BM_CoreCycle)->ArgName("alarms")->Arg(10)->Arg(10000);

// Ten alarms raised within one cycle of a running core block while `pending` others stay
// active, then reset and acknowledged within the next, so that the count stays; per
// raise ("us_per_raise"), flat at every size when a raise costs the same. Floor: the
// plainest correct bookkeeping of the same (a hashed table of the open alarms by name,
// a newest-first list of rows, the counts of active and pending alarms kept on every
// change) with the framework's idle block for each of the two cycles.
void BM_CoreCycleTenRaises(benchmark::State& state) {
  const int alarms = static_cast<int>(state.range(0));
  zr_platform_reset();
  RunningCore core;
  KsVigilCore_typ& b = core.b;
  KsComIdentType& link = core.link;
  if (!core.start()) {
    state.SkipWithError("the core did not start");
    return;
  }
  for (int i = 0; i < alarms; ++i) {
    KsVigilSet(&link, ("Alarm" + std::to_string(i)).c_str());
    if (i % 1000 == 999) zr_com_pump_all(100);
  }
  zr_com_pump_all(100);
  KsVigilCore(&b);
  if (b.ActiveAlarms != static_cast<UDINT>(alarms)) return state.SkipWithError("the alarms are not counted");
  char raised[10][16];
  for (int k = 0; k < 10; ++k) std::snprintf(raised[k], sizeof raised[k], "Raised%d", k);
  auto op = [&] {
    for (const char* n : raised) KsVigilSet(&link, n);
    zr_com_pump_all(100);
    KsVigilCore(&b);
    for (const char* n : raised) {
      KsVigilReset(&link, n);
      KsVigilAcknowledge(&link, n);
    }
    zr_com_pump_all(100);
    KsVigilCore(&b);
  };
  op();
  if (b.ActiveAlarms != static_cast<UDINT>(alarms)) return state.SkipWithError("the raised alarms stayed");
  double seconds = 0;
  for (auto _ : state) seconds += zrbench::timeCalls(op, 1);
  state.counters["us_per_raise"] = benchmark::Counter(seconds * 1e6 / (10.0 * static_cast<double>(state.iterations())));
  struct Open {
    uint32_t state;
    std::list<uint32_t>::iterator row;
  };
  std::unordered_map<std::string, Open> open;
  std::list<uint32_t> rows;  // newest first
  for (int i = 0; i < alarms; ++i) {
    rows.push_front(static_cast<uint32_t>(i));
    open["Alarm" + std::to_string(i)] = Open{2, rows.begin()};
  }
  uint32_t active = static_cast<uint32_t>(alarms), pending = active, next = active;
  zrbench::FrameworkIdleBlock idle;
  if (!idle.active()) return state.SkipWithError("the framework's idle block did not become active");
  zrbench::reportFloor(state, op, [&] {
    for (const char* n : raised) {
      auto it = open.find(n);
      if (it == open.end()) {
        rows.push_front(next++);
        it = open.emplace(n, Open{0, rows.begin()}).first;
        ++pending;
      }
      if (it->second.state != 2) ++active;
      it->second.state = 2;
    }
    idle.call();
    benchmark::DoNotOptimize(active + pending);
    for (const char* n : raised) {
      auto it = open.find(n);
      if (it == open.end()) continue;
      if (it->second.state == 2) --active;
      rows.erase(it->second.row);
      open.erase(it);
      --pending;
    }
    idle.call();
    benchmark::DoNotOptimize(active + pending);
  });
}
BENCHMARK(BM_CoreCycleTenRaises)->ArgName("pending")->Arg(10)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor's JSON writer: every row's record with the members of the view's answer.
class JsonRows final : public IAlarmListVisitor {
 public:
  explicit JsonRows(std::vector<char>& out) : out_(out) {}
  void onEntry(const ProjectionRenderState& row) override {
    AlarmSession* s = row.session.get();
    if (s == nullptr) return;
    const PropertySet& ps = s->properties();
    char scope[256];
    s->copyContextPath(scope, sizeof scope);
    const int64_t ms = static_cast<int64_t>(row.time.timeSinceEpoch().count());
    const time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm t;
    gmtime_r(&seconds, &t);
    put(at_ == 0 ? "[" : ",");
    put("{\"ins\":");
    number(row.sessionId);
    put(",\"nam\":");
    text(s->nameText());
    put(",\"sco\":");
    text(scope);
    put(",\"mes\":");
    text(ps.message.c_str());
    put(",\"cod\":");
    number(ps.code);
    put(",\"sev\":");
    number(ps.severity);
    put(",\"ad1\":");
    text(ps.additionalInformation1.c_str());
    put(",\"ad2\":");
    text(ps.additionalInformation2.c_str());
    put(",\"sta\":");
    number(static_cast<uint32_t>(s->getState()));
    char time[80];
    std::snprintf(time, sizeof time, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms % 1000));
    put(",\"tim\":");
    put(time);
    put(",\"cat\":\"\"}");
  }
  void end() { put(at_ == 0 ? "[]" : "]"); }
  size_t size() const { return at_; }

 private:
  void put(const char* t) {
    const size_t n = std::strlen(t);
    if (at_ + n < out_.size()) {
      std::memcpy(out_.data() + at_, t, n);
      at_ += n;
    }
  }
  void number(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%u", static_cast<unsigned>(v));
    put(b);
  }
  void text(const char* t) {
    char b[600];
    size_t n = 0;
    b[n++] = '"';
    for (; *t != '\0' && n < sizeof b - 8; ++t) {
      const unsigned char c = static_cast<unsigned char>(*t);
      if (c == '"' || c == '\\') {
        b[n++] = '\\';
        b[n++] = static_cast<char>(c);
      } else if (c < 0x20) {
        n += static_cast<size_t>(std::snprintf(b + n, 7, "\\u%04x", c));
      } else {
        b[n++] = static_cast<char>(c);
      }
    }
    b[n++] = '"';
    b[n] = '\0';
    put(b);
  }
  std::vector<char>& out_;
  size_t at_ = 0;
};

void BM_AlarmListJson(benchmark::State& state) {
  constexpr int kListed = 200;
  zr_platform_reset();
  // The library's set-up, which this static build does not run: sessions publish their
  // changes at the event service, from which the pending list learns of them.
  Tavik::Pointer<kest::IEventService> events = zrtest::findAs<kest::IEventService>("kest.Com.Event");
  AlarmSession::setEvents(events.get());
  RunningCore core;
  KsVigilCore_typ& b = core.b;
  KsComIdentType& link = core.link;
  Tavik::Pointer<kest::IRegistry>& line1 = core.line1;
  if (!core.start()) {
    state.SkipWithError("the core did not start");
    return;
  }
  for (int i = 0; i < kListed; ++i) KsVigilSet(&link, ("Alarm" + std::to_string(i)).c_str());
  zr_com_pump_all(100);
  KsVigilCore(&b);
  std::vector<char> answer(256 * 1024);
  uint32_t length = 0;
  auto json = [&] {
    const uint32_t code = zr_view_request("GET", "/view/Line1/GetAlarmList", nullptr, answer.data(),
                                          static_cast<uint32_t>(answer.size()), &length);
    benchmark::DoNotOptimize(code);
  };
  json();
  if (b.PendingAlarms != static_cast<uint32_t>(kListed) || length + 1 > answer.size() ||
      std::string(answer.data()).find("Alarm199") == std::string::npos)
    state.SkipWithError("the list is not as expected");
  for (auto _ : state) json();
  state.counters["rows"] = b.PendingAlarms;
  state.counters["bytes"] = length;
  Tavik::Pointer<KV::IAbstractService> found;
  line1->find(found, StdListHandlerService::NAME, 1);
  Tavik::Pointer<IAlarmListService> handler = kest::serviceCast<IAlarmListService>(found);
  std::vector<char> plain(answer.size());
  zrbench::reportFloor(state, json, [&] {
    JsonRows rows(plain);
    handler->iterate(rows);
    rows.end();
    benchmark::DoNotOptimize(rows.size());
  });
  handler.reset();
  found.reset();
  AlarmSession::setEvents(nullptr);
}
BENCHMARK(BM_AlarmListJson)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
