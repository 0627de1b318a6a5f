// Change events: taken from the pool with a hold on their session, filled with the
// changes of one operation (four inline, more on the module's heap), finished and given
// back after delivery.
#include "session/SessionChangeEvent.hpp"
#include <new>
#include "kest/Memory.hpp"
#include "session/AlarmSession.hpp"
#include "session/SessionShared.hpp"

namespace kest {
namespace KsAlarm {

// Carries the changes of one operation from a session to the event service in a pooled, reusable
// object. An event taken with create holds its session until finish lets it go, and dispose puts
// the event back in the pool. Since a pooled event is not constructed anew, clearChanges_ must
// leave the change list as empty as a new one.
SessionChangeEvent::~SessionChangeEvent() { clearChanges_(); }

SessionChangeEvent* SessionChangeEvent::create(AlarmSession& session) {
  Internal::SessionShared* shared = Internal::sessionSharedIfMade();
  if (shared == nullptr) return nullptr;
  SessionChangeEvent* e = shared->changeEvents.get();
  if (e == nullptr) return nullptr;
  // The hold is taken only once an event is in hand, so a failed create leaves nothing to undo.
  session.hold_();
  e->session_ = &session;
  e->next = nullptr;
  return e;
}

uint32_t SessionChangeEvent::eventsInUse() {
  Internal::SessionShared* s = Internal::sessionSharedIfMade();
  if (s == nullptr) return 0;
  return s->changeEvents.elementCount() - static_cast<uint32_t>(s->changeEvents.queuedCount()) - 1u;
}

bool SessionChangeEvent::addChange(uint32_t kind, bool finished, KeyValueContainer* values) {
  ChangeData* slot;
  if (count_ < INLINE_CHANGES) {
    slot = &inline_[count_];
  } else {
    const uint32_t i = count_ - INLINE_CHANGES;
    if (i == heapCapacity_) {
      // The fifth change finds i = 0 equal to capacity 0 and allocates 4; the ninth finds i = 4
      // and moves to 8.
      const uint32_t capacity = heapCapacity_ == 0 ? 4 : heapCapacity_ * 2;
      void* mem = kest_malloc(sizeof(ChangeData) * capacity);
      if (mem == nullptr) return false;
      ChangeData* grown = static_cast<ChangeData*>(mem);
      // Every element is constructed, used or not, because the assignments below need live objects
      // and the clean-up destroys all heapCapacity_ of them.
      for (uint32_t k = 0; k < capacity; ++k) new (&grown[k]) ChangeData();
      for (uint32_t k = 0; k < heapCapacity_; ++k) grown[k] = static_cast<ChangeData&&>(heap_[k]);
      if (heap_ != nullptr) {
        for (uint32_t k = 0; k < heapCapacity_; ++k) heap_[k].~ChangeData();
        kest_free(heap_);
      }
      heap_ = grown;
      heapCapacity_ = capacity;
    }
    slot = &heap_[i];
  }
  slot->kind = kind;
  slot->finished = finished;
  slot->values = Ref<KeyValueContainer>(values);
  ++count_;
  return true;
}

void SessionChangeEvent::clearChanges_() {
  for (uint32_t i = 0; i < INLINE_CHANGES; ++i) {
    inline_[i].values.reset();
    inline_[i].kind = 0;
    inline_[i].finished = false;
  }
  if (heap_ != nullptr) {
    for (uint32_t k = 0; k < heapCapacity_; ++k) heap_[k].~ChangeData();
    kest_free(heap_);
  }
  heap_ = nullptr;
  heapCapacity_ = 0;
  count_ = 0;
}

// Clearing session_ first makes a second call find null, so the hold is given back once.
bool SessionChangeEvent::finish() {
  AlarmSession* s = session_;
  session_ = nullptr;
  clearChanges_();
  registry.reset();
  if (s != nullptr) s->unhold_();
  return true;
}

void SessionChangeEvent::dispose() {
  // An event disposed of without having been finished still gives up its session here.
  if (session_ != nullptr) finish();
  Internal::SessionShared* shared = Internal::sessionSharedIfMade();
  if (shared != nullptr) shared->changeEvents.push(this);
}

}  // namespace KsAlarm
}  // namespace kest
