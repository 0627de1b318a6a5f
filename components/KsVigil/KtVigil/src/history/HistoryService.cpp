// Initialising, recording, replaying and clearing the alarm history.
#include "history/HistoryService.hpp"
#include <algorithm>
#include "history/HistoryStatus.hpp"
#include "history/MemoryAreas.hpp"
#include "history/SerializedChange.hpp"
#include "kest/Log.hpp"
#include "session/AlarmSession.hpp"
#include "session/ChangeFilter.hpp"

namespace kest {
namespace KsAlarm {
namespace {

// Records alarm changes in a circular storage that lies on a memory area, either plain RAM or a
// data object with or without a buffer object. initialize chooses or converts the area and opens
// the storage on it; after that record and store write entries and tell the observers, and
// subscribe replays what is stored. lock_ guards storage_, area_ and observers_, and while
// storage_ is null changes are dropped. The storage refers to the area, so storage_ must go before
// area_ is replaced.
StorageOptions options(bool createNew) {
  StorageOptions o;
  o.sectorSize = HistoryService::SECTOR_SIZE;
  o.createNew = createNew ? 1u : 0u;
  return o;
}

// The recording setting of a change kind; 0 for kinds that are never recorded.
uint32_t recordingMask(uint32_t kind) {
  switch (kind) {
    case 2: return Recording::INACTIVE_TO_ACTIVE;
    case 3: return Recording::ACTIVE_TO_INACTIVE;
    case 4: return Recording::UNACKNOWLEDGED_TO_ACKNOWLEDGED;
    case 5: return Recording::ACKNOWLEDGED_TO_UNACKNOWLEDGED;
    case 6: return Recording::UPDATE;
    default: return 0;
  }
}

// Turns stored entries back into changes for an observer. An entry that does not parse is passed
// over and the visitor still returns true. The oldest id is given as 0, which HistoryList takes as
// nothing to drop.
class ReplayVisitor final : public IStorageVisitor {
 public:
  explicit ReplayVisitor(IHistoryObserver& observer) : observer_(observer) {}
  bool onNewEntry(ReadOnlyEntry& entry) override {
    SerializedChange change;
    if (change.parseFrom(entry.stream()) == 0) observer_.onNewTransaction(entry.id(), change, 0);
    return true;
  }

