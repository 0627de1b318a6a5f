// Bounded copies, formatted appends, number digits and wildcard matching.
#include "kest/String.hpp"
#include <cctype>
#include <cstdio>
#include "kest/Memory.hpp"

namespace kest {

char* copyCString(char* dst, const char* src, unsigned int size) {
  if (dst == nullptr || size == 0) return dst;  // no room even for the NUL: nothing written
  unsigned int i = 0;
  if (src != nullptr)
    for (; i + 1 < size && src[i] != '\0'; ++i) dst[i] = src[i];
  dst[i] = '\0';
  return dst + i;
}

namespace {
// Formats into a 256-byte stack buffer, or a 1024-byte heap buffer when that is too
// small, and hands the text to `sink`; a text that does not fit the latter is dropped.
template <typename Sink>
void formatInto(const char* format, va_list args, Sink sink) {
  char small[256];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (n < static_cast<int>(sizeof small)) {
    sink(small, static_cast<size_t>(n));
  } else {
    char* big = static_cast<char*>(kest_malloc(1024));
    if (big != nullptr) {
      int m = std::vsnprintf(big, 1024, format, again);
      if (m >= 0 && m < 1024) sink(big, static_cast<size_t>(m));
      kest_free(big);
    }
  }
  va_end(again);
}
}  // namespace

void stringAppendV(std::string& s, const char* format, va_list args) {
  formatInto(format, args, [&](const char* p, size_t n) { s.append(p, n); });
}
void stringAppendF(std::string& s, const char* format, ...) {
  va_list args;
  va_start(args, format);
  stringAppendV(s, format, args);
  va_end(args);
}
void stringAppendV(llvm::SmallVectorImpl<char>& s, const char* format, va_list args) {
  formatInto(format, args, [&](const char* p, size_t n) { s.append(p, p + n); });
}
void stringAppendF(llvm::SmallVectorImpl<char>& s, const char* format, ...) {
  va_list args;
  va_start(args, format);
  stringAppendV(s, format, args);
  va_end(args);
}
std::string stringCreateV(const char* format, va_list args) {
  std::string s;
  stringAppendV(s, format, args);
  return s;
}
std::string stringCreateF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = stringCreateV(format, args);
  va_end(args);
  return s;
}

void appendUnsignedNumber(llvm::SmallVectorImpl<char>& s, unsigned long value, unsigned int base) {
  if (base < 2 || base > 16) return;
  static const char digits[] = "0123456789abcdef";
  char buf[30];
  int n = 0;
  do {
    buf[n++] = digits[value % base];
    value /= base;
  } while (value != 0 && n < 30);
  while (n > 0) s.push_back(buf[--n]);
}

void appendNumber(llvm::SmallVectorImpl<char>& s, long value, unsigned int base) {
  if (base < 2 || base > 16) return;
  if (value < 0) {
    s.push_back('-');
    appendUnsignedNumber(s, 0ul - static_cast<unsigned long>(value), base);
  } else {
    appendUnsignedNumber(s, static_cast<unsigned long>(value), base);
  }
}

namespace {
inline bool sameChar(char a, char b, bool caseSensitive) {
  if (caseSensitive) return a == b;
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}
}  // namespace

bool comparePattern(llvm::StringRef text, llvm::StringRef pattern, bool caseSensitive) {
  if (text.empty() && pattern.empty()) return true;
  if (pattern == "*") return true;
  if (text.size() == 1 && pattern == "?") return true;

  if (pattern.find('*') == llvm::StringRef::npos) {
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
      if (pattern[i] != '?' && !sameChar(pattern[i], text[i], caseSensitive)) return false;
    return true;
  }

  const size_t m = pattern.size();
  llvm::SmallVector<char, 50> cur(m + 1, 0), prev(m + 1, 0);
  cur[0] = 1;
  for (size_t j = 1; j <= m; ++j)
    if (pattern[j - 1] == '*') cur[j] = cur[j - 1];
  for (char c : text) {
    prev = cur;
    cur[0] = 0;
    for (size_t j = 1; j <= m; ++j) {
      char p = pattern[j - 1];
      if (p == '*') cur[j] = prev[j] || cur[j - 1];
      else if (p == '?') cur[j] = prev[j - 1];
      else cur[j] = sameChar(p, c, caseSensitive) ? prev[j - 1] : 0;
    }
  }
  return cur[m] != 0;
}

bool compareString(const char* text, const char* pattern, bool caseSensitive, char terminator) {
  if (text == nullptr || pattern == nullptr) return false;
  auto measure = [terminator](const char* p) {
    size_t n = 0;
    while (p[n] != terminator && p[n] != '\0') ++n;
    return n;
  };
  return comparePattern(llvm::StringRef(text, measure(text)), llvm::StringRef(pattern, measure(pattern)),
                        caseSensitive);
}

}  // namespace kest
