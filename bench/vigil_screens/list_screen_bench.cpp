// The alarm-list screen KsVigilListUI over a core of 60 pending alarms, each path against
// its floor in the same process ("x_floor"), with the platform and host heap calls per
// cycle ("heap_allocs_per_op", "host_allocs_per_op"):
// - a cycle in which the screen's list changed, so that all 50 rows of the page are
//   rendered anew (the list's change count is moved before each cycle by a change that
//   touches no row); floor: memcpy of the same AlarmList structure.
// - an unchanged cycle (goal: no writes and no allocations); floor: one non-waiting try
//   of a kernel-backed lock and its release.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include "block_cycles.hpp"
#include "kv/Mutex.hpp"
#include "screen_setup.hpp"
#include "screens/ListUIAdapter.hpp"
#include "session/ChangeFilter.hpp"

namespace {

using vigilscreensbench::CoreOnLine1;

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
    vigilbench::measure(state, screen.block,
                        [&] {
                          list.onSessionChanged(moved, kest::KsAlarm::SessionAccess::ACKNOWLEDGE);
                          KsVigilListUI(&screen.block);
                        },
                        [&] {
                          std::memcpy(copy.get(), &screen.ui->AlarmList, sizeof *copy);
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
    KV::Core::Mutex lock;
    vigilbench::measure(state, screen.block, [&] { KsVigilListUI(&screen.block); },
                        [&] {
                          if (lock.tryLock()) lock.unlock();
                          benchmark::ClobberMemory();
                        });
  }
}
BENCHMARK(BM_ListScreenUnchangedCycle);

}  // namespace
