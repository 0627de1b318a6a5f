// Bounded copies, formatted appends, number digits and wildcard matching.
#include "kest/String.hpp"
#include <cstdio>
#include <cstring>
#include "kest/Memory.hpp"

namespace kest {

char* copyCString(char* dst, const char* src, unsigned int size) {
  if (dst == nullptr || size == 0) return dst;  // no room even for the NUL: nothing written
  const size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
  std::memcpy(dst, src != nullptr ? src : "", n);
  dst[n] = '\0';
  return dst + n;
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
// tolower as the C locale has it (only 'A'..'Z' change), which the platform never leaves;
// inline, without a library call per character.
inline char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline bool sameChar(char a, char b, bool caseSensitive) {
  return caseSensitive ? a == b : foldCase(a) == foldCase(b);
}
}  // namespace

// Left to right, remembering the last '*' and how much text it has taken so far: on a
// mismatch that '*' takes one more character and the rest of the pattern is tried again
// from there. An earlier '*' never needs to be revisited, because whatever it would take
// in addition the later one can take as well. Linear for a pattern with one '*' (such as
// a prefix "abc*"), and never slower than the text-by-pattern table it replaces.
bool comparePattern(llvm::StringRef text, llvm::StringRef pattern, bool caseSensitive) {
  const size_t n = text.size(), m = pattern.size();
  size_t t = 0, p = 0;
  size_t star = llvm::StringRef::npos, taken = 0;
  while (t < n) {
    if (p < m && pattern[p] == '*') {
      while (p < m && pattern[p] == '*') ++p;
      if (p == m) return true;  // a trailing '*' takes the rest
      star = p;
      taken = t;
    } else if (p < m && (pattern[p] == '?' || sameChar(pattern[p], text[t], caseSensitive))) {
      ++t;
      ++p;
    } else if (star != llvm::StringRef::npos) {
      p = star;
      t = ++taken;
    } else {
      return false;
    }
  }
  while (p < m && pattern[p] == '*') ++p;
  return p == m;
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
