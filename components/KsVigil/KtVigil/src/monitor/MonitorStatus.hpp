// The status words of the process-variable monitors and their configuration (facility
// 144, the alarm core's). Each value is named here once.
#pragma once
#include "kest/Status.hpp"

namespace kest {
namespace KsAlarm {
namespace MonitorStatus {
constexpr int32_t PV_NAME_EMPTY = statusWord(0x80901344u);        // monitored or setpoint PV not named
constexpr int32_t PV_NOT_FOUND = statusWord(0x80901345u);         // monitored, setpoint or inhibit PV missing
constexpr int32_t LIMIT_PV_NAME_EMPTY = statusWord(0x80901346u);  // a limit of type 2 without "LimitPV"
constexpr int32_t LIMIT_PV_NOT_FOUND = statusWord(0x80901347u);   // a limit PV that does not exist
constexpr int32_t PV_TYPE_INVALID = statusWord(0x80901348u);      // a PV of a type the monitor cannot use
constexpr int32_t BOOL_TRIGGER_INVALID = statusWord(0x80901349u); // a BOOL trigger other than 0/1/true/false
constexpr int32_t TRIGGER_INVALID = statusWord(0x8090134Au);      // an integer trigger that does not parse or fit
constexpr int32_t HYSTERESIS_NEGATIVE = statusWord(0x8090134Cu);  // a negative (or NaN) hysteresis: 0 used
constexpr int32_t ALARM_NAME_EMPTY = statusWord(0xC092E001u);     // a monitor for an alarm without a name
}  // namespace MonitorStatus
}  // namespace KsAlarm
}  // namespace kest
