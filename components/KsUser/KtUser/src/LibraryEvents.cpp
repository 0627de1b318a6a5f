// The library's weak reference to the event service.
#include "kest/user/LibraryEvents.hpp"
#include <atomic>
#include "kest/Service.hpp"

namespace kest {
namespace User {

namespace {
struct EventServiceRef {
  WeakServiceRef<IEventService> events;
  std::atomic<bool> watched{false};
};
}  // namespace

Tavik::Pointer<IEventService> libraryEventService() {
  EventServiceRef& r = LibraryStatic<EventServiceRef>::get();
  if (!r.watched.load()) {
    IComService* com = kestCom::get();
    if (com != nullptr && com->watch("kest.Com.Event", KV::kServiceKind, &r.events) >= 0) r.watched.store(true);
  }
  return r.events.lock();
}

}  // namespace User
}  // namespace kest
