// The alarm history's recorder, the registry service "kest.Vigil.History". It records
// each session change whose kind the alarm's definition records as a change record in
// its circular storage (256-byte sectors), passes every stored change to its
// observers, replays the stored entries to new observers, and clears the history.
//
// The storage lies in RAM (mode 1) or in data objects named "Vigil$<n>" that carry the
// instance name in their header and survive restarts (modes 0, 2, 3). At initialisation
// existing objects are found again; a changed memory type moves the object, a changed
// size or buffer carries the entries into new objects under the next free names.
//
// A failed write to the storage is logged once (0xC0901333 with the area's status);
// the change is not passed on, and the storage is rebuilt over the same area by
// verification before the next change, so every transaction id observers see is real.
// One lock serialises recording, subscribing, clearing and the storage's replacement;
// observers are called with it held, except for a replay-only subscription (the
// export): its entries are replayed from a copy of the area taken under the lock, so a
// change recorded meanwhile waits only for that copy and is not part of the replay. When
// no copy can be made, the replay runs under the lock as for the other kinds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "history/AlarmHistoryService.hpp"
#include "history/CircularStorage.hpp"
#include "history/DataObject.hpp"
#include "history/HistoryConfiguration.hpp"
#include "history/RandomAccessArea.hpp"
#include "history/WatchedArea.hpp"
#include "kest/Service.hpp"
#include "kv/Mutex.hpp"

namespace kest {
namespace KsAlarm {

struct SessionChanged;
class SerializedChange;

class HistoryService final : public ServiceBase<IAlarmHistoryService> {
 public:
  static constexpr const char* SERVICE_NAME = "kest.Vigil.History";
  static constexpr const char* OBJECT_NAME = "Vigil";
  static constexpr uint32_t SECTOR_SIZE = 256;

  HistoryService();
  ~HistoryService() override;

  // 0, or 0xC092E00A when no usable storage could be built (after its log event).
  Status initialize(const std::string& instanceName, const HistoryConfiguration& configuration);
  // Records the change when its kind is 2 to 6 and the alarm records that kind.
  void record(const SessionChanged& change);
  // Stores one record and passes it on (the second half of record).
  void store(const SerializedChange& change);

  int32_t subscribe(IHistoryObserver& observer, HistorySubscriptionKind::Enum kind) override;
  int32_t unsubscribe(IHistoryObserver& observer) override;
  void clearHistory() override;

  // Read-outs for diagnostics and tests.
  bool hasStorage() const { return storage_ != nullptr; }
  const DataObjectIndex& objects() const { return index_; }
  uint32_t oldestEntryId();
  uint32_t newestId();

 private:
  Status prepareObjects_(const std::string& name, const HistoryConfiguration& configuration);
  Status checkObjects_(const std::string& name, DataObjectMemoryKind::Enum kind, bool buffered,
                       const HistoryConfiguration& configuration);
  Status changeStorage_(const std::string& name, DataObjectMemoryKind::Enum kind, uint32_t memorySize,
                        uint32_t bufferSize);
  // A replay over a copy of the area; false when no copy could be made.
  bool replayCopy_(IHistoryObserver& observer);
  void store_(const SerializedChange& change);  // with the lock held and a storage
  static std::unique_ptr<IRandomAccessArea> makeArea_(const DataObjectIndex& index);
  void logEvent_(int32_t status);
  void logEvent_(int32_t origin, int32_t status);

  KV::Core::Mutex lock_;
  std::unique_ptr<CircularStorage> storage_;
  std::unique_ptr<WatchedArea> area_;
  uint32_t areaSerial_ = 0;  // counts the areas taken, so that a copy sees a change of area
  DataObjectIndex index_;
  std::vector<IHistoryObserver*> observers_;
  bool rebuild_ = false;         // a write failed: rebuild the storage before the next record
  bool failureLogged_ = false;   // the failure has been logged
  bool damageLogged_ = false;    // damaged entries left out have been logged
};

}  // namespace KsAlarm
}  // namespace kest
