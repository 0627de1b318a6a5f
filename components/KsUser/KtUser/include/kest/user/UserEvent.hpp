// User audit events (type 0x4090F002): logins, logouts, failed logins, user and role
// changes, locks and password changes, posted at the event service "kest.Com.Event" for
// audit-trail consumers. Events come from one pool per library (40 built in, blocks of
// 10) and return to it when the event service disposes of them.
//
// Record written for subscribers, in order: "desc" (the action's description), "op"
// (the operator), "map" (the registry's instance name, empty without one), "usr" (the
// user) and "act" (the action number).
#pragma once
#include <cstdint>
#include "kest/platform/Event.hpp"
#include "kest/EventPool.hpp"
#include "kest/platform/Pointer.hpp"

namespace kest {
namespace User {

class UserEvent : public Event {
 public:
  static constexpr uint32_t kType = 0x4090F002u;
  static constexpr uint32_t kBufferSize = 256;
  static constexpr uint32_t kUserMax = 254;

  enum ActionEnum : uint32_t {
    LOGGED_IN = 1, LOGGED_OUT = 2, AUTO_LOGOUT = 3, USER_ADDED = 4, USER_DELETED = 5,
    USER_LOCKED = 6, USER_UNLOCKED = 7, PASSWORD_LOCKED = 8, PASSWORD_CHANGED = 9,
    FAILED_LOGIN_NAME = 10, FAILED_LOGIN_PASSWORD = 11, GROUP_ADDED = 12, GROUP_DELETED = 13,
    DATABASE_EXPORTED = 14, DATABASE_IMPORTED = 15
  };

  static const char* description(uint32_t action);

  void dispose() override;
  bool isOfType(unsigned long type) override { return type == kType; }
  void getEventData(ISerializer& serializer) override;
  bool finish() override;

  // The user text cut to 254 bytes, then the operator text cut to what is left; both
  // with their NUL inside the buffer.
  void setData(ActionEnum action, const char* user, const char* op);

  ActionEnum action() const { return action_; }
  const char* user() const { return user_; }
  const char* op() const { return op_; }

 private:
  ActionEnum action_ = static_cast<ActionEnum>(0);
  const char* user_ = buffer_;
  const char* op_ = buffer_ + 1;
  char buffer_[kBufferSize] = {};
};

using UserEventPool = EventPool<UserEvent, 40, 10>;

struct UserEventSender {
  // Posts an event for `registry` (may be empty); without an event service, or when
  // the post is refused, the event goes back to the pool and nothing is sent.
  static void sendEvent(const Tavik::Pointer<IRegistry>& registry, UserEvent::ActionEnum action, const char* op,
                        const char* user);
  static UserEventPool& pool();
};

}  // namespace User
}  // namespace kest
