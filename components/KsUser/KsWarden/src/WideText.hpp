// The texts at the IEC boundary: WSTRING values (UTF-16 units, ending at a zero unit)
// read through an address the application gave, and the library's UTF-8 texts written
// back into WSTRING outputs.
//
// Reading never goes past `maxUnits` units: the text ends at the first zero unit or
// after `maxUnits` units, whichever comes first. A lone surrogate becomes U+FFFD; a
// high surrogate whose partner would lie beyond the limit is left out, so a cut never
// splits a pair. Writing decodes UTF-8 (a malformed sequence becomes U+FFFD), cuts the
// text so that it fits the output with its zero unit and never splits a pair.
#pragma once
#include <cstddef>
#include <cstdint>
#include "KsWarden.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace Warden {

// Units read of a WSTRING input that names a user, a role, a password or a data key:
// one more than the 128 bytes the user store takes, so that an over-long entry stays
// over-long (and is refused) instead of being cut into a shorter, different name.
constexpr size_t kInputUnits = 129;

// Appends the UTF-8 form of the WSTRING at `in` (null: the empty text) to `out`.
void appendUtf8(const WCHAR_T* in, size_t maxUnits, llvm::SmallVectorImpl<char>& out);

// A UTF-8 copy of a WSTRING input of at most kInputUnits units in room of its own (no
// allocation: three bytes per unit at most). With `secret` the room is wiped when the
// copy goes. A field of a screen structure is read within its own units (unitsOf).
class InputText {
 public:
  explicit InputText(const WCHAR_T* in, bool secret = false);
  InputText(const WCHAR_T* in, size_t maxUnits, bool secret);
  ~InputText();
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;
  llvm::StringRef str() const { return llvm::StringRef(data_, size_); }
  const char* c_str() const { return data_; }

 private:
  char data_[3 * kInputUnits + 1];
  size_t size_ = 0;
  bool secret_;
};

// The units of a WSTRING field, its zero unit included.
template <size_t N>
constexpr size_t unitsOf(const WCHAR_T (&)[N]) {
  return N;
}

// TRUE when the WSTRING fields `a` and `b` of `units` units each hold the same text up
// to the zero unit; the time taken depends only on `units`, not on the texts (for
// passwords).
bool sameWideText(const WCHAR_T* a, const WCHAR_T* b, size_t units);

// Writes `text` into the WSTRING output `out` of `capacity` units (the zero unit
// included); the number of units written before the zero unit.
size_t writeWide(llvm::StringRef text, WCHAR_T* out, size_t capacity);

// The number of UTF-16 units that `text` takes (malformed sequences one unit each).
size_t wideLength(llvm::StringRef text);

}  // namespace Warden
}  // namespace kest
