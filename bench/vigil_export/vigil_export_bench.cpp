// The alarm history's export and list, each against its floor in the same process
// ("x_floor"):
// - the CSV export of a RAM history of 10,000 entries onto a file device; floor: the
//   same replay of the history (an observer subscribed for the replay only), each change
//   formatted plainly (its time from gmtime_r, the fields by snprintf, texts quoted
//   where they must be) and written with fwrite through the same buffer size into a
//   file of the same directory.
//   Also reported: the longest single record of a change ("max_record_stall_ms") while
//   one export runs on another thread.
// - the same export and floor over 1,000, 10,000 and 100,000 entries, the history's memory
//   sized to them ("us_per_entry", flat across the three sizes when the export grows
//   linearly with the history).
// - the longest record of a change while an export of a RAM history of 100,000 entries
//   runs on another thread ("max_record_stall_ms"); floor: the longest of as many
//   records of the same changes with no export running (x_floor = longest with / longest
//   without; the export copies the area in pieces of 64 KB, so a record waits at most
//   for one piece). As the longest record of a loaded machine is often a preemption
//   (a scheduler tick of several milliseconds), the time that all but one in ten
//   thousand records stay within is reported for both as well ("p9999_record_ms",
//   "p9999_record_ms_without_export").
// - the history list's host memory per entry ("bytes_per_entry") with 1 and 3
//   projections over 10,000 entries; floor: the entries' stored size in the history
//   (x_floor = list bytes per entry / stored bytes per entry).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "floor_ratio.hpp"
#include "history/HistoryExport.hpp"
#include "history/HistoryList.hpp"
#include "history/HistoryService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "com_access.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;
constexpr int kEntries = 10000;

SerializedChange sample(int i) {
  SerializedChange c;
  c.time = 1709634030000 + i;
  c.name = "Line1.Station04.Motor3.WindingTemperatureTooHigh";
  c.message = "Winding temperature too high in zone 4";
  c.kind = 2 + i % 5;
  c.severity = 3;
  c.code = 4711;
  c.instanceId = static_cast<uint32_t>(i);
  c.additionalInformation1 = "shift-2";
  return c;
}

struct Fixture {
  explicit Fixture(int entries = kEntries, uint32_t memory = 8 * 1024 * 1024) {
    zr_platform_reset();
    char pattern[] = "/tmp/vigil_export_bench_XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir = pattern;
    zr_file_device_set("USER", dir.c_str());
    auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
    factory->create(registry, "Bench", 1);
    HistoryConfiguration cfg;
    cfg.memorySize = memory;
    ok = history.initialize("Bench", cfg) == 0;
    for (int i = 0; i < entries; ++i) history.store(sample(i));
  }
  ~Fixture() {
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
  }
  int32_t exportOnce() {
    HistoryWriteProcess job(*registry, history, texts, "USER", "Export.csv", nullptr, true);
    return job.execute();
  }
  std::string dir;
  Tavik::Pointer<kest::IRegistry> registry;
  HistoryService history;
  kest::TextSystem texts;
  bool ok = false;
};

// The floor's writer: one CSV line per replayed change.
class PlainCsv final : public IHistoryObserver {
 public:
  void onNewTransaction(uint32_t, const SerializedChange& c, uint32_t) override {
    const time_t seconds = static_cast<time_t>(c.time / 1000);
    struct tm t;
    gmtime_r(&seconds, &t);
    char time[64], name[256], ad1[256], ad2[256], message[512], line[1600];
    std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(c.time % 1000));
    const int n = std::snprintf(line, sizeof line, "\r\n%s, %u, %s, %u, %u, %s, %s, %s, %s", time,
                                static_cast<unsigned>(c.instanceId), quoted(c.name, name), static_cast<unsigned>(c.code),
                                static_cast<unsigned>(c.severity), quoted(c.additionalInformation1, ad1),
                                quoted(c.additionalInformation2, ad2), changeToString(c.kind),
                                quoted(c.message, message));
    std::fwrite(line, 1, static_cast<size_t>(n > 0 ? std::min<int>(n, sizeof line - 1) : 0), out);
  }
  void onClearHistory() override {}
  std::FILE* out = nullptr;

 private:
  // The text, in double quotes with its quotes doubled when it holds a comma, a quote,
  // CR or LF.
  template <size_t N>
  static const char* quoted(const std::string& text, char (&to)[N]) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text.c_str();
    size_t k = 0;
    to[k++] = '"';
    for (char ch : text) {
      if (k + 3 >= N) break;
      if (ch == '"') to[k++] = '"';
      to[k++] = ch;
    }
    to[k++] = '"';
    to[k] = '\0';
    return to;
  }
};

