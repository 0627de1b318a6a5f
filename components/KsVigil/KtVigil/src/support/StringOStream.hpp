// Text output of the alarm core into any framework output stream: numbers in decimal,
// statuses with their facility and severity names, time points through the time
// printer, hexadecimal words and escaped text. It keeps no buffer and owns nothing:
// every write goes at once to the stream (whose result it does not look at). The
// history's exports, the alarm configuration block's element paths and the configured
// alarms' query rows write through it.
#pragma once
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/storage/Stream.hpp"
#include "llvm/ADT/StringRef.h"
#include "time/Clocks.hpp"

namespace kest {
namespace KsAlarm {

namespace Internal {
// A wall-clock time point with the time printer's pattern it is to be shown in.
struct FormattedTimepoint {
  AlarmTimePoint time;
  const char* pattern;
};
// Stands for a line ending (CR LF).
struct LineEndingTag {};
}  // namespace Internal

// The digit of a value 0 to 15 ("0123456789ABCDEF"); below 0 gives '0', above 15 'F'.
char charToHex(int value);

class StringOStream {
 public:
  explicit StringOStream(Storage::IOutStream& out) : out_(out) {}

  StringOStream& operator<<(llvm::StringRef text);
  // Up to the NUL; a null pointer writes "(null)".
  StringOStream& operator<<(const char* text);
  StringOStream& operator<<(uint32_t value);
  StringOStream& operator<<(int32_t value);
  StringOStream& operator<<(uint64_t value);
  StringOStream& operator<<(int64_t value);
  // As "%e" prints it (1.5 gives 1.500000e+00).
  StringOStream& operator<<(double value);
  StringOStream& operator<<(const Internal::FormattedTimepoint& time);
  StringOStream& operator<<(Internal::LineEndingTag);
  // "0x" and the address in uppercase hexadecimal.
  StringOStream& operator<<(const void* address);

  // Uppercase hexadecimal without leading zeros; 0 is "0".
  void writeHex(uint32_t value);
  // "(word) F: FACILITY(number) S: Severity C: code".
  void writeStatus(Status status);
  // Line feed, backspace, tab, bell, form feed, vertical tab, '"' and '\' as backslash
  // escapes, other printable ASCII as it is, every other byte as \xHH; a null pointer
  // writes "(null)".
  void writeEscaped(const char* text);
  void write_(const char* data, uint32_t length) { out_.write(data, length); }

 private:
  void writeUnsigned_(uint64_t magnitude, bool negative);

  Storage::IOutStream& out_;
};

}  // namespace KsAlarm
}  // namespace kest
