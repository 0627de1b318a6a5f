// Information on a process variable by name (address, IEC type, length, element
// count), for targets that may be structure members or array elements. The platform's
// extended element information ("pveiIterateElements" and its companions) is used
// where the controller offers it, found by name through SystemGotSearch; otherwise the
// older PV_xgetadr and PV_ninfo answer.
#pragma once
#include "kest/Status.hpp"
#include "llvm/ADT/SmallVector.h"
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

  // Whether the controller offers the extended element information.
  static bool isAvailable();

  // The named element's own information from the extended element information alone
  // (no parent look-up, no PV_ninfo): the iteration goes over the parts of the
  // variable until the variable itself (the element of empty name) answers address,
  // type and length; a structure or an array ends with type and length 0. 0,
  // NULL_POINTER, PV_NOT_FOUND (also without the extended information), or
  // PV_REFERENCE_NOT_SET when an element lies behind a reference that is not set.
  static Status getElementInfo(const char* name, unsigned long* address, IEC_TYPE* type,
                               unsigned long* length);

  // One element of an iteration: its name (read into a buffer of 256 bytes, doubled
  // while refused up to 32768; empty beyond), its address (for a reference, the
  // address stored in the reference plus the offset; 0 when it is not set) and its
  // type (the base type of a subrange, DINT for an enumeration).
  static void elementName(PVELEM* element, llvm::SmallVectorImpl<char>& name);
  static unsigned long elementAddress(PVELEM* element);
  static IEC_TYPE elementType(PVELEM* element);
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
