// How the user-management core logs: a status attached as the cause of one of its log
// events is first turned into the form the operator sees (internal event numbers and
// the internal user-management codes are shifted to their public numbers), and a
// failure of a background step is logged from "kest.User" with the user's or role's
// name attached.
#pragma once
#include <cstdint>
#include "kest/Status.hpp"

namespace kest {
namespace User {

namespace UserLog {
constexpr int32_t OFFSET_INTERNAL = 300;
constexpr int32_t OFFSET_PUBLIC = 0x1000;
// The cause as attached: 0xC0901A2C..0xC0901A40 + 300; 0xC0926000..0xC0926032 and
// 0x80926012..0x80926044 + 0x1000; every other status unchanged.
int32_t convert(int32_t status);
}  // namespace UserLog

// Sends log event `eventStatus` from "kest.User" with `cause` (converted) and `name`.
void logFailure(int32_t eventStatus, int32_t cause, const char* name);

// The codes of the user-management core (internal form).
namespace Code {
constexpr int32_t ERR_PASSWORD_WRONG = statusWord(0xC0926000u);
constexpr int32_t ERR_RIGHT_INDEX = statusWord(0xC092600Eu);
constexpr int32_t ERR_NO_ROLENAME = statusWord(0xC0926014u);
constexpr int32_t ERR_NO_USERNAME = statusWord(0xC0926017u);
constexpr int32_t ERR_NO_PASSWORD = statusWord(0xC0926018u);
constexpr int32_t ERR_ROLENAME_TOO_LONG = statusWord(0xC092601Fu);
constexpr int32_t ERR_USERNAME_TOO_LONG = statusWord(0xC0926020u);
constexpr int32_t ERR_PASSWORD_TOO_LONG = statusWord(0xC0926021u);
constexpr int32_t WRN_ADDDATA_DUPLICATE = statusWord(0x8092702Au);
constexpr int32_t ERR_PASSWORD_STORE = statusWord(0xC0901A39u);
constexpr int32_t ERR_FILE_HEADER = statusWord(0xC00003E7u);
}  // namespace Code

// Log events of the core's background steps (internal event number + 300).
namespace Event {
constexpr int32_t USER_CONFIG_OPEN = statusWord(0xC0901B59u);
constexpr int32_t USER_CONFIG_ERASE = statusWord(0xC0901B5Au);
constexpr int32_t ROLE_CONFIG_WRITE = statusWord(0xC0901B5Cu);
constexpr int32_t ROLE_CONFIG_DELETE = statusWord(0xC0901B5Du);
constexpr int32_t REMANENT_FILE = statusWord(0xC0901B5Eu);
constexpr int32_t ROLE_STORE_DELETE = statusWord(0xC0901B62u);
constexpr int32_t USER_STORE_DELETE = statusWord(0xC0901B63u);
constexpr int32_t USER_STORE_CREATE = statusWord(0xC0901B64u);
constexpr int32_t USER_STORE_PASSWORD = statusWord(0xC0901B65u);
constexpr int32_t USER_STORE_ROLES = statusWord(0xC0901B66u);
}  // namespace Event

}  // namespace User
}  // namespace kest
