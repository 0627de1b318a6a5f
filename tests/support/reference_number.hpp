// An independent reading of the alarm core's configured numbers for fuzz targets to
// compare with: decimal, or hexadecimal after "0x", binary after "0b", octal after "0o"
// or a leading "0" (prefix letters in either case), matched with a regular expression
// and converted with strtoull.
#pragma once
#include <cerrno>
#include <cstdlib>
#include <regex>
#include <string>

namespace zrtest {

// The magnitude of an unsigned number text; false when it does not read or exceeds
// `limit`.
inline bool referenceMagnitude(const std::string& text, unsigned long long limit, unsigned long long& value) {
  static const std::regex number("0[xX][0-9a-fA-F]+|0[bB][01]+|0[oO][0-7]+|0[0-7]+|[1-9][0-9]*|0");
  if (!std::regex_match(text, number)) return false;
  std::string digits = text;
  int base = 10;
  if (digits.size() > 1 && digits[0] == '0') {
    const char p = digits[1];
    if (p == 'x' || p == 'X') base = 16, digits = digits.substr(2);
    else if (p == 'b' || p == 'B') base = 2, digits = digits.substr(2);
    else if (p == 'o' || p == 'O') base = 8, digits = digits.substr(2);
    else base = 8, digits = digits.substr(1);
  }
  if (digits.size() > 40) return false;
  errno = 0;
  value = std::strtoull(digits.c_str(), nullptr, base);
  return errno == 0 && value <= limit;
}

}  // namespace zrtest
