// What the user-management library's event senders share: objects made on first use
// and destroyed with the library's static objects (LibraryStatic), and the library's
// one weak reference to the event service "kest.Com.Event", watched at the
// communication service on first use, through which a pooled event is posted (or
// given back to its pool when no event service is bound or the post is refused).
#pragma once
#include <atomic>
#include "kest/ExitList.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/Pointer.hpp"

namespace kest {
namespace User {

// First use may come from several contexts at once (a cyclic task sending an audit event
// while the background completes a login): each makes a candidate, one publishes it, and
// the others destroy theirs unseen and use the published one, so every context gets the
// same object and nothing made is left over.
template <class T>
struct LibraryStatic {
  static T& get() {
    T* current = object.load(std::memory_order_acquire);
    if (current != nullptr) return *current;
    T* made = new T();
    if (object.compare_exchange_strong(current, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
      kest_atexit(&destroy);
      return *made;
    }
    delete made;
    return *current;
  }
  static void destroy() { delete object.exchange(nullptr, std::memory_order_acq_rel); }
  static std::atomic<T*> object;
};
template <class T>
std::atomic<T*> LibraryStatic<T>::object{nullptr};

// The bound event service, or empty.
Tavik::Pointer<IEventService> libraryEventService();

template <class Pool, class E>
void postPooledEvent(Pool& pool, E* event, const Tavik::Pointer<IRegistry>& registry) {
  Tavik::Pointer<IEventService> service = libraryEventService();
  if (!service || service->post(event, registry) < 0) pool.push(*event);
}

}  // namespace User
}  // namespace kest
