// UTF-16 to UTF-8 and back at the IEC boundary, bounded on both sides.
#include "WideText.hpp"
#include <cstring>
#include <iterator>
#include "kest/user/Wipe.hpp"
#include "utf8.h"

namespace kest {
namespace Warden {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool isHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Calls sink(code point) for each character of the WSTRING, within the bounds.
template <class Sink>
void decodeWide(const WCHAR_T* in, size_t maxUnits, Sink sink) {
  if (in == nullptr) return;
  for (size_t i = 0; i < maxUnits; ++i) {
    const uint32_t u = in[i];
    if (u == 0) return;
    if (isHigh(u)) {
      if (i + 1 >= maxUnits) return;  // its partner lies beyond the limit: left out
      const uint32_t next = in[i + 1];
      if (isLow(next)) {
        sink(0x10000u + ((u - 0xD800u) << 10) + (next - 0xDC00u));
        ++i;
        continue;
      }
      sink(kReplacement);
      continue;
    }
    sink(isLow(u) ? kReplacement : u);
  }
}

// The next code point of UTF-8 text at `p` (advanced); a malformed sequence gives
// U+FFFD and skips one byte.
uint32_t nextUtf8(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p;
  size_t n;
  uint32_t cp;
  if (c < 0x80) {
    ++p;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    n = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3;
    cp = c & 0x07;
  } else {
    ++p;
    return kReplacement;
  }
  if (static_cast<size_t>(end - p) <= n) {
    ++p;
    return kReplacement;
  }
  for (size_t k = 1; k <= n; ++k) {
    if ((p[k] & 0xC0) != 0x80) {
      ++p;
      return kReplacement;
    }
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++p;
    return kReplacement;
  }
  p += n + 1;
  return cp;
}

}  // namespace

void appendUtf8(const WCHAR_T* in, size_t maxUnits, llvm::SmallVectorImpl<char>& out) {
  // Room for the longest text first: a copy of a secret is never moved to a larger
  // buffer, leaving bytes behind where no wipe reaches.
  out.reserve(out.size() + 3 * maxUnits);
  decodeWide(in, maxUnits, [&out](uint32_t cp) { utf8::unchecked::append(cp, std::back_inserter(out)); });
}

InputText::InputText(const WCHAR_T* in, bool secret) : InputText(in, kInputUnits, secret) {}

InputText::InputText(const WCHAR_T* in, size_t maxUnits, bool secret) : secret_(secret) {
  decodeWide(in, maxUnits < kInputUnits ? maxUnits : kInputUnits, [this](uint32_t cp) {
    char* end = utf8::unchecked::append(cp, data_ + size_);
    size_ = static_cast<size_t>(end - data_);
  });
  data_[size_] = '\0';
}

InputText::~InputText() {
  if (secret_) User::secureWipe(data_, sizeof data_);
}

bool sameWideText(const WCHAR_T* a, const WCHAR_T* b, size_t units) {
  uint32_t diff = 0;
  uint32_t live = ~0u;  // all ones until the zero unit of `a` has been compared
  for (size_t i = 0; i < units; ++i) {
    const uint32_t x = a[i], y = b[i];
    diff |= (x ^ y) & live;
    live &= 0u - ((x + 0xFFFFu) >> 16);  // x = 0 clears it, any other unit keeps it
  }
  return diff == 0;
}

size_t writeWide(llvm::StringRef text, WCHAR_T* out, size_t capacity) {
  if (out == nullptr || capacity == 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  size_t n = 0;
  while (p < end) {
    const uint32_t cp = nextUtf8(p, end);
    if (cp >= 0x10000) {
      if (n + 2 > capacity - 1) break;  // the pair does not fit: cut before it
      out[n++] = static_cast<WCHAR_T>(0xD800 + ((cp - 0x10000) >> 10));
      out[n++] = static_cast<WCHAR_T>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      if (n + 1 > capacity - 1) break;
      out[n++] = static_cast<WCHAR_T>(cp);
    }
  }
  out[n] = 0;
  return n;
}

size_t wideLength(llvm::StringRef text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  size_t n = 0;
  while (p < end) n += nextUtf8(p, end) >= 0x10000 ? 2 : 1;
  return n;
}

}  // namespace Warden
}  // namespace kest
