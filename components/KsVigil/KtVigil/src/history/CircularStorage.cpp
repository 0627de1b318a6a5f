// Formatting, verifying, writing, reading, clearing and copying the sector ring.
#include "history/CircularStorage.hpp"
#include <algorithm>
#include <cstring>
#include "history/HistoryStatus.hpp"
#include "kest/storage/Crc32.hpp"

namespace kest {
namespace KsAlarm {
namespace {

// Stores the low byte first whatever the processor's byte order or the pointer's alignment, so
// 0x2058C0E9 becomes E9 C0 58 20.
void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16); p[3] = static_cast<uint8_t>(v >> 24);
}
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// One checksum runs over both pieces as if they were contiguous: the stored CRC lies between the
// first 12 header bytes and the data and cannot cover itself.
uint32_t crc32(const uint8_t* header, uint32_t headerLength, const uint8_t* data, uint32_t dataLength) {
  Storage::Internal::Crc32 crc;
  crc.calcData(header, headerLength);
  if (dataLength != 0) crc.calcData(data, dataLength);
  return crc.checksum();
}

}  // namespace

// ---- streams and entries ------------------------------------------------------------

void SectorOutputStream::reset() {
  status_ = storage_.startSector(range_, false);
  position_ = 0;
}

// Flushes the open sector as soon as it is full, even when no byte follows. With 1024-byte sectors
// 1008 bytes are data: an entry of 1500 bytes takes 1008 and 492, and one of exactly 1008 takes
// two sectors, the last with 0 used bytes.
void SectorOutputStream::write(const void* data, unsigned long length) {
  const auto* in = static_cast<const uint8_t*>(data);
  while (length != 0 && !status_.failed()) {
    const uint32_t room = range_.size - position_;
    const uint32_t n = static_cast<uint32_t>(std::min<unsigned long>(room, length));
    std::memcpy(range_.data + position_, in, n);
    position_ += n;
    in += n;
    length -= n;
    if (position_ == range_.size) {
      status_ = storage_.startSector(range_, true);
      position_ = 0;
      if (range_.size == 0) return;
    }
  }
}

// The last sector is still handed out with false; only the call after it answers true, with null
// and 0. The data lies in the storage's one buffer and lasts until the next sector is read or
// written.
bool SectorInputStream::read(const void** data, unsigned long* length) {
  if (done_) {
    *data = nullptr;
    *length = 0;
    return true;
  }
  ByteRange range;
  done_ = storage_.nextSector(position_, range);
  *data = range.data;
  *length = range.size;
  return false;
}

// Opening takes a sector id at once, which becomes the entry's id. Stream and buffer are shared,
// so an entry must be closed before another is opened or the storage is traversed.
NewEntry::NewEntry(CircularStorage& storage) : storage_(storage) {
  storage_.output_.reset();
  id_ = storage_.openSectorId();
}




// ---- storage ------------------------------------------------------------------------

CircularStorage::CircularStorage(const StorageOptions& options, IRandomAccessArea& area)
    : options_(options), area_(area), buffer_(options.sectorSize, 0), output_(*this) {
  if (options_.sectorSize <= SECTOR_HEADER_SIZE) {
    status_ = Code::INVALID_STATE;
    return;
  }
  if (options_.createNew != 0) {
    status_ = reinitialize_();
    return;
  }
  status_ = verify_();
  // Only a failed master CRC leads to the rebuild. A record with a good CRC but another magic or
  // sector size leaves the area unwritten and its code in status_.
  if (status_ == HistoryStatus::MASTER_CRC) status_ = recoverMaster_();
}

// A master record that fails its check loses nothing the sectors still hold: when any
// sector of this size passes its own check, the sectors are indexed as at a restart
// and the master record is written again; an area without one is formatted.
Status CircularStorage::recoverMaster_() {
  index_ = SectorIndex();
  damagedAtStart_ = 0;
  const Status st = indexSectors_();
  if (st.failed()) return st;
  if (damagedAtStart_ == index_.size()) {
    index_ = SectorIndex();
    damagedAtStart_ = 0;
    return reinitialize_();
  }
  writeMaster_();
  const Status written = area_.write(buffer_.data(), options_.sectorSize, 0);
  if (written.failed()) return written;
  masterRebuilt_ = true;
  index_.reindex();
  generator_.set(index_.newestId());
  return 0;
}

void CircularStorage::writeMaster_() {
  std::fill(buffer_.begin(), buffer_.end(), 0);
  put32(&buffer_[0], MASTER_MAGIC);
  put32(&buffer_[4], options_.sectorSize);
  put32(&buffer_[8], crc32(&buffer_[0], 8, nullptr, 0));
}