void BM_Export10000(benchmark::State& state) {
  Fixture f;
  if (!f.ok || f.exportOnce() != 0) {
    state.SkipWithError("no history or no file");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(f.exportOnce());

  // The floor: the same replay, formatted and written plainly.
  std::string lines;
  {
    std::ifstream in(f.dir + "/Export.csv", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    lines = s.str();
  }
  const std::string floorFile = f.dir + "/Floor.csv";
  PlainCsv plain;
  zrbench::reportFloor(
      state, [&] { benchmark::DoNotOptimize(f.exportOnce()); },
      [&] {
        std::FILE* out = std::fopen(floorFile.c_str(), "wb");
        if (out == nullptr) return;
        std::setvbuf(out, nullptr, _IOFBF, 1024);
        plain.out = out;
        std::fputs("Time, Instance, Name, Code, Severity, AdditionalInformation1, AdditionalInformation2, Change, "
                   "Message", out);
        f.history.subscribe(plain, HistorySubscriptionKind::REPLAY_ONLY);
        std::fclose(out);
      },
      5e-2, 5);
  state.counters["file_bytes"] = static_cast<double>(lines.size());

  // The longest record while an export runs on another thread.
  std::atomic<bool> done{false};
  double longest = 0;
  std::thread exporter([&] {
    f.exportOnce();
    done = true;
  });
  int i = kEntries;
  while (!done.load()) {
    const auto start = std::chrono::steady_clock::now();
    f.history.store(sample(i++));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    longest = std::max(longest, took.count());
  }
  exporter.join();
  state.counters["max_record_stall_ms"] = longest;
}
BENCHMARK(BM_Export10000)->Unit(benchmark::kMillisecond);

// The floor of the export of `f`: the same replay, formatted and written plainly.
void plainExport(Fixture& f, PlainCsv& plain, const std::string& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return;
  std::setvbuf(out, nullptr, _IOFBF, 1024);
  plain.out = out;
  std::fputs("Time, Instance, Name, Code, Severity, AdditionalInformation1, AdditionalInformation2, Change, "
             "Message", out);
  f.history.subscribe(plain, HistorySubscriptionKind::REPLAY_ONLY);
  std::fclose(out);
}

void BM_ExportGrowth(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  // The history's memory grows with its entries as a user sizes it (the replay reads the
  // whole area): 400 bytes per entry, about 1.7 times an entry's record.
  Fixture f(entries, static_cast<uint32_t>(entries) * 400u);
  if (!f.ok || f.history.newestId() < static_cast<uint32_t>(entries) || f.exportOnce() != 0) {
    state.SkipWithError("no history or no file");
    return;
  }
  auto once = [&] { benchmark::DoNotOptimize(f.exportOnce()); };
  double seconds = 0;
  for (auto _ : state) seconds += zrbench::timeCalls(once, 1);
  state.counters["us_per_entry"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * entries);
  PlainCsv plain;
  const std::string floorFile = f.dir + "/Floor.csv";
  zrbench::reportFloor(state, once, [&] { plainExport(f, plain, floorFile); }, 5e-2, 3);
}
BENCHMARK(BM_ExportGrowth)->ArgName("entries")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Records one change after the other until `until` answers true (at least `atLeast`
// of them); the longest single record in milliseconds and the records made. Each
// record's time is kept in `times`.
template <class Until>
std::pair<double, int> longestRecord(HistoryService& history, int& next, int atLeast, Until until,
                                     std::vector<double>& times) {
  double longest = 0;
  int made = 0;
  times.clear();
  while (made < atLeast || !until()) {
    const auto start = std::chrono::steady_clock::now();
    history.store(sample(next++));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    longest = std::max(longest, took.count());
    times.push_back(took.count());
    ++made;
  }
  return {longest, made};
}

// The time that all but one in ten thousand of `times` stay within.
double within9999(std::vector<double>& times) {
  if (times.empty()) return 0;
  const size_t at = std::min(times.size() - 1, times.size() - times.size() / 10000);
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(at), times.end());
  return times[at];
}

void BM_RecordStallDuringExport100000(benchmark::State& state) {
  Fixture f(100000, 40 * 1024 * 1024);
  if (!f.ok || f.history.newestId() < 100000) {
    state.SkipWithError("no history of 100,000 entries");
    return;
  }
  int next = 100000;
  double with = 0, without = 0, exportMs = 0, with9999 = 0, without9999 = 0;
  int records = 0;
  std::vector<double> times;
  times.reserve(4000000);
  for (auto _ : state) {
    std::atomic<bool> done{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread exporter([&] {
      f.exportOnce();
      done = true;
    });
    const auto during = longestRecord(f.history, next, 1, [&] { return done.load(); }, times);
    exporter.join();
    exportMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    with = std::max(with, during.first);
    with9999 = within9999(times);
    records = during.second;
    without = std::max(without, longestRecord(f.history, next, records, [] { return true; }, times).first);
    without9999 = within9999(times);
  }
  state.counters["p9999_record_ms"] = with9999;
  state.counters["p9999_record_ms_without_export"] = without9999;
  state.counters["max_record_stall_ms"] = with;
  state.counters["max_record_ms_without_export"] = without;
  state.counters["records_during_export"] = records;
  state.counters["export_ms"] = exportMs;
  state.counters["x_floor"] = without > 0 ? with / without : 0;
}
BENCHMARK(BM_RecordStallDuringExport100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ListMemoryPerEntry(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("no history");
    return;
  }
  const size_t projections = static_cast<size_t>(state.range(0));
  double perEntry = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto* list = new HistoryList();
    std::vector<kest::TextSystem> texts(projections);
    for (auto& t : texts) list->addProjection(t);
    list->listenTo(f.history);
    const size_t after = mallinfo2().uordblks;
    perEntry = static_cast<double>(after - before) / static_cast<double>(list->size());
    list->stopListening();
    delete list;
  }
  // Stored size per entry: the serialized record.
  struct Sink : kest::Storage::IOutStream {
    void write(const void*, unsigned long n) override { bytes += n; }
    void flush() override {}
    size_t bytes = 0;
  } sink;
  sample(0).serializeTo(sink);
  state.counters["bytes_per_entry"] = perEntry;
  state.counters["x_floor"] = perEntry / static_cast<double>(sink.bytes);
}
BENCHMARK(BM_ListMemoryPerEntry)->Arg(1)->Arg(3)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
