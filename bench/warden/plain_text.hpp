// Plain text conversions for the floors of the benchmarks: UTF-8 into a zero-ended
// UTF-16 field (cut before a character that does not fit) and a zero-ended UTF-16 text
// of at most `units` units into UTF-8, with a lone surrogate or a bad sequence written
// as U+FFFD.
#pragma once
#include <cstddef>
#include <cstdint>

namespace wardenbench {

inline size_t utf8ToWide(const char* text, size_t length, uint16_t* out, size_t capacity) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + length;
  size_t n = 0;
  while (p < end) {
    uint32_t cp = *p++;
    int more = cp < 0x80 ? 0 : cp >= 0xF0 && cp < 0xF8 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC2 ? 1 : -1;
    if (more > 0) cp &= 0x3Fu >> more;
    for (int i = 0; i < more; ++i) {
      if (p == end || (*p & 0xC0) != 0x80) {
        more = -1;
        break;
      }
      cp = (cp << 6) | (*p++ & 0x3F);
    }
    if (more < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    if (cp >= 0x10000) {
      if (n + 3 > capacity) break;
      out[n++] = static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out[n++] = static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      if (n + 2 > capacity) break;
      out[n++] = static_cast<uint16_t>(cp);
    }
  }
  out[n] = 0;
  return n;
}

// Appends to `out` (room for `room` bytes and the zero); answers the bytes written.
inline size_t wideToUtf8(const uint16_t* text, size_t units, char* out, size_t room) {
  size_t n = 0;
  for (size_t i = 0; i < units && text[i] != 0; ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp < 0xE000)
      cp = 0xFFFD;
    const size_t need = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (n + need > room) break;
    if (need == 1) {
      out[n++] = static_cast<char>(cp);
    } else {
      const unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
      out[n++] = static_cast<char>(lead[need] | (cp >> (6 * (need - 1))));
      for (size_t k = need - 1; k > 0; --k) out[n++] = static_cast<char>(0x80 | ((cp >> (6 * (k - 1))) & 0x3F));
    }
  }
  out[n] = 0;
  return n;
}

}  // namespace wardenbench
