// The user audit event, its pool and its sender.
#include "kest/user/UserEvent.hpp"
#include <cstring>
#include "kest/user/LibraryEvents.hpp"

namespace kest {
namespace User {

namespace {
const char* const kDescriptions[] = {"",
                                     "User Logged In",
                                     "User Logged Out",
                                     "User Auto LogOut",
                                     "New User Added",
                                     "User Deleted",
                                     "User Locked",
                                     "User Unlocked",
                                     "User Password Locked",
                                     "Password Changed",
                                     "Failed Login (Name)",
                                     "Failed Login (Password)",
                                     "Group Added",
                                     "Group Deleted",
                                     "User Database Exported",
                                     "User Database Imported"};

}  // namespace

const char* UserEvent::description(uint32_t action) {
  return action < sizeof kDescriptions / sizeof kDescriptions[0] ? kDescriptions[action] : "";
}

void UserEvent::setData(ActionEnum action, const char* user, const char* op) {
  action_ = action;
  // A null text is an empty one (and is never handed to memcpy).
  size_t u = user != nullptr ? strnlen(user, kUserMax) : 0;
  if (u != 0) std::memcpy(buffer_, user, u);
  buffer_[u] = '\0';
  size_t room = kBufferSize - u - 2;
  size_t o = op != nullptr ? strnlen(op, room) : 0;
  if (o != 0) std::memcpy(buffer_ + u + 1, op, o);
  buffer_[u + 1 + o] = '\0';
  user_ = buffer_;
  op_ = buffer_ + u + 1;
}

void UserEvent::getEventData(ISerializer& s) {
  const char* d = description(action_);
  s.writeString("desc", d, static_cast<uint32_t>(std::strlen(d)));
  s.writeString("op", op_, static_cast<uint32_t>(std::strlen(op_)));
  const char* map = registry ? registry->getInstanceName() : nullptr;
  if (map == nullptr) map = "";
  s.writeString("map", map, static_cast<uint32_t>(std::strlen(map)));
  s.writeString("usr", user_, static_cast<uint32_t>(std::strlen(user_)));
  s.writeInt("act", static_cast<int32_t>(action_));
}

bool UserEvent::finish() {
  registry.reset();
  return true;
}

void UserEvent::dispose() {
  registry.reset();
  UserEventSender::pool().push(*this);
}

UserEventPool& UserEventSender::pool() { return LibraryStatic<UserEventPool>::get(); }

void UserEventSender::sendEvent(const Tavik::Pointer<IRegistry>& source, UserEvent::ActionEnum action, const char* op,
                                const char* user) {
  UserEvent* e = pool().get();
  if (e == nullptr) return;
  e->setData(action, user, op);
  postPooledEvent(pool(), e, source);
}

}  // namespace User
}  // namespace kest
