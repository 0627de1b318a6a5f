// Platform-internal: copying a text into a caller's fixed buffer, cut to fit and always
// NUL-terminated. Used wherever the platform answers with a name or text in a buffer
// (recorded calls, diagnostic records, texts, variable names, the configuration dump).
#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zr {

// Copies `text` into `buffer` of `size` bytes (size > 0), cut to size - 1 characters.
inline void copyText(char* buffer, size_t size, std::string_view text) {
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The same for a C string, read at most to the cut (null counts as "").
inline void copyText(char* buffer, size_t size, const char* text) {
  if (text == nullptr) text = "";
  copyText(buffer, size, std::string_view(text, strnlen(text, size - 1)));
}

}  // namespace zr
