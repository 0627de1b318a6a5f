// The history screen KsVigilHistoryUI over a history of 100 entries, each path against
// its floor in the same process ("x_floor"), with the platform and host heap calls per
// cycle ("heap_allocs_per_op", "host_allocs_per_op"):
// - a cycle in which the page moves by one entry, so that all 50 rows are rendered anew
//   (StepDown on the lowest scroll row and StepUp on the first, in turn); floor: the
//   same 50 rows written plainly into an AlarmList structure from plain records of the
//   same changes (texts held as UTF-8 and converted into the UTF-16 fields, names and
//   scopes copied up to their room, numbers and states copied, the time stamp formatted
//   from gmtime_r by snprintf), the window moved by one record in turn.
// - an unchanged cycle (goal: no writes and no allocations); floor: the least such a
//   cycle must do: the framework's own idle block (framework_idle_block.hpp: link check,
//   command and status handling, the component's call) and the one look at the history
//   list that tells the screen nothing changed: the list is a service that the screen
//   holds by a weak reference, so a count of it taken and given back (two atomic
//   read-modify-writes) around one load of the list's change counter, compared with the
//   count last seen.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include "block_cycles.hpp"
#include "framework_idle_block.hpp"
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

// One change as the floor keeps it.
struct PlainChange {
  uint32_t severity, code;
  KsVigilStateEnum oldState, newState;
  std::string name, scope, message, ad1, ad2;
  int64_t ms;
};

std::string utf8Of(const UINT* units) {
  std::string out;
  for (; *units != 0; ++units) out.push_back(*units < 0x80 ? static_cast<char>(*units) : '?');
  return out;
}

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
    // The floor's records: the changes the page shows, and one more.
    std::vector<PlainChange> plain;
    for (size_t i = 0; i < 51; ++i) {
      const size_t r = i % 50;
      plain.push_back(PlainChange{rows.Severity[r], rows.Code[r], rows.OldState[r], rows.NewState[r], rows.Name[r],
                                  rows.Scope[r], utf8Of(rows.Message[r]), utf8Of(rows.AdditionalInformation1[r]),
                                  utf8Of(rows.AdditionalInformation2[r]), 1709634030000 + static_cast<int64_t>(i)});
    }
    bool shift = false;
    vigilbench::measure(state, screen.block,
                        [&] {
                          // Down by one entry from the lowest scroll row, back up from row 1.
                          rows.SelectedIndex = down ? 48 : 1;
                          (down ? rows.StepDown : rows.StepUp) = 1;
                          down = !down;
                          KsVigilHistoryUI(&screen.block);
                        },
                        [&] {
                          const size_t first = shift ? 1 : 0;
                          shift = !shift;
                          for (size_t i = 0; i < 50 && first + i < plain.size(); ++i) {
                            const PlainChange& c = plain[first + i];
                            KsVigilHistoryUIAlarmListType& page = *copy;
                            page.Severity[i] = c.severity;
                            page.Code[i] = c.code;
                            page.OldState[i] = c.oldState;
                            page.NewState[i] = c.newState;
                            vigilscreensbench::copyText(page.Name[i], c.name.c_str());
                            vigilscreensbench::copyText(page.Scope[i], c.scope.c_str());
                            vigilscreensbench::toUtf16(page.Message[i], 256, c.message.c_str());
                            vigilscreensbench::toUtf16(page.AdditionalInformation1[i], 256, c.ad1.c_str());
                            vigilscreensbench::toUtf16(page.AdditionalInformation2[i], 256, c.ad2.c_str());
                            const time_t seconds = static_cast<time_t>(c.ms / 1000);
                            struct tm t;
                            gmtime_r(&seconds, &t);
                            std::snprintf(page.Timestamp[i], sizeof page.Timestamp[i],
                                          "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1,
                                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(c.ms % 1000));
                          }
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
    std::atomic<uint32_t> holds{1}, changes{7};
    uint32_t seen = 7;
    zrbench::FrameworkIdleBlock idle;
    if (!idle.active()) state.SkipWithError("the framework's idle block did not become active");
    vigilbench::measure(state, screen.block, [&] { KsVigilHistoryUI(&screen.block); },
                        [&] {
                          idle.call();
                          holds.fetch_add(1, std::memory_order_acq_rel);
                          const uint32_t now = changes.load(std::memory_order_acquire);
                          if (now != seen) seen = now;
                          holds.fetch_sub(1, std::memory_order_acq_rel);
                          benchmark::DoNotOptimize(seen);
                        });
  }
}
BENCHMARK(BM_HistoryScreenUnchangedCycle);

}  // namespace
