// KsComLoggerUI with a ring of 10,000 entries (logged on behalf of two components, one
// in a hundred an error): a refresh walks the ring from the shown position towards the
// oldest entry through the search filter until a page of 20 rows is filled. Each benchmark
// iteration is one block call whose StepDown/StepUp moves the window by one row, so
// every call refreshes the list. Also: one log event delivered into the full ring.
// The refreshes report their floor ("x_floor"): the same 10,000 entries in a plain ring
// of records shaped as the logger keeps them (status word, time, the component's name
// and the text in one buffer), the status words in an array beside them, walked newest
// first under a std::mutex from the shown position through the same filter written by
// hand, each passing entry's row written into the same screen structure (message and
// component copied up to their room, status, error number, facility, severity, time).
// The event into the full ring reports its floor: the same event created, given its
// text and sent through the diagnostic service while the event service is withdrawn
// (the service enters it into its logbook, as it does for the path, but forwards it to
// no one), then queued (status, the registry's name, the text) behind a std::mutex,
// taken from the queue, stamped with the platform clock and written over the oldest
// record of the same plain ring under its mutex. The event service is withdrawn and
// published again between the batches, outside the timed calls; path and floor run in
// alternating batches as zrbench::floorRatio runs them.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "KsComLogger.h"
#include "com_access.hpp"
#include "floor_ratio.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/loader.h"
#include "zr/sim/reset.h"

namespace {

constexpr int kEntries = 10000;
using Block = void (*)(KsComLoggerUI_typ*);

using zrtest::findAs;

struct Screen {
  Block block = nullptr;
  Tavik::Pointer<kest::IRegistry> line1, axis1;
  KsComIdentType link{};
  std::unique_ptr<KsComLoggerUI_typ> inst = std::make_unique<KsComLoggerUI_typ>();
  std::unique_ptr<KsComLoggerUIConnectType> ui = std::make_unique<KsComLoggerUIConnectType>();

  bool open(const char* searchFilter) {
    zr_platform_reset();
    zr_module* m = nullptr;
    if (zr_module_load(KSCOM_MODULE, nullptr, &m) != ZR_LD_OK) return false;
    zr_loader_boot();
    block = reinterpret_cast<Block>(zr_module_symbol(m, "KsComLoggerUI"));
    auto factory = findAs<kest::IRegistryFactory>("kest.Com.Factory");
    factory->create(line1, "Line1", 1);
    GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(line1.get()), nullptr);
    factory->create(axis1, "Axis1", 1);
    line1->registerService(Tavik::Pointer<kest::IService>(axis1.get()), nullptr);
    link = zrtest::linkTo(line1.get());
    std::memset(inst.get(), 0, sizeof *inst);
    std::memset(ui.get(), 0, sizeof *ui);
    inst->KsLink = &link;
    inst->UIConnect = ui.get();
    inst->Scope = ksCOM_CONFIG_SCOPE_BRANCH;
    inst->BufferSize = kEntries;
    inst->UISetup.LoggerListSize = 20;
    inst->Enable = 1;
    for (int i = 0; i < 4 && !inst->Active; ++i) cycle();
    if (!inst->Active) return false;
    auto diag = findAs<kest::IDiagnosticService>("kest.Com.Diag");
    for (int i = 0; i < kEntries; ++i) {
      const uint32_t severity = i % 100 == 0 ? 3u : 1u;
      logOne(*diag, static_cast<int32_t>((severity << 30) | (145u << 16) | static_cast<uint32_t>(i + 1)),
             (i & 1) ? axis1.get() : line1.get());
      if (i % 1000 == 999) zr_com_pump_all(10);
    }
    zr_com_pump_all(10);
    zr_diag_clear();
    std::snprintf(ui->SearchFilter, sizeof ui->SearchFilter, "%s", searchFilter);
    for (int i = 0; i < 4; ++i) cycle();
    return inst->Info.CurrentBufferEntries == kEntries && ui->Status == ksCOM_LOGGERUI_IDLE;
  }
  void logOne(kest::IDiagnosticService& diag, int32_t status, kest::IRegistry* registry) {
    Tavik::Pointer<kest::IDiagnosticService::LogEvent> ev;
    diag.createEvent(ev, status, Tavik::Pointer<kest::IRegistry>(registry), nullptr);
    if (!ev) return;
    ev->attach("state change of the component");
    diag.sendEvent(ev);
  }
  void cycle() {
    block(inst.get());
    zr_com_pump_all(10);
  }
  void close() {
    inst->Enable = 0;
    for (int i = 0; i < 4 && inst->Internal[1] != 0; ++i) cycle();
    line1.reset();
    axis1.reset();
    zr_platform_reset();
  }
};

