// Texts of the operator screens' fixed IEC fields. A UTF-8 text goes into a WSTRING(255)
// field through utfcpp's checked decoding: every invalid byte sequence becomes one U+FFFD
// (as utf8::replace_invalid marks it), at most 255 UTF-16 units are written, a character
// outside the basic plane is left out whole rather than split from its surrogate partner,
// and the field always ends with a 0 unit behind the text and in its last unit. A text
// goes into a STRING field as bytes, at most the field's length less one and a NUL.
// The way back, a WSTRING field to UTF-8 for the faceplate answers, reads the field within
// its own units and marks a lone surrogate with U+FFFD. A STRING field is compared with a
// copy of it byte for byte, inline (the screens' check that an input stands as it was).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include "llvm/ADT/StringRef.h"

namespace ksvigil {
namespace ScreenText {

constexpr std::size_t kWideUnits = 256;  // WSTRING(255) and its terminating unit

// Writes `text` into `field` of `units` units (at least 1); returns the units written
// before the terminating 0. A null field or a size of 0 writes nothing.
std::size_t toWide(uint16_t* field, std::size_t units, llvm::StringRef text);
template <std::size_t N>
std::size_t toWide(uint16_t (&field)[N], llvm::StringRef text) {
  return toWide(field, N, text);
}

// Writes the bytes of `text` into `field` of `size` bytes: at most size - 1 of them and a
// NUL behind; returns the bytes written. A null field or a size of 0 writes nothing.
std::size_t toString(char* field, std::size_t size, llvm::StringRef text);
template <std::size_t N>
std::size_t toString(char (&field)[N], llvm::StringRef text) {
  return toString(field, N, text);
}

// Appends the UTF-8 form of the field's text (up to its first 0 unit, at most `units`
// units) to `out`.
void appendUtf8(std::string& out, const uint16_t* field, std::size_t units);

// Every byte of the two fields alike (also those behind the text's NUL).
template <std::size_t N>
bool sameBytes(const char (&a)[N], const char (&b)[N]) {
  static_assert(N % 4 == 0, "compared in words of four bytes");
  uint32_t difference = 0;
  for (std::size_t i = 0; i < N; i += 4) {
    uint32_t x, y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    difference |= x ^ y;
  }
  return difference == 0;
}

}  // namespace ScreenText
}  // namespace ksvigil