Status CircularStorage::indexSectors_() {
  const uint32_t S = options_.sectorSize;
  const uint32_t sectors = area_.size() / S;
  // Sector k lies at offset k * S: 4096 bytes with S = 1024 give ring sectors at 1024, 2048 and
  // 3072. A damaged one is still added, with its offset alone, so that the ring keeps its full
  // length.
  for (uint32_t k = 1; k < sectors; ++k) {
    const Status st = area_.read(buffer_.data(), S, k * S);
    if (st.failed()) return st;
    const uint32_t id = get32(&buffer_[0]), used = get32(&buffer_[4]), state = get32(&buffer_[8]);
    // The used length is checked first, because a damaged one could lead the CRC past the buffer's
    // end.
    const bool valid = used <= dataSize_() &&
                       get32(&buffer_[12]) == crc32(&buffer_[0], 12, &buffer_[SECTOR_HEADER_SIZE], used) &&
                       state <= SectorState::FREE;
    if (!valid) ++damagedAtStart_;
    index_.addSector(valid ? SectorInfo(k * S, id, state) : SectorInfo(k * S));
  }
  return 0;
}

void CircularStorage::putHeader_(uint32_t id, uint32_t used, uint32_t state) {
  put32(&buffer_[0], id);
  put32(&buffer_[4], used);
  put32(&buffer_[8], state);
  put32(&buffer_[12], crc32(&buffer_[0], 12, &buffer_[SECTOR_HEADER_SIZE], used));
}

Status CircularStorage::writeSector_(uint32_t offset) {
  putHeader_(0, 0, SectorState::FREE);
  return area_.write(buffer_.data(), options_.sectorSize, offset);
}

Status CircularStorage::reinitialize_() {
  const uint32_t S = options_.sectorSize;
  const uint32_t sectors = area_.size() / S;
  writeMaster_();
  if (sectors < 2) return Code::INVALID_STATE;  // no room for the master record and one entry
  Status st = area_.write(buffer_.data(), S, 0);
  if (st.failed()) return st;
  // writeSector_ replaces just the header, so without this the master record's bytes would stay in
  // the buffer for every sector that follows.
  std::fill(buffer_.begin(), buffer_.end(), 0);
  for (uint32_t k = 1; k < sectors; ++k) {
    st = writeSector_(k * S);
    if (st.failed()) return st;
    index_.addSector(SectorInfo(k * S));
  }
  index_.reindex();
  generator_.set(index_.newestId());
  return 0;
}

Status CircularStorage::verify_() {
  const uint32_t S = options_.sectorSize;
  const uint32_t sectors = area_.size() / S;
  if (sectors < 2) return Code::INVALID_STATE;
  Status st = area_.read(buffer_.data(), S, 0);
  if (st.failed()) return st;
  if (get32(&buffer_[8]) != crc32(&buffer_[0], 8, nullptr, 0)) return HistoryStatus::MASTER_CRC;
  if (get32(&buffer_[0]) != MASTER_MAGIC) return HistoryStatus::MASTER_MAGIC;
  if (get32(&buffer_[4]) != S) return HistoryStatus::MASTER_SECTOR_SIZE;
  st = indexSectors_();
  if (st.failed()) return st;
  index_.reindex();
  generator_.set(index_.newestId());
  return 0;
}

NewEntry CircularStorage::newEntry() {
  writtenIndex_ = SectorIndex::NONE;
  return NewEntry(*this);
}

Status CircularStorage::startSector(ByteRange& range, bool flush) {
  if (status_.failed()) {
    range = ByteRange();
    return status_;
  }
  range.data = &buffer_[SECTOR_HEADER_SIZE];
  range.size = dataSize_();
  // The full sector goes out before the next id is taken, as flushSector_ puts openSectorId_ into
  // its header.
  if (flush) status_ = flushSector_(dataSize_(), false);
  openSectorId_ = options_.idGenerator != nullptr ? options_.idGenerator->nextId() : generator_.nextId();
  return 0;
}

Status CircularStorage::endOpenSector(uint32_t usedBytes) {
  if (status_.failed()) return status_;
  status_ = flushSector_(usedBytes, true);
  openSectorId_ = 0;
  return status_;
}

