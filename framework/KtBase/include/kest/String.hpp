// String helpers shared by the framework and the components: bounded copies into
// fixed text fields, printf-style appending, number formatting for assertion texts,
// and the wildcard matcher ('*' any run, '?' one character, no escape).
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

// Copies at most size - 1 characters and always writes the NUL; returns a pointer to
// that NUL. A size of 0 (no room for the NUL) writes nothing and returns dst.
char* copyCString(char* dst, const char* src, unsigned int size);

// Fixed-array form: strncpy over the whole array, then the last character set to NUL.
template <std::size_t N>
void copyCString(char (&dst)[N], const char* src) {
  static_assert(N >= 1, "a text field holds at least its NUL");
  std::strncpy(dst, src ? src : "", N);
  dst[N - 1] = '\0';
}

// Append the formatted text. A text of 1024 characters or more is dropped and the
// string is left unchanged.
void stringAppendF(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void stringAppendV(std::string& s, const char* format, va_list args);
void stringAppendF(llvm::SmallVectorImpl<char>& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void stringAppendV(llvm::SmallVectorImpl<char>& s, const char* format, va_list args);
std::string stringCreateF(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string stringCreateV(const char* format, va_list args);

// The small string used for assertion texts.
using AssertString = llvm::SmallString<256>;

// Digits "0123456789abcdef" (at most 30), "0" for zero; bases outside 2..16 append nothing.
void appendUnsignedNumber(llvm::SmallVectorImpl<char>& s, unsigned long value, unsigned int base);
// A '-' and the magnitude for a negative value, else the value.
void appendNumber(llvm::SmallVectorImpl<char>& s, long value, unsigned int base);

// Whole-text wildcard match; case compared as is or after tolower.
bool comparePattern(llvm::StringRef text, llvm::StringRef pattern, bool caseSensitive);
// Both texts measured up to the first `terminator` (or NUL); null texts never match.
bool compareString(const char* text, const char* pattern, bool caseSensitive, char terminator);

}  // namespace kest
