// The open-addressed position index: growth by rehashing into a doubled table, and
// removal by shifting the following entries of the probe run back into the gap.
#include "session/PositionIndex.hpp"
#include "kest/Memory.hpp"

namespace kest {
namespace KsAlarm {

PositionIndex::~PositionIndex() {
  if (slots_ != nullptr) kest_free(slots_);
}

uint32_t PositionIndex::hashOf(uint32_t key) {
  // Fibonacci hashing, its high bits folded down onto the bits the table's mask keeps:
  // ids that follow each other spread over the table.
  const uint32_t h = key * 0x9E3779B1u;
  return h ^ (h >> 15);
}

uint32_t PositionIndex::hashOf(llvm::StringRef text) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return hashOf(h);
}

bool PositionIndex::reserve(uint32_t count) {
  uint32_t capacity = 16;
  while (capacity < count * 2u) capacity *= 2;
  if (slots_ != nullptr && capacity <= mask_ + 1) return true;
  Slot* fresh = static_cast<Slot*>(kest_malloc(sizeof(Slot) * capacity));
  if (fresh == nullptr) return false;
  for (uint32_t i = 0; i < capacity; ++i) fresh[i].position = EMPTY;
  Slot* old = slots_;
  const uint32_t oldCapacity = old != nullptr ? mask_ + 1 : 0;
  slots_ = fresh;
  mask_ = capacity - 1;
  for (uint32_t i = 0; i < oldCapacity; ++i) {
    if (old[i].position == EMPTY) continue;
    uint32_t at = old[i].hash & mask_;
    while (slots_[at].position != EMPTY) at = (at + 1) & mask_;
    slots_[at] = old[i];
  }
  if (old != nullptr) kest_free(old);
  return true;
}

bool PositionIndex::insert(uint32_t hash, uint32_t position) {
  if (slots_ == nullptr || (count_ + 1) * 2 > mask_ + 1) return false;
  uint32_t at = hash & mask_;
  while (slots_[at].position != EMPTY) at = (at + 1) & mask_;
  slots_[at].hash = hash;
  slots_[at].position = position;
  ++count_;
  return true;
}

PositionIndex::Slot* PositionIndex::find_(uint32_t hash, uint32_t position) const {
  if (slots_ == nullptr) return nullptr;
  for (uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if (s.position == EMPTY) return nullptr;
    if (s.hash == hash && s.position == position) return &s;
  }
}

void PositionIndex::repoint(uint32_t hash, uint32_t from, uint32_t to) {
  if (Slot* s = find_(hash, from)) s->position = to;
}

void PositionIndex::erase(uint32_t hash, uint32_t position) {
  Slot* s = find_(hash, position);
  if (s == nullptr) return;
  uint32_t gap = static_cast<uint32_t>(s - slots_);
  for (uint32_t i = (gap + 1) & mask_;; i = (i + 1) & mask_) {
    Slot& next = slots_[i];
    if (next.position == EMPTY) break;
    // An entry moves back into the gap when its home lies cyclically outside (gap, i].
    const uint32_t home = next.hash & mask_;
    const bool homeInRun = gap <= i ? (home > gap && home <= i) : (home > gap || home <= i);
    if (homeInRun) continue;
    slots_[gap] = next;
    gap = i;
  }
  slots_[gap].position = EMPTY;
  --count_;
}

void PositionIndex::clear() {
  if (slots_ != nullptr)
    for (uint32_t i = 0; i <= mask_; ++i) slots_[i].position = EMPTY;
  count_ = 0;
}

}  // namespace KsAlarm
}  // namespace kest
