// One value of the query engine: a cell of a source row, the constant of a WHERE
// condition, a process variable's current value, or the value that the result writer
// converts into a target's type. Copied freely; never owns text (a text value points
// at characters that the row, the condition or the variable owns).
//
// Conversions from text go through: "true"/"TRUE" and "false"/"FALSE"; integer syntax
// with automatic radix (0x hex, 0b binary, 0o or a leading 0 octal, else decimal; only
// the signed form takes a '-'); then iec_str2double. Reals convert to integers rounded
// half away from zero within the 31-bit range.
#pragma once
#include <cstdint>
#include "llvm/ADT/SmallVector.h"
#include "zr/pv.h"

namespace kest {

class QueryVariant {
 public:
  enum Kind : uint32_t {
    KIND_EMPTY = 0,
    KIND_TEXT = 1,
    KIND_UNSIGNED = 2,
    KIND_SIGNED = 3,
    KIND_REAL = 4,
    KIND_TIMESTAMP = 5,       // seconds since 1970 (UTC), milliseconds, UTC offset
    KIND_TIMESTAMP_ZONE = 6,  // as 5; the text form shows the offset
  };

  QueryVariant() { payload_.bits = 0; }

  static QueryVariant fromText(const char* text);  // null counts as ""
  static QueryVariant fromUnsigned(uint32_t value);
  static QueryVariant fromSigned(int32_t value);
  static QueryVariant fromReal(double value);
  static QueryVariant fromTimeStamp(uint32_t seconds, int16_t milliseconds, int16_t utcOffset,
                                    bool withZone);

  Kind kind() const { return static_cast<Kind>(kind_); }
  uint32_t asUnsigned() const { return payload_.u; }
  int32_t asSigned() const { return payload_.i; }
  double asReal() const { return payload_.d; }
  uint32_t seconds() const { return payload_.ts.seconds; }
  int16_t milliseconds() const { return payload_.ts.milliseconds; }
  int16_t utcOffset() const { return payload_.ts.utcOffset; }
  bool isTimeStamp() const { return kind_ == KIND_TIMESTAMP || kind_ == KIND_TIMESTAMP_ZONE; }

  // Reads a value of the given type from a variable's memory; types that are not read
  // (ULINT, LWORD, WSTRING, OCTET, LINT, 0, 15, unknown codes) leave the value as it is.
  void assign(IEC_TYPE type, const void* address);
  const char* getStringPtr() const { return kind_ == KIND_TEXT ? payload_.text : nullptr; }
  bool tryGetAsDouble(double& out) const;
  bool tryGetAsInt32(long& out) const;
  bool tryGetAsUint32(unsigned long& out) const;
  // Text form: a text value replaces the content, every other kind appends.
  void getAsString(llvm::SmallVectorImpl<char>& out) const;
  // Matches this value against `pattern` ('*' any run, '?' one character, case not
  // mattering); two values neither of which is text compare for equality.
  bool like(const QueryVariant& pattern) const;

 private:
  uint32_t kind_ = KIND_EMPTY;
  // Laid out as on the PC simulation target on every target: the 8-byte payload is
  // 4-byte aligned (ARM's EABI would align the double to 8 and pad the kind).
  union __attribute__((packed, aligned(4))) {
    const char* text;
    uint32_t u;
    int32_t i;
    double d;
    struct {
      uint32_t seconds;
      int16_t milliseconds;
      int16_t utcOffset;
    } ts;
    uint64_t bits;
  } payload_;
};
static_assert(sizeof(QueryVariant) == 12, "a 32-bit kind and an 8-byte payload");

// The constructors are inline: a source makes one value per cell it is asked for.
inline QueryVariant QueryVariant::fromText(const char* text) {
  QueryVariant v;
  v.kind_ = KIND_TEXT;
  v.payload_.text = text ? text : "";
  return v;
}
inline QueryVariant QueryVariant::fromUnsigned(uint32_t value) {
  QueryVariant v;
  v.kind_ = KIND_UNSIGNED;
  v.payload_.u = value;
  return v;
}
inline QueryVariant QueryVariant::fromSigned(int32_t value) {
  QueryVariant v;
  v.kind_ = KIND_SIGNED;
  v.payload_.i = value;
  return v;
}
inline QueryVariant QueryVariant::fromReal(double value) {
  QueryVariant v;
  v.kind_ = KIND_REAL;
  v.payload_.d = value;
  return v;
}
inline QueryVariant QueryVariant::fromTimeStamp(uint32_t seconds, int16_t milliseconds, int16_t utcOffset,
                                                bool withZone) {
  QueryVariant v;
  v.kind_ = withZone ? KIND_TIMESTAMP_ZONE : KIND_TIMESTAMP;
  v.payload_.ts.seconds = seconds;
  v.payload_.ts.milliseconds = milliseconds;
  v.payload_.ts.utcOffset = utcOffset;
  return v;
}

bool operator==(const QueryVariant& a, const QueryVariant& b);
bool operator<(const QueryVariant& a, const QueryVariant& b);
bool operator>(const QueryVariant& a, const QueryVariant& b);

// Within four units in the last place; NaN is equal to nothing, +0 equals -0.
template <typename T>
bool areFloatsEqual(T a, T b);
template <>
bool areFloatsEqual<double>(double a, double b);

}  // namespace kest
