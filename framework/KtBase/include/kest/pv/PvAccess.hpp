// Information on a process variable by name (address, IEC type, length, element
// count), for targets that may be structure members or array elements. The platform's
// extended element information ("pveiIterateElements" and its companions) is used
// where the controller offers it, found by name through SystemGotSearch; otherwise the
// older PV_xgetadr and PV_ninfo answer.
#pragma once
#include "kest/Status.hpp"
#include "zr/pv.h"

namespace kest {

class PvAccess {
 public:
  // name, address, type, length and dimension are required; isEnum and firstIndex may
  // be null. 0, NULL_POINTER, PV_NOT_FOUND, or PV_REFERENCE_NOT_SET when the name
  // leads through a reference that is not set. With the extended information the
  // dimension is 0 and an array or structure gets type, length and dimension from
  // PV_ninfo (and its first index in firstIndex).
  static Status getPvInfo(const char* name, unsigned long* address, IEC_TYPE* type,
                          unsigned long* length, unsigned long* dimension,
                          bool* isEnum = nullptr, long* firstIndex = nullptr);
};

namespace Internal {

// The platform's extended element functions. Each is looked up by name on the first
// call of its operation; the answer (found or missing) is kept for the library's life.
class PveiDelegateProvider {
 public:
  static bool isAvailable();
  static bool iterateElements(const char* name, bool (*callback)(PVELEM*, void*), void* context);
  static bool getName(PVELEM* element, char* buffer, unsigned int size);
  static IEC_TYPE getType(PVELEM* element);
  static IEC_TYPE getBaseType(PVELEM* element);
  static unsigned long getSize(PVELEM* element);
  static unsigned long getAddr(PVELEM* element);
  static bool isEnum(PVELEM* element);
  static void iterateEnumValues(PVELEM* element, bool (*callback)(ENUMVAL*, void*), void* context);
  static long enumGetNumericValue(ENUMVAL* value);
  static bool hasSubrange(PVELEM* element);
  static void getSubrangeLimits(PVELEM* element, int* low, int* high);
  static bool isReferenceTo(PVELEM* element);
  static unsigned long getBaseAddrAndOffset(PVELEM* element, unsigned int* offset);

  // Test support: forget every resolved function, so that the next calls look them up
  // again (a test binary models controllers with and without the functions).
  static void forgetResolvedForTest();
};

// The older path: PV_xgetadr and PV_ninfo on the trimmed name.
class PvAccessFallbackApi {
 public:
  static Status getPvInfo(const char* name, unsigned long* address, IEC_TYPE* type,
                          unsigned long* length, unsigned long* dimension);
};

}  // namespace Internal
}  // namespace kest
