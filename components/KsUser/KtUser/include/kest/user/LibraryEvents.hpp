// What the user-management library's event senders share: objects made on first use
// and destroyed with the library's static objects (LibraryStatic), and the library's
// one weak reference to the event service "kest.Com.Event", watched at the
// communication service on first use, through which a pooled event is posted (or
// given back to its pool when no event service is bound or the post is refused).
#pragma once
#include "kest/ExitList.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/Pointer.hpp"

namespace kest {
namespace User {

template <class T>
struct LibraryStatic {
  static T& get() {
    if (object == nullptr) {
      object = new T();
      kest_atexit(&destroy);
    }
    return *object;
  }
  static void destroy() {
    delete object;
    object = nullptr;
  }
  static T* object;
};
template <class T>
T* LibraryStatic<T>::object = nullptr;

// The bound event service, or empty.
Tavik::Pointer<IEventService> libraryEventService();

template <class Pool, class E>
void postPooledEvent(Pool& pool, E* event, const Tavik::Pointer<IRegistry>& registry) {
  Tavik::Pointer<IEventService> service = libraryEventService();
  if (!service || service->post(event, registry) < 0) pool.push(*event);
}

}  // namespace User
}  // namespace kest
