// iec_str2double: the IEC runtime's text-to-LREAL conversion (syntax in zr/iec.h).
// The text is checked against the accepted syntax first, then converted with strtod in
// the "C" locale's terms (the checked text holds nothing locale-dependent but '.').
#include "zr/iec.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

extern "C" UINT iec_str2double(const char* text, LREAL* value) {
  if (!text || !value) return 1;
  const char* p = text;
  while (isBlank(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  size_t intDigits = 0, fracDigits = 0;
  while (isDigit(*p)) { ++p; ++intDigits; }
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) { ++p; ++fracDigits; }
  }
  if (intDigits + fracDigits == 0) return 1;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!isDigit(*p)) return 1;
    while (isDigit(*p)) ++p;
  }
  const char* end = p;
  while (isBlank(*p)) ++p;
  if (*p != '\0') return 1;
  std::string number(start, end);
  errno = 0;
  char* stop = nullptr;
  const double v = std::strtod(number.c_str(), &stop);
  if (stop != number.c_str() + number.size()) return 1;
  if (errno == ERANGE && std::isinf(v)) return 1;
  if (std::isinf(v)) return 1;
  *value = v;
  return 0;
}
