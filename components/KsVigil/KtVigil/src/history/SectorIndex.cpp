// Re-indexing of the sector ring, in full and incrementally after a written entry.
#include "history/SectorIndex.hpp"

namespace kest {
namespace KsAlarm {

void SectorIndex::addSector(const SectorInfo& info) {
  sectors_.push_back(info);
  tidy_state_ = false;
}

void SectorIndex::freeSector(uint32_t position) {
  sectors_[position].free();
  tidy_state_ = false;
}

void SectorIndex::commitSector(uint32_t position, uint32_t id, uint32_t state) {
  if (id > newestId_) newestId_ = id;
  const bool starts = state == SectorState::WHOLE || state == SectorState::FIRST;
  if (starts) {
    if (entryStart_ != NONE || position != nextSectorToWrite() || id <= completedId_) tidy_state_ = false;
    entryStart_ = position;
    entrySectors_ = 1;
  } else if (entryStart_ != NONE && position == advance_(entryLastPosition_) && id > entryLastId_) {
    ++entrySectors_;
  } else {
    tidy_state_ = false;
  }
  entryLastPosition_ = position;
  entryLastId_ = id;
  sectors_[position].commit(id, state);
  if (state != SectorState::WHOLE && state != SectorState::LAST) return;
  const uint32_t start = entryStart_;
  entryStart_ = NONE;
  lastIncremental_ = false;
  if (tidy_state_ && start != NONE && entrySectors_ < sectors_.size() && sectors_[start].isStartEntry()) {
    lastIncremental_ = completeIncrementally_(start, position);
    if (lastIncremental_) return;
  }
  reindex();
}

// The completed entry of entrySectors_ sectors runs from `start` to `end`.
bool SectorIndex::completeIncrementally_(uint32_t start, uint32_t end) {
  // The rest of an entry whose first sectors were overwritten.
  uint32_t p = advance_(end);
  while (p != start && (sectors_[p].state == SectorState::MIDDLE || sectors_[p].state == SectorState::LAST)) {
    sectors_[p].free();
    p = advance_(p);
  }
  if (first_ == NONE) {
    first_ = start;
  } else {
    bool overwritten = false;
    for (uint32_t q = start, i = 0; i < entrySectors_; ++i, q = advance_(q))
      if (q == first_) { overwritten = true; break; }
    if (overwritten) {
      // The next entry in ring order is now the oldest: entries behind the new one
      // rise in id, only free sectors lie between.
      while (p != start && !sectors_[p].isStartEntry()) p = advance_(p);
      first_ = p;
    }
  }
  last_ = start;
  newestId_ = sectors_[end].id;
  completedId_ = newestId_;
  return true;
}

void SectorIndex::reindex() {
  entryStart_ = NONE;
  if (sectors_.empty()) {
    tidy_state_ = true;
    completedId_ = newestId_;
    return;
  }
  const uint32_t s = findOldestSector_();
  uint32_t smallest = 0xFFFFFFFFu, largest = 0;
  uint32_t first = NONE, last = NONE;
  bool inside = false;
  uint32_t begin = 0;
  uint32_t p = s;
  bool started = false;
  auto complete = [&](uint32_t at, uint32_t id) {
    if (id < smallest) { first = at; smallest = id; }
    if (id > largest) { last = at; largest = id; }
  };
  while (!started || p != s) {
    started = true;
    SectorInfo& info = sectors_[p];
    if (!inside) {
      if (info.state == SectorState::WHOLE) {
        complete(p, info.id);
      } else if (info.state == SectorState::FIRST) {
        begin = p;
        inside = true;
      } else {
        info.free();
      }
      p = advance_(p);
    } else if (info.state == SectorState::MIDDLE) {
      p = advance_(p);
    } else if (info.state == SectorState::LAST) {
      complete(begin, info.id);
      inside = false;
      p = advance_(p);
    } else {
      freeFromUntil(begin, p);
      inside = false;  // examine p again
      if (p == s) break;
    }
  }
  // An entry still open where the walk came round again never got its last sector
  // (or that sector failed its check): it is no entry.
  if (inside) freeFromUntil(begin, p);
  newestId_ = largest;
  if (first == NONE || last == NONE) first = last = NONE;
  first_ = first;
  last_ = last;
  completedId_ = newestId_;
  tidy_state_ = tidy_();
}

// Every sector free or part of a complete entry, and from the oldest entry on, entries
// with rising ids up to the newest, then only free sectors.
bool SectorIndex::tidy_() const {
  const uint32_t n = size();
  if (first_ == NONE) {
    for (const SectorInfo& info : sectors_)
      if (info.state != SectorState::FREE) return false;
    return true;
  }
  uint32_t p = first_, seen = 0, previous = 0;
  bool behindNewest = false;
  while (seen < n) {
    const SectorInfo& info = sectors_[p];
    if (info.state == SectorState::FREE) {
      p = advance_(p);
      ++seen;
      continue;
    }
    if (behindNewest || !info.isStartEntry()) return false;
    const uint32_t start = p;
    uint32_t length = 1;
    while (sectors_[p].state != SectorState::WHOLE && sectors_[p].state != SectorState::LAST) {
      p = advance_(p);
      ++length;
      if (length > n - seen) return false;
      if (sectors_[p].state != SectorState::MIDDLE && sectors_[p].state != SectorState::LAST) return false;
    }
    const uint32_t id = sectors_[p].id;
    if (seen != 0 && id <= previous) return false;
    previous = id;
    if (start == last_) behindNewest = true;
    p = advance_(p);
    seen += length;
  }
  return behindNewest;
}

void SectorIndex::resetEntries() {
  first_ = last_ = NONE;
  entryStart_ = NONE;
  tidy_state_ = tidy_();
}

uint32_t SectorIndex::nextEntry(uint32_t position) const {
  if (position == NONE || sectors_.empty()) return position;
  for (uint32_t p = advance_(position); p != position; p = advance_(p))
    if (sectors_[p].isStartEntry()) return p;
  return position;
}

uint32_t SectorIndex::nextSectorToWrite() const {
  if (last_ == NONE || sectors_.empty()) return 0;
  uint32_t p = advance_(last_);
  while (p != last_ && (sectors_[p].state == SectorState::MIDDLE || sectors_[p].state == SectorState::LAST))
    p = advance_(p);
  return p;
}

void SectorIndex::freeFromUntil(uint32_t from, uint32_t until) {
  if (from == until) {
    sectors_[from].free();
    return;
  }
  for (uint32_t p = from; p != until; p = advance_(p)) sectors_[p].free();
}

uint32_t SectorIndex::findOldestSector_() const {
  uint32_t best = 0;
  for (uint32_t p = 1; p < sectors_.size(); ++p)
    if (sectors_[p].id < sectors_[best].id) best = p;
  return best;
}

}  // namespace KsAlarm
}  // namespace kest