// The floor's copy of the ring: entry i as the benchmark logged it.
struct PlainEntry {
  uint32_t epoch;
  int32_t microseconds;
  uint32_t status;
  uint32_t component;  // 0 Line1, 1 Axis1
  uint32_t messageAt;  // where the message starts in text
  char text[252];      // the component's name, NUL, the message, NUL
  const char* origin() const { return text; }
  const char* message() const { return text + messageAt; }
};
using PlainFilter = bool (*)(const PlainEntry&);

struct PlainRing {
  std::vector<PlainEntry> entries;
  std::vector<uint32_t> statuses;
  std::mutex lock;
  uint32_t newest = kEntries - 1;
  std::unique_ptr<KsComLoggerUILoggerListType> page = std::make_unique<KsComLoggerUILoggerListType>();
  PlainRing() : entries(kEntries), statuses(kEntries) {
    for (int i = 0; i < kEntries; ++i) {
      const uint32_t severity = i % 100 == 0 ? 3u : 1u;
      put(entries[i], (severity << 30) | (145u << 16) | static_cast<uint32_t>(i + 1), (i & 1) ? "Axis1" : "Line1",
          "state change of the component");
      entries[i].component = i & 1;
      statuses[i] = entries[i].status;
    }
  }
  static void put(PlainEntry& e, uint32_t status, const char* origin, const char* message) {
    e.status = status;
    e.epoch = 1709634030;
    e.microseconds = 250000;
    const size_t o = std::strlen(origin) + 1, m = std::strlen(message) + 1;
    std::memcpy(e.text, origin, o);
    std::memcpy(e.text + o, message, m);
    e.messageAt = static_cast<uint32_t>(o);
  }
  template <size_t N>
  static void copyText(char (&to)[N], const char* text) {
    const size_t n = std::min(std::strlen(text), N - 1);
    std::memcpy(to, text, n);
    to[n] = '\0';
  }
  // From `start` (0 the newest) towards the oldest until a page is filled.
  __attribute__((noinline)) int scan(int start, PlainFilter pass) {
    std::lock_guard<std::mutex> g(lock);
    int rows = 0;
    KsComLoggerUILoggerListType& l = *page;
    for (int k = start; k < kEntries && rows < 20; ++k) {
      const uint32_t slot = (newest + kEntries - static_cast<uint32_t>(k)) % kEntries;
      const PlainEntry& e = entries[slot];
      if (!pass(e)) continue;
      copyText(l.Message[rows], e.message());
      copyText(l.Component[rows], e.origin());
      l.StatusID[rows] = static_cast<DINT>(e.status);
      l.ErrorNumber[rows] = static_cast<UINT>(e.status & 0xFFFFu);
      l.Facility[rows] = static_cast<KsComFacilitiesEnum>((e.status >> 16) & 0x0FFFu);
      l.Severity[rows] = static_cast<KsComSeveritiesEnum>(e.status >> 30);
      l.Time[rows].DateTime = e.epoch;
      l.Time[rows].Microseconds = static_cast<UDINT>(e.microseconds);
      ++rows;
    }
    return rows;
  }
};

void refresh(benchmark::State& state, const char* filter, PlainFilter pass) {
  Screen s;
  if (!s.open(filter)) {
    state.SkipWithError("the logger did not start");
    return;
  }
  bool down = true;
  auto step = [&] {
    (down ? s.ui->List.StepDown : s.ui->List.StepUp) = 1;
    down = !down;
    s.block(s.inst.get());
    benchmark::DoNotOptimize(s.ui->List.StatusID[0]);
  };
  for (auto _ : state) step();
  state.counters["entries"] = kEntries;
  PlainRing plain;
  bool up = false;
  zrbench::reportFloor(state, step, [&] {
    up = !up;
    benchmark::DoNotOptimize(plain.scan(up ? 1 : 0, pass));
  });
  s.close();
}

