// The history screen KsVigilHistoryUI over a history of 100 entries, each path against
// its floor in the same process ("x_floor"), with the platform and host heap calls per
// cycle ("heap_allocs_per_op", "host_allocs_per_op"):
// - a cycle in which the page moves by one entry, so that all 50 rows are rendered anew
//   (StepDown on the lowest scroll row and StepUp on the first, in turn); floor: memcpy
//   of the same AlarmList structure.
// - an unchanged cycle (goal: no writes and no allocations); floor: one non-waiting try
//   of a kernel-backed lock and its release.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include "block_cycles.hpp"
#include "kv/Mutex.hpp"
#include "screen_setup.hpp"

namespace {

using vigilscreensbench::CoreOnLine1;

// A history block on "Line1History" recording the branch of Line1, with `entries`
// changes of Line1's alarms (set, then reset), and a history screen of 50 rows over it.
struct HistoryScreen {
  HistoryScreen(CoreOnLine1& core, int entries) : ui(new KsVigilHistoryUIConnectType{}) {
    zr_config_load_text(
        "[Line1History/kest.Vigil.History]\nScope/Type : DINT = 1\nMemory/MemorySize : UDINT = 200\n");
    registry = zrtest::makeRegistry("Line1History");
    link = zrtest::linkTo(registry.get());
    history.KsLink = &link;
    vigilbench::activate(history, KsVigilHistory);
    // The core's alarms are set already: reset and set them again for the entries.
    for (int i = 0; i < entries; ++i) {
      const std::string name = "A" + std::to_string(i / 2);
      if (i % 2 == 0) KsVigilReset(&core.link, name.c_str());
      else KsVigilSet(&core.link, name.c_str());
      zr_com_pump_all(100);
    }
    block.KsLink = &link;
    block.UISetup.AlarmListSize = 50;
    block.UISetup.AlarmListScrollWindow = 1;
    block.UIConnect = ui.get();
    block.Enable = 1;
    for (int i = 0; i < 10 && !block.Active; ++i) cycle(core);
    for (int i = 0; i < 3; ++i) cycle(core);
  }
  ~HistoryScreen() {
    vigilbench::shutDown(block, KsVigilHistoryUI);
    vigilbench::shutDown(history, KsVigilHistory);
  }
  void cycle(CoreOnLine1& core) {
    KsVigilHistory(&history);
    KsVigilHistoryUI(&block);
    core.cycle();
  }

  Tavik::Pointer<kest::IRegistry> registry;
  KsComIdentType link{};
  KsVigilHistory_typ history{};
  std::unique_ptr<KsVigilHistoryUIConnectType> ui;
  KsVigilHistoryUI_typ block{};
};

void BM_HistoryScreenFullPage(benchmark::State& state) {
  CoreOnLine1 core(60);
  {
    HistoryScreen screen(core, 100);
    KsVigilHistoryUIAlarmListType& rows = screen.ui->AlarmList;
    rows.SelectedIndex = 48;  // the lowest scroll row of 50 rows with a window of 1
    rows.StepDown = 1;
    KsVigilHistoryUI(&screen.block);
    bool down = false;
    std::unique_ptr<KsVigilHistoryUIAlarmListType> copy(new KsVigilHistoryUIAlarmListType{});
    vigilbench::measure(state, screen.block,
                        [&] {
                          // Down by one entry from the lowest scroll row, back up from row 1.
                          rows.SelectedIndex = down ? 48 : 1;
                          (down ? rows.StepDown : rows.StepUp) = 1;
                          down = !down;
                          KsVigilHistoryUI(&screen.block);
                        },
                        [&] {
                          std::memcpy(copy.get(), &rows, sizeof *copy);
                          benchmark::DoNotOptimize(copy.get());
                          benchmark::ClobberMemory();
                        });
    state.counters["rows"] = benchmark::Counter(50);
  }
}
BENCHMARK(BM_HistoryScreenFullPage);

void BM_HistoryScreenUnchangedCycle(benchmark::State& state) {
  CoreOnLine1 core(60);
  {
    HistoryScreen screen(core, 100);
    KV::Core::Mutex lock;
    vigilbench::measure(state, screen.block, [&] { KsVigilHistoryUI(&screen.block); },
                        [&] {
                          if (lock.tryLock()) lock.unlock();
                          benchmark::ClobberMemory();
                        });
  }
}
BENCHMARK(BM_HistoryScreenUnchangedCycle);

}  // namespace
