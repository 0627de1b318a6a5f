// The alarm history's ring log over a byte area. Sector 0 holds the master record
// (magic 0x2058C0E9, sector size, CRC-32 of both); every further sector holds bytes
// of one entry behind a 16-byte header (sector id, used bytes, state, CRC-32 of the
// header's first 12 bytes and the used data). An entry is one sector of state 0
// or a run of 1, 2..., 3 around the ring; its id is its first sector's id, and ids grow
// by one per sector written. When the ring is full the oldest entries are overwritten.
//
// At construction the area is verified (the sector index is rebuilt from the headers
// that pass their check, an entry with a failed sector is dropped whole, and the ids
// continue after the newest) or, when asked to, formatted. A damaged master record is
// written again from the sectors that pass their check; an area where none does is
// formatted. One sector buffer serves every read and write, so writing and reading
// entries allocates nothing. A failed area write stops the storage for
// good: its status turns negative and later entries are dropped. The storage holds no
// lock; its owner serialises every call.
#pragma once
#include <cstdint>
#include <vector>
#include "history/RandomAccessArea.hpp"
#include "history/SectorIndex.hpp"
#include "kest/Status.hpp"
#include "kest/storage/Stream.hpp"

namespace kest {
namespace KsAlarm {

class IIdGenerator {
 public:
  virtual ~IIdGenerator() = default;
  virtual uint32_t nextId() = 0;
};

struct StorageOptions {
  uint32_t sectorSize = 1024;
  uint32_t createNew = 0;  // format the area without reading it
  IIdGenerator* idGenerator = nullptr;
};

struct ByteRange {
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

// What the storage's streams ask of it.
class IInternalStorage {
 public:
  virtual ~IInternalStorage() = default;
  virtual Status startSector(ByteRange& range, bool flush) = 0;
  virtual uint32_t openSectorId() const = 0;
  virtual Status endOpenSector(uint32_t usedBytes) = 0;
  // Reads the sector at `position` into `range` and moves on; true when it ends its entry.
  virtual bool nextSector(uint32_t& position, ByteRange& range) = 0;
};

class SectorOutputStream final : public Storage::IOutStream {
 public:
  explicit SectorOutputStream(IInternalStorage& storage) : storage_(storage) {}
  void reset();
  void write(const void* data, unsigned long length) override;
  void flush() override {}
  // The open sector's free bytes short of its last one: what reserve() can give.
  ByteRange room() const {
    ByteRange r;
    if (status_.failed() || range_.size - position_ < 2) return r;
    r.data = range_.data + position_;
    r.size = range_.size - position_ - 1;
    return r;
  }
  // Takes `length` bytes of the open sector for the caller to fill, as write() would
  // place them; null, taking nothing, when they would reach the sector's end (write()
  // then moves on to the next sector) or the stream has failed.
  uint8_t* reserve(uint32_t length) {
    if (status_.failed() || range_.size - position_ <= length) return nullptr;
    uint8_t* at = range_.data + position_;
    position_ += length;
    return at;
  }
  uint32_t position() const { return position_; }
  Status status() const { return status_; }

 private:
  IInternalStorage& storage_;
  ByteRange range_;
  uint32_t position_ = 0;
  Status status_ = 0;
};

class SectorInputStream final : public Storage::IInStream {
 public:
  SectorInputStream(IInternalStorage& storage, uint32_t position) : storage_(storage), position_(position) {}
  bool read(const void** data, unsigned long* length) override;

 private:
  IInternalStorage& storage_;
  uint32_t position_;
  bool done_ = false;
};

class ReadOnlyEntry {
 public:
  ReadOnlyEntry(IInternalStorage& storage, uint32_t position, uint32_t id) : stream_(storage, position), id_(id) {}
  Storage::IInStream& stream() { return stream_; }
  uint32_t id() const { return id_; }