bool severityError(const PlainEntry& e) { return e.status >> 30 == 3; }
bool axisInRange(const PlainEntry& e) {
  const uint32_t code = e.status & 0xFFFFu;
  return e.component == 1 && code >= 5000 && code <= 9999;
}
bool everything(const PlainEntry&) { return true; }
bool severityWarning(const PlainEntry& e) { return e.status >> 30 == 2; }

void BM_RefreshSeverityFilter(benchmark::State& state) { refresh(state, "Severity=ERROR", severityError); }
void BM_RefreshComponentAndRange(benchmark::State& state) {
  refresh(state, "Axis1,ErrorNumber=5000-9999", axisInRange);
}
void BM_RefreshNoFilter(benchmark::State& state) { refresh(state, "", everything); }
// Nothing passes: the walk goes over all 10,000 entries.
void BM_RefreshNothingPasses(benchmark::State& state) { refresh(state, "Severity=WARNING", severityWarning); }

void BM_EventIntoFullRing(benchmark::State& state) {
  Screen s;
  if (!s.open("")) {
    state.SkipWithError("the logger did not start");
    return;
  }
  auto diag = findAs<kest::IDiagnosticService>("kest.Com.Diag");
  auto deliver = [&] {
    s.logOne(*diag, static_cast<int32_t>(0x40910001u), s.line1.get());
    zr_com_pump_events();
  };
  for (auto _ : state) deliver();
  struct Queued {
    uint32_t status;
    std::string origin, message;
  };
  PlainRing plain;
  std::deque<Queued> queue;
  std::mutex queueLock;
  uint32_t n = 0, m = 0;
  auto path = [&] {
    deliver();
    if ((++n & 4095u) == 0) zr_diag_clear();
  };
  auto floor = [&] {
    s.logOne(*diag, static_cast<int32_t>(0x40910001u), s.line1.get());  // entered, not forwarded
    if ((++m & 4095u) == 0) zr_diag_clear();
    {
      std::lock_guard<std::mutex> g(queueLock);
      queue.push_back(Queued{0x40910001u, s.line1->getInstanceName(), "state change of the component"});
    }
    Queued q;
    {
      std::lock_guard<std::mutex> g(queueLock);
      q = std::move(queue.front());
      queue.pop_front();
    }
    const uint64_t now = zr_clock_now_us();
    std::lock_guard<std::mutex> g(plain.lock);
    plain.newest = (plain.newest + 1) % kEntries;
    PlainEntry& e = plain.entries[plain.newest];
    PlainRing::put(e, q.status, q.origin.c_str(), q.message.c_str());
    e.epoch = static_cast<uint32_t>(now / 1000000u);
    e.microseconds = static_cast<int32_t>(now % 1000000u);
    plain.statuses[plain.newest] = q.status;
    benchmark::DoNotOptimize(e);
  };
  auto floorBatch = [&](int64_t calls) {
    zr_com_withdraw("kest.Com.Event");
    const double t = zrbench::timeCalls(floor, calls);
    zr_com_republish("kest.Com.Event");
    return t;
  };
  int64_t calls = 16;
  while (std::max(zrbench::timeCalls(path, calls), floorBatch(calls)) < 2e-3 && calls < (int64_t{1} << 24)) calls *= 2;
  std::vector<double> p, f;
  for (int r = 0; r < 15; ++r) {
    p.push_back(zrbench::timeCalls(path, calls));
    f.push_back(floorBatch(calls));
  }
  std::nth_element(p.begin(), p.begin() + 7, p.end());
  std::nth_element(f.begin(), f.begin() + 7, f.end());
  state.counters["x_floor"] = benchmark::Counter(f[7] > 0 ? p[7] / f[7] : 0);
  zr_diag_clear();
  s.close();
}

BENCHMARK(BM_RefreshSeverityFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshComponentAndRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshNoFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshNothingPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventIntoFullRing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
