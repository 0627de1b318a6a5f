// The RAM picture of a circular storage's entry sectors: per sector its id, state and
// area offset, and from them where the oldest and the newest complete entry begin and
// the newest id. A full re-index finds both by the ids alone and frees the sectors of
// entries that were partly overwritten or never completed; it walks the whole ring, so
// the storage runs it at start-up, after verification, clearing and copying.
//
// Ordinary writing keeps the index up to date incrementally: when an entry that was
// written from nextSectorToWrite is completed, the orphaned rest of the entry it
// overwrote is freed, the oldest entry moves on past it when it was overwritten, and
// the new entry becomes the newest, with exactly the result a full re-index would give.
// That holds while the ring is tidy (each sector free or part of a complete entry, the
// entries' ids rising in ring order from the oldest to the newest, only free sectors
// behind the newest); every other commit (an entry as long as the ring, ids that do
// not rise, a sector out of turn, an index changed by other means) falls back to the
// full re-index, which also tells whether the ring is tidy again.
#pragma once
#include <cstdint>
#include <utility>
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace KsAlarm {

namespace SectorState {
enum Enum : uint32_t { WHOLE = 0, FIRST = 1, MIDDLE = 2, LAST = 3, FREE = 4 };
}

struct SectorInfo {
  uint32_t id = 0;
  uint32_t state = SectorState::FREE;
  uint32_t offset = 0;

  explicit SectorInfo(uint32_t offset) : offset(offset) {}
  SectorInfo(uint32_t offset, uint32_t id, uint32_t state) : id(id), state(state), offset(offset) {}
  void commit(uint32_t newId, uint32_t newState) { id = newId; state = newState; }
  void free() { id = 0; state = SectorState::FREE; }
  bool isStartEntry() const { return state == SectorState::WHOLE || state == SectorState::FIRST; }
  bool isEndEntry() const { return state == SectorState::WHOLE || state == SectorState::LAST; }
};

class SectorIndex {
 public:
  static constexpr uint32_t NONE = 0xFFFFFFFFu;

  void addSector(const SectorInfo& info);
  // Takes the sector's id and state; completing an entry (state 0 or 3) updates the
  // oldest and newest entries.
  void commitSector(uint32_t position, uint32_t id, uint32_t state);
  void freeSector(uint32_t position);
  void reindex();
  void resetEntries();

  std::pair<uint32_t, uint32_t> firstLastEntry() const {
    if (sectors_.empty()) return {NONE, NONE};
    return {first_, last_};
  }
  uint32_t nextSector(uint32_t position) const { return position == NONE ? NONE : advance_(position); }
  uint32_t nextEntry(uint32_t position) const;
  uint32_t nextSectorToWrite() const;
  void freeFromUntil(uint32_t from, uint32_t until);

  uint32_t size() const { return static_cast<uint32_t>(sectors_.size()); }
  const SectorInfo& operator[](uint32_t position) const { return sectors_[position]; }
  uint32_t newestId() const { return newestId_; }
  // Whether the last completed entry was taken in incrementally (diagnostics, tests).
  bool lastCommitIncremental() const { return lastIncremental_; }

  uint32_t findOldestSector_() const;

 private:
  uint32_t advance_(uint32_t p) const { return p + 1 == sectors_.size() ? 0 : p + 1; }
  bool completeIncrementally_(uint32_t start, uint32_t end);
  bool tidy_() const;

  llvm::SmallVector<SectorInfo, 32> sectors_;
  uint32_t first_ = NONE;
  uint32_t last_ = NONE;
  uint32_t newestId_ = 0;
  // The entry being committed: its first position, its sector count, the id committed
  // last; a commit out of this order marks the index untidy.
  uint32_t entryStart_ = NONE;
  uint32_t entrySectors_ = 0;
  uint32_t entryLastId_ = 0;
  uint32_t entryLastPosition_ = NONE;
  uint32_t completedId_ = 0;  // newest complete id as of the last completion
  bool tidy_state_ = true;
  bool lastIncremental_ = false;
};

}  // namespace KsAlarm
}  // namespace kest
