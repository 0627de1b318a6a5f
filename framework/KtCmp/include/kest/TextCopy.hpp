// Bounded copy of a text view into a fixed-size IEC text field: min(length, N-1)
// bytes and a NUL behind them; the rest of the field is left as it was.
// (The NUL-terminated form, kest::copyCString, lives with the string helpers.)
#pragma once
#include <cstddef>
#include <cstring>
#include "llvm/ADT/StringRef.h"

namespace kest {

template <std::size_t N>
void copyStringRef(char (&dst)[N], llvm::StringRef text) {
  static_assert(N >= 1, "a text field holds at least its NUL");
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n != 0) std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
}

}  // namespace kest
