// Splits the time point into whole seconds (truncated toward zero) and the remaining
// milliseconds; a negative remainder is moved into the previous second by TimePrinter.
#include "time/TimeText.hpp"
#include "kest/time/TimePrinter.hpp"

namespace kest {
namespace KsAlarm {

unsigned int printTime(llvm::MutableArrayRef<char> buffer, AlarmTimePoint time, const char* pattern) {
  if (buffer.empty()) return 0;
  const Milliseconds ms = time.timeSinceEpoch();
  const Seconds whole = durationCast<Seconds>(ms);
  const Milliseconds rest = ms - whole;
  TimePrinter printer(static_cast<unsigned long>(static_cast<uint32_t>(whole.count())),
                      static_cast<short>(rest.count()), 0);
  const char* format = (pattern == nullptr || pattern[0] == '\0') ? TIME_FORMAT : pattern;
  return printer.print(format, buffer.data(), static_cast<unsigned int>(buffer.size()));
}

}  // namespace KsAlarm
}  // namespace kest
