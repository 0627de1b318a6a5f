// Alarm messages: the "SendMessage" action runs while the session is being activated,
// before its change is published, so the core only notes the session here; its message
// text is formatted with the attached values of that activation and sent through the
// messaging service bound to the core when the activation's change event arrives from
// the event service. MessageSender is the event subscriber and keeps the queue;
// MessageHandler is one core's.
//
// The queue holds counted sessions matched by instance id, so an entry never stands for
// another session that later takes the same place in the session pool; an entry whose
// session is closed and has no change event on its way any more (its activation went
// by before it was queued) is dropped at the next queue operation. Nothing is queued
// while the handler is not subscribed (no event service at the first message): no
// event could ever send it. The queue lock is held only for the queue operations;
// formatting and sending run without it.
#pragma once
#include <cstdint>
#include "kest/Service.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IMessengerService.hpp"
#include "kest/text/TextSystem.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/SmallVector.h"
#include "session/AlarmSession.hpp"
#include "session/KeyValueContainer.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

class MessageSender : public IEventSubscriber {
 public:
  explicit MessageSender(TextSystem& texts) : texts_(texts) {}
  ~MessageSender() override;
  MessageSender(const MessageSender&) = delete;
  MessageSender& operator=(const MessageSender&) = delete;

  void executeEvent(Event& event) override;

  // For tests: sessions waiting for their activation event.
  size_t queued();
  bool subscribed() const { return subscribed_; }

 protected:
  using Queue = llvm::SmallVector<Ref<AlarmSession>, 2>;

  // Queues the session for its activation event (subscribing at the first call).
  void enqueue_(AlarmSession& session);
  void send_(AlarmSession& session, KeyValueContainer* values);
  // Moves the entries of closed sessions that no event holds into `dropped` (the lock
  // held).
  void pruneClosed_(Queue& dropped);

  WeakServiceRef<IMessengerService> messenger_;
  TextSystem& texts_;
  KV::Core::Mutex lock_;
  Queue queue_;
  bool subscribed_ = false;
  bool subscribeTried_ = false;
};

class MessageHandler final : public MessageSender {
 public:
  explicit MessageHandler(TextSystem& texts) : MessageSender(texts) {}
  void sendMessage(AlarmSession& session) { enqueue_(session); }
  // Binds a service with the messenger interface that holds a count; anything else
  // (null included) clears the binding.
  void setMessenger(IMessengerService* messenger);
  bool hasMessenger() const { return !messenger_.empty(); }
};

}  // namespace KsAlarm
}  // namespace kest
