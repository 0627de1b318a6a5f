// The text fields of the screens' connection structures as the commands read and write
// them: WSTRING fields (UTF-16 units, ending at a zero unit or at the field's end) read
// into UTF-8 with the field's own length as the bound, UTF-8 written back cut to the
// field, fields emptied whole, copies of secrets wiped, and the comparison of two
// password fields in constant time. STRING fields are written with kest::copyStringRef.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "KsWarden.h"
#include "WideText.hpp"
#include "kest/TextCopy.hpp"
#include "kest/user/Wipe.hpp"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace User {
namespace UserIf {

template <size_t N>
void clearText(WCHAR_T (&text)[N]) {
  std::memset(text, 0, sizeof text);
}
template <size_t N>
void clearText(char (&text)[N]) {
  std::memset(text, 0, sizeof text);
}

// Appends the UTF-8 form of a WSTRING field of N − 1 units.
template <size_t N>
void appendUtf8(const WCHAR_T (&field)[N], llvm::SmallVectorImpl<char>& out) {
  Warden::appendUtf8(field, N - 1, out);
}

// A STRING field of N − 1 characters as a text (ends at its NUL or at its end).
template <size_t N>
llvm::StringRef textOf(const char (&field)[N]) {
  return llvm::StringRef(field, strnlen(field, N - 1));
}

template <size_t N>
void putWide(WCHAR_T (&field)[N], llvm::StringRef text) {
  Warden::writeWide(text, field, N);
}

// Overwrites a text copy that held a secret before it is emptied: every byte of its
// buffer (appendUtf8 reserves the room for the whole text before it writes, so the
// buffer is the only one that held it).
template <class Vec>
void wipe(Vec& text) {
  secureWipe(text.data(), text.capacity());
  text.clear();
}

// Whether two WSTRING fields hold the same text up to their zero units, in a time that
// says nothing about where two passwords differ.
template <size_t N>
bool sameText(const WCHAR_T (&a)[N], const WCHAR_T (&b)[N]) {
  return Warden::sameWideText(a, b, N);
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
