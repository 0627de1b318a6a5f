// The alarm history's hot paths, each against its floor in the same process ("x_floor"):
// - store of one change record (a 60-character name, a message, three attached values:
//   about 200 bytes, one sector) into a 64 KB RAM history; floor: the same fields
//   serialised plainly into the next sector of a ring of the same 64 KB (numbers by
//   memcpy, texts with their length in front, each attached value as name, type and
//   value) plus CRC-32 of header and bytes (goal: at most 2x). Heap calls per record are
//   reported ("heap_allocs_per_op", goal 0).
// - append of entries of 1 and 3 sectors to full rings of 4 KB, 64 KB, 1 MB and 16 MB;
//   floor: the same entry written plainly into a ring of the same size, sector by
//   sector (sequence number and length in the sector's header, up to 240 bytes of the
//   entry, CRC-32 of header and bytes), the write position stepped round the ring.
//   "x_growth": the append against the same append to a 4 KB ring (goal: flat, about 1,
//   since the index is kept incrementally).
// - verification and replay (every entry parsed) of a full 1 MB ring; floor: the same
//   entries verified (each sector's CRC-32 of header and bytes against the stored one)
//   and parsed straight from the image.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "history/CircularStorage.hpp"
#include "history/HistoryService.hpp"
#include "history/MemoryAreas.hpp"
#include "history/SerializedChange.hpp"
#include "kest/storage/Crc32.hpp"
#include "kest/storage/MemoryStream.hpp"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

struct Record {
  Ref<KeyValueContainer> values{new KeyValueContainerBuffer()};
  SerializedChange change;
  Record() {
    values->attachInt32("Zone", 4);
    values->attachUnitValue("Temperature", 71.5, "degC");
    values->attachString("Operator", "shift-2");
    change.values = values;
    change.time = 1767225600000;
    change.name = "Line1.Station04.Conveyor.Motor3.WindingTemperatureTooHigh";
    change.message = "Winding temperature {Temperature} too high in zone {Zone}";
    change.kind = 2;
    change.severity = 3;
    change.code = 4711;
    change.instanceId = 17;
  }
};

std::vector<uint8_t> bytesOf(const SerializedChange& c) {
  std::vector<uint8_t> out(4096);
  kest::Storage::OutStreamMemory s(out.data(), static_cast<unsigned long>(out.size()));
  c.serializeTo(s);
  out.resize(s.written());
  return out;
}

void BM_RecordIntoRam(benchmark::State& state) {
  zr_platform_reset();
  HistoryService history;
  HistoryConfiguration cfg;
  cfg.storageMode = StorageMode::RAM;
  cfg.memorySize = 64 * 1024;
  if (history.initialize("Bench", cfg) != 0) state.SkipWithError("no storage");
  Record r;
  const std::vector<uint8_t> bytes = bytesOf(r.change);
  state.counters["record_bytes"] = static_cast<double>(bytes.size());
  auto store = [&] { history.store(r.change); };
  store();
  zrbench::HeapCounter heap;
  for (auto _ : state) store();
  heap.report(state);
  std::vector<uint8_t> ringArea(cfg.memorySize);
  const uint32_t ringSectors = cfg.memorySize / 256;
  uint32_t next = 0;
  const SerializedChange& c = r.change;
  zrbench::reportFloor(state, store, [&] {
    uint8_t* const sectorStart = ringArea.data() + (next++ % ringSectors) * 256;
    uint8_t* at = sectorStart + 16;
    uint8_t* const end = sectorStart + 256;
    auto raw = [&](const void* p, size_t n) {
      if (at + n > end) return;
      std::memcpy(at, p, n);
      at += n;
    };
    auto text = [&](const std::string& t) {
      const uint16_t n = static_cast<uint16_t>(t.size());
      raw(&n, 2);
      raw(t.data(), n);
    };
    raw(&c.time, sizeof c.time);
    raw(&c.instanceId, 4);
    raw(&c.kind, sizeof c.kind);
    raw(&c.severity, sizeof c.severity);
    raw(&c.code, sizeof c.code);
    text(c.name);
    text(c.message);
    text(c.additionalInformation1);
    text(c.additionalInformation2);
    static const std::string kZone = "Zone", kTemperature = "Temperature", kUnit = "degC", kOperator = "Operator",
                             kShift = "shift-2";
    const uint8_t types[3] = {1, 2, 3};
    const int32_t zone = 4;
    const double temperature = 71.5;
    text(kZone);
    raw(&types[0], 1);
    raw(&zone, 4);
    text(kTemperature);
    raw(&types[1], 1);
    raw(&temperature, 8);
    text(kUnit);
    text(kOperator);
    raw(&types[2], 1);
    text(kShift);
    const uint32_t sequence = next, used = static_cast<uint32_t>(at - (sectorStart + 16));
    std::memcpy(sectorStart, &sequence, 4);
    std::memcpy(sectorStart + 4, &used, 4);
    kest::Storage::Internal::Crc32 crc;
    crc.calcData(sectorStart, 12);
    crc.calcData(sectorStart + 16, used);
    uint32_t c = crc.checksum();
    std::memcpy(sectorStart + 12, &c, 4);
    benchmark::DoNotOptimize(sectorStart);
  });
}
BENCHMARK(BM_RecordIntoRam);

