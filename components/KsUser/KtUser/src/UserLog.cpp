// The status conversion of the user-management core's log events and its failure log.
#include "kest/user/UserLog.hpp"
#include "kest/Log.hpp"

namespace kest {
namespace User {

int32_t UserLog::convert(int32_t status) {
  uint32_t u = static_cast<uint32_t>(status);
  if (u >= 0xC0901A2Cu && u <= 0xC0901A40u) return status + OFFSET_INTERNAL;
  if ((u >= 0xC0926000u && u <= 0xC0926032u) || (u >= 0x80926012u && u <= 0x80926044u))
    return status + OFFSET_PUBLIC;
  return status;
}

void logFailure(int32_t eventStatus, int32_t cause, const char* name) {
  Log::EventRef ev = Log::event(UserLog::convert(cause), eventStatus, "kest.User");
  if (!ev) return;
  ev->attach(name != nullptr ? name : "");
  ev.send();
}

}  // namespace User
}  // namespace kest
