// Reading a monitored variable: the cache refreshed from the live address while the
// reference is updated, and the cache converted to the type the monitor asks for.
#include "monitor/PvWrapper.hpp"
#include <cmath>
#include <cstring>

namespace kest {
namespace KsAlarm {

namespace {

constexpr const char* IEC_TYPE_NAMES[] = {
    "INVALID", "BOOL",          "SINT", "INT",  "DINT",        "USINT", "UINT",  "UDINT",
    "REAL",    "STRING",        "ULINT", "DATE_AND_TIME", "TIME", "DATE", "LREAL", "obsoleteDT15",
    "TIME_OF_DAY", "BYTE",      "WORD", "DWORD", "LWORD",      "WSTRING", "OCTET", "LINT"};

template <class T>
T load(const void* address) {
  T v;
  std::memcpy(&v, address, sizeof v);
  return v;
}

// Toward zero into 32 bits; a value outside the range (or NaN) gives the processor's
// answer for it, the smallest 32-bit number.
int32_t truncate32(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

// Toward zero into 64 bits, the low 32 bits kept; outside the range (or NaN) the
// processor's answer, the smallest 64-bit number, whose low half is 0.
uint32_t truncate64Low(double d) {
  if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return 0u;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)));
}

}  // namespace

void PvWrapper::ValueCache::setValue(IEC_TYPE type, const void* address) {
  switch (type) {
    case ZR_IEC_BOOL: value.b = load<uint8_t>(address); tag = Boolean; break;
    case ZR_IEC_SINT: value.s = load<int8_t>(address); tag = Signed; break;
    case ZR_IEC_INT: value.s = load<int16_t>(address); tag = Signed; break;
    case ZR_IEC_DINT: value.s = load<int32_t>(address); tag = Signed; break;
    case ZR_IEC_USINT: value.u = load<uint8_t>(address); tag = Unsigned; break;
    case ZR_IEC_UINT: value.u = load<uint16_t>(address); tag = Unsigned; break;
    case ZR_IEC_UDINT: value.u = load<uint32_t>(address); tag = Unsigned; break;
    case ZR_IEC_REAL: value.d = load<float>(address); tag = Float; break;
    case ZR_IEC_LREAL: value.d = load<double>(address); tag = Float; break;
    default: value.s = 0; tag = Signed; break;
  }
}

PvWrapper::PvWrapper(llvm::StringRef name) : reference_(name, PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID) {}

void PvWrapper::refresh_() const {
  if (!reference_.updated()) return;
  const void* address = reference_.address();
  if (address != nullptr) cache_.setValue(reference_.type(), address);
}

template <>
double PvWrapper::getValueAs<double>() const {
  refresh_();
  switch (cache_.tag) {
    case ValueCache::Signed: return cache_.value.s;
    case ValueCache::Unsigned: return cache_.value.u;
    case ValueCache::Float: return cache_.value.d;
    case ValueCache::Boolean: return cache_.value.b;
  }
  return 0.0;
}

template <>
long PvWrapper::getValueAs<long>() const {
  refresh_();
  switch (cache_.tag) {
    case ValueCache::Signed: return cache_.value.s;
    case ValueCache::Unsigned: return static_cast<int32_t>(cache_.value.u);
    case ValueCache::Float: return truncate32(cache_.value.d);
    case ValueCache::Boolean: return cache_.value.b;
  }
  return 0;
}

template <>
unsigned long PvWrapper::getValueAs<unsigned long>() const {
  refresh_();
  switch (cache_.tag) {
    case ValueCache::Signed: return static_cast<uint32_t>(cache_.value.s);
    case ValueCache::Unsigned: return cache_.value.u;
    case ValueCache::Float: return truncate64Low(cache_.value.d);
    case ValueCache::Boolean: return cache_.value.b;
  }
  return 0;
}

template <>
bool PvWrapper::getValueAs<bool>() const {
  refresh_();
  switch (cache_.tag) {
    case ValueCache::Signed: return cache_.value.s != 0;
    case ValueCache::Unsigned: return cache_.value.u != 0;
    case ValueCache::Float: return cache_.value.d != 0.0;  // a NaN counts as true
    case ValueCache::Boolean: return cache_.value.b != 0;
  }
  return false;
}

bool PvWrapper::isIntegralType() const {
  const IEC_TYPE t = type();
  return t >= ZR_IEC_BOOL && t <= ZR_IEC_UDINT;
}

bool PvWrapper::isArithmeticType() const {
  const IEC_TYPE t = type();
  return isIntegralType() || t == ZR_IEC_REAL || t == ZR_IEC_LREAL;
}

const char* PvWrapper::iecTypeAsString(uint32_t type) {
  return type < sizeof(IEC_TYPE_NAMES) / sizeof(IEC_TYPE_NAMES[0]) ? IEC_TYPE_NAMES[type] : "UNKNOWN";
}

}  // namespace KsAlarm
}  // namespace kest