// The state follows from whether the entry already has a written sector (writtenIndex_) and
// whether this one ends it: three sectors become FIRST, MIDDLE, LAST, a single one WHOLE. The
// index changes only after a successful write, so it never takes up a sector that the area
// refused.
Status CircularStorage::flushSector_(uint32_t usedBytes, bool final) {
  if (index_.size() == 0) return Code::INVALID_STATE;
  uint32_t target, state;
  if (writtenIndex_ == SectorIndex::NONE) {
    target = index_.nextSectorToWrite();
    state = final ? SectorState::WHOLE : SectorState::FIRST;
  } else {
    target = index_.nextSector(writtenIndex_);
    state = final ? SectorState::LAST : SectorState::MIDDLE;
  }
  putHeader_(openSectorId_, usedBytes, state);
  const Status st = area_.write(buffer_.data(), options_.sectorSize, index_[target].offset);
  if (st.failed()) return st;
  writtenIndex_ = target;
  index_.commitSector(target, openSectorId_, state);
  return 0;
}

// A position outside the index or a failed read ends the entry with an empty range, so the reading
// stream stops there.
bool CircularStorage::nextSector(uint32_t& position, ByteRange& range) {
  range = ByteRange();
  if (position >= index_.size()) return true;
  const uint32_t at = position;
  position = index_.nextSector(position);
  if (area_.read(buffer_.data(), options_.sectorSize, index_[at].offset).failed()) return true;
  range.data = &buffer_[SECTOR_HEADER_SIZE];
  range.size = std::min(get32(&buffer_[4]), dataSize_());
  return index_[at].isEndEntry();
}

// Follows the run from its first sector to its end sector and compares each header with the index.
// The count limits the loop to one round of the ring, so a run without an end sector answers
// false.
bool CircularStorage::intact_(uint32_t position) {
  uint32_t p = position;
  for (uint32_t n = 0; n < index_.size(); ++n) {
    const SectorInfo& info = index_[p];
    if (area_.read(buffer_.data(), options_.sectorSize, info.offset).failed()) return false;
    const uint32_t used = get32(&buffer_[4]);
    if (used > dataSize_() || get32(&buffer_[0]) != info.id || get32(&buffer_[8]) != info.state ||
        get32(&buffer_[12]) != crc32(&buffer_[0], 12, &buffer_[SECTOR_HEADER_SIZE], used))
      return false;
    if (info.isEndEntry()) return true;
    p = index_.nextSector(p);
  }
  return false;
}

// An entry is checked whole before the visitor sees it, so its sectors are read twice but no
// visitor gets the first half of a damaged entry. The visit count ends the walk even if the last
// entry is not met.
Status CircularStorage::traverse(IStorageVisitor& visitor) {
  damagedSkipped_ = 0;
  const auto fl = index_.firstLastEntry();
  if (fl.first == SectorIndex::NONE || fl.second == SectorIndex::NONE) return 0;
  uint32_t p = fl.first;
  for (uint32_t visits = 0; visits < index_.size(); ++visits) {
    if (!intact_(p)) {
      ++damagedSkipped_;
    } else {
      ReadOnlyEntry entry(*this, p, index_[p].id);
      if (!visitor.onNewEntry(entry)) break;
    }
    if (p == fl.second) break;
    p = index_.nextEntry(p);
  }
  return 0;
}

void CircularStorage::clear() {
  const auto fl = index_.firstLastEntry();
  if (fl.first == SectorIndex::NONE || fl.second == SectorIndex::NONE) return;
  const uint32_t end = index_.nextSectorToWrite();
  uint32_t p = fl.first;
  // Tested at the end because on a full ring the next sector to write can be the first one, and a
  // leading test would then clear nothing. The id generator is left alone, so ids go on growing
  // after a clear.
  do {
    writeSector_(index_[p].offset);
    index_.freeSector(p);
    p = index_.nextSector(p);
  } while (p != end);
  index_.reindex();
  index_.resetEntries();
}

// Sectors are copied raw with header and CRC, keeping their ids, which is why both sector sizes
// must be equal.
Status CircularStorage::copyFrom(CircularStorage& source) {
  if (source.options_.sectorSize != options_.sectorSize) return HistoryStatus::SECTOR_SIZE_MISMATCH;
  const uint32_t first = source.index_.firstLastEntry().first;
  if (first == SectorIndex::NONE || index_.size() == 0) return 0;
  const uint32_t end = source.index_.nextSectorToWrite();
  uint32_t target = index_.nextSectorToWrite();
  uint32_t p = first;
  do {
    const SectorInfo info = source.index_[p];
    // An empty storage answers 0 as its oldest id, so a first sector with id 1 or more passes,
    // while one with id 0 does not.
    if (info.id > oldestEntryInStorage()) {
      Status st = source.area_.read(buffer_.data(), options_.sectorSize, info.offset);
      if (st.failed()) return st;
      st = area_.write(buffer_.data(), options_.sectorSize, index_[target].offset);
      if (st.failed()) return st;
      index_.commitSector(target, info.id, info.state);
      target = index_.nextSector(target);
    }
    p = source.index_.nextSector(p);
  } while (p != end);
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