struct Ring {
  explicit Ring(uint32_t bytes) : area(bytes), storage(options(), area) {}
  static StorageOptions options() {
    StorageOptions o;
    o.sectorSize = 256;
    o.createNew = 1;
    return o;
  }
  void append(const std::vector<uint8_t>& entry) {
    NewEntry e = storage.newEntry();
    e.stream().write(entry.data(), static_cast<unsigned long>(entry.size()));
    e.close();
  }
  InMemoryArea area;
  CircularStorage storage;
};

void BM_RingAppend(benchmark::State& state) {
  const uint32_t kb = static_cast<uint32_t>(state.range(0));
  const uint32_t sectors = static_cast<uint32_t>(state.range(1));
  const std::vector<uint8_t> entry(240 * (sectors - 1) + 200, 0x5A);
  std::unique_ptr<Ring> ring(new Ring(kb * 1024));
  Ring small(4 * 1024);
  // Fill the ring once, so appends overwrite the oldest entries as in service.
  for (uint32_t i = 0; i < ring->storage.index().size(); ++i) ring->append(entry);
  for (auto _ : state) ring->append(entry);
  std::vector<uint8_t> plain(kb * 1024);
  const uint32_t plainSectors = kb * 1024 / 256;
  uint32_t sequence = 0;
  zrbench::reportFloor(state, [&] { ring->append(entry); }, [&] {
    for (size_t done = 0; done < entry.size();) {
      uint8_t* sector = plain.data() + (sequence % plainSectors) * 256;
      const uint32_t used = static_cast<uint32_t>(std::min<size_t>(240, entry.size() - done));
      ++sequence;
      std::memcpy(sector, &sequence, 4);
      std::memcpy(sector + 4, &used, 4);
      std::memcpy(sector + 16, entry.data() + done, used);
      kest::Storage::Internal::Crc32 crc;
      crc.calcData(sector, 12);
      crc.calcData(sector + 16, used);
      const uint32_t c = crc.checksum();
      std::memcpy(sector + 12, &c, 4);
      done += used;
    }
    benchmark::DoNotOptimize(plain.data());
  });
  state.counters["x_growth"] =
      benchmark::Counter(zrbench::floorRatio([&] { ring->append(entry); }, [&] { small.append(entry); }));
}
BENCHMARK(BM_RingAppend)
    ->ArgNames({"kb", "sectors"})
    ->Args({4, 1})->Args({64, 1})->Args({1024, 1})->Args({16384, 1})
    ->Args({4, 3})->Args({64, 3})->Args({1024, 3})->Args({16384, 3});

class ParseAll final : public IStorageVisitor {
 public:
  bool onNewEntry(ReadOnlyEntry& entry) override {
    SerializedChange c;
    if (c.parseFrom(entry.stream()) == 0) ++parsed;
    return true;
  }
  uint32_t parsed = 0;
};

void BM_VerifyAndReplay1MB(benchmark::State& state) {
  Ring ring(1024 * 1024);
  Record r;
  const std::vector<uint8_t> bytes = bytesOf(r.change);
  for (uint32_t i = 0; i < ring.storage.index().size() + 10; ++i) {
    NewEntry e = ring.storage.newEntry();
    r.change.serializeTo(e.stream());
    e.close();
  }
  StorageOptions verify;
  verify.sectorSize = 256;
  uint32_t parsed = 0;
  auto replay = [&] {
    CircularStorage s(verify, ring.area);
    ParseAll all;
    s.traverse(all);
    parsed = all.parsed;
  };
  for (auto _ : state) replay();
  state.counters["entries"] = parsed;
  const uint32_t sectors = ring.area.size() / 256;
  uint32_t plainParsed = 0;
  auto plainReplay = [&] {
    uint32_t n = 0;
    for (uint32_t k = 1; k < sectors; ++k) {
      const uint8_t* sector = ring.area.data() + k * 256;
      uint32_t used, stored;
      std::memcpy(&used, sector + 4, 4);
      std::memcpy(&stored, sector + 12, 4);
      if (used > 240) continue;
      kest::Storage::Internal::Crc32 crc;
      crc.calcData(sector, 12);
      crc.calcData(sector + 16, used);
      if (crc.checksum() != stored) continue;
      kest::Storage::InStreamMemory in(sector + 16, used);
      SerializedChange c;
      if (c.parseFrom(in) == 0) ++n;
    }
    plainParsed = n;
    benchmark::DoNotOptimize(n);
  };
  plainReplay();
  if (plainParsed != parsed) {
    state.SkipWithError("the plain verification parsed other entries");
    return;
  }
  zrbench::reportFloor(state, replay, plainReplay, 2e-2, 5);
}
BENCHMARK(BM_VerifyAndReplay1MB)->Unit(benchmark::kMillisecond);

}  // namespace
