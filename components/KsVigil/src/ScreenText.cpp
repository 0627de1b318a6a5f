// Checked text copies of the operator screens (see ScreenText.hpp).
#include "ScreenText.hpp"
#include <cstring>
#include <iterator>
#include "utf8.h"

namespace ksvigil {
namespace ScreenText {
namespace {

constexpr uint32_t kReplacement = 0xFFFDu;

// Takes the bytes that utf8::replace_invalid hands on, which form valid UTF-8, and writes
// their code points as UTF-16 units into the field until it is full.
struct WideSink {
  uint16_t* field;
  std::size_t room;  // units available for text (the field's size less the terminator)
  std::size_t used = 0;
  uint32_t cp = 0;
  unsigned pending = 0;  // trail bytes still to come for cp
  bool full = false;

  void put(uint8_t b) {
    if (full) return;
    if (pending != 0) {
      cp = (cp << 6) | (b & 0x3Fu);
      if (--pending != 0) return;
    } else if (b < 0x80u) {
      cp = b;
    } else if ((b >> 5) == 0x6u) {
      cp = b & 0x1Fu;
      pending = 1;
      return;
    } else if ((b >> 4) == 0xEu) {
      cp = b & 0x0Fu;
      pending = 2;
      return;
    } else {
      cp = b & 0x07u;
      pending = 3;
      return;
    }
    emit(cp);
  }
  void emit(uint32_t c) {
    if (c >= 0x10000u) {
      if (used + 2 > room) {
        full = true;
        return;
      }
      c -= 0x10000u;
      field[used++] = static_cast<uint16_t>(0xD800u + (c >> 10));
      field[used++] = static_cast<uint16_t>(0xDC00u + (c & 0x3FFu));
    } else {
      if (used + 1 > room) {
        full = true;
        return;
      }
      field[used++] = static_cast<uint16_t>(c);
    }
    if (used == room) full = true;
  }
};

// The output iterator over a WideSink that utfcpp's algorithms write through.
class WideOut {
 public:
  using iterator_category = std::output_iterator_tag;
  using value_type = void;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = void;
  explicit WideOut(WideSink& s) : s_(&s) {}
  WideOut& operator=(uint8_t b) {
    s_->put(b);
    return *this;
  }
  WideOut& operator=(char b) { return *this = static_cast<uint8_t>(b); }
  WideOut& operator*() { return *this; }
  WideOut& operator++() { return *this; }
  WideOut operator++(int) { return *this; }

 private:
  WideSink* s_;
};

bool isLead(uint16_t u) { return u >= 0xD800u && u <= 0xDBFFu; }
bool isTrail(uint16_t u) { return u >= 0xDC00u && u <= 0xDFFFu; }

}  // namespace

std::size_t toWide(uint16_t* field, std::size_t units, llvm::StringRef text) {
  if (field == nullptr || units == 0) return 0;
  WideSink sink{field, units - 1};
  // A leading stretch of ASCII is copied unit for unit: each byte is a whole character.
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && sink.used < sink.room && static_cast<uint8_t>(text[i]) < 0x80u)
    field[sink.used++] = static_cast<uint8_t>(text[i++]);
  if (i < n && sink.used < sink.room) {
    const char* begin = text.data() + i;
    const char* end = text.data() + n;
    // Valid stretches are handed on whole; each invalid sequence as one replacement.
    utf8::replace_invalid(begin, end, WideOut(sink), kReplacement);
  }
  field[sink.used] = 0;
  field[units - 1] = 0;
  return sink.used;
}

std::size_t toString(char* field, std::size_t size, llvm::StringRef text) {
  if (field == nullptr || size == 0) return 0;
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n != 0) std::memcpy(field, text.data(), n);
  field[n] = '\0';
  return n;
}

void appendUtf8(std::string& out, const uint16_t* field, std::size_t units) {
  if (field == nullptr) return;
  std::size_t n = 0;
  while (n < units && field[n] != 0) ++n;
  for (std::size_t i = 0; i < n; ++i) {
    uint32_t cp = field[i];
    if (isLead(field[i]) && i + 1 < n && isTrail(field[i + 1])) {
      cp = 0x10000u + ((cp - 0xD800u) << 10) + (field[i + 1] - 0xDC00u);
      ++i;
    } else if (isLead(field[i]) || isTrail(field[i])) {
      cp = kReplacement;
    }
    utf8::append(cp, std::back_inserter(out));
  }
}

}  // namespace ScreenText
}  // namespace ksvigil
