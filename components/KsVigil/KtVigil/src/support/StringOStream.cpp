// Number, status, time and escape forms of the alarm core's text output.
#include "support/StringOStream.hpp"
#include <cstdio>
#include <cstring>
#include "llvm/ADT/SmallVector.h"
#include "time/TimeText.hpp"

namespace kest {
namespace KsAlarm {

// Turns values into characters and passes them straight to the output stream. The integer
// operators all end in writeUnsigned_, which like writeHex fills a local buffer from its end, so
// the digits come out in reading order without a reversal. Floating-point values and time points
// are formatted into a local buffer first, and the other forms are put together from these pieces.
// The operators return the stream object so calls can be chained.
char charToHex(int value) {
  if (value < 0) return '0';
  if (value > 15) return 'F';
  return "0123456789ABCDEF"[value];
}

StringOStream& StringOStream::operator<<(llvm::StringRef text) {
  // An empty text causes no write call at all.
  if (!text.empty()) write_(text.data(), static_cast<uint32_t>(text.size()));
  return *this;
}

StringOStream& StringOStream::operator<<(const char* text) {
  if (text == nullptr) text = "(null)";
  return *this << llvm::StringRef(text);
}

void StringOStream::writeUnsigned_(uint64_t magnitude, bool negative) {
  // The largest 64-bit magnitude has 20 digits, so 32 bytes also leave room for the sign.
  char buffer[32];
  char* p = buffer + sizeof(buffer);
  // The test comes after the body so that 0 still writes one digit. For -305 the magnitude 305
  // stores 5, 0, 3 from the right, then the sign goes in front.
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  write_(p, static_cast<uint32_t>(buffer + sizeof(buffer) - p));
}

StringOStream& StringOStream::operator<<(uint32_t value) {
  writeUnsigned_(value, false);
  return *this;
}

StringOStream& StringOStream::operator<<(int32_t value) {
  return *this << static_cast<int64_t>(value);
}

StringOStream& StringOStream::operator<<(uint64_t value) {
  writeUnsigned_(value, false);
  return *this;
}

StringOStream& StringOStream::operator<<(int64_t value) {
  // The magnitude in unsigned arithmetic, so the most negative value has one.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  writeUnsigned_(magnitude, value < 0);
  return *this;
}

StringOStream& StringOStream::operator<<(double value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof(buffer), "%e", value);
  // snprintf returns the length the full text would need, so it is capped at the 31 characters the
  // buffer can hold before the NUL; a negative result writes nothing.
  if (n > 0) write_(buffer, static_cast<uint32_t>(n < static_cast<int>(sizeof(buffer)) ? n : sizeof(buffer) - 1));
  return *this;
}

StringOStream& StringOStream::operator<<(const Internal::FormattedTimepoint& time) {
  const size_t patternLength = time.pattern != nullptr ? std::strlen(time.pattern) : 0;
  // Room is twice the pattern's length but at least 128 characters: a pattern of 20 gets 128, one
  // of 100 gets 200.
  const size_t size = patternLength * 2 > 128 ? patternLength * 2 : 128;
  llvm::SmallVector<char, 128> buffer;
  buffer.resize(size);
  const unsigned int n = printTime(llvm::MutableArrayRef<char>(buffer.data(), buffer.size()), time.time, time.pattern);
  write_(buffer.data(), n);
  return *this;
}

StringOStream& StringOStream::operator<<(Internal::LineEndingTag) {
  write_("\r\n", 2);
  return *this;
}

StringOStream& StringOStream::operator<<(const void* address) {
  write_("0x", 2);
  writeHex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
  return *this;
}

void StringOStream::writeHex(uint32_t value) {
  // Eight digits of four bits cover all 32 bits, so the buffer is exactly large enough.
  char buffer[8];
  char* p = buffer + sizeof(buffer);
  do {
    *--p = charToHex(static_cast<int>(value & 0xFu));
    value >>= 4;
  } while (value != 0);
  write_(p, static_cast<uint32_t>(buffer + sizeof(buffer) - p));
}

void StringOStream::writeStatus(Status status) {
  *this << "(" << status.word() << ") F: " << status.facilityByName() << "(" << status.facility()
        << ") S: " << status.severityByName() << " C: " << status.code();
}

void StringOStream::writeEscaped(const char* text) {
  if (text == nullptr) {
    *this << "(null)";
    return;
  }
  // Bytes are read as unsigned so that those above 127 stay positive for the range test and the
  // shift below.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    const unsigned char c = *p;
    // Zero means that the byte has no short escape; the loop ends at the NUL, so zero never
    // arrives as a character.
    char escape = 0;
    switch (c) {
      case 10: escape = 'n'; break;
      case 8: escape = 'b'; break;
      case 9: escape = 't'; break;
      case 7: escape = 'a'; break;
      case 12: escape = 'f'; break;
      case 11: escape = 'v'; break;
      case 34: escape = '"'; break;
      case 92: escape = '\\'; break;
      default: break;
    }
    if (escape != 0) {
      const char pair[2] = {'\\', escape};
      write_(pair, 2);
    } else if (c >= 32 && c <= 126) {
      write_(reinterpret_cast<const char*>(p), 1);
    } else {
      // The high four bits come first: byte 27 becomes \x1B. Two digits are written even for small
      // values, so byte 1 becomes \x01.
      const char hex[4] = {'\\', 'x', charToHex(c >> 4), charToHex(c & 0xF)};
      write_(hex, 4);
    }
  }
}

}  // namespace KsAlarm
}  // namespace kest
