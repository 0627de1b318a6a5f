// Fuzzes the text copies of the operator screens. The first byte gives the size of the
// WSTRING field (1 to 256 units) and of the STRING field; the rest is the text, copied
// into a block of exactly its size so that a read beyond it is found. The fields are
// blocks of exactly their size too. Checked: the units written fit the field with the
// terminating 0 behind them and in the last unit, no pair is split at the cut, no
// surrogate stands alone, the way back gives valid UTF-8 that equals the text where the
// text was valid and fitted, and the STRING field holds the text's first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include "ScreenText.hpp"
#include "utf8.h"

namespace ST = ksvigil::ScreenText;

namespace {
// UTF-16 units of a valid UTF-8 text.
size_t wideLength(llvm::StringRef text) {
  size_t units = 0;
  for (auto it = text.begin(); it != text.end();) units += utf8::unchecked::next(it) >= 0x10000u ? 2 : 1;
  return units;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t units = static_cast<size_t>(data[0]) + 1;
  const size_t n = size - 1;
  std::unique_ptr<char[]> exact(new char[n == 0 ? 1 : n]);
  std::memcpy(exact.get(), data + 1, n);
  const llvm::StringRef text(exact.get(), n);

  std::unique_ptr<uint16_t[]> wide(new uint16_t[units]);
  std::memset(wide.get(), 0x5A, units * sizeof(uint16_t));
  const size_t w = ST::toWide(wide.get(), units, text);
  if (w >= units || wide[w] != 0 || wide[units - 1] != 0) std::abort();
  for (size_t i = 0; i < w; ++i) {
    const uint16_t u = wide[i];
    if (u == 0 && std::memchr(exact.get(), 0, n) == nullptr) std::abort();
    if (u >= 0xD800 && u <= 0xDBFF && (i + 1 >= w || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF)) std::abort();
    if (u >= 0xDC00 && u <= 0xDFFF && (i == 0 || wide[i - 1] < 0xD800 || wide[i - 1] > 0xDBFF)) std::abort();
  }

  std::string back;
  ST::appendUtf8(back, wide.get(), units);
  if (!utf8::is_valid(back.begin(), back.end())) std::abort();
  const bool valid = utf8::is_valid(text.begin(), text.end());
  const bool noNul = std::memchr(exact.get(), 0, n) == nullptr;
  if (valid && noNul) {
    // A valid text comes back as its own prefix, and whole when it fitted.
    if (back.size() > n || std::memcmp(back.data(), exact.get(), back.size()) != 0) std::abort();
    if (wideLength(text) <= units - 1 && back.size() != n) std::abort();
  }

  std::unique_ptr<char[]> field(new char[units]);
  const size_t s = ST::toString(field.get(), units, text);
  if (s >= units || field[s] != '\0' || s != (n < units - 1 ? n : units - 1)) std::abort();
  if (s != 0 && std::memcmp(field.get(), exact.get(), s) != 0) std::abort();
  return 0;
}
