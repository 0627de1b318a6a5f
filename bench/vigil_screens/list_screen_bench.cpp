// The alarm-list screen KsVigilListUI over a core of 60 pending alarms, each path against
// its floor in the same process ("x_floor"), with the platform and host heap calls per
// cycle ("heap_allocs_per_op", "host_allocs_per_op"):
// - a cycle in which the screen's list changed, so that all 50 rows of the page are
//   rendered anew (the list's change count is moved before each cycle by a change that
//   touches no row); floor: the same 50 rows written plainly into an AlarmList
//   structure under a std::mutex: numbers and states copied, name and scope copied up
//   to their room, the rendered message and the additional information converted from
//   UTF-8 into the UTF-16 fields, the time stamp formatted from gmtime_r by snprintf.
// - an unchanged cycle (goal: no writes and no allocations); floor: the least such a
//   cycle must do: the framework's own idle block (framework_idle_block.hpp: link check,
//   command and status handling, the component's call) and the one look at the screen's
//   list that tells it nothing changed: one load of the list's change counter (an
//   atomic word that every change of the rows moves) compared with the count last seen.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include "block_cycles.hpp"
#include "framework_idle_block.hpp"
#include "screen_setup.hpp"
#include "screens/ListUIAdapter.hpp"
#include "session/ChangeFilter.hpp"

namespace {

using vigilscreensbench::CoreOnLine1;

// The floor's page: the first 50 rows of the list, plainly.
void plainPage(const kest::KsAlarm::ProjectedUIList::Rows& rows, KsVigilListUIAlarmListType& page) {
  const size_t n = rows.size() < 50 ? rows.size() : 50;
  for (size_t i = 0; i < n; ++i) {
    const kest::KsAlarm::ProjectionRenderState& row = rows[i];
    kest::KsAlarm::AlarmSession* s = row.session.get();
    const kest::KsAlarm::PropertySet& ps = s->properties();
    page.Severity[i] = ps.severity;
    page.Code[i] = ps.code;
    page.InstanceID[i] = row.sessionId;
    const uint32_t state = s->getState();
    page.StateActive[i] = (state & 2u) != 0;
    page.StateAcknowledged[i] = (state & 4u) != 0;
    vigilscreensbench::copyText(page.Name[i], s->nameText());
    s->copyContextPath(page.Scope[i], sizeof page.Scope[i]);
    vigilscreensbench::toUtf16(page.Message[i], 256, row.message.empty() ? "" : row.message.data());
    vigilscreensbench::toUtf16(page.AdditionalInformation1[i], 256, ps.additionalInformation1.c_str());
    vigilscreensbench::toUtf16(page.AdditionalInformation2[i], 256, ps.additionalInformation2.c_str());
    const int64_t ms = static_cast<int64_t>(row.time.timeSinceEpoch().count());
    const time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm t;
    gmtime_r(&seconds, &t);
    std::snprintf(page.Timestamp[i], sizeof page.Timestamp[i], "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  static_cast<int>(ms % 1000));
  }
}

struct ListScreen {
  explicit ListScreen(CoreOnLine1& core) : ui(new KsVigilListUIConnectType{}) {
    block.KsLink = &core.link;
    block.UISetup.AlarmListSize = 50;
    block.UISetup.AlarmListScrollWindow = 1;
    block.UIConnect = ui.get();
    block.Enable = 1;
    for (int i = 0; i < 10 && !block.Active; ++i) {
      KsVigilListUI(&block);
      core.cycle();
    }
    for (int i = 0; i < 3; ++i) {
      KsVigilListUI(&block);
      core.cycle();
    }
  }
  ~ListScreen() { vigilbench::shutDown(block, KsVigilListUI); }
  kest::KsAlarm::ListUIAdapter* adapter() const {
    return reinterpret_cast<kest::KsAlarm::ListUIAdapter*>(static_cast<uintptr_t>(block.Internal[0]));
  }

  std::unique_ptr<KsVigilListUIConnectType> ui;
  KsVigilListUI_typ block{};
};

void BM_ListScreenFullPage(benchmark::State& state) {
  CoreOnLine1 core(60);
  {
    ListScreen screen(core);
    kest::KsAlarm::ProjectedUIList& list = screen.adapter()->list();
    // A change of a session that the list does not hold: it moves the change count only.
    kest::KsAlarm::SessionChanged moved;
    moved.session = list.rows().front().session;
    moved.kind = kest::KsAlarm::SessionChangedKind::AcknowledgedToUnacknowledged;
    moved.id = 0xFFFFFFFFu;
    std::unique_ptr<KsVigilListUIAlarmListType> copy(new KsVigilListUIAlarmListType{});
    std::mutex lock;
    vigilbench::measure(state, screen.block,
                        [&] {
                          list.onSessionChanged(moved, kest::KsAlarm::SessionAccess::ACKNOWLEDGE);
                          KsVigilListUI(&screen.block);
                        },
                        [&] {
                          std::lock_guard<std::mutex> g(lock);
                          plainPage(list.rows(), *copy);
                          benchmark::DoNotOptimize(copy.get());
                          benchmark::ClobberMemory();
                        });
    state.counters["rows"] = benchmark::Counter(50);
  }
}
BENCHMARK(BM_ListScreenFullPage);

void BM_ListScreenUnchangedCycle(benchmark::State& state) {
  CoreOnLine1 core(60);
  {
    ListScreen screen(core);
    std::atomic<uint32_t> changes{7};
    uint32_t seen = 7;
    zrbench::FrameworkIdleBlock idle;
    if (!idle.active()) state.SkipWithError("the framework's idle block did not become active");
    vigilbench::measure(state, screen.block, [&] { KsVigilListUI(&screen.block); },
                        [&] {
                          idle.call();
                          const uint32_t now = changes.load(std::memory_order_acquire);
                          if (now != seen) seen = now;
                          benchmark::DoNotOptimize(seen);
                        });
  }
}
BENCHMARK(BM_ListScreenUnchangedCycle);

}  // namespace
