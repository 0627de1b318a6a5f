// The alarm core's own status words (facility 144) used by its configuration storage,
// definitions, categories, snippets, alarm services, mappings and messages. Each value is named here once;
// the session layer's own two are in session/LocalSessionTracker.hpp.
#pragma once
#include "kest/Status.hpp"

namespace kest {
namespace KsAlarm {
namespace VigilStatus {
constexpr int32_t SESSION_NOT_FOUND = statusWord(0xC0901324u);     // no session with that id
constexpr int32_t PROPERTY_NOT_FOUND = statusWord(0xC0901336u);    // a storage read of a missing key
constexpr int32_t NO_TYPE_NAME = statusWord(0xC0901337u);          // creating open without type name
constexpr int32_t NO_CONFIG_SERVICE = statusWord(0xC0901338u);     // "kest.Com.Config" not found
constexpr int32_t NOT_OPEN_FOR_WRITING = statusWord(0xC0901339u);  // no writer for a writing step
constexpr int32_t NOT_OPEN_FOR_READING = statusWord(0xC090133Au);  // section not opened, or a failed visit
constexpr int32_t CLOSE_REFUSED = statusWord(0xC090133Bu);         // the service refused to close
constexpr int32_t PV_NOT_AVAILABLE = statusWord(0xC090133Cu);      // a snippet's variable does not exist
constexpr int32_t PV_TYPE_UNSUPPORTED = statusWord(0xC090133Du);   // a snippet's variable has another type
constexpr int32_t NOT_CONFIGURED = statusWord(0x8090133Eu);        // alarm without definition: defaults used
constexpr int32_t NOT_DECLARED = statusWord(0xC0901342u);          // a component raised an undeclared alarm
constexpr int32_t RELOAD_BUSY = statusWord(0x8090134Bu);           // definitions are being loaded
constexpr int32_t CATEGORY_RANGE = statusWord(0xC0901350u);        // a category with a negative or bad range
constexpr int32_t CATEGORY_DUPLICATE = statusWord(0xC0901351u);    // a category name given twice
constexpr int32_t CATEGORY_NO_NAME = statusWord(0xC0901352u);      // a category without a name
constexpr int32_t NO_MESSENGER = statusWord(0x80901340u);          // a message with no messenger bound: lost
constexpr int32_t MESSAGE_REFUSED = statusWord(0x80901341u);       // the messenger refused a message
constexpr int32_t UNKNOWN_MONITORING_KIND = statusWord(0x8090134Fu);  // a mapping's "#" word: all kinds
constexpr int32_t MAPPING_NOT_FOUND = statusWord(0xC092E00Cu);     // the mapping a block asked for is absent
// The configuration service's answer to deleting a configuration that does not exist.
constexpr int32_t CONFIG_NOT_EXISTING = statusWord(0xC09005F0u);
}  // namespace VigilStatus
}  // namespace KsAlarm
}  // namespace kest
