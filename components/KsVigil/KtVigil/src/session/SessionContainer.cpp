// Entry storage of a session table: 32 inline, then a heap array that doubles.
#include "session/SessionContainer.hpp"
#include <new>
#include "kest/Memory.hpp"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace KsAlarm {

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

bool SessionContainer::append(AlarmSession& session, uint32_t flags) {
  if (size_ == capacity_ && !grow_()) return false;
  SessionEntry* e = new (data_() + size_) SessionEntry();
  e->session = Ref<AlarmSession>(&session);
  e->id = session.getId();
  e->name = session.name();
  e->flags = flags;
  ++size_;
  return true;
}

Ref<AlarmSession> SessionContainer::removeAt(uint32_t i) {
  SessionEntry* d = data_();
  Ref<AlarmSession> s = static_cast<Ref<AlarmSession>&&>(d[i].session);
  if (i + 1 != size_) d[i] = static_cast<SessionEntry&&>(d[size_ - 1]);
  d[size_ - 1].~SessionEntry();
  --size_;
  return s;
}

void SessionContainer::clear() {
  llvm::SmallVector<Ref<AlarmSession>, 32> dropped;  // released after the lock
  KV::Core::MutexLock g(lock_);
  while (size_ > 0) dropped.push_back(removeAt(size_ - 1));
}

}  // namespace KsAlarm
}  // namespace kest
