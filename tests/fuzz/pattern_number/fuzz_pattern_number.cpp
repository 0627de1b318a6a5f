// Fuzzes two small parsers against plain references written here.
// First byte even: the wildcard matcher. The next byte splits the rest into a text and
// a pattern and chooses case sensitivity and a terminator; comparePattern and
// compareString must answer as a dynamic-programming match ('*' any run, '?' any one
// character, every other character itself, ASCII letters folded when case does not
// count, the whole text consumed).
// First byte odd: iec_str2double against the syntax of zr/iec.h written as a regular
// expression and strtod: the same answer, and the same value to the last bit.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>
#include "kest/String.hpp"
#include "zr/iec.h"

namespace {

char fold(char c, bool caseSensitive) { return !caseSensitive && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool referenceMatch(const std::string& text, const std::string& pattern, bool caseSensitive) {
  const size_t n = text.size(), m = pattern.size();
  std::vector<char> prev(m + 1, 0), cur(m + 1, 0);
  prev[0] = 1;
  for (size_t j = 1; j <= m; ++j) prev[j] = pattern[j - 1] == '*' && prev[j - 1];
  for (size_t i = 1; i <= n; ++i) {
    cur[0] = 0;
    for (size_t j = 1; j <= m; ++j) {
      const char p = pattern[j - 1];
      if (p == '*') cur[j] = cur[j - 1] || prev[j];
      else cur[j] = (p == '?' || fold(p, caseSensitive) == fold(text[i - 1], caseSensitive)) && prev[j - 1];
    }
    prev.swap(cur);
  }
  return prev[m] != 0;
}

std::string upTo(const std::string& s, char terminator) {
  size_t n = 0;
  while (n < s.size() && s[n] != terminator && s[n] != '\0') ++n;
  return s.substr(0, n);
}

bool referenceNumber(const std::string& text, double& out) {
  static const std::regex syntax("[ \\t]*([+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?)[ \\t]*");
  std::smatch m;
  if (!std::regex_match(text, m, syntax)) return false;
  const std::string number = m[1].str();
  errno = 0;
  const double v = std::strtod(number.c_str(), nullptr);
  if (std::isinf(v)) return false;
  out = v;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  if ((data[0] & 1) == 0) {
    if (rest.size() > 256) return 0;  // the reference is quadratic
    const size_t split = data[1] % (rest.size() + 1);
    const bool caseSensitive = (data[0] & 2) != 0;
    const std::string text = rest.substr(0, split), pattern = rest.substr(split);
    const bool expected = referenceMatch(text, pattern, caseSensitive);
    if (kest::comparePattern(llvm::StringRef(text), llvm::StringRef(pattern), caseSensitive) != expected) std::abort();
    const char terminator = (data[0] & 4) != 0 ? '\0' : static_cast<char>(data[1]);
    const std::string t = upTo(text, terminator), p = upTo(pattern, terminator);
    if (kest::compareString(text.c_str(), pattern.c_str(), caseSensitive, terminator) !=
        referenceMatch(t, p, caseSensitive))
      std::abort();
    if (kest::compareString(nullptr, pattern.c_str(), caseSensitive, terminator) ||
        kest::compareString(text.c_str(), nullptr, caseSensitive, terminator))
      std::abort();
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos || text.size() > 512) return 0;
  double expected = 0;
  const bool ok = referenceNumber(text, expected);
  LREAL got = 12345.0;
  const UINT st = iec_str2double(text.c_str(), &got);
  if (st != (ok ? 0u : 1u)) std::abort();
  if (ok && std::memcmp(&got, &expected, sizeof got) != 0) std::abort();
  if (!ok && got != 12345.0) std::abort();  // a refused text leaves the value
  return 0;
}
