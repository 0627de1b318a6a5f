// The event service "kest.Com.Event": subscribers receive every event posted or sent.
// Slot order: the IService operations, then subscribe, unsubscribe, send, post.
// send delivers at once in the caller's context; post queues the event for the event
// context (pumped explicitly by default, a host thread in threaded mode). Either way
// the event is stamped, handed to each subscriber's executeEvent, then finish() and
// dispose() are called once each; an event dropped undelivered is finished and
// disposed too. A refused post (fault "event.post") disposes nothing: the caller keeps
// the event. After unsubscribe returns, no delivery reaches that subscriber.
#pragma once
#include "kest/platform/Event.hpp"
#include "kest/platform/IService.hpp"

namespace kest {

class IEventService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xC99976A9u};

  virtual int32_t subscribe(IEventSubscriber* subscriber) = 0;
  virtual int32_t unsubscribe(IEventSubscriber* subscriber) = 0;
  virtual int32_t send(Event* event, const Tavik::Pointer<IRegistry>& source) = 0;
  virtual int32_t post(Event* event, const Tavik::Pointer<IRegistry>& source) = 0;
};

// The second form of the same interface, with the same slots; the service answers for
// both.
class IEventService2 : public IEventService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xC99976AAu};
};

}  // namespace kest
