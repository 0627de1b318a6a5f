// Reading a configured number with its base prefix.
#include "support/NumberText.hpp"

namespace kest {
namespace KsAlarm {

// Picks the base from the prefix, strips it, then builds the value digit by digit and stops at the
// first bad digit or when the limit is passed. The output is written only on success.
bool parseMagnitude(llvm::StringRef text, uint64_t limit, uint64_t& magnitude) {
  uint32_t base = 10;
  if (text.startswith("0x") || text.startswith("0X")) {
    base = 16;
    text = text.drop_front(2);
  } else if (text.startswith("0b") || text.startswith("0B")) {
    base = 2;
    text = text.drop_front(2);
  } else if (text.startswith("0o") || text.startswith("0O")) {
    base = 8;
    text = text.drop_front(2);
  } else if (text.size() > 1 && text.front() == '0') {
    // A lone "0" does not come here and stays decimal zero; "010" gives 8, and "08" fails because
    // 8 is no octal digit.
    base = 8;
    text = text.drop_front(1);
  }
  // Catches the empty text and also a bare prefix such as "0x".
  if (text.empty()) return false;
  uint64_t value = 0;
  for (char ch : text) {
    uint32_t digit;
    if (ch >= '0' && ch <= '9') digit = static_cast<uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'f') digit = static_cast<uint32_t>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F') digit = static_cast<uint32_t>(ch - 'A' + 10);
    else return false;
    if (digit >= base) return false;
    value = value * base + digit;
    if (value > limit) return false;
  }
  magnitude = value;
  return true;
}

}  // namespace KsAlarm
}  // namespace kest
