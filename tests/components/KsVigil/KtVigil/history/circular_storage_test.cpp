// The circular storage over RAM areas: the master record and sector header bytes,
// formatting and verification, entry sizes at the sector boundary, overwriting, an
// entry longer than the ring, restarts, damaged headers, clearing and copying, a
// failed write; and the index kept incrementally checked against a full re-index after
// every entry of random runs with restarts, cut-off writes, damaged headers and clears.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "history/CircularStorage.hpp"
#include "history/HistoryStatus.hpp"
#include "history_fixture.hpp"
#include "kest/storage/Crc32.hpp"

namespace {

using namespace historytest;
namespace S = kest::KsAlarm::SectorState;
namespace HS = kest::KsAlarm::HistoryStatus;

StorageOptions opts(bool createNew = false) {
  StorageOptions o;
  o.sectorSize = 256;
  o.createNew = createNew ? 1 : 0;
  return o;
}

// Writes an entry of `n` bytes, byte i being (seed + i) & 0xFF; returns its id.
uint32_t put(CircularStorage& s, uint32_t n, uint8_t seed = 0) {
  NewEntry e = s.newEntry();
  std::vector<uint8_t> bytes(n);
  for (uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
  e.stream().write(bytes.data(), n);
  EXPECT_EQ(e.close(), 0);
  return e.id();
}

struct Entry {
  uint32_t id;
  std::vector<uint8_t> bytes;
};
class Collect final : public IStorageVisitor {
 public:
  bool onNewEntry(ReadOnlyEntry& entry) override {
    Entry e{entry.id(), {}};
    const void* data;
    unsigned long length;
    while (!entry.stream().read(&data, &length)) {
      const auto* p = static_cast<const uint8_t*>(data);
      e.bytes.insert(e.bytes.end(), p, p + length);
    }
    entries.push_back(e);
    return true;
  }
  std::vector<Entry> entries;
};
std::vector<uint32_t> ids(CircularStorage& s) {
  Collect c;
  EXPECT_EQ(s.traverse(c), 0);
  std::vector<uint32_t> out;
  for (const Entry& e : c.entries) out.push_back(e.id);
  return out;
}
std::string states(const SectorIndex& index) {
  std::string out;
  for (uint32_t p = 0; p < index.size(); ++p) out += std::to_string(index[p].state);
  return out;
}

TEST(CircularStorage, MasterRecordAndSectorHeaderBytes) {
  FaultyArea area(1024);
  CircularStorage s(opts(true), area);
  ASSERT_EQ(s.status(), 0);
  EXPECT_EQ(hex(area.bytes.data(), 12), "E9 C0 58 20 00 01 00 00 01 B1 7E 15");
  // A free sector: id 0, no bytes used, state 4, CRC of the 12 header bytes.
  EXPECT_EQ(hex(area.bytes.data() + 256, 16), "00 00 00 00 00 00 00 00 04 00 00 00 38 51 B7 F4");
  put(s, 3, 0x41);  // "ABC"
  EXPECT_EQ(hex(area.bytes.data() + 256, 19), "01 00 00 00 03 00 00 00 00 00 00 00 54 64 08 AB 41 42 43");
}

TEST(CircularStorage, ZeroFilledAreaIsFormatted) {
  FaultyArea area(1000);
  CircularStorage s(opts(), area);
  EXPECT_EQ(s.status(), 0);
  EXPECT_EQ(s.index().size(), 2u);
  EXPECT_EQ(s.oldestEntryInStorage(), 0u);
  EXPECT_TRUE(ids(s).empty());
  EXPECT_EQ(hex(area.bytes.data(), 4), "E9 C0 58 20");
  // No room for an entry sector beside the master record: refused, not written.
  FaultyArea tiny(511);
  EXPECT_EQ(CircularStorage(opts(), tiny).status(), kest::Code::INVALID_STATE);
  EXPECT_EQ(CircularStorage(opts(true), tiny).status(), kest::Code::INVALID_STATE);
  EXPECT_EQ(tiny.writes, 0u);
}

TEST(CircularStorage, ForeignMasterRecordsAreRefusedAndLeftAlone) {
  FaultyArea area(1024);
  { CircularStorage s(opts(true), area); }
  FaultyArea other(1024);
  { StorageOptions o = opts(true); o.sectorSize = 512; CircularStorage s(o, other); }
  EXPECT_EQ(CircularStorage(opts(), other).status(), HS::MASTER_SECTOR_SIZE);
  // The right CRC over another magic.
  area.bytes[0] = 0xEA;
  kest::Storage::Internal::Crc32 crc;
  crc.calcData(area.bytes.data(), 8);
  const uint32_t c = crc.checksum();
  std::memcpy(area.bytes.data() + 8, &c, 4);
  const std::vector<uint8_t> before = area.bytes;
  EXPECT_EQ(CircularStorage(opts(), area).status(), HS::MASTER_MAGIC);
  EXPECT_EQ(area.bytes, before);
}

// One damaged byte of the master record loses nothing: the sectors that pass their
// check keep every entry and the master record is written again (reported once);
// where no sector passes, the area is formatted as a new one.
TEST(CircularStorage, ADamagedMasterRecordIsWrittenAgainFromTheSectors) {
  for (uint32_t byte : {0u, 5u, 9u}) {
    SCOPED_TRACE(byte);
    FaultyArea area(256 * 8);
    {
      CircularStorage s(opts(), area);
      for (uint32_t i = 1; i <= 4; ++i) put(s, 100, static_cast<uint8_t>(i));
      put(s, 500);
    }
    const std::vector<uint8_t> master(area.bytes.begin(), area.bytes.begin() + 256);
    area.bytes[byte] ^= 0x10;
    CircularStorage recovered(opts(), area);
    ASSERT_EQ(recovered.status(), 0);
    EXPECT_TRUE(recovered.masterRebuilt());
    EXPECT_EQ(recovered.damagedSectorsAtStart(), 0u);
    EXPECT_EQ(ids(recovered), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(std::vector<uint8_t>(area.bytes.begin(), area.bytes.begin() + 256), master);
    EXPECT_EQ(put(recovered, 10), 8u);
    CircularStorage again(opts(), area);
    EXPECT_FALSE(again.masterRebuilt());
    EXPECT_EQ(ids(again), (std::vector<uint32_t>{2, 3, 4, 5, 8}));
  }
  FaultyArea noise(256 * 4);
  for (size_t i = 0; i < noise.bytes.size(); ++i) noise.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  CircularStorage formatted(opts(), noise);
  EXPECT_EQ(formatted.status(), 0);
  EXPECT_FALSE(formatted.masterRebuilt());
  EXPECT_TRUE(ids(formatted).empty());
}

TEST(CircularStorage, EntrySizesAtTheSectorBoundary) {
  struct Case { uint32_t bytes; const char* states; uint32_t lastUsed; };
  for (const Case& c : {Case{239, "0444", 239}, Case{240, "1344", 0}, Case{481, "1234", 1}}) {
    SCOPED_TRACE(c.bytes);
    FaultyArea area(256 * 5);
    CircularStorage s(opts(true), area);
    put(s, c.bytes);
    EXPECT_EQ(states(s.index()), c.states);
    const uint32_t lastSector = static_cast<uint32_t>(std::string(c.states).find_first_of("03"));
    EXPECT_EQ(area.bytes[256 * (lastSector + 1) + 4], c.lastUsed);
    Collect all;
    s.traverse(all);
    ASSERT_EQ(all.entries.size(), 1u);
    EXPECT_EQ(all.entries[0].bytes.size(), c.bytes);
  }
}

// Bytes placed into the open sector through reserve() must leave the area as the same
// bytes written through the stream do; reserve() refuses what would reach the sector's
// end, so the stream still decides when an entry moves on to a next sector.
TEST(CircularStorage, ReservedBytesEqualWrittenOnes) {
  struct Case { uint32_t before; uint32_t bytes; bool reserved; };
  for (const Case& c : {Case{0, 1, true}, Case{0, 200, true}, Case{0, 239, true}, Case{0, 240, false},
                        Case{0, 300, false}, Case{100, 139, true}, Case{100, 140, false}, Case{300, 5, true}}) {
    SCOPED_TRACE(std::to_string(c.before) + "+" + std::to_string(c.bytes));
    std::vector<uint8_t> bytes(c.before + c.bytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(3 * i + 1);
    FaultyArea written(256 * 6), reserved(256 * 6);
    CircularStorage a(opts(true), written), b(opts(true), reserved);
    for (CircularStorage* s : {&a, &b}) put(*s, 250, 9);  // the ring is not empty
    NewEntry ea = a.newEntry();
    ea.stream().write(bytes.data(), static_cast<unsigned long>(bytes.size()));
    EXPECT_EQ(ea.close(), 0);
    NewEntry eb = b.newEntry();
    eb.stream().write(bytes.data(), c.before);
    const ByteRange room = eb.room();
    EXPECT_EQ(room.size >= c.bytes, c.reserved);
    uint8_t* at = eb.reserve(c.bytes);
    EXPECT_EQ(at != nullptr, c.reserved);
    if (at != nullptr) {
      EXPECT_EQ(at, room.data);
      std::memcpy(at, bytes.data() + c.before, c.bytes);
    } else {
      eb.stream().write(bytes.data() + c.before, c.bytes);
    }
    EXPECT_EQ(eb.close(), 0);
    EXPECT_EQ(eb.id(), ea.id());
    EXPECT_EQ(states(b.index()), states(a.index()));
    EXPECT_EQ(hex(reserved.bytes), hex(written.bytes));
  }
}

// Bytes placed after a failed sector write reach nothing: the entry still fails.
TEST(CircularStorage, FailedWriteIsNotHiddenByAReserve) {
  FaultyArea area(256 * 4);
  CircularStorage s(opts(true), area);
  const std::vector<uint8_t> before = area.bytes;
  area.failAfter(0);
  NewEntry e = s.newEntry();
  e.stream().write(std::vector<uint8_t>(300, 7).data(), 300);  // the first sector's write fails
  if (uint8_t* at = e.reserve(4)) std::memset(at, 0xEE, 4);
  EXPECT_TRUE(e.close().failed());
  EXPECT_TRUE(s.status().failed());
  EXPECT_EQ(hex(area.bytes), hex(before));
}

TEST(CircularStorage, FullRingOverwritesTheOldestAndRestartsContinue) {
  FaultyArea area(256 * 4);  // 3 entry sectors
  {
    CircularStorage s(opts(), area);
    for (uint32_t i = 1; i <= 4; ++i) EXPECT_EQ(put(s, 10), i);
    EXPECT_EQ(ids(s), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(s.oldestEntryInStorage(), 2u);
    EXPECT_EQ(s.newestIdInStorage(), 4u);
  }
  CircularStorage again(opts(), area);
  ASSERT_EQ(again.status(), 0);
  EXPECT_EQ(ids(again), (std::vector<uint32_t>{2, 3, 4}));
  EXPECT_EQ(put(again, 10), 5u);
  // A damaged header: its entry is not replayed and its sector is written next.
  area.bytes[256 * 3 + 13] ^= 0xFF;  // position 2 holds entry 3
  CircularStorage damaged(opts(), area);
  EXPECT_EQ(ids(damaged), (std::vector<uint32_t>{4, 5}));
}

// A sector that fails its check takes its whole entry out of the replay, at a restart
// (wherever in the entry it lies, the oldest sector of the ring included) and when it
// is damaged while the storage runs; every other entry stays, and the skip is counted.
TEST(CircularStorage, AnEntryWithADamagedSectorIsNeverReplayed) {
  struct Case {
    const char* where;
    uint32_t sector;  // area sector damaged (1 is the first entry sector)
    uint32_t byte;    // within it: a header byte or a data byte
  } cases[] = {{"first of three, data", 1, 40}, {"middle of three, data", 2, 100}, {"middle of three, header", 2, 5},
               {"last of three, data", 3, 20}, {"a whole entry", 4, 20}};
  for (const Case& k : cases) {
    FaultyArea area(256 * 8);  // 7 entry sectors
    {
      CircularStorage s(opts(), area);
      EXPECT_EQ(put(s, 240 * 3 - 10), 1u);  // sectors 1 to 3
      EXPECT_EQ(put(s, 10), 4u);             // sector 4
      EXPECT_EQ(put(s, 10), 5u);             // sector 5
    }
    area.bytes[256 * k.sector + k.byte] ^= 0x5A;
    CircularStorage restarted(opts(), area);
    ASSERT_EQ(restarted.status(), 0) << k.where;
    const std::vector<uint32_t> expected = k.sector == 4 ? std::vector<uint32_t>{1, 5} : std::vector<uint32_t>{4, 5};
    EXPECT_EQ(ids(restarted), expected) << k.where;
    EXPECT_EQ(put(restarted, 10), 6u) << k.where;
    // Damaged while it runs: found when the entry is read.
    area.bytes[256 * 5 + 18] ^= 0x01;  // entry 5's data
    std::vector<uint32_t> left = expected;
    left.pop_back();
    left.push_back(6);
    EXPECT_EQ(ids(restarted), left) << k.where;
    EXPECT_EQ(restarted.damagedEntriesSkipped(), 1u) << k.where;
  }
}

TEST(CircularStorage, EntryLongerThanTheRingIsLost) {
  FaultyArea area(256 * 4);
  CircularStorage s(opts(), area);
  put(s, 10);
  put(s, 240 * 4);
  EXPECT_TRUE(ids(s).empty());
  EXPECT_EQ(s.index().firstLastEntry().first, SectorIndex::NONE);
  EXPECT_EQ(s.index().nextSectorToWrite(), 0u);
  const uint32_t id = put(s, 10);
  EXPECT_EQ(ids(s), std::vector<uint32_t>{id});
  EXPECT_EQ(s.index()[0].id, id);
}

TEST(CircularStorage, ClearingAWrappedRingSurvivesARestart) {
  FaultyArea area(256 * 5);
  uint32_t after = 0;
  {
    CircularStorage s(opts(), area);
    for (int i = 0; i < 5; ++i) put(s, 300);  // two sectors each: wraps
    s.clear();
    EXPECT_TRUE(ids(s).empty());
    EXPECT_EQ(s.oldestEntryInStorage(), 0u);
    after = put(s, 5);
    EXPECT_EQ(after, 11u);  // ids are not reset
    EXPECT_EQ(s.index()[0].id, after);
  }
  CircularStorage again(opts(), area);
  EXPECT_EQ(ids(again), std::vector<uint32_t>{after});
}

TEST(CircularStorage, CopyKeepsTheNewestThatFit) {
  FaultyArea big(256 * 11), small(256 * 5);
  CircularStorage source(opts(), big);
  for (int i = 0; i < 10; ++i) put(source, 20, static_cast<uint8_t>(i));
  CircularStorage target(opts(true), small);
  EXPECT_EQ(target.copyFrom(source), 0);
  EXPECT_EQ(ids(target), (std::vector<uint32_t>{7, 8, 9, 10}));
  CircularStorage reopened(opts(), small);
  Collect c;
  reopened.traverse(c);
  ASSERT_EQ(c.entries.size(), 4u);
  EXPECT_EQ(c.entries[0].bytes[0], 6);  // entry 7 was written with seed 6
  EXPECT_EQ(put(reopened, 1), 11u);

  FaultyArea other(256 * 4);
  StorageOptions o = opts(true);
  o.sectorSize = 128;
  CircularStorage foreign(o, other);
  EXPECT_EQ(foreign.copyFrom(source), -1);
}

TEST(CircularStorage, FailedWriteStopsTheStorage) {
  FaultyArea area(256 * 5);
  CircularStorage s(opts(), area);
  put(s, 10);
  area.failAfter(0);
  NewEntry e = s.newEntry();
  e.stream().write("abc", 3);
  EXPECT_EQ(e.close(), area.failure);
  EXPECT_EQ(s.status(), area.failure);
  area.failFrom = 0;
  NewEntry later = s.newEntry();
  later.stream().write("abc", 3);
  EXPECT_EQ(later.close(), area.failure);
  EXPECT_EQ(ids(s), std::vector<uint32_t>{1});
}

// ---- incremental index against the full re-index ------------------------------------

// The index a full re-index gives for `before` with the entry's sectors committed.
SectorIndex fullAfter(const SectorIndex& before, uint32_t start, uint32_t firstId, uint32_t sectors) {
  SectorIndex ref;
  std::vector<SectorInfo> pos;
  for (uint32_t p = 0; p < before.size(); ++p) pos.push_back(before[p]);
  uint32_t p = start;
  for (uint32_t k = 0; k < sectors; ++k) {
    const uint32_t state = sectors == 1 ? S::WHOLE : k == 0 ? S::FIRST : k + 1 == sectors ? S::LAST : S::MIDDLE;
    pos[p].commit(firstId + k, state);
    p = p + 1 == pos.size() ? 0 : p + 1;
  }
  for (const SectorInfo& info : pos) ref.addSector(info);
  ref.reindex();
  return ref;
}

void expectSame(const SectorIndex& got, const SectorIndex& want) {
  ASSERT_EQ(got.size(), want.size());
  for (uint32_t p = 0; p < got.size(); ++p) {
    EXPECT_EQ(got[p].id, want[p].id) << "position " << p;
    EXPECT_EQ(got[p].state, want[p].state) << "position " << p;
  }
  EXPECT_EQ(got.firstLastEntry(), want.firstLastEntry());
  EXPECT_EQ(got.newestId(), want.newestId());
}

TEST(CircularStorage, IncrementalIndexEqualsTheFullReindex) {
  std::mt19937 rng(20);
  uint32_t incremental = 0, commits = 0;
  for (uint32_t ring = 1; ring <= 40; ++ring) {
    std::vector<std::unique_ptr<FaultyArea>> areas;
    areas.emplace_back(new FaultyArea(256 * (ring + 1)));
    FaultyArea* area = areas.back().get();
    uint32_t positions = ring;
    std::unique_ptr<CircularStorage> s(new CircularStorage(opts(), *area));
    for (int step = 0; step < 200; ++step) {
      SCOPED_TRACE("ring " + std::to_string(ring) + " step " + std::to_string(step));
      const uint32_t action = rng() % 100;
      if (action < 2) {  // copied into a new ring of 1 to 40 positions, which goes on
        positions = 1 + rng() % 40;
        areas.emplace_back(new FaultyArea(256 * (positions + 1)));
        FaultyArea* target = areas.back().get();
        {
          CircularStorage copy(opts(true), *target);
          ASSERT_EQ(copy.copyFrom(*s), 0);
          SectorIndex ref;
          for (uint32_t p = 0; p < copy.index().size(); ++p) ref.addSector(copy.index()[p]);
          ref.reindex();
          expectSame(copy.index(), ref);
        }
        area = target;
        s.reset(new CircularStorage(opts(), *area));
        continue;
      }
      if (action < 4) {  // a restart
        s.reset(new CircularStorage(opts(), *area));
        continue;
      }
      if (action < 7) {  // a damaged header, found at the restart
        area->bytes[256 * (1 + rng() % positions) + rng() % 16] ^= 0x5A;
        s.reset(new CircularStorage(opts(), *area));
        continue;
      }
      if (action < 9) {
        s->clear();
        continue;
      }
      const uint32_t sectors = 1 + rng() % 4;
      const uint32_t bytes = 240 * (sectors - 1) + rng() % 240;
      if (action < 14) {  // cut off after some sectors, then a restart
        area->failAfter(rng() % sectors);
        NewEntry e = s->newEntry();
        std::vector<uint8_t> data(bytes, 0x33);
        e.stream().write(data.data(), bytes);
        e.close();
        area->failFrom = 0;
        s.reset(new CircularStorage(opts(), *area));
        continue;
      }
      const SectorIndex before = s->index();
      const uint32_t start = before.nextSectorToWrite();
      const uint32_t id = put(*s, bytes);
      const SectorIndex want = fullAfter(before, start, id, sectors);
      expectSame(s->index(), want);
      ++commits;
      if (s->index().lastCommitIncremental()) ++incremental;
      if (::testing::Test::HasFailure()) return;
    }
  }
  // The run exercised the incremental path, not only the fallback.
  EXPECT_GT(incremental, commits / 2);
}

}  // namespace
