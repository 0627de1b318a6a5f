// Fuzzes the wildcard matcher: the first byte splits the input into a name and a
// pattern, each copied into a heap buffer of exactly its size without a NUL, so any
// read past a length is caught. For names without "*" the answer must be that of the
// usual rule ("*" any run, every other character itself, the whole name consumed),
// computed here by dynamic programming.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "session/Wildcard.hpp"

namespace {
bool usualRule(const char* name, size_t n, const char* pattern, size_t m) {
  // match[j]: the name's first i characters against the pattern's first j.
  std::vector<char> prev(m + 1, 0), cur(m + 1, 0);
  prev[0] = 1;
  for (size_t j = 1; j <= m; ++j) prev[j] = pattern[j - 1] == '*' && prev[j - 1];
  for (size_t i = 1; i <= n; ++i) {
    cur[0] = 0;
    for (size_t j = 1; j <= m; ++j) {
      if (pattern[j - 1] == '*') cur[j] = cur[j - 1] || prev[j];
      else cur[j] = pattern[j - 1] == name[i - 1] && prev[j - 1];
    }
    prev.swap(cur);
  }
  return prev[m] != 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t rest = size - 1;
  const size_t n = rest == 0 ? 0 : data[0] % (rest + 1);
  const size_t m = rest - n;
  char* name = static_cast<char*>(std::malloc(n == 0 ? 1 : n));
  char* pattern = static_cast<char*>(std::malloc(m == 0 ? 1 : m));
  if (n != 0) std::memcpy(name, data + 1, n);
  if (m != 0) std::memcpy(pattern, data + 1 + n, m);
  const bool got = kest::KsAlarm::isWildcardMatch(name, n, pattern, m);
  if (std::memchr(name, '*', n) == nullptr && got != usualRule(name, n, pattern, m)) std::abort();
  std::free(name);
  std::free(pattern);
  return 0;
}
