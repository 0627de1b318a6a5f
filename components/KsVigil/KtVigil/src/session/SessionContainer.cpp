// Entry storage of a session table: 32 inline, then a heap array that doubles, with the
// hashed position indexes of a grown table and the collection of finished entries.
#include "session/SessionContainer.hpp"
#include <algorithm>
#include <new>
#include "kest/Memory.hpp"
#include "session/SessionShared.hpp"

namespace kest {
namespace KsAlarm {

namespace {
bool finished(const AlarmSession& s) { return s.state().isClosed() && s.holdCount() == 0; }
}  // namespace

SessionContainer::~SessionContainer() {
  clear();
  if (heap_ != nullptr) kest_free(heap_);
}

bool SessionContainer::grow_() {
  const uint32_t capacity = capacity_ * 2;
  void* mem = kest_malloc(sizeof(SessionEntry) * capacity);
  if (mem == nullptr) return false;
  SessionEntry* to = static_cast<SessionEntry*>(mem);
  SessionEntry* from = data_();
  for (uint32_t i = 0; i < size_; ++i) {
    new (&to[i]) SessionEntry(static_cast<SessionEntry&&>(from[i]));
    from[i].~SessionEntry();
  }
  if (heap_ != nullptr) kest_free(heap_);
  heap_ = to;
  capacity_ = capacity;
  return true;
}

bool SessionContainer::buildIndexes_() {
  if (!byId_.reserve(capacity_) || !byName_.reserve(capacity_)) return false;
  SessionEntry* d = data_();
  for (uint32_t i = 0; i < size_; ++i) {
    byId_.insert(PositionIndex::hashOf(d[i].id), i);
    byName_.insert(PositionIndex::hashOf(d[i].name), i);
  }
  indexed_ = true;
  return true;
}

bool SessionContainer::append(AlarmSession& session, uint32_t flags) {
  if (size_ == capacity_ && !grow_()) return false;
  if (heap_ != nullptr) {
    if (!indexed_ && !buildIndexes_()) return false;
    if (!byId_.reserve(size_ + 1) || !byName_.reserve(size_ + 1)) return false;
  }
  SessionEntry* e = new (data_() + size_) SessionEntry();
  e->session = Ref<AlarmSession>(&session);
  e->id = session.getId();
  e->name = session.name();
  e->flags = flags;
  changed_();
  if (indexed_) {
    byId_.insert(PositionIndex::hashOf(e->id), size_);
    byName_.insert(PositionIndex::hashOf(e->name), size_);
  }
  ++size_;
  // A session that finished before it was entered is in the log already, but perhaps
  // before this table's last look at it; a count over the table takes the new entry
  // from the change log.
  if (finished(session)) Internal::logFinished(e->id);
  Internal::logChanged(e->id);
  return true;
}

SessionEntry* SessionContainer::findById(uint32_t id) {
  if (!indexed_) return find(IsSessionWithId{id});
  SessionEntry* d = data_();
  uint32_t found = size_;
  byId_.forEach(PositionIndex::hashOf(id), [&](uint32_t at) {
    if (d[at].id != id) return true;
    found = at;
    return false;
  });
  return d + found;
}

Ref<AlarmSession> SessionContainer::removeAt(uint32_t i) {
  changed_();
  SessionEntry* d = data_();
  const uint32_t last = size_ - 1;
  if (indexed_) {
    byId_.erase(PositionIndex::hashOf(d[i].id), i);
    byName_.erase(PositionIndex::hashOf(d[i].name), i);
    if (i != last) {
      byId_.repoint(PositionIndex::hashOf(d[last].id), last, i);
      byName_.repoint(PositionIndex::hashOf(d[last].name), last, i);
    }
  }
  setCounted(d[i], 0);
  Ref<AlarmSession> s = static_cast<Ref<AlarmSession>&&>(d[i].session);
  if (i != last) d[i] = static_cast<SessionEntry&&>(d[last]);
  d[last].~SessionEntry();
  --size_;
  return s;
}

void SessionContainer::collectFinished(Dropped& dropped) {
  Internal::SessionShared* shared = Internal::sessionSharedIfMade();
  llvm::SmallVector<uint32_t, 16> ids;
  bool all = !indexed_ || shared == nullptr;
  if (shared != nullptr) {
    Internal::FinishLog& log = shared->finished;
    KV::Core::MutexLock g(log.lock);
    if (finishedSerial_ != log.serial || log.count - finishedSeen_ > Internal::FinishLog::SIZE) all = true;
    if (!all)
      for (uint64_t n = finishedSeen_; n < log.count; ++n) ids.push_back(log.ids[n % Internal::FinishLog::SIZE]);
    finishedSerial_ = log.serial;
    finishedSeen_ = log.count;
  }
  if (all) {
    uint32_t i = 0;
    while (i < size_) {
      if (finished(*data_()[i].session)) dropped.push_back(removeAt(i));
      else ++i;
    }
    return;
  }
  // The positions visited in the order of a whole walk (lowest first, a moved-in entry
  // checked at once), so that the table's order comes out as that walk leaves it.
  llvm::SmallVector<uint32_t, 16> at;
  for (uint32_t id : ids) {
    SessionEntry* e = findById(id);
    if (e != end()) at.push_back(static_cast<uint32_t>(e - begin()));
  }
  const auto later = [](uint32_t a, uint32_t b) { return a > b; };
  std::make_heap(at.begin(), at.end(), later);
  while (!at.empty()) {
    std::pop_heap(at.begin(), at.end(), later);
    const uint32_t i = at.back();
    at.pop_back();
    if (i >= size_ || !finished(*data_()[i].session)) continue;
    dropped.push_back(removeAt(i));
    if (i < size_) {
      at.push_back(i);
      std::push_heap(at.begin(), at.end(), later);
    }
  }
}

void SessionContainer::clear() {
  llvm::SmallVector<Ref<AlarmSession>, 32> dropped;  // released after the lock
  KV::Core::MutexLock g(lock_);
  while (size_ > 0) dropped.push_back(removeAt(size_ - 1));
}

}  // namespace KsAlarm
}  // namespace kest
