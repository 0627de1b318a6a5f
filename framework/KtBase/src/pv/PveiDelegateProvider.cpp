// Library-wide entries for the platform's extended element functions: each entry is
// resolved once, on the first call of its operation (SystemGotSearch: status 0 and a
// non-null address), and then kept; a missing function gives the fixed fallback answer.
#include <atomic>
#include <cstdint>
#include "kest/pv/PvAccess.hpp"
#include "zr/symbols.h"

namespace kest {
namespace Internal {
namespace {

enum Fn {
  kIterateElements, kGetName, kGetType, kGetBaseType, kGetSize, kGetAddr, kIsEnum,
  kIterateEnumValues, kEnumGetNumericValue, kHasSubrange, kGetSubrangeLimits,
  kIsReferenceTo, kGetBaseAddrAndOffset, kCount
};

const char* const kNames[kCount] = {
    "pveiIterateElements", "pveiGetName", "pveiGetType", "pveiGetBaseType", "pveiGetSize",
    "pveiGetAddr", "pveiIsEnum", "pveiIterateEnumValues", "pveiEnumGetNumericValue",
    "pveiHasSubrange", "pveiGetSubrangeLimits", "pveiIsReferenceTo", "pveiGetBaseAddrAndOffset"};

// 1 = not yet resolved; 0 = missing; else the function's address. Resolution is
// idempotent, so two first callers racing store the same answer.
constexpr uintptr_t kUnresolved = 1;
std::atomic<uintptr_t> g_entries[kCount] = {
    {kUnresolved}, {kUnresolved}, {kUnresolved}, {kUnresolved}, {kUnresolved},
    {kUnresolved}, {kUnresolved}, {kUnresolved}, {kUnresolved}, {kUnresolved},
    {kUnresolved}, {kUnresolved}, {kUnresolved}};

template <class F>
F entry(Fn fn) {
  uintptr_t a = g_entries[fn].load(std::memory_order_acquire);
  if (a == kUnresolved) {
    UDINT address = 0, info = 0;
    a = (SystemGotSearch(kNames[fn], &address, &info, 0) == 0 && address != 0) ? address : 0;
    g_entries[fn].store(a, std::memory_order_release);
  }
  return reinterpret_cast<F>(a);
}

}  // namespace

bool PveiDelegateProvider::isAvailable() {
  return entry<pveiIterateElements_t>(kIterateElements) != nullptr;
}
bool PveiDelegateProvider::iterateElements(const char* name, bool (*callback)(PVELEM*, void*),
                                           void* context) {
  auto f = entry<pveiIterateElements_t>(kIterateElements);
  return f ? f(name, callback, context) : false;
}
bool PveiDelegateProvider::getName(PVELEM* element, char* buffer, unsigned int size) {
  auto f = entry<pveiGetName_t>(kGetName);
  return f ? f(element, buffer, size) : false;
}
IEC_TYPE PveiDelegateProvider::getType(PVELEM* element) {
  auto f = entry<pveiGetType_t>(kGetType);
  return static_cast<IEC_TYPE>(f ? f(element) : 0);
}
IEC_TYPE PveiDelegateProvider::getBaseType(PVELEM* element) {
  auto f = entry<pveiGetBaseType_t>(kGetBaseType);
  return static_cast<IEC_TYPE>(f ? f(element) : 0);
}
unsigned long PveiDelegateProvider::getSize(PVELEM* element) {
  auto f = entry<pveiGetSize_t>(kGetSize);
  return f ? f(element) : 0;
}
unsigned long PveiDelegateProvider::getAddr(PVELEM* element) {
  auto f = entry<pveiGetAddr_t>(kGetAddr);
  return f ? f(element) : 0;
}
bool PveiDelegateProvider::isEnum(PVELEM* element) {
  auto f = entry<pveiIsEnum_t>(kIsEnum);
  return f ? f(element) : false;
}
void PveiDelegateProvider::iterateEnumValues(PVELEM* element, bool (*callback)(ENUMVAL*, void*),
                                             void* context) {
  auto f = entry<pveiIterateEnumValues_t>(kIterateEnumValues);
  if (f) f(element, callback, context);
}
long PveiDelegateProvider::enumGetNumericValue(ENUMVAL* value) {
  auto f = entry<pveiEnumGetNumericValue_t>(kEnumGetNumericValue);
  return f ? f(value) : 0;
}
bool PveiDelegateProvider::hasSubrange(PVELEM* element) {
  auto f = entry<pveiHasSubrange_t>(kHasSubrange);
  return f ? f(element) : false;
}
void PveiDelegateProvider::getSubrangeLimits(PVELEM* element, int* low, int* high) {
  auto f = entry<pveiGetSubrangeLimits_t>(kGetSubrangeLimits);
  if (f) f(element, low, high);
}
bool PveiDelegateProvider::isReferenceTo(PVELEM* element) {
  auto f = entry<pveiIsReferenceTo_t>(kIsReferenceTo);
  return f ? f(element) : false;
}
unsigned long PveiDelegateProvider::getBaseAddrAndOffset(PVELEM* element, unsigned int* offset) {
  auto f = entry<pveiGetBaseAddrAndOffset_t>(kGetBaseAddrAndOffset);
  return f ? f(element, offset) : 0;
}

void PveiDelegateProvider::forgetResolvedForTest() {
  for (auto& e : g_entries) e.store(kUnresolved, std::memory_order_release);
}

}  // namespace Internal
}  // namespace kest
