// An independent reading of the alarm core's configured numbers for fuzz targets to
// compare with: decimal, or hexadecimal after "0x", binary after "0b", octal after "0o"
// or a leading "0" (prefix letters in either case), the text checked against that
// grammar character by character and converted with strtoull.
#pragma once
#include <cerrno>
#include <cstdlib>
#include <string>

namespace zrtest {

// Whether every character from `from` on (at least one) is a digit below `radix`
// (letters in either case beyond 9).
inline bool referenceDigits(const std::string& text, size_t from, int radix) {
  if (from >= text.size()) return false;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    int d = radix;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d >= radix) return false;
  }
  return true;
}

// The grammar: 0[xX][0-9a-fA-F]+ | 0[bB][01]+ | 0[oO][0-7]+ | 0[0-7]+ | [1-9][0-9]* | 0
inline bool referenceNumberText(const std::string& text) {
  if (text.empty()) return false;
  if (text[0] != '0') return text[0] >= '1' && text[0] <= '9' && (text.size() == 1 || referenceDigits(text, 1, 10));
  if (text.size() == 1) return true;
  const char p = text[1];
  if (p == 'x' || p == 'X') return referenceDigits(text, 2, 16);
  if (p == 'b' || p == 'B') return referenceDigits(text, 2, 2);
  if (p == 'o' || p == 'O') return referenceDigits(text, 2, 8);
  return referenceDigits(text, 1, 8);
}

// The magnitude of an unsigned number text; false when it does not read or exceeds
// `limit`.
inline bool referenceMagnitude(const std::string& text, unsigned long long limit, unsigned long long& value) {
  if (!referenceNumberText(text)) return false;
  std::string digits = text;
  int base = 10;
  if (digits.size() > 1 && digits[0] == '0') {
    const char p = digits[1];
    if (p == 'x' || p == 'X') base = 16, digits = digits.substr(2);
    else if (p == 'b' || p == 'B') base = 2, digits = digits.substr(2);
    else if (p == 'o' || p == 'O') base = 8, digits = digits.substr(2);
    else base = 8, digits = digits.substr(1);
  }
  // Leading zeros do not change the value, however many there are; only the digits
  // after them can exceed the limit.
  const size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? std::string("0") : digits.substr(first);
  if (digits.size() > 40) return false;
  errno = 0;
  value = std::strtoull(digits.c_str(), nullptr, base);
  return errno == 0 && value <= limit;
}

}  // namespace zrtest