 private:
  IHistoryObserver& observer_;
};

}  // namespace

HistoryService::HistoryService() : ServiceBase<IAlarmHistoryService>(SERVICE_NAME) {}
HistoryService::~HistoryService() {
  storage_.reset();
  area_.reset();
}

void HistoryService::logEvent_(int32_t status) { Log::event(status, registry_).send(); }
void HistoryService::logEvent_(int32_t origin, int32_t status) { Log::event(origin, status, registry_).send(); }

// The header size is passed on so that the storage starts behind the object's own header and does
// not overwrite it.
std::unique_ptr<IRandomAccessArea> HistoryService::makeArea_(const DataObjectIndex& index) {
  if (index.hasBuffer())
    return std::unique_ptr<IRandomAccessArea>(
        new BufferedObjectMemoryArea(index.object(), index.buffer(), index.headerSize()));
  return std::unique_ptr<IRandomAccessArea>(new DataObjectMemoryArea(index.object(), index.headerSize()));
}

Status HistoryService::initialize(const std::string& instanceName, const HistoryConfiguration& configuration) {
  if (configuration.storageMode == StorageMode::RAM) {
    std::unique_ptr<IRandomAccessArea> area(new InMemoryArea(configuration.memorySize));
    KV::Core::MutexLock guard(lock_);
    storage_.reset();
    area_.reset(new WatchedArea(std::move(area)));
    // Tells a replayCopy_ that is between two pieces that its area has been replaced; it then
    // gives up instead of mixing two areas in one copy.
    ++areaSerial_;
  } else {
    const Status st = prepareObjects_(instanceName, configuration);
    if (st.failed()) return st;
  }
  KV::Core::MutexLock guard(lock_);
  std::unique_ptr<CircularStorage> storage(new CircularStorage(options(false), *area_));
  rebuild_ = failureLogged_ = damageLogged_ = false;
  // With storage_ left null, record and store do nothing and the id queries give 0 until a later
  // initialize succeeds.
  if (storage->status().failed()) {
    storage_.reset();
    logEvent_(storage->status(), HistoryStatus::EV_OPEN_FAILED);
    return HistoryStatus::MEMORY_INIT;
  }
  if (storage->masterRebuilt()) logEvent_(HistoryStatus::EV_MASTER_REBUILT);
  if (storage->damagedSectorsAtStart() != 0) {
    logEvent_(HistoryStatus::EV_ENTRY_DAMAGED);
    // Damage is logged once per initialize; later replays test this flag first.
    damageLogged_ = true;
  }
  storage_ = std::move(storage);
  return 0;
}

Status HistoryService::prepareObjects_(const std::string& name, const HistoryConfiguration& configuration) {
  const auto kind = configuration.storageMode == StorageMode::OBJECT_USER_ROM ? DataObjectMemoryKind::USER_ROM
                                                                               : DataObjectMemoryKind::USER_RAM;
  // Buffered mode with a buffer size of 0 is handled as a plain object in user RAM, without a
  // buffer object.
  const bool buffered = configuration.storageMode == StorageMode::BUFFERED_OBJECT && configuration.bufferSize != 0;
  Status found = index_.find(OBJECT_NAME, name);
  if (found.failed() && found != HistoryStatus::OBJECT_NOT_FOUND) {
    logEvent_(found, HistoryStatus::EV_OPEN_FAILED);
    return HistoryStatus::MEMORY_INIT;
  }
  // The history object whose tag was damaged (its description and its storage's master
  // record intact) is taken again instead of being left beside a new, empty one.
  if (found == HistoryStatus::OBJECT_NOT_FOUND && index_.hasOrphan()) {
    uint8_t magic[4] = {};
    // The storage's master record follows the header, whose size depends on the length of the
    // name, so the word is looked for where an object of this name would have it. The bytes are
    // joined lowest first: 01 02 03 04 would give 0x04030201.
    const uint32_t at = DataObjectIndex::requiredHeaderSize(static_cast<uint32_t>(name.size()));
    const DataObject& orphan = index_.orphan();
    const bool read = orphan.size() >= at + 4 && !orphan.read(magic, 4, at).failed();
    const uint32_t word = static_cast<uint32_t>(magic[0]) | static_cast<uint32_t>(magic[1]) << 8 |
                          static_cast<uint32_t>(magic[2]) << 16 | static_cast<uint32_t>(magic[3]) << 24;
    if (read && word == CircularStorage::MASTER_MAGIC && !index_.adoptOrphan().failed()) {
      logEvent_(HistoryStatus::EV_OBJECT_REPAIRED);
      found = 0;
    }
  }
  if (found.failed()) {
    // A buffer object without its history object carries nothing over: it goes once
    // the new objects stand.
    const bool orphan = index_.hasBuffer();
    // The handle is copied before create puts the new objects into index_, as the old buffer could
    // not be reached through it afterwards.
    DataObject orphanBuffer = index_.buffer();
    const Status st = index_.create(OBJECT_NAME, name, kind, configuration.memorySize,
                                    DataObjectMemoryKind::USER_ROM, buffered ? configuration.bufferSize : 0);
    if (st.failed()) {
      logEvent_(st, HistoryStatus::EV_CREATE_FAILED);
      return HistoryStatus::MEMORY_INIT;
    }
    if (orphan) orphanBuffer.remove();
  } else {
    const Status st = checkObjects_(name, kind, buffered, configuration);
    if (st.failed()) return st;
  }
  std::unique_ptr<IRandomAccessArea> area = makeArea_(index_);
  KV::Core::MutexLock guard(lock_);
  storage_.reset();
  area_.reset(new WatchedArea(std::move(area)));
  ++areaSerial_;
  return 0;
}

// Compares the objects found with the configuration and takes the cheapest way to match them. If
// only the memory kind differs, the object is relocated in place; a different payload size, buffer
// size or presence of a buffer needs new objects and a copy of the entries through changeStorage_.
Status HistoryService::checkObjects_(const std::string& name, DataObjectMemoryKind::Enum kind, bool buffered,
                                     const HistoryConfiguration& configuration) {
  if (index_.objectPayload() == configuration.memorySize && index_.hasBuffer() == buffered) {
    if (buffered && index_.bufferPayload() != configuration.bufferSize)
      return changeStorage_(name, kind, configuration.memorySize, configuration.bufferSize);
    if (index_.object().kind() == kind) return 0;
    logEvent_(HistoryStatus::EV_OBJECT_MOVED);
    const Status st = index_.object().relocate(kind);
    if (st.failed()) {
      logEvent_(st, HistoryStatus::EV_MOVE_FAILED);
      return HistoryStatus::MEMORY_INIT;
    }
    return 0;
  }
  return changeStorage_(name, kind, configuration.memorySize, buffered ? configuration.bufferSize : 0);
}

// Builds the new objects beside the old ones, copies the entries over and deletes the old objects
// last. Until that deletion the old objects hold the history, so a failure at any step removes the
// new objects and puts the old index back.
Status HistoryService::changeStorage_(const std::string& name, DataObjectMemoryKind::Enum kind, uint32_t memorySize,
                                      uint32_t bufferSize) {
  logEvent_(HistoryStatus::EV_STORAGE_CHANGED);
  DataObjectIndex old = index_;
  int32_t failure = 0;
  Status st = 0;
  {
    // Both areas and both storages live only in this block; they must be gone before the old
    // objects are removed below.
    std::unique_ptr<IRandomAccessArea> oldArea = makeArea_(old);
    CircularStorage oldStorage(options(false), *oldArea);
    if (oldStorage.status().failed()) {
      logEvent_(oldStorage.status(), HistoryStatus::EV_OPEN_OLD_FAILED);
      return HistoryStatus::MEMORY_INIT;
    }
    st = index_.create(OBJECT_NAME, name, kind, memorySize, DataObjectMemoryKind::USER_ROM, bufferSize);
    if (st.failed()) {
      // What was made of the new objects goes, or it would be found in place of the old.
      index_.remove();
      index_ = old;
      logEvent_(st, HistoryStatus::EV_CREATE_NEW_FAILED);
      return HistoryStatus::MEMORY_INIT;
    }
    std::unique_ptr<IRandomAccessArea> newArea = makeArea_(index_);
    // The new storage is created afresh, while the old one above is opened as it stands.
    CircularStorage newStorage(options(true), *newArea);
    if (newStorage.status().failed()) {
      st = newStorage.status();
      failure = HistoryStatus::EV_FORMAT_NEW_FAILED;
    } else {
      st = newStorage.copyFrom(oldStorage);
      if (st.failed()) failure = HistoryStatus::EV_COPY_FAILED;
    }
  }
  if (failure == 0) {
    // The old areas are gone, so nothing holds the old objects any more.
    st = old.remove();
    if (st.failed()) failure = HistoryStatus::EV_DELETE_OLD_FAILED;
  }
  if (failure != 0) {
    index_.remove();
    index_ = old;
    logEvent_(st, failure);
    return HistoryStatus::MEMORY_INIT;
  }
  return 0;
}

// Changes without a session, of a kind that has no recording setting, or switched off in the
// session's properties end here, before the lock is taken. store has no such filter and writes
// whatever it is given.
void HistoryService::record(const SessionChanged& change) {
  const uint32_t mask = recordingMask(change.kind);
  if (mask == 0 || !change.session || !change.session->properties().records(mask)) return;
  KV::Core::MutexLock guard(lock_);
  if (!storage_) return;
  store_(SerializedChange(change));
}

void HistoryService::store(const SerializedChange& change) {
  KV::Core::MutexLock guard(lock_);
  if (storage_) store_(change);
}

void HistoryService::store_(const SerializedChange& change) {
  // After a failed write the storage is opened anew from the area before the next change is
  // written. If that fails too, this change is dropped and rebuild_ stays set, so the next one
  // tries again.
  if (rebuild_) {
    std::unique_ptr<CircularStorage> rebuilt(new CircularStorage(options(false), *area_));
    if (rebuilt->status().failed()) return;
    storage_ = std::move(rebuilt);
    rebuild_ = false;
  }
  NewEntry entry = storage_->newEntry();
  // A record that fits the open sector is written straight into it.
  const ByteRange room = entry.room();
  // A null end means that the record did not fit or that there was no room, and it then goes
  // through the entry's stream. Otherwise the pointer difference is the record's length: an end
  // 120 bytes behind room.data reserves 120.
  const uint8_t* end = room.size != 0 ? change.serializeInto(room.data, room.size) : nullptr;
  if (end != nullptr)
    entry.reserve(static_cast<uint32_t>(end - room.data));
  else
    change.serializeTo(entry.stream());
  const Status st = entry.close();
  if (st.failed()) {
    // Logged for the first failure of a row only; the next successful write arms it again.
    // Observers are not told of a change that was not stored.
    if (!failureLogged_) logEvent_(st, HistoryStatus::EV_OPEN_FAILED);
    failureLogged_ = true;
    rebuild_ = true;
    return;
  }
  failureLogged_ = false;
  // Asked after the write, because the new entry may have pushed out old ones; observers use the
  // id to drop the same entries.
  const uint32_t oldest = storage_->oldestEntryInStorage();
  // Called with lock_ held, so an observer must not subscribe, unsubscribe or store from here.
  for (IHistoryObserver* observer : observers_) observer->onNewTransaction(entry.id(), change, oldest);
}

// Replays from a private copy, so that the observer runs without lock_. True means done, also when
// there is no storage to replay; false means that no usable copy came about, and subscribe then
// replays under the lock.
bool HistoryService::replayCopy_(IHistoryObserver& observer) {
  uint32_t size = 0;
  uint32_t serial = 0;
  {
    KV::Core::MutexLock guard(lock_);
    if (!storage_) return true;
    size = area_->size();
    serial = areaSerial_;
  }
  // Made (and its pages touched) before the lock is taken again.
  std::unique_ptr<InMemoryArea> copy(new InMemoryArea(size));
  if (copy->size() != size) return false;
  // The area is copied in pieces, each under the lock, so that a record waits at most
  // for one piece; the ranges written meanwhile are read again at the end, under the
  // lock, and the copy is the area as it is then.
  constexpr uint32_t PIECE = 64u * 1024u;
  bool watched = false;
  auto unwatch = [&] {
    bool overflowed = false;
    if (watched) area_->stop(overflowed);
  };
  // An area of 150000 bytes is read in three pieces, at 0, 65536 and 131072, the last one 18928
  // bytes long. The watch starts under the same hold of the lock as the first read, so no write
  // slips in between.
  for (uint32_t at = 0; at < size; at += PIECE) {
    KV::Core::MutexLock guard(lock_);
    if (areaSerial_ != serial) return false;  // another area: its watch went with it
    if (!watched && !area_->watch()) break;  // the copy is taken whole at the end
    watched = true;
    if (!storage_ || area_->read(copy->data() + at, std::min(PIECE, size - at), at).failed()) {
      unwatch();
      return !storage_;
    }
  }
  {
    KV::Core::MutexLock guard(lock_);
    if (areaSerial_ != serial) return false;
    // Starts as true so that a copy without a watch is read whole, just as after an overflow of
    // the recorded ranges.
    bool overflowed = true;
    const std::vector<WatchedArea::Range>* written = watched ? &area_->stop(overflowed) : nullptr;
    if (!storage_) return true;
    if (overflowed) {
      if (area_->read(copy->data(), size, 0).failed()) return false;
    } else {
      for (const WatchedArea::Range& r : *written)
        if (area_->read(copy->data() + r.offset, r.length, r.offset).failed()) return false;
    }
  }
  CircularStorage snapshot(options(false), *copy);
  if (snapshot.status().failed()) return false;
  ReplayVisitor replay(observer);
  snapshot.traverse(replay);
  if (snapshot.damagedEntriesSkipped() != 0) {
    KV::Core::MutexLock guard(lock_);
    if (!damageLogged_) logEvent_(HistoryStatus::EV_ENTRY_DAMAGED);
    damageLogged_ = true;
  }
  return true;
}

int32_t HistoryService::subscribe(IHistoryObserver& observer, HistorySubscriptionKind::Enum kind) {
  // A replay without live changes runs over a copy of the area taken under the lock, so
  // that recording waits only for the copy, not for the observer's work on every entry.
  if (kind == HistorySubscriptionKind::REPLAY_ONLY && replayCopy_(observer)) return 0;
  KV::Core::MutexLock guard(lock_);
  if (kind == HistorySubscriptionKind::REPLAY_AND_LIVE || kind == HistorySubscriptionKind::REPLAY_ONLY) {
    if (storage_) {
      ReplayVisitor replay(observer);
      storage_->traverse(replay);
      if (storage_->damagedEntriesSkipped() != 0 && !damageLogged_) {
        logEvent_(HistoryStatus::EV_ENTRY_DAMAGED);
        damageLogged_ = true;
      }
    }
  }
  // Joins under the same hold of the lock as the replay above, so that no change is missed or told
  // twice between the stored entries and the live ones.
  if (kind == HistorySubscriptionKind::REPLAY_AND_LIVE || kind == HistorySubscriptionKind::LIVE_ONLY)
    observers_.push_back(&observer);
  return 0;
}

int32_t HistoryService::unsubscribe(IHistoryObserver& observer) {
  KV::Core::MutexLock guard(lock_);
  // Removes one registration per call; subscribe does not look for duplicates, so an observer that
  // joined twice must leave twice.
  for (auto it = observers_.begin(); it != observers_.end(); ++it) {
    if (*it == &observer) {
      observers_.erase(it);
      break;
    }
  }
  return 0;
}

void HistoryService::clearHistory() {
  KV::Core::MutexLock guard(lock_);
  if (storage_) storage_->clear();
  // Observers are told even when there is no storage, so their own copies are emptied in either
  // case.
  for (IHistoryObserver* observer : observers_) observer->onClearHistory();
}

uint32_t HistoryService::oldestEntryId() {
  KV::Core::MutexLock guard(lock_);
  return storage_ ? storage_->oldestEntryInStorage() : 0;
}

uint32_t HistoryService::newestId() {
  KV::Core::MutexLock guard(lock_);
  return storage_ ? storage_->newestIdInStorage() : 0;
}

}  // namespace KsAlarm
}  // namespace kest
