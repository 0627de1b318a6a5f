// The message queue, its subscription, and formatting and sending one message.
#include "mapping/MessageHandler.hpp"
#include <string>
#include "kest/Log.hpp"
#include "session/SessionChangeEvent.hpp"
#include "support/KeyValueTextArguments.hpp"
#include "support/ServiceLookup.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {
constexpr const char* LOG_SOURCE = "KsVigil.MessageHandler";

Tavik::Pointer<IEventService> eventService() { return lookupService<IEventService>("kest.Com.Event"); }
}  // namespace

MessageSender::~MessageSender() {
  // Unsubscribing comes before lock_ is taken, because a delivery running meanwhile takes that
  // lock in executeEvent.
  if (subscribed_) {
    if (Tavik::Pointer<IEventService> events = eventService()) events->unsubscribe(this);
  }
  Queue dropped;  // released after the lock
  // Locals are destroyed in reverse order, so the guard declared last unlocks before the dropped
  // references are released. The other methods with a dropped queue rely on the same order.
  KV::Core::MutexLock g(lock_);
  dropped.swap(queue_);
}

size_t MessageSender::queued() {
  KV::Core::MutexLock g(lock_);
  return queue_.size();
}

void MessageSender::pruneClosed_(Queue& dropped) {
  // Compacts in place and keeps the order: with A and C closed, the queue A, B, C, D becomes B, D
  // and kept ends at 2. The slots behind it have been moved from, and the resize cuts them off.
  size_t kept = 0;
  for (size_t i = 0; i < queue_.size(); ++i) {
    const AlarmSession& s = *queue_[i];
    if (s.state().isClosed() && s.holdCount() == 0) {  // no event of it is still on its way
      dropped.push_back(static_cast<Ref<AlarmSession>&&>(queue_[i]));
      continue;
    }
    if (kept != i) queue_[kept] = static_cast<Ref<AlarmSession>&&>(queue_[i]);
    ++kept;
  }
  queue_.resize(kept);
}

void MessageSender::enqueue_(AlarmSession& session) {
  Queue dropped;  // released after the lock
  KV::Core::MutexLock g(lock_);
  // Subscribing is tried once only. If it fails, this call and all later ones return below without
  // queueing.
  if (!subscribeTried_) {
    // No event reaches this handler before it is subscribed, so subscribing under its
    // own lock meets no delivery waiting for it.
    subscribeTried_ = true;
    Tavik::Pointer<IEventService> events = eventService();
    subscribed_ = events && events->subscribe(this) >= 0;
  }
  if (!subscribed_) return;
  pruneClosed_(dropped);
  // The queue takes its own counted reference. A session may be listed twice; executeEvent removes
  // all its entries together.
  queue_.push_back(Ref<AlarmSession>(&session));
}

void MessageSender::executeEvent(Event& event) {
  {
    // An empty queue ends the call before the event is even examined. The inner block frees the
    // lock again before the longer work starts.
    KV::Core::MutexLock g(lock_);
    if (queue_.empty()) return;
  }
  if (!event.isOfType(SessionChangeEvent::TYPE)) return;
  auto& change = static_cast<SessionChangeEvent&>(event);
  AlarmSession* session = change.session();
  if (session == nullptr) return;
  for (uint32_t i = 0; i < change.changeCount(); ++i) {
    const SessionChangeEvent::ChangeData& data = change.change(i);
    // One event can carry several changes, but only an activation releases a message.
    if (data.kind != SessionChangedKind::InactiveToActive) continue;
    bool queued = false;
    {
      Queue dropped;  // released after the lock
      KV::Core::MutexLock g(lock_);
      size_t kept = 0;
      for (size_t k = 0; k < queue_.size(); ++k) {
        // The search goes on after a hit, so a session queued twice leaves completely and gets one
        // message for this activation.
        if (queue_[k]->getId() == session->getId()) {
          queued = true;
          dropped.push_back(static_cast<Ref<AlarmSession>&&>(queue_[k]));
          continue;
        }
        if (kept != k) queue_[kept] = static_cast<Ref<AlarmSession>&&>(queue_[k]);
        ++kept;
      }
      queue_.resize(kept);
    }
    // The entry is already gone and the lock free when sending starts, so a message that cannot be
    // sent is not tried again.
    if (queued) send_(*session, data.values.get());
  }
  Queue dropped;  // released after the lock
  KV::Core::MutexLock g(lock_);
  pruneClosed_(dropped);
}

void MessageSender::send_(AlarmSession& session, KeyValueContainer* values) {
  // The messenger binding is weak; this pointer holds the service for the whole of the call.
  Tavik::Pointer<IMessengerService> messenger = messenger_.lock();
  if (!messenger) {
    Log::event(VigilStatus::NO_MESSENGER, LOG_SOURCE).send();
    return;
  }
  TextOptions options;
  // The language is asked for with each message, so a change at the messenger takes effect with
  // the next one.
  const char* language = messenger->language();
  options.setLanguage(language != nullptr ? language : "");
  texts_ = TextSystem(options);
  std::string text;
  const std::string& message = session.properties().message;
  // An activation without attached values is formatted from the message text alone.
  if (values != nullptr) {
    KeyValueTextArgumentProvider arguments(*values);
    texts_.formatText(message, text, arguments);
  } else {
    texts_.formatText(message, text);
  }
  const int32_t st = messenger->send(0, text.c_str(), 1);
  if (st < 0) Log::event(st, VigilStatus::MESSAGE_REFUSED, LOG_SOURCE).send();
}

void MessageHandler::setMessenger(IMessengerService* messenger) { messenger_.assign(messenger); }

}  // namespace KsAlarm
}  // namespace kest
