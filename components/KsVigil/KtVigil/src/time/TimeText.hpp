// The one routine that prints an alarm time point (wall-clock milliseconds) as text:
// whole seconds and milliseconds in UTC through the framework's TimePrinter, bounded by
// the buffer and always terminated when the buffer holds a byte. A null or empty
// pattern selects TIME_FORMAT.
#pragma once
#include "llvm/ADT/ArrayRef.h"
#include "time/Clocks.hpp"

namespace kest {
namespace KsAlarm {

constexpr const char* TIME_FORMAT = "%Y-%m-%d %H:%M:%S:%L";

// The characters written, without the NUL; an empty buffer receives nothing.
unsigned int printTime(llvm::MutableArrayRef<char> buffer, AlarmTimePoint time, const char* pattern);

}  // namespace KsAlarm
}  // namespace kest
