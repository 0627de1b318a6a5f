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
constexpr int32_t ERR_USER_NOT_EXISTING = statusWord(0xC0926001u);
constexpr int32_t ERR_USER_EXISTS = statusWord(0xC0926002u);
constexpr int32_t ERR_ADMIN_INVALID = statusWord(0xC0926004u);
constexpr int32_t ERR_INSUFFICIENT_RIGHTS = statusWord(0xC0926005u);
constexpr int32_t ERR_ROLE_NOT_PRESENT = statusWord(0xC0926006u);
constexpr int32_t ERR_PASSWORD_WEAK = statusWord(0xC0926007u);
constexpr int32_t ERR_USER_IS_LOCKED = statusWord(0xC0926008u);
constexpr int32_t ERR_PASSWORD_CHANGE_REQ = statusWord(0xC0926009u);
constexpr int32_t ERR_TOO_MANY_LOGINS = statusWord(0xC092600Au);
constexpr int32_t ERR_NO_ADMIN_RIGHTS = statusWord(0xC092600Bu);
constexpr int32_t ERR_NOT_LOGGED_IN = statusWord(0xC092600Du);
constexpr int32_t ERR_PASSWORD_IDENTICAL = statusWord(0xC092600Fu);
constexpr int32_t ERR_LOGGED_IN = statusWord(0xC0926015u);
constexpr int32_t ERR_USERNAME_TOO_SHORT = statusWord(0xC0926023u);
constexpr int32_t ERR_ROLE_EXISTS = statusWord(0xC0926024u);
constexpr int32_t ERR_SIGNATURE_FAILED = statusWord(0xC0926026u);
constexpr int32_t ERR_SIGNATURE_BUSY = statusWord(0xC0926027u);
constexpr int32_t ERR_PASSWORD_REPEAT = statusWord(0xC0926028u);
constexpr int32_t ERR_QUERY_STOPPED = statusWord(0xC092602Bu);
constexpr int32_t WRN_PASSWORD_CHANGE_REQ = statusWord(0x80926012u);
constexpr int32_t ERR_CONFIG_LOAD = statusWord(0xC091000Au);
constexpr int32_t ERR_RIGHT_INDEX = statusWord(0xC092600Eu);
constexpr int32_t ERR_NO_ROLENAME = statusWord(0xC0926014u);
constexpr int32_t ERR_NO_USERNAME = statusWord(0xC0926017u);
constexpr int32_t ERR_NO_PASSWORD = statusWord(0xC0926018u);
constexpr int32_t ERR_PASSWORD_CONFIRM = statusWord(0xC092601Au);
constexpr int32_t ERR_ROLENAME_TOO_LONG = statusWord(0xC092601Fu);
constexpr int32_t ERR_USERNAME_TOO_LONG = statusWord(0xC0926020u);
constexpr int32_t ERR_PASSWORD_TOO_LONG = statusWord(0xC0926021u);
constexpr int32_t WRN_ADDDATA_DUPLICATE = statusWord(0x8092702Au);
constexpr int32_t ERR_PASSWORD_STORE = statusWord(0xC0901A39u);
constexpr int32_t ERR_FILE_HEADER = statusWord(0xC00003E7u);
// Export and import of the user database.
constexpr int32_t ERR_IMPORT_DATA = statusWord(0xC092601Cu);
constexpr int32_t ERR_LOAD_IMPORT_FILE = statusWord(0xC092601Du);
constexpr int32_t ERR_SAVE_EXPORT_FILE = statusWord(0xC092601Eu);
constexpr int32_t ERR_IMPORT_FILE_FORMAT = statusWord(0xC0926029u);
constexpr int32_t ERR_REMOVE_ROLES = statusWord(0xC0901A36u);
constexpr int32_t ERR_REMOVE_USERS = statusWord(0xC0901A37u);
}  // namespace Code

// Log events of the core's background steps (internal event number + 300).
namespace Event {
constexpr int32_t USER_CONFIG_OPEN = statusWord(0xC0901B59u);
constexpr int32_t USER_CONFIG_ERASE = statusWord(0xC0901B5Au);
constexpr int32_t ROLE_CONFIG_WRITE = statusWord(0xC0901B5Cu);
constexpr int32_t ROLE_CONFIG_DELETE = statusWord(0xC0901B5Du);
constexpr int32_t REMANENT_FILE = statusWord(0xC0901B5Eu);
constexpr int32_t CONFIG_INIT = statusWord(0xC0901B5Fu);
constexpr int32_t USERS_RELOAD = statusWord(0xC0901B67u);
constexpr int32_t ROLE_STORE_DELETE = statusWord(0xC0901B62u);
constexpr int32_t USER_STORE_DELETE = statusWord(0xC0901B63u);
constexpr int32_t USER_STORE_CREATE = statusWord(0xC0901B64u);
constexpr int32_t USER_STORE_PASSWORD = statusWord(0xC0901B65u);
constexpr int32_t USER_STORE_ROLES = statusWord(0xC0901B66u);
constexpr int32_t ROLE_IMPORT = statusWord(0xC0901B60u);
constexpr int32_t USER_IMPORT = statusWord(0xC0901B61u);
constexpr int32_t RAW_SETTER_MISSING = statusWord(0xC0901B68u);
}  // namespace Event

}  // namespace User
}  // namespace kest
