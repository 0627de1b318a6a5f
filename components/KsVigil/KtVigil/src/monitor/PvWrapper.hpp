// The typed reader of one process variable for the monitors: a reference registered
// with the transfer service (behaviour "expected type" with no type given, so the
// reference takes the variable's type from its first update and is valid once the
// variable exists) and a cache of the last value read. While the transfer service has
// suspended the reference (or before its first update) a read answers the cached value.
#pragma once
#include <cstdint>
#include "kest/pv/PvReference.hpp"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

class PvWrapper {
 public:
  // The last value read and how its bytes are taken.
  struct ValueCache {
    enum Tag : uint32_t { Signed = 0, Unsigned = 1, Float = 2, Boolean = 3 };
    union {
      int32_t s;
      uint32_t u;
      double d;
      uint8_t b;
    } value;
    Tag tag = Signed;
    ValueCache() { value.d = 0; value.s = 0; }
    // Reads the variable at `address` by its IEC type.
    void setValue(IEC_TYPE type, const void* address);
  };

  explicit PvWrapper(llvm::StringRef name);
  PvWrapper(const PvWrapper&) = delete;
  PvWrapper& operator=(const PvWrapper&) = delete;

  // The current value as T (double, long, unsigned long or bool).
  template <class T>
  T getValueAs() const;

  bool valid() const { return reference_.valid(); }
  IEC_TYPE type() const { return reference_.type(); }
  const char* name() const { return reference_.name(); }
  // BOOL to UDINT.
  bool isIntegralType() const;
  // The integral types, REAL and LREAL.
  bool isArithmeticType() const;
  const char* getTypeAsString() const { return iecTypeAsString(static_cast<uint32_t>(type())); }
  static const char* iecTypeAsString(uint32_t type);

  // The reference as the transfer service sees it.
  SafePvReference& reference() { return reference_; }

 private:
  void refresh_() const;

  SafePvReference reference_;
  mutable ValueCache cache_;
};

template <>
double PvWrapper::getValueAs<double>() const;
template <>
long PvWrapper::getValueAs<long>() const;
template <>
unsigned long PvWrapper::getValueAs<unsigned long>() const;
template <>
bool PvWrapper::getValueAs<bool>() const;

}  // namespace KsAlarm
}  // namespace kest
