// One attached value: a 32-bit type and the value. Type 4 is a text reference
// (pointer and length, not owned). The getters return the stored bits as the asked
// type without looking at the type.
#pragma once
#include <cstdint>
#include <cstring>
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

class Variant {
 public:
  enum Type : uint32_t { Int32 = 0, UInt32 = 1, Float64 = 2, Boolean = 3, String = 4 };

  Variant() { value_.i = 0; }
  Variant(int v) : type_(Int32) { value_.i = v; }                                  // NOLINT
  Variant(long v) : type_(Int32) { value_.i = static_cast<int32_t>(v); }           // NOLINT
  Variant(unsigned long v) : type_(UInt32) { value_.u = static_cast<uint32_t>(v); }  // NOLINT
  Variant(double v) : type_(Float64) { value_.d = v; }                             // NOLINT
  Variant(bool v) : type_(Boolean) { value_.b = v; }                               // NOLINT
  Variant(const char* text) : type_(String) {                                      // NOLINT
    value_.s.p = text;
    value_.s.n = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
  }
  Variant(const char* text, uint32_t length) : type_(String) {
    value_.s.p = text;
    value_.s.n = length;
  }
  static Variant fromUInt32(uint32_t v) { return Variant(static_cast<unsigned long>(v)); }
  static Variant fromInt32(int32_t v) { return Variant(static_cast<long>(v)); }

  uint32_t getType() const { return type_; }
  int32_t getInt32() const { return value_.i; }
  uint32_t getUInt32() const { return value_.u; }
  double getFloat64() const { return value_.d; }
  bool getBoolean() const { return value_.b; }
  llvm::StringRef getString() const { return llvm::StringRef(value_.s.p, value_.s.n); }

 private:
  uint32_t type_ = Int32;
  union {
    int32_t i;
    uint32_t u;
    double d;
    bool b;
    struct {
      const char* p;
      uint32_t n;
    } s;
  } value_;
};
static_assert(sizeof(Variant) == 12, "type word and eight value bytes");

}  // namespace KsAlarm
}  // namespace kest