 private:
  SectorInputStream stream_;
  uint32_t id_;
};

class IStorageVisitor {
 public:
  virtual ~IStorageVisitor() = default;
  virtual bool onNewEntry(ReadOnlyEntry& entry) = 0;
};

class CircularStorage;

class NewEntry {
 public:
  explicit NewEntry(CircularStorage& storage);
  Storage::IOutStream& stream();
  // See SectorOutputStream::room and reserve.
  ByteRange room() const;
  uint8_t* reserve(uint32_t length);
  Status close();
  uint32_t id() const { return id_; }

 private:
  CircularStorage& storage_;
  uint32_t id_;
};

class CircularStorage final : public IInternalStorage {
 public:
  static constexpr uint32_t MASTER_MAGIC = 0x2058C0E9u;
  static constexpr uint32_t MASTER_RECORD_SIZE = 12;
  static constexpr uint32_t SECTOR_HEADER_SIZE = 16;

  class DefaultGenerator final : public IIdGenerator {
   public:
    uint32_t nextId() override { return ++counter_; }
    void set(uint32_t counter) { counter_ = counter; }

   private:
    uint32_t counter_ = 0;
  };

  CircularStorage(const StorageOptions& options, IRandomAccessArea& area);
  CircularStorage(const CircularStorage&) = delete;
  CircularStorage& operator=(const CircularStorage&) = delete;

  Status status() const { return status_; }
  NewEntry newEntry();
  // Visits the entries oldest first; an entry with a sector that fails its check (its
  // header's CRC, or an id or state other than the index holds) is left out.
  Status traverse(IStorageVisitor& visitor);
  // The entries the last traverse left out as damaged.
  uint32_t damagedEntriesSkipped() const { return damagedSkipped_; }
  // The sectors whose check failed when the area was verified (their entries dropped).
  uint32_t damagedSectorsAtStart() const { return damagedAtStart_; }
  // The master record failed its check and was written again from the sectors.
  bool masterRebuilt() const { return masterRebuilt_; }
  uint32_t oldestEntryInStorage() const {
    const uint32_t first = index_.firstLastEntry().first;
    return first == SectorIndex::NONE ? 0 : index_[first].id;
  }
  uint32_t newestIdInStorage() const { return index_.newestId(); }
  void clear();
  Status copyFrom(CircularStorage& source);

  uint32_t sectorSize() const { return options_.sectorSize; }
  const SectorIndex& index() const { return index_; }
  IRandomAccessArea& area() const { return area_; }

  // IInternalStorage
  Status startSector(ByteRange& range, bool flush) override;
  uint32_t openSectorId() const override { return openSectorId_; }
  Status endOpenSector(uint32_t usedBytes) override;
  bool nextSector(uint32_t& position, ByteRange& range) override;

 private:
  friend class NewEntry;
  uint32_t dataSize_() const { return options_.sectorSize - SECTOR_HEADER_SIZE; }
  Status reinitialize_();
  Status verify_();
  Status recoverMaster_();
  Status indexSectors_();
  void writeMaster_();  // into the buffer
  Status writeSector_(uint32_t offset);
  Status flushSector_(uint32_t usedBytes, bool final);
  void putHeader_(uint32_t id, uint32_t used, uint32_t state);
  // Every sector of the entry starting at `position` passes its check.
  bool intact_(uint32_t position);

  StorageOptions options_;
  IRandomAccessArea& area_;
  Status status_ = 0;
  std::vector<uint8_t> buffer_;
  SectorIndex index_;
  SectorOutputStream output_;
  DefaultGenerator generator_;
  uint32_t openSectorId_ = 0;
  uint32_t writtenIndex_ = SectorIndex::NONE;
  uint32_t damagedSkipped_ = 0;
  uint32_t damagedAtStart_ = 0;
  bool masterRebuilt_ = false;
};

// The entry's calls, kept inline: they run once per recorded change.
inline Storage::IOutStream& NewEntry::stream() { return storage_.output_; }
inline ByteRange NewEntry::room() const { return storage_.output_.room(); }
inline uint8_t* NewEntry::reserve(uint32_t length) { return storage_.output_.reserve(length); }
inline Status NewEntry::close() { return storage_.endOpenSector(storage_.output_.position()); }

}  // namespace KsAlarm
}  // namespace kest
