// Query values: reading from process-variable memory, conversions, text form,
// equality and ordering across kinds, and the pattern match.
#include "kest/query/QueryVariant.hpp"
#include <cmath>
#include <cstdio>
#include <cstring>
#include "kest/String.hpp"
#include "kest/time/TimePrinter.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "zr/iec.h"

namespace kest {
namespace {

// Copies the bytes instead of casting the pointer, so the address needs no alignment for T.
template <class T>
T load(const void* address) {
  T v;
  std::memcpy(&v, address, sizeof v);
  return v;
}

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. The range
// is tested before the cast, since casting a double that does not fit is undefined. The negated
// test also turns NaN away, and out is left alone on refusal.
bool realToSigned(double v, long& out) {
  if (!(v - 0.5 > -2147483647.0 && v + 0.5 < 2147483647.0)) return false;
  out = v >= 0 ? static_cast<long>(v + 0.5) : static_cast<long>(v - 0.5);
  return true;
}

// Here -0.5 still gives 0 while -0.6 is refused. The upper limit is the signed one, so a real of
// 3000000000 is refused, although the text "3000000000" passes as an integer before it gets here.
bool realToUnsigned(double v, unsigned long& out) {
  if (!(v + 0.5 >= 0.0 && v + 0.5 < 2147483647.0)) return false;
  out = static_cast<unsigned long>(v + 0.5);
  return true;
}

// Steps 1 and 2 of text to integer: truth words and integer syntax.
int truthValue(llvm::StringRef t) {
  if (t == "true" || t == "TRUE") return 1;
  if (t == "false" || t == "FALSE") return 0;
  // Neither word, which includes other spellings such as "True"; the caller goes on to the numeric
  // forms.
  return -1;
}

}  // namespace

// A null address or a type without a case leaves the current value as it was. Each case reads
// exactly as many bytes as the type has in memory.
void QueryVariant::assign(IEC_TYPE type, const void* address) {
  if (!address) return;
  switch (type) {
    case ZR_IEC_BOOL: case ZR_IEC_USINT: case ZR_IEC_BYTE:
      *this = fromUnsigned(load<uint8_t>(address)); return;
    case ZR_IEC_SINT: *this = fromSigned(load<int8_t>(address)); return;
    case ZR_IEC_INT: *this = fromSigned(load<int16_t>(address)); return;
    case ZR_IEC_DINT: *this = fromSigned(load<int32_t>(address)); return;
    case ZR_IEC_UINT: case ZR_IEC_WORD: *this = fromUnsigned(load<uint16_t>(address)); return;
    // Dates and times are taken as plain unsigned numbers here, not as time stamps, so they
    // compare and print as numbers.
    case ZR_IEC_UDINT: case ZR_IEC_DATE_AND_TIME: case ZR_IEC_TIME: case ZR_IEC_DATE:
    case ZR_IEC_TIME_OF_DAY: case ZR_IEC_DWORD:
      *this = fromUnsigned(load<uint32_t>(address)); return;
    case ZR_IEC_REAL: *this = fromReal(load<float>(address)); return;
    case ZR_IEC_STRING: *this = fromText(static_cast<const char*>(address)); return;
    case ZR_IEC_LREAL: *this = fromReal(load<double>(address)); return;
    default: return;
  }
}

bool QueryVariant::tryGetAsDouble(double& out) const {
  switch (kind_) {
    case KIND_TEXT: {
      LREAL v = 0;
      if (iec_str2double(payload_.text, &v) != 0) return false;
      out = v;
      return true;
    }
    case KIND_UNSIGNED: out = payload_.u; return true;
    case KIND_SIGNED: out = payload_.i; return true;
    case KIND_REAL: out = payload_.d; return true;
    case KIND_TIMESTAMP: case KIND_TIMESTAMP_ZONE:
      // Dividing by 1000.0 keeps the fraction: 10 seconds and 250 milliseconds give 10.25.
      out = payload_.ts.seconds + payload_.ts.milliseconds / 1000.0;
      return true;
    default: return false;
  }
}

// Text is tried as a truth word, then as an integer, then as a real that is rounded: "true" gives
// 1, "0x1F" gives 31 and "2.6" gives 3. On failure out keeps what the caller put in it.
bool QueryVariant::tryGetAsInt32(long& out) const {
  switch (kind_) {
    case KIND_TEXT: {
      llvm::StringRef t(payload_.text);
      int truth = truthValue(t);
      if (truth >= 0) { out = truth; return true; }
      // getAsInteger returns true on failure, hence the negation. Radix 0 lets the prefix choose
      // the base, so "010" is octal and gives 8. An integer outside 32 bits falls through to the
      // real conversion, whose range test refuses it.
      long long n = 0;
      if (!t.getAsInteger(0, n) && n >= -2147483648LL && n <= 2147483647LL) {
        out = static_cast<long>(n);
        return true;
      }
      LREAL v = 0;
      if (iec_str2double(payload_.text, &v) != 0) return false;  // output unchanged
      return realToSigned(v, out);
    }
    case KIND_UNSIGNED:
      // Larger values would turn negative in a signed 32-bit result, so they are refused.
      if (payload_.u > 2147483647u) return false;
      out = static_cast<long>(payload_.u);
      return true;
    case KIND_SIGNED: out = payload_.i; return true;
    case KIND_REAL: return realToSigned(payload_.d, out);
    case KIND_TIMESTAMP: case KIND_TIMESTAMP_ZONE:
      if (payload_.ts.seconds > 2147483647u) return false;
      out = static_cast<long>(payload_.ts.seconds);
      return true;
    default: return false;
  }
}

// Failure has two forms: text that no conversion accepts sets out to 0, while any other refusal,
// such as a negative number, leaves out unchanged. The 32-bit unsigned case of
// writeVariantToBasePv_ depends on this difference.
bool QueryVariant::tryGetAsUint32(unsigned long& out) const {
  switch (kind_) {
    case KIND_TEXT: {
      llvm::StringRef t(payload_.text);
      int truth = truthValue(t);
      if (truth >= 0) { out = static_cast<unsigned long>(truth); return true; }
      unsigned long long n = 0;
      if (!t.getAsInteger(0, n) && n <= 4294967295ULL) {
        out = static_cast<unsigned long>(n);
        return true;
      }
      LREAL v = 0;
      if (iec_str2double(payload_.text, &v) != 0) {
        out = 0;
        return false;
      }
      return realToUnsigned(v, out);
    }
    case KIND_UNSIGNED: out = payload_.u; return true;
    case KIND_SIGNED:
      if (payload_.i < 0) return false;
      out = static_cast<unsigned long>(payload_.i);
      return true;
    case KIND_REAL: return realToUnsigned(payload_.d, out);
    case KIND_TIMESTAMP: case KIND_TIMESTAMP_ZONE: out = payload_.ts.seconds; return true;
    default: return false;
  }
}

// Text replaces the content of out, while the real and time forms are appended, so callers pass an
// empty buffer.
void QueryVariant::getAsString(llvm::SmallVectorImpl<char>& out) const {
  switch (kind_) {
    case KIND_TEXT: {
      llvm::StringRef t(payload_.text);
      out.assign(t.begin(), t.end());
      return;
    }
    case KIND_UNSIGNED: appendUnsignedNumber(out, payload_.u, 10); return;
    case KIND_SIGNED: appendNumber(out, payload_.i, 10); return;
    case KIND_REAL: {
      char buf[20];  // "%f" cut to 19 characters
      int n = std::snprintf(buf, sizeof buf, "%f", payload_.d);
      // snprintf returns the length it wanted, not the length it wrote. 123456789012345.0 wants 22
      // characters, and the buffer holds the first 19, "123456789012345.000". A negative result,
      // an error, adds nothing.
      if (n > 19) n = 19;
      if (n > 0) out.append(buf, buf + n);
      return;
    }
    case KIND_TIMESTAMP: case KIND_TIMESTAMP_ZONE: {
      char buf[50];  // at most 49 characters
      TimePrinter printer(payload_.ts.seconds, payload_.ts.milliseconds, payload_.ts.utcOffset);
      unsigned int n = printer.print(kind_ == KIND_TIMESTAMP ? "%u%s.%L" : "%u%s.%L %z", buf,
                                     sizeof buf);
      out.append(buf, buf + n);
      return;
    }
    default: return;
  }
}

bool QueryVariant::like(const QueryVariant& pattern) const {
  if (kind_ != KIND_TEXT && pattern.kind_ != KIND_TEXT) return *this == pattern;
  // A text is matched where it lies; only a number or a time is put in its text form.
  llvm::SmallString<50> textForm, maskForm;
  // These only point into a payload or into the two buffers above, which therefore have to live
  // until comparePattern returns.
  llvm::StringRef text, mask;
  if (kind_ == KIND_TEXT) {
    text = payload_.text;
  } else {
    getAsString(textForm);
    text = textForm.str();
  }
  if (pattern.kind_ == KIND_TEXT) {
    mask = pattern.payload_.text;
  } else {
    pattern.getAsString(maskForm);
    mask = maskForm.str();
  }
  return comparePattern(text, mask, false);
}

// The kind of the left operand picks the rule. Text against another kind swaps the operands once,
// so the other kind decides: "12" == 12 becomes 12 == "12", and the text is converted to 12. A
// failed conversion means not equal.
bool operator==(const QueryVariant& a, const QueryVariant& b) {
  long x = 0, y = 0;
  double r = 0;
  unsigned long s = 0;
  switch (a.kind()) {
    case QueryVariant::KIND_TEXT:
      if (b.kind() == QueryVariant::KIND_TEXT) return std::strcmp(a.getStringPtr(), b.getStringPtr()) == 0;
      return b == a;
    case QueryVariant::KIND_UNSIGNED:
      if (b.kind() == QueryVariant::KIND_UNSIGNED) return a.asUnsigned() == b.asUnsigned();
      return a.tryGetAsInt32(x) && b.tryGetAsInt32(y) && x == y;
    case QueryVariant::KIND_SIGNED:
      // A real on the right is rounded first, so a signed 3 equals 2.6.
      return b.tryGetAsInt32(y) && a.asSigned() == y;
    case QueryVariant::KIND_REAL:
      return b.tryGetAsDouble(r) && areFloatsEqual(a.asReal(), r);
    case QueryVariant::KIND_TIMESTAMP: case QueryVariant::KIND_TIMESTAMP_ZONE:
      if (b.kind() == a.kind())
        return a.seconds() == b.seconds() && a.milliseconds() == b.milliseconds() &&
               a.utcOffset() == b.utcOffset();
      // Against another kind only whole seconds count; milliseconds and offset are ignored.
      return b.tryGetAsUint32(s) && s == a.seconds();
    default:
      return false;
  }
}

namespace {
// a > b when greater is true, a < b otherwise.
bool ordered(const QueryVariant& a, const QueryVariant& b, bool greater) {
  // When a conversion fails the two values have no order, and both > and < return false.
  long x = 0, y = 0;
  double r = 0;
  unsigned long s = 0;
  auto cmp = [greater](auto l, auto rr) { return greater ? l > rr : l < rr; };
  switch (a.kind()) {
    case QueryVariant::KIND_TEXT:
      if (b.kind() == QueryVariant::KIND_TEXT)
        return cmp(std::strcmp(a.getStringPtr(), b.getStringPtr()), 0);
      // Swapping the operands turns the direction round: "5" > 3 is answered as 3 < "5".
      return ordered(b, a, !greater);
    case QueryVariant::KIND_UNSIGNED:
      return a.tryGetAsInt32(x) && b.tryGetAsInt32(y) && cmp(x, y);
    case QueryVariant::KIND_SIGNED:
      return b.tryGetAsInt32(y) && cmp(static_cast<long>(a.asSigned()), y);
    case QueryVariant::KIND_REAL:
      if (!b.tryGetAsDouble(r) || std::isnan(r) || std::isnan(a.asReal())) return false;
      return cmp(a.asReal(), r);
    case QueryVariant::KIND_TIMESTAMP: case QueryVariant::KIND_TIMESTAMP_ZONE:
      if (b.kind() == a.kind()) return cmp(a.seconds(), b.seconds());
      return b.tryGetAsUint32(s) && cmp(static_cast<unsigned long>(a.seconds()), s);
    default:
      return false;
  }
}
}  // namespace

bool operator>(const QueryVariant& a, const QueryVariant& b) { return ordered(a, b, true); }
bool operator<(const QueryVariant& a, const QueryVariant& b) { return ordered(a, b, false); }

// Equal means at most four representable doubles apart, so the tolerance grows with the magnitude:
// 0.1 + 0.2 and 0.3 are one step apart and count as equal.
template <>
bool areFloatsEqual<double>(double a, double b) {
  // Needed because the bit patterns of two NaNs can be close or identical.
  if (std::isnan(a) || std::isnan(b)) return false;
  auto scale = [](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    constexpr uint64_t sign = 0x8000000000000000ULL;
    // Puts the doubles in ascending order on an unsigned scale: negatives are mirrored below the
    // middle and positives lie above it. Both 0.0 and -0.0 land on 0x8000000000000000, so they are
    // equal.
    return (bits & sign) ? ~bits + 1 : bits | sign;
  };
  uint64_t x = scale(a), y = scale(b);
  // Subtracts the smaller from the larger, as an unsigned difference would otherwise wrap.
  return (x > y ? x - y : y - x) <= 4;
}

}  // namespace kest
