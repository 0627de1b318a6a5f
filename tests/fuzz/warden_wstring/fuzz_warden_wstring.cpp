// Fuzzes the WSTRING conversions of the block inputs: the input's units are copied into
// a block of exactly their size, without a zero unit, so that any read beyond them is
// found; the first byte gives the limit of units read. A block input read through its
// address gets a variable of exactly the longest text the call accepts. The UTF-8 text must be valid and
// its re-encoding into a WSTRING output of a room given by the second byte must fit
// that room with its zero unit and never end in the high half of a pair. A screen's
// field of exactly the input's units is read within them and compares as a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include "WideText.hpp"
#include "llvm/ADT/SmallString.h"

namespace {

bool validUtf8(llvm::StringRef s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + static_cast<size_t>(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += static_cast<size_t>(n) + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t limit = data[0];
  const size_t room = static_cast<size_t>(data[1]) + 1;
  const size_t units = (size - 2) / 2;
  std::unique_ptr<WCHAR_T[]> exact(new WCHAR_T[units == 0 ? 1 : units]);
  std::memcpy(exact.get(), data + 2, units * 2);
  const WCHAR_T* in = units == 0 ? nullptr : exact.get();

  llvm::SmallString<64> text;
  kest::Warden::appendUtf8(in, limit < units ? limit : units, text);
  if (!validUtf8(text)) std::abort();
  // A block input read through its address: a variable of exactly the longest text the
  // call accepts, the fuzzer's units first, without a zero unit.
  std::unique_ptr<WCHAR_T[]> field(new WCHAR_T[kest::Warden::kInputUnits]);
  for (size_t i = 0; i < kest::Warden::kInputUnits; ++i) field[i] = i < units && exact[i] != 0 ? exact[i] : 'x';
  kest::Warden::InputText input(field.get(), true);
  if (input.str().size() > 3 * kest::Warden::kInputUnits || !validUtf8(input.str())) std::abort();

  // A screen's field read within its own units: the block of exactly the fuzzer's
  // units, no zero unit; a field compares equal to itself and to its copy.
  if (units > 0) {
    kest::Warden::InputText own(exact.get(), units, true);
    if (!validUtf8(own.str())) std::abort();
    std::unique_ptr<WCHAR_T[]> copy(new WCHAR_T[units]);
    std::memcpy(copy.get(), exact.get(), units * 2);
    if (!kest::Warden::sameWideText(exact.get(), copy.get(), units)) std::abort();
    copy[units - 1] = static_cast<WCHAR_T>(copy[units - 1] ^ 1u);
    // Changing the last unit changes the text unless a zero unit ended it before.
    bool ended = false;
    for (size_t i = 0; i + 1 < units; ++i) ended = ended || exact[i] == 0;
    if (!ended && kest::Warden::sameWideText(exact.get(), copy.get(), units)) std::abort();
  }

  std::unique_ptr<WCHAR_T[]> out(new WCHAR_T[room]);
  const size_t n = kest::Warden::writeWide(text, out.get(), room);
  if (n >= room || out[n] != 0) std::abort();
  if (n > 0 && out[n - 1] >= 0xD800 && out[n - 1] <= 0xDBFF) std::abort();
  if (kest::Warden::wideLength(text) < n) std::abort();
  return 0;
}
