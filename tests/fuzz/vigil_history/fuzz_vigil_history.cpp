// Fuzzes the history's stored bytes. The input is taken twice: as one change record
// (parsed from blocks of a size the first byte chooses), and as a storage area of
// 256-byte sectors, verified, traversed with every entry parsed, then written and
// cleared. When the first byte is odd a valid master record is put in front, so the
// sector headers behind it are verified rather than the area formatted. The index must
// come out the same as a full re-index of its own sectors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "history/CircularStorage.hpp"
#include "history/MemoryAreas.hpp"
#include "history/SerializedChange.hpp"
#include "kest/storage/Crc32.hpp"

using namespace kest::KsAlarm;

namespace {

class Chopped final : public kest::Storage::IInStream {
 public:
  Chopped(const uint8_t* data, size_t size, size_t block) : data_(data), size_(size), block_(block) {}
  bool read(const void** data, unsigned long* length) override {
    if (at_ >= size_) { *data = nullptr; *length = 0; return true; }
    const size_t n = size_ - at_ < block_ ? size_ - at_ : block_;
    *data = data_ + at_;
    *length = static_cast<unsigned long>(n);
    at_ += n;
    return false;
  }

 private:
  const uint8_t* data_;
  size_t size_, block_;
  size_t at_ = 0;
};

class ParseAll final : public IStorageVisitor {
 public:
  bool onNewEntry(ReadOnlyEntry& entry) override {
    SerializedChange change;
    change.parseFrom(entry.stream());
    ++entries;
    return true;
  }
  uint32_t entries = 0;
};

void checkIndex(const SectorIndex& index) {
  SectorIndex full;
  for (uint32_t p = 0; p < index.size(); ++p) full.addSector(index[p]);
  full.reindex();
  if (full.firstLastEntry() != index.firstLastEntry() || full.newestId() != index.newestId()) abort();
  for (uint32_t p = 0; p < index.size(); ++p)
    if (full[p].id != index[p].id || full[p].state != index[p].state) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  {
    Chopped in(data + 1, size - 1, 1 + data[0] % 17);
    SerializedChange change;
    change.parseFrom(in);
  }
  if (size > 64 * 1024) return 0;
  InMemoryArea area(static_cast<uint32_t>(size));
  std::memcpy(area.data(), data, size);
  if ((data[0] & 1) != 0 && size >= 12) {
    const uint32_t magic = CircularStorage::MASTER_MAGIC, sector = 256;
    std::memcpy(area.data(), &magic, 4);
    std::memcpy(area.data() + 4, &sector, 4);
    kest::Storage::Internal::Crc32 crc;
    crc.calcData(area.data(), 8);
    const uint32_t c = crc.checksum();
    std::memcpy(area.data() + 8, &c, 4);
  }
  StorageOptions options;
  options.sectorSize = 256;
  CircularStorage storage(options, area);
  if (storage.status().failed()) return 0;
  checkIndex(storage.index());
  ParseAll all;
  storage.traverse(all);
  if (all.entries > storage.index().size()) abort();
  SerializedChange record;
  record.name = "fuzz";
  for (int i = 0; i < 3; ++i) {
    NewEntry entry = storage.newEntry();
    record.serializeTo(entry.stream());
    entry.close();
    checkIndex(storage.index());
  }
  ParseAll after;
  storage.traverse(after);
  if (after.entries == 0 && storage.index().size() != 0) abort();
  storage.clear();
  ParseAll cleared;
  storage.traverse(cleared);
  if (cleared.entries != 0) abort();
  return 0;
}
